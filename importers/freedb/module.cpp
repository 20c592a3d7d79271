// The freedb importer plug-in: one disc source, "FreeDB".
#include "freedb.h"

MM5_DEFINE_EXPORTS(freedb::kStrings, freedb::kGuid)

extern "C" __attribute__((visibility("default"))) bool BCDMM5_Init(IBcdMM5Notify* notify) {
  if (!notify) return false;
  auto* source = new freedb::Source(notify);
  notify->RegisterCDDVD(source);
  return true;
}

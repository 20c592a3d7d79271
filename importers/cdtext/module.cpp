// The CD-Text importer plug-in: the "CD Text" and "Track lengths only"
// disc sources.
#include "cdtext.h"

MM5_DEFINE_EXPORTS(cdtext::kStrings, cdtext::kGuid)

extern "C" __attribute__((visibility("default"))) bool BCDMM5_Init(IBcdMM5Notify* notify) {
  if (!notify) return false;
  notify->RegisterCDDVD(new cdtext::Source(notify, 0));
  notify->RegisterCDDVD(new cdtext::Source(notify, 1));
  return true;
}

// The Windows Media Player importer plug-in. No such player runs here: the
// importer registers nothing unless a player's core object is given to it.
#include "wmp.h"

namespace {
const char16_t* S(int32_t id) { return mmcommon::LookupString(wmp::kStrings, id); }
}  // namespace

extern "C" __attribute__((visibility("default"))) bool BCDMM5_GetName(char16_t* buffer) {
  MMCopy(buffer, S(101), MM5_NAME_CCH);
  return true;
}
extern "C" __attribute__((visibility("default"))) bool BCDMM5_GetID(GUID* guid) {
  if (!guid) return false;
  *guid = mmcommon::ParseGuid(wmp::kGuid);
  return true;
}
extern "C" __attribute__((visibility("default"))) int BCDMM5_GetPriority() { return wmp::wmpPriority(); }
extern "C" __attribute__((visibility("default"))) int BCDMM5_GetType() { return 1; }
extern "C" __attribute__((visibility("default"))) bool BCDMM5_Init(IBcdMM5Notify* notify) {
  return wmp::wmpInit(notify);
}

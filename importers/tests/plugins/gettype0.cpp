// Plug-ins that break the contract, one per build definition: a type other
// than 1, or an initialisation that registers nothing.
#include "mmcommon.h"

namespace {
const mmcommon::StringEntry kStrings[] = {{101, u"Broken"}, {102, u"10"}, {0, nullptr}};
int g_inits = 0;
}  // namespace

extern "C" __attribute__((visibility("default"))) bool BCDMM5_GetName(char16_t* buffer) {
  MMCopy(buffer, mmcommon::LookupString(kStrings, 101), MM5_NAME_CCH);
  return true;
}
extern "C" __attribute__((visibility("default"))) bool BCDMM5_GetID(GUID* guid) {
  *guid = mmcommon::ParseGuid("{00000000-0000-0000-0000-000000000001}");
  return true;
}
extern "C" __attribute__((visibility("default"))) int BCDMM5_GetPriority() { return 10; }
extern "C" __attribute__((visibility("default"))) int BCDMM5_GetType() {
#if defined(KV_TEST_PLUGIN_gettype0)
  return 0;
#else
  return 1;
#endif
}
// Answers true and registers nothing; counts its calls for the tests.
extern "C" __attribute__((visibility("default"))) bool BCDMM5_Init(IBcdMM5Notify*) {
  ++g_inits;
  return true;
}
extern "C" __attribute__((visibility("default"))) int TestInitCount() { return g_inits; }

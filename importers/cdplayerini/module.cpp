// The cdplayer.ini importer plug-in: registers its application only when
// the file holds a disc.
#include "cdplayerini.h"

MM5_DEFINE_EXPORTS(cdplayerini::kStrings, cdplayerini::kGuid)

extern "C" __attribute__((visibility("default"))) bool BCDMM5_Init(IBcdMM5Notify* notify) {
  if (!notify) return false;
  auto* probe = new cdplayerini::Application(notify);
  if (probe->IsAvailable()) {
    auto* application = new cdplayerini::Application(notify);
    notify->RegisterApplication(application);
  }
  probe->Release();
  return true;
}

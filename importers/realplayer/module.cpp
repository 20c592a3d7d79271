// The RealPlayer importer plug-in: the player's library as an application
// and a disc source, when the library is there.
#include "realplayer.h"

MM5_DEFINE_EXPORTS(realplayer::kStrings, realplayer::kGuid)

extern "C" __attribute__((visibility("default"))) bool BCDMM5_Init(IBcdMM5Notify* notify) {
  if (!notify) return false;
  realplayer::RpEngine::Get();
  auto* application = new realplayer::IApplication(notify);
  if (!application->IsAvailable()) {
    application->Release();
    return true;
  }
  notify->RegisterApplication(application);
  notify->RegisterCDDVD(new realplayer::ICDDVD(notify, application));
  return true;
}

// The iTunes importer plug-in: the library as an application and a disc
// source when it exists, M4A files and exported song lists always.
#include "library.h"

MM5_DEFINE_EXPORTS(itunes::kStrings, itunes::kGuid)

extern "C" __attribute__((visibility("default"))) bool BCDMM5_Init(IBcdMM5Notify* notify) {
  if (!notify) return false;
  auto* application = new itunes::Application(notify);
  if (application->IsAvailable()) {
    notify->RegisterApplication(application);
    notify->RegisterCDDVD(new itunes::Disc(notify));
  } else {
    application->Release();
  }
  notify->RegisterMediaFile(new itunes::MediaFile(notify));
  notify->RegisterPlaylistFile(new itunes::PlaylistFile(notify));
  return true;
}

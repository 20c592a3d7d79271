// The generic importer plug-in: MP3 files, M3U and PLS playlists and MP3
// discs.
#include "generic.h"

MM5_DEFINE_EXPORTS(generic::kStrings, generic::kGuid)

extern "C" __attribute__((visibility("default"))) bool BCDMM5_Init(IBcdMM5Notify* notify) {
  if (!notify) return false;
  auto* media = new generic::MediaFile(notify);
  notify->RegisterMediaFile(media);
  auto* lists = new generic::PlaylistFile(notify);
  notify->RegisterPlaylistFile(lists);
  auto* disc = new generic::Mp3Disc(notify);
  notify->RegisterCDDVD(disc);
  return true;
}

// The MUSICMATCH importer plug-in: the player's playlists, its playlist
// files and its media files, through the player's accessor library.
#include "musicmatch.h"

MM5_DEFINE_EXPORTS(musicmatch::kStrings, musicmatch::kGuid)

extern "C" __attribute__((visibility("default"))) bool BCDMM5_Init(IBcdMM5Notify* notify) {
  return musicmatch::mmInit(notify);
}

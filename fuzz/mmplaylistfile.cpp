// Fuzz target: the MUSICMATCH importer's playlist list files (a path a
// line, "#" lines and long lines in pieces), read into a playlist whose
// entries are then walked; no media manager stands behind it, so no entry
// finds a track.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "fuzztarget.h"
#include "kvos/utf.h"
#include "musicmatch.h"

KV_FUZZ_TARGET(mmplaylistfile) {
  if (size > (1u << 20)) return 0;
  const char* base = getenv("TMPDIR");
  std::string path = std::string(base && *base ? base : "/tmp") + "/kvmmlist.XXXXXX";
  const int fd = mkstemp(path.data());
  if (fd < 0) return 0;
  const bool written = size == 0 || write(fd, data, size) == static_cast<ssize_t>(size);
  close(fd);
  if (written) {
    auto* reader = new musicmatch::IPlaylistFile(nullptr, nullptr);
    IBcdMM5Playlist* playlist = nullptr;
    reader->GetPlaylist(kvos::ToUtf16(path).c_str(), &playlist, false, -1);
    if (playlist) {
      int32_t count = 0;
      playlist->GetCount(&count);
      for (int32_t i = 0; i < count; ++i) {
        IBcdMM5MediaItem* item = nullptr;
        if (playlist->GetItem(i, &item) && item) item->Release();
      }
      char16_t title[256];
      playlist->GetField(MM5_FIELD_TITLE, title, 256);
      playlist->Release();
    }
    reader->Release();
  }
  unlink(path.c_str());
  return 0;
}

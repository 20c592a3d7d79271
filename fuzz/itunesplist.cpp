// Fuzz target: iTunes library files (XML property lists). The bytes are
// read as a library and its playlists are looked up as the tree does.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "fuzztarget.h"
#include "kvos/utf.h"
#include "library.h"

KV_FUZZ_TARGET(itunesplist) {
  if (size > (1u << 20)) return 0;
  const char* base = getenv("TMPDIR");
  std::string path = std::string(base && *base ? base : "/tmp") + "/kvplist.XXXXXX";
  const int fd = mkstemp(path.data());
  if (fd < 0) return 0;
  const bool written = size == 0 || write(fd, data, size) == static_cast<ssize_t>(size);
  close(fd);
  if (written) {
    itunes::ItLibraryDocument library;
    if (itunes::itReadLibrary(&library, kvos::ToUtf16(path), nullptr, 0, 1000)) {
      itunes::ItLibraryIndex index;
      for (size_t i = 0; i < library.items.size(); ++i)
        itunes::itIndexTrack(&index, library.items[i], library.ids.GetItem(static_cast<int32_t>(i)));
      for (int32_t e = 0; e < static_cast<int32_t>(index.entries.size()); ++e)
        if (IBcdMM5Playlist* p = index.Playlist(e, &library, nullptr)) p->Release();
    }
  }
  unlink(path.c_str());
  return 0;
}

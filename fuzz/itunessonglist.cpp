// Fuzz target: song lists exported as text (a header line naming the
// columns, then a line a song), read to the end of the file as a playlist
// file of the iTunes importer is read; every song is asked for its fields.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "fuzztarget.h"
#include "itunes.h"
#include "kvos/utf.h"

KV_FUZZ_TARGET(itunessonglist) {
  if (size > (1u << 20)) return 0;
  const char* base = getenv("TMPDIR");
  std::string path = std::string(base && *base ? base : "/tmp") + "/kvsongs.XXXXXX";
  const int fd = mkstemp(path.data());
  if (fd < 0) return 0;
  const bool written = size == 0 || write(fd, data, size) == static_cast<ssize_t>(size);
  close(fd);
  if (written) {
    static const char16_t* const kFields[] = {MM5_FIELD_TITLE, MM5_FIELD_ARTIST, MM5_FIELD_ALBUM,
                                              MM5_FIELD_TYPE,  MM5_FIELD_PLAYTIME, MM5_FIELD_FILENAME};
    for (itunes::Item* item : itunes::ReadSongList(kvos::ToUtf16(path))) {
      for (const char16_t* field : kFields) {
        char16_t value[1024];
        item->GetField(field, value, 1024);
      }
      item->Release();
    }
  }
  unlink(path.c_str());
  return 0;
}

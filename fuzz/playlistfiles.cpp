// Fuzz target: M3U and PLS playlist files, as the generic importer reads
// them: the text's track paths, then the file read from disc with each
// path made absolute against the list's folder.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "fuzztarget.h"
#include "kvos/utf.h"
#include "playlists.h"

KV_FUZZ_TARGET(playlistfiles) {
  if (size > generic::kMaxPlaylistBytes) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  generic::genParsePlaylistText(bytes);
  const char* base = getenv("TMPDIR");
  std::string path = std::string(base && *base ? base : "/tmp") + "/kvlist.XXXXXX";
  const int fd = mkstemp(path.data());
  if (fd < 0) return 0;
  const bool written = size == 0 || write(fd, data, size) == static_cast<ssize_t>(size);
  close(fd);
  std::vector<std::u16string> paths;
  if (written) generic::genReadPlaylistFile(kvos::ToUtf16(path), &paths);
  unlink(path.c_str());
  return 0;
}

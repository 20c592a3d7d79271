// Fuzz target: MP3 files. The bytes are read for their tags, picture and
// play time from memory; the picture found must lie inside the bytes.
#include <cstdlib>

#include "fuzztarget.h"
#include "mp3info.h"

KV_FUZZ_TARGET(mp3tags) {
  if (size > (4u << 20)) return 0;
  generic::MemorySource source(data, size);
  generic::Mp3Info info;
  generic::genReadMp3Info(&source, &info, false);
  if (info.pictureSize < 0 || info.pictureOffset < 0 ||
      static_cast<uint64_t>(info.pictureOffset) + static_cast<uint64_t>(info.pictureSize) > size)
    std::abort();  // a picture past the end of the file
  if (info.title.size() > 127 || info.artist.size() > 127 || info.seconds > 59) std::abort();
  return 0;
}

// Fuzz target: a disc image's CUE sheet opened as a drive would be, through
// the system's CD library, beside a small data file of its own; the table of
// contents must hold together (or be refused) and the disc's texts read.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "fuzztarget.h"
#include "kvos/cdaccess.h"

namespace {

// A private folder holding "disc.bin" (40 audio sectors: the library
// takes the data file beside a sheet by the sheet's own name); empty when it
// could not be made.
const std::string& Folder() {
  static const std::string folder = [] {
    const char* base = getenv("TMPDIR");
    std::string path = std::string(base && *base ? base : "/tmp") + "/kvdisc.XXXXXX";
    if (!mkdtemp(path.data())) return std::string();
    const std::string bin = path + "/disc.bin";
    const int fd = open(bin.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0600);
    if (fd < 0) return std::string();
    const std::vector<char> sectors(40 * 2352, '\0');
    const bool written = write(fd, sectors.data(), sectors.size()) == static_cast<ssize_t>(sectors.size());
    close(fd);
    if (!written) return std::string();
    // Gone with the process.
    static std::string made;
    made = path;
    atexit([] {
      unlink((made + "/disc.cue").c_str());
      unlink((made + "/disc.bin").c_str());
      rmdir(made.c_str());
    });
    return path;
  }();
  return folder;
}

}  // namespace

KV_FUZZ_TARGET(discimage) {
  if (size > (1u << 16) || Folder().empty()) return 0;
  const std::string cue = Folder() + "/disc.cue";
  const int fd = open(cue.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0600);
  if (fd < 0) return 0;
  const bool written = size == 0 || write(fd, data, size) == static_cast<ssize_t>(size);
  close(fd);
  if (!written) return 0;
  kvos::CdDisc* disc = kvos::CdOpen(cue);
  if (!disc) return 0;
  std::vector<kvos::CdTrack> tracks;
  if (kvos::CdReadTracks(disc, &tracks)) {
    if (tracks.empty() || tracks.size() > size_t(kvos::kCdMaxTracks)) __builtin_trap();
    for (size_t i = 0; i < tracks.size(); ++i) {
      if (tracks[i].sectors < 0) __builtin_trap();
      if (i > 0 && tracks[i].start < tracks[i - 1].start) __builtin_trap();
    }
  } else if (!tracks.empty()) {
    __builtin_trap();
  }
  std::vector<uint8_t> raw;
  std::vector<std::pair<std::string, std::string>> parsed;
  kvos::CdReadText(disc, &raw, &parsed);
  kvos::CdClose(disc);
  return 0;
}

// Fuzz target: a label bitmap file as the Labelflash drive module reads it:
// the header's checks, then the lightness raster of what passed them.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "fuzztarget.h"
#include "llsbridge.h"

KV_FUZZ_TARGET(llsbitmap) {
  if (size > (1u << 20)) return 0;
  const int fd = memfd_create("bitmap", 0);
  if (fd < 0) return 0;
  if (write(fd, data, size) == ssize_t(size)) {
    lls::BitmapInfo info;
    if (lls::ReadBitmapHeader(fd, &info) == 0) {
      // What passed the checks is all in the file.
      if (uint64_t(info.offset) + uint64_t(info.stride) * info.height > size) std::abort();
      std::vector<uint8_t> raster;
      if (lls::ReadGrayRaster(fd, info, 1.64, &raster) == 0 && raster.size() != size_t(info.width) * info.height)
        std::abort();
    }
  }
  close(fd);
  return 0;
}

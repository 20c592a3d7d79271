// Fuzz target: picture data embedded in a stream (PNG or JPEG, plain or
// zlib-compressed as the first byte says) read and decoded; the same data
// in a file made into a reduced preview and painted.
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "fuzztarget.h"
#include "gxmemman/stream.h"
#include "gxwin/gdi.h"
#include "gxwin/picture.h"
#include "kvos/utf.h"

namespace {

// A file of this process for the preview's input (previews read pictures
// by name).
const std::string& PreviewFile() {
  static const std::string path = [] {
    const char* base = getenv("TMPDIR");
    return std::string(base && *base ? base : "/tmp") + "/kvfuzz-preview-" + std::to_string(getpid()) + ".bin";
  }();
  return path;
}

void Preview(const uint8_t* data, size_t size) {
  const std::string& path = PreviewFile();
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return;
  const bool written = fwrite(data, 1, size, f) == size;
  fclose(f);
  if (written) {
    GXPICSTR pic{};
    gxSetPictureName(&pic, kvos::ToUtf16(path).c_str(), 1, 0, data[0] & 1);
    pic.dataLength = static_cast<int32_t>(size - 1);
    // The flag byte's upper bits pick a crop and the preview's size.
    pic.crop[0] = (data[0] >> 1 & 7) * 1000;
    pic.crop[3] = (data[0] >> 4 & 7) * 1000;
    const int32_t most = 1 + (data[0] >> 7) * 63;
    if (GXPICPREVIEW* preview = gxPicLoad(&pic, most)) {
      if (HDC dc = gxGetDIBDC(16, 16)) {
        const RECT r{0, 0, 16, 16};
        gxPicPaint(dc, preview, &pic, &r);
        gxDeleteDC(dc);
      }
      gxPicFree(preview);
    }
  }
  unlink(path.c_str());
}

}  // namespace

KV_FUZZ_TARGET(picture) {
  if (size < 2 || size > (1u << 22)) return 0;
  GXFILE s = gxOpenMem(data, static_cast<uint32_t>(size));
  if (!s) return 0;
  GXPICSTR pic{};
  // The data starts behind the flag byte, as embedded data never starts a
  // file.
  gxSetPictureName(&pic, u"embedded.png", 1, 0, data[0] & 1);
  pic.dataLength = static_cast<int32_t>(size - 1);
  gxLoadPicture(s, &pic);
  gxFreePicture(&pic);
  gxClose(s);
  Preview(data, size);
  return 0;
}

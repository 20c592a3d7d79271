// Fuzz target: picture data embedded in a stream (PNG or JPEG, plain or
// zlib-compressed as the first byte says) read and decoded.
#include "fuzztarget.h"
#include "gxmemman/stream.h"
#include "gxwin/picture.h"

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
  return 0;
}

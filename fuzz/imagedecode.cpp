// Fuzz target: picture bytes through each decoder directly, the first byte
// naming the decoder (its low three bits: guessed from the bytes, PNG,
// JPEG, TIFF, GIF, BMP, a bare bitmap) and, with its top bit, a JPEG read
// at an eighth of its size.
#include <stdlib.h>

#include "fuzztarget.h"
#include "gxwin/imagedecode.h"

KV_FUZZ_TARGET(imagedecode) {
  if (size < 2 || size > (1u << 22)) return 0;
  const int32_t format = data[0] & 7;
  if (format > GX_IMGFMT_DIB) return 0;
  GXIMAGEINFO info;
  int32_t w = 0, h = 0;
  uint32_t* pixels = gxDecodeImagePixels(data + 1, static_cast<uint32_t>(size - 1), format, data[0] & 0x80 ? 8 : 1,
                                         &info, &w, &h);
  if (pixels) {
    // Every pixel is read, as a painter would.
    uint32_t sum = 0;
    for (size_t i = 0, n = size_t(w) * size_t(h); i < n; ++i) sum += pixels[i];
    free(pixels);
    return sum == 0x12345678u ? 0 : 0;
  }
  return 0;
}

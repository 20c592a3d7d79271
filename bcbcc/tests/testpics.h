// Small picture files for the bitmap tests, written through the drawing
// layer's image writer.
#pragma once

#include <cstdlib>
#include <functional>
#include <string>

#include "gxwin/imagefile.h"

namespace bctest {

inline std::u16string TempPath(const std::string& name) {
  const char* dir = std::getenv("TMPDIR");
  const std::string path = std::string(dir ? dir : "/tmp") + "/" + name;
  return std::u16string(path.begin(), path.end());
}

// A picture whose pixel at (x, y) is colour(x, y) as 0xRRGGBB.
inline std::u16string WritePicture(const std::string& name, int32_t width, int32_t height,
                                   const std::function<uint32_t(int32_t, int32_t)>& colour,
                                   int32_t type = GX_IMG_PNG) {
  GXIMG image;
  image.width = width;
  image.height = height;
  image.pixels.resize(size_t(width) * size_t(height));
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) image.pixels[size_t(y) * width + x] = 0xff000000u | colour(x, y);
  const std::u16string path = TempPath(name);
  return gxSaveIMG(&image, type, path.c_str(), 96) ? path : std::u16string();
}

// Colour of a pixel of a kit bitmap as 0xRRGGBB.
inline uint32_t Pixel(const _BITMAPHANDLE* b, int32_t x, int32_t y) {
  const uint8_t* row = b->Data + size_t(b->ViewPerspective == BOTTOM_LEFT ? b->Height - 1 - y : y) * b->BytesPerLine;
  const int32_t n = b->BitsPerPixel / 8;
  const uint8_t* p = row + size_t(x) * n;
  if (n == 1) return uint32_t(p[0]) * 0x010101u;
  if (b->Order == ORDER_RGB) return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
  return (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
}

}  // namespace bctest

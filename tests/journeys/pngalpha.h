// A PNG file read back with libpng's own decoder into straight RGBA bytes,
// so that a journey sees the transparency a file carries (the image
// contexts of pngread.h composite it onto white).
#pragma once

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

struct RgbaImage {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> rgba;  // rows from the top, 4 bytes a pixel
  uint8_t Alpha(int32_t x, int32_t y) const { return rgba[(static_cast<size_t>(y) * width + x) * 4 + 3]; }
  uint32_t Rgb(int32_t x, int32_t y) const {
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
  }
};

// False when the file is missing or is no PNG.
inline bool ReadPngRgba(const std::string& path, RgbaImage* out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  out->width = static_cast<int32_t>(image.width);
  out->height = static_cast<int32_t>(image.height);
  out->rgba = std::move(pixels);
  return true;
}

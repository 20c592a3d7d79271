// JPEG bytes made with libjpeg for tests and seed corpora: w x h pixels,
// each given by a function of its position, with the resolution and scan
// form asked for (the defaults are libjpeg's: an aspect ratio only, one
// scan).
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace kvtest {

struct JpegForm {
  uint8_t unit = 0;       // 0 aspect ratio only, 1 dots per inch, 2 per cm
  uint16_t density = 1;
  bool progressive = false;
};

// pixel(x, y, rgb) fills the three bytes of one pixel.
template <typename Pixel>
std::string MakeJpeg(uint32_t w, uint32_t h, const JpegForm& form, Pixel pixel) {
  jpeg_compress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = w;
  info.image_height = h;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  info.density_unit = form.unit;
  info.X_density = info.Y_density = form.density;
  if (form.progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  std::vector<uint8_t> row(size_t(w) * 3);
  while (info.next_scanline < h) {
    for (uint32_t x = 0; x < w; ++x) pixel(x, info.next_scanline, &row[size_t(x) * 3]);
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  std::string out(reinterpret_cast<char*>(buffer), size);
  jpeg_destroy_compress(&info);
  std::free(buffer);
  return out;
}

// A mid-grey picture.
inline std::string MakeGreyJpeg(uint32_t w, uint32_t h, const JpegForm& form = {}) {
  return MakeJpeg(w, h, form, [](uint32_t, uint32_t, uint8_t* rgb) { rgb[0] = rgb[1] = rgb[2] = 0x80; });
}

}  // namespace kvtest

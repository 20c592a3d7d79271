// The reference of the picture benchmarks: a plain libjpeg decode of a
// whole JPEG held in memory into rows of the given colour space.
#pragma once

#include <jpeglib.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kvbench {

// Decodes jpeg into pixels (bytesPerPixel bytes a pixel in space; pixels
// must hold the whole picture).
inline void DecodeJpegReference(const std::string& jpeg, std::vector<uint8_t>& pixels, J_COLOR_SPACE space,
                                size_t bytesPerPixel) {
  jpeg_decompress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size());
  jpeg_read_header(&info, TRUE);
  info.out_color_space = space;
  jpeg_start_decompress(&info);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = pixels.data() + size_t{info.output_scanline} * info.output_width * bytesPerPixel;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
}

}  // namespace kvbench

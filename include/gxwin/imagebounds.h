// Bounds on decoded pictures, shared by the picture loader (gxwin) and the
// painter (gxgdi): a picture's head may claim any size, so the size is
// checked against a pixel budget and against what the bytes present can
// describe before anything is allocated or decoded.
#pragma once

#include <cstdint>

// Largest picture decoded: 64 Mi pixels (256 MiB as 32-bit pixels).
inline constexpr uint64_t kGxMaxPicturePixels = uint64_t{1} << 26;

// Pixels one encoded byte can describe at most.
// - JPEG with Huffman coding: every 8 x 8 block of every component costs at
//   least one bit in its first scan, so a byte covers at most 512 pixels;
//   twice that leaves room for headers of tiny pictures.
// - PNG (and JPEG with arithmetic coding, whose symbols may cost less than
//   a bit): deflate expands a byte to at most 1,032 bytes, and a byte of
//   image rows holds at most 8 pixels (one bit each).
inline constexpr uint32_t kGxJpegPixelsPerByte = 1024;
inline constexpr uint32_t kGxDensePixelsPerByte = 1032 * 8;

// Whether a picture of width x height whose encoded form has `bytes` bytes
// may be decoded.
inline bool gxPictureSizeAllowed(uint32_t width, uint32_t height, uint64_t bytes, uint32_t pixelsPerByte) {
  if (width == 0 || height == 0 || width > 0xFFFF || height > 0xFFFF) return false;
  const uint64_t pixels = uint64_t{width} * height;
  return pixels <= kGxMaxPicturePixels && pixels <= bytes * pixelsPerByte;
}

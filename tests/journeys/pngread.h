// A PNG file written by a tool under test (kvrender, pdftoppm) read back
// into an image context so that a journey can look at its pixels.
#pragma once

#include <cstdint>
#include <string>

#include "gxwin/gdi.h"
#include "kvtest.h"

// The image of the PNG file at `path` in a context of its own size (taken
// from the file's header), or null when the file is missing or does not
// decode. `w` and `h`, when given, receive the size. The caller deletes the
// context with gxDeleteDC.
inline HDC LoadPngImage(const std::string& path, int32_t* w = nullptr, int32_t* h = nullptr) {
  const std::string bytes = kvtest::ReadFile(path);
  if (bytes.size() < 24) return nullptr;
  auto be32 = [&](size_t at) {
    return static_cast<int32_t>((uint8_t(bytes[at]) << 24) | (uint8_t(bytes[at + 1]) << 16) |
                                (uint8_t(bytes[at + 2]) << 8) | uint8_t(bytes[at + 3]));
  };
  const int32_t width = be32(16), height = be32(20);
  HDC dc = gxGetDIBDC(width, height);
  if (!dc) return nullptr;
  gxSetMapMode(dc, GX_MM_TEXT);
  const RECT all{0, 0, width, height};
  if (!gxDrawImageFile(dc, reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()), &all,
                       0)) {
    gxDeleteDC(dc);
    return nullptr;
  }
  if (w) *w = width;
  if (h) *h = height;
  return dc;
}

// Pixel access shared by the kit's libraries.
#pragma once

#include <malloc.h>

#include <cstdint>

#include "bcbcc/ltkit.h"

// A list of pictures: malloc'ed items, each holding its own pixels.
struct _BITMAPLIST {
  uint32_t count;
  _BITMAPHANDLE* items;
};

#define KIT_EXPORT __attribute__((visibility("default")))

namespace {

constexpr int32_t kMaxSide = 65535;
constexpr uint64_t kMaxBytes = 1ull << 31;

// A bitmap the kit may work on: its record's rows, bytes per line and size
// agree with each other and with the pixel memory the kit allocated for it
// (a record changed by its holder, or copied from one that was freed, is
// refused rather than read past its memory).
inline bool Valid(const _BITMAPHANDLE* b) {
  if (!b || !(b->Flags & BITMAP_ALLOCATED) || !b->Data) return false;
  if (b->Width <= 0 || b->Height <= 0 || b->Width > kMaxSide || b->Height > kMaxSide) return false;
  if (b->BitsPerPixel != 8 && b->BitsPerPixel != 24 && b->BitsPerPixel != 32) return false;
  const uint64_t pixelBytes = uint64_t(b->Width) * uint64_t(b->BitsPerPixel / 8);
  if (b->BytesPerLine <= 0 || uint64_t(b->BytesPerLine) < pixelBytes) return false;
  if (b->Size > kMaxBytes || uint64_t(b->BytesPerLine) * uint64_t(b->Height) > b->Size) return false;
  if (malloc_usable_size(b->Data) < b->Size) return false;
  return !b->Region || malloc_usable_size(b->Region) >= size_t(b->Width) * size_t(b->Height);
}

inline int32_t LineBytes(int32_t width, int32_t bpp) { return ((width * bpp / 8) + 3) & ~3; }

inline int32_t Channels(const _BITMAPHANDLE* b) { return b->BitsPerPixel / 8; }

// Row y as the picture shows it (0 at the top).
inline uint8_t* Row(const _BITMAPHANDLE* b, int32_t y) {
  const int32_t stored = b->ViewPerspective == BOTTOM_LEFT ? b->Height - 1 - y : y;
  return b->Data + size_t(stored) * size_t(b->BytesPerLine);
}

// Offsets of red, green and blue within a pixel.
inline void RgbOffsets(const _BITMAPHANDLE* b, int* r, int* g, int* bl) {
  if (b->BitsPerPixel == 8) {
    *r = *g = *bl = 0;
  } else if (b->Order == ORDER_RGB) {
    *r = 0, *g = 1, *bl = 2;
  } else {
    *r = 2, *g = 1, *bl = 0;
  }
}

}  // namespace

// Packed device-independent bitmaps: their measures, the map of bitmaps
// that own a DIB's memory, and writing one as a BMP file.
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "kvshellex/shellex.h"

namespace {

// Measures packed DIBs, in which header, colour table and pixel rows follow each other in one
// block, and uses those measures to find the pixels and to write a BMP file. The header fields are
// read as little-endian bytes and taken as they are, so callers must pass a complete DIB. A list
// under a mutex records which bitmap owns which DIB, and gxFreeDIB uses it to choose between
// deleting the bitmap and freeing the block.
uint32_t U32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

std::mutex g_mapLock;
std::vector<std::pair<void*, void*>> g_map;  // (bitmap, DIB)

}  // namespace

extern "C" {

uint32_t gxGetDIBHeaderSize(const void* dib) {
  const auto* h = static_cast<const uint8_t*>(dib);
  const uint32_t size = U32(h), used = U32(h + 32);
  const uint16_t bits = U16(h + 14);
  const uint32_t colours = used ? used : bits < 16 ? (1u << bits) : 0;
  return size + 4 * colours;
}

uint8_t* gxGetDIBBits(void* dib) { return static_cast<uint8_t*>(dib) + gxGetDIBHeaderSize(dib); }

uint32_t gxGetDIBSize(const void* dib) {
  const auto* h = static_cast<const uint8_t*>(dib);
  const uint32_t width = U32(h + 4), height = U32(h + 8);
  const uint16_t bits = U16(h + 14);
  // Rows are padded to whole 4-byte units: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 gives 3
  // units, so 12 bytes.
  const uint32_t row = ((bits * width + 31) / 32) * 4;
  return gxGetDIBHeaderSize(dib) + row * height;
}

void gxSetDIBHandleMap(void* bitmap, void* dib) {
  std::lock_guard<std::mutex> lock(g_mapLock);
  g_map.emplace_back(bitmap, dib);
}

void gxFreeDIB(void* dib) {
  if (!dib) return;
  void* bitmap = nullptr;
  {
    std::lock_guard<std::mutex> lock(g_mapLock);
    for (size_t i = 0; i < g_map.size(); ++i)
      if (g_map[i].second == dib) {
        bitmap = g_map[i].first;
        // The entry goes before the memory does; otherwise a later DIB at the same address would
        // be matched to a deleted bitmap.
        g_map.erase(g_map.begin() + static_cast<std::ptrdiff_t>(i));
        break;
      }
  }
  if (bitmap) shxDeleteBitmap(static_cast<SHXBITMAP*>(bitmap));
  else std::free(dib);
}

int32_t gxSaveDIBtoFP(GXFILE stream, const void* dib) {
  if (!stream || !dib) return 0;
  uint8_t head[14] = {'B', 'M'};
  const uint32_t size = gxGetDIBSize(dib);
  Put32(head + 2, size + 14);
  Put32(head + 10, gxGetDIBHeaderSize(dib) + 14);
  if (gxWrite(head, 14, 1, stream) != 1) return 0;
  return gxWrite(dib, size, 1, stream) == 1 ? 1 : 0;
}

}  // extern "C"

void shxDeleteBitmap(SHXBITMAP* bitmap) { delete bitmap; }

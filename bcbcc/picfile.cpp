// Picture files for the bitmaps: paths handed to the imaging kit's file
// library as it takes them.
#include "bcbcc/bitmap.h"

#include <cstdlib>
#include <cstring>

#include "bcbcc/kitbind.h"
#include "gxmemman/pool.h"


int32_t gxMapPicFile(GXCSTR path, GXSTR buffer, int32_t size) {
  if (!path || !buffer || size <= 0) return 0;
  int32_t i = 0;
  for (; path[i] && i < size - 1; ++i) buffer[i] = path[i];
  buffer[i] = 0;
  return 1;
}

void gxUnMapPicFile(int32_t) {}

int32_t gxL_FileInfo(GXCSTR path, pFILEINFO info, uint32_t flags, void* options) {
  return bckit::L_FileInfo(path, info, sizeof(FILEINFO), flags, options);
}

int32_t gxL_LoadFile(GXCSTR path, pBITMAPHANDLE handle, int32_t bitsPerPixel, int32_t order, uint32_t flags,
                     FILEREADCALLBACK callback, void* user, void* options, pFILEINFO info) {
  return bckit::L_LoadFile(path, handle, sizeof(BITMAPHANDLE), bitsPerPixel, order, flags, callback, user, options,
                           info);
}

int32_t gxL_LoadBitmapResize(GXCSTR path, pBITMAPHANDLE handle, int32_t width, int32_t height, int32_t bitsPerPixel,
                             uint32_t flags, int32_t order, void* options, pFILEINFO info) {
  return bckit::L_LoadBitmapResize(path, handle, sizeof(BITMAPHANDLE), width, height, bitsPerPixel, flags, order,
                                   options, info);
}

int32_t gxL_SaveBitmap(GXCSTR path, pBITMAPHANDLE handle, int32_t format, int32_t bitsPerPixel, int32_t quality,
                       void* options) {
  return bckit::L_SaveBitmap(path, handle, format, bitsPerPixel, quality, options);
}

uint32_t gxDIBBytes(const void* dib) {
  if (!dib) return 0;
  const auto* h = static_cast<const uint8_t*>(dib);
  auto u32 = [&](int at) { return uint32_t(h[at] | h[at + 1] << 8 | h[at + 2] << 16 | uint32_t(h[at + 3]) << 24); };
  const uint32_t header = u32(0), width = u32(4), used = u32(32);
  const int32_t height = int32_t(u32(8));
  const uint16_t bits = uint16_t(h[14] | h[15] << 8);
  const uint32_t colours = bits <= 8 ? (used ? used : 1u << bits) : 0;
  const uint64_t rows = uint64_t(height < 0 ? -int64_t(height) : height);
  const uint64_t size = header + 4ull * colours + (uint64_t(bits) * width + 31) / 32 * 4 * rows;
  return size > UINT32_MAX ? 0 : uint32_t(size);
}

int32_t gxGetThumbnail(GXCSTR path, void** dib, void** second) {
  if (dib) *dib = nullptr;
  if (second) *second = nullptr;
  if (!dib) return 0;
  BITMAPHANDLE thumbnail{};
  if (bckit::L_CreateThumbnailFromFile(path, &thumbnail, sizeof thumbnail, GX_THUMBNAIL_WIDTH, GX_THUMBNAIL_HEIGHT,
                                       24, nullptr, nullptr) != SUCCESS)
    return 0;
  void* made = bckit::L_ChangeToDIB(&thumbnail, DIB_BITMAPINFOHEADER);
  bckit::L_FreeBitmap(&thumbnail);
  if (!made) return 0;
  const uint32_t bytes = gxDIBBytes(made);
  void* copy = bytes ? vmAlloc(bytes, 0) : nullptr;
  if (copy) std::memcpy(copy, made, bytes);
  std::free(made);
  *dib = copy;
  return copy ? 1 : 0;
}

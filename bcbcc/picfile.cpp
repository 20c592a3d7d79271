// Picture files for the bitmaps: paths handed to the imaging kit's file
// library as it takes them.
#include "bcbcc/bitmap.h"

#include <cstdlib>
#include <cstring>

#include "bcbcc/kitbind.h"
#include "gxmemman/pool.h"
#include "gxmemman/stream.h"


// Passes picture paths to the imaging kit, and measures, saves and copies device-independent
// bitmaps. The gxL_ functions forward their arguments, and most add the structure size that the
// kit expects. gxGetDIBSize is the shared base: saving uses it for the file header and the write,
// and thumbnails use it to copy the kit's bitmap into pool memory. Path mapping is a bounded copy
// that cuts long paths and still returns 1, so unmapping has nothing to release.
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

namespace {

// Reads a little-endian value byte by byte, so the pointer needs no alignment. The top byte is
// widened to unsigned first, since shifting it as an int could reach the sign bit.
uint32_t DibU32(const uint8_t* p) { return uint32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24); }

// The bytes before a DIB's rows: its header and colour table (biClrUsed
// entries, or 2 to the power biBitCount below 16 bits when that is 0).
uint64_t DibHeadBytes(const uint8_t* h) {
  const uint32_t header = DibU32(h), used = DibU32(h + 32);
  const uint16_t bits = uint16_t(h[14] | h[15] << 8);
  // With a 40-byte header, 8 bits and no stated count, this gives 256 colours, so the rows start
  // at 1064.
  const uint64_t colours = used ? used : bits < 16 ? (uint64_t{1} << bits) : 0;
  return uint64_t(header) + 4 * colours;
}

}  // namespace

// The data must begin with a BITMAPINFOHEADER layout, as the fields are read at its fixed offsets.
// Returns 0 for null or for a size beyond 32 bits.
uint32_t gxGetDIBSize(const void* dib) {
  if (!dib) return 0;
  const auto* h = static_cast<const uint8_t*>(dib);
  const uint32_t width = DibU32(h + 4);
  const int32_t height = int32_t(DibU32(h + 8));
  const uint16_t bits = uint16_t(h[14] | h[15] << 8);
  // A negative height marks rows stored top-down. It is widened before negation because the lowest
  // 32-bit value has no positive counterpart.
  const uint64_t rows = uint64_t(height < 0 ? -int64_t(height) : height);
  // Rows are padded to 4 bytes: 3 pixels of 24 bits are 72 bits, which round up to 12 bytes. Two
  // such rows after a 40-byte header give 64.
  const uint64_t size = DibHeadBytes(h) + (uint64_t(bits) * width + 31) / 32 * 4 * rows;
  return size > UINT32_MAX ? 0 : uint32_t(size);
}

// Writes a bitmap file: a 14-byte file header, then the DIB unchanged. If the second write fails,
// the header is already in the stream.
int32_t gxSaveDIBtoFP(GXFILE stream, const void* dib) {
  const uint32_t size = gxGetDIBSize(dib);
  if (!stream || !size || uint64_t(size) + 14 > UINT32_MAX) return 0;
  uint8_t head[14] = {'B', 'M'};
  auto put32 = [&](int at, uint32_t v) {
    for (int i = 0; i < 4; ++i) head[at + i] = uint8_t(v >> (8 * i));
  };
  // Offset 2 holds the whole file size and offset 10 the start of the rows: 78 and 54 for a
  // 64-byte DIB with a 40-byte header and no colours. The reserved bytes between them stay zero.
  put32(2, size + 14);
  put32(10, uint32_t(DibHeadBytes(static_cast<const uint8_t*>(dib)) + 14));
  if (gxWrite(head, 14, 1, stream) != 1) return 0;
  return gxWrite(dib, size, 1, stream) == 1 ? 1 : 0;
}

// On success the caller owns *dib, which is pool memory. second is only ever set to null.
int32_t gxGetThumbnail(GXCSTR path, void** dib, void** second) {
  if (dib) *dib = nullptr;
  if (second) *second = nullptr;
  if (!dib) return 0;
  BITMAPHANDLE thumbnail{};
  if (bckit::L_CreateThumbnailFromFile(path, &thumbnail, sizeof thumbnail, GX_THUMBNAIL_WIDTH, GX_THUMBNAIL_HEIGHT,
                                       24, nullptr, nullptr) != SUCCESS)
    return 0;
  void* made = bckit::L_ChangeToDIB(&thumbnail, DIB_BITMAPINFOHEADER);
  // The kit's bitmap is released as soon as the DIB exists, before the failure test, so both paths
  // free it.
  bckit::L_FreeBitmap(&thumbnail);
  if (!made) return 0;
  const uint32_t bytes = gxGetDIBSize(made);
  // The kit's DIB comes from another allocator, so it is copied into pool memory and the original
  // released with std::free, even when the copy fails.
  void* copy = bytes ? vmAlloc(bytes, 0) : nullptr;
  if (copy) std::memcpy(copy, made, bytes);
  std::free(made);
  *dib = copy;
  return copy ? 1 : 0;
}

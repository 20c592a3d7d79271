// Picture files for the bitmaps: decoded by the drawing layer's decoders
// into kit bitmaps, and written by its image writers.
#include <fcntl.h>

#include <cstring>
#include <string>

#include "bcbcc/bitmap.h"
#include "bcbcc/kitbind.h"
#include "gxwin/imagedecode.h"
#include "gxwin/imagefile.h"
#include "kvos/fileio.h"
#include "kvos/utf.h"

namespace {

// Picture files larger than this are not read.
constexpr size_t kMaxFileBytes = size_t(512) << 20;

int32_t KitFormat(int32_t decoded) {
  switch (decoded) {
    case GX_IMGFMT_PNG: return FILE_PNG;
    case GX_IMGFMT_JPEG: return FILE_JPEG;
    case GX_IMGFMT_TIFF: return FILE_TIF;
    case GX_IMGFMT_GIF: return FILE_GIF;
    case GX_IMGFMT_BMP: return FILE_BMP;
    default: return 0;
  }
}

struct Decoded {
  uint32_t* pixels = nullptr;
  int32_t width = 0, height = 0;
  GXIMAGEINFO info{};
  bool gray = false;
  ~Decoded() { std::free(pixels); }
};

// Reads and decodes a picture file; false when it is missing, not a
// regular file, too large or not a picture.
bool Decode(GXCSTR path, int32_t reduce, Decoded* out) {
  if (!path || !*path) return false;
  std::string bytes;
  if (!kvos::ReadFileCapped(kvos::ToUtf8(path), kMaxFileBytes, &bytes) || bytes.empty()) return false;
  out->pixels = gxDecodeImagePixels(reinterpret_cast<const uint8_t*>(bytes.data()), uint32_t(bytes.size()),
                                    GX_IMGFMT_NONE, reduce, &out->info, &out->width, &out->height);
  if (!out->pixels || out->width <= 0 || out->height <= 0) return false;
  out->gray = true;
  const size_t n = size_t(out->width) * size_t(out->height);
  for (size_t i = 0; i < n && out->gray; ++i) {
    const uint32_t p = out->pixels[i];
    out->gray = ((p >> 16) & 0xff) == ((p >> 8) & 0xff) && ((p >> 8) & 0xff) == (p & 0xff);
  }
  return true;
}

void FillInfo(const Decoded& d, pFILEINFO info) {
  if (!info) return;
  std::memset(info, 0, sizeof *info);
  info->uStructSize = sizeof *info;
  info->Format = KitFormat(d.info.format);
  info->Width = d.info.width;
  info->Height = d.info.height;
  info->BitsPerPixel = d.gray ? 8 : 24;
  info->XResolution = d.info.dpiX;
  info->YResolution = d.info.dpiY;
  info->Order = d.gray ? ORDER_GRAY : ORDER_BGR;
  info->ViewPerspective = TOP_LEFT;
}

// The decoded pixels as a kit bitmap of the depth asked for (0: as the
// file holds them).
int32_t MakeBitmap(const Decoded& d, pBITMAPHANDLE handle, int32_t bitsPerPixel, int32_t order,
                   FILEREADCALLBACK callback, void* user, pFILEINFO info) {
  if (bitsPerPixel == 0) bitsPerPixel = d.gray ? 8 : 24;
  if (bitsPerPixel != 8 && bitsPerPixel != 24 && bitsPerPixel != 32) return ERROR_FEATURE_NOT_SUPPORTED;
  if (bitsPerPixel == 8) order = ORDER_GRAY;
  else if (order != ORDER_RGB) order = ORDER_BGR;
  const int32_t made = bckit::L_CreateBitmap(handle, sizeof(BITMAPHANDLE), 1, uint32_t(d.width),
                                             uint32_t(d.height), bitsPerPixel, order, nullptr, TOP_LEFT,
                                             nullptr, 0);
  if (made != SUCCESS) return made;
  const int32_t n = bitsPerPixel / 8;
  for (int32_t y = 0; y < d.height; ++y) {
    uint8_t* row = handle->Data + size_t(y) * size_t(handle->BytesPerLine);
    const uint32_t* src = d.pixels + size_t(y) * size_t(d.width);
    for (int32_t x = 0; x < d.width; ++x) {
      const uint32_t p = src[x];
      const uint8_t r = uint8_t(p >> 16), g = uint8_t(p >> 8), b = uint8_t(p);
      uint8_t* q = row + size_t(x) * n;
      if (n == 1) {
        q[0] = uint8_t((r * 299 + g * 587 + b * 114 + 500) / 1000);
      } else if (order == ORDER_RGB) {
        q[0] = r, q[1] = g, q[2] = b;
      } else {
        q[0] = b, q[1] = g, q[2] = r;
      }
    }
    if (callback && callback(info, handle, row, 0, y, 1, user) != SUCCESS) {
      bckit::L_FreeBitmap(handle);
      std::memset(handle, 0, sizeof *handle);
      return ERROR_INV_PARAMETER;
    }
  }
  return SUCCESS;
}

}  // namespace

int32_t gxMapPicFile(GXCSTR path, GXSTR buffer, int32_t size) {
  if (!path || !buffer || size <= 0) return 0;
  int32_t i = 0;
  for (; path[i] && i < size - 1; ++i) buffer[i] = path[i];
  buffer[i] = 0;
  return 1;
}

void gxUnMapPicFile(int32_t) {}

int32_t gxL_FileInfo(GXCSTR path, pFILEINFO info, uint32_t, void*) {
  Decoded d;
  if (!Decode(path, 8, &d)) return ERROR_FILE_FORMAT;
  FillInfo(d, info);
  return SUCCESS;
}

int32_t gxL_LoadFile(GXCSTR path, pBITMAPHANDLE handle, int32_t bitsPerPixel, int32_t order,
                     uint32_t, FILEREADCALLBACK callback, void* user, void*, pFILEINFO info) {
  if (!handle) return ERROR_INV_PARAMETER;
  Decoded d;
  if (!Decode(path, 1, &d)) return ERROR_FILE_FORMAT;
  FILEINFO local;
  FillInfo(d, info ? info : &local);
  return MakeBitmap(d, handle, bitsPerPixel, order, callback, user, info ? info : &local);
}

int32_t gxL_LoadBitmapResize(GXCSTR path, pBITMAPHANDLE handle, int32_t width, int32_t height,
                             int32_t bitsPerPixel, uint32_t flags, int32_t order, void*, pFILEINFO info) {
  if (!handle || width <= 0 || height <= 0) return ERROR_INV_PARAMETER;
  Decoded d;
  if (!Decode(path, 1, &d)) return ERROR_FILE_FORMAT;
  FILEINFO local;
  FillInfo(d, info ? info : &local);
  int32_t r = MakeBitmap(d, handle, bitsPerPixel, order, nullptr, nullptr, nullptr);
  if (r != SUCCESS) return r;
  if (handle->Width != width || handle->Height != height) {
    r = bckit::L_SizeBitmap(handle, width, height, flags);
    if (r != SUCCESS) {
      bckit::L_FreeBitmap(handle);
      std::memset(handle, 0, sizeof *handle);
    }
  }
  return r;
}

int32_t gxL_SaveBitmap(GXCSTR path, pBITMAPHANDLE handle, int32_t format, int32_t, int32_t, void*) {
  if (!path || !handle || !(handle->Flags & BITMAP_ALLOCATED) || !handle->Data) return ERROR_NO_BITMAP;
  int32_t type;
  switch (format) {
    case FILE_JPEG: type = GX_IMG_JPEG; break;
    case FILE_PNG: type = GX_IMG_PNG; break;
    case FILE_BMP: type = GX_IMG_BMP; break;
    default: return ERROR_FEATURE_NOT_SUPPORTED;
  }
  GXIMG image;
  image.width = handle->Width;
  image.height = handle->Height;
  try {
    image.pixels.resize(size_t(image.width) * size_t(image.height));
  } catch (...) {
    return ERROR_NO_MEMORY;
  }
  for (int32_t y = 0; y < image.height; ++y) {
    for (int32_t x = 0; x < image.width; ++x) {
      const COLORREF_KIT c = bckit::L_GetPixelColor(handle, y, x);
      image.pixels[size_t(y) * size_t(image.width) + size_t(x)] =
          0xff000000u | ((c & 0xff) << 16) | (c & 0xff00) | ((c >> 16) & 0xff);
    }
  }
  return gxSaveIMG(&image, type, path, 96) ? SUCCESS : ERROR_FILE_OPEN;
}

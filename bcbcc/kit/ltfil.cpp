// The imaging kit's file library: picture files read by the drawing
// layer's decoders into kit bitmaps, and written by its image writers.
#include <fcntl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gxwin/imagebounds.h"
#include "gxwin/imagedecode.h"
#include "gxwin/imagefile.h"
#include "kitpix.h"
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
    // A decoded format with no counterpart here is reported as 0; the picture itself still loads.
    default: return 0;
  }
}

// Owns the decoder's pixels and releases them with free on every way out of an entry. It is passed
// by reference only, since a copy would free the same block twice.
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
  // The result goes straight into out, so the early return below leaves nothing to release by
  // hand.
  out->pixels = gxDecodeImagePixels(reinterpret_cast<const uint8_t*>(bytes.data()), uint32_t(bytes.size()),
                                    GX_IMGFMT_NONE, reduce, &out->info, &out->width, &out->height);
  // The decoders hold every picture to the readers' bounds; the kit takes
  // no larger one whatever decoded it.
  if (!out->pixels || out->width <= 0 || out->height <= 0 ||
      uint64_t(out->width) * uint64_t(out->height) > kGxMaxPicturePixels)
    return false;
  // The picture counts as gray when red, green and blue agree in every pixel; the scan stops at
  // the first that differs. 0xFF808080 passes and 0xFF808081 does not. Alpha plays no part.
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
  // The depth told is the one MakeBitmap picks when asked for 0 bits, not the depth stored in the
  // file.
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
  // An 8-bit result is gray whatever order was asked for, and an order other than ORDER_RGB falls
  // back to BGR.
  if (bitsPerPixel == 8) order = ORDER_GRAY;
  else if (order != ORDER_RGB) order = ORDER_BGR;
  const int32_t made = L_CreateBitmap(handle, sizeof(BITMAPHANDLE), 1, uint32_t(d.width),
                                             uint32_t(d.height), bitsPerPixel, order, nullptr, TOP_LEFT,
                                             nullptr, 0);
  if (made != SUCCESS) return made;
  const int32_t n = bitsPerPixel / 8;
  for (int32_t y = 0; y < d.height; ++y) {
    // Rows can be addressed directly, without Row, because the bitmap was just created TOP_LEFT.
    uint8_t* row = handle->Data + size_t(y) * size_t(handle->BytesPerLine);
    const uint32_t* src = d.pixels + size_t(y) * size_t(d.width);
    // One loop per layout, so that the common ones run without a test per
    // pixel.
    if (n == 1) {
      for (int32_t x = 0; x < d.width; ++x) {
        const uint32_t p = src[x];
        const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        // The weights add up to 1000 and the 500 rounds to nearest. Pure red 255 gives 76, and a
        // pixel that is already gray keeps its exact value.
        row[x] = uint8_t((r * 299 + g * 587 + b * 114 + 500) / 1000);
      }
    } else {
      // Red and blue sit at 0 and 2 or the other way round, so one offset gives the other; green
      // stays at 1. With 32 bits the fourth byte is not written.
      const int32_t ro = order == ORDER_RGB ? 0 : 2, bo = 2 - ro;
      uint8_t* q = row;
      for (int32_t x = 0; x < d.width; ++x, q += n) {
        const uint32_t p = src[x];
        q[ro] = uint8_t(p >> 16), q[1] = uint8_t(p >> 8), q[bo] = uint8_t(p);
      }
    }
    // The callback gets each row as soon as it is filled. If it stops the load, the half-filled
    // bitmap is freed and the record cleared, so the caller is not left with a pointer to released
    // pixels.
    if (callback && callback(info, handle, row, 0, y, 1, user) != SUCCESS) {
      L_FreeBitmap(handle);
      std::memset(handle, 0, sizeof *handle);
      return ERROR_INV_PARAMETER;
    }
  }
  return SUCCESS;
}

// A bitmap record of the kit's size, cleared after a failed load.
bool Record(pBITMAPHANDLE bitmap, uint32_t structSize) { return bitmap && structSize == sizeof(_BITMAPHANDLE); }

}  // namespace

extern "C" {

KIT_EXPORT int32_t L_FileInfo(const char16_t* file, pFILEINFO info, uint32_t structSize, uint32_t, void*) {
  if (!info || structSize != sizeof(FILEINFO)) return ERROR_INV_PARAMETER;
  Decoded d;
  // The pixels are decoded even though only facts are wanted, because the depth and order reported
  // depend on the gray scan. The size reported is taken from info, not from the reduced pixels. A
  // missing file gives the same error as an undecodable one.
  if (!Decode(file, 8, &d)) return ERROR_FILE_FORMAT;
  FillInfo(d, info);
  return SUCCESS;
}

KIT_EXPORT int32_t L_LoadFile(const char16_t* file, pBITMAPHANDLE bitmap, uint32_t structSize, int32_t bitsPerPixel,
                              int32_t order, uint32_t, FILEREADCALLBACK callback, void* user, void*,
                              pFILEINFO info) {
  if (!Record(bitmap, structSize)) return ERROR_INV_PARAMETER;
  Decoded d;
  if (!Decode(file, 1, &d)) return ERROR_FILE_FORMAT;
  // Stands in when the caller wants no info, so that the row callback always receives a filled
  // record.
  FILEINFO local;
  FillInfo(d, info ? info : &local);
  return MakeBitmap(d, bitmap, bitsPerPixel, order, callback, user, info ? info : &local);
}

KIT_EXPORT int32_t L_LoadBitmap(const char16_t* file, pBITMAPHANDLE bitmap, uint32_t structSize, int32_t bitsPerPixel,
                                int32_t order, void* options, pFILEINFO info) {
  return L_LoadFile(file, bitmap, structSize, bitsPerPixel, order, 0, nullptr, nullptr, options, info);
}

KIT_EXPORT int32_t L_LoadBitmapResize(const char16_t* file, pBITMAPHANDLE bitmap, uint32_t structSize, int32_t width,
                                      int32_t height, int32_t bitsPerPixel, uint32_t flags, int32_t order, void*,
                                      pFILEINFO info) {
  if (!Record(bitmap, structSize) || width <= 0 || height <= 0) return ERROR_INV_PARAMETER;
  Decoded d;
  if (!Decode(file, 1, &d)) return ERROR_FILE_FORMAT;
  FILEINFO local;
  FillInfo(d, info ? info : &local);
  // The picture is first made at its own size. The info record, filled above, therefore describes
  // the file and not the resized bitmap.
  int32_t r = MakeBitmap(d, bitmap, bitsPerPixel, order, nullptr, nullptr, nullptr);
  if (r != SUCCESS) return r;
  if (bitmap->Width != width || bitmap->Height != height) {
    r = L_SizeBitmap(bitmap, width, height, flags);
    // When resizing fails the loaded bitmap still holds its pixels, so it is freed and cleared
    // here; the caller gets either the requested size or nothing.
    if (r != SUCCESS) {
      L_FreeBitmap(bitmap);
      std::memset(bitmap, 0, sizeof *bitmap);
    }
  }
  return r;
}

KIT_EXPORT int32_t L_CreateThumbnailFromFile(const char16_t* file, pBITMAPHANDLE bitmap, uint32_t structSize,
                                             int32_t width, int32_t height, int32_t bitsPerPixel, void*,
                                             pFILEINFO info) {
  if (!Record(bitmap, structSize) || width <= 0 || height <= 0) return ERROR_INV_PARAMETER;
  Decoded d;
  if (!Decode(file, 1, &d)) return ERROR_FILE_FORMAT;
  FILEINFO local;
  FillInfo(d, info ? info : &local);
  int32_t r = MakeBitmap(d, bitmap, bitsPerPixel, ORDER_BGR, nullptr, nullptr, nullptr);
  if (r != SUCCESS) return r;
  if (bitmap->Width <= width && bitmap->Height <= height) return SUCCESS;  // never enlarged
  // The largest size of the picture's proportions inside the box, at
  // least one pixel each way.
  int64_t w = width, h = int64_t(bitmap->Height) * width / bitmap->Width;
  // The width is tried first, then the height decides if it is exceeded. A 400 x 300 picture in a
  // 100 x 50 box starts as 100 x 75 and ends as 66 x 50.
  if (h > height) h = height, w = int64_t(bitmap->Width) * height / bitmap->Height;
  r = L_SizeBitmap(bitmap, int32_t(std::max<int64_t>(w, 1)), int32_t(std::max<int64_t>(h, 1)), SIZE_RESAMPLE);
  if (r != SUCCESS) {
    L_FreeBitmap(bitmap);
    std::memset(bitmap, 0, sizeof *bitmap);
  }
  return r;
}

KIT_EXPORT int32_t L_SaveBitmap(const char16_t* file, pBITMAPHANDLE bitmap, int32_t format, int32_t, int32_t, void*) {
  // A missing name is reported ahead of a bad bitmap when both are wrong.
  if (!file || !*file || !Valid(bitmap)) return file && *file ? ERROR_NO_BITMAP : ERROR_INV_PARAMETER;
  int32_t type;
  switch (format) {
    case FILE_JPEG: type = GX_IMG_JPEG; break;
    case FILE_PNG: type = GX_IMG_PNG; break;
    case FILE_BMP: type = GX_IMG_BMP; break;
    default: return ERROR_FEATURE_NOT_SUPPORTED;
  }
  GXIMG image;
  image.width = bitmap->Width;
  image.height = bitmap->Height;
  try {
    image.pixels.resize(size_t(image.width) * size_t(image.height));
  } catch (...) {
    return ERROR_NO_MEMORY;
  }
  for (int32_t y = 0; y < image.height; ++y) {
    for (int32_t x = 0; x < image.width; ++x) {
      // L_GetPixelColor takes the row before the column and answers with red in the low byte, so
      // red and blue are swapped for the image writer and alpha is set to opaque.
      const COLORREF_KIT c = L_GetPixelColor(bitmap, y, x);
      image.pixels[size_t(y) * size_t(image.width) + size_t(x)] =
          0xff000000u | ((c & 0xff) << 16) | (c & 0xff00) | ((c >> 16) & 0xff);
    }
  }
  return gxSaveIMG(&image, type, file, 96) ? SUCCESS : ERROR_FILE_OPEN;
}

KIT_EXPORT int32_t L_LoadBitmapList(const char16_t* file, HBITMAPLIST* list, int32_t bitsPerPixel, int32_t order,
                                    void* options, pFILEINFO info) {
  if (!list) return ERROR_INV_PARAMETER;
  *list = nullptr;
  // Both blocks come from calloc because L_DestroyBitmapList releases them with free. They are
  // obtained before the load, so a decoded picture never has to be thrown away for want of a list.
  auto* made = static_cast<_BITMAPLIST*>(std::calloc(1, sizeof(_BITMAPLIST)));
  auto* item = static_cast<_BITMAPHANDLE*>(std::calloc(1, sizeof(_BITMAPHANDLE)));
  if (!made || !item) {
    std::free(made);
    std::free(item);
    return ERROR_NO_MEMORY;
  }
  const int32_t r = L_LoadFile(file, item, sizeof *item, bitsPerPixel, order, 0, nullptr, nullptr, options, info);
  // A failed load leaves no pixels in item, so releasing the two blocks is enough.
  if (r != SUCCESS) {
    std::free(made);
    std::free(item);
    return r;
  }
  made->count = 1;
  made->items = item;
  *list = made;
  return SUCCESS;
}

KIT_EXPORT int32_t L_ReadFileComment(const char16_t*, uint32_t, uint8_t*, uint32_t, void*) {
  return ERROR_FEATURE_NOT_SUPPORTED;
}

KIT_EXPORT int32_t L_SetComment(uint32_t, const uint8_t*, uint32_t) { return ERROR_FEATURE_NOT_SUPPORTED; }

KIT_EXPORT int32_t L_TransformFile(const char16_t*, const char16_t*, uint32_t, void*, void*, void*) {
  return ERROR_FEATURE_NOT_SUPPORTED;
}

}  // extern "C"

// Picture files for the bitmaps: paths handed to the imaging kit's file
// library as it takes them.
#include "bcbcc/bitmap.h"
#include "bcbcc/kitbind.h"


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

// A picture read at a reduced size for a quick look: a JPEG is decoded at
// a half, a quarter or an eighth of its size (the smallest of these still
// as large as asked for), other formats whole, and the result is averaged
// down to the size asked for. Used to show something while the full
// picture loads.
#pragma once

#include <cstdint>

#include "gxwin/bitmap.h"
#include "gxwin/gdi.h"
#include "gxwin/picture.h"

// The whole picture (crops and mirror bits are not applied) stretched to
// width x height: premultiplied 0xAARRGGBB pixels, rows from the top
// without padding, in a malloc block the caller frees. Null when the
// picture cannot be read, or a side is below 1 or above 32767.
GXAPI uint32_t* gxDecodePictureScaled(const GXPICSTR* picture, int32_t width, int32_t height);

// Called when a picture asked for with gxGetPictureBM becomes ready later
// (code 0) or fails (code 1); its answer is not looked at.
typedef int32_t (*GXPICBMCALLBACK)(int32_t code, const GXPICSTR* picture, void* user);

// The picture as a device-independent bitmap of width x height: a packed
// block (a 40-byte header with a negative height for rows from the top,
// then 32-bit pixels, blue first) in *dib, which the caller frees (or
// hands to the imaging kit's L_ChangeFromDIB). *bitmap, when asked for,
// is set to null: no device bitmap is made. The bitmap is made at once: 1
// when it is ready, 0 when the picture cannot be read (nothing in *dib);
// the callback is never kept. The context is not drawn on.
GXAPI int32_t gxGetPictureBM(HDC dc, const GXPICSTR* picture, int32_t width, int32_t height, void** dib,
                             HBITMAP* bitmap, GXPICBMCALLBACK callback, void* user);
// Forgets a pending request of that callback and user value: as requests
// are answered at once, none is ever pending; 0.
GXAPI int32_t gxCancelPictureBM(GXPICBMCALLBACK callback, void* user);

// Bitmaps of a resource module: small one-colour pictures compiled from a
// "bitmap" entry of a .gxr file (tools/gxres): its width and height (1 to
// 16 pixels each), then one word per row whose bit 15 is the row's
// leftmost pixel. An 8 x 8 bitmap also makes a pattern brush.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gxmemman/gxbase.h"
#include "gxwin/gdi.h"
#include "gxwin/gdipattern.h"
#include "gxwin/gxres.h"

// Resource kind of a bitmap: data const uint16_t* (width, height, rows),
// count the number of words.
enum : uint16_t { GXRES_BITMAP = 7 };

struct GXBITMAPSTR;
typedef GXBITMAPSTR* HBITMAP;

// A new bitmap made from resource `id` of a module (null: the current
// one), which the caller frees with gxDeleteBitmap. Null when the module
// has no such bitmap or its words do not make one (a size outside 1..16,
// a row count other than its height, a row with pixels right of the
// width).
GXAPI HBITMAP gxLoadBitmap(HINSTANCE module, uint32_t id);
// A colour bitmap (what a device-dependent bitmap is here) of width x
// height pixels 0x00RRGGBB, rows top-down, copied. Null for a size outside
// 1..65535 or over 2^28 pixels. gxDrawBitmap paints it opaque over the box;
// it makes no pattern brush.
GXAPI HBITMAP gxCreateColorBitmap(int32_t width, int32_t height, const uint32_t* pixels);
// Its pixels, 0x00RRGGBB top-down, into `count` entries (at least width x
// height); a one-colour bitmap gives black for set pixels, white for clear.
GXAPI BOOL gxGetBitmapPixels(HBITMAP bitmap, uint32_t* pixels, size_t count);
// Frees a bitmap; FALSE for null or a handle that is not a live bitmap.
GXAPI BOOL gxDeleteBitmap(HBITMAP bitmap);
// Its size in pixels; FALSE (0, 0) for null or a freed bitmap.
GXAPI BOOL gxGetBitmapSize(HBITMAP bitmap, int32_t* width, int32_t* height);
// Draws the bitmap's set pixels in black, stretched over `box` (logical
// units of the context); clear pixels let what lies under it show.
GXAPI BOOL gxDrawBitmap(HDC dc, const RECT* box, HBITMAP bitmap);
// A pattern brush of an 8 x 8 bitmap: set pixels in the ink, clear ones in
// the paper. Null for any other size, null or a freed bitmap. The brush
// keeps its own copy of the pixels and is freed with gxDeleteBrush.
GXAPI HBRUSH gxCreatePatternBrush(HBITMAP bitmap, COLORREF ink, COLORREF paper);

// Icons of a resource module: small pictures of one colour compiled from
// an "icon" entry of a .gxr file (tools/gxres): its width and height
// (1 to 16 pixels each), then one word per row whose bit 15 is the row's
// leftmost pixel; set bits are drawn, clear bits let what lies under the
// icon show.
#pragma once

#include <cstdint>

#include "gxmemman/gxbase.h"
#include "gxwin/gdi.h"
#include "gxwin/gxres.h"

// Resource kind of an icon: data const uint16_t* (width, height, rows),
// count the number of words.
enum : uint16_t { GXRES_ICON = 6 };

struct GXICONSTR;
typedef const GXICONSTR* HICON;

// The icon of resource `id` of a module (null: the current one); the same
// handle for every load of the same icon, kept for the run. Null when the
// module has no such icon or its words do not make one (a size outside
// 1..16, or a row count other than its height).
GXAPI HICON gxLoadIcon(HINSTANCE module, uint32_t id);
// Its size in pixels; FALSE (0, 0) for null.
GXAPI BOOL gxGetIconSize(HICON icon, int32_t* width, int32_t* height);
// Draws the icon's set pixels in black with its top left corner at (x, y)
// (logical units of the context, one a pixel).
GXAPI BOOL gxDrawIcon(HDC dc, int32_t x, int32_t y, HICON icon);
// The resource id an icon was loaded from; 0 for null.
GXAPI uint32_t gxIconId(HICON icon);

// Pictures: colour icons compiled from a "picture" entry of a .gxr file
// (tools/gxres), each holding one image per size (the strips' and menus'
// command icons: 16 and 24 pixels and their double sizes). An image is its
// width and height (1 to 64), its palette (1 to 16 colours as 0xAARR and
// 0xGGBB words) and its rows, a word per four pixels, four bits a pixel
// from the high bits naming a palette colour.
enum : uint16_t { GXRES_PICTURE = 11 };
// How a picture is drawn: as it is, or greyed (a disabled command: each
// colour turned to a light grey of its brightness, half transparent).
enum : uint32_t { GX_PICTURE_NORMAL = 0, GX_PICTURE_GREYED = 1 };
// The side of the image of picture `id` of a module (null: the current
// one) that serves `size`: the largest image not larger than size, else the
// smallest; 0 when the module has no such picture or its words do not make
// one.
GXAPI int32_t gxPictureSize(HINSTANCE module, uint32_t id, int32_t size);
// Draws that image with its top left corner at (x, y), one image pixel a
// logical unit, its transparent pixels letting what lies under it show.
// FALSE when there is no such picture.
GXAPI BOOL gxDrawPicture(HDC dc, int32_t x, int32_t y, HINSTANCE module, uint32_t id, int32_t size, uint32_t how);

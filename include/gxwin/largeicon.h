// Icons at a size of their own, and the sunken 3-D border of framed
// controls. A sized icon is an icon of a resource module (gxwin/icon.h)
// scaled to width x height pixels (1 to 256 each): each of its pixels
// takes the pixel of the icon under its centre. Sized icons are shared:
// the same icon at the same size gives the same handle for the run.
#pragma once

#include <cstdint>

#include "gxmemman/gxbase.h"
#include "gxwin/gdi.h"
#include "gxwin/icon.h"

struct GXSIZEDICONSTR;
typedef const GXSIZEDICONSTR* HSIZEDICON;

enum : int32_t { GX_SIZED_ICON_MAX = 256 };

// The icon of resource `id` of a module (null: the current one) at the
// size given; null when there is no such icon or the size is outside
// 1..GX_SIZED_ICON_MAX.
GXAPI HSIZEDICON gxLoadSizedIcon(HINSTANCE module, uint32_t id, int32_t width, int32_t height);
// A loaded icon at the size given; null as above or for no icon.
GXAPI HSIZEDICON gxSizedIcon(HICON icon, int32_t width, int32_t height);
// Its size in pixels; FALSE (0, 0) for null.
GXAPI BOOL gxGetSizedIconSize(HSIZEDICON icon, int32_t* width, int32_t* height);
// Draws the icon's set pixels in black with its top left corner at (x, y)
// (logical units of the context, one a pixel), as gxDrawIcon does.
GXAPI BOOL gxDrawSizedIcon(HDC dc, int32_t x, int32_t y, HSIZEDICON icon);
// A sunken border two pixels wide just inside the rectangle (logical
// units, one a pixel; right and bottom not included): its outer line dark
// grey (0x808080) on the top and left and white on the bottom and right,
// its inner line black on the top and left and light grey (0xC0C0C0) on
// the bottom and right. FALSE for a rectangle narrower or lower than four
// pixels, which is left as it is.
GXAPI BOOL gxDraw3DBorder(HDC dc, const RECT* rect);

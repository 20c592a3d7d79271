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

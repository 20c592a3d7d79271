// A decoded picture repeated over an area as tiles of one size, all of
// them painted at once however small they are (the drawing layer's part
// of gxPaintPicTiled).
#pragma once

#include <cstdint>

#include "gxwin/gdi.h"

// Paints the image as tiles of tileWidth x tileHeight logical units over
// the area (logical units, clipped to it and to the context's clip): one
// tile has its top-left corner at (originX, originY) and the others lie
// next to it in rows and columns without gaps. Mirror bits as
// gxDrawImageFile (0x10 each tile left to right, 0x20 top to bottom, 0x80
// a draft of nearest pixels). FALSE for no image, a tile of no size or a
// context that cannot be drawn on; TRUE otherwise (an empty area paints
// nothing).
GXAPI BOOL gxDrawDecodedImageTiled(HDC dc, const GXIMAGE* image, const RECT* area, int32_t originX, int32_t originY,
                                   int32_t tileWidth, int32_t tileHeight, uint32_t mirror);

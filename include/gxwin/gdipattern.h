// Pattern brushes of a caller's own 8 x 8 picture (the drawing layer's
// part of gxwin/bitmap.h's gxCreatePatternBrush).
#pragma once

#include <cstdint>

#include "gxwin/gdi.h"

// The description of such a brush reads style 3 with this parameter.
enum : uint32_t { GX_OWN_PATTERN = 0xFFFFFFFFu };
// A pattern brush of the rows given (top to bottom, bit 7 the leftmost
// pixel): set pixels in the ink, clear ones in the paper, as style 3
// paints the library's patterns. Null for no rows.
GXAPI HBRUSH gxCreatePatternBrushRows(const uint8_t rows[8], COLORREF ink, COLORREF paper);

// Clip shapes of the drawing layer beyond the rectangles and ellipse that
// gdi.h intersects with: a clip can only shrink, so these take a shape out.
#pragma once

#include "gxwin/gdi.h"

// Takes the ellipse of the rectangle (logical units) out of the clip, such
// as a disc label's centre hole.
GXAPI BOOL gxExcludeClipEllipse(HDC dc, const RECT* rect);

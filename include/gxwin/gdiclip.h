// Clip shapes of the drawing layer beyond the rectangles and ellipse that
// gdi.h intersects with: a clip can only shrink, so these take a shape out.
#pragma once

#include "gxwin/gdi.h"

// Takes the ellipse of the rectangle (logical units) out of the clip, such
// as a disc label's centre hole.
GXAPI BOOL gxExcludeClipEllipse(HDC dc, const RECT* rect);

// Intersects the clip with a closed polygon of count points (logical
// units; the last point joins the first), such as a label's die-cut shape.
// Fewer than 3 points leave nothing visible.
GXAPI BOOL gxIntersectClipPolygon(HDC dc, const POINT* points, int32_t count);

// Arcs as polygon points (the drawing layer's geometry helper).
#pragma once

#include <cstdint>

#include "gxwin/gdi.h"

// The points of an arc of the circle of radius r about (cx, cy), for a
// polygon: max points evenly spaced from the angle `from` over `extent`
// (hundredths of a degree clockwise from the top; a negative extent runs
// anticlockwise), both ends included; a point at angle a is (cx + sin a x
// r, cy - cos a x r) truncated toward zero. The count written: max, or 0
// when points is null or max is below 2.
GXAPI int32_t gxGetArcPoly(POINT* points, int32_t max, int32_t cx, int32_t cy, int32_t r, int32_t from,
                           int32_t extent);

// Turning a context about a point on top of the turn it already has.
#pragma once

#include <cstdint>

#include "win32/wintypes.h"

struct GXDC;
typedef GXDC* HDC;

// Turns the context by angle (1/100 degree) about the logical point (x, y)
// on top of its present turn and returns the logical shift to add to the
// window origin while drawing turned (0, 0 when the context was not
// turned). The caller puts the context's rotation and origin back.
POINT objTurnAbout(HDC dc, int32_t angle, int32_t x, int32_t y);

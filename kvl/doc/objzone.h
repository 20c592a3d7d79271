// Where a point lies against a design object's turned content, for the
// text engine (the text tool's pointer over a picture or text effect);
// defined by the canvas (canvas/objhit.cpp, declared with its comments in
// canvas/objhit.h).
#pragma once

#include <cstdint>

#include "win32/wintypes.h"

struct OBJECTSTR;

// The zone of a point against the object's content rectangle turned by
// angle about its top-left corner: 0 outside, 1 inside, 2 to 9 within the
// tolerances of a corner or an edge.
int32_t objZoneOfPoint(const OBJECTSTR* object, int32_t x, int32_t y, int32_t tx, int32_t ty, int32_t angle);
// The unturned content rectangle and the object's angle (hundredths of a
// degree); with inStore an inline object's rectangle on the page.
int32_t objGetRotationBox(const OBJECTSTR* object, RECT* rect, int32_t inStore);

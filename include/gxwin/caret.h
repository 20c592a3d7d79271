// How the caret blinks.
#pragma once

#include "gxmemman/gxbase.h"

#include <cstdint>

#include "gxwin/gxwin.h"

// The caret is drawn by the library over its owner's paint: its rectangle
// (at least one pixel wide) inverted, while it is shown, its owner has the
// keyboard focus and it is in the on half of its blink. It comes on when it
// is shown or moved and then turns off and on every blink time, on the
// library's timer. The display driver sets the desktop's blink time (the
// time it stays on, and off); headless it is GX_CARET_BLINK_MS. 0 keeps the
// caret on.
enum : uint32_t { GX_CARET_BLINK_MS = 530 };
GXAPI uint32_t gxCaretBlinkTime();
GXAPI void gxSetCaretBlinkTime(uint32_t ms);

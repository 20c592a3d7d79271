// Mouse-wheel messages turned into scroll steps.
#pragma once

#include <cstdint>

#include "gxwin/gxwin.h"

// Scroll lines per wheel notch (120 units of wheel delta).
enum : int32_t { GX_WHEEL_DELTA = 120, GX_WHEEL_LINES = 3 };

// Turns a WM_MOUSEWHEEL (its signed delta in the high half of wParam) for
// the window into a number of line steps and their scroll code (0 a line
// up for a turn away from the user, 1 a line down toward the user). Deltas
// of less than a notch are kept for the window and add up with the next
// turn the same way; a turn the other way or for another window starts
// afresh. 0 steps (code untouched) while less than a notch is collected.
GXAPI int32_t gxProcessMouseWheelScroll(HWND window, WPARAM wParam, LPARAM lParam, int32_t* code);

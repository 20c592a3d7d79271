// Scroll bars of a window and the warning beep, headless.
#pragma once

#include <cstdint>

#include "gxwin/gxwin.h"

// A window's own scroll bars (bar 0 horizontal, 1 vertical): a range with
// the page its thumb covers, and a position. A new window's bars are empty
// (0, 0, page 0, position 0) and have no range until one is set:
// gxGetScrollRange answers 0 for them. Setting a range keeps the position
// inside it. gxSetScrollPos answers the old position; the getters answer 0
// for a window that is not one (the outputs are left alone) or a bar not 0
// or 1.
#ifndef SB_HORZ
#define SB_HORZ 0
#define SB_VERT 1
#endif
GXAPI BOOL gxSetScrollRange(HWND window, int32_t bar, int32_t minimum, int32_t maximum, int32_t page, BOOL redraw);
GXAPI BOOL gxGetScrollRange(HWND window, int32_t bar, int32_t* minimum, int32_t* maximum, int32_t* page);
GXAPI int32_t gxSetScrollPos(HWND window, int32_t bar, int32_t position, BOOL redraw);
GXAPI int32_t gxGetScrollPos(HWND window, int32_t bar);

// The warning sound of a message-box type. Headless nothing sounds: the
// beep is counted (gxBeepCount, for tests) and traced as "beep <type>".
GXAPI BOOL MessageBeep(uint32_t type);
GXAPI int32_t gxBeepCount();

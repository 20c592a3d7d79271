// Owner-drawn items of the control strips that the frame passes on, and
// the board brushes it renews when the system's colours change.
#pragma once

#include <cstdint>

#include "gxwin/gxwin.h"

struct DRAWITEMSTRUCT;

// Draws a special control-strip item; non-zero when it was drawn.
int32_t winStripDrawItem(HWND frame, const DRAWITEMSTRUCT* item);
// Makes the brushes and pens that paint boards again from the board
// colours.
void winCreateBoardBrushes();

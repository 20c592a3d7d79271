// Calls of the board renderer (stocks) into the design canvas, which lies
// above it (canvas/viewpaint.cpp).
#pragma once

#include "win32/wintypes.h"

struct TEXTSTORESTR;

// The rectangle of a page (an entry of the store's layout), for the
// board's paper on screen.
void viewGetLayoutEntryRect(TEXTSTORESTR* store, int32_t entry, RECT* rect);

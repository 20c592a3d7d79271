// Painting of the rulers (canvas/rulerpaint.cpp), for the rulers' window
// procedures.
#pragma once

#include <cstdint>

#include "canvas/ruler.h"

// A tab stop on its way along the horizontal ruler: painted where the
// pointer holds it (x: device x, -1 none), in its kind.
struct RULERDRAGTAB {
  int32_t x;
  int32_t kind;
};

// WM_PAINT of each ruler: the update area painted from the ruler's values.
void rulerHorzPaint(HWND ruler, const RULERSTATE* s, const RULERDRAGTAB* dragged);
void rulerVertPaint(HWND ruler, const RULERSTATE* s);
// The two object-mode marks of a ruler inverted at a device place along
// it (drawn twice a mark is gone): a column of the horizontal ruler, a row
// of the vertical one.
void rulerDrawHorzMark(HDC dc, int32_t x);
void rulerDrawVertMark(HDC dc, int32_t y);
// The drawing objects the design shell gave (null when none).
HFONT rulerFont(int32_t vertical);
HICON rulerTabIcon(int32_t kind, int32_t dotted);

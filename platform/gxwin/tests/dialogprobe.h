// What the control tests ask of a dialog made in a test: its child of an
// id, a window painted headless into a picture of its client size, and the
// pixels of one colour in a rectangle of such a picture.
#pragma once

#include <cstdint>

#include "gxwin/gdi.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"

namespace dialogprobe {

inline HWND ChildWithId(HWND dialog, int32_t id) {
  int32_t n = 0;
  const HWND* children = gxGetChildren(dialog, &n);
  for (int32_t i = 0; i < n; ++i)
    if (gxGetWindowId(children[i]) == id) return children[i];
  return HWND();
}

inline HDC PaintOf(HWND w) {
  RECT r{};
  GetClientRect(w, &r);
  HDC dc = gxGetDIBDC(r.right, r.bottom);
  gxTestPaintInto(w, dc);
  return dc;
}

inline int32_t PixelsOf(HDC dc, const RECT& area, COLORREF colour) {
  int32_t n = 0;
  for (int32_t y = area.top; y < area.bottom; ++y)
    for (int32_t x = area.left; x < area.right; ++x) n += (gxGetPixel(dc, x, y) & 0xFFFFFF) == colour;
  return n;
}

}  // namespace dialogprobe

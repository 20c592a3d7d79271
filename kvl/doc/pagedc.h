// Canvas (canvas/viewpaint.cpp, described in canvas/paint.h): a context
// mapped so that a layout entry's own coordinates draw at their place in a
// view. The text engine takes the caret's window pixels through it, so
// that the caret stands where the text is painted at every zoom and scroll.
#pragma once

#include <cstdint>

#include "gxwin/gdi.h"

struct TEXTSTORESTR;
struct VIEWSTR;

// Window origin at the entry, viewport from the view's scroll and zoom, the
// store's quarter turns; 1, or 0 (the context left as it was) when the
// entry's page would leave the 16-bit device range. A null store is the
// document's main story.
int32_t viewSetupPageDC(TEXTSTORESTR* store, VIEWSTR* view, int32_t entry, HDC dc);

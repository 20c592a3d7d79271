// Transparency of the selected objects: the opacity (0 invisible to 255
// opaque) of their fill (index 0; the whole object for pictures, shapes
// and groups) or of their lines (index 1), as the format strip's
// transparency boxes set it.
#pragma once

#include <cstdint>

struct VIEWSTR;

enum : int32_t { DLG_ALPHA_MIXED = static_cast<int32_t>(0xFFFF8000) };

// Every selected object of the view's current list that has the value
// takes opacity `alpha` (stored as how clear it is, 255 - alpha). A fill
// that is off on an object not made clear before is made solid in the
// last fill colour first, so that the transparency shows. Changed objects
// are redrawn; with `live` (a value still being typed) an unchanged one is
// left alone. 1 when applied; 0 for a mixed or out-of-range value, a bad
// index or no selected object that has the value.
int32_t dlgApplyAlphaToSelection(VIEWSTR* view, int32_t index, int32_t alpha, int32_t live);

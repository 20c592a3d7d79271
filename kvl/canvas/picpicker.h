// The picture transparent-colour picker: the tool mode in which a click on
// the current picture makes the colour under the pointer transparent.
#pragma once

#include <cstdint>

struct VIEWSTR;

// A mouse move at a device point: the picking cursor over the current
// picture (1), the pointer elsewhere (0).
int32_t objPickerCursor(VIEWSTR* view, int32_t x, int32_t y);
// Whether a point (design units) lies on the view's current object, a plain
// picture, its outer rectangle's edges included.
int32_t objPointOnCurrentPicture(VIEWSTR* view, int32_t x, int32_t y);
// A click at a point of a page (design units): the picture under it takes
// that colour as transparent, and the tool ends unless tools are kept.
// Always 0.
int32_t objPickTransparentColour(VIEWSTR* view, int32_t x, int32_t y, int32_t page);

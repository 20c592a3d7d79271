// The wrap-outline display: the bands text wraps round, shown on screen
// after each object that may be changed.
#pragma once

#include <cstdint>

#include "gxwin/gdi.h"

struct DOCUMENTSTR;
struct OBJECTSTR;

// The display's switch (command 186 of the design view turns it over);
// off until switched on. One switch for every view of the program.
int32_t objWrapOutlineShown();
void objShowWrapOutline(int32_t on);

// Draws the object's contour-wrap outline: the left and right edge of each
// band of its wrap outline (bands relative to the object's position) as
// vertical lines with the green one-pixel pen. Nothing for a line, for an
// object without a band outline (it wraps by its box) and for an object
// the adaptive designs keep from changing (mfObjectMayMove). 1 when
// something was drawn.
int32_t objDrawWrapOutline(DOCUMENTSTR* document, OBJECTSTR* object, HDC dc);

// Draws the band list an outline object carries (its wrapOutline: the
// bands text wraps inside or around, relative to its position): the left
// and the right edge of each band as a vertical line over the band's
// height, offset by the object's position, with the outline pen of the
// display above. 1 when something was drawn, 0 for an object without
// bands.
int32_t objDrawWrapBands(const OBJECTSTR* outline, HDC dc);

// A picture's brightness adjustment as the drawing layer paints it: tenths
// of a percent, -1000 (black) to 1000 (white); 0 leaves the picture as it
// is. Every colour channel gains adjustment x 255 / 1000 (the quotient
// taken towards 0), clamped to 0..255; values beyond +-1000 count as
// +-1000. A pixel that is partly clear is adjusted on its unblended colour
// and blended again; a clear one stays clear.
#pragma once

#include <cstdint>

#include "gxwin/gdi.h"

// The level added to each channel for an adjustment.
GXAPI int32_t gxBrightnessDelta(int32_t adjustment);
// One unblended colour channel adjusted.
GXAPI uint8_t gxBrightenChannel(uint8_t value, int32_t adjustment);
// Premultiplied 0xAARRGGBB pixels, rows of `stride` bytes, adjusted in place.
GXAPI void gxBrightenPixels(uint8_t* pixels, int32_t width, int32_t height, int32_t stride, int32_t adjustment);
// A decoded image adjusted in place; FALSE for null.
GXAPI BOOL gxBrightenImage(GXIMAGE* image, int32_t adjustment);

// The picture cache of the window library: a painter put in front of
// gxPaintPicture (gxSetPicturePainter) that keeps decoded pictures names
// how they are let go, and gxFreePicCache lets them go, as a print does
// before it draws its pages at the printer's resolution.
#pragma once

#include "gxmemman/gxbase.h"

// Lets go of every decoded picture the cache keeps.
typedef void (*GXPICCACHEFREE)();
// Names what gxFreePicCache calls (null: nothing); the one it replaces.
GXAPI GXPICCACHEFREE gxSetPicCacheRelease(GXPICCACHEFREE release);
// Empties the picture cache: every kept picture is decoded again when it
// is next painted.
GXAPI void gxFreePicCache();

// Dropping what the window library keeps of one picture file: a file that
// was written again (an edited picture saved over its copy) is read afresh
// when next painted, and the memory its old decoded copies held goes at
// once instead of when the cache runs full.
#pragma once

#include "gxmemman/gxbase.h"

// Lets go of every decoded copy of the file named by path.
typedef void (*GXPICINVALIDATE)(const char16_t* path);
// Names what gxInvalidatePicture calls (null: nothing); the one it
// replaces. The painter that keeps decoded pictures names it.
GXAPI GXPICINVALIDATE gxSetPicInvalidate(GXPICINVALIDATE forget);
// Drops the kept copies of the picture file `path` when flags has
// GX_PICINVALIDATE_ALL: every copy, whatever it was painted with. Flags
// without it drop nothing (no narrower set of copies is named), and the
// other bits are not read. Nothing for a null or empty path.
enum : int32_t { GX_PICINVALIDATE_ALL = 1 };
GXAPI void gxInvalidatePicture(const char16_t* path, int32_t flags);

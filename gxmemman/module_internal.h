// The running program's version, used by the data-file container. Not part
// of the public headers; visible for the library's tests.
#pragma once

#include "gxmemman/gxbase.h"
#include "gxmemman/module.h"
#include "gxmemman/version.h"

// 1 and the four parts of the program's version record; 0 (all parts 0)
// when the program carries none.
GXAPI int32_t gxGetProgramVersion(uint32_t* major, uint32_t* minor, uint32_t* build,
                                  uint32_t* revision);
// The text form of a version record; 1, 0 for a null record or buffer.
GXAPI int32_t gxFormatVersionText(const GXMODULEVERSION* version, GXSTR text, int32_t size);

// The user's private temporary folder.
#pragma once

#include "gxmemman/gxbase.h"

// The folder (made, mode 0700, when missing), without a trailing
// separator; 0 and out empty when there is none or it does not fit size
// (in characters, terminator included). Temporary files made without a
// folder (gxGetTempFileName) lie in it.
GXAPI BOOL gxGetTempPath(GXSTR out, int32_t size);

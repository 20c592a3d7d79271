// Numbers of the program's own registry key.
#pragma once

#include "gxmemman/gxbase.h"

// The program's own registry key under the current user.
#define GX_PROGRAM_REGKEY u"Software\\Brindlecove\\Korvaline"

// A number (REG_DWORD) of the program's key into value; FALSE, value left
// alone, when the key or the value is missing or the value is no number.
GXAPI BOOL gxGetBCDRegValue(const char16_t* name, int32_t* value);

// What drives a printer of the printer family (include/gxwin/print.h).
#pragma once

#include <cstdint>

#include "gxmemman/gxbase.h"
#include "win32/wintypes.h"

// Its make and model as the printer or its queue names it (the driver's
// name) and the URI it is reached at (the driver's path), each cut to its
// buffer. 0 for a file printer, an unknown printer or one that cannot be
// asked.
GXAPI BOOL gxGetPrinterDriver(const char16_t* printer, char16_t* driver, int32_t driverSize, char16_t* path,
                              int32_t pathSize);

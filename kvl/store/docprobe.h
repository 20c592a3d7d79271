// Probing a sectioned file for a stock of its own (a one-stock file).
#pragma once

#include "gxmemman/gxbase.h"

// True when the file at path is a sectioned file that holds a stock section
// (19) and neither a body (11) nor a layouts section (12). Gives the stock
// section's offset (0 when there is none; the last one found wins) and, when
// name is given (261 units), the name stored in section 18 (cleared first).
BOOL docProbeStockFile(const GXCHAR* path, uint32_t* stockOffset, GXCHAR* name);

// Test API of the window library's frame (ours): the application record
// outside a run.
#pragma once

#include "gxmemman/gxbase.h"
#include "gxwin/gxwin.h"

// The application record the library's frame calls (its default frame
// procedure, the MDI layout) answers outside a run of gxInitDll, as a run
// would set it (null: none again). The record before.
GXAPI GXAPPDATA* gxTestUseAppData(GXAPPDATA* app);

// Resetting the settings store of the running application.
#pragma once

#include "gxwin/gxwin.h"

// Resets the preferences: every key of the current store is removed and
// the store written at once; later writes of this run are dropped, so that
// the next start begins from the defaults. 1, or 0 when no store is open
// or it could not be written.
GXAPI BOOL gxResetPreferences();

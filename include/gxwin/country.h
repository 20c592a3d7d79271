// The user's country settings as the window library reports them: the
// measurement system of the locale (LC_MEASUREMENT, else LC_ALL or LANG).
#pragma once

#include "gxmemman/gxbase.h"

#include <cstdint>

enum : int32_t { GX_COUNTRY_METRIC = 0x0004 };  // lengths in centimetres, not inches

// The country flags word (GX_COUNTRY_*), read from the locale at every call
// unless a run set its own (gxSetCountryFlags).
GXAPI int32_t gxGetCountryFlags();
// Sets the flags every later call answers (a headless session or a test
// choosing the country); -1 goes back to the locale's.
GXAPI void gxSetCountryFlags(int32_t flags);

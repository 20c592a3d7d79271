// Date and number texts of merge and playlist values, following the
// locale: a day number as a short date, and thousands separators in a
// number text.
#pragma once

#include <cstdint>

#include "gxmemman/gxbase.h"

// The locale's short date of a day number (as gxGetJulian counts days).
void mrgFormatDate(GXSTR buffer, int32_t size, int32_t day);
// Puts thousands separators into a number text in place, cut to size
// characters with the terminator.
void mrgGroupDigits(GXSTR text, int32_t size);

// The user's country settings as the window library reports them: the
// measurement system of the locale (LC_MEASUREMENT, else LC_ALL or LANG),
// and the short and long date forms.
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

// The date forms of the country: a flag word, the short date's separator
// character and the two texts of the long date (between its first and
// second and between its second and third part).
//   0x0007 short order: 2 day-month-year, 4 year-month-day, else
//          month-day-year
//   0x0008 short day with a leading zero   0x0010 short month with one
//   0x0020 short year with four digits     0x0040 long day with a leading zero
//   0x0200 long month with a leading zero  0x0400 long month abbreviated
//   0x0800 long month in full              0x1000 long year with four digits
//   0xE000 long order (shifted down by 13), as the short one
// Unless a session sets its own, the forms are fixed (they never follow
// the machine's locales): m/d/yyyy, and "mmmm d, yyyy" for the long date.
enum : int32_t { GX_COUNTRY_SEPARATOR = 64 };
struct GXCOUNTRYDATES {
  uint16_t flags;
  GXCHAR shortSeparator;
  GXCHAR longSeparator1[GX_COUNTRY_SEPARATOR];  // zero-terminated
  GXCHAR longSeparator2[GX_COUNTRY_SEPARATOR];
};
GXAPI void gxGetCountryDates(GXCOUNTRYDATES* out);
// Sets the forms every later call answers (terminated within their
// arrays); null goes back to the fixed ones.
GXAPI void gxSetCountryDates(const GXCOUNTRYDATES* dates);

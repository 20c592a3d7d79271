// Date, time and number texts of field values and merge columns: a day
// number as a short date, a file time as a local date or time of day, hours
// and minutes as a time of day, and a number text with thousands
// separators.
//
// The window library keeps no country settings, so these texts follow a
// fixed set (MRGCOUNTRY), the same one the date pictures use; tests and a
// later country source may replace it. None of it depends on the locales
// the machine happens to have.
#pragma once

#include <cstdint>

#include "gxmemman/gxbase.h"

struct MRGCOUNTRY {
  GXCHAR decimal;         // decimal character
  GXCHAR thousands;       // thousands separator
  GXCHAR timeSeparator[4];
  int32_t hours24;        // 1: 24-hour clock
  int32_t leadingZero;    // 1: hours with a leading zero
  GXCHAR morning[6];      // at most 5 characters
  GXCHAR afternoon[6];
};

// The settings in force (a point, a comma, ":", a 12-hour clock without a
// leading zero, "AM" and "PM" unless replaced).
const MRGCOUNTRY& mrgCountry();
// Replaces them; null goes back to the fixed set.
void mrgSetCountry(const MRGCOUNTRY* country);

// The short date (month/day/four-digit year) of a day number into buffer
// (size units); an empty text for a day number that is no date.
void mrgFormatDate(GXSTR buffer, int32_t size, int32_t day);
// The local date of a file time (two 32-bit halves, UTC) the same way.
void mrgFormatFileDate(GXSTR buffer, int32_t size, uint32_t low, uint32_t high);
// The local time of day (hour and minute) of a file time; buffer holds at
// least 16 units.
void mrgFormatFileTime(GXSTR buffer, uint32_t low, uint32_t high);
// Hour and minute as a time of day; buffer holds at least 16 units. Both
// -1: a single blank; a negative minute: the hour alone.
void mrgFormatTimeOfDay(GXSTR buffer, int32_t hour, int32_t minute);
// Puts thousands separators into the integer part of a number text in
// place, cut to size units with its terminator; a text of 100 characters
// or more stays as it is.
void mrgGroupDigits(GXSTR text, int32_t size);

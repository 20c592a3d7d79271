// Dates, times, file times and day numbers.
//
// Day numbers are Julian Day Numbers of the proleptic Gregorian calendar
// (2,451,545 is 1 January 2000); the date text of a day number is
// "CCYYMMDD", 8 spaces for no date. File times count 100-nanosecond
// intervals since 1 January 1601 UTC.
#pragma once

#include "gxmemman/gxbase.h"

struct GXDATE {
  int32_t month;      // 1..12
  int32_t day;        // 1..31
  int32_t year;
  int32_t dayOfWeek;  // 0 Sunday .. 6 Saturday
};

struct GXTIME {
  int32_t hour;
  int32_t minute;
  int32_t second;
};

typedef FILETIME GXFILETIME;

// Calendar-information types of the names (as the calendar enumeration
// numbers them): the calendar's name, the era, Monday..Sunday full,
// abbreviated and shortest, January..December (and the thirteenth month of
// calendars that have one) full and abbreviated, the abbreviated era.
enum : int32_t {
  GX_CAL_SCALNAME = 2,
  GX_CAL_SERASTRING = 4,
  GX_CAL_SDAYNAME1 = 7,            // .. 13 Sunday
  GX_CAL_SABBREVDAYNAME1 = 14,     // .. 20
  GX_CAL_SMONTHNAME1 = 21,         // .. 32
  GX_CAL_SMONTHNAME13 = 33,
  GX_CAL_SABBREVMONTHNAME1 = 34,   // .. 45
  GX_CAL_SABBREVMONTHNAME13 = 46,
  GX_CAL_SSHORTESTDAYNAME1 = 49,   // .. 55
  GX_CAL_SABBREVERASTRING = 57,
};

// The local date and time now; either pointer may be null.
GXAPI void gxGetLocalDateTime(GXDATE* date, GXTIME* time);
// The time now as a file time (UTC).
GXAPI void gxGetCurrentTime(GXFILETIME* fileTime);
// Splits a file time into date and time, first turning it into local time
// when toLocal is not 0; date or time may be null. 1, or 0 for a file time
// out of range (2^63 and more) or one local time cannot express.
GXAPI BOOL gxFileTimeToDateTime(const GXFILETIME* fileTime, GXDATE* date, GXTIME* time,
                                BOOL toLocal);
// Builds a file time from a date and a time (no time: 12:00:00), the date
// and time being local ones turned into UTC when fromLocal is not 0. 1, or 0
// for an invalid date or time or one before 1601 or after 30827.
GXAPI BOOL gxDateTimeToFileTime(const GXDATE* date, const GXTIME* time, GXFILETIME* fileTime,
                                BOOL fromLocal);
// Fills date->dayOfWeek by taking the date at local noon to a file time and
// back. 1, or 0 when the date is invalid.
GXAPI BOOL gxSetDayOfWeek(GXDATE* date);
// Seconds since 1 January 1970 UTC: fileTime / 10^7 - 11,644,473,600,
// modulo 2^32.
GXAPI uint32_t gxFileTimeToTime(const GXFILETIME* fileTime);

// The day number of a date; -1 when the month is not 1..12, the day is not in
// the month, or the year is not 0..9999.
GXAPI int32_t gxGetJulian(int32_t month, int32_t day, int32_t year);
// Writes the date text of a day number: 8 characters and a terminator (text
// holds 9). 8 spaces for a day number <= 0 or one whose year has no four
// digits.
GXAPI void gxDateToStr(int32_t day, GXSTR text);
// Parts of the date of a day number; 0 for a day number <= 0.
GXAPI int32_t gxGetYear(int32_t day);
GXAPI int32_t gxGetMonth(int32_t day);
GXAPI int32_t gxGetDayOfMonth(int32_t day);
// 1 Sunday .. 7 Saturday: (day + 1) mod 7 + 1; 0 for a negative day number.
GXAPI int32_t gxGetDayOfWeek(int32_t day);

// Localised names of the Gregorian calendar of the user's locale (LC_ALL,
// LC_TIME, LANG; the C locale's English names for a locale without data),
// taken from ICU's locale data, not from the locales the machine has.
// Copies the name of calendarType (the GX_CAL_* types; the thirteenth
// month's names are empty) into buffer, cut and terminated at size - 1
// characters. 1, or 0 (buffer emptied) for a type that is not a name (date
// formats, numbers) or no name.
GXAPI BOOL gxGetCalendarInfo(int32_t calendarType, GXSTR buffer, int32_t size);
// Full and abbreviated weekday names, weekday 0 Sunday .. 6 Saturday (7 is
// Sunday too). The buffer is emptied first and always terminated. Return
// weekday, and weekday + 1 for the abbreviation.
GXAPI int32_t gxGetDayOfWeekStringIdx(int32_t weekday, GXSTR buffer, int32_t size);
GXAPI int32_t gxGetDayOfWeekAbbrStringIdx(int32_t weekday, GXSTR buffer, int32_t size);
// The same for the weekday of a day number. Return gxGetDayOfWeek(day), and
// gxGetDayOfWeek(day) + 1 for the abbreviation.
GXAPI int32_t gxGetDayOfWeekString(int32_t day, GXSTR buffer, int32_t size);
GXAPI int32_t gxGetDayOfWeekAbbrString(int32_t day, GXSTR buffer, int32_t size);
// Full and abbreviated month names for 1..12; return month.
GXAPI int32_t gxGetMonthStringIdx(int32_t month, GXSTR buffer, int32_t size);
GXAPI int32_t gxGetMonthAbbreviateIdx(int32_t month, GXSTR buffer, int32_t size);
// The same for the month of a day number; return the month.
GXAPI int32_t gxGetMonthString(int32_t day, GXSTR buffer, int32_t size);
GXAPI int32_t gxGetMonthAbbreviate(int32_t day, GXSTR buffer, int32_t size);

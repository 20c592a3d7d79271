// Dates, times, file times, day numbers and localised calendar names.
//
// The calendar names come from ICU's date formatting library, which is
// loaded the first time a name is asked for rather than with every program
// that links this library: most runs, a command-line print among them,
// never ask, and mapping it was part of their start. Without it no name is
// found, as for a locale ICU has no data for.
#include "gxmemman/dates.h"

#include <dlfcn.h>
#include <time.h>
#include <unicode/udat.h>
#include <unicode/uloc.h>
#include <unicode/uvernum.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// 100-nanosecond units per second, and seconds from 1601-01-01 to
// 1970-01-01 (both UTC).
constexpr uint64_t kTicksPerSecond = 10000000;
constexpr int64_t kEpochDelta = 11644473600;
constexpr int64_t kSecondsPerDay = 86400;
// Day number of 1 January 1601, where file times start.
constexpr int64_t kFileTimeDay0 = 2305814;
// Day number of 31 December of year 0 (the day before 1 January of year 1).
constexpr int64_t kYearOneDay0 = 1721425;
// The years file times can be split into and built from.
constexpr int32_t kFirstFileYear = 1601;
constexpr int32_t kLastFileYear = 30827;

const int32_t kDaysBefore[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};

bool IsLeap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int32_t DaysInMonth(int64_t y, int32_t m) {
  return kDaysBefore[m] - kDaysBefore[m - 1] + (m == 2 && IsLeap(y) ? 1 : 0);
}

int64_t FloorDiv(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Day number of day 0 of the year (31 December of the year before).
int64_t YearStart(int64_t y) {
  const int64_t y1 = y - 1;
  return y1 * 365 + FloorDiv(y1, 4) - FloorDiv(y1, 100) + FloorDiv(y1, 400) + kYearOneDay0;
}

// Day number of a valid date.
int64_t DayNumber(int64_t y, int32_t m, int32_t d) {
  return YearStart(y) + kDaysBefore[m - 1] + (m > 2 && IsLeap(y) ? 1 : 0) + d;
}

bool ValidDate(int64_t y, int32_t m, int32_t d) {
  return m >= 1 && m <= 12 && d >= 1 && d <= DaysInMonth(y, m);
}

struct Civil {
  int64_t year;
  int32_t month, day;
};

// The date of a day number: the year estimated from the mean year length and
// corrected until the day falls inside it, then month and day from the
// cumulative month lengths.
Civil CivilOf(int64_t day) {
  int64_t year = static_cast<int64_t>(std::floor((day - kYearOneDay0) / 365.2425)) + 1;
  int64_t doy;
  for (;;) {
    doy = day - YearStart(year);
    if (doy <= 0) {
      --year;
    } else if (doy > (IsLeap(year) ? 366 : 365)) {
      ++year;
    } else {
      break;
    }
  }
  const int32_t leap = IsLeap(year) ? 1 : 0;
  int32_t month = 1;
  while (month < 12 && doy > kDaysBefore[month] + (month >= 2 ? leap : 0)) ++month;
  const int32_t before = kDaysBefore[month - 1] + (month > 2 ? leap : 0);
  return {year, month, static_cast<int32_t>(doy - before)};
}

uint64_t ToTicks(const GXFILETIME* ft) {
  return (static_cast<uint64_t>(ft->dwHighDateTime) << 32) | ft->dwLowDateTime;
}

void FromTicks(uint64_t ticks, GXFILETIME* ft) {
  ft->dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFu);
  ft->dwHighDateTime = static_cast<DWORD>(ticks >> 32);
}

void FillFromTm(const struct tm& tm, GXDATE* date, GXTIME* time) {
  if (date) {
    date->month = tm.tm_mon + 1;
    date->day = tm.tm_mday;
    date->year = tm.tm_year + 1900;
    date->dayOfWeek = tm.tm_wday;
  }
  if (time) {
    time->hour = tm.tm_hour;
    time->minute = tm.tm_min;
    time->second = tm.tm_sec;
  }
}

// The ICU locale of the user's calendar names: LC_ALL, LC_TIME or LANG as
// the environment holds them now, without character set or modifier; the C
// locale reads as US English.
std::string UserLocale() {
  const char* v = nullptr;
  for (const char* var : {"LC_ALL", "LC_TIME", "LANG"}) {
    v = std::getenv(var);
    if (v && *v) break;
    v = nullptr;
  }
  std::string name = v ? v : "";
  name = name.substr(0, name.find_first_of(".@"));
  if (name.empty() || name == "C" || name == "POSIX") return "en_US_POSIX";
  return name;
}

// The date-format functions, bound on first use. ICU's exported names carry
// its major version (udat_open_72); the headers' renaming macros give them.
#define KV_ICU_NAME2(name) #name
#define KV_ICU_NAME(name) KV_ICU_NAME2(name)
struct IcuDateApi {
  decltype(&::udat_open) open = nullptr;
  decltype(&::udat_close) close = nullptr;
  decltype(&::udat_getLocaleByType) localeByType = nullptr;
  decltype(&::udat_getSymbols) symbols = nullptr;
};

template <typename F>
bool BindIcu(void* library, const char* name, F* slot) {
  void* f = dlsym(library, name);
  if (f) *slot = reinterpret_cast<F>(f);
  return f != nullptr;
}

// The bound table, or null when the library cannot be loaded or lacks one
// of the functions. The library stays loaded for the rest of the process.
const IcuDateApi* IcuDates() {
  static const IcuDateApi* api = []() -> const IcuDateApi* {
    void* lib = dlopen("libicui18n.so." KV_ICU_NAME(U_ICU_VERSION_MAJOR_NUM), RTLD_NOW | RTLD_LOCAL);
    if (!lib) return nullptr;
    static IcuDateApi a;
    const bool all = BindIcu(lib, KV_ICU_NAME(udat_open), &a.open) &&
                     BindIcu(lib, KV_ICU_NAME(udat_close), &a.close) &&
                     BindIcu(lib, KV_ICU_NAME(udat_getLocaleByType), &a.localeByType) &&
                     BindIcu(lib, KV_ICU_NAME(udat_getSymbols), &a.symbols);
    return all ? &a : nullptr;
  }();
  return api;
}

std::string LanguageOf(const char* locale) {
  char lang[ULOC_LANG_CAPACITY] = {};
  UErrorCode st = U_ZERO_ERROR;
  uloc_getLanguage(locale, lang, sizeof lang, &st);
  return U_SUCCESS(st) ? std::string(lang) : std::string();
}

// A date format of the user's locale; a locale ICU has no data for (it
// would answer with another language or with the root's placeholders) gives
// the C locale's English names.
UDateFormat* OpenUserFormat(const IcuDateApi& icu) {
  const std::string asked = UserLocale();
  for (const char* loc : {asked.c_str(), "en_US_POSIX"}) {
    UErrorCode st = U_ZERO_ERROR;
    UDateFormat* fmt = icu.open(UDAT_DEFAULT, UDAT_DEFAULT, loc, u"UTC", -1, nullptr, -1, &st);
    if (U_FAILURE(st) || !fmt) continue;
    st = U_ZERO_ERROR;
    const char* valid = icu.localeByType(fmt, ULOC_VALID_LOCALE, &st);
    if (U_SUCCESS(st) && valid && LanguageOf(valid) == LanguageOf(loc)) return fmt;
    icu.close(fmt);
  }
  return nullptr;
}

// Copies a name cut to size - 1 characters (never between the halves of a
// surrogate pair) and terminates it.
void PutName(const char16_t* name, int32_t len, char16_t* out, int32_t size) {
  int32_t n = std::min(len, size - 1);
  if (n > 0 && n < len && name[n - 1] >= 0xD800 && name[n - 1] <= 0xDBFF) --n;
  for (int32_t i = 0; i < n; ++i) out[i] = name[i];
  out[n > 0 ? n : 0] = 0;
}

// The name of a calendar-information type of the Gregorian calendar, from
// ICU's data for the user's locale (so it needs no locale installed on the
// machine). Names of a month or weekday are the stand-alone forms: a name
// shown on its own. The Gregorian calendar has no thirteenth month: its
// names are empty.
bool CalendarName(int32_t type, char16_t* out, int32_t size) {
  UDateFormatSymbolType kind = UDAT_ERAS;
  int32_t index = 0;
  if (type >= GX_CAL_SDAYNAME1 && type < GX_CAL_SDAYNAME1 + 7) {
    // Monday..Sunday; ICU counts Sunday (1) first.
    kind = UDAT_STANDALONE_WEEKDAYS;
    index = (type - GX_CAL_SDAYNAME1 + 1) % 7 + 1;
  } else if (type >= GX_CAL_SABBREVDAYNAME1 && type < GX_CAL_SABBREVDAYNAME1 + 7) {
    kind = UDAT_STANDALONE_SHORT_WEEKDAYS;
    index = (type - GX_CAL_SABBREVDAYNAME1 + 1) % 7 + 1;
  } else if (type >= GX_CAL_SSHORTESTDAYNAME1 && type < GX_CAL_SSHORTESTDAYNAME1 + 7) {
    kind = UDAT_STANDALONE_SHORTER_WEEKDAYS;
    index = (type - GX_CAL_SSHORTESTDAYNAME1 + 1) % 7 + 1;
  } else if (type >= GX_CAL_SMONTHNAME1 && type < GX_CAL_SMONTHNAME1 + 12) {
    kind = UDAT_STANDALONE_MONTHS;
    index = type - GX_CAL_SMONTHNAME1;
  } else if (type >= GX_CAL_SABBREVMONTHNAME1 && type < GX_CAL_SABBREVMONTHNAME1 + 12) {
    kind = UDAT_STANDALONE_SHORT_MONTHS;
    index = type - GX_CAL_SABBREVMONTHNAME1;
  } else if (type == GX_CAL_SMONTHNAME13 || type == GX_CAL_SABBREVMONTHNAME13) {
    out[0] = 0;
    return true;
  } else if (type == GX_CAL_SERASTRING || type == GX_CAL_SABBREVERASTRING) {
    // The era as dates show it ("AD"); ICU's wide form spells it out.
    kind = UDAT_ERAS;
    index = 1;  // the current era
  } else if (type != GX_CAL_SCALNAME) {
    return false;
  }
  const IcuDateApi* icu = IcuDates();
  if (!icu) return false;
  UDateFormat* fmt = OpenUserFormat(*icu);
  if (!fmt) return false;
  char16_t name[128];
  UErrorCode st = U_ZERO_ERROR;
  int32_t len;
  if (type == GX_CAL_SCALNAME) {
    const char* loc = icu->localeByType(fmt, ULOC_VALID_LOCALE, &st);
    len = U_SUCCESS(st) ? uloc_getDisplayKeywordValue("und@calendar=gregorian", "calendar", loc,
                                                     name, 128, &st)
                        : 0;
  } else {
    len = icu->symbols(fmt, kind, index, name, 128, &st);
  }
  icu->close(fmt);
  if (U_FAILURE(st) || st == U_STRING_NOT_TERMINATED_WARNING || len <= 0 || len >= 128) return false;
  PutName(name, len, out, size);
  return true;
}

// Calendar type of a weekday numbered 0 Sunday .. 6 Saturday (7 Sunday):
// Monday is the first of the seven names.
int32_t WeekdayType(int32_t first, int32_t weekday) { return first + (weekday + 6) % 7; }

bool StartNameBuffer(GXSTR buffer, int32_t size) {
  if (buffer == nullptr || size <= 0) return false;
  buffer[0] = 0;
  return true;
}

}  // namespace

void gxGetLocalDateTime(GXDATE* date, GXTIME* time) {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  tzset();
  struct tm tm {};
  const time_t t = now.tv_sec;
  if (localtime_r(&t, &tm) == nullptr) gmtime_r(&t, &tm);
  FillFromTm(tm, date, time);
}

void gxGetCurrentTime(GXFILETIME* fileTime) {
  if (fileTime == nullptr) return;
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  const uint64_t ticks = static_cast<uint64_t>(now.tv_sec + kEpochDelta) * kTicksPerSecond +
                         static_cast<uint64_t>(now.tv_nsec) / 100;
  FromTicks(ticks, fileTime);
}

BOOL gxFileTimeToDateTime(const GXFILETIME* fileTime, GXDATE* date, GXTIME* time, BOOL toLocal) {
  if (fileTime == nullptr) return 0;
  const uint64_t ticks = ToTicks(fileTime);
  if (ticks >> 63) return 0;
  int64_t secs = static_cast<int64_t>(ticks / kTicksPerSecond);
  if (toLocal) {
    tzset();
    const time_t t = static_cast<time_t>(secs - kEpochDelta);
    struct tm tm {};
    if (localtime_r(&t, &tm) == nullptr) return 0;
    secs += tm.tm_gmtoff;
    if (secs < 0) return 0;
  }
  const int64_t days = secs / kSecondsPerDay;
  const int64_t rest = secs % kSecondsPerDay;
  const Civil c = CivilOf(kFileTimeDay0 + days);
  if (date) {
    date->month = c.month;
    date->day = c.day;
    date->year = static_cast<int32_t>(c.year);
    date->dayOfWeek = static_cast<int32_t>((kFileTimeDay0 + days + 1) % 7);
  }
  if (time) {
    time->hour = static_cast<int32_t>(rest / 3600);
    time->minute = static_cast<int32_t>(rest / 60 % 60);
    time->second = static_cast<int32_t>(rest % 60);
  }
  return 1;
}

BOOL gxDateTimeToFileTime(const GXDATE* date, const GXTIME* time, GXFILETIME* fileTime,
                          BOOL fromLocal) {
  if (date == nullptr || fileTime == nullptr) return 0;
  const GXTIME noon{12, 0, 0};
  const GXTIME& t = time ? *time : noon;
  if (date->year < kFirstFileYear || date->year > kLastFileYear ||
      !ValidDate(date->year, date->month, date->day)) {
    return 0;
  }
  if (t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59 || t.second < 0 || t.second > 59) {
    return 0;
  }
  int64_t secs;
  if (fromLocal) {
    struct tm tm {};
    tm.tm_year = date->year - 1900;
    tm.tm_mon = date->month - 1;
    tm.tm_mday = date->day;
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    tm.tm_sec = t.second;
    tm.tm_isdst = -1;  // whichever the zone's rules give for that day
    const struct tm asked = tm;
    const time_t unix = mktime(&tm);
    if (unix == static_cast<time_t>(-1)) {
      // Either a failure or the second before 1970 in UTC: only the latter
      // reads back as the time asked for.
      struct tm check {};
      if (localtime_r(&unix, &check) == nullptr || check.tm_year != asked.tm_year ||
          check.tm_mon != asked.tm_mon || check.tm_mday != asked.tm_mday ||
          check.tm_hour != asked.tm_hour || check.tm_min != asked.tm_min ||
          check.tm_sec != asked.tm_sec) {
        return 0;
      }
    }
    secs = static_cast<int64_t>(unix) + kEpochDelta;
  } else {
    const int64_t days = DayNumber(date->year, date->month, date->day) - kFileTimeDay0;
    secs = days * kSecondsPerDay + t.hour * 3600 + t.minute * 60 + t.second;
  }
  if (secs < 0) return 0;
  FromTicks(static_cast<uint64_t>(secs) * kTicksPerSecond, fileTime);
  return 1;
}

BOOL gxSetDayOfWeek(GXDATE* date) {
  if (date == nullptr) return 0;
  const GXTIME noon{12, 0, 0};
  GXFILETIME ft;
  if (!gxDateTimeToFileTime(date, &noon, &ft, 1)) return 0;
  GXDATE back{};
  if (!gxFileTimeToDateTime(&ft, &back, nullptr, 1)) return 0;
  date->dayOfWeek = back.dayOfWeek;
  return 1;
}

uint32_t gxFileTimeToTime(const GXFILETIME* fileTime) {
  if (fileTime == nullptr) return 0;
  return static_cast<uint32_t>(ToTicks(fileTime) / kTicksPerSecond -
                               static_cast<uint64_t>(kEpochDelta));
}

int32_t gxGetJulian(int32_t month, int32_t day, int32_t year) {
  if (year < 0 || year > 9999 || !ValidDate(year, month, day)) return -1;
  return static_cast<int32_t>(DayNumber(year, month, day));
}

void gxDateToStr(int32_t day, GXSTR text) {
  if (text == nullptr) return;
  for (int i = 0; i < 8; ++i) text[i] = u' ';
  text[8] = 0;
  if (day <= 0) return;
  const Civil c = CivilOf(day);
  if (c.year < 0 || c.year > 9999) return;
  const int64_t parts[3][2] = {{c.year, 4}, {c.month, 2}, {c.day, 2}};
  int pos = 0;
  for (const auto& part : parts) {
    int64_t v = part[0];
    for (int64_t i = part[1] - 1; i >= 0; --i) {
      text[pos + i] = static_cast<char16_t>(u'0' + v % 10);
      v /= 10;
    }
    pos += static_cast<int>(part[1]);
  }
}

int32_t gxGetYear(int32_t day) { return day <= 0 ? 0 : static_cast<int32_t>(CivilOf(day).year); }

int32_t gxGetMonth(int32_t day) { return day <= 0 ? 0 : CivilOf(day).month; }

int32_t gxGetDayOfMonth(int32_t day) { return day <= 0 ? 0 : CivilOf(day).day; }

int32_t gxGetDayOfWeek(int32_t day) {
  if (day < 0) return 0;
  return static_cast<int32_t>((static_cast<int64_t>(day) + 1) % 7 + 1);
}

BOOL gxGetCalendarInfo(int32_t calendarType, GXSTR buffer, int32_t size) {
  if (!StartNameBuffer(buffer, size)) return 0;
  return CalendarName(calendarType, buffer, size) ? 1 : 0;
}

int32_t gxGetDayOfWeekStringIdx(int32_t weekday, GXSTR buffer, int32_t size) {
  if (StartNameBuffer(buffer, size) && weekday >= 0 && weekday <= 7) {
    gxGetCalendarInfo(WeekdayType(GX_CAL_SDAYNAME1, weekday), buffer, size);
  }
  return weekday;
}

int32_t gxGetDayOfWeekAbbrStringIdx(int32_t weekday, GXSTR buffer, int32_t size) {
  if (StartNameBuffer(buffer, size) && weekday >= 0 && weekday <= 7) {
    gxGetCalendarInfo(WeekdayType(GX_CAL_SABBREVDAYNAME1, weekday), buffer, size);
  }
  return weekday + 1;
}

int32_t gxGetDayOfWeekString(int32_t day, GXSTR buffer, int32_t size) {
  const int32_t w = gxGetDayOfWeek(day);
  StartNameBuffer(buffer, size);
  if (w != 0) gxGetDayOfWeekStringIdx(w - 1, buffer, size);
  return w;
}

int32_t gxGetDayOfWeekAbbrString(int32_t day, GXSTR buffer, int32_t size) {
  const int32_t w = gxGetDayOfWeek(day);
  StartNameBuffer(buffer, size);
  if (w != 0) gxGetDayOfWeekAbbrStringIdx(w - 1, buffer, size);
  return w + 1;
}

int32_t gxGetMonthStringIdx(int32_t month, GXSTR buffer, int32_t size) {
  if (StartNameBuffer(buffer, size) && month >= 1 && month <= 12) {
    gxGetCalendarInfo(GX_CAL_SMONTHNAME1 + month - 1, buffer, size);
  }
  return month;
}

int32_t gxGetMonthAbbreviateIdx(int32_t month, GXSTR buffer, int32_t size) {
  if (StartNameBuffer(buffer, size) && month >= 1 && month <= 12) {
    gxGetCalendarInfo(GX_CAL_SABBREVMONTHNAME1 + month - 1, buffer, size);
  }
  return month;
}

int32_t gxGetMonthString(int32_t day, GXSTR buffer, int32_t size) {
  const int32_t month = gxGetMonth(day);
  StartNameBuffer(buffer, size);
  if (month != 0) gxGetMonthStringIdx(month, buffer, size);
  return month;
}

int32_t gxGetMonthAbbreviate(int32_t day, GXSTR buffer, int32_t size) {
  const int32_t month = gxGetMonth(day);
  StartNameBuffer(buffer, size);
  if (month != 0) gxGetMonthAbbreviateIdx(month, buffer, size);
  return month;
}

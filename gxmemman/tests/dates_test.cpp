/*
 * Checks day numbers, file times and localised names against independent references: std::chrono,
 * the C library's gmtime_r, zone rules written out in TZ, and literal strings. Chrono values enter
 * the library's forms through DayNumberOf and FileTimeOf; results come back through Ticks and Text
 * to be compared. Weekday numbering differs by interface: gxGetDayOfWeek counts 1 to 7 from
 * Sunday, GXDATE::dayOfWeek 0 to 6 from Sunday, and the Idx name functions take 0 to 7 with Sunday
 * at both ends. Zone and locale are process-wide environment state, so a test that depends on them
 * keeps a ScopedEnv alive around its library calls.
 */
#include "gxmemman/dates.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <random>
#include <string>

#include "kvos/utf.h"
#include "kvtest.h"

namespace {

namespace chr = std::chrono;

// Day number of 1970-01-01, to turn std::chrono's day counts into day numbers.
constexpr int64_t kUnixDay0 = 2440588;
// A file time counts 100-nanosecond ticks.
constexpr uint64_t kTicksPerSecond = 10000000;
// Seconds from 1601-01-01, where file times start, to 1970-01-01: 134774 days of 86400 seconds.
constexpr int64_t kEpochDelta = 11644473600;

// For example, 2000-01-01 is 10957 days after 1970-01-01, which gives day number 2451545.
int64_t DayNumberOf(chr::sys_days d) { return d.time_since_epoch().count() + kUnixDay0; }

// The instant must not lie before 1601: the sum would be negative and the cast to unsigned would
// turn it into a huge tick count. 1601-01-01 itself gives 0.
GXFILETIME FileTimeOf(chr::sys_seconds t) {
  const uint64_t ticks = static_cast<uint64_t>(t.time_since_epoch().count() + kEpochDelta) *
                         kTicksPerSecond;
  return {static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
}

// The high half is widened before the shift, because shifting a 32-bit value by 32 is undefined.
uint64_t Ticks(const GXFILETIME& ft) {
  return (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

std::string Text(const char16_t* s) { return kvos::ToUtf8(s); }

// Sets (or, for null, removes) an environment variable for the life of the
// object.
class ScopedEnv {
 public:
  // Objects for different variables may be nested; destruction in reverse order then restores the
  // outer state step by step.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The value is copied at once, since the setenv below may invalidate the pointer from getenv.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) setenv(name, value, 1);
    else unsetenv(name);
    // Makes the C library take up a changed TZ now; localtime_r is not required to look at the
    // variable again by itself.
    tzset();
  }
  ~ScopedEnv() {
    if (old_) setenv(name_.c_str(), old_->c_str(), 1);
    else unsetenv(name_.c_str());
    tzset();
  }

 private:
  std::string name_;
  // Empty if the variable was not set before, so that the destructor removes it instead of leaving
  // it set to an empty string.
  std::optional<std::string> old_;
};

// Every day of the years 0..9999, against std::chrono's civil calendar.
TEST(Dates, DayNumbersMatchTheCivilCalendar) {
  const chr::sys_days first = chr::year{0} / 1 / 1;
  const chr::sys_days last = chr::year{9999} / 12 / 31;
  int64_t failures = 0;
  // Stops after five failures; a broken conversion would otherwise report millions of days.
  for (chr::sys_days d = first; d <= last && failures < 5; d += chr::days{1}) {
    const chr::year_month_day ymd{d};
    const int32_t y = static_cast<int>(ymd.year());
    const int32_t m = static_cast<int32_t>(static_cast<unsigned>(ymd.month()));
    const int32_t dd = static_cast<int32_t>(static_cast<unsigned>(ymd.day()));
    const int64_t want = DayNumberOf(d);
    const int32_t jd = gxGetJulian(m, dd, y);
    // c_encoding() has Sunday as 0, gxGetDayOfWeek has it as 1.
    const int32_t weekday = static_cast<int32_t>(chr::weekday{d}.c_encoding()) + 1;
    // Checks both directions: the date must give the expected day number, and that number must
    // give back the same year, month, day and weekday.
    if (jd != want || gxGetYear(jd) != y || gxGetMonth(jd) != m || gxGetDayOfMonth(jd) != dd ||
        gxGetDayOfWeek(jd) != weekday) {
      ADD_FAILURE() << y << "-" << m << "-" << dd << ": day " << jd << " want " << want << " back "
                    << gxGetYear(jd) << "-" << gxGetMonth(jd) << "-" << gxGetDayOfMonth(jd)
                    << " weekday " << gxGetDayOfWeek(jd);
      ++failures;
    }
  }
  // The date text over a sample of the same range.
  char16_t text[9];
  // A step of 997 days is no multiple of a week or a usual month length, so the roughly 3660
  // samples fall on changing days and months.
  for (chr::sys_days d = first; d <= last; d += chr::days{997}) {
    const chr::year_month_day ymd{d};
    char want[16];
    std::snprintf(want, sizeof want, "%04d%02u%02u", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
    gxDateToStr(static_cast<int32_t>(DayNumberOf(d)), text);
    ASSERT_EQ(Text(text), want);
  }
}

TEST(Dates, DayNumberEdges) {
  EXPECT_EQ(gxGetJulian(1, 1, 2000), 2451545);
  // 59 days after 1 January: 31 of January and 28 more to the 29th.
  EXPECT_EQ(gxGetJulian(2, 29, 2000), 2451604);
  struct {
    // 1900 is divisible by 100 but not by 400, so it has no 29 February, while 2000 has one. The
    // last two entries lie just outside the accepted years 0 to 9999.
    int32_t month, day, year;
  } invalid[] = {{2, 29, 1900}, {2, 30, 2000}, {13, 1, 2000}, {0, 1, 2000}, {4, 31, 2001},
                 {1, 0, 2001},  {1, 32, 2001}, {1, 1, -1},    {1, 1, 10000}};
  for (const auto& c : invalid) {
    EXPECT_EQ(gxGetJulian(c.month, c.day, c.year), -1) << c.year << "-" << c.month << "-" << c.day;
  }
  const int32_t eve = gxGetJulian(12, 31, 1999);
  EXPECT_EQ(gxGetYear(eve), 1999);
  EXPECT_EQ(gxGetMonth(eve), 12);
  EXPECT_EQ(gxGetDayOfMonth(eve), 31);
  EXPECT_EQ(gxGetDayOfWeek(2451545), 7);  // Saturday
  EXPECT_EQ(gxGetDayOfWeek(2451546), 1);  // Sunday
  // A negative day number gives 0, which is not one of the weekdays 1 to 7.
  EXPECT_EQ(gxGetDayOfWeek(-1), 0);
  // Worked out in 64 bits because adding 1 to INT32_MAX overflows 32 bits. 2147483648 % 7 is 2, so
  // the weekday is 3, a Tuesday.
  EXPECT_EQ(gxGetDayOfWeek(INT32_MAX), (INT64_C(2147483647) + 1) % 7 + 1);
  // Day number 0 stands for no date, so its parts are 0 like those of a negative number.
  EXPECT_EQ(gxGetYear(0), 0);
  EXPECT_EQ(gxGetMonth(-5), 0);
  EXPECT_EQ(gxGetDayOfMonth(0), 0);

  // No date, and dates whose year has no four digits, are 8 spaces; the text
  // never runs past its 9 characters.
  struct {
    int32_t day;
    const char* want;
  } texts[] = {
      {0, "        "},
      {-7, "        "},
      {2451545, "20000101"},
      {gxGetJulian(1, 1, 0), "00000101"},
      {gxGetJulian(12, 31, 9999), "99991231"},
      {gxGetJulian(12, 31, 9999) + 1, "        "},
      {1, "        "},  // 4714 BC
      {INT32_MAX, "        "},
  };
  for (const auto& t : texts) {
    char16_t text[10];
    // A mark behind the nine characters that the function may write, eight and the terminator; it
    // must survive the call.
    text[9] = u'#';
    gxDateToStr(t.day, text);
    EXPECT_EQ(Text(text), t.want) << t.day;
    EXPECT_EQ(text[9], u'#');
  }
}

TEST(Dates, FileTimesInUtc) {
  struct {
    chr::sys_seconds at;
  } instants[] = {
      {chr::sys_days{chr::year{1601} / 1 / 1}},
      {chr::sys_days{chr::year{1970} / 1 / 1}},
      {chr::sys_days{chr::year{2000} / 2 / 29} + chr::hours{23} + chr::minutes{59} + chr::seconds{59}},
      {chr::sys_days{chr::year{2038} / 1 / 19} + chr::hours{3} + chr::minutes{14} + chr::seconds{8}},
      {chr::sys_days{chr::year{30827} / 12 / 31} + chr::hours{23} + chr::minutes{59} + chr::seconds{59}},
  };
  // The fixed seed gives the same instants in each run, so a failure can be repeated.
  std::mt19937_64 rng(1601);
  std::vector<chr::sys_seconds> all;
  for (const auto& i : instants) all.push_back(i.at);
  const int64_t lo = chr::sys_seconds{chr::sys_days{chr::year{1601} / 1 / 1}}.time_since_epoch().count();
  const int64_t hi = chr::sys_seconds{chr::sys_days{chr::year{30827} / 12 / 31}}.time_since_epoch().count();
  for (int i = 0; i < 2000; ++i) {
    // The remainder is taken unsigned and cast back before the addition, because lo is negative.
    // The results lie in [lo, hi), and hi is the start of the last day; the final second of the
    // range is covered by the table above.
    all.push_back(chr::sys_seconds{chr::seconds{lo + static_cast<int64_t>(rng() % static_cast<uint64_t>(hi - lo))}});
  }
  for (const auto& at : all) {
    // floor rounds down also before 1970, where the counts are negative. One hour before 1970 is
    // -3600 seconds: floor gives day -1 and 23:00, while truncation would give day 0 and a
    // negative time of day.
    const chr::sys_days day = chr::floor<chr::days>(at);
    const chr::year_month_day ymd{day};
    const chr::hh_mm_ss<chr::seconds> hms{at - day};
    const GXFILETIME ft = FileTimeOf(at);
    GXDATE date{};
    GXTIME time{};
    // A last argument of 0 converts in UTC; LocalTimeConversions passes 1 for local time.
    ASSERT_TRUE(gxFileTimeToDateTime(&ft, &date, &time, 0));
    SCOPED_TRACE(testing::Message() << static_cast<int>(ymd.year()) << "-"
                                    << static_cast<unsigned>(ymd.month()) << "-"
                                    << static_cast<unsigned>(ymd.day()));
    EXPECT_EQ(date.year, static_cast<int>(ymd.year()));
    EXPECT_EQ(date.month, static_cast<int32_t>(static_cast<unsigned>(ymd.month())));
    EXPECT_EQ(date.day, static_cast<int32_t>(static_cast<unsigned>(ymd.day())));
    // Here Sunday is 0, as in chrono, unlike the result of gxGetDayOfWeek.
    EXPECT_EQ(date.dayOfWeek, static_cast<int32_t>(chr::weekday{day}.c_encoding()));
    EXPECT_EQ(time.hour, hms.hours().count());
    EXPECT_EQ(time.minute, hms.minutes().count());
    EXPECT_EQ(time.second, hms.seconds().count());
    GXFILETIME back{};
    ASSERT_TRUE(gxDateTimeToFileTime(&date, &time, &back, 0));
    // The instants are whole seconds, so nothing is lost on the way and the ticks must match
    // exactly.
    EXPECT_EQ(Ticks(back), Ticks(ft));
  }
  // Either record may be left out.
  const GXFILETIME ft = FileTimeOf(chr::sys_days{chr::year{2000} / 1 / 1});
  GXDATE date{};
  EXPECT_TRUE(gxFileTimeToDateTime(&ft, &date, nullptr, 0));
  EXPECT_EQ(date.dayOfWeek, 6);
  // Starts with non-zero fields, so the zero sum below shows that the call wrote them.
  GXTIME time{1, 1, 1};
  EXPECT_TRUE(gxFileTimeToDateTime(&ft, nullptr, &time, 0));
  EXPECT_EQ(time.hour + time.minute + time.second, 0);
  // Sub-second ticks are dropped, not rounded.
  const GXFILETIME late{ft.dwLowDateTime + 9999999, ft.dwHighDateTime};
  // late is one tick short of 00:00:01. Adding to the low half alone is enough here: it is
  // 627916800 for this date, so there is no carry into the high half.
  EXPECT_TRUE(gxFileTimeToDateTime(&late, nullptr, &time, 0));
  EXPECT_EQ(time.second, 0);
  // From 2^63 on the system rejects a file time.
  const GXFILETIME huge{0, 0x80000000u};
  // The high half 0x80000000 sets the top bit, which makes the value exactly 2^63.
  EXPECT_FALSE(gxFileTimeToDateTime(&huge, &date, &time, 0));
}

TEST(Dates, BuildingFileTimes) {
  // Without a time: noon of that day.
  const GXDATE date{7, 4, 2024, 0};
  GXFILETIME ft{};
  // The date's dayOfWeek of 0 is wrong for 4 July 2024, a Thursday, and the call must still
  // succeed: the field is not used as input.
  ASSERT_TRUE(gxDateTimeToFileTime(&date, nullptr, &ft, 0));
  const GXFILETIME noon = FileTimeOf(chr::sys_days{chr::year{2024} / 7 / 4} + chr::hours{12});
  EXPECT_EQ(Ticks(ft), Ticks(noon));

  struct {
    // Each entry breaks one rule: a 29 February outside a leap year, month 13, the years just
    // before and after the range 1601 to 30827, then hour 24, minute 60 and second -1.
    GXDATE date;
    GXTIME time;
  } invalid[] = {
      {{2, 29, 2023, 0}, {0, 0, 0}}, {{13, 1, 2023, 0}, {0, 0, 0}}, {{12, 31, 1600, 0}, {0, 0, 0}},
      {{1, 1, 30828, 0}, {0, 0, 0}}, {{1, 1, 2023, 0}, {24, 0, 0}}, {{1, 1, 2023, 0}, {0, 60, 0}},
      {{1, 1, 2023, 0}, {0, 0, -1}},
  };
  for (const auto& c : invalid) {
    GXFILETIME out{1, 2};
    EXPECT_FALSE(gxDateTimeToFileTime(&c.date, &c.time, &out, 0))
        << c.date.year << "-" << c.date.month << "-" << c.date.day << " " << c.time.hour << ":"
        << c.time.minute << ":" << c.time.second;
  }
  // The time may be null, but the date may not.
  EXPECT_FALSE(gxDateTimeToFileTime(nullptr, nullptr, &ft, 0));
}

TEST(Dates, FileTimeToSecondsSince1970) {
  struct {
    uint64_t ticks;
    // The result keeps only the low 32 bits of the second count. For file time 0 that is
    // -11644473600 modulo 2^32, or 1240428288.
    uint32_t want;
  } cases[] = {
      {static_cast<uint64_t>(kEpochDelta) * kTicksPerSecond, 0},  // 1970-01-01
      {static_cast<uint64_t>(kEpochDelta) * kTicksPerSecond + 9999999, 0},
      {Ticks(FileTimeOf(chr::sys_days{chr::year{2000} / 1 / 1})), 946684800u},
      // 2^32 seconds after 1970 wraps to 0; 1601 wraps too.
      {(static_cast<uint64_t>(kEpochDelta) + (uint64_t{1} << 32)) * kTicksPerSecond, 0},
      {0, static_cast<uint32_t>(0 - static_cast<uint64_t>(kEpochDelta))},
  };
  for (const auto& c : cases) {
    // The cast to DWORD keeps the low 32 bits, and the shift supplies the high ones.
    const GXFILETIME ft{static_cast<DWORD>(c.ticks), static_cast<DWORD>(c.ticks >> 32)};
    EXPECT_EQ(gxFileTimeToTime(&ft), c.want) << c.ticks;
  }
}

// Local conversions in zones given by rule, so no zone database is needed.
TEST(Dates, LocalTimeConversions) {
  {
    // In a TZ rule the offset is what must be added to local time to get UTC, so CET-1 lies one
    // hour east. Summer time runs from the last Sunday in March to the last Sunday in October,
    // when it ends at 03:00.
    ScopedEnv tz("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    struct {
      GXDATE date;
      GXTIME local;
      int utcHour;
    } cases[] = {
        {{1, 15, 2024, 0}, {12, 0, 0}, 11},  // winter: UTC+1
        {{7, 1, 2024, 0}, {12, 0, 0}, 10},   // summer: UTC+2
        {{1, 1, 2000, 0}, {0, 30, 0}, 23},   // the day before in UTC
    };
    for (const auto& c : cases) {
      GXFILETIME ft{};
      // Local time goes in, and the result is read back twice: in UTC, to see the offset that was
      // applied, and in local time, to see the round trip. In the third case 00:30 on 1 January
      // 2000 becomes 23:30 UTC on 31 December 1999.
      ASSERT_TRUE(gxDateTimeToFileTime(&c.date, &c.local, &ft, 1));
      GXDATE d{};
      GXTIME t{};
      ASSERT_TRUE(gxFileTimeToDateTime(&ft, &d, &t, 0));
      EXPECT_EQ(t.hour, c.utcHour) << c.date.month;
      EXPECT_EQ(t.minute, c.local.minute);
      ASSERT_TRUE(gxFileTimeToDateTime(&ft, &d, &t, 1));
      EXPECT_EQ(d.year, c.date.year);
      EXPECT_EQ(d.month, c.date.month);
      EXPECT_EQ(d.day, c.date.day);
      EXPECT_EQ(t.hour, c.local.hour);
    }
    // The day of week comes from the date at local noon.
    GXDATE sat{1, 1, 2000, -1};
    // dayOfWeek starts at -1, so the 6 for Saturday can only come from the call.
    EXPECT_TRUE(gxSetDayOfWeek(&sat));
    EXPECT_EQ(sat.dayOfWeek, 6);
    EXPECT_EQ(sat.day, 1);
    GXDATE bad{2, 30, 2000, -1};
    EXPECT_FALSE(gxSetDayOfWeek(&bad));
    // After a failure the field still has its old value.
    EXPECT_EQ(bad.dayOfWeek, -1);
  }
  {
    // The last second before 1970 in UTC is a time, not mktime's failure.
    ScopedEnv tz("TZ", "UTC0");
    const GXDATE eve{12, 31, 1969, 0};
    const GXTIME last{23, 59, 59};
    GXFILETIME ft{};
    ASSERT_TRUE(gxDateTimeToFileTime(&eve, &last, &ft, 1));
    // One second before 1970 is -1, which wraps to 0xFFFFFFFF in 32 bits.
    EXPECT_EQ(gxFileTimeToTime(&ft), 0xFFFFFFFFu);
  }
  {
    // West of UTC, the first file time has no local form.
    ScopedEnv tz("TZ", "EST5EDT,M3.2.0,M11.1.0");
    const GXFILETIME first{0, 0};
    GXDATE d{};
    // Five hours behind UTC, this instant would be 19:00 on 31 December 1600, before file times
    // begin. The same value converts in UTC.
    EXPECT_FALSE(gxFileTimeToDateTime(&first, &d, nullptr, 1));
    EXPECT_TRUE(gxFileTimeToDateTime(&first, &d, nullptr, 0));
  }
}

// The library reads CLOCK_REALTIME; time() may read a coarser clock that
// lags it by a tick, so the test reads the same clock as the library.
time_t RealtimeSeconds() {
  struct timespec ts {};
  clock_gettime(CLOCK_REALTIME, &ts);
  return ts.tv_sec;
}

TEST(Dates, NowFromTheClock) {
  GXFILETIME ft{};
  const time_t before = RealtimeSeconds();
  // The clock is read before and after the call, so the library's whole second must lie between
  // the two readings, ends included.
  gxGetCurrentTime(&ft);
  const time_t after = RealtimeSeconds();
  const uint32_t secs = gxFileTimeToTime(&ft);
  EXPECT_GE(secs, static_cast<uint32_t>(before));
  EXPECT_LE(secs, static_cast<uint32_t>(after));

  // With UTC as the local zone, gmtime_r can serve as the reference for local time.
  ScopedEnv tz("TZ", "UTC0");
  // The comparison needs both clock readings in the same second. An attempt that crosses into the
  // next second is repeated, at most three times in all.
  for (int attempt = 0; attempt < 3; ++attempt) {
    const time_t t0 = RealtimeSeconds();
    GXDATE d{};
    GXTIME t{};
    gxGetLocalDateTime(&d, &t);
    if (RealtimeSeconds() != t0) continue;  // the second changed meanwhile
    struct tm tm {};
    gmtime_r(&t0, &tm);
    // struct tm counts years from 1900 and months from 0; its tm_wday has Sunday as 0, just like
    // dayOfWeek.
    EXPECT_EQ(d.year, tm.tm_year + 1900);
    EXPECT_EQ(d.month, tm.tm_mon + 1);
    EXPECT_EQ(d.day, tm.tm_mday);
    EXPECT_EQ(d.dayOfWeek, tm.tm_wday);
    EXPECT_EQ(t.hour * 3600 + t.minute * 60 + t.second, tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec);
    break;
  }
  // Both records may be null; the call only has to return.
  gxGetLocalDateTime(nullptr, nullptr);
}

// Names in the C locale, and the rules of the buffers and numbering.
TEST(Dates, NamesInTheDefaultLocale) {
  ScopedEnv lc("LC_ALL", "C");
  char16_t buf[32];
  // Index 0 and index 7 both name Sunday, hence the eight entries.
  const char* days[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
  const char* abbr[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
  for (int32_t w = 0; w <= 7; ++w) {
    EXPECT_EQ(gxGetDayOfWeekStringIdx(w, buf, 32), w);
    EXPECT_EQ(Text(buf), days[w]);
    // The abbreviating function returns the index plus one, while the full-name function returns
    // the index unchanged. Both accept the same indexes.
    EXPECT_EQ(gxGetDayOfWeekAbbrStringIdx(w, buf, 32), w + 1);
    EXPECT_EQ(Text(buf), abbr[w]);
  }
  const char* months[] = {"January", "February", "March", "April", "May", "June", "July",
                          "August", "September", "October", "November", "December"};
  for (int32_t m = 1; m <= 12; ++m) {
    EXPECT_EQ(gxGetMonthStringIdx(m, buf, 32), m);
    EXPECT_EQ(Text(buf), months[m - 1]);
    EXPECT_EQ(gxGetMonthAbbreviateIdx(m, buf, 32), m);
    EXPECT_EQ(Text(buf), std::string(months[m - 1]).substr(0, 3));
  }
  // By day number: 2 January 2000 was a Sunday.
  EXPECT_EQ(gxGetDayOfWeekString(2451546, buf, 32), 1);
  EXPECT_EQ(Text(buf), "Sunday");
  // Saturday is weekday 7, and the abbreviating function adds one here too.
  EXPECT_EQ(gxGetDayOfWeekAbbrString(2451545, buf, 32), 8);
  EXPECT_EQ(Text(buf), "Sat");
  EXPECT_EQ(gxGetMonthString(gxGetJulian(3, 15, 2024), buf, 32), 3);
  EXPECT_EQ(Text(buf), "March");
  EXPECT_EQ(gxGetMonthAbbreviate(gxGetJulian(11, 1, 1999), buf, 32), 11);
  EXPECT_EQ(Text(buf), "Nov");
  // The calendar types for day names begin with Monday, so Sunday is GX_CAL_SDAYNAME1 + 6.
  EXPECT_TRUE(gxGetCalendarInfo(GX_CAL_SDAYNAME1, buf, 32));
  EXPECT_EQ(Text(buf), "Monday");

  // Out of range: nothing looked up, the buffer emptied.
  struct {
    // The calls run while the table is being built and share buf, so the loop compares return
    // values only. A bad index comes back as it was, or plus one from the abbreviated weekday
    // functions; a negative day number counts as weekday 0.
    int32_t result;
    int32_t want;
  } empties[] = {
      {gxGetDayOfWeekStringIdx(8, buf, 32), 8},
      {gxGetDayOfWeekAbbrStringIdx(-1, buf, 32), 0},
      {gxGetMonthStringIdx(0, buf, 32), 0},
      {gxGetMonthAbbreviateIdx(13, buf, 32), 13},
      {gxGetDayOfWeekString(-3, buf, 32), 0},
      {gxGetDayOfWeekAbbrString(-3, buf, 32), 1},
      {gxGetMonthString(0, buf, 32), 0},
      {gxGetMonthAbbreviate(-1, buf, 32), 0},
      {gxGetCalendarInfo(1, buf, 32), 0},   // a number, not a name
      {gxGetCalendarInfo(5, buf, 32), 0},   // a date format
  };
  for (size_t i = 0; i < std::size(empties); ++i) {
    EXPECT_EQ(empties[i].result, empties[i].want) << i;
  }
  for (int32_t w : {8, -1}) {
    // The mark shows that the terminator was written by this call and not left by an earlier one.
    buf[0] = u'x';
    gxGetDayOfWeekStringIdx(w, buf, 32);
    EXPECT_EQ(buf[0], 0);
  }

  // Cut and terminated at size - 1; nothing written for a size of 0.
  char16_t small[5] = {u'#', u'#', u'#', u'#', u'#'};
  // The size includes the terminator: 4 leaves room for three letters, and small[4] stays
  // untouched.
  gxGetMonthStringIdx(9, small, 4);
  EXPECT_EQ(Text(small), "Sep");
  EXPECT_EQ(small[4], u'#');
  // A size of 1 has room for the terminator alone.
  gxGetMonthStringIdx(9, small, 1);
  EXPECT_EQ(small[0], 0);
  small[0] = u'#';
  gxGetMonthStringIdx(9, small, 0);
  EXPECT_EQ(small[0], u'#');
}

// Names of other locales come from ICU's data: no locale needs to be
// installed or generated on the machine. The character set named with the
// locale does not matter; LC_ALL wins over LC_TIME, which wins over LANG.
TEST(LocaleNames, NamesOfTheUsersLocale) {
  struct Case {
    // Null removes the variable, so that LC_TIME decides when LC_ALL is absent.
    const char* lcAll;
    const char* lcTime;
    // The name types are consecutive: months from January, days from Monday. GX_CAL_SMONTHNAME1 +
    // 2 is therefore March.
    int32_t type;
    std::u16string want;
  } cases[] = {
      {"de_DE.ISO-8859-1", nullptr, GX_CAL_SMONTHNAME1 + 2, u"M\u00e4rz"},
      {"de_DE.ISO-8859-1", nullptr, GX_CAL_SABBREVMONTHNAME1 + 2, u"M\u00e4r"},
      {"de_DE.ISO-8859-1", nullptr, GX_CAL_SDAYNAME1 + 6, u"Sonntag"},
      {"de_DE.ISO-8859-1", nullptr, GX_CAL_SABBREVDAYNAME1, u"Mo"},
      {"de_DE.ISO-8859-1", nullptr, GX_CAL_SSHORTESTDAYNAME1 + 1, u"Di."},
      {nullptr, "de_DE.UTF-8", GX_CAL_SDAYNAME1 + 2, u"Mittwoch"},
      {"fr_FR.UTF-8", "de_DE.UTF-8", GX_CAL_SMONTHNAME1 + 7, u"ao\u00fbt"},
      // Stand-alone (nominative) month names.
      {"ru_RU.UTF-8", nullptr, GX_CAL_SMONTHNAME1, u"\u044f\u043d\u0432\u0430\u0440\u044c"},
      {"ru_RU.UTF-8", nullptr, GX_CAL_SABBREVMONTHNAME1 + 4, u"\u043c\u0430\u0439"},
      {"ru_RU.UTF-8", nullptr, GX_CAL_SDAYNAME1 + 2, u"\u0441\u0440\u0435\u0434\u0430"},
      // English of the C locale, also for a locale without data.
      {"C", nullptr, GX_CAL_SMONTHNAME1, u"January"},
      {"xx_XX.UTF-8", nullptr, GX_CAL_SMONTHNAME1, u"January"},
      {"C", nullptr, GX_CAL_SSHORTESTDAYNAME1 + 6, u"Su"},
      {"C", nullptr, GX_CAL_SERASTRING, u"AD"},
      {"C", nullptr, GX_CAL_SABBREVERASTRING, u"AD"},
      {"C", nullptr, GX_CAL_SCALNAME, u"Gregorian Calendar"},
      {"C", nullptr, GX_CAL_SMONTHNAME13, u""},
      {"C", nullptr, GX_CAL_SABBREVMONTHNAME13, u""},
      {"de_DE.UTF-8", nullptr, GX_CAL_SCALNAME, u"Gregorianischer Kalender"},
      {"de_DE.UTF-8", nullptr, GX_CAL_SERASTRING, u"n. Chr."},
  };
  for (const Case& c : cases) {
    ScopedEnv all("LC_ALL", c.lcAll);
    // Set for each case, even to null, so that a value from the caller's environment or the
    // previous case cannot influence the result.
    ScopedEnv time("LC_TIME", c.lcTime);
    char16_t buf[32] = {u'#'};
    EXPECT_EQ(gxGetCalendarInfo(c.type, buf, 32), 1) << c.lcAll << " " << c.type;
    EXPECT_EQ(std::u16string(buf), c.want) << (c.lcAll ? c.lcAll : c.lcTime) << " " << c.type;
  }
  // Types that are not names (formats, numbers) give 0 and an empty buffer.
  ScopedEnv all("LC_ALL", "C");
  for (int32_t type : {1, 3, 5, 6, 47, 48, 56, 58}) {
    char16_t buf[8] = {u'#'};
    EXPECT_EQ(gxGetCalendarInfo(type, buf, 8), 0) << type;
    EXPECT_EQ(buf[0], 0) << type;
  }
}

TEST(LocaleNames, NamesAreCutToTheBuffer) {
  ScopedEnv all("LC_ALL", "ru_RU.UTF-8");
  char16_t buf[24];
  // The size counts UTF-16 units, not bytes: 3 leaves two Cyrillic letters and the terminator.
  gxGetDayOfWeekStringIdx(3, buf, 3);
  EXPECT_EQ(std::u16string(buf), u"\u0441\u0440");
}

}  // namespace

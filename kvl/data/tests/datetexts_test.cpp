// Date, time and number texts: grouping, times of day in 12- and 24-hour
// settings, short dates of day numbers and of file times in a time zone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "data/datetexts.h"
#include "gxmemman/dates.h"

namespace {

// Declare it after the MRGCOUNTRY it points to: locals are destroyed in reverse order, so null
// replaces the pointer before that object goes.
struct CountryScope {
  explicit CountryScope(const MRGCOUNTRY& c) { mrgSetCountry(&c); }
  ~CountryScope() { mrgSetCountry(nullptr); }
};

// Grouping works in place, so the text is copied first; it may have at most 127 units, and size
// must not exceed 128.
std::u16string Grouped(const char16_t* text, int32_t size = 64) {
  GXCHAR b[128];
  std::char_traits<char16_t>::copy(b, text, std::char_traits<char16_t>::length(text) + 1);
  mrgGroupDigits(b, size);
  return b;
}

TEST(GroupDigits, IntegerPartOnly) {
  struct Case {
    const char16_t* in;
    std::u16string out;
  } cases[] = {
      {u"1234567.891", u"1,234,567.891"}, {u"123", u"123"},     {u"1234", u"1,234"},
      {u"-123", u"-123"},                 {u"-1234", u"-1,234"}, {u"1000000", u"1,000,000"},
      {u"", u""},                         {u".5", u".5"},       {u"12345.6789", u"12,345.6789"},
  };
  for (const Case& c : cases) EXPECT_EQ(Grouped(c.in), c.out);
  // Six units hold five characters and the terminator, so "1,234,567" ends after "1,234".
  EXPECT_EQ(Grouped(u"1234567", 6), u"1,234");  // cut to the buffer
  const std::u16string longText(100, u'9');
  EXPECT_EQ(Grouped(longText.c_str(), 128), longText);  // too long for the work area: ungrouped
  // Another decimal character and separator.
  MRGCOUNTRY de = mrgCountry();
  // The comma now ends the integer part, so the 5 after it stays ungrouped.
  de.decimal = u',';
  de.thousands = u'.';
  CountryScope scope(de);
  EXPECT_EQ(Grouped(u"1234567,5"), u"1.234.567,5");
}

std::u16string TimeOfDay(int32_t h, int32_t m) {
  GXCHAR b[16];
  mrgFormatTimeOfDay(b, h, m);
  return b;
}

TEST(TimeOfDay, TwelveAndTwentyFourHours) {
  EXPECT_EQ(TimeOfDay(0, 5), u"12:05AM");
  EXPECT_EQ(TimeOfDay(13, 5), u"1:05PM");
  EXPECT_EQ(TimeOfDay(12, 0), u"12:00PM");
  // A negative hour gives a single blank, not an empty text; a negative minute alone drops the
  // separator and minutes.
  EXPECT_EQ(TimeOfDay(-1, -1), u" ");
  EXPECT_EQ(TimeOfDay(9, -1), u"9AM");
  EXPECT_EQ(TimeOfDay(25, 30), u"1:30AM");  // hours modulo 24
  MRGCOUNTRY c = mrgCountry();
  c.hours24 = 1;
  c.leadingZero = 1;
  c.timeSeparator[0] = u'.';
  CountryScope scope(c);
  EXPECT_EQ(TimeOfDay(7, 5), u"07.05");
  EXPECT_EQ(TimeOfDay(23, 59), u"23.59");
}

TEST(DateTexts, DayNumbersAndLocalFileTimes) {
  GXCHAR b[32];
  mrgFormatDate(b, 32, gxGetJulian(12, 13, 2026));
  EXPECT_EQ(std::u16string(b), u"12/13/2026");
  // Day number 0 means no date and must clear the text left from the call before.
  mrgFormatDate(b, 32, 0);
  EXPECT_EQ(std::u16string(b), u"");
  mrgFormatDate(b, 5, gxGetJulian(1, 2, 2027));
  EXPECT_EQ(std::u16string(b), u"1/2/");
  // 2026-12-13 23:30 UTC is already the next day east of Greenwich.
  const uint64_t ticks = uint64_t(1797204600LL + 11644473600LL) * 10000000ULL;
  setenv("TZ", "UTC", 1);
  tzset();
  mrgFormatFileDate(b, 32, uint32_t(ticks), uint32_t(ticks >> 32));
  EXPECT_EQ(std::u16string(b), u"12/13/2026");
  mrgFormatFileTime(b, uint32_t(ticks), uint32_t(ticks >> 32));
  EXPECT_EQ(std::u16string(b), u"11:30PM");
  // POSIX zone offsets have the opposite sign: -2 is two hours ahead of UTC, so 23:30 becomes 1:30
  // the next day.
  setenv("TZ", "<PLUS2>-2", 1);
  tzset();
  mrgFormatFileDate(b, 32, uint32_t(ticks), uint32_t(ticks >> 32));
  EXPECT_EQ(std::u16string(b), u"12/14/2026");
  mrgFormatFileTime(b, uint32_t(ticks), uint32_t(ticks >> 32));
  EXPECT_EQ(std::u16string(b), u"1:30AM");
  // The zone belongs to the whole process, so later tests would inherit PLUS2 without this.
  setenv("TZ", "UTC", 1);
  tzset();
}

}  // namespace

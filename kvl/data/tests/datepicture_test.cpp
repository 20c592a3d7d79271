// Date and time pictures: the letter codes, quoting and side groups, the
// two reserved pictures, a fixed capacity and a growing result.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "doc/services.h"
#include "data/datefmt.h"
#include "gxmemman/pool.h"
#include "gxwin/country.h"

namespace {

// Tuesday 3 March 2009, 00:05:09 unless a case says otherwise.
const PICDATESTR kDate{3, 3, 109, 2};

std::u16string Picture(const char16_t* picture, PICTIMESTR time = {0, 5, 9}, int32_t capacity = 64,
                       int32_t allowAmPm = 1, PICDATESTR date = kDate) {
  GXCHAR buffer[64];
  buffer[0] = u'?';
  GXCHAR* out = buffer;
  EXPECT_EQ(objFormatDateTime(picture, &out, nullptr, nullptr, capacity, nullptr, &date, &time, allowAmPm), 0);
  EXPECT_EQ(out, buffer);
  return buffer;
}

TEST(DatePicture, Codes) {
  // Names come from the utility library in the C locale's English.
  setenv("LC_ALL", "C", 1);
  struct Case {
    const char16_t* picture;
    PICTIMESTR time;
    std::u16string text;
  } cases[] = {
      {u"", {0, 5, 9}, u""},
      {u"d/m/yy", {0, 5, 9}, u"3/3/09"},
      {u"dd.mm.yyyy", {0, 5, 9}, u"03.03.2009"},
      {u"yyy", {0, 5, 9}, u"09y"},
      {u"y", {0, 5, 9}, u"y"},
      {u"dddd d", {0, 5, 9}, u"Tuesday 3"},
      {u"ddd, mmm d", {0, 5, 9}, u"Tue, Mar 3"},
      {u"mmmm", {0, 5, 9}, u"March"},
      {u"Hh:MM am", {0, 5, 9}, u"12:05 am"},
      {u"hh:MM am", {0, 5, 9}, u"00:05 "},          // no AM/PM after a 24-hour code
      {u"H:MM:SS PM", {13, 5, 9}, u"1:05:09 PM"},
      {u"h:M:S", {13, 5, 9}, u"13:5:9"},
      {u"AM", {15, 0, 0}, u"PM"},                    // no hour code yet: allowed by the caller
      {u"H Pm", {9, 0, 0}, u"9 am"},                 // lower case unless the M is upper case
      {u"Ax ap", {9, 0, 0}, u"Ax ap"},            // a and p without M are copied
      {u"'dd' \"mm\\\"\" \\d", {0, 5, 9}, u"dd mm\" d"},
      {u"[x]dd{y}", {0, 5, 9}, u"03"},
      {u"dd\\", {0, 5, 9}, u"03"},
      {u"'open", {0, 5, 9}, u"open"},
      {u"ddddd", {0, 5, 9}, u"Tuesday3"},            // a fifth letter starts a new code
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.picture, c.picture + std::char_traits<char16_t>::length(c.picture)));
    EXPECT_EQ(Picture(c.picture, c.time), c.text);
  }
  EXPECT_EQ(Picture(u"AM", {15, 0, 0}, 64, 0), u"");  // not allowed before an hour code
}

TEST(DatePicture, ReservedPicturesAndCapacity) {
  setenv("LC_ALL", "C", 1);
  EXPECT_EQ(Picture(u"autodate_short"), u"3/3/2009");
  EXPECT_EQ(Picture(u"autodate_long"), u"March 3, 2009");
  EXPECT_EQ(Picture(u"Autodate_long"), u"Auto3ate_long");  // the names match exactly
  EXPECT_EQ(Picture(u"yyyy-mm", {0, 5, 9}, 5), u"2009");
  EXPECT_EQ(Picture(u"dd", {0, 5, 9}, 1), u"");
}

// The reserved pictures follow the country's date forms: each flag of the
// short and the long date, both orders, separators holding date letters
// quoted, and a long form cut at 40 characters.
TEST(DatePicture, ReservedPicturesFollowTheCountrysDateForms) {
  setenv("LC_ALL", "C", 1);
  auto copy = [](GXCHAR* to, const char16_t* from) {
    for (int32_t i = 0; (to[i] = from[i]) != 0; ++i) {
    }
  };
  const std::u16string dashes38(38, u'-');
  struct Case {
    uint16_t flags;
    char16_t shortSeparator;
    const char16_t* long1;
    const char16_t* long2;
    std::u16string shortText, longText;
  } cases[] = {
      {0x0020 | 0x0800 | 0x1000, u'/', u" ", u", ", u"3/3/2009", u"March 3, 2009"},
      {0x0002 | 0x0008 | 0x0010 | 0x4000 | 0x0040 | 0x0400, u'.', u" ", u" ", u"03.03.09", u"03 Mar 09"},
      {0x0004 | 0x0020 | 0x8000 | 0x0200 | 0x1000, u'-', u"-", u"-", u"2009-3-3", u"2009-03-3"},
      // 0x0800 wins over 0x0400; without either of the three the month is a number.
      {0x0C00 | 0x1000, u'/', u" ", u", ", u"3/3/09", u"March 3, 2009"},
      {0x4000 | 0x1000, u'/', u" de ", u" de ", u"3/3/09", u"3 de 3 de 2009"},
      // A long form past 40 characters is cut there: the month and 36 dashes.
      {0x0800, u'/', dashes38.c_str(), u", ", u"3/3/09", u"March" + std::u16string(36, u'-')},
  };
  for (const Case& c : cases) {
    GXCOUNTRYDATES country{};
    country.flags = c.flags;
    country.shortSeparator = c.shortSeparator;
    copy(country.longSeparator1, c.long1);
    copy(country.longSeparator2, c.long2);
    gxSetCountryDates(&country);
    EXPECT_EQ(Picture(u"autodate_short"), c.shortText) << std::hex << c.flags;
    EXPECT_EQ(Picture(u"autodate_long"), c.longText) << std::hex << c.flags;
  }
  gxSetCountryDates(nullptr);
  EXPECT_EQ(Picture(u"autodate_long"), u"March 3, 2009");
}

TEST(DatePicture, StrChrFindsTheFirstOccurrence) {
  const GXCHAR text[] = u"a[b]a";
  EXPECT_EQ(objStrChr(text, u'a'), text);
  EXPECT_EQ(objStrChr(text, u']'), text + 3);
  EXPECT_EQ(objStrChr(text, u'z'), nullptr);
  EXPECT_EQ(objStrChr(text, 0), text + 5);
  EXPECT_EQ(objStrChr(nullptr, u'a'), nullptr);
}

TEST(DatePicture, GrowingResultAndSideTexts) {
  GXPOOL* pool = vpCreatePool(0, 0, 4096, 1024, 1);
  const PICTIMESTR time{0, 5, 9};
  GXCHAR* out = nullptr;
  GXCHAR *braced = nullptr, *bracketed = nullptr;
  // Long enough to grow the result several times.
  std::u16string picture = u"[first][x]{y}";
  for (int i = 0; i < 30; ++i) picture += u"dd-";
  ASSERT_EQ(objFormatDateTime(picture.c_str(), &out, &braced, &bracketed, 0, pool, &kDate, &time, 1), 0);
  ASSERT_NE(out, nullptr);
  std::u16string expected;
  for (int i = 0; i < 30; ++i) expected += u"03-";
  EXPECT_EQ(std::u16string(out), expected);
  ASSERT_NE(braced, nullptr);
  ASSERT_NE(bracketed, nullptr);
  EXPECT_EQ(std::u16string(braced), u"y");
  EXPECT_EQ(std::u16string(bracketed), u"x");  // the later group replaces the earlier
  vmFree(braced);
  vmFree(bracketed);
  vmFree(out);
  out = nullptr;
  ASSERT_EQ(objFormatDateTime(u"", &out, nullptr, nullptr, 0, pool, &kDate, &time, 1), 0);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out[0], 0);
  vmFree(out);
  vpFreePool(pool);
}

}  // namespace

namespace {

// The formatter's module state: made at start with its instance, an error
// and its detail replaced by the next error, the detail read only for the
// error in force, made again empty, gone after the free.
TEST(DateFmtState, ErrorsAndTheirDetailFollowTheLastError) {
  objDateFmtFree();
  EXPECT_EQ(objDateFmtSetError(1, "x", 1), 0);  // no state: nothing kept
  EXPECT_EQ(objDateFmtLastError(), 0);
  int32_t instanceMark = 0;
  const HINSTANCE instance = reinterpret_cast<HINSTANCE>(&instanceMark);
  ASSERT_EQ(objDateFmtInit(instance), 0);
  EXPECT_EQ(objDateFmtNoop(), 0);
  EXPECT_EQ(objDateFmtInstance(), instance);
  EXPECT_EQ(objDateFmtLastError(), 0);
  char out[8] = {};
  const struct {
    int32_t code;
    const char* detail;  // null: none
    uint16_t length;
    int32_t asked, capacity;
    int32_t copied;
    const char* read;
  } steps[] = {
      {OBJ_DATEFMT_NOMEMORY, "abc", 3, OBJ_DATEFMT_NOMEMORY, 8, 3, "abc"},
      {OBJ_DATEFMT_NOMEMORY, "abc", 3, 2, 8, 0, ""},               // another code: nothing
      {OBJ_DATEFMT_NOMEMORY, "abcdef", 6, OBJ_DATEFMT_NOMEMORY, 4, 4, "abcd"},  // cut to the capacity
      {5, nullptr, 3, 5, 8, 0, ""},                                // no detail
      {6, "zz", 0, 6, 8, 0, ""},                                   // a zero length: none
      {7, "q", 1, 7, 0, 0, ""},                                    // no room
  };
  for (const auto& s : steps) {
    EXPECT_EQ(objDateFmtSetError(s.code, s.detail, s.length), 0);
    EXPECT_EQ(objDateFmtLastError(), s.code);
    std::memset(out, 0, sizeof out);
    EXPECT_EQ(objDateFmtErrorDetail(s.asked, out, s.capacity), s.copied) << s.code << " " << s.asked;
    EXPECT_STREQ(out, s.read) << s.code;
  }
  EXPECT_EQ(objDateFmtErrorDetail(7, nullptr, 8), 0);
  // Made again: an empty state with the new instance; the old detail goes.
  ASSERT_EQ(objDateFmtInit(nullptr), 0);
  EXPECT_EQ(objDateFmtLastError(), 0);
  EXPECT_EQ(objDateFmtInstance(), HINSTANCE());
  objDateFmtFree();
  EXPECT_EQ(objDateFmtLastError(), 0);
  objDateFmtFree();
}

}  // namespace

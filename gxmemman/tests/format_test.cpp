#include "gxmemman/format.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "kvos/utf.h"

namespace {

std::u16string W(const std::string& s) { return kvos::ToUtf16(s); }

struct Case {
  std::u16string got;
  std::u16string want;
};

TEST(Format, DialectTable) {
  const char16_t* nul = nullptr;
  const Case cases[] = {
      // Wide strings, widths, precisions, alignment.
      {gxFormat(u"%s", u"abc"), u"abc"},
      {gxFormat(u"[%-10s]", u"left"), u"[left      ]"},
      {gxFormat(u"[%10s]", u"right"), u"[     right]"},
      {gxFormat(u"[%.2s]", u"abcdef"), u"[ab]"},
      {gxFormat(u"[%.*s]", 3, u"abcdef"), u"[abc]"},
      {gxFormat(u"[%*s]", -4, u"x"), u"[x   ]"},
      {gxFormat(u"%ls|%ws", u"l", u"w"), u"l|w"},
      {gxFormat(u"%s", nul), u"(null)"},
      {gxFormat(u"%s %s: %s", u"E:", u"disc", u"\u00e9t\u00e9 \U0001F600"),
       u"E: disc: \u00e9t\u00e9 \U0001F600"},
      // Characters and per-cent signs.
      {gxFormat(u"%c%c", u'A', u'\u20ac'), u"A\u20ac"},
      {gxFormat(u"[%3c]", u'x'), u"[  x]"},
      {gxFormat(u"%c", 0x1F600), u"\U0001F600"},
      {gxFormat(u"100%%"), u"100%"},
      // 32-bit integers: "l" is 32-bit, never 64.
      {gxFormat(u"%d %ld %i", -1, INT32_MIN, 7), u"-1 -2147483648 7"},
      {gxFormat(u"%lu %u", uint32_t{0xFFFFFFFF}, 0u), u"4294967295 0"},
      {gxFormat(u"%lx %x %X", 0xDEADBEEFu, 255u, 255u), u"deadbeef ff FF"},
      {gxFormat(u"%I32d", -5), u"-5"},
      // 64-bit integers.
      {gxFormat(u"%I64u", uint64_t{18446744073709551615u}), u"18446744073709551615"},
      {gxFormat(u"%I64d", INT64_MIN), u"-9223372036854775808"},
      {gxFormat(u"%lld|%llx", int64_t{-2}, uint64_t{0x1234567890}), u"-2|1234567890"},
      {gxFormat(u"binarydata%07d", 12), u"binarydata0000012"},
      // Formats quoted for version and colour texts.
      {gxFormat(u"%2.2u.%2.2u", 1u, 5u), u"01.05"},
      {gxFormat(u"%5.5X", 0xABCu), u"00ABC"},
      {gxFormat(u"%04X", 0x2Au), u"002A"},
      {gxFormat(u"%07d", -42), u"-000042"},
      {gxFormat(u"%02x%02x%02x", 1u, 0xABu, 0u), u"01ab00"},
      {gxFormat(u"0x%X", 48879u), u"0xBEEF"},
      {gxFormat(u"%d:%02d:%02d", 9, 5, 0), u"9:05:00"},
      {gxFormat(u"%06lx", 0xBEEFu), u"00beef"},
      // Smaller integers are cut to their width.
      {gxFormat(u"%hd %hu %hhx", 0x18000, 0x18000, 0x1FF), u"-32768 32768 ff"},
      // Doubles as printf prints them in the C locale.
      {gxFormat(u"%lf", 2.5), u"2.500000"},
      {gxFormat(u"%.02f", 3.14159), u"3.14"},
      {gxFormat(u"%.*lf", 1, 0.25), u"0.2"},
      {gxFormat(u"%g|%G", 1e-5, 1e20), u"1e-05|1E+20"},
      {gxFormat(u"[%8.3f]", -1.0), u"[  -1.000]"},
      // Nothing to format.
      {gxFormat(u""), u""},
      {gxFormat(nullptr), u""},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(kvos::ToUtf8(cases[i].got), kvos::ToUtf8(cases[i].want));
  }
}

// Every combination of flags, width and precision over the integer
// conversions, compared with glibc on the same arguments ("%ld" here is
// "%d" there, "%I64" is "%ll").
TEST(Format, IntegersMatchPrintf) {
  const char* flagSets[] = {"", "-", "+", " ", "#", "0", "-0", "+0", "#0", "- "};
  const char* widths[] = {"", "1", "5", "12"};
  const char* precs[] = {"", ".0", ".1", ".3", ".10"};
  const char convs[] = {'d', 'i', 'u', 'x', 'X', 'o'};
  const int32_t values32[] = {0, 1, -1, 42, -42, 255, INT32_MAX, INT32_MIN, 0x7FFF};
  const int64_t values64[] = {0, 1, -1, INT64_MAX, INT64_MIN, int64_t{1} << 40, -(int64_t{1} << 33)};
  char narrow[64];
  char want[128];
  int checked = 0;
  for (const char* f : flagSets) {
    for (const char* w : widths) {
      for (const char* pr : precs) {
        for (char c : convs) {
          for (const char* len : {"", "l", "I64", "ll"}) {
            const bool is64 = std::string(len) == "I64" || std::string(len) == "ll";
            std::snprintf(narrow, sizeof narrow, "%%%s%s%s%s%c", f, w, pr, is64 ? "ll" : "", c);
            const std::u16string wide =
                W(std::string("%") + f + w + pr + len + c);
            if (is64) {
              for (int64_t v : values64) {
                std::snprintf(want, sizeof want, narrow, v);
                ASSERT_EQ(kvos::ToUtf8(gxFormat(wide.c_str(), v)), want) << narrow << " " << v;
                ++checked;
              }
            } else {
              for (int32_t v : values32) {
                std::snprintf(want, sizeof want, narrow, v);
                ASSERT_EQ(kvos::ToUtf8(gxFormat(wide.c_str(), v)), want) << narrow << " " << v;
                ++checked;
              }
            }
          }
        }
      }
    }
  }
  EXPECT_GT(checked, 0);
}

TEST(Format, DoublesMatchPrintf) {
  const char* formats[] = {"%f", "%.0f", "%.3f", "%10.2f", "%-10.1f|", "%+f", "% f", "%010.3f",
                         "%#.0f", "%e", "%.2E", "%g", "%.3g", "%#g", "%G", "%a"};
  const double values[] = {0.0, -0.0, 1.0, -2.5, 0.125, 1e-7, 123456789.987, 1e300, -1e-300};
  char want[512];
  for (const char* s : formats) {
    for (double v : values) {
      std::snprintf(want, sizeof want, s, v);
      EXPECT_EQ(kvos::ToUtf8(gxFormat(W(s).c_str(), v)), want) << s << " " << v;
    }
  }
  // Star width and precision on doubles, and the 'l' spelling.
  std::snprintf(want, sizeof want, "%*.*f", 12, 4, 3.14159265);
  EXPECT_EQ(kvos::ToUtf8(gxFormat(u"%*.*lf", 12, 4, 3.14159265)), want);
}

// The buffer is never overrun; the result is the full length, so a caller
// sees truncation as a result >= size.
TEST(Format, BoundedOutputReportsTruncation) {
  const std::u16string full = u"id=12345 name=label";
  for (int32_t size = 0; size <= static_cast<int32_t>(full.size()) + 2; ++size) {
    SCOPED_TRACE(size);
    std::vector<char16_t> buf(static_cast<size_t>(size) + 4, u'#');
    const int32_t n = gxSnprintf(buf.data(), size, u"id=%d name=%s", 12345, u"label");
    EXPECT_EQ(n, static_cast<int32_t>(full.size()));
    if (size > 0) {
      const size_t kept = std::min(full.size(), static_cast<size_t>(size - 1));
      EXPECT_EQ(std::u16string(buf.data()), full.substr(0, kept));
    }
    for (size_t i = static_cast<size_t>(size); i < buf.size(); ++i) EXPECT_EQ(buf[i], u'#');
  }
  // Size 0 with no buffer measures.
  EXPECT_EQ(gxSnprintf(nullptr, 0, u"%s-%d", u"ab", 7), 4);
  // A huge width is counted, not written past the end.
  char16_t small[8];
  EXPECT_EQ(gxSnprintf(small, 8, u"%100000d", 1), 100000);
  EXPECT_EQ(std::u16string(small), u"       ");
  // Bad arguments.
  EXPECT_EQ(gxSnprintf(small, -1, u"x"), -1);
  EXPECT_EQ(gxSnprintf(small, 8, nullptr), -1);
  EXPECT_EQ(small[0], 0);
}

// Widths and precisions written in the format are capped as '*' ones are
// (2^24 units), however many digits they have.
TEST(Format, WidthsAndPrecisionsAreCapped) {
  constexpr int32_t kCap = 1 << 24;
  EXPECT_EQ(gxSnprintf(nullptr, 0, u"%*d", 160000000, 7), kCap);
  EXPECT_EQ(gxSnprintf(nullptr, 0, u"%160000000d", 7), kCap);
  EXPECT_EQ(gxSnprintf(nullptr, 0, u"%99999999999999999999s", u"x"), kCap);
  EXPECT_EQ(gxSnprintf(nullptr, 0, u"%.160000000d", 7), kCap);
  EXPECT_EQ(gxSnprintf(nullptr, 0, u"%16777215d", 7), kCap - 1);  // below the cap: as written
}

TEST(Format, TruncationKeepsSurrogatePairsWhole) {
  char16_t buf[4];
  // "ab" + U+1F600 needs 4 units; with room for 3 the pair is dropped whole.
  EXPECT_EQ(gxSnprintf(buf, 4, u"ab%s", u"\U0001F600"), 4);
  EXPECT_EQ(std::u16string(buf), u"ab");
  char16_t buf5[5];
  EXPECT_EQ(gxSnprintf(buf5, 5, u"ab%s", u"\U0001F600"), 4);
  EXPECT_EQ(std::u16string(buf5), u"ab\U0001F600");
}

// A conversion outside the dialect (%n above all) reads no argument and
// writes nothing through one: the rest of the format is plain text.
TEST(Format, UnknownConversionsStopFormatting) {
  int target = 7;
  const Case cases[] = {
      {gxFormat(u"a%db%nc%d", 1, &target, 2), u"a1b%nc%d"},
      {gxFormat(u"%p %s", &target, u"x"), u"%p %s"},
      {gxFormat(u"%hs|%S|%Lf", "narrow", "n", 1.0), u"%hs|%S|%Lf"},
      {gxFormat(u"end%"), u"end%"},
      {gxFormat(u"%5%"), u"%5%"},
      {gxFormat(u"%q%d", 3), u"%q%d"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(kvos::ToUtf8(cases[i].got), kvos::ToUtf8(cases[i].want));
  }
  EXPECT_EQ(target, 7);
}

TEST(Format, CheckFormatAgainstSuppliedArguments) {
  struct {
    const char16_t* fmt;
    const char* kinds;
    BOOL ok;
  } cases[] = {
      {u"Copy %d of %d", "ii", 1},
      {u"Copy %d", "ii", 1},           // fewer conversions than arguments
      {u"no conversions 100%%", "", 1},
      {u"%d %d %d", "ii", 0},           // one argument too many
      {u"Copy %s of %d", "ii", 0},      // a string where an integer is passed
      {u"%n", "i", 0},
      {u"%p", "i", 0},
      {u"%*d", "ii", 1},                // the width takes an argument
      {u"%*d", "i", 0},
      {u"%I64u %lf %ls %c", "lfsi", 1},
      {u"%lld", "i", 0},                // 64-bit conversion, 32-bit argument
      {u"%ld %lx", "ii", 1},            // "l" is 32-bit
      {u"abc%", "", 0},
      {nullptr, "", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(gxCheckFormat(c.fmt, c.kinds), c.ok)
        << (c.fmt ? kvos::ToUtf8(c.fmt) : "(null)") << " with " << c.kinds;
  }
}

}  // namespace

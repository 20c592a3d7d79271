#include "kvos/codepage.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

class AnsiCodePage : public ::testing::Test {
 protected:
  void TearDown() override { kvos::SetAnsiCodePage(1252); }
};

TEST_F(AnsiCodePage, DefaultIsWindows1252) {
  EXPECT_EQ(kvos::AnsiCodePage(), 1252u);
  EXPECT_EQ(kvos::ToAnsi(u"\u20ac\u2019\u00ff"), "\x80\x92\xff");
  EXPECT_EQ(kvos::FromAnsi("\x80\x92\xff"), u"\u20ac\u2019\u00ff");
  EXPECT_FALSE(kvos::IsAnsiLeadByte(0x93));
}

TEST_F(AnsiCodePage, BadInputIsReplaced) {
  EXPECT_EQ(kvos::ToAnsi(u"a\U0001F600b"), "a?b");       // a pair is one character
  EXPECT_EQ(kvos::ToAnsi(std::u16string(u"x\xD800y")), "x?y");  // lone surrogate
  ASSERT_TRUE(kvos::SetAnsiCodePage(932));
  EXPECT_EQ(kvos::FromAnsi("a\x93"), u"a\uFFFD");  // character cut at the end
  EXPECT_EQ(kvos::AnsiPrefix("a\x93\xfa" "b", 2), 1u);
  EXPECT_EQ(kvos::AnsiPrefix("a\x93\xfa" "b", 3), 3u);
  ASSERT_TRUE(kvos::SetAnsiCodePage(65001));
  EXPECT_EQ(kvos::AnsiPrefix("\xc3\xa9\xc3\xa9", 3), 2u);
}

// GB18030 writes the characters outside its two-byte set in four bytes
// (lead, digit, lead, digit): each is one character (outside the BMP one
// surrogate pair), never two pairs, and a prefix never cuts one.
TEST_F(AnsiCodePage, Gb18030FourByteCharactersAreOneCharacter) {
  ASSERT_TRUE(kvos::SetAnsiCodePage(54936));
  const std::pair<std::string, size_t> lengths[] = {
      {"\x81\x30\x89\x37", 4},  // U+00DE
      {"\x95\x32\x82\x36", 4},  // U+20000
      {"\xB0\xA1\x81", 2},       // a pair
      {"a\x81", 1},
      {"\x81\x30\x89", 3},       // cut by the end: the bytes there are
      {"\x81\x30", 2},
      {"\x81\x30\x41\x30", 2},  // no lead byte third: not the four-byte form
      {"\x81", 1},
      {"", 0},
  };
  for (const auto& [bytes, n] : lengths) EXPECT_EQ(kvos::AnsiCharBytes(bytes), n) << bytes;
  const std::string text = "a\x81\x30\x89\x37\xB0\xA1\x95\x32\x82\x36";
  EXPECT_EQ(kvos::FromAnsi(text), u"a\u00de\u554a\U00020000");
  EXPECT_EQ(kvos::ToAnsi(u"a\u00de\u554a\U00020000"), text);
  // Prefixes end between characters.
  const std::pair<size_t, size_t> prefixes[] = {{1, 1}, {2, 1}, {4, 1}, {5, 5}, {6, 5}, {7, 7}, {10, 7}, {11, 11}};
  for (const auto& [most, n] : prefixes) EXPECT_EQ(kvos::AnsiPrefix(text, most), n) << most;
  // Other double-byte pages have no four-byte form.
  ASSERT_TRUE(kvos::SetAnsiCodePage(936));
  EXPECT_EQ(kvos::AnsiCharBytes("\x81\x30\x89\x37"), 2u);
}

TEST_F(AnsiCodePage, UnknownPageKeepsTheCurrentOne) {
  EXPECT_FALSE(kvos::SetAnsiCodePage(4242));
  EXPECT_EQ(kvos::AnsiCodePage(), 1252u);
}

// The code page follows the user's locale: the character set of the locale
// the environment names (LC_ALL before LC_CTYPE before LANG), also when the
// system lacks that locale; the C locale's ASCII reads as UTF-8, and so
// does a set without a number (a mistyped name among them).
TEST_F(AnsiCodePage, TakenFromTheLocale) {
  struct Saved {
    const char* name;
    std::string value;
    bool set;
  } saved[] = {{"LC_ALL", "", false}, {"LC_CTYPE", "", false}, {"LANG", "", false}};
  for (Saved& s : saved)
    if (const char* v = std::getenv(s.name)) s.value = v, s.set = true;
  struct Case {
    const char* all;
    const char* ctype;
    const char* lang;
    uint32_t page;
  } cases[] = {
      {"C.UTF-8", nullptr, nullptr, 65001},
      {nullptr, nullptr, "C.UTF-8", 65001},
      {nullptr, "C.UTF-8", "xx_YY.ISO-8859-15", 65001},
      {"C", nullptr, nullptr, 65001},
      {"POSIX", nullptr, nullptr, 65001},
      // Locales the system may well lack: their set is read from the name.
      {"xx_YY.ISO-8859-15@euro", nullptr, nullptr, 28605},
      {nullptr, nullptr, "xx_YY.KOI8-R", 20866},
      {nullptr, "xx_YY.CP1250", "C.UTF-8", 1250},
      {"xx_YY.utf8", nullptr, nullptr, 65001},
      {"xx_YY.NO-SUCH-SET", nullptr, nullptr, 65001},
      {nullptr, nullptr, "en_US.UFT-8", 65001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.all ? c.all : "-") + " " + (c.ctype ? c.ctype : "-") + " " + (c.lang ? c.lang : "-"));
    ASSERT_TRUE(kvos::SetAnsiCodePage(1252));
    for (const auto& [name, value] : {std::pair{"LC_ALL", c.all}, {"LC_CTYPE", c.ctype}, {"LANG", c.lang}}) {
      if (value) setenv(name, value, 1);
      else unsetenv(name);
    }
    EXPECT_EQ(kvos::UseLocaleCodePage(), c.page);
    EXPECT_EQ(kvos::AnsiCodePage(), c.page);
  }
  for (const Saved& s : saved) {
    if (s.set) setenv(s.name, s.value.c_str(), 1);
    else unsetenv(s.name);
  }
  // The text of the page taken: UTF-8 from a UTF-8 locale.
  setenv("LC_ALL", "C.UTF-8", 1);
  kvos::UseLocaleCodePage();
  EXPECT_EQ(kvos::FromAnsi("\xc3\xa9\xe2\x82\xac"), u"\u00e9\u20ac");
  if (saved[0].set) setenv("LC_ALL", saved[0].value.c_str(), 1);
  else unsetenv("LC_ALL");
}

// Under UTF-8, 8-bit text written on a system of another page (older
// documents) is read as Windows-1252 instead of becoming U+FFFD; UTF-8
// text stays UTF-8.
TEST_F(AnsiCodePage, TextThatIsNotUtf8IsReadAsWindows1252UnderUtf8) {
  ASSERT_TRUE(kvos::SetAnsiCodePage(65001));
  const std::pair<std::string, std::u16string> cases[] = {
      {"\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", u"\u00e9t\u00e9 \u20ac \U0001F600"},
      {"\xe9t\xe9 \x80\x92", u"\u00e9t\u00e9 \u20ac\u2019"},
      {"\xe9", u"\u00e9"},                                // one byte of a byte-by-byte reader
      {"a\xc3", u"a\u00c3"},                               // a cut sequence is not UTF-8
      {"\xc0\xaf", u"\u00c0\u00af"},                       // nor an overlong one
      {"\xed\xa0\x80", u"\u00ed\u00a0\u20ac"},            // nor a surrogate
      {"\x81\x8d\xff", u"\u0081\u008d\u00ff"},             // bytes 1252 leaves undefined
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(kvos::FromAnsi(bytes), text) << bytes;
}

TEST_F(AnsiCodePage, CharsetNamesGiveTheirNumbers) {
  const std::pair<const char*, uint32_t> cases[] = {
      {"UTF-8", 65001},       {"utf8", 65001},        {"ANSI_X3.4-1968", 65001}, {"ISO-8859-1", 28591},
      {"ISO-8859-15", 28605}, {"iso885915", 28605},   {"KOI8-R", 20866},         {"EUC-JP", 20932},
      {"SHIFT_JIS", 932},     {"GB18030", 54936},     {"BIG5", 950},             {"CP1251", 1251},
      {"WINDOWS-1250", 1250}, {"TIS-620", 874},       {"", 0},                   {"EBCDIC-XY", 0},
  };
  for (const auto& [name, number] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(kvos::CodePageOfCharset(name), number);
    // Every number given has a converter.
    if (number) { EXPECT_TRUE(kvos::SetAnsiCodePage(number)); }
  }
}

}  // namespace

namespace {

// Text of a named character set to UTF-8, longer than one conversion
// buffer so the output is taken in pieces; an unknown set or bytes that are
// no text in the set give false and nothing.
TEST(CharsetToUtf8, ConvertsWholeTextOrNothing) {
  std::string out;
  const std::string latin(10000, '\xE6');
  ASSERT_TRUE(kvos::CharsetToUtf8(latin, "ISO-8859-1", &out));
  std::string expected;
  for (int i = 0; i < 10000; ++i) expected += "\xC3\xA6";
  EXPECT_EQ(out, expected);
  EXPECT_TRUE(kvos::CharsetToUtf8("", "ISO-8859-1", &out));
  EXPECT_EQ(out, "");
  EXPECT_FALSE(kvos::CharsetToUtf8("abc", "x-no-such-set", &out));
  EXPECT_EQ(out, "");
  EXPECT_FALSE(kvos::CharsetToUtf8("ab\x81", "WINDOWS-1252", &out));  // 0x81 is no character there
  EXPECT_EQ(out, "");
  EXPECT_FALSE(kvos::CharsetToUtf8("ab\x82", "SHIFT_JIS", &out));  // a lead byte cut off by the end
  EXPECT_EQ(out, "");
}

}  // namespace

namespace {

// Whether iconv takes the whole text as UTF-8 (it refuses overlong forms,
// surrogates, code points past U+10FFFF and cut sequences).
bool IconvTakesUtf8(const std::string& s) {
  iconv_t cd = iconv_open("UTF-16LE", "UTF-8");
  if (cd == iconv_t(-1)) return false;
  std::string in = s;
  std::string out(s.size() * 4 + 8, '\0');
  char* ip = in.data();
  char* op = out.data();
  size_t il = in.size(), ol = out.size();
  const size_t r = iconv(cd, &ip, &il, &op, &ol);
  iconv_close(cd);
  return r != size_t(-1) && il == 0;
}

}  // namespace

// UTF-8 checked against iconv: cases at every offset of the wide ASCII
// steps (a bad or cut sequence right before, inside or after a long ASCII
// run), then random texts of long ASCII runs and sequences good and bad.
// Fixed seeds, then a fresh one each run (printed; keep one that fails as
// fixed).
TEST(Utf8Check, AgreesWithIconv) {
  const std::vector<std::string> pieces = {
      "\xC3\xA9",         "\xE2\x82\xAC",     "\xF0\x9F\x98\x80", "\xC3",     "\xE2\x82", "\xF0\x9F\x98",
      "\x80",             "\xBF",             "\xC0\xAF",         "\xE0\x80\xAF", "\xED\xA0\x80",
      "\xF4\x90\x80\x80", "\xF8\x88\x80\x80\x80", "\xFF",         "\xC3\x28", "\xE2\x28\xA1"};
  for (size_t k = 0; k < pieces.size(); ++k)
    for (size_t before : {0, 1, 7, 8, 15, 16, 31, 32, 33, 63, 64, 100})
      for (size_t after : {0, 1, 8, 31, 32, 40}) {
        const std::string s = std::string(before, 'a') + pieces[k] + std::string(after, 'b');
        ASSERT_EQ(kvos::IsUtf8(s), IconvTakesUtf8(s)) << "piece " << k << " after " << before << " bytes";
      }
  std::vector<uint32_t> seeds = {54, 20261216};
  seeds.push_back(std::random_device{}());
  std::printf("fresh seed %u\n", seeds.back());
  for (const uint32_t seed : seeds) {
    std::mt19937 random(seed);
    for (int round = 0; round < 2000; ++round) {
      std::string s;
      for (int n = int(random() % 8); n > 0; --n) {
        s += std::string(random() % 80, char('a' + random() % 26));
        if (random() % 4) s += pieces[random() % 3];               // good characters, mostly
        else s += pieces[random() % pieces.size()];                // any piece
        if (random() % 16 == 0) s += char(0x80 + random() % 128);  // a stray byte
      }
      ASSERT_EQ(kvos::IsUtf8(s), IconvTakesUtf8(s)) << "seed " << seed << " round " << round;
    }
  }
}

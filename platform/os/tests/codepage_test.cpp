#include "kvos/codepage.h"

#include <gtest/gtest.h>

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

TEST_F(AnsiCodePage, UnknownPageKeepsTheCurrentOne) {
  EXPECT_FALSE(kvos::SetAnsiCodePage(4242));
  EXPECT_EQ(kvos::AnsiCodePage(), 1252u);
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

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

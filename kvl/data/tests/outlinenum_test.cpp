// Roman numerals and the outline markers of the sixteen levels.
#include <gtest/gtest.h>

#include <string>

#include "doc/services.h"

namespace {

// Gives the numeral, or "(no room)" when the call returns 0, so a refused value can't be mistaken
// for the empty numeral that 0 and negative values give. The buffer holds 64 units, so capacity
// must not exceed 64.
std::u16string Roman(int32_t v, int32_t capacity = 64) {
  GXCHAR b[64] = {};
  return txtRomanNumeral(v, b, capacity) ? std::u16string(b) : u"(no room)";
}

TEST(RomanNumeral, SubtractivePairsAndRoom) {
  struct Case {
    int32_t value;
    std::u16string text;
  } cases[] = {{0, u""},      {1, u"I"},          {4, u"IV"},        {9, u"IX"},       {14, u"XIV"},
               {40, u"XL"},   {90, u"XC"},        {400, u"CD"},      {900, u"CM"},     {1994, u"MCMXCIV"},
               {3888, u"MMMDCCCLXXXVIII"},        {5000, u"MMMMM"},  {-3, u""}};
  for (const Case& c : cases) EXPECT_EQ(Roman(c.value), c.text) << c.value;
  // "VIII" and its terminator need five units.
  EXPECT_EQ(Roman(8, 5), u"VIII");
  EXPECT_EQ(Roman(8, 4), u"(no room)");
  GXCHAR b[2] = {u'x', u'x'};
  // Capacity 1 holds the terminator alone, so even "I" is refused.
  EXPECT_EQ(txtRomanNumeral(1, b, 1), 0);
}

// The '?' shows up in the result if the call writes nothing, so levels 0 and 17 pass only when an
// empty text is really written. length must not exceed 80.
std::u16string Marker(int32_t level, int32_t value, int32_t length = 80) {
  GXCHAR b[80];
  b[0] = u'?';
  txtFormatOutlineNumber(level, value, b, length);
  return b;
}

TEST(OutlineMarker, EachLevelsForm) {
  // Letters repeat every 26 values: 27 gives A again, and 0 steps back to z.
  struct Case {
    int32_t level, value;
    std::u16string text;
  } cases[] = {
      {1, 4, u"IV"},   {2, 1, u"A"},    {2, 27, u"A"},   {2, 26, u"Z"},    {3, 12, u"12."},
      {4, 3, u"c)"},   {5, 7, u"(7)"},  {6, 2, u"(b)"},  {7, 9, u"(ix)"},  {8, 5, u"5."},
      {9, 1, u"a)"},   {10, 2, u"(2)"}, {11, 3, u"(c)"}, {12, 4, u"(iv)"}, {13, 6, u"6."},
      {14, 26, u"z)"}, {15, 0, u"(0)"}, {16, 0, u"(z)"}, {0, 1, u""},      {17, 1, u""},
  };
  for (const Case& c : cases) EXPECT_EQ(Marker(c.level, c.value), c.text) << c.level << " " << c.value;
  EXPECT_EQ(Marker(7, 8, 4), u"(vi");  // cut to length - 1
}

}  // namespace

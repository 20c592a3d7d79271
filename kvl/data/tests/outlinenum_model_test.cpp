// Roman numerals and outline markers against a plain model over seeded
// random values, the extremes of the value range included.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <string>

#include "doc/services.h"

namespace {

// Roman numerals digit by digit: as many M as thousands, then the
// hundreds, tens and units each from its own table.
std::u16string ModelRoman(int64_t v) {
  if (v <= 0) return u"";
  // Longer than any area the tests give: only its length matters.
  if (v / 1000 > 200) return std::u16string(201, u'M');
  static const char16_t* const kHundreds[] = {u"", u"C", u"CC", u"CCC", u"CD", u"D", u"DC", u"DCC", u"DCCC", u"CM"};
  static const char16_t* const kTens[] = {u"", u"X", u"XX", u"XXX", u"XL", u"L", u"LX", u"LXX", u"LXXX", u"XC"};
  static const char16_t* const kUnits[] = {u"", u"I", u"II", u"III", u"IV", u"V", u"VI", u"VII", u"VIII", u"IX"};
  return std::u16string(static_cast<size_t>(v / 1000), u'M') + kHundreds[v / 100 % 10] + kTens[v / 10 % 10] +
         kUnits[v % 10];
}

std::u16string Narrow(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// The marker of a level, made in an 80-unit area (a Roman numeral that does
// not fit gives nothing), then cut to length - 1 units.
std::u16string ModelMarker(int32_t level, int32_t value, int32_t length) {
  const int64_t v = value;
  const char upper = static_cast<char>('A' + ((v - 1) % 26 + 26) % 26);
  const char lower = static_cast<char>(upper - 'A' + 'a');
  std::u16string roman = ModelRoman(v);
  std::u16string out;
  switch (level) {
    case 1: out = roman.size() < 80 ? roman : u""; break;
    case 2: out = Narrow(std::string(1, upper)); break;
    case 3: case 8: case 13: out = Narrow(std::to_string(v) + "."); break;
    case 4: case 9: case 14: out = Narrow(std::string(1, lower) + ")"); break;
    case 5: case 10: case 15: out = Narrow("(" + std::to_string(v) + ")"); break;
    case 6: case 11: case 16: out = Narrow("(" + std::string(1, lower) + ")"); break;
    case 7: case 12: {
      if (roman.size() >= 78) roman.clear();
      out = u"(" + roman + u")";
      for (char16_t& c : out) c = c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
      break;
    }
    default: break;
  }
  if (length <= 0) return u"";
  if (out.size() > size_t(length - 1)) out.resize(size_t(length - 1));
  return out;
}

TEST(OutlineModel, RomanNumeralsAndMarkersMatchThePlainModel) {
  std::mt19937 random(1213);
  auto pick = [&](int64_t a, int64_t b) { return static_cast<int32_t>(std::uniform_int_distribution<int64_t>(a, b)(random)); };
  for (int round = 0; round < 50000; ++round) {
    int32_t value = 0;
    switch (pick(0, 3)) {
      case 0: value = pick(INT32_MIN, INT32_MAX); break;
      case 1: value = pick(INT32_MIN, INT32_MIN + 30); break;
      case 2: value = pick(-30, 30); break;
      default: value = pick(0, 90000); break;
    }
    const int32_t capacity = pick(1, 100);
    GXCHAR roman[100];
    const std::u16string expected = ModelRoman(value);
    const int32_t fits = txtRomanNumeral(value, roman, capacity);
    ASSERT_EQ(fits, expected.size() < size_t(capacity) ? 1 : 0) << value << " in " << capacity;
    if (fits) {
      ASSERT_EQ(std::u16string(roman), expected) << value;
    }

    const int32_t level = pick(-1, 18), length = pick(1, 90);
    GXCHAR text[100];
    text[length - 1] = u'!';
    txtFormatOutlineNumber(level, value, text, length);
    ASSERT_EQ(text[length - 1], 0) << "level " << level << " value " << value << " length " << length;
    ASSERT_EQ(std::u16string(text), ModelMarker(level, value, length))
        << "level " << level << " value " << value << " length " << length;
  }
}

}  // namespace

// Outline numbers and Roman numerals: the texts that automatic number
// fields and page fields show.
#include <cstdio>

#include "doc/services.h"
#include "gxmemman/strings.h"

int32_t txtRomanNumeral(int32_t value, GXCHAR* buffer, int32_t capacity) {
  static const struct {
    int32_t value;
    const char* text;
  } kSteps[] = {{1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
                {40, "XL"},  {10, "X"},   {9, "IX"},  {5, "V"},   {4, "IV"},  {1, "I"}};
  if (!buffer || capacity <= 0) return 0;
  int32_t at = 0;
  int64_t rest = value > 0 ? value : 0;
  for (const auto& s : kSteps) {
    while (rest >= s.value) {
      for (const char* c = s.text; *c; ++c) {
        if (at >= capacity) return 0;
        buffer[at++] = static_cast<GXCHAR>(*c);
      }
      rest -= s.value;
    }
  }
  if (at >= capacity) return 0;
  buffer[at] = 0;
  return 1;
}

void txtFormatOutlineNumber(int32_t level, int32_t value, GXCHAR* text, int32_t length) {
  if (!text || length <= 0) return;
  // The last unit of the given length is always 0, whatever the level.
  text[0] = 0;
  text[length - 1] = 0;
  // The number texts are made in an 80-unit area, then cut to the length.
  enum { kArea = 80 };
  GXCHAR area[kArea + 1] = {};
  char narrow[kArea + 1] = {};
  // Wide, so that the lowest value read from a damaged record cannot overflow.
  const int32_t letter = static_cast<int32_t>(((int64_t{value} - 1) % 26 + 26) % 26);
  switch (level) {
    case 1:
      if (!txtRomanNumeral(value, area, kArea)) area[0] = 0;
      break;
    case 2: std::snprintf(narrow, sizeof narrow, "%c", 'A' + letter); break;
    case 3: case 8: case 13: std::snprintf(narrow, sizeof narrow, "%d.", value); break;
    case 4: case 9: case 14: std::snprintf(narrow, sizeof narrow, "%c)", 'a' + letter); break;
    case 5: case 10: case 15: std::snprintf(narrow, sizeof narrow, "(%d)", value); break;
    case 6: case 11: case 16: std::snprintf(narrow, sizeof narrow, "(%c)", 'a' + letter); break;
    case 7: case 12: {
      GXCHAR roman[kArea] = {};
      if (!txtRomanNumeral(value, roman, kArea - 2)) roman[0] = 0;
      int32_t at = 0;
      area[at++] = u'(';
      for (int32_t i = 0; roman[i] && at < kArea - 1; ++i) area[at++] = roman[i];
      area[at++] = u')';
      area[at] = 0;
      gxToLower(area);
      break;
    }
    default: return;
  }
  if (narrow[0]) {
    for (int32_t i = 0; narrow[i] && i < kArea; ++i) area[i] = static_cast<GXCHAR>(narrow[i]);
  }
  gxCopyString(text, area, length);
}

// Fixed-point numbers as dialogs and messages show them.
#include <iterator>
#include <string>

#include "gxwin/dlgitems.h"
#include "internal.h"

namespace {

// A length of value / scale inches in a unit: multiplied by `times`,
// divided by `per`, and the unit's mark after the number.
struct Unit {
  int32_t times, per;
  const char16_t* mark;
};
constexpr Unit kUnits[] = {
    {1, 1, u""},         // GXDIM_NUMBER: the number alone
    {1, 1, u"\""},       // GXDIM_INCHES
    {254, 100, u" cm"},  // GXDIM_CENTIMETRES
    {254, 10, u" mm"},   // GXDIM_MILLIMETRES
    {72, 1, u" pt"},     // GXDIM_POINTS
};

}  // namespace

int32_t gxFormatFixedDim(int64_t value, int32_t scale, int32_t decimals, int32_t unit, char16_t* buffer,
                         int32_t size) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = 0;
  if (scale < 1 || decimals < 0 || decimals > 6 || unit < 0 || unit >= static_cast<int32_t>(std::size(kUnits)))
    return 0;
  const Unit& u = kUnits[unit];
  __int128 factor = 1;
  for (int32_t i = 0; i < decimals; ++i) factor *= 10;
  const bool negative = value < 0;
  const __int128 magnitude = negative ? -static_cast<__int128>(value) : static_cast<__int128>(value);
  const __int128 divisor = static_cast<__int128>(scale) * u.per;
  const __int128 units = (magnitude * u.times * factor * 2 + divisor) / (divisor * 2);
  std::u16string digits;
  for (__int128 n = units; n > 0 || static_cast<int32_t>(digits.size()) <= decimals; n /= 10)
    digits.insert(digits.begin(), static_cast<char16_t>(u'0' + static_cast<int32_t>(n % 10)));
  if (decimals > 0) digits.insert(digits.end() - decimals, u'.');
  // "-0.000" is no number a user would want to read.
  if (negative && units != 0) digits.insert(digits.begin(), u'-');
  digits += u.mark;
  if (digits.size() + 1 > static_cast<size_t>(size)) return 0;
  return gxw::CopyOut(digits, buffer, size);
}

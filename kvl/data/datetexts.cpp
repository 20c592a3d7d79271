// Date, time and number texts.
#include "data/datetexts.h"

#include <cstdio>
#include <cstring>

#include "doc/services.h"
#include "gxmemman/dates.h"
#include "gxmemman/strings.h"

namespace {

// Turns day numbers, file times, hours and minutes, and number texts into display text. Both date
// routines end in ShortDate, which leaves the layout to the document's picture formatter; file
// times are first converted to local time, and their time of day goes on to the clock formatter.
// The clock and digit grouping read one shared settings record, so replacing it affects later
// calls but not texts already made.
const MRGCOUNTRY kFixed{u'.', u',', {u':', 0, 0, 0}, 0, 0, {u'A', u'M', 0, 0, 0, 0}, {u'P', u'M', 0, 0, 0, 0}};
MRGCOUNTRY g_country = kFixed;

void ShortDate(GXSTR buffer, int32_t size, int32_t month, int32_t day, int32_t year) {
  if (!buffer || size <= 0) return;
  buffer[0] = 0;
  // The picture date counts years from 1900, so 2024 goes in as 124; the month is passed on
  // unchanged.
  const PICDATESTR date{month, day, year - 1900, 0};
  const PICTIMESTR time{0, 0, 0};
  GXCHAR* out = buffer;
  if (objFormatDateTime(u"autodate_short", &out, nullptr, nullptr, size, nullptr, &date, &time, 1) != 0)
    buffer[0] = 0;
}

bool FileTimeLocal(uint32_t low, uint32_t high, GXDATE* date, GXTIME* time) {
  GXFILETIME ft;
  ft.dwLowDateTime = low;
  ft.dwHighDateTime = high;
  return gxFileTimeToDateTime(&ft, date, time, TRUE) != 0;
}

}  // namespace

const MRGCOUNTRY& mrgCountry() { return g_country; }

// Copies the record by value, so the caller's copy need not outlive the call. The last unit of
// each text is forced to zero because the time formatter copies until it meets a zero.
void mrgSetCountry(const MRGCOUNTRY* country) {
  g_country = country ? *country : kFixed;
  g_country.timeSeparator[3] = 0;
  g_country.morning[5] = 0;
  g_country.afternoon[5] = 0;
}

void mrgFormatDate(GXSTR buffer, int32_t size, int32_t day) {
  if (!buffer || size <= 0) return;
  buffer[0] = 0;
  if (day <= 0) return;
  ShortDate(buffer, size, gxGetMonth(day), gxGetDayOfMonth(day), gxGetYear(day));
}

void mrgFormatFileDate(GXSTR buffer, int32_t size, uint32_t low, uint32_t high) {
  if (!buffer || size <= 0) return;
  buffer[0] = 0;
  GXDATE date{};
  if (FileTimeLocal(low, high, &date, nullptr)) ShortDate(buffer, size, date.month, date.day, date.year);
}

void mrgFormatFileTime(GXSTR buffer, uint32_t low, uint32_t high) {
  if (!buffer) return;
  GXTIME time{};
  if (!FileTimeLocal(low, high, nullptr, &time)) {
    buffer[0] = 0;
    return;
  }
  mrgFormatTimeOfDay(buffer, time.hour, time.minute);
}

void mrgFormatTimeOfDay(GXSTR buffer, int32_t hour, int32_t minute) {
  if (!buffer) return;
  // Must come before the hour is wrapped: -1 would otherwise become 23 and show as "11PM".
  if (hour == -1 && minute == -1) {
    buffer[0] = u' ';
    buffer[1] = 0;
    return;
  }
  const MRGCOUNTRY& c = g_country;
  GXCHAR separator[4] = {}, minutes[8] = {};
  // With a negative minute both arrays stay empty, so 15 and -1 give "3PM".
  if (minute >= 0) {
    gxCopyString(separator, c.timeSeparator, 4);
    char m[8];
    std::snprintf(m, sizeof m, "%02d", minute % 100);
    for (int i = 0; m[i]; ++i) minutes[i] = static_cast<GXCHAR>(m[i]);
  }
  // The second remainder brings negative hours into 0 to 23: -1 becomes 23, and 24 becomes 0.
  int32_t h = ((hour % 24) + 24) % 24;
  const GXCHAR* suffix = u"";
  if (!c.hours24) {
    // Chosen before the hour is reduced to 12-hour form, since 0 and 12 both end up as 12.
    suffix = h < 12 ? c.morning : c.afternoon;
    if (h == 0) h = 12;
    else if (h > 12) h -= 12;
  }
  char number[8];
  std::snprintf(number, sizeof number, c.leadingZero ? "%02d" : "%d", h);
  // At most 2 + 3 + 2 + 5 units and the terminator, 13 in all, fit the 16 the caller provides.
  int32_t at = 0;
  for (int i = 0; number[i]; ++i) buffer[at++] = static_cast<GXCHAR>(number[i]);
  for (int i = 0; separator[i]; ++i) buffer[at++] = separator[i];
  for (int i = 0; minutes[i]; ++i) buffer[at++] = minutes[i];
  for (int i = 0; suffix[i] && i < 5; ++i) buffer[at++] = suffix[i];
  buffer[at] = 0;
}

void mrgGroupDigits(GXSTR text, int32_t size) {
  if (!text || size <= 0) return;
  enum { kWork = 100 };
  const int32_t n = gxStrLen(text);
  if (n >= kWork) return;
  const MRGCOUNTRY& c = g_country;
  // The integer part ends at the last decimal character, or at the end.
  int32_t end = n;
  for (int32_t i = n - 1; i >= 0; --i)
    if (text[i] == c.decimal) {
      end = i;
      break;
    }
  // Up to three digits take no mark: the text stays as it is.
  if (n < size) {
    // Only digits count, so "-123" is left alone. A text too long for size skips this test and is
    // cut by the final copy.
    int32_t whole = 0;
    for (int32_t i = 0; i < end; ++i) whole += text[i] >= u'0' && text[i] <= u'9' ? 1 : 0;
    if (whole <= 3 || !c.thousands) return;
  }
  GXCHAR out[kWork * 2 + 1];
  int32_t at = kWork * 2;
  out[at] = 0;
  // The fraction and the decimal character stay as they are.
  GXCHAR tail[kWork + 1];
  gxCopyString(tail, text + end, kWork + 1);
  int32_t digits = 0;
  for (int32_t i = end - 1; i >= 0; --i) {
    const GXCHAR ch = text[i];
    const bool digit = ch >= u'0' && ch <= u'9';
    if (digit) {
      // Counting runs from the right and a mark is added only ahead of a further digit:
      // "-123456.5" becomes "-123,456.5", with none after the sign.
      if (digits > 0 && digits % 3 == 0 && c.thousands) out[--at] = c.thousands;
      ++digits;
    }
    out[--at] = ch;
  }
  GXCHAR result[kWork * 3 + 2];
  gxCopyString(result, out + at, kWork * 2 + 1);
  const int32_t len = gxStrLen(result);
  gxCopyString(result + len, tail, kWork + 1);
  gxCopyString(text, result, size);
}

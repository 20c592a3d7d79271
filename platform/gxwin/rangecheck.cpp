// Numbers of data-driven dialogs: as they are shown, and the message that
// refuses one outside its range.
#include "gxwin/rangecheck.h"

#include <string>

#include "gxwin/dlgfocus.h"
#include "gxwin/dlgitems.h"
#include "internal.h"

namespace {

// Both bits are tested in the flags argument. kMixedAllowed has an effect only while
// kIndeterminate is set and the value is not marked as changed.
constexpr uint32_t kIndeterminate = 0x10000000u, kMixedAllowed = 0x20000000u;
constexpr uint32_t kStopBox = 0x10;

std::u16string Number(int64_t value, int32_t unit) {
  char16_t text[64] = {};
  gxFormatFixedNum(value, unit, text, 64);
  return text;
}

}  // namespace

// A unit above 1 goes to the dimension formatter; other units give plain decimal digits.
int32_t gxFormatFixedNum(int64_t value, int32_t unit, char16_t* buffer, int32_t size) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = 0;
  if (unit > 1) return gxFormatFixedDim(value, unit, 2, GXDIM_NUMBER, buffer, size);
  const std::string digits = std::to_string(value);
  // The added 1 is for the terminator: "-120" needs a size of 5. A number that does not fit leaves
  // the buffer empty, not cut short.
  if (digits.size() + 1 > static_cast<size_t>(size)) return 0;
  return gxw::CopyOut(std::u16string(digits.begin(), digits.end()), buffer, size);
}

// Returns 1 for a refused value and 0 for an accepted one; both bounds are themselves accepted.
// With report at zero the check stays silent.
int32_t gxCheckRangeError(HWND dialog, HINSTANCE module, int32_t control, uint32_t messageId, uint32_t titleId,
                          int64_t lower, int64_t upper, int64_t value, int32_t unit, uint32_t flags, int32_t report) {
  // A value the user stored (the changed flag) is no longer indeterminate.
  if ((flags & kIndeterminate) && !(flags & GXDLG_CHANGED)) {
    if (flags & kMixedAllowed) return 0;
  } else if (value >= lower && value <= upper) {
    return 0;
  }
  if (!report) return 1;
  char16_t pattern[256] = {};
  gxLoadString(module, messageId, pattern, 256);
  const std::u16string bounds[2] = {Number(lower, unit), Number(upper, unit)};
  std::u16string text;
  int32_t next = 0;
  for (int32_t i = 0; pattern[i]; ++i) {
    // The first %s takes the lower bound, the second the upper; a third is copied as it stands.
    // For bounds 1 and 10 in unit 1, "%s to %s" becomes "1 to 10".
    if (pattern[i] == u'%' && pattern[i + 1] == u's' && next < 2) {
      text += bounds[next++];
      ++i;
    } else {
      text += pattern[i];
    }
  }
  char16_t title[128] = {};
  gxLoadString(module, titleId, title, 128);
  gxMessageBoxHelp(dialog, text.c_str(), title, kStopBox, 0);
  gxSetDlgItemFocus(dialog, control);
  return 1;
}

// Numbers of data-driven dialogs as the user reads them, and the message
// that refuses a number outside its range.
#pragma once

#include "gxmemman/gxbase.h"

#include <cstdint>

#include "gxwin/gxwin.h"

// A number item's value as its display field shows it: a unit above 1 is
// the count of values in one shown unit, and the number is written as
// value / unit with two decimals ("0.50" for 600 in a unit of 1200, '-'
// before a negative number); a unit of 0 or 1 writes the value as a whole
// number. Answers the length, or 0 with an empty buffer when the text does
// not fit (size counts the terminator).
GXAPI int32_t gxFormatFixedNum(int64_t value, int32_t unit, char16_t* buffer, int32_t size);

// The range check of a number item. 0 when the value lies from lower to
// upper. A value marked indeterminate in flags (the item's flags,
// 0x10000000, without the changed flag 0x4000000 of a value the user
// stored) passes when the flags also allow a mixed value (0x20000000), and
// fails otherwise. On a failure with report set, message `messageId`
// of the module is shown as a stop box titled with string `titleId`, its
// two "%s" taken by the bounds written as gxFormatFixedNum writes them in
// the unit, and the control gets the dialog's focus. Answers 1 on a
// failure, else 0.
GXAPI int32_t gxCheckRangeError(HWND dialog, HINSTANCE module, int32_t control, uint32_t messageId,
                                uint32_t titleId, int64_t lower, int64_t upper, int64_t value, int32_t unit,
                                uint32_t flags, int32_t report);

// The char16_t formatter (gxPrintf and kin).
//
// One formatter over UTF-16 text with the conversions of the wide printf
// dialect the stored formats and messages are written in:
//
//   %s  %ls %ws   a wide string: pass `const char16_t*` (GXCSTR), never char*
//                 or wchar_t*; a null pointer prints "(null)". The
//                 precision is a count of UTF-16 units.
//   %c  %lc %wc   one wide character, passed as char16_t (promoted to int);
//                 a code point above 0xFFFF is written as a surrogate pair.
//   %d %i         signed integer        \  no length or "l" or "I32": 32-bit
//   %u %x %X %o   unsigned integer      /  (int32_t / uint32_t, never long);
//                 "h": 16-bit, "hh": 8-bit; "ll", "I64", "I", "z", "j", "t":
//                 64-bit (int64_t / uint64_t / size_t).
//   %f %F %e %E %g %G %a %A   a double ("l" allowed: "%lf" is a double too),
//                 always with '.' as the decimal sign, as printf does in the
//                 C locale.
//   %%            a per-cent sign.
//
// Flags '-', '+', ' ', '#', '0', a width and a precision (digits or '*',
// taken as an int argument before the value) work as in printf.
//
// "%n", "%p", the narrow-string forms ("%S", "%hs") and anything else not
// listed are not conversions of this dialect: the formatter cannot know what
// argument such a conversion would take, so from that point on it copies
// the rest of the format as plain text and reads no further arguments.
//
// A format that comes from outside data must be checked with gxCheckFormat
// against the arguments the caller supplies before it is used.
#pragma once

#include <cstdarg>
#include <string>

#include "gxmemman/gxbase.h"

// Formats into buf, which holds size characters including the terminator.
// Never writes more than size characters; when size > 0 the text is always
// terminated (a truncated text is never cut between the two halves of a
// surrogate pair). buf may be null when size is 0.
// Returns the length the whole text has (without the terminator), as
// C's snprintf does: a result >= size means the text was truncated. Returns
// -1 when size is negative, the format is null, or the length would not fit
// in 31 bits.
GXAPI int32_t gxVsnprintf(GXSTR buf, int32_t size, GXCSTR fmt, va_list args);
GXAPI int32_t gxSnprintf(GXSTR buf, int32_t size, GXCSTR fmt, ...);

// The whole formatted text as a string (empty for a null format).
GXAPI std::u16string gxVformat(GXCSTR fmt, va_list args);
GXAPI std::u16string gxFormat(GXCSTR fmt, ...);

// Checks a format against the arguments a caller is going to pass: argKinds
// has one letter per argument, in order: 'i' a 32-bit (or smaller) integer
// or character, 'l' a 64-bit integer, 'f' a double, 's' a wide string.
// 1 when every conversion of fmt (a '*' width or precision included) takes
// the kind of the next argument and no more arguments than given; 0 for a
// conversion of another kind, one too many, or a conversion this
// formatter does not know. Text without conversions passes.
GXAPI BOOL gxCheckFormat(GXCSTR fmt, const char* argKinds);

// The process-wide "ANSI code page": the narrow-text encoding of the
// program's 8-bit text (Windows-1252 unless changed; the programs take it
// from the user's locale at start), converted with iconv.
// Changing it affects later conversions on every thread; no C locale is
// switched.
#pragma once

#include "kvos/api.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kvos {

// Sets the code page by its Windows number (1252, 1250, 932, 65001 …).
// False, and nothing changed, when iconv has no such converter.
KVOSAPI bool SetAnsiCodePage(uint32_t number);
// The current code page's Windows number (1252 by default).
KVOSAPI uint32_t AnsiCodePage();

// The Windows number of a character set as the C library names it
// (nl_langinfo(CODESET): "UTF-8", "ISO-8859-15", "EUC-JP" …); the ASCII
// of the C and POSIX locales counts as UTF-8. 0 for a set without a
// number here.
KVOSAPI uint32_t CodePageOfCharset(std::string_view charset);
// Makes the code page that of the user's locale (the environment's
// LC_ALL, LC_CTYPE or LANG), as the programs do at start; the process's
// own C locale is not changed. A set without a number (or without a
// converter) gives UTF-8, as the C locale does. The code page in effect.
KVOSAPI uint32_t UseLocaleCodePage();

// Narrow text of the code page from UTF-16. A character the code page
// cannot hold becomes '?'.
KVOSAPI std::string ToAnsi(std::u16string_view s);
// UTF-16 from narrow text of the code page. A byte sequence that is not
// valid in the code page becomes U+FFFD; under UTF-8, a text that is not
// UTF-8 is read as Windows-1252.
KVOSAPI std::u16string FromAnsi(std::string_view s);

// UTF-8 from text in a character set named as iconv and XML name it
// ("ISO-8859-1", "windows-1252", "Shift_JIS" ...). False, and out empty,
// when the set is unknown or the bytes are not valid text in it.
KVOSAPI bool CharsetToUtf8(std::string_view bytes, const std::string& charset, std::string* out);

// True when s is well-formed UTF-8 (no overlong form, surrogate, code past
// U+10FFFF or cut sequence).
KVOSAPI bool IsUtf8(std::string_view s);

// True when b starts a two-byte character of the current code page (always
// false for single-byte pages and for UTF-8).
KVOSAPI bool IsAnsiLeadByte(unsigned char b);

// Bytes the character at the start of s takes in the current code page: 1
// for a single byte (and under UTF-8, which has no lead bytes here), 2 for
// a lead byte and the byte after it, 4 for GB18030's four-byte form (lead
// byte, digit, lead byte, digit). A character cut by the end of s counts
// the bytes s holds of it; 0 for an empty s.
KVOSAPI size_t AnsiCharBytes(std::string_view s);

// Length of the longest prefix of s, at most maxBytes long, that does not
// cut a character of the current code page in two.
KVOSAPI size_t AnsiPrefix(std::string_view s, size_t maxBytes);

}  // namespace kvos

// UTF-8 / UTF-16 conversion at the edges of the system (file names, settings
// files, XML, JSON and HTTP text). Inside, text is UTF-16 char16_t.
#pragma once

#include "kvos/api.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace kvos {

// Unpaired surrogates become U+FFFD; invalid UTF-8 sequences become U+FFFD.
KVOSAPI std::string ToUtf8(std::u16string_view s);
KVOSAPI std::u16string ToUtf16(std::string_view s);

// True when the bytes are well-formed UTF-8 of Unicode scalar values: no
// sequence cut short, no overlong form, no surrogate code point, nothing
// above U+10FFFF.
KVOSAPI bool IsScalarUtf8(std::string_view text);

// Length of a zero-terminated UTF-16 text (null gives 0).
KVOSAPI size_t U16Len(const char16_t* s);

// Native file-system path of a wide path: UTF-8, with every '\' turned into
// '/' (paths read from stored files may use either separator).
KVOSAPI std::string NativePath(std::u16string_view wide);

}  // namespace kvos

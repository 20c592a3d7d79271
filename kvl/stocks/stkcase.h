// Name comparison of the stock code: stock, type and attribute names and
// stock file paths match ignoring the case of ASCII letters only.
#pragma once

#include "gxmemman/gxbase.h"

namespace stkcase {

inline char16_t Lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

// False when either is null.
inline bool EqualNoCase(const GXCHAR* a, const GXCHAR* b) {
  if (!a || !b) return false;
  for (;; ++a, ++b) {
    if (Lower(*a) != Lower(*b)) return false;
    if (!*a) return true;
  }
}

}  // namespace stkcase

// Helpers shared by the stock files, stock records and stock references.
#pragma once

#include "gxmemman/gxbase.h"

// ASCII letters to lower case; every other unit stays as it is. Stock
// names, keys and paths are compared this way.
inline GXCHAR stkLowerAscii(GXCHAR c) {
  return (c >= u'A' && c <= u'Z') ? static_cast<GXCHAR>(c + 32) : c;
}

// Equal apart from the case of ASCII letters; a null string equals nothing.
inline bool stkEqualNoCase(const GXCHAR* a, const GXCHAR* b) {
  if (!a || !b) return false;
  for (;; ++a, ++b) {
    if (stkLowerAscii(*a) != stkLowerAscii(*b)) return false;
    if (!*a) return true;
  }
}

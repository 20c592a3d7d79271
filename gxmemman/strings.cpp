// Wide-string functions: pool copies, bounded copy and append, comparisons,
// case mapping, code-page conversion and HTML escaping.
#include "gxmemman/strings.h"

#include <unicode/uchar.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "kvos/codepage.h"
#include "strings_internal.h"

// Case mapping and folding work per UTF-16 unit: surrogates map to themselves.
GXCHAR gxstr::Lower(GXCHAR c) {
  if (c < 0x80) return (c >= u'A' && c <= u'Z') ? GXCHAR(c + 32) : c;
  if (c >= 0xD800 && c <= 0xDFFF) return c;
  const UChar32 m = u_tolower(c);
  // A mapping that leaves the BMP would not fit one unit, so the character is then returned
  // unchanged.
  return m <= 0xFFFF ? GXCHAR(m) : c;
}

GXCHAR gxstr::Upper(GXCHAR c) {
  if (c < 0x80) return (c >= u'a' && c <= u'z') ? GXCHAR(c - 32) : c;
  if (c >= 0xD800 && c <= 0xDFFF) return c;
  const UChar32 m = u_toupper(c);
  return m <= 0xFFFF ? GXCHAR(m) : c;
}

// The length is in UTF-16 units, so a surrogate pair counts as 2. Null counts as 0, which
// gxStrncat and gxConvertGXSTRtoSTR rely on for a null source.
int32_t gxStrLen(GXCSTR s) {
  if (!s) return 0;
  int32_t n = 0;
  while (s[n]) ++n;
  return n;
}

void* gxCloneBlock(GXPOOL* pool, const void* src, uint32_t n) {
  void* p = vpAlloc(pool, n);
  // With a null src the block is still allocated and returned, only nothing is copied into it.
  if (p && src && n) std::memcpy(p, src, n);
  return p;
}

GXSTR gxCloneString(GXPOOL* pool, GXCSTR s) {
  if (!s) s = u"";
  // Computed in 64 bits so that the limit check sees the true size before it is narrowed for the
  // allocator. The extra unit makes the block copy take the terminator along.
  const uint64_t bytes = (uint64_t(gxStrLen(s)) + 1) * sizeof(GXCHAR);
  if (bytes > UINT32_MAX) return nullptr;
  return static_cast<GXSTR>(gxCloneBlock(pool, s, uint32_t(bytes)));
}

// Copies exactly n units without looking for a terminator, so s must have n readable units. Unlike
// gxCloneString, a null s gives null rather than an empty string.
GXSTR gxCloneStringN(GXPOOL* pool, GXCSTR s, uint32_t n) {
  if (!s) return nullptr;
  const uint64_t bytes = (uint64_t(n) + 1) * sizeof(GXCHAR);
  if (bytes > UINT32_MAX) return nullptr;
  auto* p = static_cast<GXSTR>(vpAlloc(pool, uint32_t(bytes)));
  if (!p) return nullptr;
  std::memcpy(p, s, size_t(n) * sizeof(GXCHAR));
  p[n] = 0;
  return p;
}

// Null sorts before every string, the empty one included. Order is by unit value: "B" (66)
// precedes "a" (97), but with ignoreCase both are lowered first and "B" (98) follows "a".
int32_t gxCompareStrings(GXCSTR a, GXCSTR b, BOOL ignoreCase) {
  if (a == b) return 0;
  if (!a) return -1;
  if (!b) return 1;
  for (;; ++a, ++b) {
    GXCHAR x = *a, y = *b;
    if (ignoreCase) {
      x = gxstr::Lower(x);
      y = gxstr::Lower(y);
    }
    if (x != y) return x < y ? -1 : 1;
    if (!x) return 0;
  }
}

void gxCopyString(GXSTR dst, GXCSTR src, int32_t size) {
  if (!dst || size <= 0) return;
  int32_t i = 0;
  if (src)
    for (; i < size - 1 && src[i]; ++i) dst[i] = src[i];
  dst[i] = 0;
  // The last unit is cleared even after a short copy, so dst must really have size units.
  dst[size - 1] = 0;
}

BOOL gxStrncat(GXSTR dst, GXCSTR src, int32_t size) {
  if (!dst) return FALSE;
  const int64_t have = gxStrLen(dst), add = gxStrLen(src);
  // The result must stay at most size - 2 characters long.
  if (have + add > int64_t(size) - 2) return FALSE;
  if (add) std::memcpy(dst + have, src, size_t(add) * sizeof(GXCHAR));
  dst[have + add] = 0;
  return TRUE;
}

GXSTR gxStristr(GXCSTR s, GXCSTR sub) {
  if (!s || !sub) return nullptr;
  if (!*sub) return const_cast<GXSTR>(s);
  for (; *s; ++s) {
    GXCSTR a = s, b = sub;
    while (*a && *b && gxstr::Lower(*a) == gxstr::Lower(*b)) ++a, ++b;
    if (!*b) return const_cast<GXSTR>(s);
    // The text ran out before sub did; later starts have even fewer units left, so none can match.
    if (!*a) break;
  }
  return nullptr;
}

// Makes s end in ch exactly when it does not already; an empty string stays empty. The caller must
// provide room for one more unit.
void gxAppendChar(GXSTR s, GXCHAR ch) {
  if (!s || !*s) return;
  const int32_t n = gxStrLen(s);
  if (s[n - 1] == ch) return;
  s[n] = ch;
  s[n + 1] = 0;
}

void gxRemoveChar(GXSTR s, GXCHAR ch) {
  if (!s || !*s) return;
  const int32_t n = gxStrLen(s);
  if (s[n - 1] == ch) s[n - 1] = 0;
}

// Fills units, not bytes, and adds no terminator.
void gxMemsetChar(GXSTR p, GXCHAR ch, uint32_t n) {
  if (!p) return;
  for (uint32_t i = 0; i < n; ++i) p[i] = ch;
}

// Works in place: each unit maps to one unit, so the length never changes.
void gxToLower(GXSTR s) {
  if (s)
    for (; *s; ++s) *s = gxstr::Lower(*s);
}

void gxToUpper(GXSTR s) {
  if (s)
    for (; *s; ++s) *s = gxstr::Upper(*s);
}

BOOL gxReplaceString(GXPOOL* pool, GXSTR* s, GXCSTR t) {
  if (!s) return FALSE;
  if (!t) {
    vmFree(*s);
    *s = nullptr;
    return TRUE;
  }
  const uint64_t bytes = (uint64_t(gxStrLen(t)) + 1) * sizeof(GXCHAR);
  if (bytes > UINT32_MAX) return FALSE;
  // t may point into *s, which the resize can move: copy it first then.
  std::u16string keep;
  // vmSize is in bytes, hence the division to get the end of the block in units. The copy in keep
  // has the same length as t, so the size computed above still holds.
  if (*s && t >= *s && t < *s + vmSize(*s) / sizeof(GXCHAR)) {
    keep.assign(t);
    t = keep.c_str();
  }
  auto* p = static_cast<GXSTR>(gxVpReallocEx(pool, *s, uint32_t(bytes)));
  if (!p) return FALSE;
  std::memmove(p, t, size_t(bytes));
  *s = p;
  return TRUE;
}

void gxConvertGXSTRtoSTR(char* dst, GXCSTR src, int32_t size) {
  if (!dst || size <= 0) return;
  const std::string a = kvos::ToAnsi(std::u16string_view(src ? src : u"", size_t(gxStrLen(src))));
  // A text longer than the buffer is cut at a character boundary.
  const size_t n = kvos::AnsiPrefix(a, size_t(size) - 1);
  std::memcpy(dst, a.data(), n);
  dst[n] = 0;
}

void gxConvertSTRtoGXSTR(GXSTR dst, const char* src, int32_t size) {
  if (!dst || size <= 0) return;
  const std::u16string w = kvos::FromAnsi(src ? src : "");
  size_t n = w.size();
  if (n > size_t(size) - 1) {
    n = size_t(size) - 1;
    // With size 3 and the units a, high, low, n is cut to 2, the unit kept last is the high
    // surrogate, and n drops to 1.
    if (n && w[n - 1] >= 0xD800 && w[n - 1] <= 0xDBFF) --n;  // keep pairs whole
  }
  std::memcpy(dst, w.data(), n * sizeof(GXCHAR));
  dst[n] = 0;
}

char* gxCopySTRfromGXSTR(GXPOOL* pool, GXCSTR s) {
  if (!s) return static_cast<char*>(vpAlloc(pool, 1));
  const std::string a = kvos::ToAnsi(s);
  // Room for 2 bytes a character, or more where the code page needs it.
  uint64_t bytes = 2 * uint64_t(gxStrLen(s)) + 1;
  // In GB18030 one unit can take 4 bytes: the estimate gives 3, while the text and its terminator
  // need 5.
  if (a.size() + 1 > bytes) bytes = a.size() + 1;
  if (bytes > UINT32_MAX) return nullptr;
  auto* p = static_cast<char*>(vpAlloc(pool, uint32_t(bytes)));
  if (p) std::memcpy(p, a.data(), a.size());
  return p;
}

GXSTR gxCopyGXSTRfromSTR(GXPOOL* pool, const char* s) {
  if (!s) s = "";
  const std::u16string w = kvos::FromAnsi(s);
  // Takes the larger of the byte and unit counts: a double-byte character that converts to one
  // unit still reserves 2 units, plus one for the terminator.
  const uint64_t chars = std::max<uint64_t>(std::strlen(s), w.size()) + 1;
  if (chars * 2 > UINT32_MAX) return nullptr;
  auto* p = static_cast<GXSTR>(vpAlloc(pool, uint32_t(chars * 2)));
  if (p) std::memcpy(p, w.data(), w.size() * sizeof(GXCHAR));
  return p;
}

// The lowest byte is written first, so 0xFF8040 becomes "#4080ff". The full text needs a size of
// 8; a smaller one cuts it.
void gxRGBtoHTML(uint32_t colour, GXSTR dst, int32_t size) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", colour & 0xFF, (colour >> 8) & 0xFF,
                (colour >> 16) & 0xFF);
  GXCHAR w[16];
  int i = 0;
  for (; buf[i]; ++i) w[i] = GXCHAR(buf[i]);
  w[i] = 0;
  gxCopyString(dst, w, size);
}

namespace {

// ASCII punctuation written as a numeric entity: all but the apostrophe
// (escaped with a backslash), the hyphen, the question mark and the grave.
bool NeedsEntity(GXCHAR c) {
  // Accepted values lie between 33 and 126, so an entity has two or three digits; the length count
  // in gxFormatBrowserString depends on that.
  return (c >= 33 && c <= 38) || (c >= 40 && c <= 44) || c == 46 || c == 47 ||
         (c >= 58 && c <= 62) || c == 64 || (c >= 91 && c <= 95) || (c >= 123 && c <= 126);
}

}  // namespace

GXSTR gxFormatBrowserString(GXPOOL* pool, GXCSTR s) {
  if (!s) return nullptr;
  // Count the result first, then build it in one pass.
  uint64_t len = 0;
  // These branches must match the building loop below case by case, or the block would be overrun.
  // For a, &, CR, LF the count is 1 + 5 + 4 + 0 = 10, the length of "a&#38;<br>". A line feed
  // yields nothing, so CR LF gives a single break.
  for (GXCSTR p = s; *p; ++p) {
    if (*p == u'\r')
      len += 4;
    else if (*p == u'\n')
      continue;
    else if (*p == u'\'')
      len += 2;
    else if (NeedsEntity(*p))
      len += *p >= 100 ? 6 : 5;
    else
      ++len;
  }
  if ((len + 1) * 2 > UINT32_MAX) return nullptr;
  auto* out = static_cast<GXSTR>(vpAlloc(pool, uint32_t((len + 1) * 2)));
  if (!out) return nullptr;
  GXSTR o = out;
  for (GXCSTR p = s; *p; ++p) {
    if (*p == u'\r') {
      for (char c : {'<', 'b', 'r', '>'}) *o++ = GXCHAR(c);
    } else if (*p == u'\n') {
    } else if (*p == u'\'') {
      *o++ = u'\\';
      *o++ = u'\'';
    } else if (NeedsEntity(*p)) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "&#%d;", int(*p));
      for (char* b = buf; *b; ++b) *o++ = GXCHAR(*b);
    } else {
      *o++ = *p;
    }
  }
  *o = 0;
  return out;
}

// The text is 36 characters without braces, so it needs a size of 37; a smaller buffer receives a
// cut text and the result is still TRUE.
BOOL gxUUIDtoString(const GUID* guid, GXSTR dst, int32_t size) {
  if (!dst || size <= 0) return FALSE;
  if (!guid) {
    dst[0] = 0;
    return FALSE;
  }
  char buf[64];
  std::snprintf(buf, sizeof buf, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                guid->Data1, guid->Data2, guid->Data3, guid->Data4[0], guid->Data4[1],
                guid->Data4[2], guid->Data4[3], guid->Data4[4], guid->Data4[5], guid->Data4[6],
                guid->Data4[7]);
  GXCHAR w[64];
  int i = 0;
  for (; buf[i]; ++i) w[i] = GXCHAR(buf[i]);
  w[i] = 0;
  gxCopyString(dst, w, size);
  return TRUE;
}

// The right and bottom edges are outside: with left 0 and right 10, x may be 0 to 9. A rectangle
// of zero width or height contains no point.
BOOL gxPointInRect(int32_t x, int32_t y, const RECT* rect) {
  return rect && rect->left <= x && x < rect->right && rect->top <= y && y < rect->bottom;
}

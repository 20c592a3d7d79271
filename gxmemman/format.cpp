// The char16_t formatter: printf's conversions in the wide dialect of the
// stored formats (see include/gxmemman/format.h).
#include "gxmemman/format.h"

#include <clocale>
#include <cstdio>
#include <cstring>
#include <locale.h>

namespace {

// Formats char16_t text from a printf-style format and a va_list. Format walks the string, has
// ParseConversion turn each '%' sequence into a Conversion, reads the matching argument and writes
// the result through an Out, which counts every unit but stores only what fits. gxVsnprintf wraps
// that pass and terminates the buffer; gxVformat runs it twice, first to measure and then to fill.
// gxCheckFormat shares the parser, so a change to the accepted syntax reaches both, but its
// argument kinds must be kept in step with what Format reads by hand.
enum Length { kLenDefault, kLenChar, kLenShort, kLenLong, kLenLong64 };

enum Flags : unsigned {
  kLeft = 1,    // '-'
  kPlus = 2,    // '+'
  kSpace = 4,   // ' '
  kAlt = 8,     // '#'
  kZero = 16,   // '0'
};

// One conversion, from the '%' to the conversion letter.
struct Conversion {
  // The parser fills these from the text alone. For a '*' it only sets widthStar or precStar, and
  // Format later replaces width or prec with the argument's value.
  unsigned flags = 0;
  bool widthStar = false;
  int width = -1;  // -1: none
  bool precStar = false;
  int prec = -1;  // -1: none
  Length length = kLenDefault;
  char16_t conv = 0;  // 0: not a conversion of this dialect
};

constexpr int kMaxNumber = 1 << 24;  // widths and precisions written in the format

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Reads the conversion after a '%'. On return *p is past the conversion
// letter (or where the parse stopped). A cv.conv of 0 means the text is not
// a conversion this formatter knows.
Conversion ParseConversion(const char16_t** p) {
  Conversion cv;
  const char16_t* s = *p;
  // Flags may repeat and come in any order. Zeros are taken here, so "%05d" gives kZero and width
  // 5, not width 05.
  for (;; ++s) {
    if (*s == u'-') cv.flags |= kLeft;
    else if (*s == u'+') cv.flags |= kPlus;
    else if (*s == u' ') cv.flags |= kSpace;
    else if (*s == u'#') cv.flags |= kAlt;
    else if (*s == u'0') cv.flags |= kZero;
    else break;
  }
  if (*s == u'*') {
    cv.widthStar = true;
    ++s;
  } else if (IsDigit(*s)) {
    int w = 0;
    while (IsDigit(*s)) {
      // The test comes before the multiplication, so w never exceeds 16777215 * 10 + 9, which fits
      // an int. Further digits are still consumed, so they are not mistaken for the conversion
      // letter.
      if (w < kMaxNumber) w = w * 10 + (*s - u'0');
      ++s;
    }
    cv.width = w < kMaxNumber ? w : kMaxNumber;  // as a '*' width is capped
  }
  if (*s == u'.') {
    ++s;
    if (*s == u'*') {
      cv.precStar = true;
      ++s;
    } else {
      // A '.' without digits leaves 0, so "%.d" means precision 0, which differs from no precision
      // (-1).
      int pr = 0;
      while (IsDigit(*s)) {
        if (pr < kMaxNumber) pr = pr * 10 + (*s - u'0');
        ++s;
      }
      cv.prec = pr < kMaxNumber ? pr : kMaxNumber;
    }
  }
  // Length modifiers.
  bool wide = false;  // 'l' or 'w' before s/c: the string is wide anyway
  bool narrow = false;
  // Longer modifiers are tested before their own prefixes: "hh" before "h", "ll" before "l", "I64"
  // and "I32" before a bare "I". Each && stops at the first mismatch, so the terminator is never
  // passed.
  if (s[0] == u'h' && s[1] == u'h') {
    cv.length = kLenChar;
    s += 2;
  } else if (s[0] == u'h') {
    cv.length = kLenShort;
    narrow = true;
    ++s;
  } else if (s[0] == u'l' && s[1] == u'l') {
    cv.length = kLenLong64;
    s += 2;
  } else if (s[0] == u'l' || s[0] == u'w') {
    cv.length = kLenLong;
    wide = true;
    ++s;
  } else if (s[0] == u'I' && s[1] == u'6' && s[2] == u'4') {
    cv.length = kLenLong64;
    s += 3;
  } else if (s[0] == u'I' && s[1] == u'3' && s[2] == u'2') {
    cv.length = kLenLong;
    s += 3;
  } else if (s[0] == u'I' || s[0] == u'z' || s[0] == u'j' || s[0] == u't') {
    cv.length = kLenLong64;  // pointer-sized: 64-bit here
    ++s;
  }
  const char16_t c = *s;
  switch (c) {
    case u'd': case u'i': case u'u': case u'x': case u'X': case u'o':
      cv.conv = c;
      break;
    case u'c': case u's':
      // Wide text only; the narrow forms ("%hs", "%hc") take char data.
      if (!narrow && (cv.length == kLenDefault || wide)) cv.conv = c;
      break;
    case u'f': case u'F': case u'e': case u'E': case u'g': case u'G': case u'a': case u'A':
      // The length has no effect on a double: "%lf" and "%f" read the same argument.
      if (cv.length == kLenDefault || cv.length == kLenLong) cv.conv = c;
      break;
    case u'%':
      // s still equals *p only if no flag, width, precision or length was read, so "%5%" is
      // refused.
      if (s == *p) cv.conv = c;  // only "%%" itself
      break;
    default:
      break;
  }
  // An unknown letter is not consumed, and *p then stays on it; at the end of the string that is
  // the terminator.
  if (cv.conv) ++s;
  *p = s;
  return cv;
}

// Bounded output: counts every unit, stores those that fit before the
// terminator's place.
class Out {
 public:
  // One unit is kept back for the terminator. With size 0 the capacity is 0, so a null buffer is
  // never written.
  Out(char16_t* buf, int32_t size) : buf_(buf), cap_(size > 0 ? size - 1 : 0) {}

  void Put(char16_t c) {
    // Counting goes on after the buffer is full, which gives callers the length the whole text
    // needs.
    if (count_ < cap_) buf_[count_] = c;
    ++count_;
  }
  void Units(const char16_t* s, int64_t n) {
    for (int64_t i = 0; i < n; ++i) Put(s[i]);
  }
  void Ascii(const char* s, int64_t n) {
    for (int64_t i = 0; i < n; ++i) Put(static_cast<unsigned char>(s[i]));
  }
  int64_t Count() const { return count_; }

  // Terminates the stored text; a high surrogate whose partner did not fit
  // is dropped.
  void Finish(int32_t size) {
    if (size <= 0 || buf_ == nullptr) return;
    int64_t end = count_ < cap_ ? count_ : cap_;
    // Only cut text is checked: a high surrogate at the end of text that fitted came from the
    // input and is kept.
    if (count_ > cap_ && end > 0 && buf_[end - 1] >= 0xD800 && buf_[end - 1] <= 0xDBFF) --end;
    buf_[end] = 0;
  }

 private:
  char16_t* buf_;
  int64_t cap_;
  int64_t count_ = 0;
};

// Pads a field of len units to the width: spaces before (or after with '-').
void PadBefore(Out& out, const Conversion& cv, int64_t len) {
  if (!(cv.flags & kLeft) && cv.width > len) {
    for (int64_t i = len; i < cv.width; ++i) out.Put(u' ');
  }
}
void PadAfter(Out& out, const Conversion& cv, int64_t len) {
  if ((cv.flags & kLeft) && cv.width > len) {
    for (int64_t i = len; i < cv.width; ++i) out.Put(u' ');
  }
}

void FormatInteger(Out& out, const Conversion& cv, uint64_t magnitude, bool negative) {
  const char16_t conv = cv.conv;
  const bool isSigned = conv == u'd' || conv == u'i';
  // The longest case is a 64-bit value in octal, 22 digits. They are stored lowest first and
  // written out in reverse; a value of 0 stores none.
  char digits[32];
  int nd = 0;
  const unsigned base = (conv == u'x' || conv == u'X') ? 16 : conv == u'o' ? 8 : 10;
  const char* set = conv == u'X' ? "0123456789ABCDEF" : "0123456789abcdef";
  for (uint64_t v = magnitude; v != 0; v /= base) digits[nd++] = set[v % base];
  // Zeros the precision asks for (precision 0 and value 0: no digit).
  int64_t zeros = 0;
  if (cv.prec >= 0) {
    if (cv.prec > nd) zeros = cv.prec - nd;
  } else if (nd == 0) {
    zeros = 1;
  }
  // '#' with octal guarantees a leading 0: 8 gives "010", and 0 with precision 0 gives "0" instead
  // of nothing. Zeros already added by the precision satisfy it.
  if (conv == u'o' && (cv.flags & kAlt) && zeros == 0 && (nd == 0 || digits[nd - 1] != '0')) {
    zeros = 1;
  }
  const char* prefix = "";
  if (isSigned) {
    if (negative) prefix = "-";
    else if (cv.flags & kPlus) prefix = "+";
    else if (cv.flags & kSpace) prefix = " ";
  } else if ((cv.flags & kAlt) && magnitude != 0) {
    if (conv == u'x') prefix = "0x";
    else if (conv == u'X') prefix = "0X";
  }
  const int64_t prefixLen = static_cast<int64_t>(std::strlen(prefix));
  int64_t len = prefixLen + zeros + nd;
  // '0' pads with zeros after the sign, unless a precision or '-' is given.
  if ((cv.flags & kZero) && !(cv.flags & kLeft) && cv.prec < 0 && cv.width > len) {
    zeros += cv.width - len;
    len = cv.width;
  }
  PadBefore(out, cv, len);
  out.Ascii(prefix, prefixLen);
  for (int64_t i = 0; i < zeros; ++i) out.Put(u'0');
  while (nd > 0) out.Put(static_cast<unsigned char>(digits[--nd]));
  PadAfter(out, cv, len);
}

// The C locale, so that doubles always use '.' whatever the program set.
locale_t CLocale() {
  // Created once on first use and kept for the life of the process.
  static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return loc;
}

void FormatDouble(Out& out, const Conversion& cv, double value) {
  // At most 11 chars are used: '%', five flags, "*.*", the letter and the terminator. Width and
  // precision travel as arguments, so their digits need no room here.
  char fmt[16];
  int n = 0;
  fmt[n++] = '%';
  if (cv.flags & kLeft) fmt[n++] = '-';
  if (cv.flags & kPlus) fmt[n++] = '+';
  if (cv.flags & kSpace) fmt[n++] = ' ';
  if (cv.flags & kAlt) fmt[n++] = '#';
  if (cv.flags & kZero) fmt[n++] = '0';
  fmt[n++] = '*';
  fmt[n++] = '.';
  fmt[n++] = '*';
  fmt[n++] = static_cast<char>(cv.conv);
  fmt[n] = 0;
  const int width = cv.width < 0 ? 0 : cv.width;
  const int prec = cv.prec;  // negative: as if omitted
  locale_t c = CLocale();
  // uselocale switches the calling thread only, so other threads keep their locale. The old one
  // must be put back on the way out.
  locale_t old = c ? uselocale(c) : static_cast<locale_t>(0);
  char small[128];
  int len = std::snprintf(small, sizeof small, fmt, width, prec, value);
  if (len >= 0 && static_cast<size_t>(len) < sizeof small) {
    out.Ascii(small, len);
  } else if (len > 0) {
    // snprintf returned the full length, so the second call with len + 1 bytes cannot be cut. A
    // negative result writes nothing.
    std::string big(static_cast<size_t>(len) + 1, '\0');
    std::snprintf(big.data(), big.size(), fmt, width, prec, value);
    out.Ascii(big.data(), len);
  }
  if (c) uselocale(old);
}

int64_t Format(Out& out, const char16_t* fmt, va_list args) {
  const char16_t* p = fmt;
  while (*p) {
    if (*p != u'%') {
      out.Put(*p++);
      continue;
    }
    // Remembered so that an unknown conversion can be printed from its '%': "%d %y %d" with 5
    // gives "5 %y %d". Its argument's size is unknown, so later arguments could not be located.
    const char16_t* start = p++;
    Conversion cv = ParseConversion(&p);
    if (cv.conv == 0) {
      // Unknown conversion: the rest is text, no argument is read.
      for (const char16_t* q = start; *q; ++q) out.Put(*q);
      break;
    }
    if (cv.conv == u'%') {
      out.Put(u'%');
      continue;
    }
    // Arguments are taken in the order width, precision, value. gxCheckFormat follows the same
    // order.
    if (cv.widthStar) {
      int w = va_arg(args, int);
      if (w < 0) {
        cv.flags |= kLeft;
        // A negative width means left-aligned. INT32_MIN cannot be negated in an int, so it goes
        // straight to the cap.
        w = w == INT32_MIN ? kMaxNumber : -w;
      }
      cv.width = w < kMaxNumber ? w : kMaxNumber;
    }
    if (cv.precStar) {
      int pr = va_arg(args, int);
      cv.prec = pr < 0 ? -1 : (pr < kMaxNumber ? pr : kMaxNumber);
    }
    switch (cv.conv) {
      case u'd':
      case u'i': {
        int64_t v;
        // Variadic calls promote char and short to int, so these are read as int and then
        // narrowed: "%hhd" with 300 prints 44. A single 'l' falls to the default and reads 32
        // bits; 64-bit values need "ll" or "I64".
        switch (cv.length) {
          case kLenChar: v = static_cast<int8_t>(va_arg(args, int)); break;
          case kLenShort: v = static_cast<int16_t>(va_arg(args, int)); break;
          case kLenLong64: v = va_arg(args, int64_t); break;
          default: v = static_cast<int32_t>(va_arg(args, int)); break;
        }
        // Magnitude through unsigned arithmetic: INT64_MIN has no positive twin.
        const uint64_t mag = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
        FormatInteger(out, cv, mag, v < 0);
        break;
      }
      case u'u':
      case u'x':
      case u'X':
      case u'o': {
        uint64_t v;
        switch (cv.length) {
          case kLenChar: v = static_cast<uint8_t>(va_arg(args, unsigned)); break;
          case kLenShort: v = static_cast<uint16_t>(va_arg(args, unsigned)); break;
          case kLenLong64: v = va_arg(args, uint64_t); break;
          default: v = static_cast<uint32_t>(va_arg(args, unsigned)); break;
        }
        FormatInteger(out, cv, v, false);
        break;
      }
      case u'c': {
        const uint32_t cp = static_cast<uint32_t>(va_arg(args, int));
        char16_t units[2];
        int n = 1;
        // Code points above 0xFFFF become a surrogate pair: 0x1F600 gives 0xD83D 0xDE00. The pair
        // counts as two units of the width. Other values keep their low 16 bits.
        if (cp >= 0x10000 && cp <= 0x10FFFF) {
          units[0] = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
          units[1] = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
          n = 2;
        } else {
          units[0] = static_cast<char16_t>(cp & 0xFFFF);
        }
        PadBefore(out, cv, n);
        out.Units(units, n);
        PadAfter(out, cv, n);
        break;
      }
      case u's': {
        const char16_t* s = va_arg(args, const char16_t*);
        if (s == nullptr) s = u"(null)";
        int64_t len = 0;
        while (s[len] && (cv.prec < 0 || len < cv.prec)) ++len;
        PadBefore(out, cv, len);
        out.Units(s, len);
        PadAfter(out, cv, len);
        break;
      }
      default:  // the floating-point conversions
        FormatDouble(out, cv, va_arg(args, double));
        break;
    }
  }
  return out.Count();
}

}  // namespace

int32_t gxVsnprintf(GXSTR buf, int32_t size, GXCSTR fmt, va_list args) {
  // A null buffer is allowed only with size 0, the measuring call.
  if (size < 0 || fmt == nullptr || (buf == nullptr && size > 0)) {
    if (buf != nullptr && size > 0) buf[0] = 0;
    return -1;
  }
  Out out(buf, size);
  va_list copy;
  // Format consumes the copy, so the caller's list is not advanced.
  va_copy(copy, args);
  const int64_t n = Format(out, fmt, copy);
  va_end(copy);
  out.Finish(size);
  // The result is the uncut length without the terminator, so a value of size or more means the
  // text was cut: 12345 into 4 units stores "123" and returns 5.
  return n > INT32_MAX ? -1 : static_cast<int32_t>(n);
}

int32_t gxSnprintf(GXSTR buf, int32_t size, GXCSTR fmt, ...) {
  va_list args;
  va_start(args, fmt);
  const int32_t n = gxVsnprintf(buf, size, fmt, args);
  va_end(args);
  return n;
}

std::u16string gxVformat(GXCSTR fmt, va_list args) {
  std::u16string text;
  va_list probe;
  va_copy(probe, args);
  const int32_t n = gxVsnprintf(nullptr, 0, fmt, probe);
  va_end(probe);
  // Covers both failure (-1) and empty text; the caller gets an empty string for either.
  if (n <= 0) return text;
  text.resize(static_cast<size_t>(n));
  va_list again;
  va_copy(again, args);
  // The size n + 1 counts the terminator, which lands on the string's own closing null. Each pass
  // needs its own copy of args, as a list can be walked only once.
  gxVsnprintf(text.data(), n + 1, fmt, again);
  va_end(again);
  return text;
}

std::u16string gxFormat(GXCSTR fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::u16string text = gxVformat(fmt, args);
  va_end(args);
  return text;
}

BOOL gxCheckFormat(GXCSTR fmt, const char* argKinds) {
  if (fmt == nullptr) return 0;
  const char* kinds = argKinds ? argKinds : "";
  // Consumes the next expected kind if it matches. At the end of kinds the null matches no kind,
  // so the pointer never moves past it.
  auto take = [&kinds](char kind) {
    if (*kinds != kind) return false;
    ++kinds;
    return true;
  };
  for (const char16_t* p = fmt; *p;) {
    if (*p++ != u'%') continue;
    Conversion cv = ParseConversion(&p);
    // Stricter than Format, which would print such text as it stands.
    if (cv.conv == 0) return 0;
    if (cv.conv == u'%') continue;
    if (cv.widthStar && !take('i')) return 0;
    if (cv.precStar && !take('i')) return 0;
    char kind;
    // Kinds are 's' for a string, 'i' for a 32-bit integer, 'l' for a 64-bit one and 'f' for a
    // double. A '*' takes an 'i' of its own first, so "%*d %s" needs "iis".
    switch (cv.conv) {
      case u's': kind = 's'; break;
      case u'c': kind = 'i'; break;
      case u'd': case u'i': case u'u': case u'x': case u'X': case u'o':
        kind = cv.length == kLenLong64 ? 'l' : 'i';
        break;
      default: kind = 'f'; break;
    }
    if (!take(kind)) return 0;
  }
  return 1;
}

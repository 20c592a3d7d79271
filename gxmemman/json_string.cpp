// GXJsonString: one text in wide and UTF-8 form, each a block of the
// global pool.
#include <cstring>
#include <string>

#include "gxmemman/json.h"
#include "gxmemman/pool.h"
#include "kvos/utf.h"

namespace {

// The getters return these when neither form is held, so null from them means a failed conversion.
// They are never stored in the members, so Clear never frees them.
const char kEmptyA[1] = {0};
const GXCHAR kEmptyW[1] = {0};

// Decimal value at the start of a text: leading blanks, an optional sign,
// then digits; saturates at the 32-bit limits.
template <typename Ch>
int32_t DecimalValue(const Ch* s) {
  while (*s == ' ' || (*s >= '\t' && *s <= '\r')) ++s;
  bool negative = false;
  if (*s == '-' || *s == '+') negative = *s++ == '-';
  int64_t v = 0;
  // The negative limit is one larger, so "-2147483649" stops at 2147483648 and gives -2147483648.
  // Checking after each digit keeps v far below 64-bit overflow, however long the text.
  const int64_t limit = negative ? int64_t{INT32_MAX} + 1 : INT32_MAX;
  for (; *s >= '0' && *s <= '9'; ++s) {
    v = v * 10 + (*s - '0');
    if (v > limit) {
      v = limit;
      break;
    }
  }
  return static_cast<int32_t>(negative ? -v : v);
}

}  // namespace

GXJsonString::GXJsonString() : wide_(nullptr), utf8_(nullptr) {}

// Both pointers must be null before SetString runs, because its Clear frees whatever they hold.
GXJsonString::GXJsonString(const char* utf8) : wide_(nullptr), utf8_(nullptr) {
  SetString(utf8);
}

GXJsonString::GXJsonString(GXCSTR wide) : wide_(nullptr), utf8_(nullptr) { SetString(wide); }

GXJsonString::~GXJsonString() { Clear(); }

void GXJsonString::Clear() {
  if (wide_) vmFree(wide_);
  if (utf8_) vmFree(utf8_);
  wide_ = nullptr;
  utf8_ = nullptr;
}

// A null or oversized text leaves the object empty, since the old text is dropped first.
void GXJsonString::SetString(const char* utf8) {
  Clear();
  if (!utf8) return;
  size_t n = strlen(utf8);
  if (n >= UINT32_MAX) return;
  char* buf = AllocStringA(static_cast<uint32_t>(n));
  if (buf) memcpy(buf, utf8, n);
}

void GXJsonString::SetString(GXCSTR wide) {
  Clear();
  if (!wide) return;
  size_t n = kvos::U16Len(wide);
  if (n >= UINT32_MAX / sizeof(GXCHAR) - 1) return;
  GXSTR buf = AllocStringW(static_cast<uint32_t>(n));
  if (buf) memcpy(buf, wide, n * sizeof(GXCHAR));
}

char* GXJsonString::AllocStringA(uint32_t n) {
  Clear();
  // Here n + 1 would wrap to 0.
  if (n >= UINT32_MAX) return nullptr;
  utf8_ = static_cast<char*>(vpAlloc(nullptr, n + 1));
  return utf8_;
}

// Dropping both forms first keeps an old UTF-8 text from being paired with the new wide one. The
// bound keeps (n + 1) * sizeof(GXCHAR) within 32 bits.
GXSTR GXJsonString::AllocStringW(uint32_t n) {
  Clear();
  if (n >= UINT32_MAX / sizeof(GXCHAR) - 1) return nullptr;
  wide_ = static_cast<GXSTR>(vpAlloc(nullptr, (n + 1) * sizeof(GXCHAR)));
  return wide_;
}

GXSTR GXJsonString::AllocString(uint32_t n) { return AllocStringW(n); }

// Converts from UTF-8 on the first call and keeps the result beside the source until Clear. A
// buffer from AllocStringA must therefore be filled before this call; later writes to it would not
// show here.
GXCSTR GXJsonString::GetStringW() {
  if (wide_) return wide_;
  if (!utf8_) return kEmptyW;
  std::u16string w = kvos::ToUtf16(utf8_);
  if (w.size() >= UINT32_MAX / sizeof(GXCHAR) - 1) return nullptr;
  GXSTR buf = static_cast<GXSTR>(vpAlloc(nullptr, static_cast<uint32_t>((w.size() + 1) * sizeof(GXCHAR))));
  if (!buf) return nullptr;
  memcpy(buf, w.data(), w.size() * sizeof(GXCHAR));
  wide_ = buf;
  return wide_;
}

GXCSTR GXJsonString::GetString() { return GetStringW(); }

const char* GXJsonString::GetStringA() {
  if (utf8_) return utf8_;
  if (!wide_) return kEmptyA;
  std::string u = kvos::ToUtf8(std::u16string_view(wide_, kvos::U16Len(wide_)));
  if (u.size() >= UINT32_MAX) return nullptr;
  char* buf = static_cast<char*>(vpAlloc(nullptr, static_cast<uint32_t>(u.size() + 1)));
  if (!buf) return nullptr;
  memcpy(buf, u.data(), u.size());
  utf8_ = buf;
  return utf8_;
}

// Reads whichever form is held without converting, so "12abc" gives 12 and a text without leading
// digits gives 0.
int32_t GXJsonString::GetInt() {
  if (utf8_) return DecimalValue(utf8_);
  if (wide_) return DecimalValue(wide_);
  return 0;
}

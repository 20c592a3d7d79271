// The delimited-text merge driver: records are lines, fields are cut at
// one separator character (the locale's list separator for codes 3 and
// 64, TAB for 4 and 65); quoted fields may hold separators, doubled
// quotes and line breaks. The file is read forward only.
#pragma once

#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "data/merge.h"
#include "data/widen.h"

// A record longer than this many characters (after an unbalanced quote,
// say) is not read: the read fails as if memory had run out.
constexpr int32_t MRG_TEXT_MAX_RECORD = 1 << 20;

// The list separator of the current locale: ';' where the decimal
// character is a comma, ',' otherwise.
int32_t mrgListSeparator();

// Where the fields of a record read from a single-byte file begin, noted
// while the record is read: the start of each field (after a separator
// outside quotes), its quotes and whether it holds a control character.
// At most the source's field count of fields are noted; the rest are cut
// by the general walk.
struct MRGTEXTSPAN {
  int32_t start;
  int32_t quotes;
  int32_t control;
  // A record scanned without widening: where the field's value lies when
  // its ends alone cut it, from `from` up to `to` (bytes from the record's
  // first); `from` -1 when it takes the general walk. `escaped`: the value
  // is quoted whole and the quotes inside it are doubled, each pair
  // standing for one; also 1 when `from` is -1, so that one test tells the
  // usual value (see mrgTextPlainText).
  int32_t from, to;
  int32_t escaped;
};

// The usual value of a record held as bytes (MERGESRCSTR::plain; none
// when its field count is 0): field `index`'s value cut by its ends alone,
// its bytes all below 128, widened into the buffer (not null) and
// terminated; true with its length in *length. False for any other value,
// which the driver gives (mrgTextFieldText), and for a size below 1; the
// buffer may then hold anything. Calls nothing, so that its caller saves
// no registers for it.
[[gnu::always_inline]] inline bool mrgTextPlainText(const MRGPLAINRECORD& r, int32_t index, GXSTR buffer,
                                                     int32_t size, int32_t* length) {
  if (uint32_t(index) >= uint32_t(r.fields)) return false;  // fields <= the field count
  const MRGTEXTSPAN& sp = r.spans[index];
  if (sp.escaped) return false;  // doubled quotes, or no value cut by its ends
  const uint8_t* from = r.bytes + sp.from;
  const uint32_t bytes = uint32_t(sp.to - sp.from);
#if defined(__SSE2__)
  // A value of fewer than sixteen (or thirty-two) bytes into a buffer of
  // sixteen (thirty-two) units or more: one step of sixteen (two). The
  // file's buffer has its slack after the last byte; the units after the
  // terminator are the buffer's.
  // The bytes of 128 and above are looked at only when the step has one,
  // which in most files it does not.
  if (bytes < 16 && size >= 16) {
    const uint32_t high = uint32_t(_mm_movemask_epi8(mrgwiden::Widen16At(from, buffer)));
    if (__builtin_expect(high != 0, 0) && (high & ((1u << bytes) - 1))) return false;
    buffer[bytes] = 0;
    *length = int32_t(bytes);
    return true;
  }
  if (bytes < 32 && size >= 32) {
    const __m128i a = mrgwiden::Widen16At(from, buffer), b = mrgwiden::Widen16At(from + 16, buffer + 16);
    const uint32_t high = uint32_t(_mm_movemask_epi8(a)) | (uint32_t(_mm_movemask_epi8(b)) << 16);
    if (__builtin_expect(high != 0, 0) && (high & ((1u << bytes) - 1))) return false;
    buffer[bytes] = 0;
    *length = int32_t(bytes);
    return true;
  }
#endif
  if (size < 1) return false;
  const int32_t m = int32_t(bytes) < size - 1 ? int32_t(bytes) : size - 1;
  bool high = false, cr = false;
  mrgwiden::WidenBytes(from, uint32_t(m), buffer, &high, &cr);
  if (high) return false;
  buffer[m] = 0;
  *length = m;
  return true;
}

int32_t mrgTextOpen(MERGESRCSTR* source, int32_t driver);
// Tests only: with `on`, records of files held whole are scanned the way
// every x86-64 processor can, not in the wider steps this one may have;
// without, as the processor allows. 1 when the processor has the wider
// steps (so that the two ways differ), else 0.
int32_t mrgTextTestBasicScan(int32_t on);
int32_t mrgTextFirst(MERGESRCSTR* source);
int32_t mrgTextNext(MERGESRCSTR* source);
int32_t mrgTextFieldText(MERGESRCSTR* source, MRGFIELD field, GXSTR buffer, int32_t size);
int32_t mrgTextFieldLength(MERGESRCSTR* source, MRGFIELD field);
int32_t mrgTextFieldWidth(MERGESRCSTR* source, MRGFIELD field);
int32_t mrgTextFieldIndex(MERGESRCSTR* source, GXCSTR name);
int32_t mrgTextEnumFields(MERGESRCSTR* source, MRGENUMPROC callback, void* context, int32_t record);
void mrgTextClose(MERGESRCSTR* source);

// Bytes widened to UTF-16 units of the same numbers, sixteen at a time,
// for the merge drivers' values.
#pragma once

#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "gxmemman/gxbase.h"

namespace mrgwiden {

#if defined(__SSE2__)
// One step of WidenBytes: the bytes in b (those past a short step are
// zero) widened into out, as many units as the step has bytes.
[[gnu::always_inline]] inline __m128i Widen16At(const uint8_t* v, GXCHAR* out) {
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(b, _mm_setzero_si128()));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(b, _mm_setzero_si128()));
  return b;
}
[[gnu::always_inline]] inline __m128i Widen8At(const uint8_t* v, GXCHAR* out) {
  const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(v));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(b, _mm_setzero_si128()));
  return b;
}
[[gnu::always_inline]] inline __m128i Widen4At(const uint8_t* v, GXCHAR* out) {
  int32_t word;
  std::memcpy(&word, v, 4);
  const __m128i b = _mm_cvtsi32_si128(word);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(b, _mm_setzero_si128()));
  return b;
}
#endif

// Widens m bytes into out as the characters of the same numbers; *high
// when one of them is 128 or above, *cr when one is a CR. The steps of
// sixteen, eight or four bytes overlap at the value's end rather than
// writing past it; the bytes of every step are gathered in one register
// and looked at once.
[[gnu::always_inline]] inline void WidenBytes(const uint8_t* v, uint32_t m, GXCHAR* out, bool* high, bool* cr) {
#if defined(__SSE2__)
  const __m128i crs = _mm_set1_epi8('\r');
  __m128i all, found;
  if (m >= 16) {
    all = Widen16At(v, out);
    found = _mm_cmpeq_epi8(all, crs);
    for (uint32_t k = 16; k < m; k += 16) {
      const uint32_t at = k + 16 <= m ? k : m - 16;
      const __m128i b = Widen16At(v + at, out + at);
      all = _mm_or_si128(all, b);
      found = _mm_or_si128(found, _mm_cmpeq_epi8(b, crs));
    }
  } else if (m >= 8) {
    const __m128i a = Widen8At(v, out), b = Widen8At(v + m - 8, out + m - 8);
    all = _mm_or_si128(a, b);
    found = _mm_or_si128(_mm_cmpeq_epi8(a, crs), _mm_cmpeq_epi8(b, crs));
  } else if (m >= 4) {
    const __m128i a = Widen4At(v, out), b = Widen4At(v + m - 4, out + m - 4);
    all = _mm_or_si128(a, b);
    found = _mm_or_si128(_mm_cmpeq_epi8(a, crs), _mm_cmpeq_epi8(b, crs));
  } else {
    uint32_t any = 0;
    bool seen = false;
    for (uint32_t k = 0; k < m; ++k) {
      out[k] = v[k];
      any |= v[k];
      seen = seen || v[k] == '\r';
    }
    *high = (any & 0x80) != 0;
    *cr = seen;
    return;
  }
  *high = _mm_movemask_epi8(all) != 0;
  *cr = _mm_movemask_epi8(found) != 0;
#else
  uint32_t any = 0;
  bool found = false;
  for (uint32_t k = 0; k < m; ++k) {
    out[k] = v[k];
    any |= v[k];
    found |= v[k] == '\r';
  }
  *high = (any & 0x80) != 0;
  *cr = found;
#endif
}

}  // namespace mrgwiden

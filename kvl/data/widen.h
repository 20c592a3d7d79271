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

// Widens m bytes into out as the characters of the same numbers; *high
// when one of them is 128 or above, *cr when one is a CR. The steps of
// sixteen, eight or four bytes overlap at the value's end rather than
// writing past it.
[[gnu::always_inline]] inline void WidenBytes(const uint8_t* v, uint32_t m, GXCHAR* out, bool* high, bool* cr) {
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i crs = _mm_set1_epi8('\r');
  uint32_t any = 0, found = 0;
  auto step16 = [&](uint32_t at) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v + at));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at), _mm_unpacklo_epi8(b, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at + 8), _mm_unpackhi_epi8(b, zero));
    any |= uint32_t(_mm_movemask_epi8(b));
    found |= uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(b, crs)));
  };
  auto step8 = [&](uint32_t at) {
    const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(v + at));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at), _mm_unpacklo_epi8(b, zero));
    any |= uint32_t(_mm_movemask_epi8(b)) & 0xFF;
    found |= uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(b, crs))) & 0xFF;
  };
  auto step4 = [&](uint32_t at) {
    int32_t word;
    std::memcpy(&word, v + at, 4);
    const __m128i b = _mm_cvtsi32_si128(word);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + at), _mm_unpacklo_epi8(b, zero));
    any |= uint32_t(_mm_movemask_epi8(b)) & 0xF;
    found |= uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(b, crs))) & 0xF;
  };
  if (m >= 16) {
    uint32_t k = 0;
    for (; k + 16 <= m; k += 16) step16(k);
    if (k < m) step16(m - 16);
  } else if (m >= 8) {
    step8(0);
    step8(m - 8);
  } else if (m >= 4) {
    step4(0);
    step4(m - 4);
  } else {
    for (uint32_t k = 0; k < m; ++k) {
      out[k] = v[k];
      any |= v[k];
      found |= v[k] == '\r' ? 1u : 0u;
    }
    any &= 0x80;
  }
  *high = any != 0;
  *cr = found != 0;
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

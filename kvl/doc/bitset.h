// Bit sets of 32-bit words: bit n is bit n % 32 of word n / 32, and a set
// able to hold bit n has (n / 32 + 1) * 4 bytes. The sets a layout keeps of
// the backgrounds and stocks it suits are of this kind.
#pragma once

#include <cstdint>

// Bytes a set needs to hold bit n (n >= 0).
inline int32_t appBitSetSize(int32_t n) { return (n / 32 + 1) * 4; }

// 1 when bit n is set; a null set answers 1 (it places no restriction).
inline int32_t appBitTest(const uint32_t* set, int32_t n) {
  if (!set) return 1;
  return (set[n / 32] >> (n % 32)) & 1u ? 1 : 0;
}

// Sets (on 1) or clears bit n of a set large enough to hold it.
inline void appBitSet(uint32_t* set, int32_t n, int32_t on) {
  if (!set) return;
  const uint32_t bit = 1u << (n % 32);
  if (on) set[n / 32] |= bit;
  else set[n / 32] &= ~bit;
}

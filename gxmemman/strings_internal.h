// Helpers shared by the string and list code.
#pragma once

#include "gxmemman/strings.h"

namespace gxstr {

// Case mapping of one UTF-16 unit.
GXCHAR Lower(GXCHAR c);
GXCHAR Upper(GXCHAR c);

// The stepping search over a sorted array shared by string arrays and
// integer lists. cmp(i) compares entry i with the key (<0, 0, >0). Returns
// the index of an equal entry or -1; *last gets the index compared last.
template <typename Cmp>
int32_t StepSearch(int32_t count, Cmp cmp, int32_t* last) {
  *last = -1;
  if (count <= 0) return -1;
  int32_t i = count / 2;
  int32_t step = (count + 3) / 4;
  int32_t lo = -1;     // entry last seen below the key (-1: none)
  int32_t hi = count;  // entry last seen above the key (count: none)
  for (;;) {
    *last = i;
    const int c = cmp(i);
    if (c == 0) return i;
    int32_t j;
    if (c < 0) {
      lo = i;
      if (step <= 1 && i + 1 >= hi) return -1;
      j = i + step;
      if (j > count - 1) j = count - 1;
      if (j >= hi) {  // landed on (or past) the upper neighbour
        j = hi - 1;
        --step;
      }
    } else {
      hi = i;
      if (step <= 1 && i - 1 <= lo) return -1;
      j = i - step;
      if (j < 0) j = 0;
      if (j <= lo) {
        j = lo + 1;
        --step;
      }
    }
    if (step <= 0) return -1;
    step = (step + 1) / 2;
    i = j;
  }
}

}  // namespace gxstr

// Serial-number counters: the counter record and the list operations the
// document store needs.
#pragma once

#include <cstdint>

#include "gxmemman/gxbase.h"

struct DOCUMENTSTR;

enum : int32_t { MRG_COUNTER_TEXT = 32 };  // units of each counter text

// One counter. Counters are found by name without regard to case.
struct COUNTERSTR {
  uint32_t flags;    // 1 restart each run, 2 pad with zeros, bit 27 advanced in this pass
  int64_t current;   // where the next print run starts
  int64_t start;     // also the low limit
  int64_t step;      // may be negative
  int64_t limit;     // high limit
  int64_t working;   // the value shown
  GXCHAR name[MRG_COUNTER_TEXT];
  GXCHAR trigger[MRG_COUNTER_TEXT];  // the counter whose wrapping steps this one; empty: steps with labels
  GXCHAR format[MRG_COUNTER_TEXT];   // the "#" pattern
};

enum : uint32_t {
  MRG_COUNTER_RESTART = 0x1,
  MRG_COUNTER_PAD = 0x2,
  MRG_COUNTER_ADVANCED = 0x8000000,
};

// High limit of a new counter: eighteen nines.
constexpr int64_t MRG_COUNTER_DEFAULT_LIMIT = 999999999999999999LL;

// Fills a counter with the values of a new one and the given name.
void mrgInitCounter(COUNTERSTR* counter, GXCSTR name);
// The index of the document's counter of that name (without case; the
// first match). When there is none and add is non-zero a new counter is
// appended (the array grows by one record in the document's pool). -1 when
// there is none and add is 0, or when the list cannot grow.
int32_t mrgFindOrAddCounter(DOCUMENTSTR* document, GXCSTR name, int32_t add);
// The same for text copied between documents: the index of the target's
// counter of that name; when the target has none, the source's counter of
// that name is copied to the target (a new counter when the source has
// none either). -1 when the list cannot grow.
int32_t mrgFindOrAddCounter(DOCUMENTSTR* target, DOCUMENTSTR* source, GXCSTR name);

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

// A counter list: the document's own (mrgDocumentCounterList) or a copy
// that printing keeps while it prints.
struct COUNTERLISTSTR {
  int32_t count;
  int64_t highest;  // highest label position reached since the last rewind
  COUNTERSTR* counters;
};

// The document's counters as a list, and the list written back into the
// document (count, highest position and array).
COUNTERLISTSTR mrgDocumentCounterList(const DOCUMENTSTR* document);
void mrgSetDocumentCounterList(DOCUMENTSTR* document, const COUNTERLISTSTR& list);

// Frees the array and zeroes the list.
void mrgFreeCounters(COUNTERLISTSTR* list);
// The target (zeroed first) receives a copy of the source's records in the
// document's pool. 1, or 0 when memory runs out (the target stays empty).
int32_t mrgCopyCounters(DOCUMENTSTR* document, const COUNTERLISTSTR* source, COUNTERLISTSTR* target);
// Sets every counter without a trigger to its value at the 64-bit label
// position (after raising the list's highest position to it), then clears
// the advanced-in-this-pass marks. Returns the list.
COUNTERLISTSTR* mrgAdvanceCounters(COUNTERLISTSTR* list, int64_t position);
// Moves one counter n steps on from its current value (once per pass):
// a value below the start becomes the high limit, one above the high limit
// the start, and each such wrap ticks the counters linked to it. A
// negative n counts as 0.
void mrgAdvanceCounter(COUNTERLISTSTR* list, COUNTERSTR* counter, int64_t n);
// Advances by one step every other counter whose trigger names this one.
void mrgTickLinkedCounters(COUNTERLISTSTR* list, const COUNTERSTR* counter);
// Ends a print run: the counters go to the highest position reached, that
// position becomes 0, and each counter's next run starts from its start
// value (restart flag) or from where it stands. Returns the list.
COUNTERLISTSTR* mrgRewindCounters(COUNTERLISTSTR* list);

enum : int32_t { MRG_COUNTER_TEXT_MAX = 31 };  // characters of a counter text
// Writes a value through a "#" pattern into target (room for 32 units):
// each "#" from the right takes the next digit, other characters are
// copied, "#" left over show 0, digits left over go in front, with pad the
// text is filled with zeros to the number of digits of the high limit, and
// the pattern's text before its first "#" leads. At most 31 characters
// (the rightmost ones). mask: the digits are hidden as the designer's
// display option says (dlgMaskSerialDigits).
void mrgFormatCounter(DOCUMENTSTR* document, GXSTR target, int64_t value, int64_t limit, int32_t pad,
                      GXCSTR format, int32_t mask);
// The text of the document's counter of that name (added when absent),
// from its working value; "***" when it cannot be added. target holds 32
// units.
void mrgCounterText(DOCUMENTSTR* document, GXCSTR name, GXSTR target);

// Hides the digits of a formatted counter text: every 0-9 becomes '#'
// while the designer-wide option "ShowSeqFieldMask" is on (command 4023)
// and the document is not printing; printed labels always carry the
// numbers. Always 1.
int32_t dlgMaskSerialDigits(const DOCUMENTSTR* document, GXSTR text);

// The counter names the counter dialogs and the counter field insert offer.
// Strings of the resource module: the global counter's name, the word
// counter names are made from, and the list entry that stands for no link.
enum : uint32_t {
  MRG_STR_NO_LINK = 2643,
  MRG_STR_COUNTER_WORD = 2644,
  MRG_STR_GLOBAL_COUNTER = 2646,
};
// Loads the global counter's name into the buffer; 0 when it cannot be had.
int32_t dlgGlobalCounterName(DOCUMENTSTR* document, GXSTR buffer, int32_t size);
// The document's global counter, made with a new counter's values when
// absent; null when its name cannot be had or the list cannot grow.
COUNTERSTR* dlgGlobalCounter(DOCUMENTSTR* document);
// The global counter's current value; 0 when the document has none (none
// is made).
int64_t dlgSerialNumberGet(DOCUMENTSTR* document);
// The global counter (made when absent) takes the value as its current and
// start value; returns the value, 0 when there is no counter to set.
int64_t dlgSerialNumberSet(DOCUMENTSTR* document, int64_t value);
// The names of the document's counters, in order, as pointers into the
// counter records (which stay the document's), preceded by the no-link
// entry when asked. A document without counters gets its global counter
// first. The array comes from the document's pool; the caller frees it
// with vmFree. Null (count 0) when the document or memory is missing.
GXCSTR* dlgCounterNames(DOCUMENTSTR* document, int32_t* count, int32_t withNoLink);
// The first name "<word><n>" (n counted from 1) no counter of the
// document uses, at most size - 1 characters. 0 when nothing fits.
int32_t dlgCounterName(DOCUMENTSTR* document, GXSTR buffer, int32_t size);

// The document's counter list.
#include "data/counters.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "doc/document.h"

void mrgInitCounter(COUNTERSTR* counter, GXCSTR name) {
  std::memset(counter, 0, sizeof *counter);
  counter->current = 1;
  counter->start = 1;
  counter->step = 1;
  counter->limit = MRG_COUNTER_DEFAULT_LIMIT;
  counter->working = 1;
  gxCopyString(counter->name, name, MRG_COUNTER_TEXT);
  gxCopyString(counter->format, u"#####", MRG_COUNTER_TEXT);
}

namespace {

int32_t FindCounter(const DOCUMENTSTR* document, GXCSTR name) {
  const int32_t n = document->counters ? document->counterCount : 0;
  for (int32_t i = 0; i < n; ++i)
    if (gxCompareStrings(document->counters[i].name, name, TRUE) == 0) return i;
  return -1;
}

// Appends a copy of the record, or a new counter of the name when there is
// none. The index, or -1.
int32_t AppendCounter(DOCUMENTSTR* document, const COUNTERSTR* record, GXCSTR name) {
  const int32_t n = document->counters ? document->counterCount : 0;
  if (n < 0 || n >= 0xFFFF) return -1;  // the body stores at most 65,535
  auto* grown = static_cast<COUNTERSTR*>(
      gxVpReallocEx(document->pools[0], document->counters, uint32_t(n + 1) * sizeof(COUNTERSTR)));
  if (!grown) return -1;
  if (record) grown[n] = *record;
  else mrgInitCounter(&grown[n], name);
  document->counters = grown;
  document->counterCount = n + 1;
  return n;
}

}  // namespace

int32_t mrgFindOrAddCounter(DOCUMENTSTR* document, GXCSTR name, int32_t add) {
  if (!document || !name) return -1;
  const int32_t i = FindCounter(document, name);
  if (i >= 0 || !add) return i;
  return AppendCounter(document, nullptr, name);
}

int32_t mrgFindOrAddCounter(DOCUMENTSTR* target, DOCUMENTSTR* source, GXCSTR name) {
  if (!target || !name) return -1;
  const int32_t i = FindCounter(target, name);
  if (i >= 0) return i;
  const int32_t s = source ? FindCounter(source, name) : -1;
  // Copied first: the source may be the target itself.
  COUNTERSTR copy;
  if (s >= 0) copy = source->counters[s];
  return AppendCounter(target, s >= 0 ? &copy : nullptr, name);
}

COUNTERLISTSTR mrgDocumentCounterList(const DOCUMENTSTR* document) {
  COUNTERLISTSTR list{};
  if (!document) return list;
  list.count = document->counters && document->counterCount > 0 ? document->counterCount : 0;
  list.counters = list.count ? document->counters : nullptr;
  list.highest = static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(document->counterValues[1])) << 32) |
                                      static_cast<uint32_t>(document->counterValues[0]));
  return list;
}

void mrgSetDocumentCounterList(DOCUMENTSTR* document, const COUNTERLISTSTR& list) {
  if (!document) return;
  document->counterCount = list.count;
  document->counters = list.counters;
  const uint64_t h = static_cast<uint64_t>(list.highest);
  document->counterValues[0] = static_cast<int32_t>(static_cast<uint32_t>(h));
  document->counterValues[1] = static_cast<int32_t>(static_cast<uint32_t>(h >> 32));
}

void mrgFreeCounters(COUNTERLISTSTR* list) {
  if (!list) return;
  vmFree(list->counters);
  *list = COUNTERLISTSTR{};
}

int32_t mrgCopyCounters(DOCUMENTSTR* document, const COUNTERLISTSTR* source, COUNTERLISTSTR* target) {
  if (!target) return 0;
  *target = COUNTERLISTSTR{};
  if (!source || source->count <= 0 || !source->counters) return 1;
  if (!document || source->count > 0xFFFF) return 0;
  auto* copy = static_cast<COUNTERSTR*>(
      gxVpReallocEx(document->pools[0], nullptr, uint32_t(source->count) * sizeof(COUNTERSTR)));
  if (!copy) return 0;
  std::memcpy(copy, source->counters, uint32_t(source->count) * sizeof(COUNTERSTR));
  target->count = source->count;
  target->highest = source->highest;
  target->counters = copy;
  return 1;
}

namespace {

using Wide = __int128;

bool Advanced(const COUNTERSTR& c) { return (c.flags & MRG_COUNTER_ADVANCED) != 0; }

// Moves the working value n steps on. All arithmetic is wide, so that no
// step, limit or count read from a file can overflow; the number of loop
// turns does not depend on n. true when the value wrapped at least once.
bool StepWorking(COUNTERSTR* c, int64_t steps) {
  const Wide s = c->step, lo = c->start, hi = c->limit;
  Wide w = c->working;
  Wide n = steps > 0 ? steps : 0;
  bool wrapped = false;
  bool reduced = false;
  while (n > 0) {
    if (lo <= hi && w >= lo && w <= hi) {
      if (s == 0) break;
      // Steps until the value leaves the range, then whole cycles.
      const Wide k = s > 0 ? (hi - w) / s + 1 : (w - lo) / -s + 1;
      if (n < k) {
        w += n * s;
        break;
      }
      n -= k;
      w = s > 0 ? lo : hi;
      wrapped = true;
      const Wide cycle = s > 0 ? (hi - lo) / s + 1 : (hi - lo) / -s + 1;
      n %= cycle;
      w += n * s;
      break;
    }
    // Outside the range (or a start above the high limit): one step at a
    // time. Every such step lands on the start or the high limit, so with
    // the limits the wrong way round the values repeat every two steps.
    w += s;
    if (w < lo) {
      w = hi;
      wrapped = true;
    } else if (w > hi) {
      w = lo;
      wrapped = true;
    }
    --n;
    if (lo > hi && !reduced && n > 3) {
      n = n % 2 + 2;
      reduced = true;
    }
  }
  c->working = static_cast<int64_t>(w);
  return wrapped;
}

bool Linked(const COUNTERSTR& c, const COUNTERSTR& wrapped) {
  return &c != &wrapped && c.trigger[0] != 0 && gxCompareStrings(c.trigger, wrapped.name, TRUE) == 0;
}

}  // namespace

void mrgTickLinkedCounters(COUNTERLISTSTR* list, const COUNTERSTR* counter) {
  if (!list || !list->counters || list->count <= 0 || !counter) return;
  // Breadth first with a queue of indexes instead of recursion: a chain of
  // thousands of linked counters read from a file must not exhaust the
  // stack. Each counter enters the queue at most once (it is marked first).
  int32_t* queue = new (std::nothrow) int32_t[size_t(list->count)];
  if (!queue) return;
  int32_t head = 0, tail = 0;
  const COUNTERSTR* wrapped = counter;
  for (;;) {
    for (int32_t i = 0; i < list->count; ++i) {
      COUNTERSTR& c = list->counters[i];
      if (Advanced(c) || !Linked(c, *wrapped)) continue;
      c.flags |= MRG_COUNTER_ADVANCED;
      c.working = c.current;
      if (StepWorking(&c, 1) && tail < list->count) queue[tail++] = i;
    }
    if (head == tail) break;
    wrapped = &list->counters[queue[head++]];
  }
  delete[] queue;
}

void mrgAdvanceCounter(COUNTERLISTSTR* list, COUNTERSTR* counter, int64_t n) {
  if (!counter || Advanced(*counter)) return;
  counter->flags |= MRG_COUNTER_ADVANCED;
  counter->working = counter->current;
  if (StepWorking(counter, n)) mrgTickLinkedCounters(list, counter);
}

COUNTERLISTSTR* mrgAdvanceCounters(COUNTERLISTSTR* list, int64_t position) {
  if (!list || !list->counters || list->count <= 0) return list;
  if (position > list->highest) list->highest = position;
  for (int32_t i = 0; i < list->count; ++i)
    if (list->counters[i].trigger[0] == 0) mrgAdvanceCounter(list, &list->counters[i], position);
  for (int32_t i = 0; i < list->count; ++i) list->counters[i].flags &= ~MRG_COUNTER_ADVANCED;
  return list;
}

COUNTERLISTSTR* mrgRewindCounters(COUNTERLISTSTR* list) {
  if (!list) return list;
  mrgAdvanceCounters(list, list->highest);
  list->highest = 0;
  for (int32_t i = 0; list->counters && i < list->count; ++i) {
    COUNTERSTR& c = list->counters[i];
    c.current = (c.flags & MRG_COUNTER_RESTART) ? c.start : c.working;
    c.working = c.current;
  }
  return list;
}

void mrgFormatCounter(DOCUMENTSTR* document, GXSTR target, int64_t value, int64_t limit, int32_t pad,
                      GXCSTR format, int32_t mask) {
  if (!target) return;
  char digits[24];
  const int nd = std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(value));
  GXCSTR f = (format && format[0]) ? format : u"#";
  int32_t flen = 0;
  while (flen < MRG_COUNTER_TEXT && f[flen]) ++flen;
  int32_t firstHash = -1;
  for (int32_t k = 0; k < flen; ++k)
    if (f[k] == u'#') {
      firstHash = k;
      break;
    }
  int32_t padCount = 0;
  if (pad) {
    padCount = 1;
    for (int64_t l = limit; l > 9; l /= 10) ++padCount;
  }
  // Built from the right in a work area wide enough for every part.
  GXCHAR out[MRG_COUNTER_TEXT + 24 + 64 + 4];
  const int32_t size = int32_t(sizeof out / sizeof out[0]);
  int32_t at = size;
  auto put = [&](GXCHAR ch) {
    if (at > 0) out[--at] = ch;
  };
  int32_t d = nd - 1;
  int32_t k = flen - 1;
  if (firstHash >= 0) {
    for (; k >= firstHash && d >= 0; --k) {
      if (f[k] == u'#') {
        put(static_cast<GXCHAR>(digits[d--]));
        --padCount;
      } else {
        put(f[k]);
      }
    }
    for (; k >= firstHash; --k) {
      if (f[k] == u'#') {
        put(u'0');
        --padCount;
      } else {
        put(f[k]);
      }
    }
  }
  for (; d >= 0; --d) {
    put(static_cast<GXCHAR>(digits[d]));
    --padCount;
  }
  for (; padCount > 0 && at > 0; --padCount) put(u'0');
  const int32_t lead = firstHash >= 0 ? firstHash : flen;
  for (int32_t j = lead - 1; j >= 0; --j) put(f[j] == u'#' ? u'0' : f[j]);
  int32_t len = size - at;
  const GXCHAR* text = out + at;
  if (len > MRG_COUNTER_TEXT_MAX) {
    text += len - MRG_COUNTER_TEXT_MAX;
    len = MRG_COUNTER_TEXT_MAX;
  }
  std::memcpy(target, text, size_t(len) * sizeof(GXCHAR));
  target[len] = 0;
  if (mask) dlgMaskSerialDigits(document, target);
}

void mrgCounterText(DOCUMENTSTR* document, GXCSTR name, GXSTR target) {
  if (!target) return;
  const int32_t i = (document && name) ? mrgFindOrAddCounter(document, name, 1) : -1;
  if (i < 0) {
    gxCopyString(target, u"***", MRG_COUNTER_TEXT);
    return;
  }
  const COUNTERSTR& c = document->counters[i];
  mrgFormatCounter(document, target, c.working, c.limit, (c.flags & MRG_COUNTER_PAD) ? 1 : 0, c.format, 1);
}

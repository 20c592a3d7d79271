// The document's counter list.
#include "data/counters.h"

#include <cstring>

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

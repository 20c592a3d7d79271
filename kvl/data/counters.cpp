// The document's counter list.
#include "data/counters.h"

#include <cstring>

#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "windows/docwin.h"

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

int32_t mrgFindOrAddCounter(DOCUMENTSTR* document, GXCSTR name, int32_t add) {
  if (!document || !name) return -1;
  const int32_t n = document->counters ? document->counterCount : 0;
  for (int32_t i = 0; i < n; ++i)
    if (gxCompareStrings(document->counters[i].name, name, TRUE) == 0) return i;
  if (!add || n < 0 || n >= 0xFFFF) return -1;  // the body stores at most 65,535
  auto* grown = static_cast<COUNTERSTR*>(
      gxVpReallocEx(document->pools[0], document->counters, uint32_t(n + 1) * sizeof(COUNTERSTR)));
  if (!grown) return -1;
  mrgInitCounter(&grown[n], name);
  document->counters = grown;
  document->counterCount = n + 1;
  return n;
}

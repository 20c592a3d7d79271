// Tab lists: comparison and find-or-add.
#include "store/tablists.h"

#include "store/fmttablesint.h"

// Stops are compared index by index, so the same stops in another order differ; a null list equals
// nothing, not even another null.
int32_t dlgEqualTabLists(const TABLISTSTR* a, const TABLISTSTR* b) {
  if (!a || !b || a->count != b->count || a->defaultDistance != b->defaultDistance) return 0;
  for (int32_t i = 0; i < a->count; ++i) {
    const TABSTOPSTR& x = a->stops[i];
    const TABSTOPSTR& y = b->stops[i];
    if (x.kind != y.kind || x.leader != y.leader || x.position != y.position) return 0;
  }
  return 1;
}

// Returns the index of an equal entry, else of one filled with its own copy of the stops; -1 for
// an unusable list or when memory runs out.
int32_t dlgInternTabList(DOCUMENTSTR* document, const TABLISTSTR* list) {
  if (!document || !list || list->count < 0 || (list->count > 0 && !list->stops)) return -1;
  auto& t = document->tabLists;
  for (int32_t i = 0; i < t.count; ++i)
    if (dlgEqualTabLists(&t.entries[i], list)) return i;
  // Copied before a slot is chosen, so a failure here leaves the table unchanged.
  TABSTOPSTR* stops = nullptr;
  if (list->count > 0) {
    stops = static_cast<TABSTOPSTR*>(
        vpAlloc(document->pools[0], static_cast<uint32_t>(list->count) * sizeof(TABSTOPSTR)));
    if (!stops) return -1;
    for (int32_t i = 0; i < list->count; ++i) stops[i] = list->stops[i];
  }
  int32_t index = -1;
  // A negative count marks an entry free for reuse; entry 0 is never reused.
  for (int32_t i = 1; i < t.count; ++i) {
    if (t.entries[i].count < 0) {
      index = i;
      break;
    }
  }
  if (index < 0) {
    if (!fmtGrowTable(document, t)) {
      if (stops) vmFree(stops);
      return -1;
    }
    index = t.count - 1;
  } else if (t.entries[index].stops) {
    vmFree(t.entries[index].stops);
  }
  TABLISTSTR& e = t.entries[index];
  e.count = list->count;
  e.defaultDistance = list->defaultDistance;
  e.stops = stops;
  return index;
}

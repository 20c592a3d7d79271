// Tab lists: single-block copies, stops added and removed, comparison,
// merging an edit into a paragraph's list and find-or-add.
#include "text/tablists.h"

#include <cstdlib>
#include <cstring>

#include "doc/fmtservices.h"

#include "text/fmttablesint.h"

// Compares and edits lists of tab stops and stores finished ones in the document's table, where
// equal lists share one index. An edit is done on a working copy: merging clones the edited list,
// adds the stops kept from the paragraph's list, interns the result and frees the copy. Working
// lists are one heap block holding header and stops, released with dlgFreeTabList; table entries
// keep their stops in separate pool blocks, so the two kinds must not be freed or grown by each
// other's routines.
int32_t dlgEqualTabLists(const TABLISTSTR* a, const TABLISTSTR* b) {
  if (!a || !b || a->count != b->count || a->defaultDistance != b->defaultDistance) return 0;
  for (int32_t i = 0; i < a->count; ++i) {
    const TABSTOPSTR& x = a->stops[i];
    const TABSTOPSTR& y = b->stops[i];
    if (x.kind != y.kind || x.leader != y.leader || x.position != y.position) return 0;
  }
  return 1;
}

int32_t dlgInternTabList(DOCUMENTSTR* document, const TABLISTSTR* list) {
  // A negative count marks a free table entry, so it is refused as input; the search below
  // therefore cannot match a free entry.
  if (!document || !list || list->count < 0 || (list->count > 0 && !list->stops)) return -1;
  auto& t = document->tabLists;
  for (int32_t i = 0; i < t.count; ++i)
    if (dlgEqualTabLists(&t.entries[i], list)) return i;
  TABSTOPSTR* stops = nullptr;
  if (list->count > 0) {
    // The stops are copied before a slot is chosen, so a failed allocation leaves the table as it
    // was.
    stops = static_cast<TABSTOPSTR*>(
        vpAlloc(document->pools[0], static_cast<uint32_t>(list->count) * sizeof(TABSTOPSTR)));
    if (!stops) return -1;
    for (int32_t i = 0; i < list->count; ++i) stops[i] = list->stops[i];
  }
  int32_t index = -1;
  // Entry 0 is never reused, even when its count is negative.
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
    // A free entry may still hold its old stop block, which would be lost once e.stops is
    // overwritten.
    vmFree(t.entries[index].stops);
  }
  TABLISTSTR& e = t.entries[index];
  e.count = list->count;
  e.defaultDistance = list->defaultDistance;
  e.stops = stops;
  return index;
}

namespace {

constexpr int32_t kSameStop = 12;  // stops closer than this are one

// A single-block list of count stops: the header, then the stops.
TABLISTSTR* NewList(int32_t count) {
  if (count < 0 || count > 0x7FFF) return nullptr;
  void* block = std::calloc(1, sizeof(TABLISTSTR) + static_cast<size_t>(count) * sizeof(TABSTOPSTR));
  if (!block) return nullptr;
  auto* list = static_cast<TABLISTSTR*>(block);
  // The stops follow the header directly, so one free releases both and the array cannot be
  // resized on its own.
  list->stops = reinterpret_cast<TABSTOPSTR*>(list + 1);
  list->count = static_cast<int16_t>(count);
  return list;
}

int32_t Distance(int32_t a, int32_t b) { return a > b ? a - b : b - a; }

// Whether a stop at position is cleared by the cleared-positions list.
bool Cleared(const int32_t* cleared, int32_t position) {
  if (!cleared) return false;
  // The clear-all value counts only in the first element; otherwise the array is read up to
  // DLG_TABS_END.
  if (cleared[0] == DLG_ALL_TABS_CLEARED) return true;
  for (int32_t i = 0; i < 0x8000 && cleared[i] != DLG_TABS_END; ++i)
    if (Distance(cleared[i], position) < kSameStop) return true;
  return false;
}

}  // namespace

TABLISTSTR* dlgCloneTabList(const TABLISTSTR* list) {
  if (!list) {
    TABLISTSTR* empty = NewList(0);
    // 0x8000 stands for no distance chosen; dlgMergeTabList replaces it with the paragraph's own.
    if (empty) empty->defaultDistance = 0x8000;
    return empty;
  }
  const int32_t count = list->count < 0 ? 0 : list->count;
  if (count > 0 && !list->stops) return nullptr;
  TABLISTSTR* copy = NewList(count);
  if (!copy) return nullptr;
  copy->defaultDistance = list->defaultDistance;
  if (count > 0) std::memcpy(copy->stops, list->stops, static_cast<size_t>(count) * sizeof(TABSTOPSTR));
  return copy;
}

void dlgFreeTabList(TABLISTSTR* list) { std::free(list); }

int32_t dlgRemoveTabStop(TABLISTSTR* list, int32_t position, int32_t distance, int32_t* kind, int32_t* leader) {
  if (!list || !list->stops) return DLG_TABS_END;
  for (int32_t i = 0; i < list->count; ++i) {
    // Taken by value, because the memmove below overwrites this slot before the position is
    // returned.
    const TABSTOPSTR stop = list->stops[i];
    if (Distance(stop.position, position) > distance) continue;
    if (kind) *kind = stop.kind;
    if (leader) *leader = stop.leader;
    std::memmove(&list->stops[i], &list->stops[i + 1], static_cast<size_t>(list->count - i - 1) * sizeof(TABSTOPSTR));
    --list->count;
    return stop.position;
  }
  return DLG_TABS_END;
}

// The list must come from NewList, since growing frees it: callers go on with the returned
// pointer. On null the old list is untouched and still theirs.
TABLISTSTR* dlgAddTabStop(TABLISTSTR* list, const TABSTOPSTR* stop, int32_t mode) {
  if (!list || !stop || list->count < 0) return nullptr;
  for (int32_t i = 0; i < list->count; ++i) {
    TABSTOPSTR& s = list->stops[i];
    if (Distance(s.position, stop->position) > kSameStop) continue;
    // With mode 0 the stop already there wins and the list comes back unchanged.
    if (mode == 1) {
      s = *stop;
    } else if (mode == 2) {
      // Only the low two bits of kind and the leader are compared; the existing stop keeps its
      // position and just gains a flag.
      const bool same = (s.kind & 3) == (stop->kind & 3) && s.leader == stop->leader;
      s.kind = static_cast<uint8_t>(s.kind | (same ? 128 : 4));
    }
    return list;
  }
  // A list's stops live in its own block: it grows by one, in place of the
  // old block.
  TABLISTSTR* grown = NewList(list->count + 1);
  if (!grown) return nullptr;
  grown->defaultDistance = list->defaultDistance;
  // Assumes ascending positions: adding 200 to 100, 300 gives at = 1, so 100 is copied, 200 goes
  // to index 1 and 300 to index 2. An equal position would go before the new stop.
  int32_t at = 0;
  while (at < list->count && list->stops[at].position <= stop->position) ++at;
  std::memcpy(grown->stops, list->stops, static_cast<size_t>(at) * sizeof(TABSTOPSTR));
  grown->stops[at] = *stop;
  if (mode == 2) grown->stops[at].kind = static_cast<uint8_t>(grown->stops[at].kind | 4);
  std::memcpy(grown->stops + at + 1, list->stops + at, static_cast<size_t>(list->count - at) * sizeof(TABSTOPSTR));
  std::free(list);
  return grown;
}

int32_t dlgMergeTabList(DOCUMENTSTR* document, int32_t index, const TABLISTSTR* edited, const int32_t* cleared) {
  if (!document || !edited) return -1;
  TABLISTSTR* work = dlgCloneTabList(edited);
  if (!work) return -1;
  const auto& t = document->tabLists;
  // An index out of range or a free entry leaves own null, and the edited list is then interned
  // alone.
  const TABLISTSTR* own =
      t.entries && index >= 0 && index < t.count && t.entries[index].count >= 0 ? &t.entries[index] : nullptr;
  if (own) {
    if (work->defaultDistance == 0x8000) work->defaultDistance = own->defaultDistance;
    for (int32_t i = 0; i < own->count && own->stops; ++i) {
      // Clearing applies only to the paragraph's own stops; those in the edited list stay even at
      // a cleared position.
      if (Cleared(cleared, own->stops[i].position)) continue;
      // Mode 0 lets the edit win: with an edited stop at 500, an own stop at 505 is dropped, while
      // one at 600 is added.
      TABLISTSTR* grown = dlgAddTabStop(work, &own->stops[i], 0);
      if (!grown) {
        dlgFreeTabList(work);
        return -1;
      }
      work = grown;
    }
  }
  const int32_t result = dlgInternTabList(document, work);
  dlgFreeTabList(work);
  return result;
}

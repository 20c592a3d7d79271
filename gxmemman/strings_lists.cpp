// String arrays with a separate count, the one-buffer string list GXSTRLIST,
// the integer list GXINTLIST and sorted search over them.
#include <algorithm>
#include <cstring>

#include "gxmemman/strings.h"
#include "strings_internal.h"

namespace {

constexpr uint32_t kArrayStep = 10;  // string arrays: initial room and growth
constexpr uint32_t kIndexStep = 10;  // GXSTRLIST index entries
constexpr uint32_t kTextStep = 128;  // GXSTRLIST text characters
constexpr int32_t kIntStep = 10;     // GXINTLIST values

// The flag is inverted here because gxCompareStrings takes "ignore case" as its last argument,
// while the list functions take "case sensitive".
inline bool Equal(GXCSTR a, GXCSTR b, BOOL caseSensitive) {
  return gxCompareStrings(a, b, !caseSensitive) == 0;
}

// Makes room in a string array for one more entry.
bool ArrayRoom(GXPOOL* pool, GXSTR** list, int32_t count) {
  // Sizes are worked out in 64 bits so that a large count cannot wrap before the comparison with
  // the 32-bit limit.
  const uint64_t need = (uint64_t(count) + 1) * sizeof(GXSTR);
  if (!*list) {
    const uint64_t bytes = std::max<uint64_t>(kArrayStep * sizeof(GXSTR), need);
    if (bytes > UINT32_MAX) return false;
    *list = static_cast<GXSTR*>(vpAlloc(pool, uint32_t(bytes)));
    return *list != nullptr;
  }
  // No capacity is stored beside a string array: the block's own size serves as one. *list must
  // therefore be a block that vmSize and vpRealloc accept, not a stack or static array.
  if (vmSize(*list) >= need) return true;
  // Growth asks for ten entries beyond count, so a full array of 10 becomes one of 20 and the next
  // nine additions need no reallocation.
  const uint64_t bytes = (uint64_t(count) + kArrayStep) * sizeof(GXSTR);
  if (bytes > UINT32_MAX) return false;
  // The result goes to a local first: on failure *list still holds the caller's pointer.
  auto* p = static_cast<GXSTR*>(vpRealloc(*list, uint32_t(bytes)));
  if (!p) return false;
  *list = p;
  return true;
}

// Inserts an entry (already allocated) into a string array.
bool ArrayInsert(GXSTR entry, int32_t pos, GXPOOL* pool, GXSTR** list, int32_t* count) {
  if (!ArrayRoom(pool, list, *count)) return false;
  // A position outside 0..count means "append", which is how callers pass -1.
  if (pos < 0 || pos > *count) pos = *count;
  std::memmove(*list + pos + 1, *list + pos, size_t(*count - pos) * sizeof(GXSTR));
  (*list)[pos] = entry;
  ++*count;
  return true;
}

}  // namespace

// ---- string arrays ----

BOOL gxAddBlockToListAtPos(const void* src, uint32_t n, int32_t pos, GXPOOL* pool, GXSTR** list,
                           int32_t* count) {
  // The array takes ownership of a private copy of src. The copy is made before the array is
  // touched, so a failed insertion only has to free it and leaves *count unchanged.
  if (!list || !count) return FALSE;
  auto* copy = static_cast<GXSTR>(gxCloneBlock(pool, src, n));
  if (!copy) return FALSE;
  if (!ArrayInsert(copy, pos, pool, list, count)) {
    vmFree(copy);
    return FALSE;
  }
  return TRUE;
}

BOOL gxAddStringToListAtPos(GXCSTR s, int32_t pos, GXPOOL* pool, GXSTR** list, int32_t* count) {
  // A null string is stored as an empty one, so this path adds no null entries.
  if (!s) s = u"";
  const uint64_t bytes = (uint64_t(gxStrLen(s)) + 1) * sizeof(GXCHAR);
  if (bytes > UINT32_MAX) return FALSE;
  return gxAddBlockToListAtPos(s, uint32_t(bytes), pos, pool, list, count);
}

BOOL gxAddStringToList(GXCSTR s, GXPOOL* pool, GXSTR** list, int32_t* count) {
  return gxAddStringToListAtPos(s, -1, pool, list, count);
}

// Keeps the array sorted and free of duplicates, provided each call uses the same caseSensitive
// value. Without case, adding "abc" to a list holding "ABC" rewrites that entry as "abc" and
// leaves the count alone.
BOOL gxAddStringToSortedList(GXCSTR s, GXPOOL* pool, GXSTR** list, int32_t* count,
                             BOOL caseSensitive) {
  if (!list || !count) return FALSE;
  int32_t pos = 0;
  if (gxFindStringInSortedList(s, *list, *count, &pos, caseSensitive)) {
    // Equal entries have the same length: take over s's characters.
    GXSTR e = (*list)[pos];
    if (e && s) std::memcpy(e, s, size_t(gxStrLen(s)) * sizeof(GXCHAR));
    return TRUE;
  }
  return gxAddStringToListAtPos(s, pos, pool, list, count);
}

// Linear scan for unsorted arrays; with duplicates the lowest index wins.
int32_t gxFindStringInList(GXCSTR s, GXSTR* list, int32_t count, BOOL caseSensitive) {
  if (!list) return -1;
  for (int32_t i = 0; i < count; ++i)
    if (Equal(list[i], s, caseSensitive)) return i;
  return -1;
}

int32_t gxSearchStringList(GXSTR* list, int32_t count, GXCSTR s, BOOL caseSensitive) {
  return gxFindStringInList(s, list, count, caseSensitive);
}

// Binary search over the half-open range [low, high). On a miss *pos is the insertion point. With
// four entries and a key between entries 2 and 3, mid 2 sets low to 3, mid 3 sets high to 3, and
// *pos becomes 3. Among several equal entries, whichever is probed first is reported.
BOOL gxFindStringInSortedList(GXCSTR s, GXSTR* list, int32_t count, int32_t* pos,
                              BOOL caseSensitive) {
  int32_t low = 0, high = list ? count : 0;
  while (low < high) {
    const int32_t mid = low + (high - low) / 2;
    const int32_t c = gxCompareStrings(list[mid], s, !caseSensitive);
    if (c == 0) {
      if (pos) *pos = mid;
      return TRUE;
    }
    if (c < 0)
      low = mid + 1;
    else
      high = mid;
  }
  if (pos) *pos = low;
  return FALSE;
}

// On a miss *near is the entry compared last, not an insertion point. With two entries it is 0
// both for a key below them and for one between them, so the caller must compare once more to
// learn the side. It stays -1 on a hit or for an empty list.
int32_t gxBinarySearchList(GXSTR* list, int32_t count, GXCSTR s, BOOL caseSensitive,
                           int32_t* near) {
  if (near) *near = -1;
  if (!list) return -1;
  int32_t last = -1;
  const int32_t found = gxstr::StepSearch(
      count, [&](int32_t i) { return gxCompareStrings(list[i], s, !caseSensitive); }, &last);
  if (found < 0 && near) *near = last;
  return found;
}

// Removes the first match only and returns the new count, which the caller must store since count
// is passed by value. The block keeps its size; deleting entry 1 of 3 moves one pointer, clears
// slot 2 and returns 2.
int32_t gxDeleteStringFromList(GXCSTR s, GXSTR* list, int32_t count, BOOL caseSensitive) {
  const int32_t i = gxFindStringInList(s, list, count, caseSensitive);
  if (i < 0) return count;
  vmFree(list[i]);
  std::memmove(list + i, list + i + 1, size_t(count - i - 1) * sizeof(GXSTR));
  list[count - 1] = nullptr;
  return count - 1;
}

// Renames every match in place, so a sorted array may need sorting again. If an allocation fails
// midway, the entries already renamed stay renamed.
BOOL gxRenameStringInList(GXPOOL* pool, GXSTR* list, int32_t count, GXCSTR oldName,
                          GXCSTR newName, BOOL caseSensitive) {
  if (!list) return TRUE;
  // newName may be one of the entries: keep a copy while entries are freed.
  GXSTR name = gxCloneString(pool, newName);
  if (!name) return FALSE;
  for (int32_t i = 0; i < count; ++i) {
    if (!Equal(list[i], oldName, caseSensitive)) continue;
    GXSTR copy = gxCloneString(pool, name);
    if (!copy) {
      vmFree(name);
      return FALSE;
    }
    vmFree(list[i]);
    list[i] = copy;
  }
  vmFree(name);
  return TRUE;
}

// A null or empty a gives FALSE; a null b gives TRUE as soon as a has one entry. Each entry of a
// costs a full scan of b.
BOOL gxIsAnyStringNotInList(GXSTR* a, int32_t na, GXSTR* b, int32_t nb, BOOL caseSensitive) {
  for (int32_t i = 0; a && i < na; ++i)
    if (gxFindStringInList(a[i], b, nb, caseSensitive) < 0) return TRUE;
  return FALSE;
}

// The search runs over the growing destination, so duplicates within src are added once too. After
// a failure the entries added so far remain in dst.
BOOL gxAddStringListToStringList(GXPOOL* pool, GXSTR* src, int32_t n, GXSTR** dst,
                                 int32_t* dstCount, BOOL caseSensitive) {
  if (!dst || !dstCount) return FALSE;
  for (int32_t i = 0; src && i < n; ++i) {
    if (!src[i] || gxFindStringInList(src[i], *dst, *dstCount, caseSensitive) >= 0) continue;
    if (!gxAddStringToList(src[i], pool, dst, dstCount)) return FALSE;
  }
  return TRUE;
}

// Order counts: the same strings in another sequence compare as different. Two counts of 0 are
// equal without either array being read.
BOOL gxCompareStringLists(GXSTR* a, int32_t na, GXSTR* b, int32_t nb, BOOL caseSensitive) {
  if (na != nb) return FALSE;
  for (int32_t i = 0; i < na; ++i)
    if (!Equal(a[i], b[i], caseSensitive)) return FALSE;
  return TRUE;
}

GXSTR* gxCloneStringList(GXPOOL* pool, GXSTR* list, int32_t count) {
  if (count < 0) return nullptr;
  // At least ten slots are allocated, so a clone of 3 entries has room for 7 more before ArrayRoom
  // must reallocate.
  const uint64_t bytes = std::max<uint64_t>(count, kArrayStep) * sizeof(GXSTR);
  if (bytes > UINT32_MAX) return nullptr;
  auto* out = static_cast<GXSTR*>(vpAlloc(pool, uint32_t(bytes)));
  if (!out) return nullptr;
  for (int32_t i = 0; list && i < count; ++i) {
    if (!list[i]) continue;
    out[i] = gxCloneString(pool, list[i]);
    if (!out[i]) {
      gxFreeStringList(out, i);
      return nullptr;
    }
  }
  return out;
}

// Frees the entries as well as the array, so each entry must be a block of its own. Arrays from
// gxParseStrings with copy FALSE do not qualify: their entries point into the parsed text.
void gxFreeStringList(GXSTR* list, int32_t count) {
  if (!list) return;
  for (int32_t i = 0; i < count; ++i) vmFree(list[i]);
  vmFree(list);
}

void gxSortStringList(GXSTR* list, int32_t count, BOOL caseSensitive) {
  if (!list || count < 2) return;
  // Only pointers move. Stability matters without case: "B" and "b" keep their earlier order.
  // Sorted searches must then use the same caseSensitive value.
  std::stable_sort(list, list + count, [caseSensitive](GXCSTR a, GXCSTR b) {
    return gxCompareStrings(a, b, !caseSensitive) < 0;
  });
}

// Splits consecutive terminated strings ending with an empty one: "a", "b", "" gives 2 entries.
// With copy FALSE the entries alias multi, which must outlive the array. Empty input still yields
// an allocated array with a count of 0, and *count stays 0 on failure.
GXSTR* gxParseStrings(GXCSTR multi, GXPOOL* pool, BOOL copy, int32_t* count) {
  if (count) *count = 0;
  if (!multi || !count) return nullptr;
  int32_t n = 0;
  for (GXCSTR p = multi; *p; p += gxStrLen(p) + 1) ++n;
  const uint64_t bytes = std::max<uint64_t>(n, kArrayStep) * sizeof(GXSTR);
  if (bytes > UINT32_MAX) return nullptr;
  auto* out = static_cast<GXSTR*>(vpAlloc(pool, uint32_t(bytes)));
  if (!out) return nullptr;
  int32_t i = 0;
  for (GXCSTR p = multi; *p; p += gxStrLen(p) + 1, ++i) {
    out[i] = copy ? gxCloneString(pool, p) : const_cast<GXSTR>(p);
    if (!out[i]) {
      gxFreeStringList(out, i);
      return nullptr;
    }
  }
  *count = n;
  return out;
}

// ---- GXSTRLIST ----

namespace {

// Clears the whole record, including pool and sortedStart, not just the two buffers.
void StrListReset(GXSTRLIST* list) {
  vmFree(list->index);
  vmFree(list->text);
  *list = {};
}

// Stores s behind the used text and makes room for one more index entry;
// returns the stored copy (null for a null s). *ok is false on failure, after
// which the record has been emptied.
GXCHAR* StrListStore(GXSTRLIST* list, GXCSTR s, bool* ok) {
  *ok = false;
  // Index room is secured before the null check because a null string takes an index entry too,
  // though no text.
  if (list->count + 1 > list->indexCapacity) {
    const uint64_t cap = uint64_t(list->indexCapacity) + kIndexStep;
    void* p = cap * sizeof(GXCHAR*) > UINT32_MAX
                  ? nullptr
                  : gxVpReallocEx(list->pool, list->index, uint32_t(cap * sizeof(GXCHAR*)));
    if (!p) {
      StrListReset(list);
      return nullptr;
    }
    list->index = static_cast<GXCHAR**>(p);
    list->indexCapacity = uint32_t(cap);
  }
  if (!s) {
    *ok = true;
    return nullptr;
  }
  // The terminator is counted, so used always points at the start of the next string.
  const uint64_t len = uint64_t(gxStrLen(s)) + 1;
  const uint64_t need = list->used + len;
  // s may be one of the list's own texts: when the buffer moves, it is read
  // from its new place.
  const bool inside = list->text && s >= list->text && s < list->text + list->textCapacity;
  const size_t sOffset = inside ? size_t(s - list->text) : 0;
  // Capacity rises in steps of 128 characters until the text fits: with 120 used of 128, a
  // 20-character string needs 141 and gets 256. Growing may move the buffer, so entry pointers
  // taken from the index earlier can go stale.
  if (need > list->textCapacity) {
    uint64_t cap = list->textCapacity;
    while (cap < need) cap += kTextStep;
    GXCHAR* old = list->text;
    void* p = cap * sizeof(GXCHAR) > UINT32_MAX
                  ? nullptr
                  : gxVpReallocEx(list->pool, list->text, uint32_t(cap * sizeof(GXCHAR)));
    if (!p) {
      StrListReset(list);
      return nullptr;
    }
    list->text = static_cast<GXCHAR*>(p);
    list->textCapacity = uint32_t(cap);
    if (old && list->text != old) {
      // The buffer moved: every index entry moves with it.
      for (uint32_t i = 0; i < list->count; ++i)
        if (list->index[i]) list->index[i] = list->text + (list->index[i] - old);
    }
    if (inside) s = list->text + sOffset;
  }
  GXCHAR* copy = list->text + list->used;
  std::memcpy(copy, s, size_t(len) * sizeof(GXCHAR));
  list->used += uint32_t(len);
  *ok = true;
  return copy;
}

int32_t StrListInsert(GXSTRLIST* list, GXCSTR s, uint32_t pos) {
  bool ok;
  // Storing comes first because it also makes the index room that the shift below writes into.
  GXCHAR* copy = StrListStore(list, s, &ok);
  if (!ok) return -1;
  if (pos > list->count) pos = list->count;
  std::memmove(list->index + pos + 1, list->index + pos,
               size_t(list->count - pos) * sizeof(GXCHAR*));
  list->index[pos] = copy;
  ++list->count;
  return int32_t(pos);
}

}  // namespace

int32_t gxStrListAdd(GXSTRLIST* list, GXCSTR s) {
  if (!list) return -1;
  return StrListInsert(list, s, list->count);
}

// A negative index inserts at the front, whereas the string arrays above append; an index past the
// end appends.
int32_t gxStrListAddIndexed(GXSTRLIST* list, GXCSTR s, int32_t index) {
  if (!list) return -1;
  return StrListInsert(list, s, index < 0 ? 0u : uint32_t(index));
}

// Scans only from sortedStart, ignoring case, and inserts before the first greater entry, so equal
// strings stay in order of arrival. With z, y, a, c and sortedStart 2, "b" goes to index 3. Null
// entries are passed over.
int32_t gxStrListAddSorted(GXSTRLIST* list, GXCSTR s) {
  if (!list) return -1;
  uint32_t pos = list->count;
  const uint32_t start = list->sortedStart > 0 ? uint32_t(list->sortedStart) : 0;
  for (uint32_t i = start; i < list->count; ++i) {
    if (list->index[i] && gxCompareStrings(list->index[i], s, TRUE) > 0) {
      pos = i;
      break;
    }
  }
  return StrListInsert(list, s, pos);
}

// Entries present now become a fixed front part; later sorted additions are ordered only among
// themselves behind it.
int32_t gxStrListNewBlock(GXSTRLIST* list) {
  if (list) list->sortedStart = int32_t(list->count);
  return 1;
}

// Returns 0 whether or not something was removed. Only the index entry goes: the characters stay
// in the text buffer and still count as used.
int32_t gxStrListRemove(GXSTRLIST* list, int32_t index) {
  if (!list || index < 0 || uint32_t(index) >= list->count) return 0;
  std::memmove(list->index + index, list->index + index + 1,
               size_t(list->count - uint32_t(index) - 1) * sizeof(GXCHAR*));
  --list->count;
  // Keeps the sorted block starting at the same string: with sortedStart 2, removing entry 0 makes
  // it 1, while removing entry 2 leaves it.
  if (index < list->sortedStart) --list->sortedStart;
  return 0;
}

// Scans from the front, since the list as a whole need not be sorted, only its last block.
int32_t gxStrListGetIdx(GXSTRLIST* list, GXCSTR s) {
  for (uint32_t i = 0; list && i < list->count; ++i)
    if (gxCompareStrings(list->index[i], s, FALSE) == 0) return int32_t(i);
  return -1;
}

int32_t gxStrListGetIdxNoCase(GXSTRLIST* list, GXCSTR s) {
  for (uint32_t i = 0; list && i < list->count; ++i)
    if (gxCompareStrings(list->index[i], s, TRUE) == 0) return int32_t(i);
  return -1;
}

// Releases the buffers but not the record itself, which belongs to the caller.
int32_t gxStrListFree(GXSTRLIST* list) {
  if (list) StrListReset(list);
  return 0;
}

// ---- GXINTLIST ----

namespace {

// Returns the index used, or -1 after a failed growth, which also discards the values already
// held. Positions are clamped to 0..count, so a negative one inserts at the front.
int32_t IntListInsert(GXINTLIST* list, int32_t v, int32_t pos) {
  if (list->count + 1 > list->capacity) {
    const int64_t cap = int64_t(list->capacity) + kIntStep;
    void* p = cap * 4 > UINT32_MAX
                  ? nullptr
                  : gxVpReallocEx(list->pool, list->values, uint32_t(cap * 4));
    if (!p) {
      vmFree(list->values);
      *list = {};
      return -1;
    }
    list->values = static_cast<int32_t*>(p);
    list->capacity = int32_t(cap);
  }
  if (pos < 0) pos = 0;
  if (pos > list->count) pos = list->count;
  std::memmove(list->values + pos + 1, list->values + pos, size_t(list->count - pos) * 4);
  list->values[pos] = v;
  ++list->count;
  return pos;
}

}  // namespace

int32_t gxIntListAdd(GXINTLIST* list, int32_t v) {
  return list ? IntListInsert(list, v, list->count) : -1;
}

int32_t gxIntListAddIndexed(GXINTLIST* list, int32_t v, int32_t index) {
  return list ? IntListInsert(list, v, index) : -1;
}

// For 1, 3, 3, 5 a new 3 goes to index 3. The values must already be ascending.
int32_t gxIntListAddSorted(GXINTLIST* list, int32_t v) {
  if (!list) return -1;
  // Behind the last value that is not greater: equal values keep their order.
  const int32_t pos =
      int32_t(std::upper_bound(list->values, list->values + list->count, v) - list->values);
  return IntListInsert(list, v, pos);
}

int32_t gxIntListFind(GXINTLIST* list, int32_t v) {
  for (int32_t i = 0; list && i < list->count; ++i)
    if (list->values[i] == v) return i;
  return -1;
}

int32_t gxIntListFindSorted(GXINTLIST* list, int32_t v) {
  if (!list || !list->values) return -1;
  int32_t last;
  // Values are compared rather than subtracted, as a difference could overflow. Searching 10, 20,
  // 30, 40, 50 for 40 compares 30, 50, then 40 and returns 3.
  return gxstr::StepSearch(
      list->count,
      [&](int32_t i) { return list->values[i] < v ? -1 : list->values[i] > v ? 1 : 0; }, &last);
}

// Returns 0 in either case; capacity is kept for later insertions.
int32_t gxIntListRemove(GXINTLIST* list, int32_t index) {
  if (!list || index < 0 || index >= list->count) return 0;
  std::memmove(list->values + index, list->values + index + 1,
               size_t(list->count - index - 1) * 4);
  --list->count;
  return 0;
}

// dst is emptied first, so it must be an initialised record other than src. On a failed clone it
// stays empty and 0 is returned.
int32_t gxIntListCopy(GXINTLIST* dst, const GXINTLIST* src) {
  if (!dst || !src) return 0;
  gxIntListFree(dst);
  if (!src->values) {
    *dst = *src;
    return 1;
  }
  // The clone covers the full capacity, not just count, because dst takes over that capacity and
  // later insertions write up to it without reallocating.
  auto* v = static_cast<int32_t*>(
      gxCloneBlock(src->pool, src->values, uint32_t(std::max(src->capacity, src->count)) * 4));
  if (!v) return 0;
  dst->count = src->count;
  dst->capacity = src->capacity;
  dst->pool = src->pool;
  dst->values = v;
  return 1;
}

// The pool is cleared along with the values, so a caller wanting the same pool must set it again.
int32_t gxIntListFree(GXINTLIST* list) {
  if (!list) return 0;
  vmFree(list->values);
  *list = {};
  return 0;
}

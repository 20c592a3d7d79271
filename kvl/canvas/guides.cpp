/*
 * Keeps page guides as ascending i16 arrays, element 0 holding the count and the positions
 * following it. The list functions work on a bare array and know nothing of pages; the page
 * functions further down turn a position into one relative to the document's cell origin, check
 * it, record the undo step and only then change the list. Adding may reallocate the block, so the
 * returned pointer must replace the caller's, while moving and removing work inside the existing
 * block. A null list counts as empty.
 */
#include "canvas/guides.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "doc/document.h"
#include "gxmemman/pool.h"

namespace {

// Inclusive, and shared by adding and deleting: with a guide at 100, adding 107 changes nothing,
// while 108 becomes a guide of its own.
constexpr int32_t kMergeDistance = 7;

// Positions are stored as i16: a value outside that range is clamped so a
// far-off position never wraps around to the other side of the page.
int16_t ToI16(int32_t v) {
  if (v > INT16_MAX) return INT16_MAX;
  if (v < INT16_MIN) return INT16_MIN;
  return static_cast<int16_t>(v);
}

// Where position goes so that the list stays ascending.
int32_t InsertIndex(const int16_t* list, int32_t n, int32_t position) {
  // Stops at the first entry not below the position, so the result is n when every entry is
  // smaller, and 0 for an empty list.
  int32_t i = 0;
  while (i < n && list[1 + i] < position) ++i;
  return i;
}

}  // namespace

// Null and a count of zero or less both give 0, which lets the other functions take a null list
// without a check of their own.
int32_t guideCount(const int16_t* list) { return list && list[0] > 0 ? list[0] : 0; }

// The 0 for an index out of range is also a valid position, so callers have to check the index
// against the count to tell them apart.
int32_t guideAt(const int16_t* list, int32_t index) {
  if (index < 0 || index >= guideCount(list)) return 0;
  return list[1 + index];
}

// Null means nothing was stored, so the caller must not overwrite its list pointer with it.
int16_t* rulerAddGuide(DOCUMENTSTR* document, int16_t* list, int32_t position) {
  const int16_t p = ToI16(position);
  const int32_t n = guideCount(list);
  for (int32_t i = 0; i < n; ++i)
    if (std::abs(static_cast<int32_t>(list[1 + i]) - p) <= kMergeDistance) return list;
  // The count itself is an i16, so a full list is returned unchanged.
  if (n >= INT16_MAX) return list;
  // Room for the count, the n old entries and the new one: two guides growing to three take 4
  // elements, 8 bytes.
  const uint32_t bytes = static_cast<uint32_t>(n + 2) * sizeof(int16_t);
  int16_t* grown = nullptr;
  if (!list) {
    if (!document || !document->pools[0]) return nullptr;
    grown = static_cast<int16_t*>(vpAlloc(document->pools[0], bytes));
  } else {
    grown = static_cast<int16_t*>(vpRealloc(list, bytes));
  }
  if (!grown) return nullptr;
  if (!list) grown[0] = 0;
  const int32_t at = InsertIndex(grown, n, p);
  // Opens a gap at the insertion point. Adding 200 to {2, 100, 300} gives at = 1, moves 300 from
  // element 2 to 3, and leaves {3, 100, 200, 300}.
  std::memmove(grown + 2 + at, grown + 1 + at, static_cast<size_t>(n - at) * sizeof(int16_t));
  grown[1 + at] = p;
  grown[0] = static_cast<int16_t>(n + 1);
  return grown;
}

// A null or empty list still yields a block, with count 0; null is returned only without a pool or
// when the allocation fails.
int16_t* rulerCloneGuideList(DOCUMENTSTR* document, const int16_t* list) {
  if (!document || !document->pools[0]) return nullptr;
  const int32_t n = guideCount(list);
  auto* copy = static_cast<int16_t*>(vpAlloc(document->pools[0], static_cast<uint32_t>(n + 1) * sizeof(int16_t)));
  if (!copy) return nullptr;
  copy[0] = static_cast<int16_t>(n);
  if (n) std::memcpy(copy + 1, list + 1, static_cast<size_t>(n) * sizeof(int16_t));
  return copy;
}

// The block keeps its size and stays allocated even when the last guide goes.
int16_t* guideRemoveAt(int16_t* list, int32_t index) {
  const int32_t n = guideCount(list);
  if (index < 0 || index >= n) return list;
  std::memmove(list + 1 + index, list + 2 + index, static_cast<size_t>(n - index - 1) * sizeof(int16_t));
  list[0] = static_cast<int16_t>(n - 1);
  return list;
}

// Takes the entry out and inserts it again, so its index may change. Only an exact match merges
// here, unlike adding: a guide can be moved to within a few units of another.
int16_t* rulerMoveGuide(int16_t* list, int32_t index, int32_t position) {
  const int32_t n = guideCount(list);
  if (index < 0 || index >= n) return list;
  list = guideRemoveAt(list, index);
  const int16_t p = ToI16(position);
  const int32_t m = n - 1;
  for (int32_t i = 0; i < m; ++i)
    if (list[1 + i] == p) return list;  // merged into the guide already there
  // The entry just freed is still part of the allocation: no growth needed.
  const int32_t at = InsertIndex(list, m, p);
  std::memmove(list + 2 + at, list + 1 + at, static_cast<size_t>(m - at) * sizeof(int16_t));
  list[1 + at] = p;
  list[0] = static_cast<int16_t>(m + 1);
  return list;
}

// Removes the first entry in range, the lowest one, not the nearest: with guides at 100 and 106,
// position 105 removes 100.
int16_t* rulerDeleteGuide(int16_t* list, int32_t position) {
  const int32_t n = guideCount(list);
  for (int32_t i = 0; i < n; ++i)
    if (std::abs(static_cast<int64_t>(list[1 + i]) - position) <= kMergeDistance) return guideRemoveAt(list, i);
  return list;
}

// The distance is inclusive and INT32_MAX means no guide is in range. On a tie the lower position
// wins, since a later entry must be strictly nearer.
int32_t guideNearestValue(int32_t position, const int16_t* list, int32_t distance) {
  const int32_t n = guideCount(list);
  int32_t best = INT32_MAX;
  int64_t bestDistance = INT64_MAX;
  for (int32_t i = 0; i < n; ++i) {
    const int64_t d = std::llabs(static_cast<int64_t>(list[1 + i]) - position);
    if (d <= distance && d < bestDistance) {
      bestDistance = d;
      best = list[1 + i];
    }
  }
  return best;
}

// Unlike guideNearestValue the limit is exclusive, so a tolerance of 0 hits nothing; -1 means no
// hit.
int32_t guideHitIndex(const int16_t* list, int32_t position, int32_t tolerance) {
  const int32_t n = guideCount(list);
  int32_t best = -1;
  int64_t bestDistance = INT64_MAX;
  for (int32_t i = 0; i < n; ++i) {
    const int64_t d = std::llabs(static_cast<int64_t>(list[1 + i]) - position);
    if (d < tolerance && d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

// ---------------------------------------------------------------------------
// Guides of a document's pages

#include "canvas/objects.h"
#include "canvas/objservices.h"
#include "canvas/paint.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxwin/gdi.h"
#include "gxwin/gxwin.h"

namespace {

constexpr int32_t kUndoMoveGuide = 61, kUndoAddGuide = 63;

// The limits of a guide position relative to the origin on one axis
// (0 x, 1 y): above limit − origin, at most the extent, and below the
// far edge of the page's layout area.
bool Acceptable(DOCUMENTSTR* d, int32_t page, int32_t axis, int64_t p, bool strictExtent) {
  const int64_t low = int64_t{d->cellOriginLessOffset[axis]} - d->cellOrigin[axis];
  const int64_t high = d->cellExtent[axis];
  if (!(p > low)) return false;
  // Adding accepts a position equal to the extent, moving does not.
  if (strictExtent ? !(p < high) : !(p <= high)) return false;
  RECT area;
  viewGetLayoutEntryRect(d->mainText, page, &area);
  const int32_t edge = axis ? area.bottom - area.top : area.right - area.left;
  // An empty layout area sets no limit.
  if (edge > 0 && !(p < edge)) return false;
  // Keeps the clamp in ToI16 from ever shifting a position that was accepted here.
  return p >= INT16_MIN && p <= INT16_MAX;
}

int32_t AddGuide(DOCUMENTSTR* d, VIEWSTR* view, int32_t page, int32_t v, int32_t axis) {
  if (!d || !objPageRecord(d, page)) return 0;
  PAGESTR* master = winGetPageRecord(d, page, 1);
  if (!master) return 0;
  // Stored positions are relative to the cell origin: with an origin of 500, v = 1700 is stored as
  // 1200.
  const int64_t p = int64_t{v} - d->cellOrigin[axis];
  if (!Acceptable(d, page, axis, p, false)) return 0;
  // The undo step comes before the change, and without it the list is left alone.
  if (!view || !docUndoGuides(view, page, axis, 1, kUndoAddGuide)) return 0;
  // A reference to the record's own pointer, so that assigning the grown block updates the page.
  int16_t*& list = axis ? master->horizontalGuides : master->verticalGuides;
  int16_t* grown = rulerAddGuide(d, list, static_cast<int32_t>(p));
  if (!grown) return 0;
  list = grown;
  d->modified = 1;
  return 1;
}

int32_t MoveGuide(DOCUMENTSTR* d, VIEWSTR* view, int32_t page, int32_t index, int32_t v, int32_t axis) {
  if (!d || !view || !objPageRecord(d, page)) return 0;
  // Bit 15 of the index selects the list of the record from winGetPageRecord, the low 15 bits the
  // entry: 0x8002 is entry 2 there, 2 is entry 2 of the page's own list.
  const bool inMaster = (index & 0x8000) != 0;
  index &= 0x7FFF;
  PAGESTR* rec = inMaster ? winGetPageRecord(d, page, 0) : objPageRecord(d, page);
  if (!rec) return 0;
  int16_t*& list = axis ? rec->horizontalGuides : rec->verticalGuides;
  if (!list || index >= guideCount(list)) return 0;
  if (!docUndoGuides(view, page, axis, inMaster ? 1 : 0, kUndoMoveGuide)) return 0;
  const int64_t p = int64_t{v} - d->cellOrigin[axis];
  // A position that fails the limits does not refuse the move: the guide is deleted.
  bool keep = Acceptable(d, page, axis, p, true);
  // Released outside the view's window: deleted.
  if (keep && view->window) {
    RECT client{};
    GetClientRect(view->window, &client);
    int32_t lo = axis ? client.top : client.left, hi = axis ? client.bottom : client.right;
    int32_t other = 0;
    if (axis) {
      winDeviceToLogical(d->mainText, view, page, &other, &lo);
      // The conversion writes through both pointers, so the unused coordinate is reset for the
      // second edge to start from the same value as the first.
      other = 0;
      winDeviceToLogical(d->mainText, view, page, &other, &hi);
    } else {
      winDeviceToLogical(d->mainText, view, page, &lo, &other);
      other = 0;
      winDeviceToLogical(d->mainText, view, page, &hi, &other);
    }
    // Compares v, not p: the window edges were converted to coordinates that still include the
    // origin.
    if (v < lo || v > hi) keep = false;
  }
  list = keep ? rulerMoveGuide(list, index, static_cast<int32_t>(p)) : guideRemoveAt(list, index);
  d->modified = 1;
  return 1;
}

}  // namespace

// Axis 1 stands for a y position and the horizontal list, axis 0 for x and the vertical list.
int32_t viewAddHorzGuide(DOCUMENTSTR* d, VIEWSTR* view, int32_t page, int32_t y) { return AddGuide(d, view, page, y, 1); }
int32_t viewAddVertGuide(DOCUMENTSTR* d, VIEWSTR* view, int32_t page, int32_t x) { return AddGuide(d, view, page, x, 0); }
int32_t viewMoveHorzGuide(DOCUMENTSTR* d, VIEWSTR* view, int32_t page, int32_t index, int32_t y) {
  return MoveGuide(d, view, page, index, y, 1);
}
int32_t viewMoveVertGuide(DOCUMENTSTR* d, VIEWSTR* view, int32_t page, int32_t index, int32_t x) {
  return MoveGuide(d, view, page, index, x, 0);
}

/*
 * Keeps a view's object selection and works out where objects may go: snapping to guides and grid,
 * design and position limits, and alignment. Selection is held in three places that must agree:
 * the OS_SELECTED bit in each object, the view's selectedCount and its currentObject. The current
 * object also decides which list the selection walks cover, so code here fetches the list before
 * it clears or replaces that pointer. Selection changes then redraw the marks and queue the
 * paragraph strip update. Alignment measures the selection, records undo copies, and only then
 * moves objects.
 */
#include "canvas/objselect.h"

#include <algorithm>
#include <climits>

#include "canvas/circtext.h"
#include "canvas/guides.h"
#include "canvas/objects.h"
#include "canvas/objhit.h"
#include "canvas/objservices.h"
#include "canvas/paint.h"
#include "canvas/ruler.h"
#include "doc/document.h"
#include "doc/services.h"
#include "gxwin/gdi.h"

namespace {

// The undo kind viewAlignSelection passes when it has the objects copied before moving them.
constexpr int32_t kUndoEditObject = 31;
// Lists come from documents on disk: a walk stops after this many objects
// even if a damaged list loops.
constexpr int32_t kWalkLimit = 1000000;
// Grid flag word (DOCUMENTSTR::viewFlags): snapping to guides, and to an
// object's centre as well.
constexpr uint16_t kSnapGuides = 0x0001, kSnapCentres = 0x0002;

// For a group member, previous is used as the group. Anything else gives null, so two ungrouped
// objects compare as having the same parent.
OBJECTSTR* GroupOf(const OBJECTSTR* o) {
  return o && (o->flags & OF_GROUP_MEMBER) ? o->previous : nullptr;
}

bool IsInline(const OBJECTSTR* o) { return o && (o->flags & OF_INLINE); }

// All three must match: design, block and layout. Objects of another cell can share the page's
// list, which is why selecting has to test this.
bool InCurrentDesign(const VIEWSTR* view, const OBJECTSTR* o) {
  return o->design == view->design && o->block == view->block && o->layout == view->layout;
}

int32_t Clamp16(int32_t v) { return v > INT16_MAX ? INT16_MAX : (v < INT16_MIN ? INT16_MIN : v); }

// d mod s with the sign of d, then to the nearer step; half a step rounds
// towards the origin.
int64_t SnapOffset(int64_t d, int64_t s) {
  // Example with step 100: offset 150 has remainder 50, which is not more than half, and gives
  // 100; offset 151 gives 200. A step of zero or less leaves the value alone and avoids dividing
  // by zero.
  if (s <= 0) return d;
  const int64_t r = d % s;
  return 2 * r > s ? d + (s - r) : d - r;
}

// Rounds the distance from the design cell's origin, not the page coordinate itself. With origin
// 200 and step 100, 360 is offset 160, which rounds to 200 and returns 400. The value comes back
// unchanged when the grid is off.
int32_t SnapToGrid(const DOCUMENTSTR* d, int32_t v, int32_t axis) {
  if (!d || !d->gridSnap) return v;
  // The step is stored with 16 fraction bits, which are dropped here; a step below one whole unit
  // becomes 0 and turns snapping off.
  const int32_t step = (axis ? d->gridStepY : d->gridStepX) >> 16;
  if (step <= 0) return v;
  const int64_t origin = d->cellOrigin[axis];
  int64_t snapped = SnapOffset(static_cast<int64_t>(v) - origin, step);
  const int64_t low = static_cast<int64_t>(d->cellOriginLessOffset[axis]) - origin;
  const int64_t high = d->cellExtent[axis];
  // Limiting comes after rounding, so at the cell's edges the result is the edge itself and need
  // not lie on a grid step.
  if (snapped < low) snapped = low;
  if (snapped > high) snapped = high;
  const int64_t r = origin + snapped;
  return static_cast<int32_t>(r > INT32_MAX ? INT32_MAX : (r < INT32_MIN ? INT32_MIN : r));
}

// Guide positions are stored relative to the cell origin, so the value is made relative for the
// search and the origin added back to the hit. Returns kNoSnap when neither the page nor its
// master has a guide near enough.
int32_t SnapToGuide(HDC dc, int32_t v, DOCUMENTSTR* d, int32_t page, int32_t axis) {
  if (!d) return kNoSnap;
  const int32_t distance = viewSnapDistance(dc, d, axis);
  const int64_t rel = static_cast<int64_t>(v) - d->cellOrigin[axis];
  // The difference is taken in 64 bits; one that would not survive the casts to 32 bits below
  // counts as no hit.
  if (rel < INT32_MIN || rel > INT32_MAX) return kNoSnap;
  // Horizontal guides hold y positions, vertical guides x positions.
  auto listOf = [axis](const PAGESTR* p) { return axis ? p->horizontalGuides : p->verticalGuides; };
  int32_t found = kNoSnap;
  if (const PAGESTR* own = objPageRecord(d, page))
    found = guideNearestValue(static_cast<int32_t>(rel), listOf(own), distance);
  // The master's guides are tried only when the page's own give nothing, so an own guide within
  // reach wins even over a nearer master guide.
  if (found == kNoSnap)
    if (const PAGESTR* master = winGetPageRecord(d, page, 0))
      found = guideNearestValue(static_cast<int32_t>(rel), listOf(master), distance);
  if (found == kNoSnap) return kNoSnap;
  return found + d->cellOrigin[axis];
}

// Tries the leading edge, then the trailing edge, then the centre, and takes the first hit rather
// than the nearest. The result is a new leading edge: with v 100, size 50 and a guide at 152 in
// reach, the trailing edge 150 hits and 102 is returned. The grid is the fallback and considers
// the leading edge only.
int32_t Snap(HDC dc, DOCUMENTSTR* d, int32_t page, int32_t v, int32_t size, int32_t axis) {
  if (d && (d->viewFlags & kSnapGuides)) {
    int32_t g = SnapToGuide(dc, v, d, page, axis);
    if (g != kNoSnap) return g;
    g = SnapToGuide(dc, v + size, d, page, axis);
    if (g != kNoSnap) return g - size;
    if (d->viewFlags & kSnapCentres) {
      g = SnapToGuide(dc, v + size / 2, d, page, axis);
      if (g != kNoSnap) return g - size / 2;
    }
  }
  return SnapToGrid(d, v, axis);
}

void QueueStripUpdates(VIEWSTR* view) { txtQueueParaStripUpdate(view); }

}  // namespace

int32_t viewSnapDistance(HDC dc, const DOCUMENTSTR* d, int32_t vertical) {
  if (!d) return 0;
  // Without a context, 4 pixels give 4 * 25 / 2 = 50 units. With one, the reach in units follows
  // the context's mapping, and a negative conversion is turned into a plain distance below.
  const int32_t px = d->gridDistance;
  // Without a context: pixels of a 96 dpi screen at 100 %, 12.5 units each.
  const int32_t units = dc ? (vertical ? gxDdyToLdy(dc, px) : gxDdxToLdx(dc, px)) : px * 25 / 2;
  return units < 0 ? -units : units;
}

int32_t snapToGridX(const DOCUMENTSTR* document, int32_t x) { return SnapToGrid(document, x, 0); }
int32_t snapToGridY(const DOCUMENTSTR* document, int32_t y) { return SnapToGrid(document, y, 1); }
int32_t snapToGuideX(HDC dc, int32_t x, DOCUMENTSTR* document, int32_t page) {
  return SnapToGuide(dc, x, document, page, 0);
}
int32_t snapToGuideY(HDC dc, int32_t y, DOCUMENTSTR* document, int32_t page) {
  return SnapToGuide(dc, y, document, page, 1);
}
int32_t snapX(HDC dc, DOCUMENTSTR* document, int32_t page, int32_t x, int32_t width) {
  return Snap(dc, document, page, x, width, 0);
}
int32_t snapY(HDC dc, DOCUMENTSTR* document, int32_t page, int32_t y, int32_t height) {
  return Snap(dc, document, page, y, height, 1);
}

// Chooses the list that holds the selection, and a count that callers must honour as well as the
// null link. An inline current object gives count 1, so a walk does not run on to its neighbours;
// a master object gives the master page's list; otherwise it is the current page's. INT32_MAX
// means walk to the end of the list.
OBJECTSTR* viewFirstObject(VIEWSTR* view, int32_t* count) {
  if (count) *count = 0;
  if (!view || !view->document) return nullptr;
  DOCUMENTSTR* d = view->document;
  OBJECTSTR* c = view->currentObject;
  if (c && IsInline(c)) {
    if (count) *count = 1;
    return c;
  }
  if (c && (c->flags & OF_MASTER)) {
    PAGESTR* master = winGetPageRecord(d, c->page, 0);
    if (!master) return nullptr;
    if (count) *count = INT32_MAX;
    return master->firstObject;
  }
  PAGESTR* page = objPageRecord(d, view->currentPage);
  if (!page) return nullptr;
  if (count) *count = INT32_MAX;
  return page->firstObject;
}

// Unless all is set, only selected objects count. If none does, the rectangle stays inverted (left
// INT32_MAX, right INT32_MIN) while the return is still 1, so callers must test left <= right to
// detect an empty result.
int32_t objGetListBounds(OBJECTSTR* first, int32_t count, int32_t all, RECT* rect) {
  RECT b{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  int32_t guard = 0;
  for (OBJECTSTR* o = first; o && count > 0 && guard < kWalkLimit; o = o->next, --count, ++guard) {
    if (!all && !(o->state & OS_SELECTED)) continue;
    RECT r;
    objGetRect(o, &r, 0);
    if (Clamp16(r.left) < b.left) b.left = Clamp16(r.left);
    if (Clamp16(r.top) < b.top) b.top = Clamp16(r.top);
    if (Clamp16(r.right) > b.right) b.right = Clamp16(r.right);
    if (Clamp16(r.bottom) > b.bottom) b.bottom = Clamp16(r.bottom);
  }
  if (rect) *rect = b;
  return 1;
}

int32_t viewSelectionBounds(VIEWSTR* view, RECT* rect) {
  int32_t count = 0;
  OBJECTSTR* first = viewFirstObject(view, &count);
  return objGetListBounds(first, count, 0, rect);
}

// Makes the first selected object in list order current. If there is none, tool modes 1 to 4 fall
// back to the object that owns the text being edited and select it.
void viewPickCurrentObject(VIEWSTR* view) {
  if (!view) return;
  int32_t count = 0;
  OBJECTSTR* o = viewFirstObject(view, &count);
  int32_t guard = 0;
  for (; o && count > 0 && guard < kWalkLimit; o = o->next, --count, ++guard)
    if (o->state & OS_SELECTED) {
      view->currentObject = o;
      return;
    }
  view->currentObject = nullptr;
  if (view->toolMode >= 1 && view->toolMode <= 4 && view->editStore) {
    OBJECTSTR* owner = txtStoreOwner(view->editStore);
    if (owner) {
      const bool was = (owner->state & OS_SELECTED) != 0;
      owner->state |= OS_SELECTED;
      view->currentObject = owner;
      // Set rather than incremented: the walk found nothing selected, and the owner's bit may
      // already have been on, so adding one could count it twice.
      view->selectedCount = 1;
      if (!was) viewDrawObjectSelectionMarks(view, owner, 1);
    }
  }
}

// Brings drawn marks into line with the handle kind each selected object now has, by comparing it
// with the kind remembered in marksShown.
void viewRefreshChangedMarks(VIEWSTR* view) {
  int32_t count = 0;
  OBJECTSTR* o = viewFirstObject(view, &count);
  if (!o) return;
  const bool shown = viewMarksShown(view) != 0;
  int32_t guard = 0;
  for (; o && count > 0 && guard < kWalkLimit; o = o->next, ++guard) {
    if (!(o->state & OS_SELECTED)) continue;
    // Only selected objects use up the count. A selected inline object takes its count from 1 to
    // 0, so the blink timer call below gets 0, while a page list's INT32_MAX stays above zero.
    --count;
    // Marks of a kind the object no longer shows: erased with the kind
    // they were drawn with, drawn with the new one.
    if (shown && objHandleKind(view, o) != o->marksShown) {
      viewDrawObjectSelectionMarks(view, o, 0);
      viewDrawObjectSelectionMarks(view, o, 1);
    }
  }
  viewSetBlinkTimer(view, count > 0 && view->selectedCount > 0 ? 1 : 0);
}

int32_t viewSelectAll(VIEWSTR* view, int32_t on) {
  if (!view) return 1;
  int32_t count = 0;
  // Must come before currentObject is cleared, because viewFirstObject reads it to tell an inline,
  // master or page selection apart.
  OBJECTSTR* o = viewFirstObject(view, &count);
  view->currentObject = nullptr;
  DOCUMENTSTR* d = view->document;
  int32_t guard = 0;
  for (; o && count > 0 && guard < kWalkLimit; o = o->next, --count, ++guard) {
    // The filters apply only when selecting. Deselecting clears the bit on objects of other
    // designs and on uneditable ones too.
    if (on && (!InCurrentDesign(view, o) || !mfObjectEditable(view, d, o))) continue;
    if (on && !view->currentObject) view->currentObject = o;
    const bool selected = (o->state & OS_SELECTED) != 0;
    // Objects already in the wanted state are skipped, so the toggle below cannot reverse them and
    // the count changes once per real change.
    if (selected == (on != 0)) continue;
    o->state ^= OS_SELECTED;
    view->selectedCount += on ? 1 : -1;
    viewDrawObjectSelectionMarks(view, o, on);
  }
  if (!on) view->selectedCount = 0;
  viewRefreshChangedMarks(view);
  QueueStripUpdates(view);
  return 1;
}

// Without add, o becomes the whole selection; with add, it is toggled within the existing one. A
// null o without add clears the selection. Add is dropped when the two cannot be selected
// together: an inline object on either side, a master object with a page object, or members of
// different groups.
int32_t viewSelectObject(VIEWSTR* view, OBJECTSTR* o, int32_t add) {
  if (!view) return 1;
  add &= 1;
  OBJECTSTR* c = view->currentObject;
  if (IsInline(c)) add = 0;
  OBJECTSTR* g = GroupOf(c);
  int32_t page = view->currentPage;
  // An object in the text is selected only as the view's current object; a
  // bit it kept from an earlier selection (an undo can bring it back with
  // it) is not a selection.
  if (IsInline(o) && o != c) o->state &= static_cast<uint8_t>(~OS_SELECTED);
  if (o) {
    // A plain click on an object that is already selected only makes it current; the others stay
    // selected.
    if (!add && (o->state & OS_SELECTED)) {
      view->currentObject = o;
      return 1;
    }
    if (IsInline(o) || (c && ((o->flags & OF_MASTER) != (c->flags & OF_MASTER))) || GroupOf(o) != g) add = 0;
    page = o->page;
  }
  // Runs while currentObject and currentPage still describe the old selection, since viewSelectAll
  // finds the list to clear through them. Both are replaced only afterwards.
  if (!add || page != view->currentPage) viewSelectAll(view, 0);
  view->currentObject = o;
  if (o) {
    view->currentPage = page;
    // After a clear this turns the bit on; with add it turns an already selected object off, which
    // leads to the else branch below.
    o->state ^= OS_SELECTED;
    if (o->state & OS_SELECTED) {
      if (mfObjectEditable(view, view->document, o)) {
        ++view->selectedCount;
        viewDrawObjectSelectionMarks(view, o, 1);
      } else {
        // Refused by its design: it never joins the selection, so the bit
        // and the count stay in step.
        o->state &= static_cast<uint8_t>(~OS_SELECTED);
        viewPickCurrentObject(view);
      }
    } else {
      if (view->selectedCount > 0) --view->selectedCount;
      viewDrawObjectSelectionMarks(view, o, 0);
      viewPickCurrentObject(view);
    }
  }
  QueueStripUpdates(view);
  // An object that was just deselected or refused must not stay current, so the replacement
  // viewPickCurrentObject chose is kept in that case.
  if (!o || (o->state & OS_SELECTED)) view->currentObject = o;
  viewUpdateRulerSelectionMarks(view);
  viewRefreshChangedMarks(view);
  return 1;
}

// A page of 0 or more converts the corners with that page's mapping, -1 converts with the view's
// context as it stands, and anything lower passes them on unconverted. The value 0x7FFFFFFF stands
// for no mark. Having no rulers counts as success.
int32_t viewSetRulerMarks(VIEWSTR* view, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t page) {
  if (!view) return 0;
  if (!view->horizontalRuler && !view->verticalRuler) return 1;
  constexpr int32_t none = 0x7FFFFFFF;
  POINT corner[2] = {{left, top}, {right, bottom}};
  if (page >= -1) {
    HDC dc = view->dc;
    if (!dc) return 0;
    if (page >= 0) {
      // The page mapping is set up on the view's own context, so it is saved here and restored on
      // both the failing and the normal path.
      gxSaveDC(dc);
      if (!viewSetupPageDC(nullptr, view, page, dc)) {
        gxRestoreDC(dc, -1);
        return 0;
      }
    }
    // No-mark values are not converted.
    POINT device[2] = {corner[0], corner[1]};
    for (POINT& p : device) {
      if (p.x == none) p.x = 0;
      if (p.y == none) p.y = 0;
    }
    gxLPtoDP(dc, device, 2);
    for (int32_t i = 0; i < 2; ++i) {
      if (corner[i].x != none) corner[i].x = device[i].x;
      if (corner[i].y != none) corner[i].y = device[i].y;
    }
    if (page >= 0) gxRestoreDC(dc, -1);
  }
  rulerHorzCommand(view->horizontalRuler, RULER_MARKS, corner[0].x, corner[1].x);
  rulerVertCommand(view->verticalRuler, RULER_MARKS, corner[0].y, corner[1].y);
  return 1;
}

void viewUpdateRulerSelectionMarks(VIEWSTR* view) {
  if (!view) return;
  constexpr int32_t none = 0x7FFFFFFF;
  const int32_t mode = view->toolMode;
  const bool objectTool = mode == 5 || mode == 10 || mode == 16 || mode == 17 || mode == 18 || mode == 21;
  RECT r{};
  // The left <= right test rejects the inverted rectangle of an empty selection. In that case, and
  // when the marks cannot be set, the call below asks for no marks.
  if (objectTool && view->currentObject && viewSelectionBounds(view, &r) && r.left <= r.right &&
      viewSetRulerMarks(view, r.left, r.top, r.right, r.bottom, view->currentObject->page))
    return;
  viewSetRulerMarks(view, none, none, none, none, -1);
}

// With no keys the selection becomes what the rectangle touches. Shift adds and removes nothing.
// Ctrl alone toggles what is inside and leaves the rest. With both keys Shift decides, so objects
// are only added.
int32_t viewSelectInRect(VIEWSTR* view, const RECT* rect, int32_t keys) {
  if (!view || !rect || !view->document) return 1;
  RECT r = *rect;
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  PAGESTR* page = objPageRecord(view->document, view->currentPage);
  if (!page) return 1;
  const bool shift = (keys & SEL_KEY_SHIFT) != 0, ctrl = (keys & SEL_KEY_CTRL) != 0;
  bool changed = false;
  int32_t guard = 0;
  for (OBJECTSTR* o = page->firstObject; o && guard < kWalkLimit; o = o->next, ++guard) {
    RECT box;
    objGetRect(o, &box, 0);
    // A text effect counts by its bent text, a circular text by its ring.
    bool inside = InCurrentDesign(view, o) && rectsTouch(&box, &r);
    if (inside && o->type == OBJ_TEXTEFFECT) inside = objEffectShapeInRect(view, o, &r) != 0;
    else if (inside && o->type == OBJ_CIRCTEXT) inside = objCircTextRingInRect(view, o, &r) != 0;
    // Uneditable objects are passed over both ways: the band neither selects them nor clears a bit
    // they already have.
    if (!mfObjectEditable(view, view->document, o)) continue;
    const bool selected = (o->state & OS_SELECTED) != 0;
    if (inside && !selected) {
      // An object selected in the text is the view's whole selection: the
      // objects the band takes replace it, with Shift as without.
      if (IsInline(view->currentObject)) viewSelectAll(view, 0);
      o->state |= OS_SELECTED;
      view->currentObject = o;
      ++view->selectedCount;
      viewDrawObjectSelectionMarks(view, o, 1);
      changed = true;
    } else if (selected && ((!inside && !shift && !ctrl) || (inside && ctrl && !shift))) {
      o->state &= static_cast<uint8_t>(~OS_SELECTED);
      if (view->selectedCount > 0) --view->selectedCount;
      if (view->currentObject == o) view->currentObject = nullptr;
      viewDrawObjectSelectionMarks(view, o, 0);
      changed = true;
    }
  }
  // Needed when the current object was dropped and no later object was taken in; otherwise the
  // last one taken in is already current.
  if (!view->currentObject && view->selectedCount > 0) viewPickCurrentObject(view);
  if (changed) QueueStripUpdates(view);
  viewRefreshChangedMarks(view);
  return 1;
}

// The cell extent includes the allowance on both sides, so it is subtracted twice. With origin
// 100, offset origin 80 and extent 540, the allowance is 20, the width 500 and the design runs
// from 100 to 600. An empty design returns 0 and leaves rect untouched.
int32_t viewDesignRect(const DOCUMENTSTR* d, RECT* rect) {
  if (!d || !rect) return 0;
  const int32_t allowX = d->cellOrigin[0] - d->cellOriginLessOffset[0];
  const int32_t allowY = d->cellOrigin[1] - d->cellOriginLessOffset[1];
  const int32_t w = d->cellExtent[0] - 2 * allowX, h = d->cellExtent[1] - 2 * allowY;
  if (w <= 0 || h <= 0) return 0;
  *rect = RECT{d->cellOrigin[0], d->cellOrigin[1], d->cellOrigin[0] + w, d->cellOrigin[1] + h};
  return 1;
}

int32_t objGetPositionLimits(VIEWSTR* view, const OBJECTSTR* object, int16_t limits[4], int32_t origin[2],
                             int32_t page, int32_t keepCell) {
  // The limits are those of the selected object's own design cell.
  if (!keepCell) mfSyncCellOnSelect(view, 0);
  // Outputs are zeroed before the checks, so a refused call leaves zeros rather than old values.
  if (limits) limits[0] = limits[1] = limits[2] = limits[3] = 0;
  if (origin) origin[0] = origin[1] = 0;
  DOCUMENTSTR* d = view ? view->document : nullptr;
  if (!d || !limits || !d->mainText || !d->mainText->layout || page < 0 || page >= d->mainText->entryCount) return 0;
  RECT pr{};
  viewGetLayoutEntryRect(d->mainText, page, &pr);
  // Objects are placed from the page area's top-left corner.
  int64_t left = 0, top = 0, right = int64_t{pr.right} - pr.left, bottom = int64_t{pr.bottom} - pr.top;
  RECT r{};
  if (object) objGetRect(object, &r, 0);
  const int64_t w = object ? int64_t{r.right} - r.left : 0, h = object ? int64_t{r.bottom} - r.top : 0;
  RECT design{};
  if (viewDesignRect(d, &design)) {
    // The design is widened by the object's own size, so the object may be moved until it just
    // leaves the design, but the page area still bounds it. With a page of 0 to 1000, a design of
    // 100 to 600 and width 50, the limits are 50 and 650.
    left = std::max<int64_t>(left, design.left - w);
    right = std::min<int64_t>(right, design.right + w);
    top = std::max<int64_t>(top, design.top - h);
    bottom = std::min<int64_t>(bottom, design.bottom + h);
  }
  // Values are pinned before narrowing; a bare cast would turn 40000 into -25536.
  const auto i16 = [](int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, -0x8000, 0x7FFF)); };
  limits[0] = i16(left);
  limits[1] = i16(top);
  limits[2] = i16(right);
  limits[3] = i16(bottom);
  if (origin) {
    origin[0] = d->cellOrigin[0];
    origin[1] = d->cellOrigin[1];
  }
  return 1;
}

// Kinds 0 to 3 move along x and 4 to 7 along y. Kinds 2 and 6 centre the selection as a whole in
// the design, giving each object the same shift; the others place each object against the
// selection's bounds.
int32_t viewAlignSelection(VIEWSTR* view, int32_t kind) {
  if (!view || !view->document || view->selectedCount <= 0 || kind < 0 || kind > 7) return 0;
  int32_t count = 0;
  OBJECTSTR* first = viewFirstObject(view, &count);
  if (!first) return 0;
  DOCUMENTSTR* d = view->document;
  RECT s, design{};
  // Measured once before anything moves, so every object is aligned to the same bounds.
  viewSelectionBounds(view, &s);
  if (!viewDesignRect(d, &design)) return 0;
  // The copies must be taken while the objects are at their old positions; if that fails, nothing
  // is moved.
  if (!docUndoObjectCopies(view, kUndoEditObject)) return 0;
  int32_t guard = 0;
  for (OBJECTSTR* o = first; o && count > 0 && guard < kWalkLimit; o = o->next, --count, ++guard) {
    if (!(o->state & OS_SELECTED)) continue;
    RECT r;
    objGetRect(o, &r, 0);
    int64_t dx = 0, dy = 0;
    switch (kind) {
      case 0: dx = int64_t{s.left} - r.left; break;
      // Sums of edges are compared and halved once. For a selection of 0 to 400 and an object of
      // 100 to 200, dx is (400 - 300) / 2 = 50, which puts both centres at 200.
      case 1: dx = (int64_t{s.left} + s.right - r.left - r.right) / 2; break;
      case 2: dx = (int64_t{design.left} + design.right - s.left - s.right) / 2; break;
      case 3: dx = int64_t{s.right} - r.right; break;
      case 4: dy = int64_t{s.top} - r.top; break;
      case 5: dy = (int64_t{s.top} + s.bottom - r.top - r.bottom) / 2; break;
      case 6: dy = (int64_t{design.top} + design.bottom - s.top - s.bottom) / 2; break;
      default: dy = int64_t{s.bottom} - r.bottom; break;
    }
    // Invalidated before x and y change, so that the area the object is leaving is repainted.
    viewInvalidateObject(view, o);
    o->x = static_cast<int32_t>(o->x + dx);
    o->y = static_cast<int32_t>(o->y + dy);
    objRelayout(d, o, o->page, 0, 1, 1, 1);
  }
  d->modified = 1;
  return 1;
}

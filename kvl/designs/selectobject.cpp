// Selecting the first object of a design cell in a view: the object a
// user lands on after moving to a design, inserting one or changing its
// stock.
#include "canvas/objselect.h"
#include "canvas/paint.h"
#include "canvas/viewscroll.h"
#include "designs/designs.h"
#include "doc/document.h"
#include "doc/fieldservices.h"
#include "doc/objtypes.h"
#include "doc/tablegrid.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "text/framefit.h"
#include "text/textenter.h"

namespace {

constexpr int32_t kMaxDepth = 32;
constexpr int32_t kWalkLimit = 0x100000;
// The pointer-like tools, in which an object is selected as an object.
constexpr int8_t kObjectTools[] = {5, 10, 16, 17, 18, 21};
constexpr int8_t kSelectionTool = 25;
// The selection mode the tool flag asks for (viewSelectObject's argument).
constexpr int32_t kToolFlagMode = 6;
// viewScrollRectIntoView's mode: the rectangle's top at the window's top
// when the view must move.
constexpr int32_t kScrollTopFirst = 1;

struct Search {
  VIEWSTR* view;
  int32_t design;
  int32_t pickFirst;
  OBJECTSTR* first = nullptr;    // the first object the view lets be selected
  OBJECTSTR* content = nullptr;  // the text frame or table chosen
  int32_t order = 0;
  int32_t visited = 0;
};

// The order value of a text frame (its navigation number) or table (the
// first word of its data).
int32_t OrderOf(const OBJECTSTR* o) {
  if (o->type == OBJ_TEXTFRAME) return static_cast<const TEXTFRAMESTR*>(o)->attrWords[FRAMEW_NAV];
  return static_cast<const TABLEOBJSTR*>(o)->word;
}

// An object of the design in the view's current layout and block: a page
// of a sheet holds the labels of every layout and block on it, each with
// its own design rows.
bool InCell(const Search* s, const OBJECTSTR* o) {
  if (o->design != s->design) return false;
  const VIEWSTR* v = s->view;
  if (v->layout >= 0 && o->layout >= 0 && o->layout != v->layout) return false;
  if (v->block >= 0 && o->block >= 0 && o->block != v->block) return false;
  return true;
}

void Walk(Search* s, OBJECTSTR* o, int32_t depth) {
  for (; o && s->visited < kWalkLimit; o = o->next, ++s->visited) {
    if (InCell(s, o) && mfObjectEditable(s->view, s->view->document, o)) {
      if (!s->first) s->first = o;
      if (o->type == OBJ_TEXTFRAME || o->type == OBJ_TABLE) {
        const int32_t order = OrderOf(o);
        // With pick-first the lowest order wins, the later of equals;
        // otherwise the first found.
        if (!s->content || (s->pickFirst && order <= s->order)) {
          s->content = o;
          s->order = order;
        }
      }
    }
    if (o->type == OBJ_GROUP && depth < kMaxDepth) Walk(s, static_cast<GROUPSTR*>(o)->firstMember, depth + 1);
  }
}

// The table that holds an object in one of its cells, climbing out of
// nested tables; the object itself when it is in no table.
OBJECTSTR* OutermostTable(OBJECTSTR* o) {
  OBJECTSTR* result = o;
  for (int32_t step = 0; o && o->holdingStore && step < kMaxDepth; ++step) {
    TEXTSTORESTR* store = o->holdingStore;
    if ((store->flags & TS_KIND) != TS_KIND_CELL) {
      // Inline in a frame's text: the frame is the container, not a table.
      if ((store->flags & TS_KIND) != TS_KIND_FRAME) break;
      o = static_cast<OBJECTSTR*>(store->owner);
      continue;
    }
    auto* grid = static_cast<TABLEGRIDSTR*>(store->owner);
    for (int32_t n = 0; grid && grid->ownerKind == TG_OWNER_GRID && n < OBJ_MAX_GRID_NESTING; ++n)
      grid = static_cast<TABLEGRIDSTR*>(grid->owner);
    if (!grid || grid->ownerKind != TG_OWNER_TABLE || !grid->owner) break;
    o = static_cast<OBJECTSTR*>(grid->owner);
    result = o;
  }
  return result;
}

bool InObjectTool(const VIEWSTR* view) {
  for (int8_t t : kObjectTools)
    if (view->toolMode == t) return true;
  return false;
}

}  // namespace

int32_t mfSelectObjectInView(VIEWSTR* view, OBJECTSTR* chain, int32_t design, int32_t pickFirst, int32_t toolFlag,
                             int32_t keepTool, int32_t scroll) {
  if (!view || !view->document || !chain) return 0;
  Search s{view, design, pickFirst};
  Walk(&s, chain, 0);
  OBJECTSTR* o = s.content ? s.content : s.first;
  if (o && InObjectTool(view)) {
    // Selected as an object: a cell's object gives its outermost table,
    // and the selection is made as by the selection tool, its display
    // hidden meanwhile.
    o = OutermostTable(o);
    winShowSelectionIfAny(view, 0);
    const int8_t tool = view->toolMode;
    view->toolMode = kSelectionTool;
    viewSelectObject(view, o, 0);
    view->toolMode = tool;
  } else if (o) {
    // Made current in selection mode 6 with the tool flag, 0 without; no
    // mode adds to the selection (bit 0 clear), so the object stands alone.
    viewSelectObject(view, o, toolFlag ? kToolFlagMode : 0);
  }
  const bool selected = o && view->currentObject == o;
  // The caller shows the new selection when it has more to do; with
  // keepTool, or when nothing was selected, the display comes back here.
  if (keepTool || !selected) winShowSelectionIfAny(view, 1);
  if (!selected) return 0;
  // The object is brought into the window: when the view must move, the
  // object's top comes to the window's top (its left edge in whole steps).
  // The object's place is its outermost container's: an object in a
  // frame's text lies on its frame's page.
  DOCUMENTSTR* d = view->document;
  OBJECTSTR* placed = o->page >= 0 ? o : txtOutermostContainer(o);
  if (scroll && placed && d->mainText && placed->page >= 0 && placed->page < d->pageCount) {
    RECT r{};
    objGetRect(placed, &r, 0);
    if (r.right > r.left && r.bottom > r.top)
      viewScrollRectIntoView(d->mainText, view, placed->page, r.left, r.top, r.right - r.left, r.bottom - r.top, 0,
                             kScrollTopFirst, 0);
  }
  return 1;
}

// The text store under a point of a page: text frames and tables among the
// page's objects (and its master page's), then the main story; and the
// caret placed there. See textcaret.h.
#include <algorithm>
#include <cstdint>

#include "doc/canvasservices.h"
#include "doc/document.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/objzone.h"
#include "doc/pages.h"
#include "doc/services.h"
#include "doc/tablegrid.h"
#include "doc/view.h"
#include "text/layout.h"
#include "text/textcaret.h"
#include "text/textenter.h"

namespace {

// Deepest group nesting walked (the reader refuses deeper ones).
constexpr int kMaxGroupDepth = 16;
// The document's second flag word (DOCUMENTSTR::viewFlags): master-page
// objects are not hit.
constexpr uint16_t kNoMasterHits = 0x0008;

// Whether an object belongs to what the view edits: its current design and
// block when the view has chosen one, and the designs' editing rules.
bool Considered(DOCUMENTSTR* d, VIEWSTR* view, const OBJECTSTR* o) {
  if (view->design >= 0 && o->design >= 0 && o->design != view->design) return false;
  if (view->block >= 0 && o->block >= 0 && o->block != view->block) return false;
  return mfObjectEditable(view, d, o) != 0;
}

// The content rectangle: left and top edges inside, right and bottom out.
bool ContentHolds(const OBJECTSTR* o, int32_t x, int32_t y) {
  const int64_t l = int64_t{o->x} + o->marginLeft, t = int64_t{o->y} + o->marginTop;
  const int64_t r = int64_t{o->x} + o->width - o->marginRight, b = int64_t{o->y} + o->height - o->marginBottom;
  return x >= l && x < r && y >= t && y < b;
}

// The frame's fitting flag 0x800 (bit 3 of its vertical fit byte): clicks
// of the text tool do not enter its text.
constexpr uint8_t kNoTextClicks = 0x08;

bool HoldsText(const OBJECTSTR* o) {
  if (o->type == OBJ_TEXTFRAME) {
    const auto* f = static_cast<const TEXTFRAMESTR*>(o);
    return f->store != nullptr && !(f->heightMode & kNoTextClicks);
  }
  return o->type == OBJ_TABLE;
}

// A picture or text effect whose turned outline holds the point.
bool PictureHolds(const OBJECTSTR* o, int32_t x, int32_t y) {
  if (o->type != OBJ_PICTURE && o->type != OBJ_TEXTEFFECT) return false;
  RECT box;
  const int32_t angle = viaCanvas::objGetRotationBox(o, &box, 0);
  return viaCanvas::objZoneOfPoint(o, x, y, 0, 0, angle) != 0;
}

struct Walk {
  DOCUMENTSTR* d;
  VIEWSTR* view;
  int32_t x, y;
  bool pictures;
  bool nearest;
  OBJECTSTR* hit = nullptr;
  OBJECTSTR* near = nullptr;
  int64_t nearDistance = INT64_MAX;
};

void WalkList(Walk* w, OBJECTSTR* first, int depth) {
  int guard = 0;
  for (OBJECTSTR* o = first; o && !w->hit && guard < 1000000; o = o->next, ++guard) {
    if (o->type == OBJ_GROUP) {
      if (depth < kMaxGroupDepth) WalkList(w, static_cast<GROUPSTR*>(o)->firstMember, depth + 1);
      continue;
    }
    if (w->pictures && PictureHolds(o, w->x, w->y) && Considered(w->d, w->view, o)) {
      w->hit = o;
      return;
    }
    if (!HoldsText(o) || !Considered(w->d, w->view, o)) continue;
    if (ContentHolds(o, w->x, w->y)) {
      w->hit = o;
      return;
    }
    if (w->nearest) {
      const int64_t distance = std::abs(int64_t{w->y} - o->y);
      if (distance < w->nearDistance) {
        w->nearDistance = distance;
        w->near = o;
      }
    }
  }
}

// The layout entry of a frame's story that a frame shows.
int32_t FrameEntry(const TEXTFRAMESTR* f) {
  return f->store && f->entry >= 0 && f->entry < f->store->entryCount ? f->entry : 0;
}

// Inline frames and tables nested in each other's text: deepest walked.
constexpr int kMaxInlineDepth = 16;

// The point hit-tested in one layout entry of a store; false when the
// store has no laid-out text there. *object: the inline object the hit
// landed on, if any.
bool HitIn(TEXTSTORESTR* store, VIEWSTR* view, TEXTPOSSTR* out, int32_t e, int32_t x, int32_t y,
           OBJECTSTR** object) {
  *object = nullptr;
  if (!store || !store->first || !store->layout || e < 0 || e >= store->entryCount) return false;
  *out = TEXTPOSSTR{};
  out->paragraph = store->first;
  out->sequence = store->first->sequence;
  *object = txtHitTestPoint(store, view, out, e, x, y, nullptr, 0);
  return out->paragraph != nullptr;
}

// Whether the point lies inside a cell's rectangle (its row's top and
// height, the cell's x and width; left and top edges inside).
bool CellHolds(const TABLEGRIDSTR* grid, int32_t row, int32_t column, int32_t x, int32_t y) {
  if (!grid->rowArray || row < 0 || row >= grid->rows) return false;
  const TABLEROWSTR& r = grid->rowArray[row];
  if (!r.firstCell || column < 0 || column >= r.cellCount) return false;
  const TABLECELLSTR& c = r.firstCell[column];
  return x >= c.x && int64_t{x} < int64_t{c.x} + c.width && y >= r.top && int64_t{y} < int64_t{r.top} + r.height;
}

}  // namespace

OBJECTSTR* txtTextObjectAtPoint(DOCUMENTSTR* document, VIEWSTR* view, PAGESTR* page, int32_t x, int32_t y,
                                int32_t pictures, int32_t nearest) {
  if (!document || !view || !page) return nullptr;
  Walk w{document, view, x, y, pictures != 0, nearest != 0};
  WalkList(&w, page->firstObject, 0);
  return w.hit ? w.hit : w.near;
}

OBJECTSTR* txtTextObjectUnderPoint(VIEWSTR* view, int32_t x, int32_t y, int32_t page, int32_t flags) {
  DOCUMENTSTR* d = view ? view->document : nullptr;
  if (!d || !d->pages || page < 0 || page >= d->pageCount) return nullptr;
  if (flags & TXTPT_OBJECTS)
    if (OBJECTSTR* o = txtTextObjectAtPoint(d, view, &d->pages[page], x, y, (flags & TXTPT_PICTURES) != 0,
                                            (flags & TXTPT_NEAREST) != 0))
      return o;
  if ((flags & TXTPT_MASTER) && !(d->viewFlags & kNoMasterHits))
    if (PAGESTR* master = winGetPageRecord(d, page, 0))
      return txtTextObjectAtPoint(d, view, master, x, y, (flags & TXTPT_PICTURES) != 0, 0);
  return nullptr;
}

TEXTSTORESTR* txtStoreAtPoint(DOCUMENTSTR* document, VIEWSTR* view, TEXTPOSSTR* out, int32_t x, int32_t y,
                              int32_t page, int32_t flags, int32_t* entry) {
  if (!document || !view || !out) return nullptr;
  TEXTSTORESTR* store = nullptr;
  int32_t e = 0;
  if (OBJECTSTR* o = txtTextObjectUnderPoint(view, x, y, page, flags)) {
    if (o->type == OBJ_TEXTFRAME) {
      auto* f = static_cast<TEXTFRAMESTR*>(o);
      store = f->store;
      e = FrameEntry(f);
    }
    if (o->type == OBJ_TABLE) {
      store = txtEnterCellAtPoint(document, view, o, 0, x, y, page);
      e = 0;
    }
  }
  if (!store && (flags & TXTPT_MAIN) && !(document->flags & DOCF_LABEL_B) && document->mainText) {
    store = document->mainText;
    e = page;
  }
  OBJECTSTR* o = nullptr;
  if (!HitIn(store, view, out, e, x, y, &o)) return nullptr;
  // An inline frame or table hit in the text: the point goes on into its
  // story or into the cell under it, as deep as they are nested. Flags 1
  // alone stop at the first store.
  for (int32_t depth = 0; flags != TXTPT_MAIN && depth < kMaxInlineDepth; ++depth) {
    TEXTSTORESTR* inner = nullptr;
    int32_t innerEntry = 0;
    if (!o || !(o->flags & OF_INLINE) || !Considered(document, view, o)) break;
    // An inline object stands in the coordinates of the text that holds it;
    // its own text areas are placed on the page.
    int32_t lx = x, ly = y;
    txtTurnPoint(store, e, &lx, &ly);
    if (o->type == OBJ_TEXTFRAME && HoldsText(o) && ContentHolds(o, lx, ly)) {
      inner = static_cast<TEXTFRAMESTR*>(o)->store;
      innerEntry = FrameEntry(static_cast<TEXTFRAMESTR*>(o));
    } else if (o->type == OBJ_TABLE) {
      int32_t row = 0, column = 0;
      TABLEGRIDSTR* grid = txtHitTestCell(static_cast<TABLEOBJSTR*>(o)->grid, lx, ly, e, &row, &column, 1);
      if (grid && CellHolds(grid, row, column, lx, ly)) {
        inner = txtGetCellStore(document, view, grid, row, column);
        if (inner) {
          view->cellGrid = grid;
          view->cellRows = view->cellEndRow = row;
          view->cellColumns = view->cellEndColumn = column;
        }
      }
    }
    if (!inner || inner == store) break;
    TEXTPOSSTR at{};
    OBJECTSTR* deeper = nullptr;
    if (!HitIn(inner, view, &at, innerEntry, x, y, &deeper)) break;
    o = deeper;
    store = inner;
    e = innerEntry;
    *out = at;
  }
  if (entry) *entry = e;
  return store;
}

int32_t txtPlaceCaretAtDevicePoint(VIEWSTR* view, int32_t x, int32_t y, int32_t flags) {
  if (!view || !view->document) return 0;
  const int32_t page = txtPageFromViewY(view, y);
  int32_t lx = x, ly = y;
  if (!winDeviceToLogical(view->document->mainText, view, page, &lx, &ly)) return 0;
  return txtPlaceCaretAtPoint(view, lx, ly, page, flags);
}

int32_t txtPlaceCaretAtPoint(VIEWSTR* view, int32_t x, int32_t y, int32_t page, int32_t flags) {
  if (!view || !view->document) return 0;
  TEXTPOSSTR pos{};
  TEXTSTORESTR* store = txtStoreAtPoint(view->document, view, &pos, x, y, page, flags, nullptr);
  if (!store) return 0;
  if (store != view->editStore && !txtActivateStore(store, view)) return 0;
  SELENDSTR& c = view->selEnds[SELEND_CARET];
  c.position = pos;
  c.state = 0;
  txtLocateEndInLine(store, view, SELEND_CARET);
  return 1;
}

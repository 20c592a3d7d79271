// Which objects of a label document a view draws, selects and edits, the
// playlist text frames of the current design cell and their layout
// option, and the current label and page of a view.
#include <algorithm>

#include "canvas/objservices.h"
#include "designs/designs.h"
#include "designs/docservices.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "gxwin/gxwin.h"
#include "stocks/layoutgeom.h"
#include "text/layout.h"
#include "text/textenter.h"

namespace {

// Object design flags (OBJECTSTR::designFlags).
constexpr uint32_t kPlaylistFrame = 0x2;
// Row flags of a design's playlist display: 0x40 the user chose (then
// 0x80 hides the playlist frames); without it, 0x100 (the chosen
// layout's own choice) hides them.
constexpr uint16_t kPlaylistChosen = 0x40, kPlaylistHidden = 0x80, kPlaylistHiddenByLayout = 0x100;
// View flags (VIEWSTR::optionFlags).
constexpr uint16_t kViewSecondLayer = 0x0800;
// Paint flags: a print pass, and a print pass that draws like the screen.
constexpr uint32_t kPaintPrint = 0x2, kPaintAsScreen = 0x100;

const LABELDESIGNSTR* RowOf(LAYOUTSETSTR* set, const OBJECTSTR* o) {
  const BLOCKSTR* block = mfBlock(set, o->layout, o->block);
  if (!block || o->layout < 0 || o->block < 0 || !block->rows || o->design < 0 || o->design >= block->designCount)
    return nullptr;
  return &block->rows[o->design];
}

const OBJECTSTR* Outermost(const OBJECTSTR* o) {
  const OBJECTSTR* outer = txtOutermostContainer(const_cast<OBJECTSTR*>(o));
  return outer ? outer : o;
}

bool InCell(const VIEWSTR* view, const OBJECTSTR* o) {
  return o->layout == view->layout && o->block == view->block && o->design == view->design;
}

// The page of the view's current design side; -1 without one.
int32_t CurrentSidePage(LAYOUTSETSTR* set, const VIEWSTR* view) {
  if (!set || view->layout < 0 || view->block < 0 || view->design < 0) return -1;
  const DOCUMENTSTR* d = view->document;
  const int32_t page = stkDesignPageIndex(set, view->block, view->design, view->side == 1 ? 6 : 5, view->layout);
  return d && d->pages && page >= 0 && page < d->pageCount ? page : -1;
}

}  // namespace

int32_t mfRowHidesPlaylist(const LABELDESIGNSTR* row) {
  if (!row) return 0;
  if (row->flags & kPlaylistChosen) return (row->flags & kPlaylistHidden) ? 1 : 0;
  return (row->flags & kPlaylistHiddenByLayout) ? 1 : 0;
}

int32_t mfObjectHiddenByPlaylist(VIEWSTR*, DOCUMENTSTR* document, const OBJECTSTR* object) {
  if (!document || !object || object->type != OBJ_TEXTFRAME || !(object->designFlags & kPlaylistFrame)) return 0;
  if (document->documentKind == DOCKIND_LABEL) {
    if (!document->layoutSet) return 0;
    return mfRowHidesPlaylist(RowOf(document->layoutSet, object));
  }
  // A template preview keeps no design rows: its objects show their
  // template's playlist frames.
  return 0;
}

int32_t mf::ObjectInCurrentCell(VIEWSTR* view, DOCUMENTSTR* document, const OBJECTSTR* object, uint32_t paintFlags) {
  if (!object) return 0;
  if (!document || document->documentKind != DOCKIND_LABEL) return 1;
  const OBJECTSTR* o = Outermost(object);
  const bool printPass = (paintFlags & kPaintPrint) && !(paintFlags & kPaintAsScreen);
  // On screen, in sheet view as in label view, only the current design's
  // objects are drawn: the sheet's other labels show their paper,
  // background and artwork alone. A print pass draws every design's
  // (print and export draw each design whole, drawdesign.cpp).
  if (!printPass && view && view->design >= 0 && !InCell(view, o)) return 0;
  return mfObjectHiddenByPlaylist(view, document, o) ? 0 : 1;
}

int32_t mf::ObjectEditable(VIEWSTR* view, DOCUMENTSTR* document, const OBJECTSTR* object) {
  if (!object) return 0;
  if ((object->flags & OF_SECOND_LAYER) && !(view && (view->optionFlags & kViewSecondLayer))) return 0;
  return mfObjectHiddenByPlaylist(view, document, object) ? 0 : 1;
}

int32_t mfSetPlaylistFrameOption(LAYOUTSETSTR* set, VIEWSTR* view, DOCUMENTSTR* document, int32_t* report,
                                 int32_t action) {
  int32_t shown = 2;
  bool any = false;
  const int32_t page = view && document ? CurrentSidePage(set, view) : -1;
  if (page >= 0) {
    for (OBJECTSTR* o = document->pages[page].firstObject; o; o = o->next) {
      if (o->type != OBJ_TEXTFRAME || !(o->designFlags & kPlaylistFrame) || !InCell(view, o)) continue;
      auto* f = static_cast<TEXTFRAMESTR*>(o);
      if (!f->store) continue;
      any = true;
      const int32_t before = (f->store->flags & TS_GAP_UNIT) ? 1 : 0;
      const int32_t wanted = action == 1 ? 1 : action == 0 ? 0 : before;
      if (wanted != before) {
        f->store->flags = wanted ? (f->store->flags | TS_GAP_UNIT) : (f->store->flags & ~TS_GAP_UNIT);
        viewInvalidateObject(view, o);
        objReflowAround(document, o);
        objRelayout(document, o, o->page, 1, 1, 1, 1);
        txtReformatObject(view, o, 0);
      }
      if (shown == 2) shown = wanted;
      else if (shown != wanted) shown = -1;
    }
  }
  if (report) *report = shown;
  return any ? 1 : 0;
}

int32_t mfCellHasPlaylistFrame(LAYOUTSETSTR* set, VIEWSTR* view, DOCUMENTSTR* document) {
  const int32_t page = view && document ? CurrentSidePage(set, view) : -1;
  if (page < 0) return 0;
  for (const OBJECTSTR* o = document->pages[page].firstObject; o; o = o->next)
    if ((o->designFlags & kPlaylistFrame) && InCell(view, o)) return 1;
  return 0;
}

int32_t mf::FollowObjectCell(VIEWSTR* view, TEXTSTORESTR* store) {
  if (!view || !store || (store->flags & TS_KIND) != TS_KIND_FRAME) return 0;
  DOCUMENTSTR* d = view->document;
  LAYOUTSETSTR* set = d ? d->layoutSet : nullptr;
  OBJECTSTR* frame = txtStoreOwner(store);
  if (!set || d->documentKind != DOCKIND_LABEL || !frame || frame->layout < 0 || frame->block < 0) return 0;
  const int32_t sides = std::max(1, stkLayoutSides(set, frame->layout));
  const int32_t side = frame->page >= 0 ? frame->page % sides : view->side;
  if (frame->layout == view->layout && frame->block == view->block && frame->design == view->design &&
      side == view->side)
    return 0;
  return mfSetCurrentCell(set, view, frame->layout, frame->block, frame->design, side, 0, 0, 1, 1, 1);
}

int32_t mfCurrentLabelRect(VIEWSTR* view, RECT* out) {
  if (!out) return 1;
  *out = RECT{};
  DOCUMENTSTR* d = view ? view->document : nullptr;
  LAYOUTSETSTR* set = d ? d->layoutSet : nullptr;
  if (!set || view->block < 0) return 1;
  int32_t rotation = 0;
  stkLabelRect(set, view->block, std::max(0, view->design), view->side == 1 ? 6 : 5, 0x2 | 0x8, out, &rotation,
               std::max(0, view->layout));
  return 1;
}

int32_t mfCurrentPageRect(VIEWSTR* view, int32_t* page, RECT* label, int32_t designPage) {
  DOCUMENTSTR* d = view ? view->document : nullptr;
  LAYOUTSETSTR* set = d ? d->layoutSet : nullptr;
  if (!view || !view->dc || !view->window || !set) return 0;
  const int32_t layout = std::max(0, view->layout), design = std::max(0, view->design);
  if (designPage) {
    if (page) *page = stkDesignPageIndex(set, view->block, design, view->side == 1 ? 6 : 5, layout);
    if (label) {
      int32_t rotation = 0;
      *label = RECT{};
      stkLabelRect(set, view->block, design, view->side == 1 ? 6 : 5, 0x8, label, &rotation, layout);
    }
  } else if (page) {
    // The sheet page that holds the design as one of its label positions.
    *page = stkDesignPageIndex(set, view->block, design, view->side == 1 ? 2 : 1, layout);
  }
  return 1;
}

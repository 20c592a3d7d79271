// The editing target of the board view's current design cell: what the
// text tool edits when it comes to a design, the selection cleared when
// the design offers nothing, and the check a switch to the text tool goes
// through first.
#include "canvas/objects.h"
#include "canvas/objselect.h"
#include "designs/designs.h"
#include "designs/editingtarget.h"
#include "doc/document.h"
#include "doc/frameservices.h"
#include "doc/layoutset.h"
#include "doc/objects.h"
#include "doc/pages.h"
#include "doc/services.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "gxwin/gxwin.h"
#include "text/find.h"
#include "text/layout.h"
#include "text/textenter.h"

namespace {

// The layout set's own flags: 0x2 the layout is locked (a quick-start
// project: its designs are not edited as text).
constexpr uint16_t kLayoutLocked = 0x2;
constexpr int32_t kTextTool = 1, kPointerTool = 5;

bool ObjectTool(int32_t mode) {
  return mode == 5 || mode == 10 || mode == 16 || mode == 17 || mode == 18 || mode == 21;
}

// Whether an object lies in the view's current cell: its layout, block and
// design, on the page of the cell's side.
bool InCurrentCell(const VIEWSTR* view, const OBJECTSTR* o) {
  return o && o->layout == view->layout && o->block == view->block && o->design == view->design &&
         o->page == view->currentPage;
}

}  // namespace

int32_t mfSelectDesignCell(LAYOUTSETSTR* set, VIEWSTR* view, int32_t a, int32_t /*b*/) {
  if (!set || !view || !view->document) return 0;
  DOCUMENTSTR* d = view->document;
  if (OBJECTSTR* selected = view->currentObject;
      selected && (selected->type == OBJ_TEXTFRAME || selected->type == OBJ_TABLE))
    objRelayoutContent(view, selected, 0);
  // A text effect or circular text of the current cell that a search
  // stopped in stays the target (Find Next goes on from its hit).
  if (const TXTOBJECTHIT* hit = txtObjectHit(view); hit && view->toolMode == kTextTool) {
    const OBJECTSTR* top = hit->object;
    for (int32_t depth = 0; top && (top->flags & OF_GROUP_MEMBER) && depth <= OBJ_MAX_NESTING; ++depth)
      top = top->previous;
    if (InCurrentCell(view, top)) return 1;
  }
  // A story of the current cell being edited stays the target.
  if (view->editStore && view->editStore != d->mainText) {
    OBJECTSTR* owner = txtStoreOwner(view->editStore);
    OBJECTSTR* outer = owner ? txtOutermostContainer(owner) : nullptr;
    if (!outer) outer = owner;
    if (InCurrentCell(view, outer)) {
      if (view->toolMode == kTextTool) return 1;
      if (mfSelectObjectInView(view, outer, view->design, 0, 0, 0, a)) return 1;
    }
  }
  const int32_t page = view->currentPage;
  if (page < 0 || page >= d->pageCount || !d->pages) return 0;
  return mfSelectObjectInView(view, d->pages[page].firstObject, view->design, 1, 0, 0, a);
}

int32_t mfResetDesignSelection(VIEWSTR* view) {
  if (!view || !view->document) return 0;
  DOCUMENTSTR* d = view->document;
  viewSelectAll(view, 0);
  if (d->mainText) txtActivateStore(d->mainText, view);
  if (view->selectedCount <= 0) view->currentObject = nullptr;
  if (!ObjectTool(view->toolMode)) {
    // The pointer takes over (the switch presses its strip buttons).
    docSetViewTool(view, kPointerTool);
    // The strip buttons and the panel's field button follow the pointer
    // also for a view that is not active yet (a window opening on a cell
    // with nothing to edit), or they keep showing the text tool.
    appUpdateToolStrip(view, view->toolMode);
    if (view->horizontalRuler) InvalidateRect(view->horizontalRuler, nullptr, 1);
    if (view->verticalRuler) InvalidateRect(view->verticalRuler, nullptr, 1);
  }
  return 0;
}

int32_t mfCheckTextMode(VIEWSTR* view, int32_t mode) {
  if (!view || !view->document || mode != kTextTool) return 1;
  DOCUMENTSTR* d = view->document;
  if (d->documentKind != DOCKIND_LABEL || view->toolMode == 2 || view->toolMode == 3) return 1;
  LAYOUTSETSTR* set = d->layoutSet;
  if (!set) return 1;
  // While remembered design choices are being applied the cell's target
  // is not chosen.
  const bool applying = (set->applyingChoices & 0x1) != 0;
  if ((set->flags & kLayoutLocked) || (!applying && !mfSelectDesignCell(set, view, 0, 0))) {
    mfResetDesignSelection(view);
    return 0;
  }
  return 1;
}

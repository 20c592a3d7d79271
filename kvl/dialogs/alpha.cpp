// The transparency of the selected objects' fills and lines.
#include "dialogs/alpha.h"

#include "canvas/paint.h"
#include "doc/document.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxwin/gxwin.h"
#include "text/objlines.h"

// Walks the current page's object list and writes 255 - alpha into the transparency slot of each
// selected object that has one, so opacity 191 is stored as 64. The page is the current object's
// when that is set, else the view's current page, and the walk stops once selectedCount selected
// objects have been met.
int32_t dlgApplyAlphaToSelection(VIEWSTR* view, int32_t index, int32_t alpha, int32_t live) {
  if (!view || !view->document || alpha == DLG_ALPHA_MIXED || alpha < 0 || alpha > 255 || index < 0 || index > 1)
    return 0;
  DOCUMENTSTR* d = view->document;
  const int32_t page = view->currentObject && view->currentObject->page >= 0 ? view->currentObject->page
                                                                              : view->currentPage;
  if (!d->pages || page < 0 || page >= d->pageCount) return 0;
  // Slots hold how clear an object is drawn: 0 opaque.
  const auto clear = static_cast<int16_t>(255 - alpha);
  int32_t applied = 0;
  int32_t left = view->selectedCount;
  for (OBJECTSTR* o = d->pages[page].firstObject; o && left > 0; o = o->next) {
    if (!(o->state & OS_SELECTED)) continue;
    --left;
    int16_t* slot = dlgObjectAlphaPtr(o, index);
    if (!slot) continue;
    // Counted even if the value turns out unchanged, so applying the same opacity again still
    // returns 1.
    ++applied;
    const bool group = o->type == OBJ_GROUP;
    // The before and after notes must stay paired around the change; a group gets neither.
    if (!group && docServices.noteObjectEditBefore) docServices.noteObjectEditBefore(view, o);
    if (*slot != clear) {
      SHADESTR* fill = index == 0 ? txtObjectFill(o) : nullptr;
      // The stored value is 0 and differs from the new one, so full opacity never switches a fill
      // on.
      if (fill && fill->kind == 0 && *slot == 0) {
        const int32_t last = txtStripFillColour();
        *fill = SHADESTR{fill->reserved, 1, 100, 0, static_cast<uint8_t>(last >= 0 && last <= 254 ? last : 7), 7};
      }
      *slot = clear;
      d->modified = 1;
      viewInvalidateObject(view, o);
    } else if (!live) {
      viewInvalidateObject(view, o);
    }
    if (!group && docServices.noteObjectEditAfter) docServices.noteObjectEditAfter(view, o);
  }
  if (applied && view->window) {
    // Repainted at once without the page's background hook.
    objQuickRepaint = 1;
    UpdateWindow(view->window);
    objQuickRepaint = 0;
  }
  return applied ? 1 : 0;
}

// The transparency dialog and the transparency commands (fill 691, line
// 692) on the selected objects.
#include <algorithm>

#include "canvas/objselect.h"
#include "dialogs/alpha.h"
#include "dialogs/dlgitems.h"
#include "dialogs/objdialogs.h"
#include "dialogs/viewdialogs.h"
#include "doc/document.h"
#include "doc/fmtservices.h"
#include "doc/objects.h"
#include "doc/view.h"
#include "gxwin/dlgres.h"
#include "gxwin/gxwin.h"
#include "text/fmtstrip.h"
#include "text/objlines.h"

namespace {

constexpr int32_t kUndoEditObject = 31;  // "&Undo Edit Object"

// What the last dialog showed as its title (empty: the template's).
DLGFACESTR g_face{};

}  // namespace

void dlgFoldSummaryValue(uint32_t* seen, uint32_t bit, int32_t* summary, int32_t value) {
  if (!seen || !summary) return;
  if (!(*seen & bit)) {
    *summary = value;
    *seen |= bit;
  } else if (*summary != value) {
    *summary = DLG_ALPHA_MIXED;
  }
}

int32_t dlgGetObjectAlpha(OBJECTSTR* o, int32_t index, uint32_t* seen, int32_t* summary, uint32_t bit) {
  const int16_t* slot = dlgObjectAlphaPtr(o, index);
  if (!slot) return 0;
  // The slot holds how clear the object is drawn.
  dlgFoldSummaryValue(seen, bit, summary, txtTransparencyAlpha(*slot));
  return 1;
}

int32_t dlgTransparency(DOCUMENTSTR*, HWND owner, int32_t* value, uint32_t title) {
  if (!value) return 0;
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(gxGetAppRes(), DLG_TRANSPARENCY, &count);
  if (!items || count < TDI_COUNT) {
    gxFreeDialogData(items, count);
    return 0;
  }
  // The slider runs from clear to opaque; a mixed value starts it at 0.
  GXGENDIALOGSTR& slider = items[TDI_OPACITY];
  slider.lower = 0;
  slider.upper = 255;
  slider.value = std::max(*value, 0);
  g_face = DLGFACESTR{};
  if (title) dlgitems::SetTitle(nullptr, &g_face, title);
  const int32_t ok = gxGenDialogBox(gxGetAppRes(), DLG_TRANSPARENCY, owner, nullptr, items, count, 0);
  if (ok) *value = static_cast<int32_t>(std::clamp<int64_t>(slider.value, 0, 255));
  gxFreeDialogData(items, count);
  return ok ? 1 : 0;
}

int32_t dlgTransparencyCommand(VIEWSTR* view, int32_t index) {
  if (!view || !view->document || view->selectedCount <= 0 || index < 0 || index > 1) return 0;
  DOCUMENTSTR* d = view->document;
  int32_t listed = 0;
  OBJECTSTR* first = viewFirstObject(view, &listed);
  int32_t left = std::min(listed, view->selectedCount);
  uint32_t seen = 0;
  int32_t summary = 0;
  for (OBJECTSTR* o = first; o && left > 0; o = o->next) {
    if (!(o->state & OS_SELECTED)) continue;
    --left;
    dlgGetObjectAlpha(o, index, &seen, &summary, 1);
  }
  // The step holds the objects as they were; a cancelled dialog leaves it
  // recorded.
  if (!docUndoObjectCopies(view, kUndoEditObject)) return 0;
  if (!dlgTransparency(d, view->window, &summary, 0)) return 0;
  const int32_t applied = dlgApplyAlphaToSelection(view, index, summary, 0);
  txtRefreshObjectStrip(d, view);
  return applied;
}

const DLGFACESTR* dlgTransparencyFace() { return &g_face; }

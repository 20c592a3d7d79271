// The grid dialog.
#include "dialogs/griddlg.h"

#include <algorithm>

#include "doc/document.h"
#include "doc/view.h"
#include "gxwin/dlgres.h"
#include "gxwin/gxwin.h"

// Fills the dialog's items from the document, runs the dialog and, on OK, writes the answers back
// and marks the document changed. The item array is released on every path out once loading was
// tried.
int32_t dlgGridDialog(DOCUMENTSTR* d, VIEWSTR* view) {
  if (!d) return 0;
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(gxGetAppRes(), DLG_GRID, &count);
  if (!items || count < GRI_COUNT) {
    gxFreeDialogData(items, count);
    return 0;
  }
  // The spacing is kept in 16.16 fixed point.
  items[GRI_STEP_X].value = d->gridStepX >> 16;
  items[GRI_STEP_Y].value = d->gridStepY >> 16;
  items[GRI_SNAP_DISTANCE].value = d->gridDistance;
  items[GRI_SNAP_CENTRES].value = (d->viewFlags & DOC_SNAP_CENTRES) ? 1 : 0;
  const int32_t ok = gxGenDialogBox(gxGetAppRes(), DLG_GRID, view ? view->window : nullptr, nullptr, items, count, 0);
  if (ok) {
    auto within = [&](int32_t i) {
      return static_cast<int32_t>(std::clamp<int64_t>(items[i].value, items[i].lower, items[i].upper));
    };
    // The clamp works on the whole number, in the units of the item's bounds, before the shift: 12
    // is stored as 12 << 16 = 786432.
    d->gridStepX = within(GRI_STEP_X) << 16;
    d->gridStepY = within(GRI_STEP_Y) << 16;
    d->gridDistance = static_cast<uint8_t>(within(GRI_SNAP_DISTANCE));
    if (items[GRI_SNAP_CENTRES].value) d->viewFlags |= DOC_SNAP_CENTRES;
    else d->viewFlags = static_cast<uint16_t>(d->viewFlags & ~DOC_SNAP_CENTRES);
    d->modified = 1;
  }
  gxFreeDialogData(items, count);
  return ok ? 1 : 0;
}

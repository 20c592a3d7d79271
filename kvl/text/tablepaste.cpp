// The paste-mode question of cells: one list item of four modes, scripted
// like every data-driven dialog ("dialog 2017: pick 0 <entry>; ok").
#include "text/tablepaste.h"

#include "gxwin/gxwin.h"

namespace {

constexpr uint32_t kPasteCellsDialog = 2017;

}  // namespace

int32_t txtPasteCellsDialog(VIEWSTR*, int32_t suggested, int32_t room) {
  if (suggested < 1 || suggested > 4) suggested = (room & 1) ? 3 : 1;
  GXGENDIALOGSTR items[1] = {};
  items[0].kind = 4;  // a pick list: entry k is mode k + 1
  items[0].entryCount = 4;
  items[0].value = suggested - 1;
  if (!gxGenDialogBox(gxGetAppRes(), kPasteCellsDialog, nullptr, nullptr, items, 1, 0)) return 0;
  const int64_t mode = items[0].value + 1;
  if (mode < 1 || mode > 4) return 0;
  // Rows need room below; cells added to rows need room to the right.
  if (mode <= 2 && !(room & 2)) return 0;
  if (mode >= 3 && !(room & 1)) return 0;
  return static_cast<int32_t>(mode);
}

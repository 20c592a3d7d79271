// Another stock for the current layout of a label document. The new stock
// is loaded and checked before anything changes: every block must find a
// part of the same adaptive-design type in it (a block of a stock made for
// one document only takes a stock embedded in that document). A stock that
// cannot be loaded or does not fit is refused with the stock message, and
// the document stays as it was; one that fits moves every block's designs
// onto the part that serves its type.
#include "windows/stockchange.h"

#include <algorithm>
#include <cstring>

#include "designs/designs.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxmemman/strings.h"
#include "stocks/layoutgeom.h"
#include "stocks/stocks.h"
#include "windows/board.h"
#include "windows/designbar.h"
#include "windows/docwin.h"
#include "windows/layoutsetup.h"
#include "windows/toolmode.h"

namespace {

// Whether every block of the layout finds a part of its type in the stock.
bool Fits(LAYOUTSETSTR* set, int32_t layout, LABELSTOCKSTR* stock, const GXCHAR* reference) {
  const int32_t blocks = std::min<int32_t>(stkBlockCount(set, layout), LAYOUT_MAX_BLOCKS);
  for (int32_t b = 0; b < blocks; ++b) {
    const GXCHAR* type = stkBlockTypeName(set, b, layout);
    if (!type || !type[0]) continue;  // a block without a type takes any part
    if (stkIsUniqueBlockName(type) && !stkIsEmbeddedRef(reference)) return false;
    GXCHAR base[BLOCK_NAME_CHARS] = {};
    stkTypeBaseName(base, type, 0);
    bool found = false;
    for (int32_t p = 0; p < stock->parts && !found; ++p) {
      GXCHAR partBase[BLOCK_NAME_CHARS] = {};
      stkTypeBaseName(partBase, stkPartTypeName(stock, p), 0);
      found = base[0] && gxCompareStrings(base, partBase, TRUE) == 0;
    }
    if (!found) return false;
  }
  return true;
}

}  // namespace

int32_t winChangeStock(VIEWSTR* view, LAYOUTSETSTR* set, int32_t* mapping, const GXCHAR* reference) {
  DOCUMENTSTR* d = view ? view->document : nullptr;
  if (!d || !set || d->layoutSet != set || !reference || !reference[0]) return 1;
  const int32_t layout = view->layout >= 0 ? view->layout : 0;
  if (layout >= set->layoutCount || layout >= LAYOUTSET_MAX_LAYOUTS || !set->layouts[layout].blockDefs) return 1;
  DOCWINSTR* record = set->window;
  const HWND owner = record ? record->designView : HWND();
  // The stock, loaded and checked while nothing has changed yet.
  LABELSTOCKFILESTR* file = nullptr;
  LABELSTOCKLOCSTR* loc = stkResolveRef(set, &file, reference);
  LABELSTOCKSTR stock{};
  const bool loaded = loc && stkLoadStock(set, file, loc, &stock);
  bool fits = loaded && stock.parts > 0 && Fits(set, layout, &stock, reference);
  if (fits && mapping) {
    // The mapping the stock selection left, completed: k > 0 moves a block
    // to part k - 1, 0 drops it.
    stkMatchBlocks(set, layout, &stock, mapping, nullptr);
  }
  if (loaded) stkFreeStock(&stock);
  if (loc) stkReleaseLoc(loc);
  if (!fits) {
    winReportUnsupportedStock(owner, reference);
    return 1;
  }
  // Every block's designs move onto the part that serves its type.
  if (!mfApplyStockToLayout(view, set, reference, nullptr, -1, layout)) {
    winReportUnsupportedStock(owner, reference);
    return 1;
  }
  view->design = -1;
  mfSetCurrentCell(set, view, layout, view->block >= 0 ? view->block : 0, 0, 0, 0, 1, 1, 1, 1);
  if (record) {
    winFillBlockList(record, 1);
    winUpdateDesignBar(record);
  }
  winSetToolMode(view, WIN_TOOL_TEXT, 0);
  d->modified = 1;
  return 0;
}

int32_t winMayEditSelection(VIEWSTR* view) { return dlgCheckSerialNumberEdit(view); }

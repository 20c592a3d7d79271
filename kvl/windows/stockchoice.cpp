// The stock of the current block, chosen in the stock selection dialog
// (Select Label Template, command 133) and applied to the layout. The
// stock the layout already has, chosen again, is applied to every block
// (each takes its part again and the block's type remembers the stock as
// its quick-start stock). Another stock, or a label part picked on the
// preview, changes the layout's stock: the sheet becomes the new stock's,
// the blocks go to the parts that serve them (or as picked) and the
// designs of unmatched blocks are dropped.
#include <algorithm>
#include <string>

#include "designs/designcmds.h"
#include "designs/designs.h"
#include "doc/designfile.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxmemman/strings.h"
#include "gxmemman/pool.h"
#include "stocks/layoutgeom.h"
#include "stocks/selectstock.h"
#include "stocks/stocks.h"
#include "stocks/templatemru.h"
#include "windows/stockchange.h"

namespace {

void Copy(GXCHAR* out, size_t units, const GXCHAR* text) {
  size_t n = 0;
  for (; text && text[n] && n + 1 < units; ++n) out[n] = text[n];
  out[n] = 0;
}

// The reference a stock is known by outside the document: for an embedded
// copy, the reference it was embedded from.
const GXCHAR* OutsideRef(LAYOUTSETSTR* set, const GXCHAR* reference) {
  if (!stkIsEmbeddedRef(reference)) return reference;
  const GXCHAR* original = stkEmbeddedStockName(set, reference);
  return original && original[0] ? original : reference;
}

// The stock's print add-on ("CustomPrintDLL"); empty for a plain stock or
// one that does not load.
std::u16string AddOnOf(LAYOUTSETSTR* set, const GXCHAR* reference) {
  LABELSTOCKFILESTR* file = nullptr;
  LABELSTOCKLOCSTR* loc = stkResolveRef(set, &file, reference);
  if (!loc) return {};
  LABELSTOCKSTR stock{};
  std::u16string addOn;
  if (stkLoadStock(set, file, loc, &stock) == 1) {
    const GXCHAR* value = stkGetAttribute(&stock, u"CustomPrintDLL", u"");
    if (value) addOn = value;
    stkFreeStock(&stock);
  }
  stkReleaseLoc(loc);
  return addOn;
}

}  // namespace

int32_t mfChooseStockForBlock(HWND owner, VIEWSTR* view, LAYOUTSETSTR* set, int32_t layout) {
  if (!view || !set) return 0;
  if (layout < 0) layout = view->layout >= 0 ? view->layout : 0;
  if (layout >= set->layoutCount || layout >= LAYOUTSET_MAX_LAYOUTS || !set->blocks[layout]) return 0;
  const int32_t blocks = std::min<int32_t>(stkBlockCount(set, layout), LAYOUT_MAX_BLOCKS);
  const int32_t block = view->block >= 0 && view->block < blocks ? view->block : 0;
  if (blocks <= 0) return 0;
  SELECTSTOCKSTR request{};
  request.parent = owner;
  request.view = view;
  request.layoutSet = set;
  request.layout = layout;
  // The block's adaptive design restricts the offer to its design set: the
  // catalogue path after its first backslash.
  if (MFDESIGNSTR* design = mfBlockDesign(set, layout, block)) {
    const GXCHAR* path = design->catalogueName;
    const GXCHAR* slash = path;
    while (slash && *slash && *slash != u'\\') ++slash;
    if (slash && *slash) Copy(request.designSet, 512, slash + 1);
  }
  // The stock now in use: the block's own, else its quick-start default.
  const BLOCKSTR& own = set->blocks[layout][block];
  if (own.stockRef[0]) {
    Copy(request.reference, 262, OutsideRef(set, own.stockRef));
    stkStockName(set, own.stockRef, request.stockName, 512);
  } else if (char16_t* section = mfQuickStartKey(set, block, layout)) {
    gxGetCfgString(section, u"ID", u"", request.reference, 262);
    gxGetCfgString(section, u"Name", u"", request.stockName, 512);
    vmFree(section);
  }
  if (!request.reference[0]) Copy(request.reference, 262, set->layouts[layout].stockRef);
  request.onlyMarked = 1;
  request.blockParts[block] = 1;
  request.quick = 1;
  const int32_t result = stkSelectStockDialog(&request);
  if (!result) return 0;
  stkTouchTemplateMRU(request.reference, request.stockName);
  // Blocks keep the layout's sheet only while the stock stays the same.
  if (gxCompareStrings(request.reference, set->layouts[layout].stockRef, 1) != 0) request.quick = 0;
  if (request.quick) {
    // Every block of the layout takes its part of the chosen stock, and the
    // block's type remembers it as its quick-start stock.
    if (!mfApplyStockToLayout(view, set, request.reference, request.stockName, -1, layout)) return 0;
    winRefreshBlocks(view, layout);
    const GXCHAR* outside = OutsideRef(set, request.reference);
    if (AddOnOf(set, request.reference).empty() && !stkIsEmbeddedRef(outside)) {
      const GXCHAR* type = stkBlockTypeName(set, block, layout);
      std::u16string section = u"Print\\Addon\\";
      section += type ? type : u"";
      section += u"\\Paper";
      gxWriteCfgString(section.c_str(), u"StockID", outside);
      gxWriteCfgString(section.c_str(), u"StockName", request.stockName);
    }
  } else {
    // A part picked on the preview: the blocks go where they were mapped.
    if (winChangeStock(view, set, request.blockParts, request.reference) != 0) return 0;
    mfClearDesignUndo(view->document);
  }
  return result;
}

// Another stock for the current layout of a label document. The new stock
// is loaded before anything changes; one that cannot be loaded is refused
// with the stock message and the document stays as it was. Each block
// whose adaptive-design type a part of the new stock serves moves there
// with its designs; the others are dropped with their objects, and a part
// no old block moved to gets a fresh block.
#include "windows/stockchange.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "canvas/objselect.h"
#include "designs/designs.h"
#include "doc/designrows.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/services.h"
#include "doc/objects.h"
#include "doc/pages.h"
#include "doc/view.h"
#include "gxmemman/strings.h"
#include "stocks/catalogues.h"
#include "stocks/layoutgeom.h"
#include "stocks/stocks.h"
#include "store/designfiles.h"
#include "text/layout.h"
#include "windows/board.h"
#include "windows/designbar.h"
#include "windows/docwin.h"
#include "windows/layoutsetup.h"
#include "windows/toolmode.h"

namespace {

// The objects of layout `layout` on the document's pages follow their
// blocks: a block that maps to part k - 1 (k > 0) gives its objects block
// k - 1; the objects of a block that maps to 0 are dropped.
void MoveObjects(DOCUMENTSTR* d, int32_t layout, const int32_t* map, int32_t oldBlocks) {
  for (int32_t p = 0; p < d->pageCount; ++p) {
    OBJECTSTR* o = d->pages ? d->pages[p].firstObject : nullptr;
    int32_t guard = 0;
    while (o && guard++ < 1000000) {
      OBJECTSTR* next = o->next;
      if (o->layout == layout && o->block >= 0 && o->block < oldBlocks) {
        const int32_t k = map[o->block];
        if (k > 0) {
          o->block = k - 1;
        } else {
          objUnlinkFromPage(d, o);
          objFree(d, o);
        }
      }
      o = next;
    }
  }
}

}  // namespace

int32_t winChangeStock(VIEWSTR* view, LAYOUTSETSTR* set, int32_t* mapping, const GXCHAR* reference) {
  DOCUMENTSTR* d = view ? view->document : nullptr;
  if (!d || !set || d->layoutSet != set || !reference || !reference[0]) return 1;
  const int32_t layout = view->layout >= 0 ? view->layout : 0;
  if (layout >= set->layoutCount || layout >= LAYOUTSET_MAX_LAYOUTS || !set->layouts[layout].blockDefs ||
      !set->blocks[layout])
    return 1;
  DOCWINSTR* record = set->window;
  const HWND owner = record ? record->designView : HWND();
  // The stock, loaded before anything changes: one that cannot be loaded
  // changes nothing.
  LABELSTOCKFILESTR* file = nullptr;
  LABELSTOCKLOCSTR* loc = stkResolveRef(set, &file, reference);
  LABELSTOCKSTR stock{};
  const bool loaded = loc && stkLoadStock(set, file, loc, &stock);
  SHEETLAYOUTSTR sheet{};
  LABELPARTSTR items[STK_MAX_ITEMS] = {};
  const bool built = loaded && stock.parts > 0 && stkBuildSheetLayout(nullptr, &stock, &sheet, items);
  const int32_t parts = built ? std::min<int32_t>(static_cast<int32_t>(stock.parts), LAYOUT_MAX_BLOCKS) : 0;
  const int32_t oldBlocks = std::min<int32_t>(stkBlockCount(set, layout), LAYOUT_MAX_BLOCKS);
  // The mapping the stock selection left, completed: k > 0 moves a block
  // to part k - 1, 0 drops it.
  int32_t map[LAYOUT_MAX_BLOCKS] = {};
  if (mapping) std::memcpy(map, mapping, sizeof(int32_t) * static_cast<size_t>(oldBlocks));
  int32_t designKind = 0;
  if (built) stkMatchBlocks(set, layout, &stock, map, &designKind);
  for (int32_t b = 0; b < oldBlocks; ++b)
    if (map[b] < 0 || map[b] > parts) map[b] = 0;
  // The designs move onto their new labels while the old geometry is
  // still installed; pages that cannot be added leave everything as it was.
  const bool moved = built && stkRelayoutToStock(set, &sheet, items, static_cast<int32_t>(sizeof(LABELPARTSTR)),
                                                 layout, map) >= 0;
  if (built) stkFreeSheetLayout(&sheet);
  if (loaded) stkFreeStock(&stock);
  if (loc) stkReleaseLoc(loc);
  if (!moved || !stkApplyStockRef(nullptr, set, reference, 0, layout)) {
    winReportUnsupportedStock(owner, reference);
    return 1;
  }
  if (mapping) std::memcpy(mapping, map, sizeof(int32_t) * static_cast<size_t>(oldBlocks));
  // Nothing stays selected while objects are dropped.
  viewSelectObject(view, nullptr, 0);
  MoveObjects(d, layout, map, oldBlocks);
  // The blocks: part p takes the first old block mapped to it, with its
  // design rows and adaptive design; a part without one gets a fresh block.
  BLOCKSTR* blocks = set->blocks[layout];
  MFDESIGNSTR** designs = set->designs[layout];
  std::vector<BLOCKSTR> next(LAYOUT_MAX_BLOCKS);
  std::vector<MFDESIGNSTR*> nextDesigns(LAYOUT_MAX_BLOCKS, nullptr);
  bool used[LAYOUT_MAX_BLOCKS] = {};
  int32_t current = 0;
  for (int32_t p = 0; p < parts; ++p) {
    int32_t source = -1;
    for (int32_t b = 0; b < oldBlocks && source < 0; ++b)
      if (map[b] == p + 1) source = b;
    if (source >= 0) {
      next[static_cast<size_t>(p)] = blocks[source];
      if (designs) nextDesigns[static_cast<size_t>(p)] = designs[source];
      used[source] = true;
      if (source == view->block) current = p;
    }
  }
  // Old blocks no part took: their rows, outlines and adaptive designs go.
  for (int32_t b = 0; b < oldBlocks; ++b) {
    if (used[b]) continue;
    mfFreeOutlineCache(d, &blocks[b].outlines);
    mfFreeBlockRows(d, &blocks[b]);
    if (designs && designs[b]) docReleaseDesignFile(designs[b]);
  }
  for (int32_t p = 0; p < LAYOUT_MAX_BLOCKS; ++p) {
    blocks[p] = next[static_cast<size_t>(p)];
    if (designs) designs[p] = nextDesigns[static_cast<size_t>(p)];
  }
  for (int32_t p = 0; p < parts; ++p) {
    bool sourced = false;
    for (int32_t b = 0; b < oldBlocks && !sourced; ++b) sourced = map[b] == p + 1;
    if (!sourced) winSetupNewBlock(set, d, view, blocks, p, nullptr, designKind, p, nullptr);
  }
  for (int32_t p = 0; p < parts; ++p) blocks[p].flags &= ~BLKF_INSERTING;
  // The view moves to the first design of its block's part.
  view->design = -1;
  view->block = current;
  mfSetCurrentCell(set, view, layout, current, 0, 0, 0, 1, 1, 1, 1);
  txtReformatDocument(d, view);
  if (record) {
    winFillBlockList(record, 1);
    winUpdateDesignBar(record);
    if (record->boardWindow) InvalidateRect(record->boardWindow, nullptr, 1);
  }
  winSetToolMode(view, WIN_TOOL_TEXT, 0);
  d->modified = 1;
  return 0;
}

int32_t winSetupNewBlock(LAYOUTSETSTR* set, DOCUMENTSTR* document, VIEWSTR* view, BLOCKSTR* blocks, int32_t k,
                         const GXCHAR* typeName, int32_t designKind, int32_t definition, const GXCHAR* categoryPath) {
  (void)designKind;
  (void)definition;
  if (!set || !document || !blocks || k < 0 || k >= LAYOUT_MAX_BLOCKS) return 1;
  const int32_t layout = view && view->layout >= 0 ? view->layout : 0;
  // As many designs as block 0 when the blocks are linked, else one.
  const int32_t n = set->linked && k > 0 && blocks[0].designCount > 0 ? blocks[0].designCount : 1;
  blocks[k] = BLOCKSTR{};
  blocks[k].zoom = -1;
  blocks[k].flags |= BLKF_INSERTING;
  if (set->designs[layout]) set->designs[layout][k] = nullptr;
  // The adaptive design of the block's type (the "Default" entry's when the
  // type has none in the catalogue).
  if (typeName && typeName[0] && set->designs[layout]) {
    void* item = catFindMotiflex(typeName);
    if (!item) item = catFindMotiflex(u"Default");
    GXCHAR path[261] = {};
    if (item) winFindCatalogueDesign(item, -1, nullptr, categoryPath, path);
    if (path[0]) set->designs[layout][k] = docOpenDesignFile(path, stkBlockDef(set, k, layout), 0);
  }
  if (mfSetDefaultRows(document, &blocks[k], n)) {
    for (int32_t i = 0; i < n; ++i) blocks[k].rows[i].flags = MFROW_WRAP;
  }
  if (view) view->block = k;
  return 1;
}

int32_t winMayEditSelection(VIEWSTR* view) { return dlgCheckSerialNumberEdit(view); }

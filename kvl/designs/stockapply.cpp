// Applying a stock to blocks of a layout: the one path through which the
// stock choice of a block, the quick-start defaults, the print dialog and
// the custom stock editor change the stock a block prints on.
#include <algorithm>
#include <cstring>
#include <vector>

#include "designs/designs.h"
#include "doc/document.h"
#include "doc/pages.h"
#include "doc/messages.h"
#include "doc/view.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "gxwin/gxwin.h"
#include "stocks/layoutgeom.h"
#include "stocks/stocks.h"
#include "store/docfile.h"
#include "text/layout.h"

namespace {

// The part kind a block definition keeps, from the part's flags.
int32_t PartKind(uint32_t flags) {
  if (flags & STK_PART_KIND4) return 4;
  if (flags & STK_PART_KIND3) return 3;
  if (flags & STK_PART_KIND2) return 2;
  if (flags & STK_PART_KIND1) return 1;
  return 0;
}

// The new part's geometry for a block that had `old`: a two-sided block
// keeps which of its sides it uses, every block keeps its hidden flags, and
// the chain fields are cleared (the block stands alone).
LABELPARTSTR NewGeometry(const LABELPARTSTR& old, LABELPARTSTR g) {
  if ((old.flags & GEO_TWO_SIDED) && (old.flags & (GEO_FRONT_USED | GEO_BACK_USED)))
    g.flags = static_cast<uint16_t>((g.flags & ~(GEO_FRONT_USED | GEO_BACK_USED)) |
                                    (old.flags & (GEO_TWO_SIDED | GEO_FRONT_USED | GEO_BACK_USED)));
  g.flags = static_cast<uint16_t>(g.flags | (old.flags & (GEO_HIDDEN | GEO_HIDDEN_BLOCK)));
  g.next = 0;
  g.owner = 0;
  return g;
}

// The chained grids of the layout's blocks (the items after the blocks,
// each pointing at the next grid of its block) once the marked blocks took
// their parts: a block that took part p gets the grids chained to p on the
// new sheet, every other block keeps its own. They are laid out again
// after the blocks, in block order; grids beyond the layout's room for
// items are left out. Without this, a block on a part of several grids
// would keep its first grid only (a label sheet of two grids printing the
// first grid's labels alone).
void RebuildChains(LAYOUTSETSTR* set, int32_t layout, int32_t blocks, const int32_t* parts,
                   const LABELPARTSTR* items, int32_t itemCount, const LABELPARTSTR* oldGeometry) {
  LAYOUTSLOTSTR& slot = set->layouts[layout];
  BLOCKDEFSTR* defs = slot.blockDefs;
  const int32_t oldItems = std::clamp(static_cast<int32_t>(slot.sheet[0].items), blocks, int32_t{LAYOUT_MAX_BLOCKS});
  std::vector<std::vector<BLOCKDEFSTR>> chains(static_cast<size_t>(blocks));
  for (int32_t k = 0; k < blocks; ++k) {
    std::vector<BLOCKDEFSTR>& chain = chains[static_cast<size_t>(k)];
    if (parts[k] >= 1) {
      // The part's grids on the new sheet, with the block's appearance.
      int32_t j = items[parts[k] - 1].next;
      while (j > 0 && j < itemCount && chain.size() < LAYOUT_MAX_BLOCKS) {
        BLOCKDEFSTR d = defs[k];
        d.geometry[0] = d.geometry[1] = NewGeometry(oldGeometry[k], items[j]);
        chain.push_back(d);
        j = items[j].next;
      }
    } else {
      int32_t j = defs[k].geometry[0].next;
      while (j >= blocks && j < oldItems && chain.size() < LAYOUT_MAX_BLOCKS) {
        chain.push_back(defs[j]);
        j = defs[j].geometry[0].next;
      }
    }
  }
  int32_t next = blocks;
  for (int32_t k = 0; k < blocks; ++k) {
    BLOCKDEFSTR* previous = &defs[k];
    for (LABELPARTSTR& g : previous->geometry) g.next = 0;
    for (const BLOCKDEFSTR& d : chains[static_cast<size_t>(k)]) {
      if (next >= LAYOUT_MAX_BLOCKS) break;
      defs[next] = d;
      for (LABELPARTSTR& g : defs[next].geometry) {
        g.next = 0;
        g.owner = static_cast<int16_t>(k);
      }
      for (LABELPARTSTR& g : previous->geometry) g.next = static_cast<int16_t>(next);
      previous = &defs[next];
      ++next;
    }
  }
  for (SHEETLAYOUTSTR& sheet : slot.sheet) sheet.items = static_cast<uint32_t>(next);
}

// The quick-start default of the block's type: the stock's name and its
// reference (for an embedded copy, the reference it was embedded from);
// nothing when that still names a stock embedded in a document.
void WriteQuickStart(LAYOUTSETSTR* set, int32_t layout, int32_t block, const GXCHAR* reference,
                     const GXCHAR* name) {
  const GXCHAR* source = reference;
  if (stkIsEmbeddedRef(source)) {
    const GXCHAR* original = stkEmbeddedStockName(set, source);
    if (original && original[0]) source = original;
  }
  if (stkIsEmbeddedRef(source)) return;
  char16_t* section = mfQuickStartKey(set, block, layout);
  if (!section) return;
  gxWriteCfgString(section, u"Name", name);
  gxWriteCfgString(section, u"ID", source);
  gxWriteCfgInt(section, u"DefaultSet", 1);
  vmFree(section);
}

}  // namespace

int32_t mfApplyStockToLayout(VIEWSTR* view, LAYOUTSETSTR* set, const GXCHAR* reference, const GXCHAR* stockName,
                             int32_t block, int32_t layout) {
  if (!set || !reference || !reference[0] || layout < 0 || layout >= set->layoutCount ||
      layout >= LAYOUTSET_MAX_LAYOUTS || !set->layouts[layout].blockDefs)
    return 0;
  int32_t blocks = stkBlockCount(set, layout);
  if (blocks > LAYOUT_MAX_BLOCKS) blocks = LAYOUT_MAX_BLOCKS;
  if (block < -1 || block >= blocks) return 0;
  // 1 marks a block to change.
  int32_t marks[LAYOUT_MAX_BLOCKS] = {};
  for (int32_t k = 0; k < blocks; ++k) marks[k] = (block == -1 || block == k) ? 1 : 0;

  LABELSTOCKFILESTR* file = nullptr;
  LABELSTOCKLOCSTR* loc = stkResolveRef(set, &file, reference);
  if (!loc) return 0;
  LABELSTOCKSTR stock{};
  if (!stkLoadStock(set, file, loc, &stock)) {
    stkReleaseLoc(loc);
    return 0;
  }
  SHEETLAYOUTSTR sheet{};
  LABELPARTSTR items[STK_MAX_ITEMS] = {};
  if (!stkBuildSheetLayout(nullptr, &stock, &sheet, items)) {
    stkFreeStock(&stock);
    stkReleaseLoc(loc);
    return 0;
  }
  // Each marked block gets the part that serves its adaptive-design type
  // (part + 1; 0 none); unmarked blocks keep their labels.
  int32_t parts[LAYOUT_MAX_BLOCKS] = {};
  std::memcpy(parts, marks, sizeof parts);
  int32_t kind = 0;
  stkMatchBlocks(set, layout, &stock, parts, &kind);
  for (int32_t k = 0; k < LAYOUT_MAX_BLOCKS; ++k)
    if (!marks[k] || parts[k] < 1 || parts[k] > stock.parts) parts[k] = 0;

  // The designs move onto their new labels (the old geometry is still in
  // the block definitions here).
  if (stkRelayoutToStock(set, &sheet, items, static_cast<int32_t>(sizeof(LABELPARTSTR)), layout, parts) < 0) {
    // The pages for the moved designs could not be added: nothing moved,
    // and the layout keeps its stock.
    gxMessageBoxHelp(0, GXMAKEINTRESOURCE(DOC_MSG_OUT_OF_MEMORY), GXMAKEINTRESOURCE(DOC_MSG_ERROR_TITLE), MB_OK, 0);
    stkFreeSheetLayout(&sheet);
    stkFreeStock(&stock);
    stkReleaseLoc(loc);
    return 0;
  }

  const int32_t appearance =
      (loc->kind == STKLOC_FILE || loc->appearance >= stock.appearances) ? 0 : loc->appearance;
  const uint8_t* appParts = stock.tables + static_cast<uint32_t>(appearance) * stock.appearanceSize +
                            STK_APPEAR_HEAD_BYTES;
  DOCUMENTSTR* document = set->document;
  // Each block's geometry before it takes its part: its chained grids keep
  // the same sides and hidden marks as the block.
  LABELPARTSTR oldGeometry[LAYOUT_MAX_BLOCKS] = {};
  for (int32_t k = 0; k < blocks; ++k)
    if (const BLOCKDEFSTR* def = stkBlockDef(set, k, layout)) oldGeometry[k] = def->geometry[0];
  for (int32_t k = 0; k < blocks; ++k) {
    if (parts[k] < 1) continue;
    const int32_t part = parts[k] - 1;
    BLOCKDEFSTR* def = stkBlockDef(set, k, layout);
    if (!def) continue;
    def->kind = PartKind(stkPartFlags(&stock, part));
    if (stock.appearances > 0) {
      const STKAPPEARPART ap = stkReadAppearPart(appParts + STK_APPEAR_PART_BYTES * static_cast<uint32_t>(part));
      def->colourSet = 1;
      def->red = ap.red;
      def->green = ap.green;
      def->blue = ap.blue;
      // A part without a colour (all three bytes 0) is white, as a stock
      // installs it: a block never becomes black by being given its stock
      // again, and reopened it keeps the colour it was saved with.
      if (!def->red && !def->green && !def->blue) def->red = def->green = def->blue = 255;
      stkSetArtRef(&def->artwork, file, ap.art);
      stkGetArtData(&def->artwork, 0);
    }
    const LABELPARTSTR g = NewGeometry(def->geometry[0], items[part]);
    def->geometry[0] = g;
    def->geometry[1] = g;

    BLOCKSTR* b = mfBlock(set, layout, k);
    if (!b) continue;
    // The block's label has a new shape: its outlines are built again.
    mfFreeOutlineCache(document, &b->outlines);
    if (document && gxCompareStrings(b->stockRef, reference, TRUE) != 0) document->modified = 1;
    gxCopyString(b->stockRef, reference, BLOCK_REF_CHARS);
    gxCopyString(b->secondText, stockName ? stockName : u"", BLOCK_REF_CHARS);
    if (stockName) WriteQuickStart(set, layout, k, reference, stockName);
  }
  RebuildChains(set, layout, blocks, parts, items, static_cast<int32_t>(std::min<uint32_t>(sheet.items, STK_MAX_ITEMS)),
                oldGeometry);
  // Text frames wrap around the labels' new shapes.
  if (document) txtReformatDocument(document, view);
  mfScrollToDesign(set, document, view);

  stkFreeSheetLayout(&sheet);
  stkFreeStock(&stock);
  stkReleaseLoc(loc);
  return 1;
}

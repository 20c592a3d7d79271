// A layout's label templates: the appearance records of its stock (see
// labeltemplate.h).
#include "stocks/labeltemplate.h"

#include <algorithm>

#include "doc/layoutset.h"
#include "stocks/layoutgeom.h"
#include "stocks/stkowned.h"
#include "stocks/stocks.h"

namespace {

bool SameArt(const LABELARTREFSTR& a, const LABELARTREFSTR& b) {
  return a.path == b.path && a.owner == b.owner && a.embeddedId == b.embeddedId && a.offset == b.offset;
}

// Points ref at packed in file, keeping the data it remembers when it
// already names that artwork.
void TakeArt(LABELARTREFSTR* ref, LABELSTOCKFILESTR* file, uint32_t packed) {
  LABELARTREFSTR now{};
  stkSetArtRef(&now, file, packed);
  if (!SameArt(now, *ref)) *ref = now;
}

}  // namespace

void stkTakePartColour(BLOCKDEFSTR* block, const STKAPPEARPART& part) {
  if (!block) return;
  block->colourSet = 1;
  block->red = part.red;
  block->green = part.green;
  block->blue = part.blue;
  if (!part.red && !part.green && !part.blue) block->red = block->green = block->blue = 255;
}

int32_t stkApplyLabelTemplate(LAYOUTSETSTR* set, int32_t layout, int32_t n) {
  if (!set || layout < 0 || layout >= set->layoutCount || layout >= LAYOUTSET_MAX_LAYOUTS || n < 0) return 0;
  LAYOUTSLOTSTR& slot = set->layouts[layout];
  if (!slot.stockRef[0] || !slot.blockDefs || n >= slot.labelTemplateCount) return 0;
  LABELSTOCKFILESTR* file = nullptr;
  LABELSTOCKLOCSTR* loc = stkResolveRef(set, &file, slot.stockRef);
  if (!loc) return 0;
  LABELSTOCKSTR s{};
  const bool loaded = stkLoadStock(set, file, loc, &s) != 0;
  stkReleaseLoc(loc);
  if (!loaded) return 0;
  const stk::Owned<LABELSTOCKSTR, stkFreeStock> stock(&s);
  if (n >= s.appearances || !s.tables) return 0;
  const uint8_t* app = s.tables + static_cast<uint32_t>(n) * s.appearanceSize;
  const uint8_t* parts = app + STK_APPEAR_HEAD_BYTES;
  if (file) TakeArt(&slot.sheetArtwork, file, stkReadAppearHead(app).art);
  // The layout's blocks come first, then its chained grids. A block added
  // to the layout after the stock's parts (another label type) has no part
  // of the stock and keeps its own colour; the chained grids after it moved
  // up, so they are found by the layout's counts, not the stock's.
  const uint32_t blocks = std::min<uint32_t>(slot.sheet[0].blocks, LAYOUT_MAX_BLOCKS);
  const uint32_t items = std::min<uint32_t>(slot.sheet[0].items, LAYOUT_MAX_BLOCKS);
  for (uint32_t i = 0; i < items; ++i) {
    BLOCKDEFSTR& d = slot.blockDefs[i];
    // A chained grid shows its owner part's colour and artwork.
    const int32_t owner = d.geometry[0].owner;
    const uint32_t part = i < blocks ? i : static_cast<uint32_t>(owner);
    if (i < blocks ? part >= s.parts : owner < 0 || part >= s.parts || part >= blocks) continue;
    const STKAPPEARPART ap = stkReadAppearPart(parts + STK_APPEAR_PART_BYTES * part);
    stkTakePartColour(&d, ap);
    if (file) TakeArt(&d.artwork, file, ap.art);
  }
  return 1;
}

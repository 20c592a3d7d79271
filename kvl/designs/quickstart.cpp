// The quick-start defaults: the stock a user last chose for a type of
// label, given to blocks that have none (new documents, new blocks) or to
// every block (a document opened with its default stocks).
#include "designs/quickstart.h"

#include "designs/designs.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "gxwin/gxwin.h"
#include "stocks/layoutgeom.h"
#include "stocks/stocks.h"

namespace {

// Sizes of the quick-start entry's texts, with their terminators.
constexpr int32_t kIdChars = 262;
constexpr int32_t kNameChars = 512;

// The block's remembered default stock, applied under its name. 1 when the
// block took it.
int32_t ApplyRemembered(VIEWSTR* view, LAYOUTSETSTR* set, int32_t layout, int32_t block) {
  char16_t* section = mfQuickStartKey(set, block, layout);
  if (!section) return 0;  // no quick start for the type, or no memory
  char16_t id[kIdChars] = {};
  char16_t name[kNameChars] = {};
  gxGetCfgString(section, u"ID", u"", id, kIdChars);
  gxGetCfgString(section, u"Name", u"", name, kNameChars);
  vmFree(section);
  // A stock embedded in some document cannot be reached from another one.
  if (!id[0] || stkIsEmbeddedRef(id)) return 0;
  return mfApplyStockToLayout(view, set, id, name, block, layout);
}

}  // namespace

int32_t mfApplyQuickStartDefaults(VIEWSTR* view, DOCUMENTSTR* document, LAYOUTSETSTR* set, const char16_t* stockRef,
                                  int32_t block, int32_t layout, int32_t force) {
  if (!set && document) set = document->layoutSet;
  if (!set || set->layoutCount <= 0) return 0;
  const int32_t layouts = set->layoutCount < LAYOUTSET_MAX_LAYOUTS ? set->layoutCount : LAYOUTSET_MAX_LAYOUTS;
  if (layout < -1 || layout >= layouts) return 0;
  int32_t applied = 0;
  for (int32_t l = layout < 0 ? 0 : layout; l < (layout < 0 ? layouts : layout + 1); ++l) {
    int32_t blocks = stkBlockCount(set, l);
    if (blocks > LAYOUT_MAX_BLOCKS) blocks = LAYOUT_MAX_BLOCKS;
    if (block >= blocks) continue;
    for (int32_t k = block < 0 ? 0 : block; k < (block < 0 ? blocks : block + 1); ++k) {
      const BLOCKSTR* b = mfBlock(set, l, k);
      if (!b) continue;
      // Without force a block that prints on a stock of its own keeps it.
      if (!force && b->stockRef[0]) continue;
      // The stock given is applied without a name, so that it does not
      // become the type's quick-start default.
      int32_t done = 0;
      if (stockRef && stockRef[0]) done = mfApplyStockToLayout(view, set, stockRef, nullptr, k, l);
      else done = ApplyRemembered(view, set, l, k);
      if (done) applied = 1;
    }
  }
  return applied;
}

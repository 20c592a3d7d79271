// Re-layout of design objects: each design's objects move to the pages and
// positions a new geometry gives them, staying centred on their label.
#include "doc/document.h"
#include "doc/fmttables.h"
#include "doc/objects.h"
#include "doc/pages.h"
#include "doc/services.h"
#include "stocks/layoutgeom.h"

namespace {

constexpr int32_t kBlockStride = static_cast<int32_t>(sizeof(BLOCKDEFSTR));

// The page rectangle of a page format: eight 16-bit values (x, y, width,
// height, then the margins) packed two to each of the four measures, the
// first in the low half.
void SetFormatSize(PAGEFMTSTR* f, int32_t width, int32_t height) {
  const auto pack = [](int32_t lo, int32_t hi) {
    return static_cast<int32_t>(static_cast<uint16_t>(lo) | (static_cast<uint32_t>(static_cast<uint16_t>(hi)) << 16));
  };
  f->measures[0] = pack(0, 0);
  f->measures[1] = pack(width, height);
}

// Every page becomes a design page; page tops follow from its extent.
void SetDesignPages(DOCUMENTSTR* document, const SHEETLAYOUTSTR* sheet) {
  const bool landscape = (sheet->flags & 1) != 0;
  for (int32_t i = 0; i < document->pageFormats.count; ++i) {
    PAGEFMTSTR* f = &document->pageFormats.entries[i];
    SetFormatSize(f, STK_DESIGN_PAGE, STK_DESIGN_PAGE);
    f->flags = landscape ? (f->flags | 1u) : (f->flags & ~1u);
  }
  for (int32_t i = 0; i < document->pageCount; ++i)
    document->pages[i].top = i * (STK_DESIGN_PAGE + 2 * document->pageSpacing);
}

}  // namespace

int32_t stkRelayout(LAYOUTSETSTR* set, const SHEETLAYOUTSTR* sheet, const LABELPARTSTR* items, int32_t stride,
                    int32_t newStock, int32_t n, const int32_t* mapping) {
  if (!set || !set->document || !sheet || !items || n < 0 || n >= set->layoutCount) return 0;
  DOCUMENTSTR* document = set->document;
  const SHEETLAYOUTSTR* oldSheet = &set->layouts[n].sheet[0];
  const LABELPARTSTR* oldItems = set->layouts[n].blockDefs ? &set->layouts[n].blockDefs[0].geometry[0] : nullptr;
  if (!oldItems) return 0;
  const int32_t oldSides = static_cast<int32_t>(oldSheet->sides), newSides = static_cast<int32_t>(sheet->sides);
  const int32_t S = oldSides > newSides ? oldSides : newSides;
  const int32_t oldBlocks = static_cast<int32_t>(oldSheet->blocks);
  // Calls f(j, p, k, l) for every old block j with a new part p, design k
  // and old side l.
  const auto forEachSide = [&](const auto& f) {
    for (int32_t j = 0; j < oldBlocks && j < LAYOUT_MAX_BLOCKS; ++j) {
      const int32_t p = mapping ? mapping[j] - 1 : j;
      if (p < 0 || static_cast<uint32_t>(p) >= sheet->items) continue;
      const BLOCKSTR* block = set->blocks[n] ? &set->blocks[n][j] : nullptr;
      const int32_t designs = block ? block->designCount : 0;
      for (int32_t k = 0; k < designs; ++k)
        for (int32_t l = 0; l < oldSides; ++l) f(j, p, k, l);
    }
  };
  // Every page a moved design needs is added before anything moves: when
  // pages cannot be added the re-layout fails with every object where it
  // was, rather than half way with some designs moved and others not.
  int32_t pagesNeeded = 0;
  forEachSide([&](int32_t, int32_t p, int32_t k, int32_t l) {
    const int32_t newPage = stkPartPageIndex(sheet, items, p, stride, k, l == 0 ? 5 : 6);
    // A design beyond the pages a document can hold cannot be moved.
    if (newPage < 0 || static_cast<int64_t>(newPage) + S > 0xFFFF) return;
    if (newPage + S > pagesNeeded) pagesNeeded = newPage + S;
  });
  if (pagesNeeded > document->pageCount && !mfAddPages(document, pagesNeeded - document->pageCount)) return -1;
  SetDesignPages(document, sheet);
  forEachSide([&](int32_t j, int32_t p, int32_t k, int32_t l) {
    SIZE oldSize{}, newSize{};
    stkPartExtent(oldItems, j, kBlockStride, &oldSize, 0, 0);
    stkPartExtent(items, p, stride, &newSize, 0, 0);
    const int32_t dx = (newSize.cx - oldSize.cx) / 2, dy = (newSize.cy - oldSize.cy) / 2;
    POINT oldPoint{}, newPoint{};
    stkLabelPosition(oldSheet, oldItems, j, kBlockStride, k, l + (newStock ? 4 : 0), &oldPoint, nullptr);
    stkLabelPosition(sheet, items, p, stride, k, l + 4, &newPoint, nullptr);
    const int32_t oldOption = newStock ? (l == 0 ? 5 : 6) : (l == 0 ? 1 : 2);
    const int32_t oldPage = stkPartPageIndex(oldSheet, oldItems, j, kBlockStride, k, oldOption);
    const int32_t newPage = stkPartPageIndex(sheet, items, p, stride, k, l == 0 ? 5 : 6);
    if (newPage < 0 || static_cast<int64_t>(newPage) + S > 0xFFFF) return;
    if (oldPage < 0 || oldPage >= document->pageCount) return;
    // From the last object to the first: an object may leave the list.
    OBJECTSTR* o = document->pages[oldPage].firstObject;
    while (o && o->next) o = o->next;
    while (o) {
      OBJECTSTR* before = o->previous;
      if (o->layout == n && o->block == j && o->design == k) {
        if (l < newSides) {
          o->x += newPoint.x + dx - oldPoint.x;
          o->y += newPoint.y + dy - oldPoint.y;
          objRelayout(document, o, newPage, 1, 0, 0, 0);
        } else {
          objUnlinkFromPage(document, o);
          objFree(document, o);
        }
      }
      o = before;
    }
  });
  // Pages added on the way get their tops too.
  SetDesignPages(document, sheet);
  return 0;
}

int32_t stkRelayoutToStock(LAYOUTSETSTR* set, const SHEETLAYOUTSTR* sheet, const LABELPARTSTR* items,
                           int32_t stride, int32_t n, const int32_t* mapping) {
  return stkRelayout(set, sheet, items, stride, 1, n, mapping);
}

int32_t stkRelayoutToParts(LAYOUTSETSTR* set, const SHEETLAYOUTSTR* sheet, const LABELPARTSTR* items,
                           int32_t stride, int32_t n) {
  return stkRelayout(set, sheet, items, stride, 1, n, nullptr);
}

int32_t stkRelayoutInPlace(LAYOUTSETSTR* set, int32_t n) {
  if (!set || n < 0 || n >= set->layoutCount || !set->layouts[n].blockDefs) return 0;
  // A copy: the walk reads the old geometry while pages change.
  const SHEETLAYOUTSTR sheet = set->layouts[n].sheet[0];
  return stkRelayout(set, &sheet, &set->layouts[n].blockDefs[0].geometry[0], kBlockStride, 0, n, nullptr);
}

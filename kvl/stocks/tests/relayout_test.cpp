// Re-layout of design objects onto shipped stocks: each design stays
// centred on its label when the labels change size, objects on whole-sheet
// pages move to their design pages, back sides go with a one-sided stock.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "canvas/objects.h"
#include "canvas/objtypes.h"
#include "doc/pages.h"
#include "designs/designs.h"
#include "designs/tests/designtest.h"
#include "kvos/utf.h"
#include "stocks/layoutgeom.h"
#include "stocks/stocks.h"
#include "doc/document.h"
#include "doc/view.h"
#include "doc/services.h"

namespace {

using designtest::ShippedRef;
using designtest::Units;

class Relayout : public ::testing::Test {
 protected:
  void SetUp() override {
    for (auto& p : doc_.pools) p = vpCreatePool(0, 0, 4096, 1024, 1);
    ASSERT_EQ(mfAddPages(&doc_, 2), 1);
    set_ = stkNewLayoutSet(nullptr, &doc_, 0);
    ASSERT_NE(set_, nullptr);
    // The two-up sheet: 118 mm discs on A4.
    ASSERT_EQ(stkApplyStockRef(nullptr, set_, ShippedRef("KV-FF2-A4").c_str(), 0, 0), 1);
    ASSERT_EQ(mfSetDefaultRows(&doc_, mfBlock(set_, 0, 0), kDesigns), 1);
  }
  void TearDown() override {
    for (int32_t p = 0; p < doc_.pageCount; ++p) {
      while (OBJECTSTR* o = doc_.pages[p].firstObject) {
        objUnlinkFromPage(&doc_, o);
        objFree(&doc_, o);
      }
    }
    mfFreeBlockRows(&doc_, mfBlock(set_, 0, 0));
    stkFreeLayoutSet(set_);
    vmFree(doc_.pages);
    for (auto& p : doc_.pools) vpFreePool(p);
  }
  OBJECTSTR* Add(int32_t page, int32_t design, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (page >= doc_.pageCount) {
      EXPECT_EQ(mfAddPages(&doc_, page + 1 - doc_.pageCount), 1);
    }
    OBJECTSTR* o = objAllocate(&doc_, OBJ_RECTANGLE);
    o->x = x;
    o->y = y;
    o->width = w;
    o->height = h;
    o->design = design;
    o->block = 0;
    o->layout = 0;
    EXPECT_EQ(objLinkToPage(&doc_, o, nullptr, page, 0), 1);
    return o;
  }
  // The shipped three-up sheet (110 mm discs, one of them chained) as a
  // sheet layout.
  void ThreeUp(SHEETLAYOUTSTR* sheet, LABELPARTSTR* items) {
    LABELSTOCKFILESTR* file = nullptr;
    LABELSTOCKLOCSTR* loc = stkResolveRef(set_, &file, ShippedRef("A4ST-3CD").c_str());
    ASSERT_NE(loc, nullptr);
    LABELSTOCKSTR s{};
    ASSERT_EQ(stkLoadStock(set_, file, loc, &s), 1);
    ASSERT_EQ(stkBuildSheetLayout(nullptr, &s, sheet, items), 1);
    stkFreeStock(&s);
  }
  static constexpr int32_t kDesigns = 4;
  DOCUMENTSTR doc_{};
  LAYOUTSETSTR* set_ = nullptr;
};

TEST_F(Relayout, TwoUpToThreeUpKeepsEveryObjectCentredOnItsLabel) {
  const int32_t oldW = Units(118), newW = Units(110);
  // Per design and side: one object centred on the label, one 37 right
  // and 12 up of centre.
  struct Placed {
    OBJECTSTR* object;
    int32_t page, offsetX, offsetY;
  };
  std::vector<Placed> placed;
  for (int32_t k = 0; k < kDesigns; ++k)
    for (int32_t side = 0; side < 2; ++side)
      for (auto [ox, oy] : {std::pair{0, 0}, std::pair{37, -12}}) {
        const int32_t w = 1001 + 2 * k, h = 601;
        const int32_t x = 6600 + (oldW - w) / 2 + ox, y = 6600 + (oldW - h) / 2 + oy;
        placed.push_back({Add(2 * k + side, k, x, y, w, h), 2 * k + side, ox, oy});
      }
  SHEETLAYOUTSTR sheet{};
  LABELPARTSTR items[STK_MAX_ITEMS] = {};
  ThreeUp(&sheet, items);
  ASSERT_EQ(stkPartLabelCount(&sheet, items, 0, sizeof(LABELPARTSTR)), 3);
  SIZE size{};
  stkPartExtent(items, 0, sizeof(LABELPARTSTR), &size, 0, 0);
  ASSERT_EQ(size.cx, newW);
  EXPECT_EQ(stkRelayoutToParts(set_, &sheet, items, sizeof(LABELPARTSTR), 0), 0);
  for (const Placed& p : placed) {
    const OBJECTSTR* o = p.object;
    // Its design page, and its centre where the label's centre is (both
    // widths are odd: the move is exact).
    EXPECT_EQ(o->page, p.page);
    EXPECT_EQ(2 * (o->x - p.offsetX) + o->width, 2 * 6600 + newW) << o->design;
    EXPECT_EQ(2 * (o->y - p.offsetY) + o->height, 2 * 6600 + newW) << o->design;
  }
  // The design pages are label pages now.
  for (int32_t i = 0; i < doc_.pageCount; ++i) EXPECT_EQ(doc_.pages[i].top, i * 26400);
  stkFreeSheetLayout(&sheet);
}

// When the pages the moved designs need cannot be added, the re-layout
// fails before anything moves: every object keeps its page and position,
// and the page formats keep their size.
int32_t NoPages(DOCUMENTSTR*, int32_t) { return 0; }

TEST_F(Relayout, APageThatCannotBeAddedFailsWithNothingMoved) {
  std::vector<std::tuple<OBJECTSTR*, int32_t, int32_t, int32_t>> placed;
  for (int32_t k = 0; k < kDesigns; ++k)
    for (int32_t side = 0; side < 2; ++side) {
      OBJECTSTR* o = Add(2 * k + side, k, 6700 + k, 6800 + side, 300, 200);
      placed.emplace_back(o, o->page, o->x, o->y);
    }
  const int32_t pages = doc_.pageCount;
  SHEETLAYOUTSTR sheet{};
  LABELPARTSTR items[STK_MAX_ITEMS] = {};
  ThreeUp(&sheet, items);
  // Design 3's back side goes to page 7, and a design's pages reach one
  // side further (page 8): one page more than the document has. Designs
  // 0 to 2 come first and would move before that page is asked for.
  const int32_t mapping[1] = {1};
  const auto saved = docServices.addPages;
  docServices.addPages = NoPages;
  const std::vector<int32_t> tops = [&] {
    std::vector<int32_t> t;
    for (int32_t i = 0; i < doc_.pageCount; ++i) t.push_back(doc_.pages[i].top);
    return t;
  }();
  const int32_t result = stkRelayoutToStock(set_, &sheet, items, sizeof(LABELPARTSTR), 0, mapping);
  docServices.addPages = saved;
  EXPECT_EQ(result, -1);
  EXPECT_EQ(doc_.pageCount, pages);
  for (const auto& [o, page, x, y] : placed) {
    EXPECT_EQ(o->page, page) << o->design;
    EXPECT_EQ(o->x, x) << o->design;
    EXPECT_EQ(o->y, y) << o->design;
  }
  for (int32_t i = 0; i < doc_.pageCount; ++i) EXPECT_EQ(doc_.pages[i].top, tops[i]);
  stkFreeSheetLayout(&sheet);
}

TEST_F(Relayout, ObjectsOnSheetPagesMoveToTheirDesignPages) {
  // Labels 0 and 1 of the two-up sheet: sheet page 0; labels 2 and 3: the
  // second sheet (page 2, two sides per label).
  const int32_t x0 = Units(46), y0 = Units(21.5), dy = Units(136);
  std::vector<OBJECTSTR*> objects;
  for (int32_t k = 0; k < kDesigns; ++k) objects.push_back(Add((k / 2) * 2, k, x0 + 50 + k, y0 + (k % 2) * dy + 70, 300, 200));
  OBJECTSTR* other = Add(0, 0, 5, 5, 10, 10);
  other->block = 3;  // no block of this layout: not moved
  EXPECT_EQ(stkRelayoutInPlace(set_, 0), 0);
  for (int32_t k = 0; k < kDesigns; ++k) {
    EXPECT_EQ(objects[k]->page, 2 * k);
    EXPECT_EQ(objects[k]->x, 6600 + 50 + k);
    EXPECT_EQ(objects[k]->y, 6600 + 70);
  }
  EXPECT_EQ(other->page, 0);
  EXPECT_EQ(other->x, 5);
}

TEST_F(Relayout, AOneSidedStockDropsBackSidesAndUnmappedBlocksStay) {
  OBJECTSTR* front = Add(2, 1, 7000, 7000, 100, 100);
  Add(3, 1, 7000, 7000, 100, 100);  // design 1's back side
  SHEETLAYOUTSTR sheet{};
  LABELPARTSTR items[STK_MAX_ITEMS] = {};
  ThreeUp(&sheet, items);
  // A mapping without a new part leaves the block alone.
  const int32_t none[1] = {0};
  EXPECT_EQ(stkRelayoutToStock(set_, &sheet, items, sizeof(LABELPARTSTR), 0, none), 0);
  EXPECT_EQ(front->x, 7000);
  ASSERT_NE(doc_.pages[3].firstObject, nullptr);
  sheet.sides = 1;
  EXPECT_EQ(stkRelayoutToStock(set_, &sheet, items, sizeof(LABELPARTSTR), 0, nullptr), 0);
  EXPECT_EQ(doc_.pages[3].firstObject, nullptr);
  // Design 1's front page with one side per label is page 1.
  EXPECT_EQ(front->page, 1);
  EXPECT_EQ(front->x, 7000 + (Units(110) - Units(118)) / 2);
  stkFreeSheetLayout(&sheet);
}

}  // namespace

// A grid's column and row counts come from the stock record: a count that
// gives no label or an absurd number of them refuses the sheet layout (label
// positions divide by the counts), for the part items and chained items
// alike; the record as shipped still converts.
TEST_F(Relayout, SheetLayoutRefusesGridsWithoutLabelsOrTooMany) {
  LABELSTOCKFILESTR* file = nullptr;
  LABELSTOCKLOCSTR* loc = stkResolveRef(set_, &file, ShippedRef("A4ST-3CD").c_str());
  ASSERT_NE(loc, nullptr);
  LABELSTOCKSTR s{};
  ASSERT_EQ(stkLoadStock(set_, file, loc, &s), 1);
  ASSERT_NE(s.chained, nullptr);
  const struct {
    bool chained;
    uint32_t field;
    int16_t value;
    int32_t result;
  } cases[] = {
      {false, PI_COLS, 2, 1},   {false, PI_COLS, 0, 0},    {false, PI_ROWS, -1, 0},
      {false, PI_ROWS, 1001, 0}, {true, CI_COLS, 0, 0},     {true, CI_ROWS, 32767, 0},
      {true, CI_COLS, -3, 0},
  };
  for (const auto& c : cases) {
    uint8_t* at = (c.chained ? s.chained : s.partItems) + c.field;
    uint8_t saved[2] = {at[0], at[1]};
    at[0] = static_cast<uint8_t>(c.value & 0xFF);
    at[1] = static_cast<uint8_t>((c.value >> 8) & 0xFF);
    SHEETLAYOUTSTR sheet{};
    LABELPARTSTR items[LAYOUT_MAX_BLOCKS]{};
    EXPECT_EQ(stkBuildSheetLayout(nullptr, &s, &sheet, items), c.result)
        << (c.chained ? "chained" : "part") << " field " << c.field << " = " << c.value;
    if (c.result) stkFreeSheetLayout(&sheet);
    at[0] = saved[0];
    at[1] = saved[1];
  }
  stkFreeStock(&s);
}

// Label geometry primitives: positions, chains, page indexes and extents
// of the label parts of a sheet.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "designs/designs.h"
#include "gxwin/gxwin.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "stktest.h"
#include "stocks/layoutgeom.h"
#include "doc/document.h"
#include "doc/view.h"

extern const GXRESTABLE gxres_kvl;

namespace {

constexpr int32_t kStride = sizeof(LABELPARTSTR);

SHEETLAYOUTSTR Sheet(uint32_t items, uint32_t sides = 1, uint32_t width = 10000) {
  SHEETLAYOUTSTR s{};
  s.items = items;
  s.blocks = items;
  s.sides = sides;
  s.pageWidth = width;
  s.pageHeight = 14000;
  s.sheets = 1;
  return s;
}

LABELPARTSTR Grid(uint16_t flags, int16_t cols, int16_t rows, int16_t ox, int16_t oy, int16_t w, int16_t h,
                  int16_t sx, int16_t sy) {
  LABELPARTSTR g{};
  g.flags = flags;
  g.columns = cols;
  g.rows = rows;
  g.originX = ox;
  g.originY = oy;
  g.width = w;
  g.height = h;
  g.stepX = sx;
  g.stepY = sy;
  return g;
}

TEST(LabelGeometry, PositionsFollowEachLayoutKind) {
  struct Case {
    const char* name;
    LABELPARTSTR grid;
    int32_t label, d;
    POINT expected;
  } cases[] = {
      // Span: 3 columns over -300 (counted from the right), width 100.
      {"span from the right, label 0", Grid(GEO_SPANS, 3, 2, 50, 0, 100, 100, -300, 250), 0, 1, {250, 0}},
      {"span from the right, label 2", Grid(GEO_SPANS, 3, 2, 50, 0, 100, 100, -300, 250), 2, 1, {50, 0}},
      {"span, second row", Grid(GEO_SPANS, 3, 2, 50, 0, 100, 100, 300, 250), 4, 1, {150, 150}},
      // Alternate, one column: every other row is staggered by step x.
      {"alternate 0", Grid(GEO_ALTERNATE, 1, 3, 0, 0, 100, 80, 40, 100), 0, 1, {0, 0}},
      {"alternate 1", Grid(GEO_ALTERNATE, 1, 3, 0, 0, 100, 80, 40, 100), 1, 1, {40, 100}},
      {"alternate 2", Grid(GEO_ALTERNATE, 1, 3, 0, 0, 100, 80, 40, 100), 2, 1, {0, 200}},
      // Alternate, several columns: odd columns move down by step y.
      {"alternate columns", Grid(GEO_ALTERNATE, 2, 2, 0, 0, 100, 80, 150, 30), 3, 1, {150, 90}},
      // Steps are gaps: label 5 of 3 x 2 lies at column 2, row 1.
      {"gaps", Grid(0, 3, 2, 10, 20, 100, 80, 5, 7), 5, 1, {10 + 2 * 105, 20 + 87}},
      {"one column", Grid(0, 1, 3, 10, 20, 100, 80, 0, 7), 2, 1, {10, 20 + 2 * 87}},
      // Label 7 of a 6-label part is label 1 again.
      {"wraps", Grid(0, 3, 2, 0, 0, 100, 80, 0, 0), 7, 1, {100, 0}},
      // d = 2 mirrors across the page (width 10000).
      {"mirrored", Grid(0, 3, 2, 10, 20, 100, 80, 5, 7), 1, 2, {10000 - 100 - 115, 20}},
      // Design-page mode.
      {"design page", Grid(0, 3, 2, 10, 20, 100, 80, 5, 7), 4, 5, {6600, 6600}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SHEETLAYOUTSTR sheet = Sheet(1);
    POINT p{};
    int32_t rotation = -1;
    ASSERT_EQ(stkLabelPosition(&sheet, &c.grid, 0, kStride, c.label, c.d, &p, &rotation), 1);
    EXPECT_EQ(p.x, c.expected.x);
    EXPECT_EQ(p.y, c.expected.y);
    EXPECT_EQ(rotation, 0);
  }
}

TEST(LabelGeometry, ChainsCountVisibleItemsAndTurnTheirLabels) {
  LABELPARTSTR items[3] = {Grid(0, 2, 1, 0, 0, 100, 50, 0, 0), Grid(GEO_ROT90, 1, 2, 1000, 0, 0, 0, 0, 10),
                           Grid(GEO_HIDDEN, 4, 4, 0, 0, 0, 0, 0, 0)};
  items[0].next = 1;
  items[1].next = 2;
  const SHEETLAYOUTSTR sheet = Sheet(3);
  EXPECT_EQ(stkPartLabelCount(&sheet, items, 0, kStride), 4);
  POINT p{};
  int32_t rotation = 0;
  ASSERT_EQ(stkLabelPosition(&sheet, items, 0, kStride, 3, 1, &p, &rotation), 1);
  // Label 3 is the second of the turned item: a row is the first item's
  // width (100, turned) plus the step down.
  EXPECT_EQ(rotation, 90);
  EXPECT_EQ(p.x, 1000);
  EXPECT_EQ(p.y, 110);
  RECT r{};
  ASSERT_EQ(stkPartLabelRect(&sheet, items, 0, kStride, 3, 1, 0, &r, &rotation), 1);
  EXPECT_EQ(r.right - r.left, 50);
  EXPECT_EQ(r.bottom - r.top, 100);

  // A chain whose items are all hidden counts 256 labels, placed on its
  // last item.
  LABELPARTSTR hidden[2] = {Grid(GEO_HIDDEN_BLOCK, 2, 1, 0, 0, 100, 50, 0, 0), Grid(GEO_HIDDEN, 16, 16, 7, 9, 0, 0, 0, 0)};
  hidden[0].next = 1;
  const SHEETLAYOUTSTR two = Sheet(2);
  EXPECT_EQ(stkPartLabelCount(&two, hidden, 0, kStride), 256);
  ASSERT_EQ(stkLabelPosition(&two, hidden, 0, kStride, 256 + 17, 1, &p, &rotation), 1);
  // The walk passes the first item's two labels: label 17 is column 15.
  EXPECT_EQ(p.x, 7 + 15 * 100);
  EXPECT_EQ(p.y, 9);
}

// Page indexes: sheet pages count labels per sheet, design pages designs;
// a number that gives no page a document can have answers -1.
TEST(LabelGeometry, PageIndexesOfSidesAndNumbersBeyondAnyPage) {
  const LABELPARTSTR grid = Grid(0, 2, 3, 0, 0, 100, 100, 0, 0);  // 6 labels a sheet
  const SHEETLAYOUTSTR two = Sheet(1, 2);
  SHEETLAYOUTSTR huge = Sheet(1, 65535);
  struct Case {
    const SHEETLAYOUTSTR* sheet;
    int32_t n, d, page;
  } cases[] = {
      {&two, 7, 1, 2},        // label 7 is on sheet 1: its front
      {&two, 7, 2, 3},        // and back
      {&two, 7, 0, 4},        // pages up to sheet 1
      {&two, 7, 5, 14},       // design 7's front page
      {&two, 7, 6, 15},       // and back
      {&two, 7, 4, 16},       // pages up to design 7
      {&two, -1, 5, -1},      // no design -1
      {&huge, 40000, 5, -1},  // 40000 x 65535 passes a page index
      {&huge, 32767, 5, 32767 * 65535},
      {&huge, 32768, 4, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(stkPartPageIndex(c.sheet, &grid, 0, kStride, c.n, c.d), c.page) << c.n << " " << c.d;
}

TEST(LabelGeometry, LinksOutsideTheItemsEndTheChain) {
  LABELPARTSTR items[2] = {Grid(0, 2, 1, 0, 0, 100, 50, 0, 0), Grid(0, 1, 1, 0, 0, 100, 50, 0, 0)};
  items[0].next = 40;  // no such item
  items[1].next = 1;   // a loop
  const SHEETLAYOUTSTR sheet = Sheet(2);
  EXPECT_EQ(stkPartLabelCount(&sheet, items, 0, kStride), 2);
  EXPECT_GT(stkPartLabelCount(&sheet, items, 1, kStride), 0);
  POINT p{};
  EXPECT_EQ(stkLabelPosition(&sheet, items, 5, kStride, 0, 1, &p, nullptr), 0);
  EXPECT_EQ(stkLabelPosition(&sheet, items, -1, kStride, 0, 1, &p, nullptr), 0);
}

TEST(LabelGeometry, ExtentsWithMarginsOffsetsAndTurns) {
  LABELPARTSTR g = Grid(GEO_ROT90, 1, 1, 0, 0, 100, 50, 0, 0);
  g.marginX = 3;
  g.marginY = 4;
  g.offsetX = 7;
  g.offsetY = 8;
  struct Case {
    uint32_t options;
    int32_t sheetOrientation;
    SIZE expected;
  } cases[] = {
      {0, 0, {100, 50}},       // own orientation
      {0x4, 1, {50, 100}},     // full size, turned onto the sheet
      {0x4 | 0x8, 1, {100, 50}},
      {0x2, 1, {4, 3}},        // margins only, turned
      {0x10, 1, {8, 7}},       // offsets, turned
      {0x4 | 0x2, 1, {58, 106}},
      {0, 1, {0, 0}},
  };
  for (const Case& c : cases) {
    SIZE s{};
    ASSERT_EQ(stkPartExtent(&g, 0, kStride, &s, c.options, c.sheetOrientation), 1);
    EXPECT_EQ(s.cx, c.expected.cx) << c.options;
    EXPECT_EQ(s.cy, c.expected.cy) << c.options;
  }
}

}  // namespace

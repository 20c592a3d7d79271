// The grid limits of an installed layout: whatever hands in a sheet's
// geometries, each grid has 1 to 1,000 columns and rows and the sheet holds
// at most a million labels, so label counts and walks stay bounded.
#include <gtest/gtest.h>

#include <vector>

#include "doc/document.h"
#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"
#include "gxmemman/pool.h"
#include "stocks/layoutgeom.h"

extern const GXRESTABLE gxres_kvl;

namespace {

LABELPARTSTR Grid(int16_t columns, int16_t rows, int16_t next = 0, int16_t owner = 0) {
  LABELPARTSTR g{};
  g.columns = columns;
  g.rows = rows;
  g.width = g.height = 100;
  g.stepX = g.stepY = 120;
  g.next = next;
  g.owner = owner;
  return g;
}

TEST(LayoutGrids, PartsOutsideTheGridLimitsAreNotInstalled) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  DOCUMENTSTR doc{};
  for (auto& p : doc.pools) p = vpCreatePool(0, 0, 4096, 1024, 1);
  LAYOUTSETSTR* set = stkNewLayoutSet(nullptr, &doc, 0);
  ASSERT_NE(set, nullptr);
  // The layout as installed first: one part of 2 by 3 labels.
  SHEETLAYOUTSTR sheet{};
  sheet.blocks = sheet.items = 1;
  sheet.sides = sheet.sheets = 1;
  const LABELPARTSTR first = Grid(2, 3);
  ASSERT_EQ(stkSetLayoutParts(set, &sheet, &first, 0), 1);
  struct Case {
    const char* what;
    std::vector<LABELPARTSTR> parts;
    uint32_t blocks;
    int32_t installed;
  } cases[] = {
      {"the largest grid", {Grid(1000, 1000)}, 1, 1},
      {"one label", {Grid(1, 1)}, 1, 1},
      {"no columns", {Grid(0, 5)}, 1, 0},
      {"no rows", {Grid(5, 0)}, 1, 0},
      {"negative columns", {Grid(-1, 5)}, 1, 0},
      {"1,001 columns", {Grid(1001, 1)}, 1, 0},
      {"1,001 rows", {Grid(1, 1001)}, 1, 0},
      {"32767 by 32767", {Grid(32767, 32767)}, 1, 0},
      // Chained grids of one part: each fits, together they hold more
      // labels than a sheet may.
      {"a chain past a million labels", {Grid(1000, 1000, 1), Grid(1000, 1, 0, 0)}, 1, 0},
      {"two parts past a million labels", {Grid(1000, 600), Grid(1000, 600)}, 2, 0},
      {"two parts of a million labels", {Grid(1000, 500), Grid(1000, 500)}, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SHEETLAYOUTSTR s = sheet;
    s.blocks = c.blocks;
    s.items = static_cast<uint32_t>(c.parts.size());
    EXPECT_EQ(stkGridsFit(c.parts.data(), s.items), c.installed);
    EXPECT_EQ(stkSetLayoutParts(set, &s, c.parts.data(), 0), c.installed);
    if (c.installed) {
      int64_t labels = 0;
      for (uint32_t p = 0; p < s.blocks; ++p) labels += stkBlockLabelCount(set, static_cast<int32_t>(p), 0);
      EXPECT_LE(labels, STK_MAX_SHEET_LABELS);
      // Back to the first layout for the next case.
      ASSERT_EQ(stkSetLayoutParts(set, &sheet, &first, 0), 1);
    } else {
      // A refused layout leaves the one installed before.
      EXPECT_EQ(stkLayoutSheet(set, 0)->items, 1u);
      EXPECT_EQ(stkBlockGeometry(set, 0, 0)->columns, 2);
      EXPECT_EQ(stkBlockLabelCount(set, 0, 0), 6);
    }
  }
  stkFreeLayoutSet(set);
  for (auto& p : doc.pools) vpFreePool(p);
}

}  // namespace

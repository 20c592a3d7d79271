// Cell formats: border lines applied to cell ranges with the neighbours'
// facing sides, shades, cell options from a summary, and column widths
// after a column drag.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tablefixture.h"
#include "text/tableformat.h"

namespace {

using tablefixture::TableSession;

// The sides of every cell of a grid as rows of "TBLR" digits: the kind of
// each side's line (0 none, 1 single).
std::vector<std::string> Sides(const DOCUMENTSTR* d, const TABLEGRIDSTR* g) {
  std::vector<std::string> out;
  for (int32_t r = 0; r < g->rows; ++r) {
    std::string row;
    for (int32_t c = 0; c < g->rowArray[r].cellCount; ++c) {
      const CELLBORDERSTR& b = d->cellBorders.entries[g->rowArray[r].firstCell[c].border];
      if (c) row += ' ';
      for (const BORDERLINESTR& l : b.sides) row += static_cast<char>('0' + l.kind);
    }
    out.push_back(row);
  }
  return out;
}

// Cells start with border box 0 (no lines) in these tests.
TABLEOBJSTR* PlainTable(TableSession& t, int32_t rows, int32_t columns) {
  TABLEOBJSTR* table = t.FreeTable(std::vector<int32_t>(rows, columns));
  for (int32_t i = 0; table && i < table->grid->cells; ++i) {
    table->grid->cellArray[i].border = 0;
    table->grid->cellArray[i].width = 100;
    table->grid->cellArray[i].x = static_cast<int16_t>(400 + 100 * (i % columns));
  }
  return table;
}

// An outer border on cells (1,1)-(2,2) of a 4 x 4 grid reaches the range's
// edges and the facing sides of the cells around it; a row that does not
// line up with the range (another page) keeps its sides.
TEST(CellBorders, OuterBorderReachesTheNeighboursFacingSides) {
  const BORDERLINESTR line{1, 0, {30, 0, 0}};
  const BORDERLINESTR outer[4] = {line, line, line, line};
  struct Case {
    bool lastRowElsewhere;
    std::vector<std::string> sides;
  } cases[] = {
      {false, {"0000 0100 0100 0000", "0001 1010 1001 0010", "0001 0110 0101 0010", "0000 1000 1000 0000"}},
      {true, {"0000 0100 0100 0000", "0001 1010 1001 0010", "0001 0110 0101 0010", "0000 0000 0000 0000"}},
  };
  for (const Case& c : cases) {
    TableSession t;
    TABLEOBJSTR* table = PlainTable(t, 4, 4);
    if (c.lastRowElsewhere) table->grid->rowArray[3].layoutEntry = 1;
    ASSERT_EQ(txtApplyCellRangeFormats(&t.s.v, table->grid, nullptr, outer, nullptr, nullptr, nullptr, 1, 1, 2, 2), 1);
    EXPECT_EQ(Sides(t.d, table->grid), c.sides) << "last row elsewhere " << c.lastRowElsewhere;
    t.CheckSaved(table, "outer border");
    objFree(t.d, table);
  }
}

// One inner line goes to the lines inside the range only; the shade to
// every cell of it; a nested grid takes the inner line and the shade
// without outer sides.
TEST(CellBorders, InnerLinesAndShadeStayInsideTheRange) {
  TableSession t;
  TABLEOBJSTR* table = PlainTable(t, 3, 3);
  TABLEGRIDSTR* nested = txtAllocTableGrid(t.d, 2, 2);
  ASSERT_TRUE(nested);
  nested->rowArray[0].cellCount = nested->rowArray[1].cellCount = 1;
  docLinkTableRows(nested);
  nested->ownerKind = TG_OWNER_GRID;
  nested->owner = table->grid;
  TABLECELLSTR& holder = table->grid->rowArray[0].firstCell[0];
  holder.content = nested;
  holder.flags = TCF_GRID;
  // As the reader leaves a nested grid: at its cell, as wide as the cell.
  nested->left = holder.x;
  nested->width = holder.width;
  const BORDERLINESTR inner{1, 0, {10, 0, 0}};
  const SHADESTR red{0, 1, 100, 100, 5, 0};
  ASSERT_EQ(txtApplyCellRangeFormats(&t.s.v, table->grid, nullptr, nullptr, &inner, &inner, &red, 0, 0, 1, 1), 1);
  EXPECT_EQ(Sides(t.d, table->grid), (std::vector<std::string>{"0101 0110 0000", "1001 1010 0000", "0000 0000 0000"}));
  EXPECT_EQ(Sides(t.d, nested), (std::vector<std::string>{"0100", "1000"})) << "its own edges stay";
  for (const auto& [r, c, shaded] : {std::tuple{0, 1, true}, std::tuple{1, 1, true}, std::tuple{2, 2, false}}) {
    const CELLBORDERSTR& b = t.d->cellBorders.entries[table->grid->rowArray[r].firstCell[c].border];
    EXPECT_EQ(b.shade.kind == 1 && b.shade.color1 == 5, shaded) << r << "," << c;
  }
  EXPECT_EQ(t.d->cellBorders.entries[nested->cellArray[1].border].shade.color1, 5);
  t.CheckSaved(table, "inner lines");
  objFree(t.d, table);
}

// A cell summary gives the cells the fields that are not mixed.
TEST(CellOptions, SummaryAppliesOnlyWhatIsNotMixed) {
  TableSession t;
  TABLEOBJSTR* table = PlainTable(t, 1, 3);
  table->grid->cellArray[0].flags = 0x10;
  TABLECELLSTR summary{};
  summary.width = static_cast<int16_t>(0x8000);
  summary.margins[0] = 77;
  summary.margins[1] = summary.margins[2] = summary.margins[3] = static_cast<int16_t>(0x8000);
  summary.flags = 0x40 | 0x4000 | 0x2000;  // baseline on; fit-width and right placement mixed
  ASSERT_EQ(txtApplyCellRangeFormats(&t.s.v, table->grid, &summary, nullptr, nullptr, nullptr, nullptr, 0, 0, 0, 1), 1);
  const TABLECELLSTR* cells = table->grid->cellArray;
  EXPECT_EQ(cells[0].width, 100);
  EXPECT_EQ(cells[0].margins[0], 77);
  EXPECT_EQ(cells[1].margins[0], 77);
  EXPECT_EQ(cells[2].margins[0], 0) << "outside the range";
  EXPECT_EQ(cells[0].flags & 0x70, 0x50) << "the mixed group keeps its bit";
  EXPECT_EQ(cells[1].flags & 0x70, 0x40);
  EXPECT_EQ(cells[2].flags & 0x70, 0);
  objFree(t.d, table);
}

// Column drags in a row of cells 1000, 400 and 1000 wide from x 400.
TEST(ColumnDrag, WidthsAfterADrag) {
  struct Case {
    int32_t border, x;
    std::vector<int32_t> widths;
    const char* what;
  } cases[] = {
      {1, 1500, {1100, 300, 1000}, "the next cell takes the difference"},
      {1, 1700, {1250, 150, 1000}, "the next cell would be 100: it keeps 150"},
      {1, 450, {150, 1250, 1000}, "the cell before keeps 150"},
      {0, 700, {700, 400, 1000}, "the left edge 300 to the right"},
      {0, 1350, {150, 400, 1000}, "the first cell keeps 150"},
      {3, 2000, {1000, 400, 200}, "the right edge"},
  };
  for (const Case& c : cases) {
    TableSession t;
    TABLEOBJSTR* table = t.FreeTable({3, 3});
    for (int32_t r = 0; r < 2; ++r) {
      TABLECELLSTR* cells = table->grid->rowArray[r].firstCell;
      const int16_t widths[3] = {1000, 400, 1000};
      int32_t x = 400;
      for (int32_t k = 0; k < 3; ++k) {
        cells[k].width = widths[k];
        cells[k].x = static_cast<int16_t>(x);
        x += widths[k];
      }
    }
    ASSERT_EQ(txtApplyColumnDrag(&t.s.v, table->grid, c.border, 0, 0, c.x, 400), 1) << c.what;
    std::vector<int32_t> got;
    for (int32_t k = 0; k < 3; ++k) got.push_back(table->grid->rowArray[0].firstCell[k].width);
    EXPECT_EQ(got, c.widths) << c.what;
    EXPECT_EQ(table->grid->rowArray[1].firstCell[1].width, 400) << "a row outside the drag keeps its widths";
    t.CheckSaved(table, c.what);
    objFree(t.d, table);
  }
}

}  // namespace

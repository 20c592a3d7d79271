// Table drawing: shades, border lines and their joins, nested grids,
// gridlines, row-by-row drawing and the cell-selection highlight. The
// grids are built by hand (positions as layout would leave them), so the
// expected pixels follow from the cell geometry alone.
#include <vector>

#include "canvas/tabledraw.h"
#include "doc/objtypes.h"
#include "painttest.h"
#include "text/tablegrid.h"

using namespace painttest;

namespace {

constexpr COLORREF kSilver = 0xC0C0C0;

// Border boxes of the fixture: 0 no lines; 1 single black lines of 10 on
// every side; 2 as 1 with a solid red shade; 3 only a red bottom line of
// 10; 4 no top line, the other sides black.
void AddBorders(DOCUMENTSTR* d) {
  auto* boxes = static_cast<CELLBORDERSTR*>(vpAlloc(d->pools[0], 5 * sizeof(CELLBORDERSTR)));
  const BORDERLINESTR black{1, 0, {10, 0, 0}}, red{1, 5, {10, 0, 0}};
  for (int i = 1; i <= 4; ++i)
    for (BORDERLINESTR& l : boxes[i].sides) l = black;
  boxes[2].shade = SHADESTR{0, 1, 100, 100, 5, 0};
  boxes[3] = CELLBORDERSTR{};
  boxes[3].sides[1] = red;
  boxes[4].sides[0] = BORDERLINESTR{};
  d->cellBorders.entries = boxes;
  d->cellBorders.count = 5;
}

// A grid of rows whose cells have the given widths, laid from (left, top)
// with rows 200 high, every cell taking the border box.
TABLEGRIDSTR* MakeGrid(DOCUMENTSTR* d, const std::vector<std::vector<int16_t>>& rows, int32_t left, int32_t top,
                       int16_t border) {
  int32_t cells = 0;
  for (const auto& r : rows) cells += static_cast<int32_t>(r.size());
  TABLEGRIDSTR* g = txtAllocTableGrid(d, static_cast<int32_t>(rows.size()), cells);
  if (!g) return nullptr;
  for (size_t i = 0; i < rows.size(); ++i) g->rowArray[i].cellCount = static_cast<int16_t>(rows[i].size());
  docLinkTableRows(g);
  int32_t width = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    TABLEROWSTR& row = g->rowArray[i];
    row.top = static_cast<int16_t>(top + 200 * static_cast<int32_t>(i));
    row.height = 200;
    row.minHeight = 200;
    row.left = static_cast<int16_t>(left);
    int32_t x = left;
    for (size_t c = 0; c < rows[i].size(); ++c) {
      row.firstCell[c].x = static_cast<int16_t>(x);
      row.firstCell[c].width = rows[i][c];
      row.firstCell[c].border = border;
      x += rows[i][c];
    }
    width = std::max(width, x - left);
  }
  g->left = left;
  g->width = width;
  return g;
}

struct TableFixture {
  Page page;
  TABLEOBJSTR* table = nullptr;
  TABLEGRIDSTR* grid = nullptr;
  TableFixture(const std::vector<std::vector<int16_t>>& rows, int16_t border = 1,
               const std::string& text = "pages 1200 1200 0\npara : \n")
      : page(text, 1200, 1200) {
    gxSetMapMode(page.dc, GX_MM_TEXT);
    AddBorders(page.d);
    grid = MakeGrid(page.d, rows, 100, 100, border);
    table = page.Add<TABLEOBJSTR>(OBJ_TABLE, 100, 100, grid ? grid->width : 0, 200 * static_cast<int32_t>(rows.size()));
    table->grid = grid;
    if (grid) {
      grid->ownerKind = TG_OWNER_TABLE;
      grid->owner = table;
    }
  }
  TABLECELLSTR& Cell(int32_t r, int32_t c) { return grid->rowArray[r].firstCell[c]; }
  int32_t Draw(uint32_t flags = 0, int32_t row = -1) {
    return objDrawTable(page.d, &page.view, table, 0, page.dc, flags, row);
  }
};

TEST(TableDrawing, BordersAndShadesOfAPlainGrid) {
  TableFixture t({{200, 200}, {200, 200}});
  ASSERT_TRUE(t.grid);
  t.Cell(0, 0).border = 2;  // shaded red
  ASSERT_EQ(t.Draw(DF_PRINT), PAINT_DONE);
  struct Case {
    int32_t x, y;
    COLORREF colour;
    const char* what;
  } cases[] = {
      {150, 105, kBlack, "top line of the first row"},
      {105, 150, kBlack, "left line of the first cell"},
      {200, 200, kRed, "shade of cell (0,0)"},
      {200, 111, kRed, "shade just under the top line"},
      {295, 200, kRed, "shade up to the next cell's left line"},
      {305, 200, kBlack, "left line of cell (0,1), inside it"},
      {400, 200, kWhite, "unshaded cell"},
      {495, 200, kBlack, "right line of the last cell grows to the left"},
      {505, 200, kWhite, "nothing right of the table"},
      {305, 305, kBlack, "crossing of the inner lines"},
      {295, 305, kBlack, "row 1's top line left of the crossing"},
      {295, 295, kRed, "no bottom line where the row below draws its top line"},
      {400, 495, kBlack, "bottom line of the last row grows upward"},
      {400, 505, kWhite, "nothing below the table"},
      {495, 495, kBlack, "outer corner"},
  };
  for (const Case& c : cases) EXPECT_EQ(t.page.At(c.x, c.y), c.colour) << c.what;
}

// Cells of different widths: row 1 splits row 0's single cell. The bottom
// line of row 0 (red, 30 wide) is drawn into row 1 only where the cells
// below draw no top line; where one does, even the gap of its double line
// stays clear of it.
TEST(TableDrawing, BottomLineGivesWayToTheTopLinesBelow) {
  TableFixture t({{400}, {200, 200}});
  ASSERT_TRUE(t.grid);
  CELLBORDERSTR* boxes = t.page.d->cellBorders.entries;
  boxes[3].sides[1].width[0] = 30;
  boxes[2] = boxes[1];  // black single lines, with a double top line of 10, 10, 10
  boxes[2].shade = SHADESTR{};
  boxes[2].sides[0] = BORDERLINESTR{2, 0, {10, 10, 10}};
  t.Cell(0, 0).border = 3;  // only a red bottom line
  t.Cell(1, 0).border = 2;
  t.Cell(1, 1).border = 4;  // no top line
  ASSERT_EQ(t.Draw(DF_PRINT), PAINT_DONE);
  EXPECT_EQ(t.page.At(200, 305), kBlack) << "cell (1,0): the first stroke of its top line";
  EXPECT_EQ(t.page.At(200, 315), kWhite) << "the gap of the double line";
  EXPECT_EQ(t.page.At(200, 325), kBlack) << "the second stroke";
  EXPECT_EQ(t.page.At(400, 315), kRed) << "row 0's bottom line over the cell without a top line";
  EXPECT_EQ(t.page.At(400, 295), kWhite) << "drawn downward into the next row, not upward";
  EXPECT_EQ(t.page.At(200, 150), kWhite) << "no other line of row 0";
}

// A nested 2 x 2 grid in cell (1,1) draws its borders inside the cell; the
// crossings of its lines and of the outer lines are checked.
TEST(TableDrawing, NestedGridBordersAndCrossings) {
  TableFixture t({{200, 400}, {200, 400}});
  ASSERT_TRUE(t.grid);
  TABLEGRIDSTR* nested = MakeGrid(t.page.d, {{200, 180}, {200, 180}}, 310, 310, 1);
  ASSERT_TRUE(nested);
  nested->rowArray[0].height = 100;
  nested->rowArray[1].top = 410;
  nested->rowArray[1].height = 80;
  nested->ownerKind = TG_OWNER_GRID;
  nested->owner = t.grid;
  t.Cell(1, 1).content = nested;
  t.Cell(1, 1).flags = TCF_GRID;
  t.grid->rowArray[1].bottomBorder = 10;
  ASSERT_EQ(t.Draw(DF_PRINT), PAINT_DONE);
  struct Case {
    int32_t x, y;
    COLORREF colour;
    const char* what;
  } cases[] = {
      {315, 350, kBlack, "nested left line"},
      {515, 415, kBlack, "crossing of the nested inner lines"},
      {450, 415, kBlack, "nested row 1's top line"},
      {450, 450, kWhite, "inside a nested cell"},
      {450, 485, kBlack, "nested last row ends above the outer bottom line"},
      {450, 470, kWhite, "above the nested bottom line"},
      {695, 450, kBlack, "outer right line"},
      {685, 450, kBlack, "nested right line"},
      {305, 450, kBlack, "outer inner line"},
      {450, 305, kBlack, "outer row 1's top line"},
      {450, 495, kBlack, "outer bottom line"},
  };
  for (const Case& c : cases) EXPECT_EQ(t.page.At(c.x, c.y), c.colour) << c.what;
}

// An inline table is drawn one row per line of text; with aligned rows
// each row joins its lines as when the table is drawn whole.
TEST(TableDrawing, RowByRowMatchesTheWholeTable) {
  TableFixture whole({{200, 200}, {150, 250}, {200, 200}});
  TableFixture rows({{200, 200}, {150, 250}, {200, 200}});
  ASSERT_TRUE(whole.grid && rows.grid);
  for (TableFixture* f : {&whole, &rows}) {
    f->Cell(1, 0).border = 3;
    f->Cell(2, 1).border = 4;
    f->Cell(0, 1).border = 2;
  }
  ASSERT_EQ(whole.Draw(DF_PRINT), PAINT_DONE);
  for (int32_t r = 0; r < 3; ++r) ASSERT_EQ(rows.Draw(DF_PRINT, r), PAINT_DONE);
  int32_t differ = 0;
  for (int32_t y = 90; y < 720; ++y)
    for (int32_t x = 90; x < 520; ++x) differ += whole.page.At(x, y) != rows.page.At(x, y);
  EXPECT_EQ(differ, 0);
}

TEST(TableDrawing, GridlinesShowOnScreenOnly) {
  for (const bool print : {false, true}) {
    TableFixture t({{200, 200}}, 0);
    ASSERT_TRUE(t.grid);
    t.page.view.optionFlags = 0x0008;
    ASSERT_EQ(t.Draw(print ? +DF_PRINT : 0), PAINT_DONE);
    EXPECT_EQ(t.page.At(300, 200), print ? kWhite : kSilver) << "between the cells, print " << print;
    EXPECT_EQ(t.page.At(301, 200), kWhite) << "one pixel wide";
    EXPECT_EQ(t.page.At(200, 100), print ? kWhite : kSilver) << "top";
  }
  TableFixture off({{200, 200}}, 0);
  ASSERT_EQ(off.Draw(0), PAINT_DONE);
  EXPECT_EQ(off.page.At(300, 200), kWhite) << "the view does not show gridlines";
}

TEST(TableDrawing, TransparentTableIsBlended) {
  TableFixture t({{200, 200}});
  ASSERT_TRUE(t.grid);
  t.table->wordA = 128;
  ASSERT_EQ(t.Draw(DF_PRINT), PAINT_DONE);
  const COLORREF line = t.page.At(105, 200);
  EXPECT_NEAR(static_cast<int>(line & 0xFF), 127, 3);
}

TEST(TableDrawing, CellSelectionIsInvertedOnScreen) {
  TableFixture t({{200, 200}, {200, 200}}, 0);
  ASSERT_TRUE(t.grid);
  VIEWSTR& v = t.page.view;
  v.toolMode = 1;
  v.selectionShown = 1;  // an active view shows its selection
  v.selectionMode = 2;
  v.cellGrid = t.grid;
  v.cellRows = 1;
  v.cellColumns = 1;
  v.cellEndRow = 0;
  v.cellEndColumn = 1;
  ASSERT_EQ(t.Draw(0), PAINT_DONE);
  EXPECT_EQ(t.page.At(400, 200), kBlack) << "(0,1) selected";
  EXPECT_EQ(t.page.At(400, 400), kBlack) << "(1,1) selected";
  EXPECT_EQ(t.page.At(200, 200), kWhite) << "(0,0) not";
  TableFixture printed({{200, 200}, {200, 200}}, 0);
  printed.page.view = v;
  printed.page.view.cellGrid = printed.grid;
  ASSERT_EQ(printed.Draw(DF_PRINT), PAINT_DONE);
  EXPECT_EQ(printed.page.At(400, 200), kWhite) << "never printed";
}

// Cells whose border index the document's table lacks, or a document
// without cell borders, draw no lines and no shade.
TEST(TableDrawing, MissingBorderBoxesDrawNothing) {
  for (const bool emptyTable : {false, true}) {
    TableFixture t({{200, 200}, {200, 200}});
    ASSERT_TRUE(t.grid);
    if (emptyTable) {
      t.page.d->cellBorders.entries = nullptr;
      t.page.d->cellBorders.count = 0;
    } else {
      for (int32_t i = 0; i < t.grid->cells; ++i) t.grid->cellArray[i].border = static_cast<int16_t>(i % 2 ? 99 : -3);
    }
    ASSERT_EQ(t.Draw(DF_PRINT), PAINT_DONE);
    for (const POINT p : {POINT{105, 150}, POINT{305, 305}, POINT{495, 495}, POINT{200, 200}})
      EXPECT_EQ(t.page.At(p.x, p.y), kWhite) << p.x << "," << p.y << " empty table " << emptyTable;
  }
}

// A text cell draws its store's lines from the cell's text origin: right
// of its left line and below the row's top border.
TEST(TableDrawing, CellTextStartsAtTheCellsTextOrigin) {
  TableFixture t({{400, 200}}, 1, "area 380 200\npara : AAAA\n");
  ASSERT_TRUE(t.grid);
  TABLECELLSTR& cell = t.Cell(0, 0);
  cell.content = t.page.store;
  cell.flags = TCF_STORE;
  t.grid->rowArray[0].topBorder = 10;
  ASSERT_EQ(t.Draw(DF_PRINT), PAINT_DONE);
  const TEXTRUNSTR& r = LineRun(t.page.store, 0, 0);
  const int32_t baseline = 110 + r.y + (r.ascent & 0x7FFF);
  EXPECT_EQ(t.page.At(110 + r.x + 10, baseline - 1), kBlack) << "first glyph at the text origin";
  EXPECT_EQ(t.page.At(100 + r.x + 10, baseline - 11), kWhite) << "not at the cell's corner";
  // A covered cell draws no content.
  TableFixture covered({{400, 200}}, 0, "area 380 200\npara : AAAA\n");
  covered.Cell(0, 0).content = covered.page.store;
  covered.Cell(0, 0).flags = TCF_STORE | 0x80;
  ASSERT_EQ(covered.Draw(DF_PRINT), PAINT_DONE);
  EXPECT_EQ(covered.page.At(110 + r.x + 10, baseline - 1), kWhite);
}

}  // namespace

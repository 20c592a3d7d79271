// Table layout and the placing of a frame's text area.
#include <vector>

#include "doc/objtypes.h"
#include "doc/view.h"
#include "store/pararecords.h"
#include "text/framestore.h"
#include "text/layout.h"
#include "text/layoutfixture.h"
#include "text/tablegrid.h"
#include "text/tablelayout.h"
#include "text/textstore.h"
#include "laidtext.h"
#include "textdoc.h"

namespace {

// A document on pages of 6000 x 8000 (margins 200: the area ends at 7800)
// with two cell border boxes: 0 without lines, 1 with single lines of 20
// on every side. The test face's lines are 100 high.
struct TableDoc {
  TXTFIXTURE* fx = nullptr;
  DOCUMENTSTR* d = nullptr;
  TABLEOBJSTR table{};
  TABLEGRIDSTR* grid = nullptr;
  TableDoc(int32_t rows, const std::vector<int16_t>& widths, bool withText) {
    std::string error;
    fx = txtFixtureLoad("pages 6000 8000 200\npara : x\n", &error);
    EXPECT_NE(fx, nullptr) << error;
    if (!fx) return;
    d = txtFixtureDocument(fx);
    EXPECT_TRUE(txtFormatStoreFully(d->mainText, nullptr, 0));
    auto* boxes = static_cast<CELLBORDERSTR*>(vpAlloc(d->pools[0], 2 * sizeof(CELLBORDERSTR)));
    for (BORDERLINESTR& l : boxes[1].sides) l = BORDERLINESTR{1, 0, {20, 0, 0}};
    d->cellBorders.entries = boxes;
    d->cellBorders.count = 2;
    const int32_t columns = static_cast<int32_t>(widths.size());
    grid = txtAllocTableGrid(d, rows, rows * columns);
    EXPECT_NE(grid, nullptr);
    grid->ownerKind = TG_OWNER_TABLE;
    grid->owner = &table;
    int32_t total = 0;
    for (int16_t w : widths) total += w;
    grid->width = total;
    for (int32_t r = 0; r < rows; ++r) grid->rowArray[r].cellCount = static_cast<int16_t>(columns);
    EXPECT_EQ(docLinkTableRows(grid), 1);
    for (int32_t i = 0; i < rows * columns; ++i) {
      TABLECELLSTR& c = grid->cellArray[i];
      c.width = widths[i % columns];
      c.border = 1;
      c.margins[1] = 10;
      c.margins[3] = 5;
      if (!withText) continue;
      auto* s = static_cast<TEXTSTORESTR*>(vpAlloc(d->pools[DOCPOOL_MAIN], sizeof(TEXTSTORESTR)));
      const RECT area{0, 0, 1000, 1000};
      EXPECT_EQ(txtInitStore(d, s, TS_KIND_CELL, &area, 1, grid, 0), 1);
      s->layout[0].marginTop = 10;
      const std::u16string text = u"cell";
      EXPECT_TRUE(docSetParaLength(s->first, static_cast<uint32_t>(text.size())));
      for (size_t k = 0; k < text.size(); ++k) s->first->text[k] = text[k];
      s->first->flags |= PF_NEW_MARKS;
      c.content = s;
      c.flags = TCF_STORE;
    }
    table.type = OBJ_TABLE;
    table.grid = grid;
    table.x = table.y = 1000;
    table.marginLeft = table.marginTop = table.marginRight = table.marginBottom = 10;
    table.width = total + 20;
    table.page = 0;
  }
  ~TableDoc() {
    for (int32_t i = 0; grid && i < grid->cells; ++i) {
      TABLECELLSTR& c = grid->cellArray[i];
      if ((c.flags & TCF_KIND) == TCF_STORE) {
        txtDequeueStore(static_cast<TEXTSTORESTR*>(c.content));
        txtForgetStore(static_cast<TEXTSTORESTR*>(c.content));
      }
      c.flags = TCF_EMPTY;  // the stores live in the fixture's pool
      c.content = nullptr;
    }
    txtFreeTableGrid(grid);
    if (d) txtDequeueDocument(d);
    txtFixtureFree(fx);
  }
  TABLECELLSTR& Cell(int32_t r, int32_t c) { return grid->rowArray[r].firstCell[c]; }
  TEXTSTORESTR* Store(int32_t r, int32_t c) { return static_cast<TEXTSTORESTR*>(Cell(r, c).content); }
};

// A free 2 x 2 table of two 1000-wide columns at (1000, 1000) with margins
// 10 and border lines of 20. The cells' text is laid out after the table:
// each cell reports 10 (top inset) + 100 (one line) + 5 (bottom margin) =
// 115, and the rows grow to it: row 0 is 20 (top line) + 115 = 135 high,
// the last row 20 + 20 (its bottom line) + 115 = 155. The table is 135 +
// 155 + 20 = 310 high and 2000 + 20 wide; the second row's cells begin at
// 1010 + 135 + 20.
TEST(TableLayout, RowsFollowTheirCellsText) {
  TableDoc t(2, {1000, 1000}, true);
  ASSERT_TRUE(t.grid);
  ASSERT_EQ(txtRelayoutTable(t.d, &t.table, 0), 1);
  for (int32_t r = 0; r < 2; ++r)
    for (int32_t c = 0; c < 2; ++c) ASSERT_TRUE(txtFormatStore(t.Store(r, c), nullptr));
  EXPECT_EQ(t.Cell(0, 0).contentHeight, 115);
  const TABLEROWSTR* rows = t.grid->rowArray;
  EXPECT_EQ(rows[0].top, 1010);
  EXPECT_EQ(rows[0].height, 135);
  EXPECT_EQ(rows[1].top, 1145);
  EXPECT_EQ(rows[1].height, 155);
  EXPECT_EQ(t.table.height, 310);
  EXPECT_EQ(t.table.width, 2020);
  struct Case {
    int32_t row, column, left, top, right, width;
  } cases[] = {
      {0, 0, 1030, 1030, 2010, 980},  // inner width: less the left line
      {0, 1, 2030, 1030, 2990, 960},  // the last cell also less its right line
      {1, 0, 1030, 1165, 2010, 980},
      {1, 1, 2030, 1165, 2990, 960},
  };
  for (const Case& c : cases) {
    const LAYOUTENTRYSTR& e = t.Store(c.row, c.column)->layout[0];
    EXPECT_EQ(e.left, c.left) << c.row << "," << c.column;
    EXPECT_EQ(e.top, c.top) << c.row << "," << c.column;
    EXPECT_EQ(e.right, c.right) << c.row << "," << c.column;
    EXPECT_EQ(e.width, c.width) << c.row << "," << c.column;
    EXPECT_EQ(e.number, 0);
  }
}

// Cell widths follow the grid's width; a cell whose width follows its
// content keeps it; cells from one marked "from the right" on hang from the
// grid's right edge; a row of covered cells takes no room.
TEST(TableLayout, WidthsPositionsAndCoveredRows) {
  struct Case {
    std::vector<int16_t> widths;
    std::vector<uint16_t> flags;
    int32_t oldGridWidth, tableInner;  // the grid's last width; the object's width less its margins
    std::vector<int16_t> x, w;
    int32_t gridWidth;
  } cases[] = {
      {{1000, 1000}, {0, 0}, 2000, 4000, {1010, 3010}, {2000, 2000}, 4000},
      {{1000, 1000}, {0, TCF_FIT_WIDTH}, 2000, 4000, {1010, 3010}, {2000, 1000}, 3000},
      // The third cell hangs from the grid's right edge at 1010 + 2000.
      {{500, 500, 500}, {0, 0, TCF_FROM_RIGHT}, 2000, 2000, {1010, 1510, 2510}, {500, 500, 500}, 2000},
      // Scaled from 1,000 to 1 unit: every cell keeps 1 unit.
      {{500, 500}, {0, 0}, 1000, 1, {1010, 1011}, {1, 1}, 2},
  };
  for (const Case& c : cases) {
    TableDoc t(1, c.widths, false);
    ASSERT_TRUE(t.grid);
    for (size_t i = 0; i < c.flags.size(); ++i) {
      t.Cell(0, static_cast<int32_t>(i)).flags = c.flags[i];
      t.Cell(0, static_cast<int32_t>(i)).contentHeight = 100;
    }
    t.grid->width = c.oldGridWidth;
    t.table.width = c.tableInner + 20;
    ASSERT_EQ(txtRelayoutTable(t.d, &t.table, 0), 1);
    for (size_t i = 0; i < c.x.size(); ++i) {
      EXPECT_EQ(t.Cell(0, static_cast<int32_t>(i)).x, c.x[i]) << i;
      EXPECT_EQ(t.Cell(0, static_cast<int32_t>(i)).width, c.w[i]) << i;
    }
    EXPECT_EQ(t.grid->width, c.gridWidth);
    EXPECT_EQ(t.table.height, 20 + 20 + 100 + 20);  // lines above and below, margins
  }
  TableDoc t(2, {1000}, false);
  ASSERT_TRUE(t.grid);
  t.Cell(0, 0).contentHeight = 100;
  t.Cell(1, 0).contentHeight = 100;
  t.Cell(1, 0).flags = TCF_COVERED;
  ASSERT_EQ(txtRelayoutTable(t.d, &t.table, 0), 1);
  EXPECT_EQ(t.grid->rowArray[1].height, 0);
  EXPECT_EQ(t.table.height, 20 + 100 + 20);
}

// A fixed-height row limits its cells' text areas to its minimum height;
// otherwise a free table's cell text may run to the bottom of the page's
// area (7800), less the row's top and its top line.
TEST(TableLayout, FixedHeightRowsLimitTheirCellAreas) {
  for (const bool fixed : {true, false}) {
    TableDoc t(1, {1000}, true);
    ASSERT_TRUE(t.grid);
    TABLEROWSTR& row = t.grid->rowArray[0];
    row.minHeight = 500;
    row.top = 1010;
    if (fixed) row.options = TRO_FIXED_HEIGHT;
    ASSERT_EQ(txtRelayoutTable(t.d, &t.table, 0), 1);
    const LAYOUTENTRYSTR& e = t.Store(0, 0)->layout[0];
    EXPECT_EQ(e.bottom - e.top, fixed ? 500 : 7800 - 1010 - 20) << "fixed " << fixed;
  }
}

// A nested grid is laid out inside its cell and gives the cell its height;
// a nested grid whose rows do not resolve fails the whole table, which then
// keeps its size.
TEST(TableLayout, NestedGridsAndFailure) {
  TableDoc t(1, {2000}, false);
  ASSERT_TRUE(t.grid);
  TABLEGRIDSTR* nested = txtAllocTableGrid(t.d, 2, 2);
  ASSERT_NE(nested, nullptr);
  nested->ownerKind = TG_OWNER_GRID;
  nested->owner = t.grid;
  nested->width = 1000;
  nested->rowArray[0].cellCount = nested->rowArray[1].cellCount = 1;
  ASSERT_EQ(docLinkTableRows(nested), 1);
  for (int32_t i = 0; i < 2; ++i) {
    nested->cellArray[i].width = 1000;
    nested->cellArray[i].contentHeight = 200;
  }
  t.Cell(0, 0).flags = TCF_GRID;
  t.Cell(0, 0).content = nested;
  ASSERT_EQ(txtRelayoutTable(t.d, &t.table, 0), 1);
  // Inside the cell's left line, the nested grid's width scaled to 2000 - 40.
  EXPECT_EQ(nested->left, 1030);
  EXPECT_EQ(nested->rowArray[0].top, 1030);
  EXPECT_EQ(nested->rowArray[1].top, 1230);
  EXPECT_EQ(nested->cellArray[0].width, 1960);
  EXPECT_EQ(t.Cell(0, 0).contentHeight, 400);
  EXPECT_EQ(t.table.height, 20 + 400 + 20 + 20);
  const int32_t height = t.table.height;
  nested->rowArray[1].firstCell = nullptr;  // a row without its cells
  EXPECT_EQ(txtRelayoutTable(t.d, &t.table, 0), 0);
  EXPECT_EQ(t.table.height, height);
  nested->rowArray[1].firstCell = &nested->cellArray[1];
  t.Cell(0, 0).flags = TCF_EMPTY;
  t.Cell(0, 0).content = nullptr;
  txtFreeTableGrid(nested);
}

// An inline table keeps a row that the text layout put on another page
// where it stands; the rows after it follow it there.
TEST(TableLayout, InlineRowsKeepTheirPlaceInTheText) {
  TableDoc t(3, {1000}, false);
  ASSERT_TRUE(t.grid);
  t.table.flags = OF_INLINE;
  TABLEROWSTR* rows = t.grid->rowArray;
  const int16_t placed[3][3] = {{0, 1000, 500}, {1, 1000, 300}, {1, 1000, 0}};  // page, left, top
  for (int32_t r = 0; r < 3; ++r) {
    rows[r].layoutEntry = placed[r][0];
    rows[r].left = placed[r][1];
    rows[r].top = placed[r][2];
    rows[r].firstCell[0].contentHeight = 100;
  }
  const int32_t height = t.table.height;
  ASSERT_EQ(txtRelayoutTable(t.d, &t.table, 0), 1);
  EXPECT_EQ(rows[0].top, 500);
  EXPECT_EQ(rows[1].top, 300);        // placed on the next page
  EXPECT_EQ(rows[2].top, 300 + 120);  // below it: line above and content
  EXPECT_EQ(rows[2].layoutEntry, 1);
  EXPECT_EQ(t.table.width, 1020);
  EXPECT_EQ(t.table.height, height);  // the text gives an inline table its height
}

// An inline table whose rows were never laid out (height 0, as after rows
// were added): text layout lays each row out when it places it, and the
// row's line must then take the row's height. Rows 0 and 1 are 20 (line
// above) + 100 high, the last row 20 + 20 (line below) + 100; the lines
// follow one another by those heights from the anchor paragraph's top.
TEST(TableLayout, InlineRowsLaidOutAtTheirPlaceGiveTheirLinesTheirHeight) {
  TableDoc t(3, {1000}, false);
  ASSERT_TRUE(t.grid);
  t.table.flags = OF_INLINE;
  t.table.width = 1020;
  for (int32_t r = 0; r < 3; ++r) {
    t.grid->rowArray[r].height = 0;
    t.grid->rowArray[r].layoutEntry = -1;
    t.grid->rowArray[r].firstCell[0].contentHeight = 100;
  }
  TEXTSTORESTR* main = t.d->mainText;
  const uint32_t handle = txtRegisterObject(t.d, &t.table);
  ASSERT_NE(handle, 0u);
  PARAGRAPHSTR* p = docNewParagraph(t.d, 3 * TC_OBJECT_UNITS, 0);
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(docSetParaLength(p, 3 * TC_OBJECT_UNITS));
  for (int32_t r = 0; r < 3; ++r) {
    GXCHAR* e = p->text + r * TC_OBJECT_UNITS;
    e[0] = e[5] = TC_OBJECT;
    e[1] = 0;
    e[2] = static_cast<GXCHAR>(r);
    txtSetElementHandle(e, handle);
  }
  p->flags |= PF_TABLE | PF_NEW_MARKS;
  p->paraFormat = main->first->paraFormat;
  txtInsertParagraphs(main, main->first, p);
  t.table.holdingStore = main;
  t.table.holdingParagraph = p;
  txtInvalidateFrom(main, nullptr, 0);
  ASSERT_TRUE(txtFormatStoreFully(main, nullptr, 0));
  ASSERT_GE(p->runCount, 3);
  const int32_t heights[3] = {120, 120, 140};
  const int32_t top = p->runs[0].top;
  int32_t expectTop = top;
  for (int32_t r = 0; r < 3; ++r) {
    EXPECT_EQ(t.grid->rowArray[r].height, heights[r]) << "row " << r;
    EXPECT_EQ(p->runs[r].height, heights[r]) << "line of row " << r;
    EXPECT_EQ(p->runs[r].top, expectTop) << "line of row " << r;
    EXPECT_EQ(t.grid->rowArray[r].top, expectTop) << "row " << r;
    expectTop += heights[r];
  }
  // The table belongs to the test: the paragraph goes without it.
  txtUnlinkParagraphs(main, p, p->next);
  p->flags &= static_cast<uint16_t>(~(PF_TABLE | PF_OBJECTS));
  ASSERT_TRUE(docSetParaLength(p, 0));
  docFreeParagraph(t.d, p, 0);
  txtFreeObjectTable(t.d);
}

// A row of an inline table that grows (a new line in its cell) is laid
// out again from its own line: the story resumes there, not at the table's
// first row, and the lines and rows below follow it exactly as a layout
// of the whole story places them.
TEST(TableLayout, InlineRowGrowingLaysOutFromItsLine) {
  TableDoc t(4, {1000}, false);
  ASSERT_TRUE(t.grid);
  t.table.flags = OF_INLINE;
  t.table.width = 1020;
  for (int32_t r = 0; r < 4; ++r) {
    t.grid->rowArray[r].height = 0;
    t.grid->rowArray[r].layoutEntry = -1;
    t.grid->rowArray[r].firstCell[0].contentHeight = 100;
  }
  TEXTSTORESTR* main = t.d->mainText;
  const uint32_t handle = txtRegisterObject(t.d, &t.table);
  ASSERT_NE(handle, 0u);
  PARAGRAPHSTR* p = docNewParagraph(t.d, 4 * TC_OBJECT_UNITS, 0);
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(docSetParaLength(p, 4 * TC_OBJECT_UNITS));
  for (int32_t r = 0; r < 4; ++r) {
    GXCHAR* e = p->text + r * TC_OBJECT_UNITS;
    e[0] = e[5] = TC_OBJECT;
    e[1] = 0;
    e[2] = static_cast<GXCHAR>(r);
    txtSetElementHandle(e, handle);
  }
  p->flags |= PF_TABLE | PF_NEW_MARKS;
  p->paraFormat = main->first->paraFormat;
  txtInsertParagraphs(main, main->first, p);
  t.table.holdingStore = main;
  t.table.holdingParagraph = p;
  txtInvalidateFrom(main, nullptr, 0);
  ASSERT_TRUE(txtFormatStoreFully(main, nullptr, 0));
  const int32_t lines = p->runCount;
  ASSERT_GE(lines, 4);  // a line a row, then the paragraph's end
  const int32_t top = p->runs[0].top;
  // Row 2 grows by 200.
  TABLEROWSTR* rows = t.grid->rowArray;
  rows[2].firstCell[0].contentHeight = 300;
  ASSERT_EQ(txtUpdateRowHeight(t.d, t.grid, &rows[2]), 1);
  EXPECT_EQ(main->resume.paragraph, p);
  EXPECT_EQ(main->resume.line, 2);
  ASSERT_TRUE(txtFormatStore(main, nullptr));
  const int32_t heights[4] = {120, 120, 320, 140};
  auto expectPlaced = [&](const char* when) {
    ASSERT_EQ(p->runCount, lines) << when;
    int32_t expectTop = top;
    for (int32_t r = 0; r < 4; ++r) {
      EXPECT_EQ(rows[r].height, heights[r]) << when << ", row " << r;
      EXPECT_EQ(p->runs[r].height, heights[r]) << when << ", line of row " << r;
      EXPECT_EQ(p->runs[r].top, expectTop) << when << ", line of row " << r;
      EXPECT_EQ(rows[r].top, expectTop) << when << ", row " << r;
      expectTop += heights[r];
    }
  };
  expectPlaced("from the row");
  ASSERT_TRUE(txtFormatStoreFully(main, nullptr, 0));
  expectPlaced("the whole story");
  txtUnlinkParagraphs(main, p, p->next);
  p->flags &= static_cast<uint16_t>(~(PF_TABLE | PF_OBJECTS));
  ASSERT_TRUE(docSetParaLength(p, 0));
  docFreeParagraph(t.d, p, 0);
  txtFreeObjectTable(t.d);
}

// The frame's text area: the content rectangle at the frame's place, the
// width limit under width fitting, the height by the fitting mode and the
// store's vertical alignment; the text is laid out again from the top.
TEST(PlaceFrameText, AreaByFittingAndAlignment) {
  struct Case {
    uint8_t widthMode, heightMode;
    int32_t widthLimit, heightLimit;
    int32_t valign;
    uint32_t objectFlags;
    int32_t width, bottom;
  } cases[] = {
      {0, 0, 3000, 0, 0, 0, 1000, 1050 + 400},       // no fitting: the content
      {1, 0, 3000, 0, 0, 0, 3000, 1050 + 400},       // width fitting: the limit
      {1, 0, 0, 0, 0, 0, 1000, 1050 + 400},          // width fitting without a limit
      {0, 0, 0, 0, 3, 0, 1000, 1050 + 800 - 30 - 40},  // spread lines: twice, less the margins
      {0, 1, 0, 2500, 0, 0, 1000, 1050 + 2500},      // height fitting: the limit
      {0, 1, 0, 0, 0, 0, 1000, 1050 + 400},          // height fitting without limit or page flags
      {0, 1, 0, 0, 0, OF_TYPE_1000, 1000, 1050 + 400},  // following a page the main flow lacks: the content
  };
  for (const Case& c : cases) {
    std::string error;
    TXTFIXTURE* fx = txtFixtureLoad("area 1000 400\npara : text\n", &error);
    ASSERT_NE(fx, nullptr) << error;
    TEXTSTORESTR* s = txtFixtureStore(fx);
    TEXTFRAMESTR f{};
    f.type = OBJ_TEXTFRAME;
    f.x = 990;
    f.y = 1040;
    f.width = 1020;
    f.height = 420;
    f.marginLeft = f.marginTop = f.marginRight = f.marginBottom = 10;
    f.content = {10, 10, 1000, 400};
    f.insets[0] = 20;
    f.insets[1] = 30;
    f.insets[2] = 25;
    f.insets[3] = 40;
    f.widthMode = c.widthMode;
    f.heightMode = c.heightMode;
    f.attrWords[1] = c.widthLimit;
    f.attrWords[3] = c.heightLimit;
    f.flags = c.objectFlags;
    f.page = 3;
    f.store = s;
    s->flags = (s->flags & ~TS_VALIGN) | (c.valign << 11);
    EXPECT_EQ(txtPlaceFrameText(&f, 0), 1);
    const LAYOUTENTRYSTR& e = s->layout[0];
    EXPECT_EQ(e.left, 1000);
    EXPECT_EQ(e.top, 1050);
    EXPECT_EQ(e.right, 2000);
    EXPECT_EQ(e.width, c.width) << int(c.widthMode) << " " << c.widthLimit;
    EXPECT_EQ(e.bottom, c.bottom) << int(c.heightMode) << " " << c.valign;
    EXPECT_EQ(e.number, 3);
    EXPECT_EQ(e.marginLeft, 20);
    EXPECT_EQ(e.marginTop, 30);
    EXPECT_EQ(e.marginBottom, 40);
    EXPECT_EQ(f.fitStartSize, 0x7FFFFFFF);
    EXPECT_GT(s->formatState, 2);  // pending again
    txtDequeueDocument(txtFixtureDocument(fx));
    txtForgetStore(s);
    txtFixtureFree(fx);
  }
}

}  // namespace

namespace {

void SetText(TEXTSTORESTR* s, const std::u16string& text) {
  ASSERT_TRUE(docSetParaLength(s->first, static_cast<uint32_t>(text.size())));
  for (size_t k = 0; k < text.size(); ++k) s->first->text[k] = text[k];
  s->first->flags |= PF_NEW_MARKS;
  txtInvalidateFrom(s, nullptr, 0x4001);
}

// A size change to n design units (the test face's ascent is 4/5 of it).
std::u16string Size(int n) { return {char16_t(1), char16_t(2), char16_t(n), char16_t(0), char16_t(1)}; }

// Ascents 200 (size 250) and 260 (size 325) in the two cells that align
// their baselines, equal top margins of 10: the first cell's text moves
// down by 60 whichever cell is laid out last, its area's top inset becomes
// 70 and its content height 10 + 250 + 60 + 5 = 325. The third cell, of
// the larger size but without the mark, keeps its line at 10. The row is
// 20 + 20 (border lines) + 340 (the tallest cell) = 380 high.
TEST(TableLayout, BaselinesMeetAcrossARow) {
  for (const bool firstCellLast : {false, true}) {
    TableDoc t(1, {1000, 1000, 1000}, true);
    ASSERT_TRUE(t.grid);
    SetText(t.Store(0, 0), Size(250) + u"a");
    SetText(t.Store(0, 1), Size(325) + u"b");
    SetText(t.Store(0, 2), Size(325) + u"c");
    t.Cell(0, 0).flags |= TCF_BASELINE;
    t.Cell(0, 1).flags |= TCF_BASELINE;
    ASSERT_EQ(txtRelayoutTable(t.d, &t.table, 0), 1);
    // A view editing the first cell: its caret follows the moved line.
    VIEWSTR view{};
    view.document = t.d;
    view.editStore = t.Store(0, 0);
    view.selEnds[SELEND_CARET].position.paragraph = t.Store(0, 0)->first;
    const int order[2][3] = {{0, 1, 2}, {1, 2, 0}};
    for (int c : order[firstCellLast]) ASSERT_TRUE(txtFormatStore(t.Store(0, c), c == 0 ? &view : nullptr));
    const TEXTRUNSTR& a = t.Store(0, 0)->first->runs[0];
    EXPECT_EQ(a.top, 70) << firstCellLast;
    EXPECT_EQ(a.y, 70);
    EXPECT_EQ(t.Store(0, 0)->layout[0].marginTop, 70);
    EXPECT_EQ(t.Cell(0, 0).contentHeight, 325) << firstCellLast;
    EXPECT_EQ(t.Store(0, 1)->first->runs[0].top, 10);
    EXPECT_EQ(t.Cell(0, 1).contentHeight, 340);
    EXPECT_EQ(t.Store(0, 2)->first->runs[0].top, 10);
    EXPECT_EQ(t.grid->rowArray[0].height, 380) << firstCellLast;
    if (firstCellLast) {
      EXPECT_EQ(view.selEnds[SELEND_CARET].y, 70);
    }
    // Laid out again (its inset now 70), the first cell stays where it is.
    ASSERT_TRUE(txtFormatStoreFully(t.Store(0, 0), nullptr, 0));
    EXPECT_EQ(t.Store(0, 0)->first->runs[0].top, 70);
    EXPECT_EQ(t.Cell(0, 0).contentHeight, 325);
    // The larger text gone, the first cell moves back up.
    SetText(t.Store(0, 1), Size(250) + u"b");
    ASSERT_TRUE(txtFormatStore(t.Store(0, 1), nullptr));
    EXPECT_EQ(t.Store(0, 0)->first->runs[0].top, 10);
    EXPECT_EQ(t.Cell(0, 0).contentHeight, 265);
  }
}

// A cell whose width follows its text takes its widest line plus its left
// and right margins (10 + 200 + 10 for "abcd"); the next cell moves up to
// it, the grid takes the new row width and the table its width plus its
// margins. Its lines are still broken at the room the row leaves.
TEST(TableLayout, CellWidthFollowsItsText) {
  TableDoc t(1, {1000, 1000}, true);
  ASSERT_TRUE(t.grid);
  TABLECELLSTR& fit = t.Cell(0, 0);
  fit.flags |= TCF_FIT_WIDTH;
  fit.margins[0] = fit.margins[2] = 10;
  txtSetCellStoreSize(&fit);
  SetText(t.Store(0, 0), u"abcd");
  ASSERT_EQ(txtRelayoutTable(t.d, &t.table, 0), 1);
  ASSERT_TRUE(txtFormatStore(t.Store(0, 0), nullptr));
  EXPECT_EQ(fit.width, 220);
  EXPECT_EQ(t.Cell(0, 1).x, 1010 + 220);
  EXPECT_EQ(t.grid->width, 1220);
  EXPECT_EQ(t.table.width, 1240);
  EXPECT_EQ(t.Store(0, 0)->layout[0].width, 1000);  // 2000 - (220 + 1000) + 220
  // Measured again without a change, nothing moves.
  EXPECT_EQ(txtFitCellToText(nullptr, t.Store(0, 0), t.grid, &fit, 0), 0);
  EXPECT_EQ(t.table.width, 1240);
}

// The widest line is measured from each line's start less the paragraph's
// indents to the end of its text (trailing blanks and the paragraph mark
// not counted); the height runs to the last line's top plus advance.
TEST(MeasureEntryText, WidestLineAndHeight) {
  struct Case {
    const char* fixture;
    int32_t clip;
    int32_t width, height;
  } cases[] = {
      {"area 1000 1000\npara : abcd\n", 0, 200, 100},
      {"area 1000 1000\npara left=100 first=50 : abcd\n", 0, 350, 100},
      {"area 1000 1000\npara left=100 first=50 : abcd\\nab\n", 0, 350, 200},  // second line: left indent only
      {"area 1000 1000\npara : ab\npara : abcdef\n", 0, 300, 200},
      {"area 300 1000\npara : abcd efgh\n", 0, 200, 200},
      {"area 300 1000\npara : abcdefghijk\n", 0, 300, 200},  // an over-long word: at most the text width
  };
  for (const Case& c : cases) {
    Laid l(c.fixture);
    int32_t w = -1, h = -1;
    ASSERT_EQ(txtMeasureEntryText(l.s, 0, &w, &h, c.clip), 1) << c.fixture;
    EXPECT_EQ(w, c.width) << c.fixture;
    EXPECT_EQ(h, c.height) << c.fixture;
  }
  Laid l("area 1000 1000\npara : x\n");
  EXPECT_EQ(txtMeasureEntryText(l.s, 1, nullptr, nullptr, 0), 0);
}

}  // namespace

namespace {

// The reserve below an inline table's row line: an anchor paragraph of
// three row elements of a table whose rows are 100, 200 and 300 high.
TEST(TableRowReserve, FollowingRowsKeptTogether) {
  struct Case {
    uint16_t options[3];
    int32_t piece;
    int32_t reserve;
  } cases[] = {
      {{0, 0, 0}, 0, 0},
      {{1, 0, 0}, 0, 200},            // row 1 stays with row 0
      {{1, 1, 0}, 0, 500},            // and row 2 with row 1
      {{0, 1, 0}, 0, 0},              // the chain starts at the row itself
      {{0, 1, 0}, 1, 300},
      {{2, 0, 0}, 0, 0x7FFFFFFF},     // the rest of the table comes along
      {{1, 1, 0}, 2, 0},              // the last row
      {{0, 0, 0}, 3, 0},              // the paragraph's end: no row
  };
  for (const Case& c : cases) {
    TableDoc t(3, {1000}, false);
    ASSERT_TRUE(t.grid);
    for (int32_t r = 0; r < 3; ++r) {
      t.grid->rowArray[r].height = static_cast<int16_t>(100 * (r + 1));
      t.grid->rowArray[r].options = c.options[r];
    }
    const uint32_t handle = txtRegisterObject(t.d, &t.table);
    ASSERT_NE(handle, 0u);
    PARAGRAPHSTR* p = docNewParagraph(t.d, 3 * TC_OBJECT_UNITS, 4);
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(docSetParaLength(p, 3 * TC_OBJECT_UNITS));
    p->flags |= PF_TABLE;
    for (int32_t r = 0; r < 3; ++r) {
      GXCHAR* e = p->text + r * TC_OBJECT_UNITS;
      e[0] = e[5] = TC_OBJECT;
      e[1] = 0;
      e[2] = static_cast<GXCHAR>(r);
      txtSetElementHandle(e, handle);
    }
    p->runCount = 4;
    for (int32_t q = 0; q < 4; ++q) p->runs[q].offset = static_cast<uint16_t>(q * TC_OBJECT_UNITS);
    EXPECT_EQ(txtTableRowExtraHeight(t.d, p, c.piece), c.reserve)
        << c.options[0] << c.options[1] << c.options[2] << " piece " << c.piece;
    p->flags &= static_cast<uint16_t>(~PF_TABLE);
    docFreeParagraph(t.d, p, 0);
    txtFreeObjectTable(t.d);
  }
}

}  // namespace

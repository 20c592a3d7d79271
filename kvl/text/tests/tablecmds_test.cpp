// The cell selection and the commands on it: the outermost grid above a
// nested one, whole rows, columns or the table selected, the row options
// dialog, and the keys of a table being edited (arrows between cells, a
// cell range started and moved with Shift, the caret leaving an inline
// table). Structure changes are checked by the grid's invariants and a
// write and read of the table's record.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "edit/undo.h"
#include "tablefixture.h"
#include "text/editscript.h"
#include "text/tablecmds.h"
#include "text/tableinsert.h"
#include "text/tablekeys.h"
#include "text/tablelayout.h"
#include "text/layout.h"
#include "text/textenter.h"

namespace {

using tablefixture::TableSession;

// A nested grid of the given rows and columns put into cell (row, column)
// of a grid.
TABLEGRIDSTR* Nest(DOCUMENTSTR* d, TABLEGRIDSTR* parent, int32_t row, int32_t column, int32_t rows, int32_t columns) {
  TABLEGRIDSTR* g = txtAllocTableGrid(d, rows, rows * columns);
  EXPECT_TRUE(g);
  if (!g) return nullptr;
  for (int32_t r = 0; r < rows; ++r) g->rowArray[r].cellCount = static_cast<int16_t>(columns);
  docLinkTableRows(g);
  g->ownerKind = TG_OWNER_GRID;
  g->owner = parent;
  TABLECELLSTR& holder = parent->rowArray[row].firstCell[column];
  holder.content = g;
  holder.flags = static_cast<uint16_t>((holder.flags & ~TCF_KIND) | TCF_GRID);
  return g;
}

TEST(TableGrids, OutermostGridOfNestedGrids) {
  TableSession t;
  TABLEOBJSTR* table = t.FreeTable({2, 3});
  TABLEGRIDSTR* middle = Nest(t.d, table->grid, 1, 2, 2, 2);
  TABLEGRIDSTR* inner = Nest(t.d, middle, 1, 0, 1, 2);
  struct Case {
    TABLEGRIDSTR* grid;
    TABLEGRIDSTR* top;
    int32_t row, column;
    const char* what;
  } cases[] = {
      {table->grid, table->grid, -1, -1, "a table's own grid is its own top; row and column untouched"},
      {middle, table->grid, 1, 2, "one level down: the holding cell"},
      {inner, table->grid, 1, 2, "two levels down: the top-level cell that holds it"},
  };
  for (const Case& c : cases) {
    int32_t row = -1, column = -1;
    EXPECT_EQ(txtOutermostGrid(c.grid, &row, &column), c.top) << c.what;
    EXPECT_EQ(row, c.row) << c.what;
    EXPECT_EQ(column, c.column) << c.what;
  }
  // A parent that does not hold its child: no outermost grid.
  TABLECELLSTR& holder = middle->rowArray[1].firstCell[0];
  holder.flags = static_cast<uint16_t>(holder.flags & ~TCF_KIND);
  holder.content = nullptr;
  int32_t row = 0, column = 0;
  EXPECT_EQ(txtOutermostGrid(inner, &row, &column), nullptr);
  txtFreeTableGrid(inner);
  objFree(t.d, table);
}

TEST(TableSelection, WholeRowsColumnsAndTable) {
  struct Case {
    int32_t command;
    bool range;  // (0,1)-(1,2) selected, else the anchor (1,1) alone
    int32_t s[4];
    const char* what;
  } cases[] = {
      {TBL_CMD_SELECT_TABLE, false, {0, 0, 2, 2}, "the table: every row, the widest row's columns"},
      {TBL_CMD_SELECT_ROWS, false, {1, 0, 1, 2}, "the anchor's row"},
      {TBL_CMD_SELECT_ROWS, true, {0, 0, 1, 2}, "the range's rows"},
      {TBL_CMD_SELECT_COLUMNS, false, {0, 1, 2, 1}, "the anchor's column over every row"},
      {TBL_CMD_SELECT_COLUMNS, true, {0, 1, 2, 2}, "the range's columns over every row"},
  };
  for (const Case& c : cases) {
    TableSession t;
    TABLEOBJSTR* table = t.FreeTable({2, 3, 2});
    VIEWSTR& v = t.s.v;
    v.currentObject = table;
    v.cellGrid = table->grid;
    v.cellRows = 1;
    v.cellColumns = 1;
    v.cellEndRow = c.range ? 0 : 1;
    v.cellEndColumn = c.range ? 2 : 1;
    v.selectionMode = c.range ? TBL_SELMODE_CELLS : 0;
    ASSERT_EQ(txtTableCommand(&v, c.command), 1) << c.what;
    int32_t s[4];
    txtGetCellSelection(&v, s);
    EXPECT_EQ(v.selectionMode, TBL_SELMODE_CELLS) << c.what;
    EXPECT_EQ(std::vector<int32_t>(s, s + 4), std::vector<int32_t>(c.s, c.s + 4)) << c.what;
    objFree(t.d, table);
  }
}

TEST(TableRowOptions, SummaryMarksWhatDiffers) {
  TableSession t;
  TABLEOBJSTR* table = t.FreeTable({2, 2, 3});
  TABLEGRIDSTR* g = table->grid;
  g->rowArray[0].options = uint16_t{TRO_FIXED_HEIGHT} | uint16_t{TRO_KEEP_A};
  g->rowArray[1].options = TRO_FIXED_HEIGHT;
  g->rowArray[1].minHeight = 500;
  struct Case {
    int32_t first, last;
    int16_t count, minHeight;
    uint16_t options;
    const char* what;
  } cases[] = {
      {0, 0, 2, 360, uint16_t{TRO_FIXED_HEIGHT} | uint16_t{TRO_KEEP_A}, "one row as it is"},
      {0, 1, 2, TBL_MIXED, uint16_t{TRO_FIXED_HEIGHT} | uint16_t{TRO_MIXED_KEEP_A}, "heights and option 1 differ"},
      {1, 2, TBL_MIXED, TBL_MIXED, TRO_MIXED_FIXED, "counts, heights and fixed height differ"},
  };
  for (const Case& c : cases) {
    const TABLEROWSTR s = txtSummariseRows(g, c.first, c.last);
    EXPECT_EQ(s.cellCount, c.count) << c.what;
    EXPECT_EQ(s.minHeight, c.minHeight) << c.what;
    EXPECT_EQ(s.options, c.options) << c.what;
  }
  objFree(t.d, table);
}

// The row dialog on rows 1-2 of a table of rows of 2, 5 and 5 cells
// (mixed counts), answered by the script: the counts set, the minimum
// height kept or set, the options kept unless chosen; one undo step.
TEST(TableRowOptions, RowDialogSetsCountsHeightsAndOptions) {
  struct Case {
    const char* answers;
    std::vector<int32_t> counts;
    int16_t minHeight;
    uint16_t options;
    const char* what;
  } cases[] = {
      {"dialog 2016: set 0 3; ok\n", {2, 3, 3}, 360, 0, "5-cell rows cut to 3"},
      {"dialog 2016: set 0 7; set 1 720; set 4 1; ok\n", {2, 7, 7}, 720, TRO_FIXED_HEIGHT, "grown to 7, fixed at 720"},
      {"dialog 2016: set 1 400; ok\n", {2, 5, 5}, 400, 0, "the mixed count left alone"},
  };
  for (const Case& c : cases) {
    TableSession t;
    TABLEOBJSTR* table = t.FreeTable({2, 5, 4});
    ASSERT_EQ(txtInsertTableColumns(&t.s.v, table, table->grid, 3, 3, 1, 0), 1);  // rows of 3, 6, 5
    ASSERT_EQ(txtApplyRowSummary(t.d, table->grid, 0, 0, [] {
      TABLEROWSTR s{};
      s.cellCount = 2;
      s.minHeight = TBL_MIXED;
      s.options = TRO_MIXED_KEEP_A | TRO_MIXED_KEEP_B | TRO_MIXED_FIXED;
      return s;
    }()), 1);
    ASSERT_EQ(txtApplyRowSummary(t.d, table->grid, 1, 2, [] {
      TABLEROWSTR s{};
      s.cellCount = 5;
      s.minHeight = 360;
      s.options = 0;
      return s;
    }()), 1);
    // Every cell of rows 1 and 2 holds text, so that removed cells free it.
    for (int32_t r = 1; r <= 2; ++r)
      for (int32_t col = 0; col < 5; ++col) ASSERT_NE(txtGetCellStore(t.d, &t.s.v, table->grid, r, col), nullptr);
    VIEWSTR& v = t.s.v;
    v.currentObject = table;
    v.cellGrid = table->grid;
    v.cellRows = 1;
    v.cellColumns = 0;
    v.cellEndRow = 2;
    v.cellEndColumn = 1;
    v.selectionMode = TBL_SELMODE_CELLS;
    gxScriptClear();
    gxScriptAdd(c.answers);
    ASSERT_EQ(txtTableCommand(&v, TBL_CMD_ROW_OPTIONS), 1) << c.what;
    gxScriptClear();
    std::vector<int32_t> counts;
    for (int32_t r = 0; r < table->grid->rows; ++r) counts.push_back(table->grid->rowArray[r].cellCount);
    EXPECT_EQ(counts, c.counts) << c.what;
    for (int32_t r = 1; r <= 2; ++r) {
      EXPECT_EQ(table->grid->rowArray[r].minHeight, c.minHeight) << c.what;
      EXPECT_EQ(table->grid->rowArray[r].options, c.options) << c.what;
    }
    int32_t kind = 0;
    EXPECT_NE(docNewestUndo(&kind), nullptr) << c.what;
    EXPECT_EQ(kind, 41) << c.what;
    // The rows are selected whole afterwards.
    int32_t s[4];
    txtGetCellSelection(&v, s);
    EXPECT_EQ(std::vector<int32_t>(s, s + 4), (std::vector<int32_t>{1, 0, 2, c.counts[1] - 1})) << c.what;
    t.CheckSaved(table, c.what);
    gxClearUndo(nullptr);
    objFree(t.d, table);
  }
}

// Cancelled, nothing changes and no undo step is recorded; the largest
// count offered keeps the rows within the page's area.
TEST(TableRowOptions, CancelAndTheLargestCount) {
  TableSession t;
  TABLEOBJSTR* table = t.FreeTable({2, 2});
  VIEWSTR& v = t.s.v;
  v.currentObject = table;
  v.cellGrid = table->grid;
  gxClearUndo(nullptr);
  gxScriptClear();
  gxScriptAdd("dialog 2016: cancel\n");
  EXPECT_EQ(txtRowPropertiesCommand(&v), 0);
  gxScriptClear();
  EXPECT_EQ(table->grid->cells, 4);
  int32_t kind = 0;
  EXPECT_EQ(docNewestUndo(&kind), nullptr);
  // Row 0: cells of 100 from x 400, its last ending at 600; row 1: cells
  // of 101, the last ending at 602. Each offers its count and the cells of
  // its last cell's width that fit up to the right of the page's area.
  const LAYOUTENTRYSTR& area = t.d->mainText->layout[0];
  const int32_t right = area.right - area.marginRight;
  const int32_t row0 = 2 + (right - 600) / 100, row1 = 2 + (right - 602) / 101;
  EXPECT_EQ(txtRowCellLimit(t.d, table->grid, 0, 0), std::min(row0, 200));
  EXPECT_EQ(txtRowCellLimit(t.d, table->grid, 0, 1), std::min({row0, row1, 200})) << "the smallest over the rows";
  table->grid->rowArray[0].firstCell[1].width = 0;
  EXPECT_EQ(txtRowCellLimit(t.d, table->grid, 0, 1), std::min(row1, 200)) << "a last cell of width 0 does not count";
  table->grid->rowArray[0].firstCell[1].width = 1;
  table->grid->rowArray[1].firstCell[1].width = 1;
  EXPECT_EQ(txtRowCellLimit(t.d, table->grid, 0, 1), 200) << "at most 200";
  objFree(t.d, table);
}

// The arrows in a table: the cell's text takes a key first; at the edge
// of the text the caret goes to the neighbouring cell (plain moves wrap
// across rows), Shift starts a cell range and moves its end (without
// wrapping), a key without Shift ends the range in its anchor cell, and
// the last cell of an inline table is left into the text after it.
TEST(TableKeys, ArrowsMoveBetweenCellsAndSelectRanges) {
  TableSession t;
  TABLEOBJSTR* table = t.InlineTable({2, 2});
  VIEWSTR& v = t.s.v;
  v.currentObject = table;
  ASSERT_EQ(txtTableEnter(&v, table, 0, TXTDIR_NONE), 1);
  t.s.Run("type ab");
  auto key = [&](int32_t k) { return txtTableKey(t.d, &v, table, k); };
  auto at = [&] { return std::vector<int32_t>{v.cellRows, v.cellColumns}; };
  // Right inside the text moves the caret in it.
  ASSERT_EQ(key(TXTVK_LEFT), 1);
  EXPECT_EQ(at(), (std::vector<int32_t>{0, 0}));
  ASSERT_EQ(key(TXTVK_RIGHT), 1);
  EXPECT_EQ(at(), (std::vector<int32_t>{0, 0})) << "still in the text";
  ASSERT_EQ(key(TXTVK_RIGHT), 1);
  EXPECT_EQ(at(), (std::vector<int32_t>{0, 1})) << "the end of the text: the next cell";
  ASSERT_EQ(key(TXTVK_RIGHT), 1);
  EXPECT_EQ(at(), (std::vector<int32_t>{1, 0})) << "the row's last cell wraps to the next row";
  ASSERT_EQ(key(TXTVK_UP), 1);
  EXPECT_EQ(at(), (std::vector<int32_t>{0, 0}));
  // Shift with an arrow selects in the text while it can (an empty cell's
  // end mark at most); at the text's edge a cell range starts at the cell.
  ASSERT_EQ(key(TXTVK_DOWN), 1);
  EXPECT_EQ(at(), (std::vector<int32_t>{1, 0}));
  for (int32_t i = 0; i < 3 && v.selectionMode != TBL_SELMODE_CELLS; ++i)
    ASSERT_EQ(key(int32_t{TXTVK_RIGHT} | TBL_KEY_SHIFT), 1);
  EXPECT_EQ(v.selectionMode, TBL_SELMODE_CELLS) << "Shift at the text's edge starts a range";
  EXPECT_EQ(at(), (std::vector<int32_t>{1, 0})) << "anchored at the cell";
  ASSERT_EQ(key(int32_t{TXTVK_RIGHT} | TBL_KEY_SHIFT), 1);
  ASSERT_EQ(key(int32_t{TXTVK_UP} | TBL_KEY_SHIFT), 1);
  int32_t s[4];
  txtGetCellSelection(&v, s);
  EXPECT_EQ(std::vector<int32_t>(s, s + 4), (std::vector<int32_t>{0, 0, 1, 1}));
  ASSERT_EQ(key(int32_t{TXTVK_RIGHT} | TBL_KEY_SHIFT), 1);
  txtGetCellSelection(&v, s);
  EXPECT_EQ(std::vector<int32_t>(s, s + 4), (std::vector<int32_t>{0, 0, 1, 1})) << "extending does not wrap";
  ASSERT_EQ(key(int32_t{TXTVK_NEXT} | TBL_KEY_SHIFT), 1);
  txtGetCellSelection(&v, s);
  EXPECT_EQ(std::vector<int32_t>(s, s + 4), (std::vector<int32_t>{0, 0, 1, 1})) << "Shift+Page Down changes nothing";
  ASSERT_EQ(key(TXTVK_LEFT), 1);
  EXPECT_EQ(v.selectionMode, 0) << "a key without Shift ends the range";
  EXPECT_EQ(at(), (std::vector<int32_t>{1, 0})) << "in the anchor cell";
  EXPECT_EQ(v.editStore, table->grid->rowArray[1].firstCell[0].content);
  // Page keys without a range are the text's.
  EXPECT_EQ(key(TXTVK_NEXT), 0);
  // The last cell: Right leaves the inline table into the text after it,
  // which is the end of its anchor paragraph when no paragraph follows
  // (the story laid out, as the idle layout leaves it).
  txtFormatStoreFully(t.s.l.s, &v, 0);
  ASSERT_EQ(key(TXTVK_RIGHT), 1);
  EXPECT_EQ(at(), (std::vector<int32_t>{1, 1}));
  ASSERT_EQ(key(TXTVK_RIGHT), 1);
  EXPECT_EQ(v.editStore, t.s.l.s) << "the caret is in the story again";
  EXPECT_EQ(v.selEnds[SELEND_CARET].position.paragraph, table->holdingParagraph);
  EXPECT_EQ(v.selEnds[SELEND_CARET].position.offset, table->holdingParagraph->length);
  // The first cell: Up leaves it into the paragraph before the table.
  v.currentObject = table;
  ASSERT_EQ(txtTableEnter(&v, table, 0, TXTDIR_NONE), 1);
  ASSERT_EQ(key(TXTVK_UP), 1);
  EXPECT_EQ(v.editStore, t.s.l.s);
  EXPECT_EQ(v.selEnds[SELEND_CARET].position.paragraph, t.s.l.Para(0)) << "the line before the table";
  objFree(t.d, table);
}

// Tab and Shift+Tab in the handler: Ctrl+Tab types a tab into the cell,
// Alt+Tab is not the table's.
TEST(TableKeys, TabKeys) {
  TableSession t;
  TABLEOBJSTR* table = t.InlineTable({2, 2});
  VIEWSTR& v = t.s.v;
  v.currentObject = table;
  ASSERT_EQ(txtTableEnter(&v, table, 0, TXTDIR_NONE), 1);
  EXPECT_EQ(txtTableKey(t.d, &v, table, int32_t{TXTVK_TAB} | TBL_KEY_ALT), 0);
  ASSERT_EQ(txtTableKey(t.d, &v, table, TXTVK_TAB), 1);
  EXPECT_EQ(v.cellColumns, 1);
  ASSERT_EQ(txtTableKey(t.d, &v, table, int32_t{TXTVK_TAB} | TBL_KEY_SHIFT), 1);
  EXPECT_EQ(v.cellColumns, 0);
  ASSERT_EQ(txtTableKey(t.d, &v, table, int32_t{TXTVK_TAB} | TBL_KEY_CTRL), 1);
  EXPECT_EQ(v.cellColumns, 0);
  const auto* store = static_cast<TEXTSTORESTR*>(table->grid->rowArray[0].firstCell[0].content);
  ASSERT_NE(store, nullptr);
  ASSERT_GE(store->first->length, 1u);
  EXPECT_EQ(store->first->text[0], GXCHAR{9}) << "Ctrl+Tab typed a tab";
  objFree(t.d, table);
}

}  // namespace

namespace {

// Up and Down between cells keep the caret's goal x: the caret lands
// below (or above) where it stood, not at the start or end of the cell's
// text.
TEST(TableKeys, UpAndDownBetweenCellsKeepTheGoalX) {
  TableSession t;
  TABLEOBJSTR* table = t.FreeTable({1, 1});
  ASSERT_TRUE(table && table->grid);
  for (int32_t r = 0; r < 2; ++r) {
    TABLECELLSTR& cell = table->grid->rowArray[r].firstCell[0];
    cell.width = 3000;
    cell.x = 400;
  }
  table->grid->width = table->width = 3000;
  ASSERT_EQ(txtRelayoutTable(t.d, table, 0), 1);
  VIEWSTR& v = t.s.v;
  v.currentObject = table;
  ASSERT_EQ(txtTableEnter(&v, table, 1, TXTDIR_NONE), 1);
  t.s.Run("type 12345678");
  ASSERT_EQ(txtTableEnter(&v, table, 0, TXTDIR_NONE), 1);
  t.s.Run("type abcdefgh");
  t.s.Run("key left 4");
  ASSERT_EQ(v.selEnds[SELEND_CARET].position.offset, 4);
  auto key = [&](int32_t k) { return txtTableKey(t.d, &v, table, k); };
  // Down until the caret is in the second row's cell (the text takes the
  // key first while it can move the caret).
  for (int32_t i = 0; i < 3 && v.cellRows == 0; ++i) ASSERT_EQ(key(TXTVK_DOWN), 1);
  ASSERT_EQ(v.cellRows, 1);
  EXPECT_EQ(v.selEnds[SELEND_CARET].position.offset, 4) << "below the caret's place in the cell above";
  for (int32_t i = 0; i < 3 && v.cellRows == 1; ++i) ASSERT_EQ(key(TXTVK_UP), 1);
  ASSERT_EQ(v.cellRows, 0);
  EXPECT_EQ(v.selEnds[SELEND_CARET].position.offset, 4) << "back above it";
  objFree(t.d, table);
}

}  // namespace

namespace {

// Tab in the last cell of a grid nested in the table's last cell goes on
// in the table's own grid: at its end a row is added, as from any last
// cell, with the caret in the new row's first cell.
TEST(TableKeys, TabInTheLastCellOfANestedGridAddsARow) {
  TableSession t;
  TABLEOBJSTR* table = t.InlineTable({2, 2});
  TABLEGRIDSTR* nested = Nest(t.d, table->grid, 1, 1, 1, 2);
  ASSERT_TRUE(nested);
  // The holder draws no lines and its grid fills it: the grid is as wide
  // as its cell, the width the reader gives a nested grid, so the bytes
  // written again after a read are the same.
  TABLECELLSTR& holder = table->grid->rowArray[1].firstCell[1];
  holder.border = 0;
  const int16_t half = static_cast<int16_t>(holder.width / 2);
  for (int32_t c = 0; c < 2; ++c) {
    nested->cellArray[c].width = static_cast<int16_t>(c == 0 ? half : holder.width - half);
    nested->cellArray[c].x = static_cast<int16_t>(holder.x + c * half);
    nested->cellArray[c].contentHeight = 360;
  }
  nested->rowArray[0].minHeight = nested->rowArray[0].height = 360;
  nested->left = holder.x;
  nested->width = holder.width;
  VIEWSTR& v = t.s.v;
  v.currentObject = table;
  TXTCELLMOVE into{t.d, &v, nested, 0, 1, TXTDIR_NONE};
  ASSERT_EQ(txtTableMoveToCell(&into), 1);
  ASSERT_EQ(v.cellGrid, nested);
  t.s.Run("type ab\nkey tab");
  ASSERT_EQ(table->grid->rows, 3) << "a row added after the table's last row";
  EXPECT_EQ(v.cellGrid, table->grid);
  EXPECT_EQ(v.cellRows, 2);
  EXPECT_EQ(v.cellColumns, 0);
  t.CheckSaved(table, "row added from the nested grid");
}

}  // namespace

namespace {

// A cell range of the one cell the text selection left goes back to that
// text selection when Shift and an arrow turn back towards it.
TEST(TableKeys, ShiftArrowBackFromASingleCellRangeReturnsToTheTextSelection) {
  TableSession t;
  TABLEOBJSTR* table = t.InlineTable({2, 2});
  // Cells wide enough for the text to stay on one line.
  for (int32_t i = 0; i < table->grid->cells; ++i) table->grid->cellArray[i].width = 1500;
  table->grid->width = table->width = 3000;
  ASSERT_EQ(txtRelayoutTable(t.d, table, 0), 1);
  VIEWSTR& v = t.s.v;
  v.currentObject = table;
  TXTCELLMOVE into{t.d, &v, table->grid, 0, 1, TXTDIR_NONE};
  ASSERT_EQ(txtTableMoveToCell(&into), 1);
  t.s.Run("type ab\nkey home\nkey shift+right 2");
  ASSERT_EQ(v.selectionMode, 1);
  ASSERT_EQ(v.selEnds[SELEND_CARET].position.offset, 2);
  auto key = [&](int32_t k) { return txtTableKey(t.d, &v, table, k); };
  // The text takes the key while it can extend its selection (onto the
  // paragraph's end); at the text's end a range of the cell starts.
  for (int32_t i = 0; i < 3 && v.selectionMode == 1; ++i) ASSERT_EQ(key(int32_t{TXTVK_RIGHT} | TBL_KEY_SHIFT), 1);
  ASSERT_EQ(v.selectionMode, TBL_SELMODE_CELLS) << "at the text's end a range of the cell starts";
  const int32_t caretAtRange = v.selEnds[SELEND_CARET].position.offset;
  ASSERT_EQ(key(int32_t{TXTVK_LEFT} | TBL_KEY_SHIFT), 1);
  EXPECT_EQ(v.selectionMode, 1) << "back to the text selection";
  EXPECT_EQ(v.cellEndColumn, 1) << "the range did not grow into the cell on the left";
  EXPECT_EQ(v.selEnds[SELEND_ANCHOR].position.offset, 0);
  EXPECT_EQ(v.selEnds[SELEND_CARET].position.offset, caretAtRange);
  objFree(t.d, table);
}

}  // namespace

namespace {

// A story whose last paragraph anchors a table: Ctrl+End takes the caret
// to the end of the table's last cell, where typing goes into the cell;
// the anchor paragraph itself refuses typing with its message.
TEST(TableKeys, CtrlEndIntoATableThatEndsTheStory) {
  TableSession t;
  TABLEOBJSTR* table = t.InlineTable({2, 2});
  VIEWSTR& v = t.s.v;
  txtFormatStoreFully(t.s.l.s, &v, 0);
  ASSERT_EQ(v.editStore, t.s.l.s);
  const int32_t r = t.Traced([&] {
    t.s.Run("key ctrl+end\ntype z");
    return 1;
  });
  ASSERT_EQ(r, 1);
  EXPECT_FALSE(t.Shown("box ")) << "no error box";
  EXPECT_EQ(v.currentObject, table);
  EXPECT_EQ(v.cellGrid, table->grid);
  EXPECT_EQ(v.cellRows, 1);
  EXPECT_EQ(v.cellColumns, 1);
  const TABLECELLSTR& last = table->grid->rowArray[1].firstCell[1];
  ASSERT_EQ(v.editStore, last.content);
  EXPECT_EQ(t.s.Text(), "text: |z||");
  // The caret put into the anchor paragraph by hand: a typed key is
  // refused with the message the user can read.
  ASSERT_EQ(txtActivateStore(t.s.l.s, &v), 1);
  v.selEnds[SELEND_CARET].position = TEXTPOSSTR{};
  v.selEnds[SELEND_CARET].position.paragraph = table->holdingParagraph;
  v.selEnds[SELEND_CARET].position.offset = static_cast<uint16_t>(table->holdingParagraph->length);
  txtPosLocateFromOffset(&v.selEnds[SELEND_CARET].position);
  v.selEnds[SELEND_ANCHOR] = v.selEnds[SELEND_CARET];
  t.Traced([&] {
    t.s.Run("type q");
    return 1;
  });
  EXPECT_TRUE(t.ShownText("Invalid Table Operation")) << (t.trace.empty() ? "" : t.trace[0]);
  objFree(t.d, table);
}

}  // namespace

namespace {

// Command 613 deletes the cells of the cell range through the table
// command entry: a column range leaves each row the other cells, a row
// range the other rows (the anchor paragraph one element a row), the whole
// inline table goes with its anchor's table mark; each is an undo step.
TEST(TableCommands, DeleteCellsRemovesTheRange) {
  struct Case {
    const char* name;
    int32_t range[4];  // first row, first column, last row, last column
    std::vector<int32_t> cellsLeft;  // per row; empty: the table went
  } cases[] = {
      {"the second column", {0, 1, 1, 1}, {1, 1}},
      {"the first row", {0, 0, 0, 1}, {2}},
      {"one cell", {1, 0, 1, 0}, {2, 1}},
      {"every cell", {0, 0, 1, 1}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TableSession t;
    TABLEOBJSTR* table = t.InlineTable({2, 2});
    VIEWSTR& v = t.s.v;
    v.currentObject = table;
    ASSERT_EQ(txtTableEnter(&v, table, 0, TXTDIR_NONE), 1);
    t.s.Run("type ab");
    PARAGRAPHSTR* anchor = table->holdingParagraph;
    v.cellGrid = table->grid;
    v.cellRows = c.range[0];
    v.cellColumns = c.range[1];
    v.cellEndRow = c.range[2];
    v.cellEndColumn = c.range[3];
    v.selectionMode = TBL_SELMODE_CELLS;
    gxClearUndo(nullptr);
    ASSERT_EQ(txtTableCommand(&v, 613), 1);
    if (c.cellsLeft.empty()) {
      EXPECT_EQ(anchor->flags & PF_TABLE, 0) << "the anchor no longer stands for a table";
      EXPECT_EQ(v.editStore, t.s.l.s);
      EXPECT_NE(gxGetNextUndo(nullptr), nullptr) << "an undo step";
      continue;
    }
    ASSERT_EQ(table->grid->rows, static_cast<int32_t>(c.cellsLeft.size()));
    for (int32_t r = 0; r < table->grid->rows; ++r)
      EXPECT_EQ(table->grid->rowArray[r].cellCount, c.cellsLeft[r]) << "row " << r;
    EXPECT_EQ(anchor->length, static_cast<uint32_t>(table->grid->rows) * TC_OBJECT_UNITS);
    t.CheckSaved(table, "after the delete");
    EXPECT_NE(gxGetNextUndo(nullptr), nullptr) << "an undo step";
    gxClearUndo(nullptr);
    objFree(t.d, table);
  }
}

}  // namespace

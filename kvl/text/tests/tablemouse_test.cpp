// The mouse over a table: the column-border hover that switches the view
// into the column-resize mode, the column drag from press to release with
// its affected rows, limits, widths and undo step, and cell ranges
// selected by dragging out of a cell. Points are design units of page 0.
#include <gtest/gtest.h>

#include <vector>

#include "canvas/tablemouse.h"
#include "edit/undo.h"
#include "tablefixture.h"
#include "text/tablecmds.h"
#include "text/tableformat.h"
#include "text/tablelayout.h"
#include "text/textenter.h"

namespace {

using tablefixture::TableSession;

// Three rows of three cells of 300 units from x 400; row r at y 400 + 360 r.
TABLEOBJSTR* EvenTable(TableSession& t) {
  TABLEOBJSTR* table = t.FreeTable({3, 3, 3});
  for (int32_t r = 0; r < 3; ++r)
    for (int32_t c = 0; c < 3; ++c) {
      TABLECELLSTR& cell = table->grid->rowArray[r].firstCell[c];
      cell.width = 300;
      cell.x = static_cast<int16_t>(400 + 300 * c);
    }
  table->grid->width = 900;
  table->width = 900;
  return table;
}

std::vector<int32_t> Widths(const TABLEGRIDSTR* g, int32_t r) {
  std::vector<int32_t> w;
  for (int32_t c = 0; c < g->rowArray[r].cellCount; ++c) w.push_back(g->rowArray[r].firstCell[c].width);
  return w;
}

TEST(ColumnResize, HoverNearACellEdge) {
  TableSession t;
  TABLEOBJSTR* table = EvenTable(t);
  VIEWSTR& v = t.s.v;  // zoom 100 %: a device pixel of the screen is 12.5 units
  struct Case {
    int32_t x;
    int32_t mode;
    const char* what;
  } cases[] = {
      {700 + 12, TBL_TOOL_COLUMN_RESIZE, "1 pixel right of the second cell's left edge"},
      {700 + 37, TBL_TOOL_TEXT, "3 pixels away: back to the text tool"},
      {700 - 24, TBL_TOOL_COLUMN_RESIZE, "2 pixels left of it"},
      {550, TBL_TOOL_TEXT, "the middle of a cell"},
      {400 + 900 + 10, TBL_TOOL_COLUMN_RESIZE, "just past the table's right edge, in its last cell's row"},
  };
  for (const Case& c : cases) {
    txtColumnBorderHover(t.d, &v, table, c.x, 400 + 360 + 100, 0);
    EXPECT_EQ(v.toolMode, c.mode) << c.what;
  }
  objFree(t.d, table);
}

TEST(ColumnResize, DragsChangeTheRowsAroundTheBorder) {
  struct Case {
    int32_t pressX, releaseX;
    bool selectRows12;
    std::vector<int32_t> row0, row1;
    const char* what;
  } cases[] = {
      {705, 760, false, {360, 240, 300}, {360, 240, 300}, "an inner border: every aligned row"},
      {705, 1200, false, {450, 150, 300}, {450, 150, 300}, "the next cell would be 100: it keeps 150"},
      {705, 760, true, {300, 300, 300}, {360, 240, 300}, "a range over rows 1-2: only they change"},
      {405, 705, false, {150, 300, 300}, {150, 300, 300}, "the left edge moved right narrows the first cell"},
      {405, 100, false, {300, 300, 300}, {300, 300, 300}, "the left edge cannot move left of the row"},
      {1295, 1400, false, {300, 300, 400}, {300, 300, 400}, "the right edge widens the last cell"},
  };
  for (const Case& c : cases) {
    TableSession t;
    TABLEOBJSTR* table = EvenTable(t);
    VIEWSTR& v = t.s.v;
    v.currentObject = table;
    v.cellGrid = table->grid;
    if (c.selectRows12) {
      v.cellRows = 1;
      v.cellColumns = 0;
      v.cellEndRow = 2;
      v.cellEndColumn = 2;
      v.selectionMode = TBL_SELMODE_CELLS;
    }
    gxClearUndo(nullptr);
    ASSERT_EQ(txtBeginColumnDrag(t.d, &v, table, c.pressX, 400 + 360 + 100, 0), 1) << c.what;
    txtTrackColumnDrag(t.d, &v, table, (c.pressX + c.releaseX) / 2, 0);
    ASSERT_EQ(txtEndColumnDrag(t.d, &v, table, c.releaseX), 1) << c.what;
    EXPECT_EQ(Widths(table->grid, 0), c.row0) << c.what;
    EXPECT_EQ(Widths(table->grid, 1), c.row1) << c.what;
    EXPECT_EQ(Widths(table->grid, 2), c.row1) << c.what;
    int32_t kind = 0;
    EXPECT_NE(docNewestUndo(&kind), nullptr) << c.what;
    EXPECT_EQ(kind, TBL_UNDO_COLUMN_WIDTH) << c.what;
    EXPECT_EQ(txtColumnDragState()->running, 0);
    t.CheckSaved(table, c.what);
    gxClearUndo(nullptr);
    objFree(t.d, table);
  }
}

// A press that finds no cell begins no drag, and its release changes
// nothing: nothing of an earlier drag is applied.
TEST(ColumnResize, APressOffTheTableAppliesNothing) {
  TableSession t;
  TABLEOBJSTR* table = EvenTable(t);
  VIEWSTR& v = t.s.v;
  ASSERT_EQ(txtBeginColumnDrag(t.d, &v, table, 705, 500, 0), 1);
  ASSERT_EQ(txtEndColumnDrag(t.d, &v, table, 760), 1);
  const std::vector<int32_t> before = Widths(table->grid, 0);
  table->grid->rowArray[0].cellCount = 3;
  TABLEGRIDSTR* saved = table->grid;
  table->grid = nullptr;
  EXPECT_EQ(txtBeginColumnDrag(t.d, &v, table, 705, 500, 0), 0);
  table->grid = saved;
  EXPECT_EQ(txtEndColumnDrag(t.d, &v, table, 1000), 0);
  EXPECT_EQ(Widths(table->grid, 0), before);
  gxClearUndo(nullptr);
  objFree(t.d, table);
}

// Dragging from cell (0,0): a cell joins the range once the point passes
// its middle; back in the anchor cell the range returns to the text.
TEST(CellRanges, DraggingOutOfACell) {
  struct Case {
    int32_t x, y;
    int32_t mode, endRow, endColumn;
    const char* what;
  } cases[] = {
      {1000 + 50, 450, TBL_SELMODE_CELLS, 0, 1, "the left quarter of cell (0,2): columns 0 and 1"},
      {1000 + 200, 450, TBL_SELMODE_CELLS, 0, 2, "past the middle of cell (0,2)"},
      {500, 400 + 720 + 300, TBL_SELMODE_CELLS, 2, 0, "the lower half of row 2"},
      {500, 450, 1, 0, 0, "back in the anchor cell: the text selection"},
  };
  for (const Case& c : cases) {
    TableSession t;
    TABLEOBJSTR* table = EvenTable(t);
    VIEWSTR& v = t.s.v;
    v.currentObject = table;
    ASSERT_EQ(txtTableEnter(&v, table, 0, TXTDIR_NONE), 1);
    ASSERT_EQ(txtTextToCellSelection(t.d, &v, table, c.x, c.y), 1);
    txtExtendCellSelection(t.d, &v, table, c.x, c.y, 0);
    EXPECT_EQ(v.selectionMode, c.mode) << c.what;
    EXPECT_EQ(v.cellRows, 0) << c.what;
    EXPECT_EQ(v.cellColumns, 0) << c.what;
    EXPECT_EQ(v.cellEndRow, c.endRow) << c.what;
    EXPECT_EQ(v.cellEndColumn, c.endColumn) << c.what;
    objFree(t.d, table);
  }
}

}  // namespace

namespace {

// The bytes of a table's object record as a save writes them.
tablefixture::Bytes Written(DOCUMENTSTR* d, TABLEOBJSTR* t) {
  GXFILE mem = gxOpen(nullptr, "wm");
  EXPECT_EQ(docWriteObject(d, t, mem), 1);
  const tablefixture::Bytes b = tablefixture::Contents(mem);
  gxClose(mem);
  return b;
}

// A click into an empty cell makes the cell's text store for the caret;
// the record a save writes stays as it was until the cell holds something:
// text typed and taken out again leaves it too, a character typed does
// not.
TEST(CellClick, AClickIntoAnEmptyCellChangesNoSavedByte) {
  struct Case {
    const char* what;
    const char* script;  // run in the cell after the click
    bool same;
  } cases[] = {
      {"a plain click", "", true},
      {"typed and taken out again", "type ab\nkey back 2", true},
      {"a character typed", "type a", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TableSession t;
    TABLEOBJSTR* table = EvenTable(t);
    VIEWSTR& v = t.s.v;
    // Laid out as the document's layout leaves it: empty cells measured.
    txtReformatTableCells(table->grid, &v, 1);
    ASSERT_EQ(txtRelayoutTable(t.d, table, 0), 1);
    const tablefixture::Bytes before = Written(t.d, table);
    const TABLECELLSTR& cell = table->grid->rowArray[1].firstCell[1];
    ASSERT_EQ(cell.flags & TCF_KIND, TCF_EMPTY);
    v.currentObject = table;
    TEXTSTORESTR* store = txtEnterCellAtPoint(t.d, &v, table, 0, cell.x + cell.width / 2,
                                              table->grid->rowArray[1].top + 100, 0);
    ASSERT_NE(store, nullptr);
    ASSERT_EQ(cell.flags & TCF_KIND, TCF_STORE) << "the click made the cell's store";
    ASSERT_EQ(txtActivateStore(store, &v), 1);
    t.s.Run(c.script);
    const tablefixture::Bytes after = Written(t.d, table);
    size_t at = 0;
    while (at < before.size() && at < after.size() && before[at] == after[at]) ++at;
    EXPECT_EQ(after == before, c.same) << "from byte " << at << " of " << before.size() << " / " << after.size() ;
    t.CheckSaved(table, c.what);
    gxClearUndo(nullptr);
    objFree(t.d, table);
  }
}

}  // namespace

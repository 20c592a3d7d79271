// Table structure operations: rows and columns inserted, the cell limits
// and their messages, the split and join of inline tables through the
// paragraph split and join, and Tab in the last cell. After every
// operation the grid's invariants are checked and the table is written
// and read back as a document saves and opens it.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "edit/undo.h"
#include "text/layout.h"
#include "text/tablecmds.h"
#include "text/tablelayout.h"
#include "text/textstore.h"
#include "tablefixture.h"

namespace {

using tablefixture::TableSession;

// The widths of the rows' first cells: which row each row was copied from.
std::vector<int32_t> RowWidths(const TABLEGRIDSTR* g) {
  std::vector<int32_t> w;
  for (int32_t r = 0; r < g->rows; ++r) w.push_back(g->rowArray[r].firstCell[0].width);
  return w;
}

// A row inserted into an inline table that the story has laid out (before
// row 3, and after the last row as Tab in the last cell adds it): the
// story resumes at the row above the new one with the lines of the rows
// above kept (not at the table's first row), and the lines it lays stand
// where a layout of the whole story puts them.
TEST(TableRows, InsertedRowLaysTheStoryOutFromTheRowAbove) {
  struct Case {
    int32_t row, place, keptLines;
  } cases[] = {{3, TBL_ROWS_BEFORE, 3}, {4, TBL_ROWS_AT_END, -1}};  // -1: every line
  for (const Case& c : cases) {
    SCOPED_TRACE(c.place == TBL_ROWS_BEFORE ? "before row 3" : "after the last row");
    TableSession t;
    TABLEOBJSTR* table = t.InlineTable({2, 2, 2, 2, 2});
    TEXTSTORESTR* story = table->holdingStore;
    PARAGRAPHSTR* p = table->holdingParagraph;
    ASSERT_TRUE(txtFormatStoreFully(story, nullptr, 0));
    const int32_t lines = p->runCount;
    ASSERT_GE(lines, 5);  // a line a row, then the paragraph's end
    const int32_t firstTop = p->runs[0].top;
    ASSERT_EQ(txtInsertTableRows(&t.s.v, table, table->grid, c.row, c.row, 1, c.place, 0), 1);
    const int32_t newRow = c.place == TBL_ROWS_BEFORE ? c.row : 5;
    EXPECT_EQ(p->runCount, c.keptLines < 0 ? lines : c.keptLines);
    EXPECT_EQ(p->runs[0].top, firstTop);
    EXPECT_EQ(story->resume.paragraph, p);
    EXPECT_EQ(story->resume.line, newRow - 1);
    ASSERT_TRUE(txtFormatStore(story, nullptr));
    struct Placed {
      int32_t lineTop, lineHeight, rowTop, rowHeight;
    };
    auto placed = [&] {
      std::vector<Placed> v;
      for (int32_t r = 0; r < table->grid->rows && r < p->runCount; ++r)
        v.push_back({p->runs[r].top, p->runs[r].height, table->grid->rowArray[r].top, table->grid->rowArray[r].height});
      return v;
    };
    ASSERT_EQ(p->runCount, lines + 1);
    const std::vector<Placed> fromRow = placed();
    ASSERT_TRUE(txtFormatStoreFully(story, nullptr, 0));
    const std::vector<Placed> whole = placed();
    ASSERT_EQ(fromRow.size(), whole.size());
    for (size_t r = 0; r < whole.size(); ++r) {
      EXPECT_EQ(fromRow[r].lineTop, whole[r].lineTop) << "line " << r;
      EXPECT_EQ(fromRow[r].lineHeight, whole[r].lineHeight) << "line " << r;
      EXPECT_EQ(fromRow[r].rowTop, whole[r].rowTop) << "row " << r;
      EXPECT_EQ(fromRow[r].rowHeight, whole[r].rowHeight) << "row " << r;
    }
  }
}

TEST(TableRows, InsertedRowsCopyTheirSourceRows) {
  struct Case {
    int32_t first, last, count, place;
    std::vector<int32_t> widths;
    const char* what;
  } cases[] = {
      {2, 3, 2, TBL_ROWS_AT_END, {100, 101, 102, 103, 104, 102, 103}, "rows 2-3 appended as rows 5 and 6"},
      {1, 1, 2, TBL_ROWS_BEFORE, {100, 101, 101, 101, 102, 103, 104}, "two copies of row 1 before it"},
      {0, 1, 3, TBL_ROWS_BEFORE, {100, 101, 101, 100, 101, 102, 103, 104}, "the last source row repeats"},
      {4, 4, 1, TBL_ROWS_AT_END, {100, 101, 102, 103, 104, 104}, "after the last row"},
  };
  for (const Case& c : cases)
    for (const bool inlined : {false, true}) {
      SCOPED_TRACE(inlined ? "inline" : "free");
      TableSession t;
      TABLEOBJSTR* table = inlined ? t.InlineTable({2, 2, 3, 2, 2}) : t.FreeTable({2, 2, 3, 2, 2});
      const int32_t cellsBefore = table->grid->cells;
      ASSERT_EQ(txtInsertTableRows(&t.s.v, table, table->grid, c.first, c.last, c.count, c.place, 0), 1) << c.what;
      EXPECT_EQ(RowWidths(table->grid), c.widths) << c.what;
      int32_t added = 0;
      for (int32_t i = 0; i < c.count; ++i) added += (std::min(c.first + i, c.last) == 2) ? 3 : 2;
      EXPECT_EQ(table->grid->cells, cellsBefore + added) << c.what;
      if (inlined) {
        // One element a row, numbered from 0, each naming the table.
        const PARAGRAPHSTR* p = table->holdingParagraph;
        ASSERT_EQ(p->length, static_cast<uint32_t>(table->grid->rows) * TC_OBJECT_UNITS) << c.what;
        for (int32_t r = 0; r < table->grid->rows; ++r) {
          const GXCHAR* e = p->text + r * TC_OBJECT_UNITS;
          EXPECT_TRUE(e[0] == TC_OBJECT && e[1] == 0 && e[5] == TC_OBJECT) << c.what << ": element " << r;
          EXPECT_EQ(e[2], r) << c.what << ": element " << r;
          EXPECT_EQ(objInlineObject(t.d, e), table) << c.what << ": element " << r;
        }
        EXPECT_EQ(p->text[p->length], 0) << c.what;
      }
      t.CheckSaved(table, c.what);
      if (!inlined) objFree(t.d, table);  // the anchor paragraph frees an inline one
    }
}

// New cells start empty: a copied row never shares its source's nested
// grid, and a new row's height is its minimum height.
TEST(TableRows, CopiedRowsShareNoContent) {
  TableSession t;
  TABLEOBJSTR* table = t.FreeTable({2, 2});
  TABLEGRIDSTR* nested = txtAllocTableGrid(t.d, 1, 2);
  ASSERT_TRUE(nested);
  nested->rowArray[0].cellCount = 2;
  nested->ownerKind = TG_OWNER_GRID;
  nested->owner = table->grid;
  TABLECELLSTR& holder = table->grid->rowArray[1].firstCell[1];
  holder.content = nested;
  holder.flags = TCF_GRID;
  // As the reader leaves a nested grid: inside its cell's lines, where the
  // layout puts it.
  int32_t lines[2] = {0, 0};
  nested->width = txtCellInnerWidth(t.d, &table->grid->rowArray[1], 1, lines);
  nested->left = holder.x + lines[0];
  table->grid->rowArray[1].height = 900;
  ASSERT_EQ(txtInsertTableRows(&t.s.v, table, table->grid, 1, 1, 1, TBL_ROWS_AT_END, 0), 1);
  const TABLEROWSTR& added = table->grid->rowArray[2];
  EXPECT_EQ(added.firstCell[1].content, nullptr);
  EXPECT_EQ(added.firstCell[1].flags & TCF_KIND, TCF_EMPTY);
  EXPECT_EQ(added.minHeight, 360);
  EXPECT_EQ(table->grid->rowArray[1].firstCell[1].content, nested) << "the source keeps its grid";
  t.CheckSaved(table, "after a row copied from a row with a nested grid");
  objFree(t.d, table);
}

// The limits: 2,690 cells and three copies of a 4-cell row give 2,702
// cells (message 2197); a table of 1,000 rows takes no further row
// (message 2228). Nothing changes either way.
TEST(TableRows, LimitsAreRefusedWithTheirMessages) {
  struct Case {
    std::vector<int32_t> rows;
    int32_t count;
    const char* box;
  } cases[] = {
      {[] {
         std::vector<int32_t> r(671, 4);
         r.push_back(6);
         return r;
       }(),
       3, "box 2197 "},
      {std::vector<int32_t>(1000, 1), 1, "box 2228 "},
  };
  for (const Case& c : cases) {
    TableSession t;
    TABLEOBJSTR* table = t.InlineTable(c.rows);
    const int32_t rows = table->grid->rows, cells = table->grid->cells;
    EXPECT_EQ(t.Traced([&] { return txtInsertTableRows(&t.s.v, table, table->grid, 0, 0, c.count, 0, 0); }), 0);
    EXPECT_TRUE(t.Shown(c.box)) << c.box;
    EXPECT_EQ(table->grid->rows, rows);
    EXPECT_EQ(table->grid->cells, cells);
    t.CheckSaved(table, c.box);
  }
}

TEST(TableColumns, InsertedColumnsAndTheRoomToTheRight) {
  TableSession t;
  TABLEOBJSTR* table = t.FreeTable({3, 2, 3});
  ASSERT_EQ(txtInsertTableColumns(&t.s.v, table, table->grid, 1, 1, 2, 0), 1);
  const TABLEGRIDSTR* g = table->grid;
  std::vector<int32_t> counts;
  for (int32_t r = 0; r < g->rows; ++r) counts.push_back(g->rowArray[r].cellCount);
  EXPECT_EQ(counts, (std::vector<int32_t>{5, 4, 5}));
  EXPECT_EQ(g->cells, 14);
  t.CheckSaved(table, "two columns inserted at column 1");
  // Rows that end at the right edge of the page's area (5800) have no room.
  TABLEOBJSTR* wide = t.FreeTable({2, 2});
  for (int32_t r = 0; r < 2; ++r) {
    TABLECELLSTR& last = wide->grid->rowArray[r].firstCell[1];
    last.width = static_cast<int16_t>(5800 - last.x);
  }
  EXPECT_EQ(t.Traced([&] { return txtInsertTableColumns(&t.s.v, wide, wide->grid, 0, 0, 1, 0); }), 0);
  EXPECT_TRUE(t.Shown("box 2239 "));
  EXPECT_EQ(wide->grid->cells, 4);
  t.CheckSaved(wide, "refused columns");
  objFree(t.d, wide);
  objFree(t.d, table);
}

// A table inline in a frame's text has the frame's text area for its room,
// not the page's: columns go in only while every row stays inside the
// frame, and a full table refuses them with message 2239. Row 0's cells
// are 100 wide from x 400, row 1's 101; column 1 is copied.
TEST(TableColumns, ATableInAFrameStaysInsideTheFrame) {
  const struct {
    const char* what;
    int32_t frameWidth;  // 0: inline in the main flow
    int32_t limit;       // the most columns offered at column 1
  } cases[] = {
      {"room for three in a frame 1,000 wide", 1000, 3},
      {"no room in a frame 700 wide", 700, 0},
      {"the page's room in the main flow", 0, 50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TableSession t;
    TABLEOBJSTR* table = t.InlineTable({2, 2});
    TEXTSTORESTR* frame = nullptr;
    if (c.frameWidth) {
      frame = static_cast<TEXTSTORESTR*>(vpAlloc(t.d->pools[0], sizeof(TEXTSTORESTR)));
      const RECT area{300, 100, 300 + c.frameWidth, 2000};
      ASSERT_EQ(txtInitStore(t.d, frame, TS_KIND_FRAME, &area, 1, nullptr, 0), 1);
      table->holdingStore = frame;
    }
    // The page's area is 5,800 to the right: 50 columns of 101 and more.
    const int32_t limit = txtColumnInsertLimit(t.d, table->grid, 1, 1, 1);
    if (c.frameWidth) EXPECT_EQ(limit, c.limit);
    else EXPECT_GE(limit, c.limit);
    t.s.v.currentObject = table;
    t.s.v.cellGrid = table->grid;
    t.s.v.cellRows = t.s.v.cellEndRow = 0;
    t.s.v.cellColumns = t.s.v.cellEndColumn = 1;
    t.s.v.selectionMode = TBL_SELMODE_CELLS;  // one column: no dialog
    const int32_t done = t.Traced([&] { return txtInsertColumnsCommand(&t.s.v); });
    EXPECT_EQ(done, c.limit > 0 ? 1 : 0);
    EXPECT_EQ(t.Shown("box 2239 "), c.limit == 0);
    EXPECT_EQ(table->grid->rowArray[1].cellCount, c.limit > 0 ? 3 : 2);
    gxClearUndo(nullptr);
    table->holdingStore = t.s.l.s;
    if (frame) {
      txtDequeueStore(frame);
      txtForgetStore(frame);
    }
    objFree(t.d, table);
  }
}

// Splitting the anchor paragraph at its third element leaves the first
// table with 2 rows and gives the second the other 3, numbered from 0;
// joining them again gives one table of 5 rows whose elements run 0 to 4,
// and a view in row 1 of the second table moves to row 3.
TEST(TableSplitJoin, SplitAtTheThirdElementAndJoinAgain) {
  TableSession t;
  TABLEOBJSTR* table = t.InlineTable({2, 2, 2, 2, 2});
  PARAGRAPHSTR* p = t.s.l.Para(1);
  TEXTPOSSTR at{};
  at.paragraph = p;
  at.sequence = p->sequence;
  at.offset = 2 * TC_OBJECT_UNITS;
  ASSERT_EQ(txtSplitParagraph(t.s.l.s, &at, 0), 1);
  ASSERT_EQ(p->length, 2u * TC_OBJECT_UNITS);
  PARAGRAPHSTR* q = p->next;
  ASSERT_TRUE(q && (q->flags & PF_TABLE));
  auto* second = static_cast<TABLEOBJSTR*>(objInlineObject(t.d, q->text));
  ASSERT_TRUE(second && second != table);
  EXPECT_EQ(table->grid->rows, 2);
  EXPECT_EQ(second->grid->rows, 3);
  EXPECT_EQ(second->grid->owner, second);
  EXPECT_EQ(second->holdingParagraph, q);
  for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(q->text[i * TC_OBJECT_UNITS + 2], i);
  EXPECT_EQ(RowWidths(second->grid), (std::vector<int32_t>{102, 103, 104}));
  t.CheckSaved(table, "first half");
  t.CheckSaved(second, "second half");

  t.s.v.cellGrid = second->grid;
  t.s.v.cellRows = t.s.v.cellEndRow = 1;
  ASSERT_EQ(txtJoinParagraphs(t.s.l.s, p, 0, nullptr), p);
  EXPECT_EQ(p->length, 5u * TC_OBJECT_UNITS);
  for (uint32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(objInlineObject(t.d, p->text + i * TC_OBJECT_UNITS), table) << i;
    EXPECT_EQ(p->text[i * TC_OBJECT_UNITS + 2], i);
  }
  EXPECT_EQ(RowWidths(table->grid), (std::vector<int32_t>{100, 101, 102, 103, 104}));
  EXPECT_EQ(t.s.v.cellGrid, table->grid);
  EXPECT_EQ(t.s.v.cellRows, 3);
  t.CheckSaved(table, "joined");
  std::string why;
  EXPECT_TRUE(txtCheckEditInvariants(&t.s.v, &why)) << why;
}

// Tables of different widths join as they are; a nested grid moves with
// its row and names the joined grid as its parent.
TEST(TableSplitJoin, TablesOfDifferentWidthsAndNestedGridsJoin) {
  TableSession t;
  TABLEOBJSTR* table = t.InlineTable({2, 2, 3, 3});
  TABLEGRIDSTR* nested = txtAllocTableGrid(t.d, 1, 2);
  ASSERT_TRUE(nested);
  nested->rowArray[0].cellCount = 2;
  nested->ownerKind = TG_OWNER_GRID;
  nested->owner = table->grid;
  TABLECELLSTR& holder = table->grid->rowArray[3].firstCell[2];
  holder.content = nested;
  holder.flags = TCF_GRID;
  // As the reader leaves a nested grid: inside its cell's lines, where the
  // layout puts it.
  int32_t lines[2] = {0, 0};
  nested->width = txtCellInnerWidth(t.d, &table->grid->rowArray[3], 2, lines);
  nested->left = holder.x + lines[0];
  PARAGRAPHSTR* p = t.s.l.Para(1);
  TEXTPOSSTR at{};
  at.paragraph = p;
  at.sequence = p->sequence;
  at.offset = 2 * TC_OBJECT_UNITS;
  ASSERT_EQ(txtSplitParagraph(t.s.l.s, &at, 0), 1);
  auto* second = static_cast<TABLEOBJSTR*>(objInlineObject(t.d, p->next->text));
  ASSERT_TRUE(second);
  EXPECT_EQ(nested->owner, second->grid) << "the nested grid follows its row";
  t.CheckSaved(second, "second half with the nested grid");
  ASSERT_EQ(txtJoinParagraphs(t.s.l.s, p, 0, nullptr), p);
  EXPECT_EQ(nested->owner, table->grid);
  EXPECT_EQ(table->grid->rows, 4);
  EXPECT_EQ(table->grid->cells, 10);
  t.CheckSaved(table, "joined");
}

// A cut before the first row or at a row the table lacks is refused and
// changes nothing.
TEST(TableSplitJoin, CutsOutsideTheRowsAreRefused) {
  TableSession t;
  TABLEOBJSTR* table = t.InlineTable({2, 2, 2});
  PARAGRAPHSTR* p = t.s.l.Para(1);
  for (const uint32_t offset : {0u, 3u, 3u * TC_OBJECT_UNITS, 40u}) {
    EXPECT_EQ(txtSplitTableObject(t.d, p, offset), 0) << offset;
    EXPECT_EQ(table->grid->rows, 3);
    EXPECT_EQ(p->length, 3u * TC_OBJECT_UNITS);
  }
  t.CheckSaved(table, "after refused cuts");
}

// Calls outside what a grid holds are refused with the grid unchanged:
// rows of a range the grid lacks, no rows at all, a row of 32,767 cells
// that cannot take another column, and joins past the cell limit.
TEST(TableBadInput, RefusedWithTheGridUnchanged) {
  TableSession t;
  TABLEOBJSTR* table = t.FreeTable({2, 2, 2});
  TABLEGRIDSTR* g = table->grid;
  struct Case {
    int32_t first, last, count;
    const char* what;
  } rows[] = {
      {-1, 0, 1, "a negative first row"}, {2, 1, 1, "last before first"}, {0, 3, 1, "a last row past the grid"},
      {0, 0, 0, "no rows"},           {0, 0, -5, "a negative count"},
  };
  for (const Case& c : rows) {
    EXPECT_EQ(txtInsertTableRows(&t.s.v, table, g, c.first, c.last, c.count, TBL_ROWS_BEFORE, 0), 0) << c.what;
    EXPECT_EQ(g->rows, 3) << c.what;
    EXPECT_EQ(g->cells, 6) << c.what;
  }
  // Columns: a negative first column, last before first, no or a
  // negative count.
  for (const auto& [first, last, count] : {std::tuple{-1, 0, 1}, std::tuple{2, 1, 1}, std::tuple{0, 0, 0},
                                           std::tuple{0, 0, -5}}) {
    EXPECT_EQ(txtInsertTableColumns(&t.s.v, table, g, first, last, count, 0), 0) << first << " " << last;
    EXPECT_EQ(g->cells, 6);
  }
  t.CheckSaved(table, "after refused calls");
  TABLEGRIDSTR empty{};
  EXPECT_EQ(txtInsertTableRows(&t.s.v, table, &empty, 0, 0, 1, 0, 0), 0);
  EXPECT_EQ(txtCheckGridInvariants(&empty, nullptr), 0);
  objFree(t.d, table);

  // A free table whose height would pass 16 bits takes no further row
  // (its record could not be saved).
  TABLEOBJSTR* tall = t.FreeTable({2, 2});
  tall->height = 32500;
  EXPECT_EQ(t.Traced([&] { return txtInsertTableRows(&t.s.v, tall, tall->grid, 1, 1, 1, TBL_ROWS_AT_END, 0); }), 0);
  EXPECT_TRUE(t.Shown("box 2228 "));
  EXPECT_EQ(tall->grid->rows, 2);
  t.CheckSaved(tall, "a tall free table");
  objFree(t.d, tall);

  TABLEOBJSTR* full = t.FreeTable({0x7FFF});
  ASSERT_TRUE(full && full->grid);
  for (int32_t i = 0; i < full->grid->cells; ++i) {
    full->grid->cellArray[i].width = 0;
    full->grid->cellArray[i].x = 400;
  }
  EXPECT_EQ(t.Traced([&] { return txtInsertTableColumns(&t.s.v, full, full->grid, 0, 0, 1, 0); }), 0);
  EXPECT_EQ(full->grid->cells, 0x7FFF);
  std::string why;
  EXPECT_EQ(txtCheckGridInvariants(full->grid, &why), 1) << why;
  objFree(t.d, full);
}

TEST(TableBadInput, JoinsPastTheLimitsAreRefused) {
  TableSession t;
  TABLEOBJSTR* table = t.InlineTable(std::vector<int32_t>(600, 4));  // 2,400 cells
  PARAGRAPHSTR* p = t.s.l.Para(1);
  TEXTPOSSTR at{};
  at.paragraph = p;
  at.sequence = p->sequence;
  at.offset = 300 * TC_OBJECT_UNITS;
  ASSERT_EQ(txtSplitParagraph(t.s.l.s, &at, 0), 1);
  // Grow the second table past 2,700 together with the first.
  auto* second = static_cast<TABLEOBJSTR*>(objInlineObject(t.d, p->next->text));
  ASSERT_TRUE(second);
  ASSERT_EQ(txtInsertTableRows(&t.s.v, second, second->grid, 0, 0, 100, TBL_ROWS_AT_END, 0), 1);
  EXPECT_EQ(t.Traced([&] { return txtJoinParagraphs(t.s.l.s, p, 0, nullptr) == p ? 1 : 0; }), 1);
  EXPECT_TRUE(t.ShownText("cannot exceed 2700"));
  EXPECT_EQ(table->grid->rows, 300) << "nothing joined";
  EXPECT_EQ(second->grid->rows, 400);
  EXPECT_EQ(p->next->length, 400u * TC_OBJECT_UNITS);
  t.CheckSaved(table, "first");
  t.CheckSaved(second, "second");
}

// Tab in the last cell adds a row, with the caret in its first cell and
// one undo step; with object flag 0x8000 the table keeps its rows.
TEST(TableNavigation, TabInTheLastCellAddsARow) {
  for (const bool noNewRow : {false, true}) {
    TableSession t;
    TABLEOBJSTR* table = t.InlineTable({2, 2});
    if (noNewRow) table->flags |= 0x8000;
    t.s.v.currentObject = table;
    ASSERT_EQ(txtTableEnter(&t.s.v, table, 1, TXTDIR_NONE), 1);
    t.s.Run("key tab");
    EXPECT_EQ(t.s.v.cellColumns, 1) << "Tab moves to the next cell";
    t.s.Run("type ab\nkey tab");
    if (noNewRow) {
      EXPECT_EQ(table->grid->rows, 2);
      EXPECT_EQ(t.s.v.cellColumns, 1) << "stays in the last cell";
    } else {
      ASSERT_EQ(table->grid->rows, 3);
      EXPECT_EQ(t.s.v.cellGrid, table->grid);
      EXPECT_EQ(t.s.v.cellRows, 2);
      EXPECT_EQ(t.s.v.cellColumns, 0);
      EXPECT_EQ(t.s.v.editStore, table->grid->rowArray[2].firstCell[0].content);
      int32_t kind = 0;
      EXPECT_NE(docNewestUndo(&kind), nullptr);
      EXPECT_EQ(kind, 45);
      EXPECT_EQ(t.s.l.Para(1)->length, 3u * TC_OBJECT_UNITS) << "one anchor element a row";
    }
    t.CheckSaved(table, noNewRow ? "flag 0x8000" : "row added");
    t.s.Run("key shift+tab");
    EXPECT_EQ(t.s.v.cellRows, 1) << "Shift+Tab goes back";
    EXPECT_EQ(t.s.v.cellColumns, noNewRow ? 0 : 1);
  }
}

}  // namespace

namespace {

// The lookups by which the table Parts find a table from its pieces: the
// table of a cell store (none for a store its grid does not hold), the
// table an anchor paragraph stands for, and the outermost object holding
// an object laid inline in cells of tables nested in each other.
TEST(TableLookups, CellStoresAnchorsAndOutermostContainers) {
  TableSession t;
  TABLEOBJSTR* outer = t.FreeTable({2});
  TABLEOBJSTR* middle = t.FreeTable({1});
  TABLEOBJSTR* inner = t.FreeTable({1});
  TEXTSTORESTR* outerCell = txtGetCellStore(t.d, &t.s.v, outer->grid, 0, 1);
  TEXTSTORESTR* middleCell = txtGetCellStore(t.d, &t.s.v, middle->grid, 0, 0);
  ASSERT_TRUE(outerCell && middleCell);
  EXPECT_EQ(txtCellStoreTable(outerCell), outer);
  EXPECT_EQ(txtCellStoreTable(middleCell), middle);
  EXPECT_EQ(txtCellStoreTable(t.d->mainText), nullptr) << "the main flow is no cell";
  // A store that names the grid as its owner but is in none of its cells.
  TEXTSTORESTR stray = *outerCell;
  EXPECT_EQ(txtCellStoreTable(&stray), nullptr);
  // The owner of a store: the table of a cell's text, also through a
  // nested grid; none for the main flow.
  TABLEGRIDSTR* nested = txtAllocTableGrid(t.d, 1, 2);
  ASSERT_TRUE(nested);
  nested->rowArray[0].cellCount = 2;
  nested->ownerKind = TG_OWNER_GRID;
  nested->owner = outer->grid;
  TABLECELLSTR& holder = outer->grid->rowArray[0].firstCell[0];
  holder.content = nested;
  holder.flags = TCF_GRID;
  nested->left = holder.x;
  nested->width = holder.width;
  TEXTSTORESTR* nestedCell = txtGetCellStore(t.d, &t.s.v, nested, 0, 1);
  ASSERT_NE(nestedCell, nullptr);
  EXPECT_EQ(txtStoreOwner(outerCell), outer);
  EXPECT_EQ(txtStoreOwner(nestedCell), outer);
  EXPECT_EQ(txtStoreOwner(middleCell), middle);
  EXPECT_EQ(txtStoreOwner(t.d->mainText), nullptr);
  // The text an inline table stands in holds its cells' text; a free
  // table's cells have no holder.
  EXPECT_EQ(txtCellStoreHolder(outerCell), nullptr);
  EXPECT_EQ(txtCellStoreHolder(t.d->mainText), nullptr);
  // A cell's text does not flow around its page's objects, whatever its
  // table's flags say (0x8000 is a table's Tab setting, not a frame's
  // wrap setting).
  outer->flags |= 0x8000;
  LAYOUTSTATESTR* st = txtLayoutState();
  st->entry = 0;
  txtSetupWrap(outerCell);
  EXPECT_EQ(txtWrapObstacles()->owner, outer);
  EXPECT_EQ(txtWrapObstacles()->lists[WRAP_PAGE], nullptr) << "no page's objects";
  EXPECT_EQ(txtWrapObstacles()->originX, 0);
  outer->flags &= ~0x8000u;

  // middle lies inline in a cell of outer, inner in a cell of middle.
  middle->flags |= OF_INLINE;
  middle->holdingStore = outerCell;
  inner->flags |= OF_INLINE;
  inner->holdingStore = middleCell;
  EXPECT_EQ(txtOutermostContainer(inner), outer);
  EXPECT_EQ(txtOutermostContainer(middle), outer);
  EXPECT_EQ(txtOutermostContainer(outer), outer) << "a free object is its own container";
  // Inline in the main flow: the object itself.
  TABLEOBJSTR* anchored = t.InlineTable({1, 1});
  EXPECT_EQ(txtOutermostContainer(anchored), anchored);
  EXPECT_EQ(txtParagraphTable(t.d, anchored->holdingParagraph), anchored);
  EXPECT_EQ(txtCellStoreHolder(txtGetCellStore(t.d, &t.s.v, anchored->grid, 0, 0)), t.s.l.s);
  EXPECT_EQ(txtParagraphTable(t.d, t.s.l.Para(0)), nullptr) << "a paragraph of text anchors no table";
  middle->flags &= ~OF_INLINE;
  middle->holdingStore = nullptr;
  inner->flags &= ~OF_INLINE;
  inner->holdingStore = nullptr;
  objFree(t.d, inner);
  objFree(t.d, middle);
  objFree(t.d, outer);
}

}  // namespace

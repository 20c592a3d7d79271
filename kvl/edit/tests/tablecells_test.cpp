// Cells going into and out of a table grid: the four paste modes, the
// room checks and the mode offered, and extracting cells from rows of
// different lengths. Cells are told apart by their x (A = 1, B = 2, ...).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doc/document.h"
#include "doc/objects.h"
#include "doc/tablegrid.h"
#include "doc/textstore.h"
#include "gxmemman/pool.h"
#include "edit/tablecells.h"
#include "text/tablegrid.h"

namespace {

struct Doc {
  DOCUMENTSTR d{};
  Doc() { d.pools[0] = vpCreatePool(0, 0, 4096, 1024, 1); }
  ~Doc() { vpFreePool(d.pools[0]); }
  Doc(const Doc&) = delete;
  Doc& operator=(const Doc&) = delete;
};

// A grid from rows of letters: "AB|CD" is two rows of two cells.
TABLEGRIDSTR* Grid(DOCUMENTSTR* d, const std::string& shape) {
  std::vector<std::string> rows(1);
  for (char ch : shape) {
    if (ch == '|') rows.emplace_back(); else rows.back() += ch;
  }
  int32_t cells = 0;
  for (const std::string& r : rows) cells += static_cast<int32_t>(r.size());
  TABLEGRIDSTR* g = txtAllocTableGrid(d, static_cast<int32_t>(rows.size()), cells);
  int32_t at = 0;
  for (size_t r = 0; r < rows.size(); ++r) {
    g->rowArray[r].cellCount = static_cast<int16_t>(rows[r].size());
    g->rowArray[r].height = 100;
    for (char ch : rows[r]) {
      TABLECELLSTR& c = g->cellArray[at++];
      c.x = static_cast<int16_t>(ch - 'A' + 1);
      c.width = 1000;
    }
  }
  docLinkTableRows(g);
  return g;
}

std::string Shape(const TABLEGRIDSTR* g) {
  std::string out;
  for (int32_t r = 0; r < g->rows; ++r) {
    if (r) out += '|';
    for (int32_t c = 0; c < g->rowArray[r].cellCount; ++c)
      out += static_cast<char>('A' + g->rowArray[r].firstCell[c].x - 1);
  }
  return out;
}

struct InsertCase {
  const char* name;
  int32_t mode, row, column;
  const char* expected;
};

// Table AB|CD|EF; clipboard P|Q (two rows of one cell).
const InsertCase kInsertCases[] = {
    {"rows before the paste row", CELLPASTE_ROWS_BEFORE, 1, 0, "AB|P|Q|CD|EF"},
    {"rows before the first row", CELLPASTE_ROWS_BEFORE, 0, 1, "P|Q|AB|CD|EF"},
    {"rows after the last row", CELLPASTE_ROWS_AT_END, 1, 0, "AB|CD|EF|P|Q"},
    {"cells before the paste column", CELLPASTE_INSERT, 1, 1, "AB|CPD|EQF"},
    {"cells at the row start", CELLPASTE_INSERT, 0, 0, "PAB|QCD|EF"},
    {"two rows at the last row add one row", CELLPASTE_INSERT, 2, 0, "AB|CD|PEF|Q"},
    {"a column beyond the row's cells", CELLPASTE_INSERT, 0, 7, "ABP|CDQ|EF"},
    {"cells appended to the rows", CELLPASTE_APPEND, 0, 0, "ABP|CDQ|EF"},
    {"appended at the last row", CELLPASTE_APPEND, 2, 1, "AB|CD|EFP|Q"},
};

}  // namespace

TEST(TableCells, PasteModesPutTheCellsWhereTheModeSays) {
  for (const InsertCase& c : kInsertCases) {
    SCOPED_TRACE(c.name);
    Doc doc;
    TABLEGRIDSTR* grid = Grid(&doc.d, "AB|CD|EF");
    TABLEGRIDSTR* clip = Grid(&doc.d, "P|Q");
    clip->rowArray[1].minHeight = 500;
    ASSERT_EQ(docInsertCells(&doc.d, &doc.d, clip, grid, c.row, c.column, c.mode), 1);
    EXPECT_EQ(Shape(grid), c.expected);
    EXPECT_EQ(Shape(clip), "P|Q") << "the clipboard keeps its cells";
    // The row that took Q keeps the larger row word of the two.
    for (int32_t r = 0; r < grid->rows; ++r)
      for (int32_t k = 0; k < grid->rowArray[r].cellCount; ++k)
        if (grid->rowArray[r].firstCell[k].x == 'Q' - 'A' + 1) { EXPECT_EQ(grid->rowArray[r].minHeight, 500); }
    txtFreeTableGrid(grid);
    txtFreeTableGrid(clip);
  }
}

TEST(TableCells, BadModesAndEmptyClipboardsChangeNothing) {
  Doc doc;
  TABLEGRIDSTR* grid = Grid(&doc.d, "AB|CD");
  TABLEGRIDSTR* clip = Grid(&doc.d, "P");
  for (int32_t mode : {0, 5, -1}) EXPECT_EQ(docInsertCells(&doc.d, &doc.d, clip, grid, 0, 0, mode), 0);
  clip->rowArray[0].cellCount = 3;  // more cells than the array holds
  EXPECT_EQ(docInsertCells(&doc.d, &doc.d, clip, grid, 0, 0, CELLPASTE_INSERT), 0);
  clip->rowArray[0].cellCount = 1;
  EXPECT_EQ(Shape(grid), "AB|CD");
  txtFreeTableGrid(grid);
  txtFreeTableGrid(clip);
}

// A row holds at most 32,767 cells (its count is 16 bits): a paste that
// would take a row past that is refused and leaves the table as it was,
// instead of wrapping the count and pointing the rows past the cells.
TEST(TableCells, APasteThatWouldOverfillARowIsRefused) {
  Doc doc;
  TABLEGRIDSTR* grid = Grid(&doc.d, "AB");
  TABLEGRIDSTR* clip = Grid(&doc.d, "P");
  // One clipboard row of 20,000 cells (the Grid shape builder stops at
  // letters, so the row is widened by hand).
  txtFreeTableGrid(clip);
  clip = txtAllocTableGrid(&doc.d, 1, 20000);
  ASSERT_NE(clip, nullptr);
  clip->rowArray[0].cellCount = 20000;
  for (int32_t c = 0; c < 20000; ++c) clip->cellArray[c].x = 'P' - 'A' + 1;
  docLinkTableRows(clip);
  for (int32_t mode : {CELLPASTE_INSERT, CELLPASTE_APPEND}) {
    SCOPED_TRACE(mode);
    ASSERT_EQ(docInsertCells(&doc.d, &doc.d, clip, grid, 0, 1, mode), 1);
    EXPECT_EQ(grid->rowArray[0].cellCount, 20002);
    EXPECT_EQ(docInsertCells(&doc.d, &doc.d, clip, grid, 0, 1, mode), 0) << "40,002 cells in one row";
    EXPECT_EQ(grid->rows, 1);
    EXPECT_EQ(grid->cells, 20002);
    EXPECT_EQ(grid->rowArray[0].cellCount, 20002);
    txtFreeTableGrid(grid);
    grid = Grid(&doc.d, "AB");
  }
  txtFreeTableGrid(grid);
  txtFreeTableGrid(clip);
}

namespace {

struct ExtractCase {
  const char* name;
  const char* table;
  int32_t firstRow, firstColumn, endRow, endColumn;
  const char* taken;
  const char* left;  // after a move
};

const ExtractCase kExtractCases[] = {
    {"a whole row goes, and the row with it", "ABC|DEF|GHI", 1, 0, 2, 3, "DEF", "ABC|GHI"},
    {"a block of columns", "ABC|DEF|GHI", 0, 1, 2, 3, "BC|EF", "A|D|GHI"},
    {"short rows give what they have", "ABC|D|EF", 0, 1, 3, 3, "BC||F", "A|D|E"},
    {"every cell: no rows left", "AB|CD", 0, 0, 2, 2, "AB|CD", ""},
};

}  // namespace

TEST(TableCells, ExtractedCellsAndWhatStays) {
  for (const ExtractCase& c : kExtractCases) {
    SCOPED_TRACE(c.name);
    for (int32_t move : {0, 1}) {
      Doc doc;
      TABLEGRIDSTR* grid = Grid(&doc.d, c.table);
      TABLEGRIDSTR* out = docExtractCells(&doc.d, grid, c.firstRow, c.firstColumn, c.endRow, c.endColumn, move);
      ASSERT_NE(out, nullptr);
      EXPECT_EQ(Shape(out), c.taken);
      EXPECT_EQ(Shape(grid), move ? std::string(c.left) : std::string(c.table));
      txtFreeTableGrid(out);
      txtFreeTableGrid(grid);
    }
  }
  Doc doc;
  TABLEGRIDSTR* grid = Grid(&doc.d, "AB");
  EXPECT_EQ(docExtractCells(&doc.d, grid, 0, 0, 2, 1, 1), nullptr) << "rows beyond the grid";
  EXPECT_EQ(docExtractCells(&doc.d, grid, 0, 1, 1, 1, 1), nullptr) << "no columns";
  EXPECT_EQ(Shape(grid), "AB");
  txtFreeTableGrid(grid);
}

namespace {

struct RoomCase {
  const char* name;
  int32_t x, y;      // the table's place on a page whose area ends at 10000, 10000
  uint32_t flags;
  const char* clip;  // cells of 1000 x 100
  int32_t room;
  int32_t suggested;  // for a table whose first row has two cells
};

const RoomCase kRoomCases[] = {
    {"room both ways, same row length", 1000, 1000, 0, "PQ", CELLROOM_RIGHT | CELLROOM_BELOW, 1},
    {"room both ways, other row length", 1000, 1000, 0, "P", CELLROOM_RIGHT | CELLROOM_BELOW, 3},
    {"no room to the right", 7500, 1000, 0, "P", CELLROOM_BELOW, 1},
    {"no room below", 1000, 9400, 0, "PQ", CELLROOM_RIGHT, 3},
    {"no room either way", 7500, 9400, 0, "PQ|RS|TU", 0, 3},
    {"an inline table always has room below", 7500, 9400, OF_INLINE, "PQ|RS|TU", CELLROOM_BELOW, 1},
};

}  // namespace

TEST(TableCells, RoomChecksAndTheModeOffered) {
  for (const RoomCase& c : kRoomCases) {
    SCOPED_TRACE(c.name);
    Doc doc;
    LAYOUTENTRYSTR area{};
    area.right = 10000;
    area.bottom = 10000;
    TEXTSTORESTR main{};
    main.layout = &area;
    main.entryCount = 1;
    doc.d.mainText = &main;
    OBJECTSTR table{};
    table.type = OBJ_TABLE;
    table.page = 0;
    table.x = c.x;
    table.y = c.y;
    table.width = 2000;  // its right edge inside the margin of 100
    table.height = 600;
    table.marginRight = 100;
    table.marginBottom = 100;
    table.flags = c.flags;
    TABLEGRIDSTR* grid = Grid(&doc.d, "AB|CD");
    TABLEGRIDSTR* clip = Grid(&doc.d, c.clip);
    const int32_t room = docPasteCellsRoom(&doc.d, &table, clip);
    EXPECT_EQ(room, c.room);
    EXPECT_EQ(docPasteCellsSuggestion(clip, grid, room), c.suggested);
    txtFreeTableGrid(grid);
    txtFreeTableGrid(clip);
  }
}

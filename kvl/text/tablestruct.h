// Structure operations of tables: rows and columns inserted, tables split
// in two at a row and joined into one, the anchor elements of inline
// tables rebuilt, cell-to-cell moves that add a row at the table's end,
// and a check of a grid's invariants.
#pragma once

#include <cstdint>
#include <string>

#include "doc/tablegrid.h"

struct DOCUMENTSTR;
struct OBJECTSTR;
struct PARAGRAPHSTR;
struct VIEWSTR;

// Limits of a table (messages 2197 and 2228) and the height of a new row.
enum : int32_t { TBL_MAX_CELLS = 2700, TBL_MAX_ROWS = 1000, TBL_NEW_ROW_HEIGHT = 360 };
// Texts of the error boxes of the structure operations.
enum : uint32_t {
  TBL_MSG_TOO_MANY_CELLS = 2197,  // "The total number of cells cannot exceed 2700"
  TBL_MSG_TOO_MANY_ROWS = 2228,   // "The maximum number of rows is 1000"
  TBL_MSG_NO_COLUMN_ROOM = 2239,  // "There is not enough room to insert columns into this table"
};
// Where inserted rows go.
enum : int32_t { TBL_ROWS_BEFORE = 0, TBL_ROWS_AT_END = 1 };

// Inserts count rows, copies of the rows first..last (row first + i copies
// row min(first + i, last)), before row first or after the table's last
// row. With undo the step is recorded first (kind 45, "Insert Rows"). The
// new cells copy the source cells' widths, margins, borders and options
// and start empty (a nested grid is never shared with its source).
// Refused with message 2197 when the grid would exceed 2,700 cells, and
// with 2228 when a table's own grid would exceed 1,000 rows. 1, or 0 with
// the grid unchanged.
int32_t txtInsertTableRows(VIEWSTR* view, OBJECTSTR* table, TABLEGRIDSTR* grid, int32_t first, int32_t last,
                           int32_t count, int32_t place, int32_t withUndo);
// The undo and redo of inserted rows. txtTakeTableRows takes rows
// at..at+count-1 out of a grid of the table (views whose caret or cell
// selection is in them move to the cell before them) and lays the table
// out again; the rows (first-cell pointers cleared) and their cells, with
// their contents, go to *rows and *cells, arrays from the document's pool
// that the caller then owns. txtPutBackTableRows puts such rows back
// before row at (the contents become the grid's again; the caller frees
// the two arrays only) and lays the table out as the insertion did.
// txtFreeHeldRows frees the contents of held cells. 1, or 0 with nothing
// changed.
int32_t txtTakeTableRows(VIEWSTR* view, OBJECTSTR* table, TABLEGRIDSTR* grid, int32_t at, int32_t count,
                         TABLEROWSTR** rows, TABLECELLSTR** cells, int32_t* cellCount);
int32_t txtPutBackTableRows(VIEWSTR* view, OBJECTSTR* table, TABLEGRIDSTR* grid, int32_t at, int32_t count,
                            const TABLEROWSTR* rows, const TABLECELLSTR* cells, int32_t cellCount);
void txtFreeHeldRows(TABLECELLSTR* cells, int32_t cellCount);
// Inserts count cells before column first in every row of the grid (at the
// row's end for a shorter row), copies of the row's cells first..last.
// Refused with message 2239 when a row has no room to its right within the
// area of its page. 1, or 0 with the grid unchanged.
int32_t txtInsertTableColumns(VIEWSTR* view, OBJECTSTR* table, TABLEGRIDSTR* grid, int32_t first, int32_t last,
                              int32_t count, int32_t withUndo);
// The menu commands: insert rows (611) and insert columns (612) at the
// view's cell selection, asking their dialogs (2057, 2054) unless a range
// of cells is selected. 1 when done.
int32_t txtInsertRowsCommand(VIEWSTR* view);
int32_t txtInsertColumnsCommand(VIEWSTR* view);
// The right edge, in the cells' coordinates, of the area a table's grid
// may reach: the text area of the frame or cell whose text holds the table
// inline, else the area of its first row's page in the main flow.
int32_t txtTableAreaRight(DOCUMENTSTR* document, TABLEGRIDSTR* grid);
// The most columns that may be inserted at columns first..last (0 when a
// row has no room: message 2239).
int32_t txtColumnInsertLimit(DOCUMENTSTR* document, TABLEGRIDSTR* grid, int32_t first, int32_t last,
                             int32_t proposed);

// Rewrites an inline table's anchor paragraph to one element per row. 1,
// or 0 when the paragraph cannot take the length (nothing changed).
int32_t txtBuildTableRowAnchors(DOCUMENTSTR* document, OBJECTSTR* table);

// Moves the caret to the neighbouring cell (kinds of txtStepCell: 1 up, 2
// down, 3 left, 4 right, 5 next, 6 previous). Flags: 1 skip empty cells,
// 4 extend the cell selection, 8 add a row when leaving the last cell of a
// table's own grid (the caret then goes into the new row's first cell).
// A nested grid's edge continues in its parent grid. 1 moved, 0 not.
int32_t txtMoveToNeighbourCell(DOCUMENTSTR* document, VIEWSTR* view, int32_t kind, int32_t flags);
// Tab in a cell: the next cell, a new row after the last cell unless the
// table's object flag 0x8000 forbids it; with Shift the previous cell.
// Always 1 (the key is taken).
int32_t txtTableTabKey(VIEWSTR* view, int32_t shift);

// The store's invariants of a grid and the grids nested in it: every row
// has a cell, the rows' counts add up to the cell count and each row
// points at its cells in the array, content kinds agree with contents, a
// cell store belongs to the grid and a nested grid names the grid as its
// parent, the limits hold. 1, or 0 with the first broken one in why.
int32_t txtCheckGridInvariants(const TABLEGRIDSTR* grid, std::string* why);

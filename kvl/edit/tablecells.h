// Cells of tables: extracting a block of cells from a grid (copied, or
// moved out for Cut and Delete), inserting copied cells into a table in one
// of four paste modes, and the Cut, Copy, Delete and Paste of cells with
// their room checks and undo steps. Whole tables and grids are copied by
// docCopyTableObject and docCopyTableGrid (store/objclone.h).
#pragma once

#include <cstdint>

#include "doc/clipboard.h"
#include "doc/tablegrid.h"

struct DOCUMENTSTR;
struct VIEWSTR;
struct OBJECTSTR;
struct PARAGRAPHSTR;

// Paste modes of cells.
enum : int32_t {
  CELLPASTE_ROWS_BEFORE = 1,  // new rows before the paste row
  CELLPASTE_ROWS_AT_END = 2,  // new rows after the last row
  CELLPASTE_INSERT = 3,       // cells inserted before the paste column
  CELLPASTE_APPEND = 4,       // cells appended to the rows
};

// A new grid of the cells of rows [firstRow, endRow) and columns
// [firstColumn, endColumn) (a row gives only the cells it has). With move
// the cells leave the grid: rows left without cells are removed. Null on
// failure (the grid unchanged).
TABLEGRIDSTR* docExtractCells(DOCUMENTSTR* document, TABLEGRIDSTR* grid, int32_t firstRow, int32_t firstColumn,
                              int32_t endRow, int32_t endColumn, int32_t move);
// Inserts copies of the clipboard grid's cells (taken from source) into the
// table grid at (row, column) in a paste mode. 1, or 0 with the grid
// unchanged.
int32_t docInsertCells(DOCUMENTSTR* target, DOCUMENTSTR* source, const TABLEGRIDSTR* cells, TABLEGRIDSTR* grid,
                       int32_t row, int32_t column, int32_t mode);

// The room a paste of the cells needs beside and below the table on its
// page: bit 0 room to the right, bit 1 room below.
enum : int32_t { CELLROOM_RIGHT = 1, CELLROOM_BELOW = 2 };
int32_t docPasteCellsRoom(DOCUMENTSTR* document, OBJECTSTR* table, const TABLEGRIDSTR* cells);
// The paste mode offered for the cells: 1 when the clipboard's first row
// has as many cells as the table's first row, else 3; 1 without room to the
// right, 3 without room below.
int32_t docPasteCellsSuggestion(const TABLEGRIDSTR* cells, const TABLEGRIDSTR* grid, int32_t room);

// Takes a nested grid out of the parent cell that holds it. With keep the
// content of the grid's first cell (a text store or a grid) moves into that
// parent cell; otherwise the parent cell becomes empty. The caret goes to
// the parent cell, the grid is freed. The parent grid, or null (the grid
// is not nested, or its parent does not hold it) with nothing changed.
TABLEGRIDSTR* docCollapseGrid(DOCUMENTSTR* document, VIEWSTR* view, TABLEGRIDSTR* grid, int32_t keep);

// An inline table's anchor paragraph made to hold one object reference per
// row (element i: 2, 0, i, the table's handle, 2); its lines are placed
// anew. 1, or 0 (no memory or too many rows) with the text unchanged.
int32_t txtBuildTableRowAnchors(DOCUMENTSTR* document, PARAGRAPHSTR* paragraph, OBJECTSTR* table, int32_t rows);

// Whether the cells (r1, c1) .. (r2, c2) of the grid cover the whole of a
// free-standing table; then the table is handled as an object: Copy (mode
// 0) puts a copy of it on the clipboard, Cut and Delete take it off its
// page (undo kind 21) and put a copy on the clipboard. 1 handled, 0 the
// cells do not cover the table (nothing done), -1 covering but failed.
int32_t docCellsCoverTable(VIEWSTR* view, TABLEGRIDSTR* grid, OBJECTSTR* table, int32_t r1, int32_t c1, int32_t r2,
                           int32_t c2, int32_t mode, CLIPBOARDSTR* clipboard);
// Copy (mode 0), Cut (1) and Delete (2) of the view's cell selection; cut
// and copy leave the cells on the clipboard. An inline table's anchor
// paragraph follows its rows; one whose rows all went leaves the text. 1
// or 0.
int32_t docCutCopyCells(DOCUMENTSTR* document, VIEWSTR* view, int32_t mode, CLIPBOARDSTR* clipboard);
// Pastes the clipboard's cells into the table of the view's current object
// at its cell selection's anchor. 1, or 0 (nothing pasted: another kind of
// clipboard, no room (message 2248), or the mode question cancelled).
int32_t docPasteCells(DOCUMENTSTR* document, VIEWSTR* view, CLIPBOARDSTR* clipboard);
// Empties the clipboard, freeing what it holds.
void txtClearClipboard(CLIPBOARDSTR* clipboard);
// Counts every emptying of a clipboard: content taken at one count is no
// longer the clipboard's once the count has moved on, even where new
// content reuses its addresses.
uint32_t txtClipboardGeneration();

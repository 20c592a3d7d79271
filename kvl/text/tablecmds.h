// The cell selection of a design view and the commands on it: the
// outermost grid above a nested one, whole rows, columns or the table
// selected, and the row options dialog (cell count, minimum height, how
// the rows of an inline table are kept together, fixed height).
#pragma once

#include <cstdint>

#include "doc/tablegrid.h"

struct RECT;

struct DOCUMENTSTR;
struct OBJECTSTR;
struct VIEWSTR;

// Menu commands of the cell selection.
enum : int32_t {
  TBL_CMD_ROW_OPTIONS = 609,
  TBL_CMD_DELETE_CELLS = 613,
  TBL_CMD_SELECT_TABLE = 614,
  TBL_CMD_SELECT_ROWS = 615,
  TBL_CMD_SELECT_COLUMNS = 616,
};
// Row options (TABLEROWSTR::options) the row dialog offers, and the mixed
// marks of a row summary: a 16-bit value 0x8000 is mixed, and each option
// has a mixed bit of its own.
enum : uint16_t {
  TRO_KEEP_A = 0x0001,
  TRO_KEEP_B = 0x0002,
  TRO_MIXED_KEEP_A = 0x8000,
  TRO_MIXED_KEEP_B = 0x4000,
  TRO_MIXED_FIXED = 0x2000,
};
constexpr int16_t TBL_MIXED = static_cast<int16_t>(0x8000);
// The cell selection mode of a view (VIEWSTR::selectionMode).
enum : int32_t { TBL_SELMODE_CELLS = 2 };

// The top grid of a chain of nested grids, with the row and column of the
// top-level cell that holds grid (through the grids between); the grid
// itself when it is not nested (row and column then left as they are);
// null when a parent does not hold its child or the chain does not end.
TABLEGRIDSTR* txtOutermostGrid(TABLEGRIDSTR* grid, int32_t* row, int32_t* column);
// The view's cell range ordered: first row, first column, last row, last
// column (the anchor cell alone unless a cell range is selected).
void txtGetCellSelection(const VIEWSTR* view, int32_t out[4]);
// The cell range as a rectangle of cells: left = the smaller column, top =
// the smaller row, right = the larger column, bottom = the larger row.
void txtGetSelectionRect(const VIEWSTR* view, RECT* out);

// Selection commands on the view's current grid: the whole table (614),
// the rows of the selection (615), the columns of the selection over every
// row (616). The view's selection becomes a cell range. 1, or 0 without a
// current grid.
int32_t txtSelectTable(VIEWSTR* view);
int32_t txtSelectRows(VIEWSTR* view);
int32_t txtSelectColumns(VIEWSTR* view);

// Summary of rows for the row dialog: the first row copied, the others
// folded in (cell count and minimum height 0x8000 where they differ, the
// options 1, 2 and 4 with their mixed bits).
TABLEROWSTR txtSummariseRows(const TABLEGRIDSTR* grid, int32_t firstRow, int32_t lastRow);
// Applies a row summary to rows first..last: the minimum height and the
// options that are not mixed; a cell count that is not mixed gives each
// row exactly that many cells (new ones copy the row's last cell and start
// empty, removed ones free their content). Built whole before it is
// swapped in, so a failure leaves the grid as it was. 1, or 0.
int32_t txtApplyRowSummary(DOCUMENTSTR* document, TABLEGRIDSTR* grid, int32_t firstRow, int32_t lastRow,
                           const TABLEROWSTR& summary);
// The most cells a row of the selection may be given: per row its count
// plus the room right of its last cell in the area of its page, in widths
// of that cell; the smallest over the rows, at most 200.
int32_t txtRowCellLimit(DOCUMENTSTR* document, const TABLEGRIDSTR* grid, int32_t firstRow, int32_t lastRow);
// Command 609: the row dialog (2016) on the selected rows, which are then
// selected whole; on OK one undo step (kind 41, "Edit Rows"), the rows
// changed and the table laid out again. 1 when the rows changed.
int32_t txtRowPropertiesCommand(VIEWSTR* view);

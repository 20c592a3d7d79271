// Cell grids of tables: allocation and release. The records are part of the
// model (doc/tablegrid.h).
#pragma once

#include <algorithm>
#include <cstdint>

#include "doc/tablegrid.h"

struct DOCUMENTSTR;
struct OBJECTSTR;

// A grid with zeroed row and cell arrays, the first row pointing at the
// first cell; null (nothing left over) on failure or for counts below 0.
TABLEGRIDSTR* txtAllocTableGrid(DOCUMENTSTR* document, int32_t rows, int32_t cells);
// Frees the content of every cell, the arrays and the grid.
void txtFreeTableGrid(TABLEGRIDSTR* grid);
// Frees a cell's text store or nested grid; the cell becomes empty.
void txtFreeCellContent(TABLECELLSTR* cell);
// Points every row at its first cell. 0 when the rows' cell counts do not
// fit the cell array.
int32_t docLinkTableRows(TABLEGRIDSTR* grid);
int32_t txtTableBeginAccess(TABLEGRIDSTR* grid);
void txtTableEndAccess(TABLEGRIDSTR* grid);
// Visits the cells of rows r0..r1 and columns c0..c1 (either end may come
// first) row by row: the rows cut to the grid, the columns to each row.
// Stops at the first visit that answers false. False for a grid without
// rows or when a visit failed. The caller holds the grid's access.
template <typename Visit>
bool txtForEachCell(TABLEGRIDSTR* grid, int32_t r0, int32_t c0, int32_t r1, int32_t c1, Visit visit) {
  if (!grid || !grid->rowArray || grid->rows <= 0) return false;
  if (r0 > r1) std::swap(r0, r1);
  if (c0 > c1) std::swap(c0, c1);
  r0 = std::clamp(r0, 0, grid->rows - 1);
  r1 = std::clamp(r1, 0, grid->rows - 1);
  c0 = std::max(c0, 0);
  for (int32_t r = r0; r <= r1; ++r) {
    TABLEROWSTR& row = grid->rowArray[r];
    if (!row.firstCell) continue;
    for (int32_t c = c0; c <= std::min<int32_t>(c1, row.cellCount - 1); ++c)
      if (!visit(row.firstCell[c])) return false;
  }
  return true;
}
// Measures a row again after a cell's content height changed
// (text/tablepending.cpp until table layout lands: nothing changes, 0).
int32_t txtUpdateRowHeight(DOCUMENTSTR* document, TABLEGRIDSTR* grid, TABLEROWSTR* row);
// A cell whose text store was made when the caret entered the empty cell
// (TS_ENTERED_EMPTY) and is still as it was made: one empty paragraph in
// the cell's paragraph format, no second chain, no vertical alignment or
// stored values, no break or section marks. Such a store holds nothing the
// empty cell does not, and is saved as an empty cell, so that entering a
// cell changes no saved byte; a store read from a file is saved as read.
bool txtCellStoreIsBlank(const TABLECELLSTR* cell);
// Frees a table object's grid and second grid.
void txtFreeTableGrids(OBJECTSTR* table);

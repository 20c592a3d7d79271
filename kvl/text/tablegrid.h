// Cell grids of tables: allocation and release. The records are part of the
// model (doc/tablegrid.h).
#pragma once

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
// Measures a row again after a cell's content height changed
// (text/tablepending.cpp until table layout lands: nothing changes, 0).
int32_t txtUpdateRowHeight(DOCUMENTSTR* document, TABLEGRIDSTR* grid, TABLEROWSTR* row);
// Frees a table object's grid and second grid.
void txtFreeTableGrids(OBJECTSTR* table);

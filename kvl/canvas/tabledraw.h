// Drawing of tables: the cell shades and border lines with the joins
// between neighbouring cells, the gridlines of the screen, the cells' text
// and nested grids, and the highlight of a cell selection.
#pragma once

#include <cstdint>

#include "doc/tablegrid.h"
#include "win32/wintypes.h"

struct DOCUMENTSTR;
struct OBJECTSTR;
struct TABLECELLSTR;
struct VIEWSTR;
struct GXDC;
typedef GXDC* HDC;

// A bottom override that is not given: the grid's last row ends at its
// own bottom.
constexpr int32_t TD_NO_BOTTOM = static_cast<int32_t>(0x80000000u);

// Draws a table whole (row -1) or one of its rows (an inline table draws
// row by row, one per line of its anchor paragraph). 0 (also when nothing
// of it is visible), or the first failing cell's result.
int32_t objDrawTable(DOCUMENTSTR* document, VIEWSTR* view, OBJECTSTR* table, int32_t page, HDC dc,
                     uint32_t flags, int32_t row);
// Draws rows of a grid: gridlines and borders for a table's own grid, then
// the cells, then the cell-selection highlight. 0, or the first failing
// cell's result.
int32_t txtDrawGrid(DOCUMENTSTR* document, VIEWSTR* view, TABLEGRIDSTR* grid, int32_t page, int32_t firstRow,
                    int32_t count, HDC dc, uint32_t flags, int32_t textTransparency, int32_t layer);
// Draws one cell's content with its text origin at (x, y): the origin of
// the row's text (the row's top plus its top border) and the cell's left
// edge. 0 or the content's result; empty cells draw nothing.
int32_t txtDrawCell(VIEWSTR* view, TABLECELLSTR* cell, int32_t page, int32_t x, int32_t y, HDC dc,
                    uint32_t flags, int32_t textTransparency, int32_t layer);
// Shades and border lines of rows of a grid and of the nested grids in
// their cells; the grid's last row ends at bottom unless that is
// TD_NO_BOTTOM. 1, or 0 when a grid cannot be walked.
int32_t txtDrawGridBorders(DOCUMENTSTR* document, TABLEGRIDSTR* grid, VIEWSTR* view, int32_t firstRow,
                           int32_t count, int32_t bottom, HDC dc, uint32_t flags);
// One-pixel silver hairlines around every cell of the rows (nested grids
// too); never printed. 1, or 0 when a grid cannot be walked.
int32_t txtDrawGridlines(TABLEGRIDSTR* grid, VIEWSTR* view, int32_t firstRow, int32_t count, HDC dc);

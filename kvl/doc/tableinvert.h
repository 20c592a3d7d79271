// Canvas (canvas/tabledraw.cpp): the cell range of a table shown by
// inverting its cells on a view's context. The table keys, commands and
// mouse change the range and invert only the cells whose state changed,
// so the window keeps showing what a repaint would draw.
#pragma once

#include <cstdint>

#include "gxwin/gdi.h"

struct TABLEGRIDSTR;
struct VIEWSTR;

// Inverts the cells of rows firstRow..lastRow and columns
// firstColumn..lastColumn of a grid (either order; columns past a row's
// end are left out) on dc, each row on its own page; rows on pages the
// view does not show are skipped, and with page >= 0 every row not on it.
// 1.
int32_t txtInvertCells(HDC dc, VIEWSTR* view, TABLEGRIDSTR* grid, int32_t firstRow, int32_t firstColumn,
                       int32_t lastRow, int32_t lastColumn, int32_t page);
// Inverts the view's cell range (anchor to end in its current grid) on
// the view's context.
void txtInvertCellSelection(VIEWSTR* view);
// Inverts the cells of a grid that lie outside the view's cell range: the
// range shown becomes the whole grid.
void txtInvertToWholeTable(HDC dc, VIEWSTR* view, TABLEGRIDSTR* grid);
// The range's end moves from oldEnd to newEnd (the anchor staying): only
// the cells inside one of the two ranges are inverted.
void txtInvertSelectionChange(VIEWSTR* view, TABLEGRIDSTR* grid, int32_t newEndRow, int32_t newEndColumn,
                              int32_t anchorRow, int32_t anchorColumn, int32_t oldEndRow, int32_t oldEndColumn);

// What a view's selection display shows of a table: its grid, the
// selection mode and the cell range. txtBeginCellSelectionChange takes a
// text range in a cell off the screen (a range is shown again by the end
// of the change when it is still selected) and answers the state as
// drawn; txtEndCellSelectionChange then draws the difference to the
// view's state now: the cells that left or joined the range, or the whole
// range when the grid or the anchor changed, and the cell's text range
// when the selection returned to it. Nothing is drawn while the view
// shows no selection or has no context.
struct TXTCELLSELSTATE {
  void* grid;
  int32_t mode;
  int32_t anchorRow, anchorColumn, endRow, endColumn;
};
TXTCELLSELSTATE txtBeginCellSelectionChange(VIEWSTR* view);
// 1 while the view's selection display is drawn on its context.
int32_t txtSelectionDrawn(const VIEWSTR* view);
void txtEndCellSelectionChange(VIEWSTR* view, const TXTCELLSELSTATE& before);

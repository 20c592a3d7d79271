// Cell formats of tables: border lines and shades applied to cell ranges
// (the outer lines to the range's edges, one inner line to the lines
// inside it, the facing sides of the neighbours outside kept equal), cell
// options from a summary, and column widths changed by a column drag.
#pragma once

#include <cstdint>

#include "doc/fmttables.h"
#include "doc/tablegrid.h"

struct DOCUMENTSTR;
struct VIEWSTR;

// Edge flags of a cell in the range it is changed with.
enum : int32_t { TBE_FIRST_COLUMN = 1, TBE_FIRST_ROW = 2, TBE_LAST_COLUMN = 4, TBE_LAST_ROW = 8 };
// The smallest width a column drag leaves a cell.
enum : int32_t { TBL_MIN_DRAG_WIDTH = 150 };

// Gives a cell the border that results from a change record (mixed sides
// and shade keep their old values) and passes its new sides on the range's
// edges to the neighbours' facing sides: the cell left of the first column
// takes the new left side as its right side, the cell right of the last
// column the right side as its left, and the cells above the first row and
// below the last row the top and bottom, when their row lines up (same
// page and left) and their cell has the same x and width. 1, or 0 when a
// border cannot be interned.
int32_t txtSetCellBorder(DOCUMENTSTR* document, TABLEGRIDSTR* grid, int32_t row, int32_t column,
                         const CELLBORDERSTR* change, int32_t edgeFlags);
// Applies to the cells first..last (the last row cut to the grid, the last
// column to each row): the border lines by the cells' places (outer sides
// top, bottom, left, right on the range's edges, the inner lines between
// its rows and columns; null leaves those lines unchanged), the shade
// (null: unchanged), and the cell summary's width, options and margins
// that are not mixed (0x8000; the option groups 0x10, 0x20, 0x40 with
// their mixed bits 0x4000, 0x2000, 0x1000). A nested grid in the range
// takes the same inner lines, shade and summary as one whole range without
// outer sides. Each cell's content is refreshed. 1, or 0 when a border
// cannot be interned: then every cell of the grid (and of its nested
// grids) has its old border again; the summary's fields of the cells
// changed before stay (callers record their undo step first).
int32_t txtApplyCellRangeFormats(VIEWSTR* view, TABLEGRIDSTR* grid, const TABLECELLSTR* summary,
                                 const BORDERLINESTR* outer, const BORDERLINESTR* innerHorizontal,
                                 const BORDERLINESTR* innerVertical, const SHADESTR* shade, int32_t firstRow,
                                 int32_t firstColumn, int32_t lastRow, int32_t lastColumn);
// The same over every cell of a grid, without a summary.
int32_t txtApplyTableCellFormats(VIEWSTR* view, TABLEGRIDSTR* grid, const BORDERLINESTR* outer,
                                 const BORDERLINESTR* inner, const SHADESTR* shade);

// The widths after a column border was dragged to x (in the reference
// row's coordinates; each row is shifted by its left against referenceLeft)
// in rows first..last: the cell before the border takes the new width, the
// next cell the difference (both at least 150; the next cell keeps 150 and
// the cell before gives up the rest); border index 0 moves the table's left
// edge, narrowing the first cell. The table is laid out again. 1, or 0 when
// the grid has no table above it.
int32_t txtApplyColumnDrag(VIEWSTR* view, TABLEGRIDSTR* grid, int32_t borderIndex, int32_t firstRow, int32_t lastRow,
                           int32_t x, int32_t referenceLeft);

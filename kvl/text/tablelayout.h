// Table layout: rows placed one below the other, cells left to right (or
// from the grid's right edge), each cell's text store given its area, nested
// grids laid out inside their cells, and row heights following the cells'
// content. Widths are scaled from the grid width of the previous layout.
#pragma once

#include <cstdint>

#include "doc/tablegrid.h"

struct DOCUMENTSTR;
struct OBJECTSTR;
struct TEXTSTORESTR;
struct VIEWSTR;

// Cell flags beyond the content kind (TABLECELLSTR::flags).
enum : uint16_t {
  TCF_FIT_WIDTH = 0x0010,   // the width follows the content
  TCF_FROM_RIGHT = 0x0020,  // this cell and the ones after it hang from the right edge
  TCF_BASELINE = 0x0040,    // first baselines aligned across the row
  TCF_COVERED = 0x0080,     // covered by a neighbour: not laid out
};
// Row options (TABLEROWSTR::options).
enum : uint16_t { TRO_FIXED_HEIGHT = 0x0004 };
// Flags of txtLayoutTableRows.
enum : int32_t { TL_FREE = 0, TL_INLINE = 1, TL_NESTED = 2 };
// The failure result of txtLayoutTableRows.
constexpr int32_t TL_FAILED = static_cast<int32_t>(0x80000000u);

// Lays a whole table out and updates the object's size (an inline table
// keeps the rows' places in the text and its height). 1, or 0 on failure.
int32_t txtRelayoutTable(DOCUMENTSTR* document, OBJECTSTR* table, int32_t page);
// Lays a table out again from a row down, after rows were inserted there
// (the row above it included): the rows above keep their places and their
// cells are not visited. Only
// when the table's width is the grid's laid-out width (no cell widths to
// scale) and the rows above lie one below the other as a layout left
// them; otherwise the whole table is laid out (txtRelayoutTable). 1, or 0
// on failure.
int32_t txtRelayoutTableFrom(DOCUMENTSTR* document, OBJECTSTR* table, int32_t firstRow);
// Lays out the rows firstRow..firstRow+count-1 of a table and the row
// above them, following that row, after rows were inserted or taken out
// there; the rows below are left where they stand (an inline table's text
// layout places them and lays out each row it moves). Without a row above,
// or for a free table, as txtRelayoutTableFrom. 1, or 0 on failure.
int32_t txtRelayoutTableRows(DOCUMENTSTR* document, OBJECTSTR* table, int32_t firstRow, int32_t count);
// The line of an inline table's row in the paragraph that holds the table
// (-1 when the table is not inline or the story has not laid the row).
int32_t txtTableRowLine(const OBJECTSTR* table, int32_t row);
// The story holding an inline table is laid out again from the row's line
// on, the lines of the rows above kept; 0 when the row has no line (the
// caller then lays out again from the line before the table).
int32_t txtReflowTableFromRow(DOCUMENTSTR* d, OBJECTSTR* table, int32_t row);
// (total height << 16) | (widest row & 0xFFFF), or TL_FAILED.
int32_t txtLayoutTableRows(DOCUMENTSTR* document, TABLEGRIDSTR* grid, int32_t firstRow, int32_t count,
                           int32_t page, int32_t left, int32_t top, int32_t width, int32_t flags);
// Places a row's cells and lays out their contents; the row's width, or
// -1 on failure.
int32_t txtLayoutRowCells(VIEWSTR* view, TABLEGRIDSTR* grid, int32_t row, int32_t page, int32_t maxHeight,
                          int32_t oldWidth, int32_t newWidth, int32_t flags);
int32_t txtRowHeight(const TABLEGRIDSTR* grid, int32_t row);
// The height a row's text cells get from the table layout, for the row as
// it stands: a fixed-height row's minimum height; in an inline table (and
// the grids nested in it) the bottom of the area of the row's page in the
// main flow; in a free table that bottom less the row's top and top
// border. Cells made or laid out outside a whole table layout take it too,
// so that their areas do not depend on which of these laid them out last.
int32_t txtRowCellHeight(DOCUMENTSTR* document, TABLEGRIDSTR* grid, int32_t row);
// The widest top and bottom border lines among the row's cells that are
// not covered.
void txtRowBorderExtents(const DOCUMENTSTR* document, const TABLEROWSTR* row, int32_t* top, int32_t* bottom);
int32_t txtRowAllCovered(const TABLEROWSTR* row);
// The cell's width less its left border line, and less its right one when
// it is the row's last cell; borders (optional) receives the two widths.
int32_t txtCellInnerWidth(const DOCUMENTSTR* document, const TABLEROWSTR* row, int32_t column,
                          int32_t* borders);
// The break width of a cell whose width follows its content: the room its
// row leaves, plus its own width.
int32_t txtFitCellWidth(const TABLEGRIDSTR* grid, const TABLEROWSTR* row, const TABLECELLSTR* cell);
// Gives a cell's text store its area (moved by the origin of the store
// that holds the table); a new break width lays the text out again.
// The page a layout entry of a grid's rows stands on: for a table inline
// in a frame's or a cell's text, the page that holding entry names (the
// table's page when the entry is gone); otherwise the entry itself, which
// is the page of the main flow or of a free table.
int32_t txtGridEntryPage(TABLEGRIDSTR* grid, int32_t entry);
int32_t txtSetCellArea(VIEWSTR* view, TEXTSTORESTR* store, int32_t x, int32_t y, int32_t width, int32_t height,
                       int32_t breakWidth, int32_t page);
// Called when a cell store has been laid out to its end: the cell's
// content height follows the text, and its row is measured again. 1, or
// 0 when the cell is not found in the grid.
int32_t txtCellStoreLaidOut(TEXTSTORESTR* store, VIEWSTR* view, TABLEGRIDSTR* grid, int32_t textHeight);
// The point moved by the origin of the store that holds the owner of a
// frame or cell store, when that owner sits inline in another text; 1 when
// moved.
int32_t txtStoreOrigin(TEXTSTORESTR* store, int32_t* x, int32_t* y);
// The point moved by the origin of the store that holds the grid's table
// object; 0 (not moved) for a free table.
int32_t txtTableHolderOrigin(TABLEGRIDSTR* grid, int32_t* x, int32_t* y);
// The widest line and the height of the text laid into a layout entry:
// each line measured from its start (less the paragraph's indents) to the
// end of its text. The width is at most the entry's text width; with clip
// the height is cut to its text height. 0 for an entry the store lacks.
int32_t txtMeasureEntryText(TEXTSTORESTR* store, int32_t entry, int32_t* width, int32_t* height, int32_t clip);
// Moves the first lines of the row's cells marked TCF_BASELINE so that
// their baselines meet the lowest one; the shift given to the cell of
// that column (0 when it was not moved).
int32_t txtAlignRowBaselines(TABLEGRIDSTR* grid, int32_t row, int32_t column);
// A cell whose width follows its text takes its widest line plus its left
// and right margins; the table is laid out again when that changed. 1 when
// the width changed.
int32_t txtFitCellToText(VIEWSTR* view, TEXTSTORESTR* store, TABLEGRIDSTR* grid, TABLECELLSTR* cell, int32_t row);
// Lays out again the table that holds a grid, climbing through nested
// grids. 1, or 0 when the chain does not end at a table.
int32_t txtRelayoutGridOwner(DOCUMENTSTR* document, TABLEGRIDSTR* grid, int32_t row);
// A cell's rectangle (left, top, right, bottom); with inner, less its
// border lines (the right one only for the row's last cell, the bottom
// one only in the table's last row). 0 for a cell outside the grid.
int32_t txtGetCellRect(const DOCUMENTSTR* document, const TABLEGRIDSTR* grid, int32_t row, int32_t column,
                       int16_t rect[4], int32_t inner);
// Copies a text cell's margins into the insets of its store's area.
void txtSetCellStoreSize(TABLECELLSTR* cell);
// The table's width and the height of one of its rows; 0 for a row the
// table lacks.
int32_t txtTableRowExtent(DOCUMENTSTR* document, OBJECTSTR* table, int32_t row, int32_t* width, int32_t* height);

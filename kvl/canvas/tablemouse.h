// The mouse and the messages of a table being edited in a design view: the
// table tool's drag that makes a table, the table's own message handler
// (keys, commands, mouse moves, the button in the column-resize mode),
// cell ranges selected by dragging out of a cell, and column borders
// resized by dragging them, shown by XOR guide lines while the drag runs.
#pragma once

#include <cstdint>

#include "doc/tablegrid.h"
#include "win32/wintypes.h"

struct DOCUMENTSTR;
struct OBJECTSTR;
struct VIEWSTR;

// Tool modes of a view that the table uses: the text tool and the
// column-resize mode the pointer enters on a column border.
enum : int32_t { TBL_TOOL_TEXT = 1, TBL_TOOL_COLUMN_RESIZE = 2 };
// Undo kind of a column drag ("Edit Column Width") and the text the wait
// cursor shows while the cells are formatted again.
enum : int32_t { TBL_UNDO_COLUMN_WIDTH = 69, TBL_MSG_FORMATTING = 2255 };
// How close (device pixels) the pointer must come to a cell's edge.
constexpr int32_t TBL_BORDER_HOVER_PIXELS = 2;

// The table tool's release: a table on the drag's rectangle and page
// (rows and columns asked with the new-table dialog), linked to the page,
// laid out, selected with an undo step (kind 27, "New Object"), the text
// around it flowed again and the caret in its first cell. 1 when made; 0
// for a drag without width or height, or when cancelled.
int32_t txtCreateTableByDrag(DOCUMENTSTR* document, VIEWSTR* view);

// The table's message handler, asked before the view's own handling while
// the view's current object is a table and it has a current grid:
// 0x10000 plus a result when it took the message, else 0.
uint32_t txtTableMessage(DOCUMENTSTR* document, VIEWSTR* view, OBJECTSTR* table, uint32_t message, WPARAM wParam,
                         LPARAM lParam);
// A mouse move over the table at a device point of the view: extends a
// cell range while a drag runs in the text tool, tracks a column drag, and
// otherwise looks for a column border under the pointer. 1 when handled.
// While a drag runs and the pointer is outside the view, the view scrolls
// first (for a column drag only with idle: its message goes on to the
// view's own mouse move, which scrolls). idle: the move is the last one
// repeated by the idle procedure.
int32_t txtTableMouseMove(DOCUMENTSTR* document, VIEWSTR* view, OBJECTSTR* table, int32_t x, int32_t y,
                          uint32_t keys, int32_t idle = 0);
// The idle procedure's step for a table drag: while the button is down
// and the pointer rests outside the view, its last move is repeated (the
// view scrolls and the range or column guide follows the same window
// point). 1 when it ran; the idle procedure is then wanted again.
int32_t txtTableIdleDrag(VIEWSTR* view);

// Cell ranges by the mouse (x, y in design units of the page): a text
// selection in a cell becomes the range of that cell; the range's end
// follows the point (a cell joins once the point passes its middle, at
// most 600 units in), climbs out of a nested grid the point leaves, and
// returns to the text selection when the point is back in the anchor cell
// of a table's own grid. 1 when the range changed.
int32_t txtTextToCellSelection(DOCUMENTSTR* document, VIEWSTR* view, OBJECTSTR* table, int32_t x, int32_t y);
int32_t txtExtendCellSelection(DOCUMENTSTR* document, VIEWSTR* view, OBJECTSTR* table, int32_t x, int32_t y,
                               int32_t page);

// Column resizing, points in design units of the page. Hover: within
// TBL_BORDER_HOVER_PIXELS of a cell's left or right edge the view enters
// the column-resize mode (1), else it leaves it for the text tool (0).
int32_t txtColumnBorderHover(DOCUMENTSTR* document, VIEWSTR* view, OBJECTSTR* table, int32_t x, int32_t y,
                             int32_t page);
// The press in the column-resize mode: the border under the point, the
// rows that move with it and the limits of the drag; the guide is drawn.
// 1 when a drag began (0: no cell under the point, nothing to apply).
int32_t txtBeginColumnDrag(DOCUMENTSTR* document, VIEWSTR* view, OBJECTSTR* table, int32_t x, int32_t y,
                           int32_t page);
// A move of the drag: the guide follows x within the limits; with final
// the guide is only erased. 1.
int32_t txtTrackColumnDrag(DOCUMENTSTR* document, VIEWSTR* view, OBJECTSTR* table, int32_t x, int32_t final);
// The release: the guide erased, one undo step (kind 69), the widths
// applied and the cells formatted again. 1 when the widths changed; 0
// without a drag or when the undo step cannot be recorded (nothing
// changes then).
int32_t txtEndColumnDrag(DOCUMENTSTR* document, VIEWSTR* view, OBJECTSTR* table, int32_t x);

// The column drag running (for tests and the idle repeat): the grid, the
// border index, the affected rows, the limits and the current x.
struct TBLCOLUMNDRAG {
  int32_t running;
  VIEWSTR* view;
  TABLEGRIDSTR* grid;
  int32_t border, firstRow, lastRow;
  int32_t lowest, highest, x, referenceLeft;
  int32_t page;
  int32_t guideShown;
};
const TBLCOLUMNDRAG* txtColumnDragState();

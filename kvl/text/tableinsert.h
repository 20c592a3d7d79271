// Making tables: the grid of a new or nested table (asking rows, columns
// and margins with the new-table dialog), the table object, and the Insert
// Table command, which puts a table into the text at the caret (one anchor
// paragraph with one element a row) or nests one into the caret's cell.
// Also the routing of the table commands of a design view.
#pragma once

#include <cstdint>

#include "doc/tablegrid.h"
#include "win32/wintypes.h"

struct DOCUMENTSTR;
struct OBJECTSTR;
struct TEXTSTORESTR;
struct VIEWSTR;

// Menu commands of tables.
enum : int32_t {
  TBL_CMD_INSERT_TABLE = 590,
  TBL_CMD_INSERT_ROWS = 611,
  TBL_CMD_INSERT_COLUMNS = 612,
  TBL_CMD_TABLE_PROPERTIES = 617,
};

// The new-table dialog (2018): item 0 rows (at most maxRows), item 1
// columns, items 2 to 5 the margins left, right, top and bottom. OK is
// taken only while rows x columns is at most 2,700; more shows message
// 2197 and asks again. 1 confirmed, 0 cancelled.
int32_t txtNewTableDialog(VIEWSTR* view, int32_t* rows, int32_t* columns, int16_t margins[4], int32_t maxRows);
// The grid of a new table (owner kind 1) or of a nested one (kind 2):
// rows and columns below 1 are asked with the dialog (their negations
// proposed); a nested grid of 1 x 1 is refused. Cells of width / columns
// and rows 360 high from (left, top); out height receives the grid's
// height. The view's current cell becomes the first cell. Null when
// cancelled or refused.
TABLEGRIDSTR* txtCreateTableGrid(DOCUMENTSTR* document, VIEWSTR* view, int32_t ownerKind, void* owner, int32_t left,
                                 int32_t top, int32_t layoutEntry, int32_t rows, int32_t columns, int32_t width,
                                 int32_t* outHeight, int32_t noAreaLimit);
// A table object on the rectangle with its grid (rows 0 and columns 0
// propose 1 and 3 in the dialog); null when cancelled or out of memory.
OBJECTSTR* txtCreateTableObject(DOCUMENTSTR* document, VIEWSTR* view, const RECT* rect, int32_t page, int32_t margin,
                                int32_t* outRows, int32_t noAreaLimit, int32_t rows, int32_t columns);
// Inserts a table into the text of the view's store at the caret, in an
// anchor paragraph of its own; the caret goes into its first cell. The
// table object given (a pasted one) is used, else one is made asking the
// dialog (rows and columns as for txtCreateTableGrid). The table, or null
// with the text as it was.
OBJECTSTR* txtInsertInlineTable(TEXTSTORESTR* store, VIEWSTR* view, OBJECTSTR* table, int32_t rows, int32_t columns);
// The Insert Table command: inline at the caret of the main flow or a
// frame; in a cell, a nested grid of the cell (2 rows and 1 column
// proposed) that takes the cell's text into its first cell. 1 done.
int32_t txtInsertTableCommand(VIEWSTR* view, OBJECTSTR* table);
// Command 617: the properties of the table whose own grid is the view's
// current grid (objEditProperties, with its undo step); 1 when changed.
int32_t txtTablePropertiesCommand(VIEWSTR* view);
// Runs a table command of the view (590, 609-617); 0 for
// one it does not handle.
int32_t txtTableCommand(VIEWSTR* view, int32_t command);
// The view's route of the table commands 609 to 616: without a current
// grid 0; otherwise the table of the grid becomes the view's current
// object (the caller has left a whole-object selection first) and the
// command runs. 1, or 0 for a command it does not handle.
int32_t txtRouteTableCommand(VIEWSTR* view, int32_t command);

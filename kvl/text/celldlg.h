// The cell options of a cell range: the cells summarised for the cell
// dialog (widths, margins and the three option groups, mixed where the
// cells differ, and the largest width the row's room offers), the border
// lines of the range summarised as outer sides, one inner line and a
// shade, the cell dialog itself and the command that runs it.
#pragma once

#include <cstdint>

#include "doc/fmttables.h"
#include "doc/tablegrid.h"

struct DOCUMENTSTR;
struct OBJECTSTR;
struct VIEWSTR;

enum : int32_t { TBL_CMD_CELL_OPTIONS = 610, TBL_CMD_BORDERS = 521 };

// The border lines of a cell range: its outer sides (top of the first row,
// bottom of the last, left of the first column, right of the last; the
// sides' order of a cell border box) and its shade; collected once the
// dialog asks for them.
struct TBLRANGEBORDERS {
  BORDERLINESTR outer[4];
  SHADESTR shade;
  int32_t collected;
};

// Folds the cells first..last (the last row cut to the grid, the last
// column to each row) and those of grids nested in them into a summary:
// the first cell met is copied when *first is set (then cleared), the
// others mark the width, border index and margins 0x8000 and the option
// groups 0x10, 0x20, 0x40 with their mixed bits 0x4000, 0x2000, 0x1000
// where they differ. *inOutWidth enters as the width available to the
// range's rows and leaves as the smallest share of a selected cell in any
// row (a nested grid shares its holding cell's inner width). 1, or 0 when
// a nested grid cannot be walked.
int32_t txtSummariseCells(DOCUMENTSTR* document, TABLEGRIDSTR* grid, TABLECELLSTR* summary, int32_t firstRow,
                          int32_t firstColumn, int32_t lastRow, int32_t lastColumn, int32_t* inOutWidth,
                          int32_t* first);
// The range's border lines: outer[4] its outer sides, the lines between its
// rows and between its columns folded into innerHorizontal and
// innerVertical (which may be one record), the shade folded over its
// cells. Lines that differ are mixed (kind 3, colour 255, widths 0x8000);
// an inner line never met (one row or one column) is a reset line (kind
// none, widths 17, 33, 50). 1, or 0 for an empty range.
int32_t txtGetCellRangeBorders(DOCUMENTSTR* document, TABLEGRIDSTR* grid, BORDERLINESTR outer[4],
                               BORDERLINESTR* innerHorizontal, BORDERLINESTR* innerVertical, SHADESTR* shade,
                               int32_t firstRow, int32_t firstColumn, int32_t lastRow, int32_t lastColumn);
// The cell dialog (template 2015) on a summary: item 0 the width (at most
// largestWidth), items 1-4 the margins left, top, right, bottom, items 5-7
// the options 0x10 (width follows the text, which disables items 0 and
// 8), 0x20 and 0x40. Buttons 19, 20 and 21 open the border, shade and line
// dialogs on the range's borders, collected the first time. On OK the
// summary holds the values chosen (mixed where left mixed), borders the
// outer sides and shade with their collection mark and inner the inner
// line. 1 confirmed, 0 cancelled.
int32_t txtCellDialog(VIEWSTR* view, TABLEGRIDSTR* grid, TABLECELLSTR* summary, TBLRANGEBORDERS* borders,
                      BORDERLINESTR* inner, int32_t largestWidth);
// Command 610: the cell dialog on the view's selected cells; on OK one
// undo step (kind 43, "Edit Cells"), the options and, when the dialog
// collected them, the borders and shade applied to the range, the table
// laid out again and its cells formatted. 1 when the cells changed.
int32_t txtCellPropertiesCommand(VIEWSTR* view, OBJECTSTR* table);
// The Borders command on the view's selected cells: the four-side border
// dialog on the range's outer sides; on OK one undo step (kind 43), the
// outer sides and the shade given to the range (the lines inside it stay
// as they are, the facing sides of the cells around it follow) and the
// table laid out again. 1 when the cells changed.
int32_t txtCellBordersCommand(VIEWSTR* view);

// The table dialog (template 2053) of a table object, as its properties
// (the object's undo step is recorded by the caller): item 0 and 1 the
// content's place in the design area of its page (an inline table's is
// shown, not changed), 2 and 3 the content's width and height, 4 to 7 the
// margins left, right, top, bottom, 8 the text wrap, 19 Tab in the last
// cell adds a row; buttons 19, 20 and 21 edit the borders, shade and inner
// line of all its cells. A free table whose content would pass the area's
// right, or its bottom when not at the area's top, shows message 2214 and
// the dialog is asked again. Without show, outside the text tools, the
// caret enters the table instead. 1 when the table changed.
int32_t txtTablePropertiesDialog(DOCUMENTSTR* document, VIEWSTR* view, OBJECTSTR* table, int32_t show);

// Putting the caret into a text: activating a store for a view, setting
// the two selection ends, entering a text frame's or a table's text, and
// moving the caret from cell to cell of a table.
#pragma once

#include <cstdint>

#include "doc/tablegrid.h"
#include "doc/textstore.h"

struct DOCUMENTSTR;
struct OBJECTSTR;
struct VIEWSTR;

// Cell and frame move kinds: the direction the caret came from or goes to.
enum : int32_t {
  TXTDIR_NONE = 0,
  TXTDIR_UP = 1,
  TXTDIR_DOWN = 2,
  TXTDIR_LEFT = 3,
  TXTDIR_RIGHT = 4,
  TXTDIR_NEXT = 5,  // Tab
  TXTDIR_PREV = 6,  // Shift+Tab
};

// Makes a store the view's current editing store: the caret end is
// cleared and stands in the store's first paragraph with no goal height,
// nothing is selected, the store's owner becomes the view's current object
// and, for a cell store, the view's current grid and cell become the
// cell's. 0 without a store or view.
int32_t txtActivateStore(TEXTSTORESTR* store, VIEWSTR* view);
// Marks a master-page frame's store (flag 0x400). A frame whose page lies
// outside the document, or whose page has another page format than the
// store's, moves to the first page of the store's format, and every layout
// entry of the store takes that page as its number.
void txtAttachMasterStore(TEXTSTORESTR* store, OBJECTSTR* frame);
// Finds where a selection end (SELEND_CARET or SELEND_ANCHOR) stands in
// its line, laying the store out up to it first when needed; its x, or 0
// when it cannot be found.
int32_t txtLocateSelectionEnd(TEXTSTORESTR* store, VIEWSTR* view, int32_t end);
// Activates the store and sets both ends; with flag the view's selection
// mode becomes 1 when the ends differ and 0 otherwise. Both ends are
// located. 0 when the store cannot be activated.
int32_t txtSetSelection(TEXTSTORESTR* store, VIEWSTR* view, const TEXTPOSSTR* caret, const TEXTPOSSTR* anchor,
                        int32_t flag);
// The caret after moving into a frame or cell store in a direction: Tab
// and Shift+Tab select the whole text, up and left put the caret at its
// end, every other direction at its start.
int32_t txtPlaceCaretForMove(TEXTSTORESTR* store, VIEWSTR* view, int32_t direction);
// Enters a text frame's story by a direction code (as txtPlaceCaretForMove).
int32_t txtFrameEnterText(VIEWSTR* view, OBJECTSTR* frame, int32_t position);

// The cell whose content is the given store or grid (row-major search),
// with its row and column; null when none holds it.
TABLECELLSTR* txtFindCell(TABLEGRIDSTR* grid, const void* content, int32_t* row, int32_t* column);
// The table object above a grid, climbing through nested grids; null when
// the chain does not end at a table within OBJ_MAX_GRID_NESTING grids (the
// deepest nesting the reader accepts).
OBJECTSTR* txtTableOwnerObject(TABLEGRIDSTR* grid);
// The table object of a cell's text store; null for a store of another
// kind or one that no cell of its grid holds.
OBJECTSTR* txtCellStoreTable(TEXTSTORESTR* store);
// The store that holds the table of a cell's text store (the text an
// inline table stands in); null for a free table or a store of another
// kind.
TEXTSTORESTR* txtCellStoreHolder(TEXTSTORESTR* store);
// A new cell: zeroed, then the width, content height, the four margins
// (left, top, right, bottom; 60 each without margins) and the paragraph
// format given to its text when that is made.
void txtInitCell(TABLECELLSTR* cell, int32_t width, int32_t height, const int16_t* margins, int32_t paragraphFormat);
// The table object an anchor paragraph stands for (its first element,
// resolved through the document's object table); null for a paragraph
// that anchors no table.
struct PARAGRAPHSTR;
OBJECTSTR* txtParagraphTable(const DOCUMENTSTR* document, const PARAGRAPHSTR* paragraph);
// The outermost object that contains an object: while the object lies
// inline in the text of a frame or a table's cell, it climbs to that
// frame or table; an object that is not inline, or whose text is the
// main flow, is itself the answer.
OBJECTSTR* txtOutermostContainer(OBJECTSTR* object);
// A cell's text store, made in the cell's inner rectangle on first use;
// null for a cell that holds a nested grid, a cell outside the grid, or
// when memory runs out.
TEXTSTORESTR* txtGetCellStore(DOCUMENTSTR* document, VIEWSTR* view, TABLEGRIDSTR* grid, int32_t row,
                              int32_t column);
// One step from a cell in a direction; the column is clamped to the row's
// last cell after every step. 1 moved, 0 at the grid's edge (the cell is
// then left as it was).
int32_t txtStepCell(const TABLEGRIDSTR* grid, int32_t kind, int32_t noWrap, int32_t* row, int32_t* column);

struct TXTCELLMOVE {
  DOCUMENTSTR* document;
  VIEWSTR* view;
  TABLEGRIDSTR* grid;
  int32_t row, column;
  int32_t kind;  // TXTDIR_*
};
// Puts the caret into a cell: nested grids are entered (from the cell the
// kind comes from), covered cells stepped over in the move's direction;
// the caret is placed as by txtPlaceCaretForMove. 1, or 0 when no cell
// with a text can be reached.
int32_t txtTableMoveToCell(const TXTCELLMOVE* move);
// The cell of a grid under a point of a page: the row from the hint in
// *row on (a table that goes on in another column: the block nearer the
// point), the first uncovered cell whose right edge lies beyond x (the
// row's last cell when none does); with descend, a cell holding a nested
// grid is searched in turn. The grid of the hit, with its row and column,
// or null.
TABLEGRIDSTR* txtHitTestCell(TABLEGRIDSTR* grid, int32_t x, int32_t y, int32_t page, int32_t* row, int32_t* column,
                             int32_t descend);
// The text store of the cell under a point of a table (made on first use);
// the cell becomes the view's current grid cell. Null when there is none.
TEXTSTORESTR* txtEnterCellAtPoint(DOCUMENTSTR* document, VIEWSTR* view, OBJECTSTR* table, int32_t rowHint, int32_t x,
                                  int32_t y, int32_t page);
// Enters a table at a row: its first cell, or its last cell for kind 3
// (left).
int32_t txtTableEnter(VIEWSTR* view, OBJECTSTR* table, int32_t row, int32_t kind);

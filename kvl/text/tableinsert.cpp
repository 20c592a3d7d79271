// Making tables and inserting them into text.
#include "text/tableinsert.h"
#include "text/tablecmds.h"

#include <algorithm>
#include <cstring>

#include "doc/canvasservices.h"
#include "doc/document.h"
#include "doc/fmtservices.h"
#include "doc/fmttables.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/services.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "gxmemman/pool.h"
#include "gxwin/gxwin.h"
#include "text/celldlg.h"
#include "text/layout.h"
#include "text/tableformat.h"
#include "text/tablegrid.h"
#include "text/tablelayout.h"
#include "text/tablestruct.h"
#include "text/textedit.h"
#include "text/textenter.h"
#include "text/textstore.h"

namespace {

constexpr uint32_t kNewTableDialog = 2018;
constexpr uint32_t kErrorTitle = 2257;
constexpr int32_t kUndoInsertObject = 49;
constexpr int32_t kUndoInsertTable = 77;
constexpr int16_t kDefaultMargin = 50;
// Tries of the new-table dialog while its answer holds too many cells.
constexpr int32_t kDialogTries = 16;

void ErrorBox(VIEWSTR* view, uint32_t textId) {
  gxMessageBoxHelp(view ? view->window : nullptr, GXMAKEINTRESOURCE(textId), GXMAKEINTRESOURCE(kErrorTitle),
                   0x10 /* OK, stop icon */, 0);
}

// Saturates where a plain cast would wrap: 40000 becomes 32767.
int16_t Clamp16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, -0x8000, 0x7FFF)); }

}  // namespace

// The answers are written back only when OK is accepted, so after a cancel the caller still has
// its own values. Each retry builds the items again from the values first proposed, and after
// kDialogTries rejected answers the function returns 0 as for a cancel.
int32_t txtNewTableDialog(VIEWSTR* view, int32_t* rows, int32_t* columns, int16_t margins[4], int32_t maxRows) {
  if (!rows || !columns || !margins) return 0;
  for (int32_t attempt = 0; attempt < kDialogTries; ++attempt) {
    GXGENDIALOGSTR items[6] = {};
    items[0].value = *rows;
    items[0].lower = 1;
    items[0].upper = std::max(1, maxRows);
    items[1].value = *columns;
    items[1].lower = 1;
    items[1].upper = TBL_MAX_CELLS;
    // Items 2 to 5: left, right, top, bottom.
    const int32_t order[4] = {0, 2, 1, 3};
    for (int32_t k = 0; k < 4; ++k) {
      // The margins array runs left, top, right, bottom, while the dialog shows left, right, top,
      // bottom. Item 3 (right) therefore maps to margins[2] and item 4 (top) to margins[1]; the
      // same table is used to read the answers back.
      items[2 + k].value = margins[order[k]];
      items[2 + k].lower = 0;
      items[2 + k].upper = 0x7FFF;
    }
    if (!gxGenDialogBox(gxGetAppRes(), kNewTableDialog, view ? view->window : nullptr, nullptr, items, 6, 0))
      return 0;
    // 64-bit values keep the product below from overflowing. With the limit of 2,700 cells, 100
    // rows of 30 columns give 3,000 and the dialog is shown again, while 90 by 30 just fits.
    const int64_t r = items[0].value, c = items[1].value;
    if (r < 1 || c < 1 || r > std::max(1, maxRows)) return 0;
    if (r * c > TBL_MAX_CELLS) {
      ErrorBox(view, TBL_MSG_TOO_MANY_CELLS);
      continue;
    }
    *rows = static_cast<int32_t>(r);
    *columns = static_cast<int32_t>(c);
    for (int32_t k = 0; k < 4; ++k) margins[order[k]] = Clamp16(std::clamp<int64_t>(items[2 + k].value, 0, 0x7FFF));
    return 1;
  }
  return 0;
}

TABLEGRIDSTR* txtCreateTableGrid(DOCUMENTSTR* d, VIEWSTR* view, int32_t ownerKind, void* owner, int32_t left,
                                 int32_t top, int32_t layoutEntry, int32_t rows, int32_t columns, int32_t width,
                                 int32_t* outHeight, int32_t noAreaLimit) {
  if (!d || !owner) return nullptr;
  // 1. The dialog's row limit.
  int32_t limit = TBL_MAX_ROWS;
  // The limit is the number of new rows that fit between top and the lower margin of the main
  // text's first layout entry, and at least 1. With a usable bottom of 15000 and a top of 1440,
  // 13560 / 360 gives 37. It bounds only the dialog; counts passed in directly meet just the fixed
  // limits further down.
  if (!noAreaLimit) {
    const TEXTSTORESTR* main = d->mainText;
    int32_t bottom = 0x7FFF;
    if (main && main->layout && main->entryCount > 0) bottom = main->layout[0].bottom - main->layout[0].marginBottom;
    limit = std::max(1, (bottom - top) / TBL_NEW_ROW_HEIGHT);
  }
  int16_t margins[4] = {kDefaultMargin, kDefaultMargin, kDefaultMargin, kDefaultMargin};
  // 3. Rows or columns below 1 are asked, their negations proposed.
  if (rows < 1 || columns < 1) {
    // Callers ask for the dialog by passing negated proposals: -2 and -1 show 2 rows and 1 column.
    rows = std::max(1, -rows);
    columns = std::max(1, -columns);
    if (!txtNewTableDialog(view, &rows, &columns, margins, limit)) return nullptr;
  }
  // 4. A nested grid of one cell would only repeat its parent cell.
  if (ownerKind == TG_OWNER_GRID && rows == 1 && columns == 1) return nullptr;
  // Counts passed in directly have not been through the dialog, so the limits are tested here for
  // both cases. The product is formed in 64 bits first, which makes the plain rows * columns of
  // the allocation safe to compute.
  if (int64_t{rows} * columns > TBL_MAX_CELLS || rows > TBL_MAX_ROWS) return nullptr;
  // 5.
  TABLEGRIDSTR* g = txtAllocTableGrid(d, rows, rows * columns);
  if (!g) return nullptr;
  d->modified = 1;
  g->ownerKind = ownerKind;
  g->owner = owner;
  g->left = left;
  g->width = width;
  // 7. Rows of 360 and cells of width / columns.
  const int32_t columnWidth = std::max(1, width / columns);
  // The counts must be set before docLinkTableRows, which derives each row's first cell from them,
  // and the loop after it relies on those pointers. The division drops its remainder: a width of
  // 1000 in 3 columns gives cells of 333 and leaves 1 unused.
  for (int32_t i = 0; i < rows; ++i) g->rowArray[i].cellCount = static_cast<int16_t>(columns);
  docLinkTableRows(g);
  for (int32_t i = 0; i < rows; ++i) {
    TABLEROWSTR& row = g->rowArray[i];
    // Tops follow from the fixed row height: with a top of 1000 the third row starts at 1720. The
    // sum is made in 64 bits and then limited to the 16-bit field.
    row.top = Clamp16(int64_t{top} + int64_t{TBL_NEW_ROW_HEIGHT} * i);
    row.left = Clamp16(left);
    row.height = row.minHeight = TBL_NEW_ROW_HEIGHT;
    row.layoutEntry = Clamp16(layoutEntry);
    for (int32_t j = 0; j < columns; ++j) {
      TABLECELLSTR& cell = row.firstCell[j];
      txtInitCell(&cell, columnWidth, TBL_NEW_ROW_HEIGHT, margins, 0);
      cell.x = Clamp16(int64_t{left} + int64_t{columnWidth} * j);
    }
  }
  if (ownerKind == TG_OWNER_GRID) txtMarkGridChanged(g);
  // A table's own grid starts from the four sides of the program-wide
  // default border, unless that was never given values (kind, colour and
  // first width zero on every side); a nested grid, and that case, from
  // the reset border (no lines). Between the cells a thin line spec of
  // kind none; the default shade everywhere.
  BORDERLINESTR outer[4];
  winInitLineSpecs(outer, 4);
  const CELLBORDERSTR* defaults = objDefaultBoxBorder();
  if (ownerKind != TG_OWNER_GRID && defaults) {
    bool given = false;
    for (const BORDERLINESTR& side : defaults->sides) given |= side.kind || side.color || side.width[0];
    if (given)
      for (int32_t k = 0; k < 4; ++k) outer[k] = defaults->sides[k];
  }
  BORDERLINESTR inner{0, 0, {8, 33, 50}};
  SHADESTR shade = defaults ? defaults->shade : SHADESTR{};
  // The formatting call takes its document from a view. Without a view, or with one that shows
  // another document, a temporary view that carries only the document stands in for the length of
  // the call.
  VIEWSTR viewOfDocument{};
  viewOfDocument.document = d;
  if (!txtApplyCellRangeFormats(view && view->document == d ? view : &viewOfDocument, g, nullptr, outer, &inner,
                                &inner, &shade, 0, 0, rows - 1, columns - 1)) {
    // Only the grid is released. The owner was never pointed at it, since linking the grid into
    // its owner is left to the caller after success.
    txtFreeTableGrid(g);
    return nullptr;
  }
  // 9.
  if (outHeight) *outHeight = rows * TBL_NEW_ROW_HEIGHT;
  // The view's current cell moves only once the grid is complete, so a cancelled or failed
  // creation leaves the view as it was.
  if (view) {
    view->cellGrid = g;
    view->cellRows = view->cellEndRow = 0;
    view->cellColumns = view->cellEndColumn = 0;
  }
  return g;
}

// The object is allocated before the grid because the grid stores it as its owner. The page
// argument does not go into the object, whose page is -1; it becomes the layout entry of the
// grid's rows.
OBJECTSTR* txtCreateTableObject(DOCUMENTSTR* d, VIEWSTR* view, const RECT* rect, int32_t page, int32_t margin,
                                int32_t* outRows, int32_t noAreaLimit, int32_t rows, int32_t columns) {
  if (!d || !rect) return nullptr;
  auto* t = static_cast<TABLEOBJSTR*>(vpAlloc(d->pools[0], sizeof(TABLEOBJSTR)));
  if (!t) return nullptr;
  std::memset(static_cast<void*>(t), 0, sizeof(TABLEOBJSTR));
  t->type = OBJ_TABLE;
  t->page = -1;
  t->x = rect->left;
  t->y = rect->top;
  t->width = rect->right - rect->left;
  t->height = rect->bottom - rect->top;
  t->marginLeft = t->marginTop = t->marginRight = t->marginBottom = Clamp16(margin);
  // 2. Rows 0 and columns 0 propose 1 and 3.
  if (rows == 0) rows = -1;
  // A negative count makes txtCreateTableGrid open the dialog with its positive value as the
  // proposal.
  if (columns == 0) columns = -3;
  int32_t height = 0;
  TABLEGRIDSTR* g = txtCreateTableGrid(d, view, TG_OWNER_TABLE, t, rect->left, rect->top, page, rows, columns,
                                       rect->right - rect->left, &height, noAreaLimit);
  if (!g) {
    // txtCreateTableGrid has already released its own memory when it answers null, so the bare
    // object is all that is left to free.
    vmFree(t);
    return nullptr;
  }
  // 3.
  if (view) {
    t->design = view->design;
    t->block = view->block;
    t->layout = view->layout;
  } else {
    t->design = t->block = -1;
  }
  t->fieldNumber = 0;
  t->grid = g;
  // The height taken from the rectangle is replaced by what the rows need: 3 rows with margins of
  // 50 give 50 + 1080 + 50 = 1180.
  t->height = t->marginTop + height + t->marginBottom;
  if (outRows) *outRows = g->rows;
  return t;
}

OBJECTSTR* txtInsertInlineTable(TEXTSTORESTR* store, VIEWSTR* view, OBJECTSTR* given, int32_t rows, int32_t columns) {
  if (!store || !view || !store->document) return nullptr;
  DOCUMENTSTR* d = store->document;
  // This copy serves only to measure the line. The caret is read again after the selection has
  // been deleted.
  const TEXTPOSSTR caret = view->selEnds[SELEND_CARET].position;
  PARAGRAPHSTR* at = caret.paragraph;
  if (!at) return nullptr;
  // 1. The caret's line piece gives the width of the free stretch.
  RECT rect{0, 0, 0, 0};
  if (at->runs && caret.line < at->runCount) {
    const TEXTRUNSTR& r = at->runs[caret.line];
    rect = RECT{r.left, r.top, r.right, r.top + r.height};
  }
  // Without a usable line piece, the width comes from the store's first layout entry less its side
  // margins, and is at least 1 so that the columns get a width.
  if (rect.right <= rect.left && store->layout && store->entryCount > 0) {
    const LAYOUTENTRYSTR& e = store->layout[0];
    rect.right = std::max<int32_t>(1, e.width - e.marginLeft - e.marginRight);
  }
  // 2.
  OBJECTSTR* table = given;
  if (table) {
    table->marginLeft = table->marginTop = table->marginRight = table->marginBottom = 0;
  } else {
    table = txtCreateTableObject(d, view, &rect, 0, 0, nullptr, 1, rows, columns);
    if (!table) return nullptr;
  }
  auto* t = static_cast<TABLEOBJSTR*>(table);
  // Ownership differs by origin: a table made here is freed with its grids, while one that was
  // passed in stays with the caller. The grids go first because they are reached through the
  // object.
  auto fail = [&]() -> OBJECTSTR* {
    if (!given) {
      txtFreeTableGrids(table);
      vmFree(table);
    }
    return nullptr;
  };
  if (!t->grid || t->grid->rows <= 0 || t->grid->rows > TBL_MAX_ROWS) return fail();
  t->grid->rowArray[0].left = 0;
  // The anchor paragraph holds one element for each row, so this count sets both its length and
  // its number of elements.
  const uint32_t n = static_cast<uint32_t>(t->grid->rows);
  // 3. The anchor paragraph, the caret's paragraph split at the caret.
  PARAGRAPHSTR* anchor = docNewParagraph(d, n * TC_OBJECT_UNITS, n);
  if (!anchor) return fail();
  table->holdingParagraph = anchor;
  // The anchor is emptied before it is freed so that freeing it leaves the
  // table to this function.
  auto dropAnchor = [&]() -> OBJECTSTR* {
    docSetParaLength(anchor, 0);
    anchor->flags &= static_cast<uint16_t>(~(PF_TABLE | PF_OBJECTS));
    docFreeParagraph(d, anchor, 0);
    table->holdingParagraph = nullptr;
    return fail();
  };
  // The anchor is built completely before the undo step opens and the text is touched, so running
  // out of memory up to here leaves the text unchanged.
  if (!txtBuildTableRowAnchors(d, table)) return dropAnchor();
  gxClearUndo(nullptr);
  // The undo step must be open before the selected text is deleted, so that the deletion belongs
  // to it.
  docBeginTextUndo(store, view, kUndoInsertObject);
  if (view->selectionMode == 1) txtDeleteSelectedText(view);
  // Deleting the selection can move the caret to another paragraph, so the position must be
  // fetched anew.
  TEXTPOSSTR pos = view->selEnds[SELEND_CARET].position;
  if (!pos.paragraph || !txtSplitParagraph(store, &pos, 0) || !pos.paragraph->previous) return dropAnchor();
  // After the split, the position lies in the second half and its predecessor is the first half.
  // The anchor goes in between, taking the first half's paragraph format and its flags except the
  // bits of 0x0011.
  PARAGRAPHSTR* first = pos.paragraph->previous;
  anchor->flags = static_cast<uint16_t>((first->flags & ~0x0011u) | anchor->flags | PF_TABLE | PF_NEW_MARKS);
  anchor->paraFormat = first->paraFormat;
  if (!txtInsertParagraphs(store, first, anchor)) return dropAnchor();
  table->flags = (table->flags & ~static_cast<uint32_t>(OF_WRAP_MASK)) | OF_INLINE;
  table->holdingStore = store;
  table->page = -1;
  // 4. The cells' text laid out, the caret into row 0, and the empty
  // neighbours of the anchor absorbed (a neighbouring table joins it).
  txtReformatObject(view, table, 1);
  txtJoinParagraphs(store, anchor, TXTJOIN_TABLES, nullptr);
  // Goes through the table's holding paragraph and not through anchor, because the join just made
  // may have merged the anchor into another paragraph.
  if (PARAGRAPHSTR* before = table->holdingParagraph ? table->holdingParagraph->previous : nullptr)
    txtJoinParagraphs(store, before, TXTJOIN_TABLES, nullptr);
  txtInvalidateFrom(store, nullptr, 0);
  // The store is laid out in full before the caret enters the table, so that entering works on
  // current positions.
  txtFormatStoreFully(store, view, 1);
  view->currentObject = table;
  txtTableEnter(view, table, 0, TXTDIR_NONE);
  return table;
}

int32_t txtInsertTableCommand(VIEWSTR* view, OBJECTSTR* table) {
  if (!view || !view->document || !view->editStore) return 0;
  DOCUMENTSTR* d = view->document;
  TEXTSTORESTR* store = view->editStore;
  // Text outside cells takes the inline path. Counts of 0 and 0 reach txtCreateTableObject, which
  // proposes 1 row and 3 columns.
  if ((store->flags & TS_KIND) != TS_KIND_CELL) return txtInsertInlineTable(store, view, table, 0, 0) ? 1 : 0;
  // A nested table in the caret's cell.
  auto* grid = static_cast<TABLEGRIDSTR*>(store->owner);
  OBJECTSTR* outer = txtTableOwnerObject(grid);
  if (!outer) return 0;
  if (!view->currentObject) view->currentObject = outer;
  // The undo copies have to be taken while the cell still holds its text, before anything in the
  // grid changes.
  if (!docUndoObjectCopies(view, kUndoInsertTable)) return 0;
  if (table) return 0;  // a pasted table does not go into a cell
  // The store knows its grid but not its cell, so the cell is found by comparing content pointers.
  // Setting row also ends the outer loop; -1 afterwards means the store is in no cell of this
  // grid.
  int32_t row = -1, column = -1;
  for (int32_t r = 0; grid->rowArray && r < grid->rows && row < 0; ++r)
    for (int32_t c = 0; c < grid->rowArray[r].cellCount; ++c)
      if (grid->rowArray[r].firstCell[c].content == store) {
        row = r;
        column = c;
        break;
      }
  if (row < 0) return 0;
  int16_t inner[4];
  // The inner rectangle gives the nested grid its left, top and width. It must be read before the
  // cell's margins are set to 0 below.
  if (!txtGetCellRect(d, grid, row, column, inner, 1)) return 0;
  TABLEROWSTR& r = grid->rowArray[row];
  int32_t height = 0;
  // The owner of the nested grid is the grid around it, not the cell. Until this call succeeds the
  // cell is untouched, so cancelling the dialog leaves its text in place.
  TABLEGRIDSTR* nested = txtCreateTableGrid(d, view, TG_OWNER_GRID, grid, inner[0], inner[1], r.layoutEntry, -2, -1,
                                            inner[2] - inner[0], &height, 0);
  if (!nested) return 0;
  TABLECELLSTR& cell = r.firstCell[column];
  // The text store drops out of the cell here without being freed; the local pointer store carries
  // it over to the nested grid.
  cell.content = nested;
  cell.flags = static_cast<uint16_t>((cell.flags & ~TCF_KIND) | TCF_GRID);
  cell.contentHeight = Clamp16(height);
  // The nested cells have margins of their own, so those of the surrounding cell would add to
  // them.
  for (int16_t& m : cell.margins) m = 0;
  // The cell's text goes into the nested grid's first cell.
  TABLECELLSTR& first = nested->cellArray[0];
  // The store is moved, not copied. It must belong to exactly one cell, or freeing the table would
  // release it twice.
  first.content = store;
  first.flags = static_cast<uint16_t>((first.flags & ~TCF_KIND) | TCF_STORE);
  // The owner has to follow the move, since the grid of a cell's text is found through it, as at
  // the start of this function.
  store->owner = nested;
  if (store->layout && store->entryCount > 0) {
    int16_t box[4];
    if (txtGetCellRect(d, nested, 0, 0, box, 1)) {
      // Fits the text's layout entry to its new cell. The width is that of the cell's inner box,
      // and the right edge is counted from the origin after txtStoreOrigin: a box from 200 to 1700
      // with x still 200 gives width 1500 and right 1700.
      LAYOUTENTRYSTR& e = store->layout[0];
      int32_t x = box[0], y = box[1];
      txtStoreOrigin(store, &x, &y);
      e.left = Clamp16(x);
      e.top = Clamp16(y);
      e.right = Clamp16(int64_t{x} + box[2] - box[0]);
      e.width = Clamp16(box[2] - box[0]);
      e.number = Clamp16(txtGridEntryPage(nested, r.layoutEntry));
    }
    txtSetCellStoreSize(&first);
  }
  txtInvalidateFrom(store, nullptr, 0);
  // The outermost table is laid out again, not just the nested grid, because the cell's content
  // now has a different height.
  txtRelayoutTable(d, outer, -1);
  view->cellGrid = nested;
  view->cellRows = view->cellEndRow = 0;
  view->cellColumns = view->cellEndColumn = 0;
  return 1;
}

int32_t txtTablePropertiesCommand(VIEWSTR* view) {
  auto* grid = view ? static_cast<TABLEGRIDSTR*>(view->cellGrid) : nullptr;
  // Only a table's own grid has an object as its owner. For a nested grid the owner is another
  // grid, and the cast below would treat it as an object.
  if (!grid || grid->ownerKind != TG_OWNER_TABLE || !grid->owner || !view->document) return 0;
  return viaCanvas::objEditProperties(view->document, view, static_cast<OBJECTSTR*>(grid->owner), 0, 1);
}

int32_t txtRouteTableCommand(VIEWSTR* view, int32_t command) {
  auto* grid = view ? static_cast<TABLEGRIDSTR*>(view->cellGrid) : nullptr;
  // For a nested grid this yields the table object around it, so the commands find the whole table
  // as current object while cellGrid still names the nested grid.
  OBJECTSTR* table = txtTableOwnerObject(grid);
  if (!grid || !table) return 0;
  if (view->currentObject != table) view->currentObject = table;
  return txtTableCommand(view, command);
}

// The answer 1 means that the command is known, not that it changed something: the results of the
// commands are dropped, so a cancelled dialog also gives 1.
int32_t txtTableCommand(VIEWSTR* view, int32_t command) {
  switch (command) {
    case TBL_CMD_INSERT_TABLE: txtInsertTableCommand(view, nullptr); return 1;
    case TBL_CMD_INSERT_ROWS: txtInsertRowsCommand(view); return 1;
    case TBL_CMD_INSERT_COLUMNS: txtInsertColumnsCommand(view); return 1;
    case TBL_CMD_ROW_OPTIONS: txtRowPropertiesCommand(view); return 1;
    case TBL_CMD_CELL_OPTIONS: txtCellPropertiesCommand(view, nullptr); return 1;
    case TBL_CMD_TABLE_PROPERTIES: txtTablePropertiesCommand(view); return 1;
    case TBL_CMD_DELETE_CELLS: docDeleteCells(view); return 1;
    case TBL_CMD_SELECT_TABLE: txtSelectTable(view); return 1;
    case TBL_CMD_SELECT_ROWS: txtSelectRows(view); return 1;
    case TBL_CMD_SELECT_COLUMNS: txtSelectColumns(view); return 1;
    default: return 0;
  }
}

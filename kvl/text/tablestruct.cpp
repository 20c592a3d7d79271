// Structure operations of tables. Every change builds the new row and
// cell arrays completely before it swaps them in, so that a failed
// allocation leaves the grid as it was; after the swap every row is
// pointed at its first cell again.
#include "text/tablestruct.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "doc/canvasservices.h"
#include "doc/document.h"
#include "doc/fmtservices.h"
#include "doc/inlineplace.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/services.h"
#include "doc/tableinvert.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "gxmemman/pool.h"
#include "gxwin/gxwin.h"
#include "text/layout.h"
#include "text/tablegrid.h"
#include "text/tablelayout.h"
#include "text/textedit.h"
#include "text/textenter.h"
#include "text/textstore.h"

namespace {

constexpr uint32_t kErrorTitle = 2257;
constexpr uint32_t kInsertRowsDialog = 2057;
constexpr uint32_t kInsertColumnsDialog = 2054;
constexpr int32_t kUndoInsertRows = 45;
constexpr int32_t kUndoInsertColumns = 47;
// Object flag of a table: Tab in the last cell adds no row.
constexpr uint32_t kTableNoTabRow = 0x8000;

void ErrorBox(VIEWSTR* view, uint32_t textId) {
  gxMessageBoxHelp(view ? view->window : nullptr, GXMAKEINTRESOURCE(textId), GXMAKEINTRESOURCE(kErrorTitle),
                   0x10 /* OK, stop icon */, 0);
}

bool RowOk(const TABLEGRIDSTR* g, int32_t r) {
  if (!g || !g->rowArray || r < 0 || r >= g->rows) return false;
  const TABLEROWSTR& row = g->rowArray[r];
  return row.cellCount > 0 && row.firstCell;
}

bool GridOk(const TABLEGRIDSTR* g) {
  if (!g || g->rows <= 0 || !g->rowArray || !g->cellArray) return false;
  for (int32_t r = 0; r < g->rows; ++r)
    if (!RowOk(g, r)) return false;
  return true;
}

DOCUMENTSTR* DocumentOf(VIEWSTR* view, OBJECTSTR* table) {
  if (view && view->document) return view->document;
  if (table && table->holdingStore) return table->holdingStore->document;
  return nullptr;
}

// The new arrays of a grid, filled row by row.
struct NewArrays {
  TABLEROWSTR* rows = nullptr;
  TABLECELLSTR* cells = nullptr;
  int32_t rowCount = 0, cellCount = 0;
  int32_t rowAt = 0, cellAt = 0;
  bool Allocate(DOCUMENTSTR* d, int64_t nRows, int64_t nCells) {
    if (nRows <= 0 || nCells <= 0 || nRows > 0x7FFF || nCells > 0x7FFFFF) return false;
    GXPOOL* pool = txtDocPool(d);
    if (!pool) return false;
    rows = static_cast<TABLEROWSTR*>(vpAlloc(pool, static_cast<uint32_t>(nRows * sizeof(TABLEROWSTR))));
    cells = static_cast<TABLECELLSTR*>(vpAlloc(pool, static_cast<uint32_t>(nCells * sizeof(TABLECELLSTR))));
    if (!rows || !cells) {
      Release();
      return false;
    }
    rowCount = static_cast<int32_t>(nRows);
    cellCount = static_cast<int32_t>(nCells);
    return true;
  }
  void Release() {
    vmFree(rows);
    vmFree(cells);
    rows = nullptr;
    cells = nullptr;
  }
  TABLEROWSTR& AddRow(const TABLEROWSTR& row) {
    rows[rowAt] = row;
    rows[rowAt].cellCount = 0;
    rows[rowAt].firstCell = cells + cellAt;
    return rows[rowAt++];
  }
  void AddCell(TABLEROWSTR& row, const TABLECELLSTR& cell) {
    cells[cellAt++] = cell;
    ++row.cellCount;
  }
  // Puts the arrays into the grid, freeing the old ones.
  void SwapInto(TABLEGRIDSTR* g) {
    vmFree(g->rowArray);
    vmFree(g->cellArray);
    g->rowArray = rows;
    g->cellArray = cells;
    g->rows = rowAt;
    g->cells = cellAt;
    rows = nullptr;
    cells = nullptr;
    docLinkTableRows(g);
  }
};

// The anchor paragraph of an inline table after count rows went in at row
// at: their elements are put in and the elements below renumbered; the
// elements above stay. When the paragraph does not hold one element per
// old row of the table, every element is written again.
int32_t InsertRowAnchors(DOCUMENTSTR* d, OBJECTSTR* table, int32_t at, int32_t count) {
  PARAGRAPHSTR* p = table->holdingParagraph;
  TABLEGRIDSTR* grid = static_cast<TABLEOBJSTR*>(table)->grid;
  const int64_t oldRows = int64_t{grid->rows} - count;
  const uint32_t length = static_cast<uint32_t>(grid->rows) * TC_OBJECT_UNITS;
  if (!p || !p->text || oldRows <= 0 || at < 0 || at > oldRows || p->length != oldRows * TC_OBJECT_UNITS ||
      p->text[0] != TC_OBJECT || length > 0xFFFF || objInlineObject(d, p->text) != table)
    return txtBuildTableRowAnchors(d, table);
  const uint32_t handle = uint32_t{p->text[3]} | (uint32_t{p->text[4]} << 16);
  if (!handle || !docSetParaLength(p, length)) return txtBuildTableRowAnchors(d, table);
  GXCHAR* text = p->text;
  const size_t from = static_cast<size_t>(at) * TC_OBJECT_UNITS;
  std::memmove(text + from + static_cast<size_t>(count) * TC_OBJECT_UNITS, text + from,
               static_cast<size_t>(oldRows - at) * TC_OBJECT_UNITS * sizeof(GXCHAR));
  for (int32_t r = at; r < grid->rows; ++r) {
    GXCHAR* e = text + static_cast<size_t>(r) * TC_OBJECT_UNITS;
    if (r < at + count) {
      e[0] = e[5] = TC_OBJECT;
      e[1] = 0;
      e[3] = static_cast<GXCHAR>(handle & 0xFFFF);
      e[4] = static_cast<GXCHAR>(handle >> 16);
    }
    e[2] = static_cast<GXCHAR>(r);
  }
  text[length] = 0;
  // The text layout places the rows from the new ones on anew; the lines of
  // the rows above stay, so that the story resumes at the row above the new
  // ones rather than at the table's first row.
  const int32_t kept = at < oldRows ? txtTableRowLine(table, at)
                                    : (txtTableRowLine(table, at - 1) >= 0 ? int32_t{p->runCount} : -1);
  p->runCount = static_cast<uint16_t>(kept > 0 ? kept : 0);
  p->flags |= PF_TABLE | PF_OBJECTS | PF_NEW_MARKS;
  return 1;
}

// A copy of a cell without its content.
TABLECELLSTR EmptyCopy(const TABLECELLSTR& c, int32_t height) {
  TABLECELLSTR n = c;
  n.content = nullptr;
  n.flags = static_cast<uint16_t>(n.flags & ~TCF_KIND);
  n.contentHeight = static_cast<int16_t>(std::clamp(height, 0, 0x7FFF));
  return n;
}

// Contents moved into another grid name that grid as their owner.
void Repoint(TABLECELLSTR& c, TABLEGRIDSTR* owner) {
  if (!c.content) return;
  switch (c.flags & TCF_KIND) {
    case TCF_STORE: static_cast<TEXTSTORESTR*>(c.content)->owner = owner; break;
    case TCF_GRID: static_cast<TABLEGRIDSTR*>(c.content)->owner = owner; break;
    default: break;
  }
}

// After a change of the table's rows: re-formatted and laid out again.
void AfterChange(DOCUMENTSTR* d, VIEWSTR* view, OBJECTSTR* table, TABLEGRIDSTR* grid) {
  if (d) d->modified = 1;
  txtMarkGridChanged(grid);
  if (table && (table->flags & OF_INLINE) && table->holdingParagraph) txtBuildTableRowAnchors(d, table);
  txtReformatTableCells(grid, view, 1);
  if (table) viaCanvas::objRelayout(d, table, table->page, 0, 1, 1, 1);
}

// After rows were inserted at row at: only the new rows' cells are
// formatted (they are empty copies) and the table is laid out from them
// down; the rows above and the cells that only moved keep what they had.
void AfterRowsInserted(DOCUMENTSTR* d, VIEWSTR* view, OBJECTSTR* table, TABLEGRIDSTR* grid, int32_t at,
                       int32_t count) {
  if (d) d->modified = 1;
  txtMarkGridChanged(grid);
  if (table && (table->flags & OF_INLINE) && table->holdingParagraph) {
    if (grid == static_cast<TABLEOBJSTR*>(table)->grid) InsertRowAnchors(d, table, at, count);
    else txtBuildTableRowAnchors(d, table);
  }
  if (d)
    for (int32_t r = at; r < at + count && r < grid->rows; ++r) {
      TABLEROWSTR& row = grid->rowArray[r];
      for (int32_t c = 0; c < row.cellCount; ++c)
        if ((row.firstCell[c].flags & TCF_KIND) == TCF_EMPTY) txtEmptyCellHeight(d, grid, &row.firstCell[c], &row);
    }
  if (!table) return;
  if (grid == static_cast<TABLEOBJSTR*>(table)->grid) {
    // An inline table's rows below the change are placed anew by the text
    // layout of the anchor paragraph, which lays out every row it moves:
    // only the row above and the new rows are laid out here.
    if (table->flags & OF_INLINE) txtRelayoutTableRows(d, table, at, count);
    else txtRelayoutTableFrom(d, table, at);
    if (!(table->flags & OF_INLINE) || !txtReflowTableFromRow(d, table, at - 1)) viaCanvas::objReflowAround(d, table);
    if (!(table->flags & OF_INLINE) && d) viaCanvas::viewInvalidateObject(d->firstView, table);
  } else {
    viaCanvas::objRelayout(d, table, table->page, 0, 1, 1, 1);
  }
}

// Room in the grid's arrays for count more rows holding cells more cells.
// The arrays grow in place, with room for a few more rows, so that rows
// added one at a time do not copy the table each time. A failure leaves
// the grid as it was: only the capacity of a block may have grown.
bool ReserveRows(TABLEGRIDSTR* grid, int32_t count, int32_t cells) {
  const uint32_t spareCells = static_cast<uint32_t>(std::max(cells, 1) * 16 * sizeof(TABLECELLSTR));
  auto* cellArray = static_cast<TABLECELLSTR*>(vpReallocArray(
      grid->cellArray, static_cast<uint32_t>((int64_t{grid->cells} + cells) * sizeof(TABLECELLSTR)), spareCells));
  if (!cellArray) return false;
  if (cellArray != grid->cellArray) {
    grid->cellArray = cellArray;
    docLinkTableRows(grid);
  }
  auto* rowArray = static_cast<TABLEROWSTR*>(vpReallocArray(
      grid->rowArray, static_cast<uint32_t>((int64_t{grid->rows} + count) * sizeof(TABLEROWSTR)),
      static_cast<uint32_t>(16 * sizeof(TABLEROWSTR))));
  if (!rowArray) return false;
  grid->rowArray = rowArray;
  return true;
}

// Puts count rows holding cells cells into the grid before row at (the
// arrays reserved), the rows below moving down; every row points at its
// cells again.
void SpliceRows(TABLEGRIDSTR* grid, int32_t at, const TABLEROWSTR* rows, int32_t count, const TABLECELLSTR* cells,
                int32_t cellCount) {
  const int32_t oldCells = grid->cells, oldRows = grid->rows;
  const int32_t cellAt =
      at < oldRows ? static_cast<int32_t>(grid->rowArray[at].firstCell - grid->cellArray) : oldCells;
  std::memmove(grid->cellArray + cellAt + cellCount, grid->cellArray + cellAt,
               static_cast<size_t>(oldCells - cellAt) * sizeof(TABLECELLSTR));
  std::copy(cells, cells + cellCount, grid->cellArray + cellAt);
  std::memmove(grid->rowArray + at + count, grid->rowArray + at,
               static_cast<size_t>(oldRows - at) * sizeof(TABLEROWSTR));
  std::copy(rows, rows + count, grid->rowArray + at);
  grid->rows = oldRows + count;
  grid->cells = oldCells + cellCount;
  // The rows above keep their cells where they were; the new rows and the
  // rows below point at their cells' new places.
  TABLECELLSTR* next = grid->cellArray + cellAt;
  for (int32_t r = at; r < grid->rows; ++r) {
    grid->rowArray[r].firstCell = next;
    next += grid->rowArray[r].cellCount;
  }
}

// Whether a grid is the grid itself or lies in one of its cells at any
// depth (the owner chain is climbed, bounded like every such walk).
bool GridWithin(const TABLEGRIDSTR* inner, const TABLEGRIDSTR* outer) {
  for (int32_t depth = 0; inner && depth <= OBJ_MAX_GRID_NESTING; ++depth) {
    if (inner == outer) return true;
    if (inner->ownerKind != TG_OWNER_GRID) return false;
    inner = static_cast<const TABLEGRIDSTR*>(inner->owner);
  }
  return false;
}

// The cell selections of the document's views follow rows that moved:
// rows from at on moved by count (down when count is positive).
void ShiftViewRows(DOCUMENTSTR* d, TABLEGRIDSTR* grid, int32_t at, int32_t count) {
  for (VIEWSTR* v = d ? d->firstView : nullptr; v; v = v->nextOfDocument) {
    if (v->cellGrid != grid) continue;
    if (v->cellRows >= at) v->cellRows += count;
    if (v->cellEndRow >= at) v->cellEndRow += count;
  }
}

int32_t ElementRow(const PARAGRAPHSTR* p, uint32_t offset) {
  if (!p || !p->text || offset + TC_OBJECT_UNITS > p->length || p->text[offset] != TC_OBJECT) return -1;
  return p->text[offset + 2];
}

// Writes an element of an anchor paragraph: {2, 0, row, handle (two
// units, low first), 2}.
void WriteElement(GXCHAR* at, int32_t row, uint32_t handle) {
  at[0] = TC_OBJECT;
  at[1] = 0;
  at[2] = static_cast<GXCHAR>(row);
  at[3] = static_cast<GXCHAR>(handle & 0xFFFF);
  at[4] = static_cast<GXCHAR>(handle >> 16);
  at[5] = TC_OBJECT;
}

uint32_t ElementHandle(const GXCHAR* at) { return uint32_t{at[3]} | (uint32_t{at[4]} << 16); }

bool ElementsNameTable(const DOCUMENTSTR* d, const PARAGRAPHSTR* p, const OBJECTSTR* table) {
  if (!p || !p->text || p->length % TC_OBJECT_UNITS) return false;
  for (uint32_t i = 0; i < p->length; i += TC_OBJECT_UNITS)
    if (p->text[i] != TC_OBJECT || objInlineObject(d, p->text + i) != table) return false;
  return true;
}

int32_t CheckDepth(const TABLEGRIDSTR* g, std::string* why, int32_t depth) {
  auto fail = [&](const std::string& s) {
    if (why) *why = s;
    return 0;
  };
  if (depth >= OBJ_MAX_GRID_NESTING) return fail("grids nested too deep");
  if (!g) return fail("no grid");
  if (g->rows <= 0 || !g->rowArray) return fail("a grid without rows");
  if (g->rows > TBL_MAX_ROWS && g->ownerKind == TG_OWNER_TABLE) return fail("more than 1000 rows");
  if (g->cells <= 0 || !g->cellArray) return fail("a grid without cells");
  int64_t sum = 0;
  for (int32_t r = 0; r < g->rows; ++r) {
    const TABLEROWSTR& row = g->rowArray[r];
    if (row.cellCount <= 0) return fail("row " + std::to_string(r) + " has no cell");
    if (row.firstCell != g->cellArray + sum)
      return fail("row " + std::to_string(r) + " does not point at its first cell");
    sum += row.cellCount;
    if (sum > g->cells) return fail("the rows hold more cells than the grid");
  }
  if (sum != g->cells) return fail("the rows' cell counts do not add up to the grid's");
  for (int32_t i = 0; i < g->cells; ++i) {
    const TABLECELLSTR& c = g->cellArray[i];
    const std::string at = "cell " + std::to_string(i);
    switch (c.flags & TCF_KIND) {
      case TCF_EMPTY:
        if (c.content) return fail(at + " is empty but holds content");
        break;
      case TCF_STORE: {
        const auto* s = static_cast<const TEXTSTORESTR*>(c.content);
        if (!s) return fail(at + " has no store");
        if (s->owner != g || (s->flags & TS_KIND) != TS_KIND_CELL) return fail(at + "'s store belongs elsewhere");
        break;
      }
      case TCF_GRID: {
        const auto* n = static_cast<const TABLEGRIDSTR*>(c.content);
        if (!n) return fail(at + " has no nested grid");
        if (n->ownerKind != TG_OWNER_GRID || n->owner != g) return fail(at + "'s nested grid names another parent");
        if (!CheckDepth(n, why, depth + 1)) return 0;
        break;
      }
      default: return fail(at + " has an unknown content kind");
    }
  }
  return 1;
}

}  // namespace

int32_t txtCheckGridInvariants(const TABLEGRIDSTR* grid, std::string* why) { return CheckDepth(grid, why, 0); }

int32_t txtBuildTableRowAnchors(DOCUMENTSTR* d, OBJECTSTR* table) {
  if (!table || table->type != OBJ_TABLE) return 0;
  PARAGRAPHSTR* p = table->holdingParagraph;
  TABLEGRIDSTR* grid = static_cast<TABLEOBJSTR*>(table)->grid;
  if (!p || !grid || grid->rows <= 0) return 0;
  const uint32_t length = static_cast<uint32_t>(grid->rows) * TC_OBJECT_UNITS;
  if (length > 0xFFFF) return 0;
  const uint32_t handle = txtRegisterObject(d, table);
  if (!handle || !docSetParaLength(p, length)) return 0;
  for (int32_t i = 0; i < grid->rows; ++i) WriteElement(p->text + i * TC_OBJECT_UNITS, i, handle);
  p->text[length] = 0;
  p->runCount = 0;  // the text layout places the rows anew
  p->flags |= PF_TABLE | PF_OBJECTS | PF_NEW_MARKS;
  return 1;
}

int32_t txtInsertTableRows(VIEWSTR* view, OBJECTSTR* table, TABLEGRIDSTR* grid, int32_t first, int32_t last,
                           int32_t count, int32_t place, int32_t withUndo) {
  if (!GridOk(grid) || count < 1 || first < 0 || last < first || last >= grid->rows) return 0;
  DOCUMENTSTR* d = DocumentOf(view, table);
  if (!d) return 0;
  int64_t added = 0;
  for (int32_t i = 0; i < count; ++i) added += grid->rowArray[std::min(first + i, last)].cellCount;
  if (grid->cells + added > TBL_MAX_CELLS) {
    ErrorBox(view, TBL_MSG_TOO_MANY_CELLS);
    return 0;
  }
  // The row limit of a table is held here too, so that no path (Tab in
  // the last cell included) grows a table past it.
  if (grid->ownerKind == TG_OWNER_TABLE && int64_t{grid->rows} + count > TBL_MAX_ROWS) {
    ErrorBox(view, TBL_MSG_TOO_MANY_ROWS);
    return 0;
  }
  // A free table's height is stored in 16 bits: rows that would carry it
  // past that could not be saved, so they are refused like rows past the
  // row limit.
  OBJECTSTR* owner = table ? table : txtTableOwnerObject(grid);
  if (owner && !(owner->flags & OF_INLINE)) {
    int64_t height = owner->height;
    for (int32_t i = 0; i < count; ++i) height += std::max<int32_t>(grid->rowArray[std::min(first + i, last)].minHeight, 0);
    if (height > 0x7FFF) {
      ErrorBox(view, TBL_MSG_TOO_MANY_ROWS);
      return 0;
    }
  }
  const int32_t at = place == TBL_ROWS_BEFORE ? first : grid->rows;
  // The new rows, copied from their sources before anything moves.
  std::vector<TABLEROWSTR> newRows(static_cast<size_t>(count));
  std::vector<TABLECELLSTR> newCells;
  newCells.reserve(static_cast<size_t>(added));
  for (int32_t i = 0; i < count; ++i) {
    const TABLEROWSTR& src = grid->rowArray[std::min(first + i, last)];
    newRows[static_cast<size_t>(i)] = src;
    newRows[static_cast<size_t>(i)].height = src.minHeight;
    for (int32_t c = 0; c < src.cellCount; ++c) newCells.push_back(EmptyCopy(src.firstCell[c], src.minHeight));
  }
  if (!ReserveRows(grid, count, static_cast<int32_t>(added))) return 0;
  if (withUndo) {
    if (view && !view->currentObject) view->currentObject = table;
    // Rows of an inline table (up to 1,000) are undone by taking them out
    // again: the step keeps only where they went. A free table is copied
    // whole: its height keeps it to a few rows, and the text areas of its
    // cells follow where each row stood before a layout, which only the
    // copy gives back.
    const bool copies = !owner || !(owner->flags & OF_INLINE);
    if (copies ? !docUndoObjectCopies(view, kUndoInsertRows) : !docUndoTableRows(view, owner, grid, at, count))
      return 0;
  }
  SpliceRows(grid, at, newRows.data(), count, newCells.data(), static_cast<int32_t>(added));
  if (place == TBL_ROWS_BEFORE) {
    ShiftViewRows(d, grid, at, count);
    // The acting view's selection moves with the rows it stood on.
    if (view && view->cellGrid == grid && view->cellRows < at) view->cellRows += count;
    if (view && view->cellGrid == grid && view->cellEndRow < at) view->cellEndRow += count;
  }
  AfterRowsInserted(d, view, table ? table : txtTableOwnerObject(grid), grid, at, count);
  return 1;
}

namespace {

// Whether a store is the text of one of the cells (or lies in a grid
// nested in one of them).
bool StoreInCells(const TEXTSTORESTR* store, const TABLECELLSTR* cells, int32_t n) {
  if (!store || (store->flags & TS_KIND) != TS_KIND_CELL) return false;
  const auto* owner = static_cast<const TABLEGRIDSTR*>(store->owner);
  for (int32_t i = 0; i < n; ++i) {
    const TABLECELLSTR& c = cells[i];
    if ((c.flags & TCF_KIND) == TCF_STORE && c.content == store) return true;
    if ((c.flags & TCF_KIND) == TCF_GRID && GridWithin(owner, static_cast<const TABLEGRIDSTR*>(c.content)))
      return true;
  }
  return false;
}

bool GridInCells(const TABLEGRIDSTR* grid, const TABLECELLSTR* cells, int32_t n) {
  for (int32_t i = 0; grid && i < n; ++i)
    if ((cells[i].flags & TCF_KIND) == TCF_GRID && GridWithin(grid, static_cast<const TABLEGRIDSTR*>(cells[i].content)))
      return true;
  return false;
}

// Every view of the document lets go of the rows at..at+count-1 before
// they leave the grid: a caret in one of their cells goes to the end of
// the cell before them (the first cell of the row after them for the
// first row), or to the start of the main flow when no cell can take it;
// cell selections below them move up.
void LeaveTakenRows(DOCUMENTSTR* d, TABLEGRIDSTR* grid, int32_t at, int32_t count) {
  const TABLECELLSTR* cells = grid->rowArray[at].firstCell;
  int32_t n = 0;
  for (int32_t r = at; r < at + count; ++r) n += grid->rowArray[r].cellCount;
  for (VIEWSTR* v = d ? d->firstView : nullptr; v; v = v->nextOfDocument) {
    const bool caretInside = StoreInCells(v->editStore, cells, n);
    const bool gridInside = GridInCells(static_cast<const TABLEGRIDSTR*>(v->cellGrid), cells, n);
    if (v->cellGrid == grid) {
      auto follow = [&](int32_t& row) {
        if (row >= at + count) row -= count;
        else if (row >= at) row = std::max(at - 1, 0);
      };
      follow(v->cellRows);
      follow(v->cellEndRow);
    }
    if (!caretInside && !gridInside) continue;
    v->cellGrid = nullptr;
    if (v->selectionMode == 2) v->selectionMode = 0;
    if (!caretInside) continue;
    // The rows are still in the grid: the cell is chosen among the others.
    bool moved = false;
    if (at > 0) {
      TXTCELLMOVE move{d, v, grid, at - 1, grid->rowArray[at - 1].cellCount - 1, TXTDIR_LEFT};
      moved = txtTableMoveToCell(&move) != 0;
    } else if (at + count < grid->rows) {
      TXTCELLMOVE move{d, v, grid, at + count, 0, TXTDIR_RIGHT};
      moved = txtTableMoveToCell(&move) != 0;
      if (moved && v->cellGrid == grid) v->cellRows = v->cellEndRow = 0;
    }
    if (moved && !StoreInCells(v->editStore, cells, n)) continue;
    v->cellGrid = nullptr;
    v->selectionMode = 0;
    if (d->mainText) {
      txtActivateStore(d->mainText, v);
      v->selEnds[SELEND_ANCHOR] = v->selEnds[SELEND_CARET];
    } else {
      v->editStore = nullptr;
    }
  }
}

bool TableHoldsGrid(OBJECTSTR* table, const TABLEGRIDSTR* grid) {
  if (!table || table->type != OBJ_TABLE) return false;
  return GridWithin(grid, static_cast<TABLEOBJSTR*>(table)->grid);
}

}  // namespace

int32_t txtTakeTableRows(VIEWSTR* view, OBJECTSTR* table, TABLEGRIDSTR* grid, int32_t at, int32_t count,
                         TABLEROWSTR** outRows, TABLECELLSTR** outCells, int32_t* outCellCount) {
  if (!outRows || !outCells || !outCellCount || !GridOk(grid) || !TableHoldsGrid(table, grid) || count < 1 ||
      at < 0 || int64_t{at} + count > grid->rows || count >= grid->rows)
    return 0;
  DOCUMENTSTR* d = DocumentOf(view, table);
  GXPOOL* pool = txtDocPool(d);
  if (!pool) return 0;
  const int32_t cellAt = static_cast<int32_t>(grid->rowArray[at].firstCell - grid->cellArray);
  int32_t n = 0;
  for (int32_t r = at; r < at + count; ++r) n += grid->rowArray[r].cellCount;
  auto* rows = static_cast<TABLEROWSTR*>(vpAlloc(pool, static_cast<uint32_t>(count * sizeof(TABLEROWSTR))));
  auto* cells = static_cast<TABLECELLSTR*>(vpAlloc(pool, static_cast<uint32_t>(n * sizeof(TABLECELLSTR))));
  if (!rows || !cells) {
    vmFree(rows);
    vmFree(cells);
    return 0;
  }
  LeaveTakenRows(d, grid, at, count);
  std::copy(grid->rowArray + at, grid->rowArray + at + count, rows);
  std::copy(grid->cellArray + cellAt, grid->cellArray + cellAt + n, cells);
  std::memmove(grid->cellArray + cellAt, grid->cellArray + cellAt + n,
               static_cast<size_t>(grid->cells - cellAt - n) * sizeof(TABLECELLSTR));
  std::memmove(grid->rowArray + at, grid->rowArray + at + count,
               static_cast<size_t>(grid->rows - at - count) * sizeof(TABLEROWSTR));
  grid->rows -= count;
  grid->cells -= n;
  docLinkTableRows(grid);
  for (int32_t r = 0; r < count; ++r) rows[r].firstCell = nullptr;
  *outRows = rows;
  *outCells = cells;
  *outCellCount = n;
  // Laid out as after an insertion: from the row above the gap down.
  AfterRowsInserted(d, view, table, grid, at, 0);
  return 1;
}

int32_t txtPutBackTableRows(VIEWSTR* view, OBJECTSTR* table, TABLEGRIDSTR* grid, int32_t at, int32_t count,
                            const TABLEROWSTR* rows, const TABLECELLSTR* cells, int32_t cellCount) {
  if (!rows || !cells || !GridOk(grid) || !TableHoldsGrid(table, grid) || count < 1 || cellCount < count || at < 0 ||
      at > grid->rows || int64_t{grid->rows} + count > 0x7FFF || int64_t{grid->cells} + cellCount > 0x7FFFFF)
    return 0;
  int64_t held = 0;
  for (int32_t r = 0; r < count; ++r) {
    if (rows[r].cellCount <= 0) return 0;
    held += rows[r].cellCount;
  }
  if (held != cellCount) return 0;
  DOCUMENTSTR* d = DocumentOf(view, table);
  if (!ReserveRows(grid, count, cellCount)) return 0;
  SpliceRows(grid, at, rows, count, cells, cellCount);
  ShiftViewRows(d, grid, at, count);
  AfterRowsInserted(d, view, table, grid, at, count);
  return 1;
}

void txtFreeHeldRows(TABLECELLSTR* cells, int32_t cellCount) {
  for (int32_t i = 0; cells && i < cellCount; ++i) txtFreeCellContent(&cells[i]);
}

int32_t txtTableAreaRight(DOCUMENTSTR* d, TABLEGRIDSTR* grid) {
  if (!GridOk(grid)) return 0x7FFF;
  // A table inline in a frame's or a cell's text stands in the text area
  // of that text's entry holding its first row (in the cells' coordinates,
  // which start at the text's first entry), so that it never grows past
  // the frame; any other table in the area of its first row's page of the
  // main flow.
  const OBJECTSTR* table = txtTableOwnerObject(grid);
  const TEXTSTORESTR* holder = table && (table->flags & OF_INLINE) ? table->holdingStore : nullptr;
  if (holder && (holder->flags & TS_KIND) != TS_KIND_MAIN && holder->layout && holder->entryCount > 0) {
    const int32_t entry = std::clamp<int32_t>(grid->rowArray[0].layoutEntry, 0, holder->entryCount - 1);
    const LAYOUTENTRYSTR& e = holder->layout[entry];
    return int32_t{e.right} - e.marginRight - holder->layout[0].left;
  }
  const TEXTSTORESTR* main = d ? d->mainText : nullptr;
  const int32_t page = txtGridEntryPage(grid, grid->rowArray[0].layoutEntry);
  if (main && main->layout && page >= 0 && page < main->entryCount)
    return main->layout[page].right - main->layout[page].marginRight;
  return 0x7FFF;
}

int32_t txtColumnInsertLimit(DOCUMENTSTR* d, TABLEGRIDSTR* grid, int32_t first, int32_t last, int32_t proposed) {
  if (!GridOk(grid) || first < 0 || last < first) return 0;
  const int32_t areaRight = txtTableAreaRight(d, grid);
  int64_t limit = 0x7FFFFFFF;
  for (int32_t r = 0; r < grid->rows; ++r) {
    const TABLEROWSTR& row = grid->rowArray[r];
    const TABLECELLSTR& lastCell = row.firstCell[row.cellCount - 1];
    int64_t room = int64_t{areaRight} - (int64_t{lastCell.x} + lastCell.width);
    for (int32_t c = first; c <= last; ++c) room -= row.firstCell[std::min<int32_t>(c, row.cellCount - 1)].width;
    if (room <= 0) return 0;
    const int64_t capacity = (lastCell.width > 0 ? room / lastCell.width : room) + proposed;
    limit = std::min(limit, capacity);
  }
  return static_cast<int32_t>(std::clamp<int64_t>(limit, 0, 0x7FFF));
}

int32_t txtInsertTableColumns(VIEWSTR* view, OBJECTSTR* table, TABLEGRIDSTR* grid, int32_t first, int32_t last,
                              int32_t count, int32_t withUndo) {
  if (!GridOk(grid) || count < 1 || first < 0 || last < first) return 0;
  DOCUMENTSTR* d = DocumentOf(view, table);
  if (!d) return 0;
  if (txtColumnInsertLimit(d, grid, first, last, count) <= 0) {
    ErrorBox(view, TBL_MSG_NO_COLUMN_ROOM);
    return 0;
  }
  // Every row stays within the 16-bit cell count of its record.
  for (int32_t r = 0; r < grid->rows; ++r)
    if (int64_t{grid->rowArray[r].cellCount} + count > 0x7FFF) return 0;
  NewArrays out;
  if (!out.Allocate(d, grid->rows, grid->cells + int64_t{count} * grid->rows)) return 0;
  if (withUndo) {
    if (view && !view->currentObject) view->currentObject = table;
    if (!docUndoObjectCopies(view, kUndoInsertColumns)) {
      out.Release();
      return 0;
    }
  }
  for (int32_t r = 0; r < grid->rows; ++r) {
    const TABLEROWSTR& src = grid->rowArray[r];
    TABLEROWSTR& row = out.AddRow(src);
    const int32_t at = std::min<int32_t>(first, src.cellCount);
    for (int32_t c = 0; c < at; ++c) out.AddCell(row, src.firstCell[c]);
    for (int32_t j = 0; j < count; ++j) {
      const TABLECELLSTR& model = src.firstCell[std::min<int32_t>(std::min(first + j, last), src.cellCount - 1)];
      out.AddCell(row, EmptyCopy(model, model.contentHeight));
    }
    for (int32_t c = at; c < src.cellCount; ++c) out.AddCell(row, src.firstCell[c]);
  }
  out.SwapInto(grid);
  AfterChange(d, view, table ? table : txtTableOwnerObject(grid), grid);
  return 1;
}

namespace {

// The ordered cell selection of the view: first row, first column, last
// row, last column.
void SelectionRange(const VIEWSTR* v, int32_t out[4]) {
  out[0] = std::min(v->cellRows, v->cellEndRow);
  out[2] = std::max(v->cellRows, v->cellEndRow);
  out[1] = std::min(v->cellColumns, v->cellEndColumn);
  out[3] = std::max(v->cellColumns, v->cellEndColumn);
}

// A count (item 0) and, for rows, a place (item 1) asked by a dialog.
bool AskCount(uint32_t dialog, int32_t* count, int32_t maximum, int32_t* place) {
  GXGENDIALOGSTR items[2] = {};
  items[0].value = *count;
  items[0].lower = 1;
  items[0].upper = maximum;
  items[1].kind = 4;
  items[1].entryCount = 2;
  items[1].value = place ? *place : 0;
  if (!gxGenDialogBox(gxGetAppRes(), dialog, nullptr, nullptr, items, place ? 2 : 1, 0)) return false;
  if (items[0].value < 1 || items[0].value > maximum) return false;
  *count = static_cast<int32_t>(items[0].value);
  if (place) *place = items[1].value == 1 ? TBL_ROWS_AT_END : TBL_ROWS_BEFORE;
  return true;
}

}  // namespace

int32_t txtInsertRowsCommand(VIEWSTR* view) {
  if (!view || !view->cellGrid) return 0;
  auto* grid = static_cast<TABLEGRIDSTR*>(view->cellGrid);
  OBJECTSTR* table = txtTableOwnerObject(grid);
  if (!GridOk(grid) || !table) return 0;
  int32_t s[4];
  SelectionRange(view, s);
  s[0] = std::clamp(s[0], 0, grid->rows - 1);
  s[2] = std::clamp(s[2], s[0], grid->rows - 1);
  int32_t count = s[2] - s[0] + 1, place = TBL_ROWS_BEFORE;
  if (view->selectionMode != 2) {
    int64_t limit;
    if (table->flags & OF_INLINE) {
      limit = TBL_MAX_ROWS - grid->rows;
    } else {
      int32_t bottom = 0x7FFF;
      const TEXTSTORESTR* main = view->document ? view->document->mainText : nullptr;
      if (main && main->layout && main->entryCount > 0) bottom = main->layout[0].bottom - main->layout[0].marginBottom;
      limit = (int64_t{bottom} - table->y - table->height - table->marginTop - table->marginBottom) /
              TBL_NEW_ROW_HEIGHT;
    }
    if (limit <= 0) {
      ErrorBox(view, TBL_MSG_TOO_MANY_ROWS);
      return 0;
    }
    count = static_cast<int32_t>(std::min<int64_t>(count, limit));
    if (!AskCount(kInsertRowsDialog, &count, static_cast<int32_t>(std::min<int64_t>(limit, 0x7FFF)), &place))
      return 0;
  }
  if (grid->rows + count > TBL_MAX_ROWS) {
    ErrorBox(view, TBL_MSG_TOO_MANY_ROWS);
    return 0;
  }
  return txtInsertTableRows(view, table, grid, s[0], s[2], count, place, 1);
}

int32_t txtInsertColumnsCommand(VIEWSTR* view) {
  if (!view || !view->cellGrid) return 0;
  auto* grid = static_cast<TABLEGRIDSTR*>(view->cellGrid);
  OBJECTSTR* table = txtTableOwnerObject(grid);
  if (!GridOk(grid) || !table) return 0;
  int32_t s[4];
  SelectionRange(view, s);
  s[1] = std::max(s[1], 0);
  s[3] = std::max(s[3], s[1]);
  int32_t count = s[3] - s[1] + 1;
  const int32_t limit = txtColumnInsertLimit(view->document, grid, s[1], s[3], count);
  if (limit <= 0) {
    ErrorBox(view, TBL_MSG_NO_COLUMN_ROOM);
    return 0;
  }
  if (view->selectionMode != 2 && !AskCount(kInsertColumnsDialog, &count, limit, nullptr)) return 0;
  return txtInsertTableColumns(view, table, grid, s[1], s[3], count, 1);
}

// ---------------------------------------------------------------------------
// Splitting and joining (the paragraph split and join of inline tables)

int32_t txtSplitTableObject(DOCUMENTSTR* d, PARAGRAPHSTR* p, uint32_t offset) {
  if (!d || !p || !(p->flags & PF_TABLE) || !p->text || offset % TC_OBJECT_UNITS) return 0;
  OBJECTSTR* object = objInlineObject(d, p->text);
  if (!object || object->type != OBJ_TABLE || !ElementsNameTable(d, p, object)) return 0;
  auto* table = static_cast<TABLEOBJSTR*>(object);
  TABLEGRIDSTR* grid = table->grid;
  const int32_t k = ElementRow(p, offset);
  // A cut at the first or past the last row would leave a table without
  // rows: refused.
  if (!GridOk(grid) || k <= 0 || k >= grid->rows) return 0;
  const int32_t restRows = grid->rows - k;
  const int32_t keptCells = static_cast<int32_t>(grid->rowArray[k].firstCell - grid->cellArray);
  const int32_t restCells = grid->cells - keptCells;
  // The second table: a copy of the record with a grid of the rows from k.
  auto* second = static_cast<TABLEOBJSTR*>(vpAlloc(d->pools[0], sizeof(TABLEOBJSTR)));
  if (!second) return 0;
  TABLEGRIDSTR* g2 = txtAllocTableGrid(d, restRows, restCells);
  NewArrays kept;
  const uint32_t handle = g2 && kept.Allocate(d, k, keptCells) ? txtRegisterObject(d, second) : 0;
  if (!handle) {
    kept.Release();
    txtFreeTableGrid(g2);
    vmFree(second);
    return 0;
  }
  std::memcpy(static_cast<void*>(second), static_cast<const void*>(table), sizeof(TABLEOBJSTR));
  second->page = -1;
  second->next = second->previous = nullptr;
  second->state = 0;
  second->wrapOutline = nullptr;
  second->secondGrid = nullptr;
  second->grid = g2;
  g2->ownerKind = TG_OWNER_TABLE;
  g2->owner = second;
  g2->left = grid->left;
  g2->width = grid->width;
  std::memcpy(g2->rowArray, grid->rowArray + k, static_cast<size_t>(restRows) * sizeof(TABLEROWSTR));
  std::memcpy(g2->cellArray, grid->cellArray + keptCells, static_cast<size_t>(restCells) * sizeof(TABLECELLSTR));
  docLinkTableRows(g2);
  for (int32_t i = 0; i < restCells; ++i) Repoint(g2->cellArray[i], g2);
  for (int32_t r = 0; r < k; ++r) {
    TABLEROWSTR& row = kept.AddRow(grid->rowArray[r]);
    for (int32_t c = 0; c < grid->rowArray[r].cellCount; ++c) kept.AddCell(row, grid->rowArray[r].firstCell[c]);
  }
  kept.SwapInto(grid);
  // The elements from the cut on name the second table from row 0.
  for (uint32_t i = offset, row = 0; i < p->length; i += TC_OBJECT_UNITS, ++row)
    WriteElement(p->text + i, static_cast<int32_t>(row), handle);
  // Views in the moved rows follow them.
  for (VIEWSTR* v = d->firstView; v; v = v->nextOfDocument) {
    if (v->cellGrid != grid || std::max(v->cellRows, v->cellEndRow) < k) continue;
    if (std::min(v->cellRows, v->cellEndRow) < k) {
      v->cellEndRow = v->cellRows = std::min(v->cellRows, v->cellEndRow);
      continue;
    }
    v->cellGrid = g2;
    v->cellRows -= k;
    v->cellEndRow -= k;
    if (v->currentObject == table) v->currentObject = second;
  }
  d->modified = 1;
  txtMarkGridChanged(grid);
  txtMarkGridChanged(g2);
  return 1;
}

int32_t txtJoinTableObjects(DOCUMENTSTR* d, PARAGRAPHSTR* firstPara, PARAGRAPHSTR* secondPara) {
  if (!d || !firstPara || !secondPara || !firstPara->text || !secondPara->text) return 0;
  OBJECTSTR* a = objInlineObject(d, firstPara->text);
  OBJECTSTR* b = objInlineObject(d, secondPara->text);
  if (!a || !b || a == b || a->type != OBJ_TABLE || b->type != OBJ_TABLE) return 0;
  if (!ElementsNameTable(d, firstPara, a) || !ElementsNameTable(d, secondPara, b)) return 0;
  auto* ta = static_cast<TABLEOBJSTR*>(a);
  auto* tb = static_cast<TABLEOBJSTR*>(b);
  TABLEGRIDSTR* ga = ta->grid;
  TABLEGRIDSTR* gb = tb->grid;
  if (!GridOk(ga) || !GridOk(gb)) return 0;
  if (int64_t{ga->rows} + gb->rows > TBL_MAX_ROWS || int64_t{ga->cells} + gb->cells > TBL_MAX_CELLS) return 0;
  if ((int64_t{ga->rows} + gb->rows) * TC_OBJECT_UNITS > 0xFFFF) return 0;
  NewArrays out;
  if (!out.Allocate(d, int64_t{ga->rows} + gb->rows, int64_t{ga->cells} + gb->cells)) return 0;
  const int32_t oldRows = ga->rows;
  for (TABLEGRIDSTR* g : {ga, gb})
    for (int32_t r = 0; r < g->rows; ++r) {
      TABLEROWSTR& row = out.AddRow(g->rowArray[r]);
      for (int32_t c = 0; c < g->rowArray[r].cellCount; ++c) out.AddCell(row, g->rowArray[r].firstCell[c]);
    }
  out.SwapInto(ga);
  // Tables of different widths join as they are: each row keeps its cells
  // and the grid is as wide as its widest row.
  ga->width = std::max(ga->width, gb->width);
  for (int32_t i = 0; i < ga->cells; ++i) Repoint(ga->cellArray[i], ga);
  // The second grid's cells now live in the first: its arrays go without
  // their contents.
  vmFree(gb->rowArray);
  vmFree(gb->cellArray);
  vmFree(gb);
  tb->grid = nullptr;
  for (VIEWSTR* v = d->firstView; v; v = v->nextOfDocument) {
    if (v->cellGrid == gb) {
      v->cellGrid = ga;
      v->cellRows += oldRows;
      v->cellEndRow += oldRows;
    }
    if (v->currentObject == b) v->currentObject = a;
    if (v->pendingSelection == b) v->pendingSelection = a;
  }
  // The second paragraph's elements name the first table after its rows;
  // the paragraph join appends them to the first paragraph.
  const uint32_t handleA = ElementHandle(firstPara->text), handleB = ElementHandle(secondPara->text);
  for (uint32_t i = 0, row = static_cast<uint32_t>(oldRows); i < secondPara->length; i += TC_OBJECT_UNITS, ++row)
    WriteElement(secondPara->text + i, static_cast<int32_t>(row), handleA);
  viaCanvas::objFree(d, b);
  txtForgetObject(d, handleB);
  d->modified = 1;
  txtMarkGridChanged(ga);
  return 1;
}

// ---------------------------------------------------------------------------
// Cell-to-cell moves

int32_t txtMoveToNeighbourCell(DOCUMENTSTR* document, VIEWSTR* view, int32_t kind, int32_t flags) {
  if (!view || !view->cellGrid) return 0;
  DOCUMENTSTR* d = document ? document : view->document;
  txtQueueCharStripUpdate(view);
  auto* grid = static_cast<TABLEGRIDSTR*>(view->cellGrid);
  const bool extend = (flags & 4) != 0;
  // Put back when a move that climbed out of nested grids fails there too.
  void* const keptGrid = view->cellGrid;
  const int32_t kept[4] = {view->cellRows, view->cellColumns, view->cellEndRow, view->cellEndColumn};
  auto putBack = [&] {
    view->cellGrid = keptGrid;
    view->cellRows = kept[0];
    view->cellColumns = kept[1];
    view->cellEndRow = kept[2];
    view->cellEndColumn = kept[3];
    return 0;
  };
  // A range of one cell that turns back towards its text selection
  // becomes that text selection again: up or left from a selection that
  // runs forwards, down or right from one that is empty or runs backwards.
  if (extend && view->selectionMode == 2 && view->cellEndRow == view->cellRows &&
      view->cellEndColumn == view->cellColumns) {
    const TEXTPOSSTR& caret = view->selEnds[SELEND_CARET].position;
    const TEXTPOSSTR& anchor = view->selEnds[SELEND_ANCHOR].position;
    const bool forwards = txtPosBefore(&anchor, &caret) != 0;
    const bool empty = !forwards && !txtPosBefore(&caret, &anchor);
    const bool back = kind == TXTDIR_UP || kind == TXTDIR_LEFT;
    const bool ahead = kind == TXTDIR_DOWN || kind == TXTDIR_RIGHT;
    if ((back && forwards) || (ahead && (empty || !forwards))) {
      // The caller's display change takes the range's cell off and shows
      // the text's range.
      view->selectionMode = empty ? 0 : 1;
      return 0;
    }
  }
  // Up and down keep the caret's goal x, measured from the left of the
  // store it leaves.
  const int32_t goalX = view->selEnds[SELEND_CARET].goalX;
  TEXTSTORESTR* const fromStore = view->editStore;
  const int32_t fromLeft = fromStore && fromStore->layout && fromStore->entryCount > 0 ? fromStore->layout[0].left : 0;
  auto keepGoal = [&](int32_t moved) {
    TEXTSTORESTR* to = view->editStore;
    if (!moved || (kind != TXTDIR_UP && kind != TXTDIR_DOWN) || !fromStore || !to || !to->layout ||
        to->entryCount <= 0)
      return moved;
    const int32_t goal = std::clamp(goalX + fromLeft - to->layout[0].left, -0x8000, 0x7FFF);
    TEXTPOSSTR at = view->selEnds[SELEND_CARET].position;
    if (!at.paragraph || at.line >= at.paragraph->runCount) return moved;
    txtPosFromX(to, view, &at, goal);
    const int32_t placed = txtSetSelection(to, view, &at, &at, 1);
    view->selEnds[SELEND_CARET].goalX = static_cast<int16_t>(goal);
    return placed;
  };
  for (int32_t depth = 0; depth <= OBJ_MAX_GRID_NESTING && GridOk(grid); ++depth) {
    int32_t row = extend ? view->cellEndRow : view->cellRows;
    int32_t column = extend ? view->cellEndColumn : view->cellColumns;
    bool moved = false;
    for (int32_t guard = grid->cells + 1; guard > 0; --guard) {
      if (!txtStepCell(grid, kind, extend ? 1 : 0, &row, &column)) break;
      const TABLECELLSTR& c = grid->rowArray[row].firstCell[column];
      if (c.flags & TCF_COVERED) continue;
      if ((flags & 1) && (c.flags & TCF_KIND) == TCF_EMPTY) continue;
      moved = true;
      break;
    }
    if (moved) {
      if (extend) {
        view->cellEndRow = row;
        view->cellEndColumn = column;
        return 1;
      }
      TXTCELLMOVE move{d, view, grid, row, column, kind};
      return keepGoal(txtTableMoveToCell(&move));
    }
    if (extend) return putBack();
    if (grid->ownerKind == TG_OWNER_TABLE) {
      // Leaving the last cell forwards adds a row after the last one, also
      // when the move came up from a grid nested in that cell.
      const bool forward = kind == TXTDIR_NEXT || kind == TXTDIR_RIGHT || kind == TXTDIR_DOWN;
      if ((flags & 8) && forward) {
        OBJECTSTR* table = static_cast<OBJECTSTR*>(grid->owner);
        const int32_t lastRow = grid->rows - 1;
        if (txtInsertTableRows(view, table, grid, lastRow, lastRow, 1, TBL_ROWS_AT_END, 1)) {
          TXTCELLMOVE move{d, view, grid, grid->rows - 1, 0, TXTDIR_NEXT};
          txtTableMoveToCell(&move);
          return 0;
        }
      }
      return grid != keptGrid ? putBack() : 0;
    }
    // A nested grid's edge: the move goes on from the parent's cell that
    // holds the grid.
    auto* parent = static_cast<TABLEGRIDSTR*>(grid->owner);
    int32_t pr = -1, pc = -1;
    for (int32_t r = 0; parent && r < parent->rows && pr < 0; ++r) {
      if (!RowOk(parent, r)) continue;
      for (int32_t c = 0; c < parent->rowArray[r].cellCount; ++c)
        if (parent->rowArray[r].firstCell[c].content == grid) {
          pr = r;
          pc = c;
          break;
        }
    }
    if (pr < 0) return putBack();
    view->cellGrid = parent;
    view->cellRows = view->cellEndRow = pr;
    view->cellColumns = view->cellEndColumn = pc;
    grid = parent;
  }
  return putBack();
}

int32_t txtTableTabKey(VIEWSTR* view, int32_t shift) {
  if (!view || !view->cellGrid) return 1;
  if (shift) {
    txtMoveToNeighbourCell(view->document, view, TXTDIR_PREV, 0);
    return 1;
  }
  const OBJECTSTR* table = txtTableOwnerObject(static_cast<TABLEGRIDSTR*>(view->cellGrid));
  const bool noNewRow = table && (table->flags & kTableNoTabRow);
  txtMoveToNeighbourCell(view->document, view, TXTDIR_NEXT, noNewRow ? 0 : 8);
  return 1;
}

// Cells of tables: extracting, inserting, Cut/Copy/Delete and Paste of
// cells with their room checks and undo steps.
#include "edit/tablecells.h"

#include <algorithm>
#include <cstring>

#include "canvas/objects.h"
#include "canvas/objservices.h"
#include "text/objtable.h"
#include "doc/document.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/services.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "gxmemman/pool.h"
#include "text/layout.h"
#include "store/docui.h"
#include "edit/objclipboard.h"
#include "store/objclone.h"
#include "edit/undo.h"
#include "text/tablegrid.h"
#include "text/tablepaste.h"
#include "text/textenter.h"

namespace {

constexpr uint32_t kNoRoomForCells = 2248;

// A cell's content follows the cell into another grid.
void Rehome(TABLECELLSTR* cell, TABLEGRIDSTR* grid) {
  if (!cell->content) return;
  switch (cell->flags & TCF_KIND) {
    case TCF_STORE:
      static_cast<TEXTSTORESTR*>(cell->content)->owner = grid;
      break;
    case TCF_GRID: {
      auto* nested = static_cast<TABLEGRIDSTR*>(cell->content);
      nested->ownerKind = TG_OWNER_GRID;
      nested->owner = grid;
      break;
    }
    default:
      break;
  }
}

// The cells a row gives to the columns [first, end).
int32_t Taken(const TABLEROWSTR& row, int32_t first, int32_t end) {
  const int32_t stop = std::min<int32_t>(end, row.cellCount);
  return stop > first ? stop - first : 0;
}

// Whether a grid's rows and cells agree (counts within the arrays).
bool Sound(const TABLEGRIDSTR* g) {
  if (!g || g->rows < 0 || g->cells < 0 || (g->rows && !g->rowArray) || (g->cells && !g->cellArray)) return false;
  int64_t used = 0;
  for (int32_t r = 0; r < g->rows; ++r) {
    if (g->rowArray[r].cellCount < 0) return false;
    used += g->rowArray[r].cellCount;
  }
  return used == g->cells;
}

// Frees a grid record and its arrays whose cells' contents went elsewhere.
void FreeShell(TABLEGRIDSTR* g) {
  if (!g) return;
  vmFree(g->rowArray);
  vmFree(g->cellArray);
  vmFree(g);
}

template <typename T>
T* NewArray(DOCUMENTSTR* d, int32_t n) {
  if (n <= 0) return nullptr;
  return static_cast<T*>(vpAlloc(d->pools[0], static_cast<uint32_t>(n) * sizeof(T)));
}

// The table object a grid belongs to (itself, or through parent grids).
OBJECTSTR* TableOf(TABLEGRIDSTR* grid) { return grid ? txtTableOwnerObject(grid) : nullptr; }

}  // namespace

TABLEGRIDSTR* docExtractCells(DOCUMENTSTR* d, TABLEGRIDSTR* grid, int32_t firstRow, int32_t firstColumn,
                              int32_t endRow, int32_t endColumn, int32_t move) {
  if (!d || !Sound(grid) || firstRow < 0 || firstColumn < 0 || endRow > grid->rows || endRow <= firstRow ||
      endColumn <= firstColumn)
    return nullptr;
  // Copying works on a copy of the grid, from which the cells are moved.
  TABLEGRIDSTR* from = grid;
  if (!move) {
    from = docCopyTableGrid(d, d, grid, grid->ownerKind, grid->owner, 1, 0);
    if (!from) return nullptr;
    docLinkTableRows(from);
  }
  const int32_t rows = endRow - firstRow;
  int32_t cells = 0;
  for (int32_t r = firstRow; r < endRow; ++r) cells += Taken(from->rowArray[r], firstColumn, endColumn);
  TABLEGRIDSTR* out = txtAllocTableGrid(d, rows, cells);
  // What stays in the grid when the cells are moved out of it.
  int32_t keptRows = 0;
  for (int32_t r = 0; r < from->rows; ++r) {
    const bool inRange = r >= firstRow && r < endRow;
    const int32_t taken = inRange ? Taken(from->rowArray[r], firstColumn, endColumn) : 0;
    if (from->rowArray[r].cellCount - taken > 0) ++keptRows;
  }
  const int32_t keptCells = from->cells - cells;
  TABLEROWSTR* keptRowArray = keptRows ? NewArray<TABLEROWSTR>(d, keptRows) : nullptr;
  TABLECELLSTR* keptCellArray = keptCells ? NewArray<TABLECELLSTR>(d, keptCells) : nullptr;
  if (!out || (keptRows && !keptRowArray) || (keptCells && !keptCellArray)) {
    FreeShell(out);
    vmFree(keptRowArray);
    vmFree(keptCellArray);
    if (!move) txtFreeTableGrid(from);
    return nullptr;
  }
  int32_t outCell = 0, keptRow = 0, keptCell = 0, width = 0;
  for (int32_t r = 0; r < from->rows; ++r) {
    const TABLEROWSTR& row = from->rowArray[r];
    const bool inRange = r >= firstRow && r < endRow;
    const int32_t taken = inRange ? Taken(row, firstColumn, endColumn) : 0;
    if (inRange) {
      TABLEROWSTR& o = out->rowArray[r - firstRow];
      o = row;
      o.cellCount = static_cast<int16_t>(taken);
      int32_t w = 0;
      for (int32_t c = firstColumn; c < firstColumn + taken; ++c) {
        out->cellArray[outCell] = row.firstCell[c];
        Rehome(&out->cellArray[outCell], out);
        w += row.firstCell[c].width;
        ++outCell;
      }
      width = std::max(width, w);
    }
    if (row.cellCount - taken > 0) {
      TABLEROWSTR& k = keptRowArray[keptRow++];
      k = row;
      k.cellCount = static_cast<int16_t>(row.cellCount - taken);
      for (int32_t c = 0; c < row.cellCount; ++c) {
        if (inRange && c >= firstColumn && c < firstColumn + taken) continue;
        keptCellArray[keptCell++] = row.firstCell[c];
      }
    }
  }
  out->width = width;
  out->ownerKind = 0;
  out->owner = nullptr;
  docLinkTableRows(out);
  if (!move) {
    // The copy's remaining cells are freed with it.
    vmFree(from->rowArray);
    vmFree(from->cellArray);
    from->rowArray = keptRowArray;
    from->cellArray = keptCellArray;
    from->rows = keptRows;
    from->cells = keptCells;
    txtFreeTableGrid(from);
    return out;
  }
  vmFree(grid->rowArray);
  vmFree(grid->cellArray);
  grid->rowArray = keptRowArray;
  grid->cellArray = keptCellArray;
  grid->rows = keptRows;
  grid->cells = keptCells;
  docLinkTableRows(grid);
  d->modified = 1;
  return out;
}

int32_t docInsertCells(DOCUMENTSTR* target, DOCUMENTSTR* source, const TABLEGRIDSTR* cells, TABLEGRIDSTR* grid,
                       int32_t row, int32_t column, int32_t mode) {
  if (!target || !source || !Sound(cells) || !Sound(grid) || mode < 1 || mode > 4 || cells->rows <= 0)
    return 0;
  if (row < 0) row = 0;
  if (row > grid->rows) row = grid->rows;
  if (column < 0) column = 0;
  const int32_t n = cells->rows;
  // The cells as the target's own: copied (cell borders mapped between
  // documents), then moved in.
  TABLEGRIDSTR* copy = docCopyTableGrid(target, source, cells, TG_OWNER_GRID, grid, 1, 0);
  if (!copy) return 0;
  docLinkTableRows(copy);
  // Where the clipboard's rows go: new rows before the paste row, new rows
  // at the end, or the existing rows from the paste row on (more rows
  // added at the end when the clipboard has more than remain).
  const int32_t oldRows = grid->rows;
  int32_t newRows = oldRows;
  int32_t base = row;
  if (mode == CELLPASTE_ROWS_BEFORE || mode == CELLPASTE_ROWS_AT_END) {
    newRows = oldRows + n;
    if (mode == CELLPASTE_ROWS_AT_END) base = oldRows;
  } else {
    newRows = std::max(oldRows, row + n);
  }
  const bool opened = mode == CELLPASTE_ROWS_BEFORE || mode == CELLPASTE_ROWS_AT_END;
  bool fits = newRows <= 0x7FFF && static_cast<int64_t>(grid->cells) + copy->cells <= 0x7FFFFFFF / 64;
  // A row's cell count is 16 bits: a row that would pass 32,767 cells
  // refuses the paste rather than wrap its count.
  for (int32_t i = 0; fits && i < n; ++i) {
    const int32_t r = base + i;
    const int32_t had = !opened && r < oldRows ? grid->rowArray[r].cellCount : 0;
    fits = had + copy->rowArray[i].cellCount <= 0x7FFF;
  }
  if (!fits) {
    txtFreeTableGrid(copy);
    return 0;
  }
  TABLEROWSTR* rows = NewArray<TABLEROWSTR>(target, newRows);
  TABLECELLSTR* cellArray = NewArray<TABLECELLSTR>(target, grid->cells + copy->cells);
  if (!rows || !cellArray) {
    vmFree(rows);
    vmFree(cellArray);
    txtFreeTableGrid(copy);
    return 0;
  }
  // Source row of each new row: an old row, or none (an opened row).
  int32_t at = 0;
  for (int32_t r = 0; r < newRows; ++r) {
    int32_t old = -1;
    if (opened) {
      if (r < base) old = r;
      else if (r >= base + n) old = r - n;
    } else if (r < oldRows) {
      old = r;
    }
    TABLEROWSTR& to = rows[r];
    to = old >= 0 ? grid->rowArray[old] : TABLEROWSTR{};
    to.cellCount = 0;
    const int32_t i = r - base;  // the clipboard row going into this row
    const TABLEROWSTR* clipRow = (i >= 0 && i < n) ? &copy->rowArray[i] : nullptr;
    const int32_t oldCount = old >= 0 ? grid->rowArray[old].cellCount : 0;
    int32_t insertAt = oldCount;
    if (clipRow && mode == CELLPASTE_INSERT) insertAt = std::min(column, oldCount);
    for (int32_t c = 0; c < oldCount; ++c) {
      if (clipRow && c == insertAt) {
        for (int32_t k = 0; k < clipRow->cellCount; ++k) cellArray[at++] = clipRow->firstCell[k];
      }
      cellArray[at++] = grid->rowArray[old].firstCell[c];
    }
    if (clipRow && insertAt >= oldCount) {
      for (int32_t k = 0; k < clipRow->cellCount; ++k) cellArray[at++] = clipRow->firstCell[k];
    }
    if (clipRow) {
      to.minHeight = std::max(to.minHeight, clipRow->minHeight);
      to.cellCount = static_cast<int16_t>(oldCount + clipRow->cellCount);
    } else {
      to.cellCount = static_cast<int16_t>(oldCount);
    }
  }
  for (int32_t c = 0; c < at; ++c) Rehome(&cellArray[c], grid);
  vmFree(grid->rowArray);
  vmFree(grid->cellArray);
  grid->rowArray = rows;
  grid->cellArray = cellArray;
  grid->rows = newRows;
  grid->cells = at;
  docLinkTableRows(grid);
  // The copied cells' contents now belong to the grid.
  FreeShell(copy);
  target->modified = 1;
  return 1;
}

int32_t docPasteCellsRoom(DOCUMENTSTR* d, OBJECTSTR* table, const TABLEGRIDSTR* cells) {
  if (!d || !table || !Sound(cells)) return 0;
  int32_t width = 0, height = 0;
  for (int32_t r = 0; r < cells->rows; ++r) {
    const TABLEROWSTR& row = cells->rowArray[r];
    height += row.height;
    if (row.cellCount > 0) {
      const TABLECELLSTR& first = row.firstCell[0];
      const TABLECELLSTR& last = row.firstCell[row.cellCount - 1];
      width = std::max(width, last.x + last.width - first.x);
    }
  }
  // The page's area in the main flow's layout table.
  const TEXTSTORESTR* main = d->mainText;
  if (!main || !main->layout || table->page < 0 || table->page >= main->entryCount) return 0;
  const LAYOUTENTRYSTR& area = main->layout[table->page];
  int32_t room = 0;
  if (table->x + table->width - table->marginRight + width < area.right) room |= CELLROOM_RIGHT;
  if ((table->flags & OF_INLINE) || table->y + table->height - table->marginBottom + height < area.bottom)
    room |= CELLROOM_BELOW;
  return room;
}

int32_t docPasteCellsSuggestion(const TABLEGRIDSTR* cells, const TABLEGRIDSTR* grid, int32_t room) {
  int32_t mode = CELLPASTE_INSERT;
  if (cells && grid && cells->rows > 0 && grid->rows > 0 &&
      cells->rowArray[0].cellCount == grid->rowArray[0].cellCount)
    mode = CELLPASTE_ROWS_BEFORE;
  if (mode > 2 && !(room & CELLROOM_RIGHT)) mode = CELLPASTE_ROWS_BEFORE;
  if (mode < 3 && !(room & CELLROOM_BELOW)) mode = CELLPASTE_INSERT;
  return mode;
}

namespace {
uint32_t g_clipboardGeneration = 0;
}  // namespace

uint32_t txtClipboardGeneration() { return g_clipboardGeneration; }

void txtClearClipboard(CLIPBOARDSTR* clip) {
  if (!clip) return;
  ++g_clipboardGeneration;
  // The record is emptied first: freeing the scratch document asks the
  // clipboard whether it holds content of that document.
  const CLIPBOARDSTR held = *clip;
  *clip = CLIPBOARDSTR{};
  switch (held.kind) {
    case CLIP_TEXT:
      if (held.data && held.source) docFreeParagraphChain(held.source, static_cast<PARAGRAPHSTR*>(held.data));
      break;
    case CLIP_GRID:
      txtFreeTableGrid(static_cast<TABLEGRIDSTR*>(held.data));
      break;
    case CLIP_OBJECT:
      if (held.data && held.source) objFree(held.source, static_cast<OBJECTSTR*>(held.data));
      break;
    case CLIP_OBJECTS:
      txtFreeObjectArray(held.source, static_cast<OBJECTSTR**>(held.data), held.count);
      break;
    default:  // system text belongs to the document that pasted it
      break;
  }
  if (held.scratch && held.source) txtFreeScratchDocument(held.source);
}

TABLEGRIDSTR* docCollapseGrid(DOCUMENTSTR* d, VIEWSTR* view, TABLEGRIDSTR* grid, int32_t keep) {
  if (!d || !grid || grid->ownerKind != TG_OWNER_GRID || !grid->owner) return nullptr;
  auto* parent = static_cast<TABLEGRIDSTR*>(grid->owner);
  if (!Sound(parent)) return nullptr;
  // The parent's cell that holds the grid, and its row and column.
  int32_t row = -1, column = -1;
  TABLECELLSTR* holder = nullptr;
  for (int32_t r = 0; r < parent->rows && !holder; ++r) {
    const TABLEROWSTR& rr = parent->rowArray[r];
    for (int32_t c = 0; c < rr.cellCount; ++c) {
      TABLECELLSTR& cell = rr.firstCell[c];
      if ((cell.flags & TCF_KIND) == TCF_GRID && cell.content == grid) {
        holder = &cell;
        row = r;
        column = c;
        break;
      }
    }
  }
  if (!holder) return nullptr;
  uint16_t kind = TCF_EMPTY;
  void* content = nullptr;
  if (keep && grid->cellArray && grid->cells > 0) {
    TABLECELLSTR& first = grid->cellArray[0];
    kind = first.flags & TCF_KIND;
    content = first.content;
    if (kind == TCF_STORE && content) {
      static_cast<TEXTSTORESTR*>(content)->owner = parent;
    } else if (kind == TCF_GRID && content) {
      auto* inner = static_cast<TABLEGRIDSTR*>(content);
      inner->ownerKind = TG_OWNER_GRID;
      inner->owner = parent;
      inner->left = holder->x;
    } else {
      kind = TCF_EMPTY;
      content = nullptr;
    }
    first.content = nullptr;
    first.flags = static_cast<uint16_t>(first.flags & ~TCF_KIND);
  }
  holder->flags = static_cast<uint16_t>((holder->flags & ~TCF_KIND) | kind);
  holder->content = content;
  // No view keeps editing inside the grid that goes.
  for (VIEWSTR* v = d->firstView; v; v = v->nextOfDocument) {
    if (v->cellGrid == grid) {
      v->cellGrid = parent;
      v->cellRows = v->cellEndRow = row;
      v->cellColumns = v->cellEndColumn = column;
      if (v->selectionMode == 2) v->selectionMode = 0;
    }
  }
  txtFreeTableGrid(grid);
  for (VIEWSTR* v = d->firstView; v; v = v->nextOfDocument)
    if (v->editStore && !docStoreInDocument(d, v->editStore)) v->editStore = nullptr;
  if (kind == TCF_STORE) txtInvalidateFrom(static_cast<TEXTSTORESTR*>(content), nullptr, 0x4001);
  if (view) {
    TXTCELLMOVE move{d, view, parent, row, column, 0};
    txtTableMoveToCell(&move);
  }
  d->modified = 1;
  return parent;
}

int32_t txtBuildTableRowAnchors(DOCUMENTSTR* d, PARAGRAPHSTR* p, OBJECTSTR* table, int32_t rows) {
  if (!d || !p || !table || rows < 0 || static_cast<uint32_t>(rows) * TC_OBJECT_UNITS > 0xFFFFu) return 0;
  const uint32_t handle = txtRegisterObject(d, table);
  if (!handle) return 0;
  const uint32_t length = static_cast<uint32_t>(rows) * TC_OBJECT_UNITS;
  if (!docSetParaLength(p, length)) return 0;
  for (int32_t i = 0; i < rows; ++i) {
    GXCHAR* e = p->text + static_cast<uint32_t>(i) * TC_OBJECT_UNITS;
    e[0] = TC_OBJECT;
    e[1] = 0;
    e[2] = static_cast<GXCHAR>(i);
    txtSetElementHandle(e, handle);
    e[5] = TC_OBJECT;
  }
  p->text[length] = 0;
  // The rows are placed anew; nothing may point past the new text.
  p->runCount = 0;
  p->flags |= PF_NEW_MARKS;
  if (TEXTSTORESTR* store = table->holdingStore) {
    for (uint32_t k = 0; store->layout && k < store->entryCount; ++k) {
      LAYOUTENTRYSTR& e = store->layout[k];
      if (e.paragraph != p) continue;
      if (e.offset > length) e.offset = static_cast<uint16_t>(length);
      e.line = 0;
      e.pieceOffset = 0;
    }
    if (store->resume.paragraph == p && store->resume.offset > length) store->resume.offset = static_cast<uint16_t>(length);
  }
  for (VIEWSTR* v = d->firstView; v; v = v->nextOfDocument)
    for (SELENDSTR& e : v->selEnds)
      if (e.position.paragraph == p) {
        if (e.position.offset > length) e.position.offset = static_cast<uint16_t>(length);
        e.position.line = 0;
        e.position.pieceOffset = 0;
        e.state = 0;
      }
  return 1;
}

namespace {

// An inline table whose cells changed: its anchor paragraph gets one row
// reference per row, and the store that holds it is laid out again there.
void ReanchorInlineTable(DOCUMENTSTR* d, OBJECTSTR* table, int32_t rows) {
  if (!(table->flags & OF_INLINE) || !table->holdingParagraph) return;
  txtBuildTableRowAnchors(d, table->holdingParagraph, table, rows);
  if (TEXTSTORESTR* store = table->holdingStore) {
    TEXTPOSSTR from{};
    PARAGRAPHSTR* p = table->holdingParagraph;
    from.paragraph = p->previous ? p->previous : p;
    from.sequence = from.paragraph->sequence;
    txtInvalidateFrom(store, &from, 0);
  }
}

// Every row of an inline table went: the table leaves the text. Its anchor
// paragraph loses its row references and its table flags, the caret goes
// to the start of that paragraph and the table object is freed.
void RemoveInlineTable(DOCUMENTSTR* d, VIEWSTR* view, OBJECTSTR* table) {
  PARAGRAPHSTR* p = table->holdingParagraph;
  TEXTSTORESTR* store = table->holdingStore;
  if (!p || !store) return;
  docReleaseInlineObjects(d, store, p, 1);
  const uint32_t handle = txtRegisterObject(d, table);
  docSetParaLength(p, 0);
  p->text[0] = 0;
  p->flags = static_cast<uint16_t>((p->flags & ~(PF_TABLE | PF_OBJECTS)) | PF_NEW_MARKS);
  p->runCount = 0;
  for (VIEWSTR* v = d->firstView; v; v = v->nextOfDocument)
    for (SELENDSTR& e : v->selEnds)
      if (e.position.paragraph == p) {
        e.position.offset = 0;
        e.position.line = 0;
        e.position.pieceOffset = 0;
        e.state = 0;
      }
  for (uint32_t k = 0; store->layout && k < store->entryCount; ++k)
    if (store->layout[k].paragraph == p) {
      store->layout[k].offset = 0;
      store->layout[k].line = 0;
      store->layout[k].pieceOffset = 0;
    }
  if (store->resume.paragraph == p) store->resume.offset = 0;
  objFree(d, table);
  if (handle) txtForgetObject(d, handle);
  view->editStore = store;
  for (SELENDSTR& e : view->selEnds) {
    e = SELENDSTR{};
    e.position.paragraph = p;
    e.position.sequence = p->sequence;
    e.goalHeight = 0x7FFF;
  }
  view->selectionMode = 0;
  view->currentObject = nullptr;
  if (view->toolMode == 2 || view->toolMode == 3) view->toolMode = 1;
  TEXTPOSSTR from{};
  from.paragraph = p->previous ? p->previous : p;
  from.sequence = from.paragraph->sequence;
  txtInvalidateFrom(store, &from, 0);
}

}  // namespace

int32_t docCellsCoverTable(VIEWSTR* view, TABLEGRIDSTR* grid, OBJECTSTR* table, int32_t r1, int32_t c1, int32_t r2,
                           int32_t c2, int32_t mode, CLIPBOARDSTR* clip) {
  if (!view || !view->document || !grid || !table || !clip) return 0;
  DOCUMENTSTR* d = view->document;
  if (grid->ownerKind != TG_OWNER_TABLE || (table->flags & OF_INLINE) || r1 != 0 || c1 != 0 ||
      r2 != grid->rows - 1)
    return 0;
  for (int32_t r = 0; r < grid->rows; ++r)
    if (c2 < grid->rowArray[r].cellCount - 1) return 0;
  // The whole of a free-standing table is handled as the table object: a
  // copy of it goes to the clipboard, and cutting or deleting takes the
  // object itself off its page (its undo puts it back).
  OBJECTSTR* copy = txtCloneObject(d, d, table, 1);
  if (!copy) return -1;
  if (mode == 0) {
    txtClearClipboard(clip);
    *clip = CLIPBOARDSTR{};
    clip->kind = CLIP_OBJECT;
    clip->data = copy;
    clip->count = 1;
    clip->source = d;
    return 1;
  }
  for (OBJECTSTR* o = objListOf(d, table) ? objListOf(d, table)->firstObject : nullptr; o; o = o->next)
    o->state &= static_cast<uint8_t>(~OS_SELECTED);
  table->state |= OS_SELECTED;
  view->selectedCount = 1;
  view->currentPage = table->page;
  view->selectionMode = 3;
  view->cellGrid = nullptr;
  if (!txtDeleteSelectedObjects(d, view, 2, UNDO_CUT_OBJECTS)) {
    objFree(d, copy);
    return -1;
  }
  txtClearClipboard(clip);
  *clip = CLIPBOARDSTR{};
    clip->kind = CLIP_OBJECT;
    clip->data = copy;
    clip->count = 1;
    clip->source = d;
  view->selectionMode = 0;
  return 1;
}

int32_t docCutCopyCells(DOCUMENTSTR* d, VIEWSTR* view, int32_t mode, CLIPBOARDSTR* clip) {
  if (!d || !view || !clip || mode < 0 || mode > 2 || view->selectionMode != 2) return 0;
  auto* grid = static_cast<TABLEGRIDSTR*>(view->cellGrid);
  OBJECTSTR* table = TableOf(grid);
  if (!table || !Sound(grid)) return 0;
  int32_t r1 = view->cellRows, c1 = view->cellColumns, r2 = view->cellEndRow, c2 = view->cellEndColumn;
  if (r1 > r2) std::swap(r1, r2);
  if (c1 > c2) std::swap(c1, c2);
  if (r1 < 0 || c1 < 0 || r2 >= grid->rows) return 0;
  view->currentObject = table;
  const int32_t whole = docCellsCoverTable(view, grid, table, r1, c1, r2, c2, mode, clip);
  if (whole != 0) return whole > 0 ? 1 : 0;
  if (mode != 0 && docUndoObjectCopies(view, mode == 1 ? UNDO_CUT_CELLS : UNDO_DELETE_CELLS) != 1) return 0;
  TABLEGRIDSTR* out = docExtractCells(d, grid, r1, c1, r2 + 1, c2 + 1, mode != 0);
  if (!out) {
    if (mode != 0) gxClearUndo(nullptr);
    return 0;
  }
  if (mode == 2) {
    // The cells' texts go with them: the view stops editing there.
    txtFreeTableGrid(out);
    if (view->editStore && !docStoreInDocument(d, view->editStore)) view->editStore = nullptr;
  } else {
    txtClearClipboard(clip);
    *clip = CLIPBOARDSTR{};
    clip->kind = CLIP_GRID;
    clip->data = out;
    clip->count = 1;
    clip->source = d;
  }
  if (mode == 0) return 1;
  if (grid->ownerKind == TG_OWNER_GRID && (grid->rows == 0 || (grid->rows == 1 && grid->cells == 1))) {
    // A nested grid left with one cell gives way to that cell's content;
    // one left without cells leaves its parent cell empty.
    view->selectionMode = 0;
    docCollapseGrid(d, view, grid, grid->rows > 0 ? 1 : 0);
    if (view->editStore && !docStoreInDocument(d, view->editStore)) view->editStore = nullptr;
    objRelayout(d, table, -1, 1, 1, 1, 1);
  } else if (grid->rows > 0) {
    view->selectionMode = 0;
    view->cellRows = view->cellColumns = view->cellEndRow = view->cellEndColumn = 0;
    if (view->editStore && !docStoreInDocument(d, view->editStore) && !(table->flags & OF_INLINE))
      view->editStore = nullptr;
    if (grid->ownerKind == TG_OWNER_TABLE) ReanchorInlineTable(d, table, grid->rows);
    objRelayout(d, table, -1, 1, 1, 1, 1);
    // The caret goes to the first cell of what remains.
    {
      TXTCELLMOVE move{d, view, grid, 0, 0, TXTDIR_NONE};
      txtTableMoveToCell(&move);
    }
  } else if (grid->ownerKind == TG_OWNER_TABLE && (table->flags & OF_INLINE)) {
    view->cellGrid = nullptr;
    RemoveInlineTable(d, view, table);
  } else {
    // Every row went: an empty grid stays with its table until undone.
    view->selectionMode = 0;
    view->cellGrid = nullptr;
    view->editStore = nullptr;
  }
  d->modified = 1;
  return 1;
}

int32_t docPasteCells(DOCUMENTSTR* d, VIEWSTR* view, CLIPBOARDSTR* clip) {
  if (!d || !view || !clip) return 0;
  const TABLEGRIDSTR* cells = nullptr;
  if (clip->kind == CLIP_OBJECT && clip->data && static_cast<OBJECTSTR*>(clip->data)->type == OBJ_TABLE)
    cells = static_cast<TABLEOBJSTR*>(clip->data)->grid;
  else if (clip->kind == CLIP_GRID)
    cells = static_cast<const TABLEGRIDSTR*>(clip->data);
  OBJECTSTR* table = view->currentObject;
  if (!cells || !Sound(cells) || cells->rows <= 0 || !table || table->type != OBJ_TABLE) return 0;
  TABLEGRIDSTR* grid = static_cast<TABLEOBJSTR*>(table)->grid;
  if (!Sound(grid)) return 0;
  if (docUndoObjectCopies(view, UNDO_PASTE_CELLS) != 1) return 0;
  view->selectionMode = 0;
  const int32_t room = docPasteCellsRoom(d, table, cells);
  if (!(room & (CELLROOM_RIGHT | CELLROOM_BELOW))) {
    docErrorBox(kNoRoomForCells);
    return 0;
  }
  const int32_t suggested = docPasteCellsSuggestion(cells, grid, room);
  const int32_t mode = txtPasteCellsDialog(view, suggested, room);
  if (!mode) return 0;
  // The record of the paste holds the table as it was; the table changes
  // in place.
  table = view->currentObject;
  grid = static_cast<TABLEOBJSTR*>(table)->grid;
  if (!docInsertCells(d, clip->source ? clip->source : d, cells, grid, view->cellRows, view->cellColumns, mode))
    return 0;
  if (table->flags & OF_INLINE) {
    ReanchorInlineTable(d, table, grid->rows);
    txtReformatTableCells(grid, view, 1);
  }
  objRelayout(d, table, -1, 1, 1, 1, 1);
  // The caret goes into the paste cell.
  TXTCELLMOVE move{d, view, grid, view->cellRows, view->cellColumns, TXTDIR_NONE};
  txtTableMoveToCell(&move);
  d->modified = 1;
  return 1;
}

// Putting the caret into a text: store activation, selection ends, entering
// frames and tables, and cell-to-cell moves.
#include "text/textenter.h"
#include "text/fmtstrip.h"

#include <algorithm>

#include "doc/canvasservices.h"
#include "doc/document.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/services.h"
#include "doc/tableinvert.h"
#include "doc/view.h"
#include "gxmemman/pool.h"
#include "text/layout.h"
#include "text/tablelayout.h"
#include "text/textstore.h"

namespace {

int16_t Clamp16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, -0x8000, 0x7FFF)); }

bool RowOk(const TABLEGRIDSTR* g, int32_t row) {
  if (!g || !g->rowArray || row < 0 || row >= g->rows) return false;
  const TABLEROWSTR& r = g->rowArray[row];
  return r.cellCount > 0 && r.firstCell;
}

bool CellOk(const TABLEGRIDSTR* g, int32_t row, int32_t column) {
  return RowOk(g, row) && column >= 0 && column < g->rowArray[row].cellCount;
}

TABLECELLSTR& CellAt(TABLEGRIDSTR* g, int32_t row, int32_t column) { return g->rowArray[row].firstCell[column]; }

// Looks for a selection end among the lines its paragraph already has.
bool LocateInLines(TEXTSTORESTR* store, SELENDSTR* e) {
  PARAGRAPHSTR* p = e->position.paragraph;
  if (!p || !p->runs) return false;
  e->state = 0;
  for (int32_t first = 0; first < p->runCount;) {
    int32_t last = first;
    while (last + 1 < p->runCount && !(p->runs[last + 1].flags & TR_LINE_START)) ++last;
    if (txtLocateSelEnd(store, p, first, last, e)) return true;
    first = last + 1;
  }
  return false;
}

// Where the caret lands when a nested grid is entered by a move of a kind.
void NestedStart(const TABLEGRIDSTR* g, int32_t kind, int32_t* row, int32_t* column) {
  *row = 0;
  *column = 0;
  if (kind == TXTDIR_UP) {
    *row = g->rows - 1;
  } else if (kind == TXTDIR_LEFT || kind == TXTDIR_PREV) {
    *row = g->rows - 1;
    *column = RowOk(g, *row) ? g->rowArray[*row].cellCount - 1 : 0;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Activation and selection ends

void txtAttachMasterStore(TEXTSTORESTR* store, OBJECTSTR* frame) {
  if (!store || !frame) return;
  store->flags |= TS_MASTER_FRAME;
  const DOCUMENTSTR* d = store->document;
  if (!d || !d->pages || d->pageCount <= 0) return;
  const int32_t page = frame->page;
  if (page >= 0 && page < d->pageCount && d->pages[page].pageFormat == store->pageFormat) return;
  // The frame stands for its format's master page: it moves to the first
  // page of that format, and so does every area of its text. A format no
  // page has (yet) leaves the frame where it is.
  int32_t first = -1;
  for (int32_t k = 0; k < d->pageCount; ++k)
    if (d->pages[k].pageFormat == store->pageFormat) {
      first = k;
      break;
    }
  if (first < 0) return;
  frame->page = first;
  for (int32_t e = 0; store->layout && e < store->entryCount; ++e)
    store->layout[e].number = static_cast<int16_t>(first);
}

int32_t txtActivateStore(TEXTSTORESTR* store, VIEWSTR* view) {
  if (!store || !view) return 0;
  SELENDSTR& caret = view->selEnds[SELEND_CARET];
  caret = SELENDSTR{};
  caret.position.paragraph = store->first;
  caret.position.sequence = store->first ? store->first->sequence : 0;
  caret.goalHeight = 0x7FFF;
  view->selectionMode = 0;
  view->editStore = store;
  OBJECTSTR* owner = txtStoreOwner(store);
  // An object selected in the text is the view's whole selection list; once
  // another object becomes current it leaves the selection, so that the
  // count keeps to the selected objects.
  OBJECTSTR* was = view->currentObject;
  if (was && was != owner && (was->flags & OF_INLINE) && (was->state & OS_SELECTED)) {
    was->state = static_cast<uint8_t>(was->state & ~OS_SELECTED);
    if (view->selectedCount > 0) --view->selectedCount;
  }
  // A master-page frame's store keeps the mark that lays it out on the
  // pages of its format.
  store->flags &= ~TS_MASTER_FRAME;
  if (owner && (owner->flags & OF_MASTER) && (store->flags & TS_KIND) == TS_KIND_FRAME)
    txtAttachMasterStore(store, owner);
  view->currentObject = owner;
  if ((store->flags & TS_KIND) == TS_KIND_CELL) {
    auto* grid = static_cast<TABLEGRIDSTR*>(store->owner);
    int32_t row = 0, column = 0;
    if (!txtFindCell(grid, store, &row, &column)) row = column = 0;
    view->cellGrid = grid;
    view->cellRows = view->cellEndRow = row;
    view->cellColumns = view->cellEndColumn = column;
  } else {
    // The main story or a frame's: no table is being edited any more.
    view->cellGrid = nullptr;
  }
  return 1;
}

int32_t txtLocateSelectionEnd(TEXTSTORESTR* store, VIEWSTR* view, int32_t end) {
  if (!store || !view || (end != SELEND_CARET && end != SELEND_ANCHOR)) return 0;
  SELENDSTR& e = view->selEnds[end];
  if (!e.position.paragraph) return 0;
  // The layout finds the caret's line itself while it lays it.
  if (store->formatState > 2 && end == SELEND_CARET) txtFormatUntilCaret(store, view);
  if (!LocateInLines(store, &e) && store->formatState > 2) {
    txtFormatStore(store, view);
    LocateInLines(store, &e);
  }
  if (!e.state) return 0;
  e.state = 2;
  return e.x;
}

int32_t txtSetSelection(TEXTSTORESTR* store, VIEWSTR* view, const TEXTPOSSTR* caret, const TEXTPOSSTR* anchor,
                        int32_t flag) {
  if (!caret || !anchor || !caret->paragraph || !anchor->paragraph) return 0;
  if (!txtActivateStore(store, view)) return 0;
  txtQueueParaStripUpdate(view);
  SELENDSTR& c = view->selEnds[SELEND_CARET];
  SELENDSTR& a = view->selEnds[SELEND_ANCHOR];
  c = SELENDSTR{};
  a = SELENDSTR{};
  c.position = *caret;
  a.position = *anchor;
  c.goalHeight = a.goalHeight = 0x7FFF;
  if (flag) {
    const bool differ = caret->paragraph != anchor->paragraph || caret->offset != anchor->offset;
    view->selectionMode = differ ? 1 : 0;
  }
  txtLocateSelectionEnd(store, view, SELEND_CARET);
  txtLocateSelectionEnd(store, view, SELEND_ANCHOR);
  txtShowCaret(view);
  return 1;
}

int32_t txtPlaceCaretForMove(TEXTSTORESTR* store, VIEWSTR* view, int32_t direction) {
  if (!store || !view) return 0;
  TEXTPOSSTR start{};
  if (txtStartOfFlow(store, view, &start) == TXTMOVE_FAILED) return 0;
  if (direction == TXTDIR_NEXT || direction == TXTDIR_PREV || direction == TXTDIR_UP ||
      direction == TXTDIR_LEFT) {
    TEXTPOSSTR end = start;
    if (txtEndOfFlow(store, view, &end, 0) == TXTMOVE_FAILED) return 0;
    if (direction == TXTDIR_NEXT || direction == TXTDIR_PREV) return txtSetSelection(store, view, &end, &start, 1);
    return txtSetSelection(store, view, &end, &end, 1);
  }
  return txtSetSelection(store, view, &start, &start, 1);
}

int32_t txtFrameEnterText(VIEWSTR* view, OBJECTSTR* frame, int32_t position) {
  if (!view || !frame || frame->type != OBJ_TEXTFRAME) return 0;
  return txtPlaceCaretForMove(static_cast<TEXTFRAMESTR*>(frame)->store, view, position);
}

// ---------------------------------------------------------------------------
// Tables

TABLECELLSTR* txtFindCell(TABLEGRIDSTR* grid, const void* content, int32_t* row, int32_t* column) {
  if (!grid || !content) return nullptr;
  for (int32_t r = 0; r < grid->rows; ++r) {
    if (!RowOk(grid, r)) continue;
    for (int32_t c = 0; c < grid->rowArray[r].cellCount; ++c) {
      TABLECELLSTR& cell = CellAt(grid, r, c);
      if ((cell.flags & TCF_KIND) != TCF_EMPTY && cell.content == content) {
        if (row) *row = r;
        if (column) *column = c;
        return &cell;
      }
    }
  }
  return nullptr;
}

OBJECTSTR* txtTableOwnerObject(TABLEGRIDSTR* grid) {
  // The reader refuses grids nested OBJ_MAX_GRID_NESTING deep, so a longer
  // chain of grid owners is a broken (or cyclic) chain: no owner.
  for (int32_t steps = 0; grid && grid->ownerKind == TG_OWNER_GRID; grid = static_cast<TABLEGRIDSTR*>(grid->owner))
    if (++steps >= OBJ_MAX_GRID_NESTING) return nullptr;
  return grid && grid->ownerKind == TG_OWNER_TABLE ? static_cast<OBJECTSTR*>(grid->owner) : nullptr;
}

OBJECTSTR* txtCellStoreTable(TEXTSTORESTR* store) {
  if (!store || (store->flags & TS_KIND) != TS_KIND_CELL) return nullptr;
  auto* grid = static_cast<TABLEGRIDSTR*>(store->owner);
  int32_t row = 0, column = 0;
  if (!grid || !txtFindCell(grid, store, &row, &column)) return nullptr;
  return txtTableOwnerObject(grid);
}

TEXTSTORESTR* txtCellStoreHolder(TEXTSTORESTR* store) {
  if (!store || (store->flags & TS_KIND) != TS_KIND_CELL) return nullptr;
  OBJECTSTR* table = txtTableOwnerObject(static_cast<TABLEGRIDSTR*>(store->owner));
  return table && (table->flags & OF_INLINE) ? table->holdingStore : nullptr;
}

void txtInitCell(TABLECELLSTR* cell, int32_t width, int32_t height, const int16_t* margins, int32_t paragraphFormat) {
  if (!cell) return;
  *cell = TABLECELLSTR{};
  cell->width = static_cast<int16_t>(std::clamp(width, -0x8000, 0x7FFF));
  cell->contentHeight = static_cast<int16_t>(std::clamp(height, -0x8000, 0x7FFF));
  for (int32_t m = 0; m < 4; ++m) cell->margins[m] = margins ? margins[m] : int16_t{60};
  cell->paraFormat = static_cast<int16_t>(std::clamp(paragraphFormat, -0x8000, 0x7FFF));
}

OBJECTSTR* txtParagraphTable(const DOCUMENTSTR* document, const PARAGRAPHSTR* p) {
  if (!p || !(p->flags & PF_TABLE) || !p->text || p->length < TC_OBJECT_UNITS || p->text[0] != TC_OBJECT)
    return nullptr;
  OBJECTSTR* o = objInlineObject(document, p->text);
  return o && o->type == OBJ_TABLE ? o : nullptr;
}

OBJECTSTR* txtOutermostContainer(OBJECTSTR* object) {
  // Each step leaves one store; a chain longer than the deepest nesting a
  // document can hold is broken and stops where it is.
  for (int32_t steps = 0; object && (object->flags & OF_INLINE) && object->holdingStore; ++steps) {
    if (steps >= int32_t{OBJ_MAX_NESTING} + int32_t{OBJ_MAX_GRID_NESTING}) break;
    OBJECTSTR* owner = txtStoreOwner(object->holdingStore);
    if (!owner || owner == object) break;
    object = owner;
  }
  return object;
}

TEXTSTORESTR* txtGetCellStore(DOCUMENTSTR* document, VIEWSTR* view, TABLEGRIDSTR* grid, int32_t row,
                              int32_t column) {
  if (!document || !CellOk(grid, row, column)) return nullptr;
  TABLEROWSTR& r = grid->rowArray[row];
  TABLECELLSTR& cell = r.firstCell[column];
  switch (cell.flags & TCF_KIND) {
    case TCF_STORE: return static_cast<TEXTSTORESTR*>(cell.content);
    case TCF_EMPTY: break;
    default: return nullptr;
  }
  // The inner rectangle: the cell less its border lines.
  int32_t lines[2] = {0, 0};
  const int32_t inner = txtCellInnerWidth(document, &r, column, lines);
  int32_t x = cell.x + lines[0];
  int32_t y = r.top + r.topBorder;
  // The row's entry names a page of the holding text; for a table inline
  // in a frame's text that is the frame's entry, which stands on a page.
  // The area is as tall as the table layout makes the row's cells (down to
  // the bottom of the page's area in the main flow for a free table): a
  // cell typed into and saved keeps the area it gets when the document is
  // opened again.
  const int32_t page = txtGridEntryPage(grid, r.layoutEntry);
  int32_t height = txtRowCellHeight(document, grid, row);
  auto* store = static_cast<TEXTSTORESTR*>(vpAlloc(txtDocPool(document), sizeof(TEXTSTORESTR)));
  if (!store) return nullptr;
  const RECT area{0, 0, std::max(inner, 0), 0};
  if (!txtInitStore(document, store, TS_KIND_CELL, &area, 1, grid, TS_ENTERED_EMPTY)) {
    vmFree(store);
    return nullptr;
  }
  store->first->paraFormat = static_cast<uint16_t>(cell.paraFormat);
  txtStoreOrigin(store, &x, &y);  // an inline table's cells stand in its holding store
  if (int64_t{y} + height > 0x7FFFFFFF) height = 0x7FFFFFFF - y;
  LAYOUTENTRYSTR& e = store->layout[0];
  e.number = Clamp16(page);
  e.left = Clamp16(x);
  e.top = Clamp16(y);
  e.right = Clamp16(int64_t{x} + inner);
  e.bottom = Clamp16(int64_t{y} + height);
  e.width = Clamp16(inner);
  e.marginLeft = cell.margins[0];
  e.marginTop = cell.margins[1];
  e.marginRight = cell.margins[2];
  e.marginBottom = cell.margins[3];
  cell.content = store;
  cell.flags = static_cast<uint16_t>((cell.flags & ~TCF_KIND) | TCF_STORE);
  txtFormatStoreFully(store, view, 0);
  return store;
}

int32_t txtStepCell(const TABLEGRIDSTR* grid, int32_t kind, int32_t noWrap, int32_t* row, int32_t* column) {
  if (!grid || !row || !column || !RowOk(grid, *row)) return 0;
  int32_t r = *row, c = *column;
  auto last = [grid](int32_t at) { return RowOk(grid, at) ? grid->rowArray[at].cellCount - 1 : 0; };
  switch (kind) {
    case TXTDIR_UP:
      if (r == 0) return 0;
      --r;
      break;
    case TXTDIR_DOWN:
      if (r >= grid->rows - 1) return 0;
      ++r;
      break;
    case TXTDIR_LEFT:
    case TXTDIR_PREV:
      if (c > 0) {
        c = std::min(c, last(r) + 1) - 1;
      } else {
        if (noWrap || r == 0) return 0;
        --r;
        c = last(r);
      }
      break;
    case TXTDIR_RIGHT:
    case TXTDIR_NEXT:
      if (c < last(r)) {
        ++c;
      } else {
        if (noWrap || r >= grid->rows - 1) return 0;
        ++r;
        c = 0;
      }
      break;
    default:
      break;
  }
  if (!RowOk(grid, r)) return 0;
  *row = r;
  *column = std::clamp(c, 0, last(r));
  return 1;
}

int32_t txtTableMoveToCell(const TXTCELLMOVE* move) {
  if (!move || !move->view) return 0;
  DOCUMENTSTR* d = move->document ? move->document : move->view->document;
  TABLEGRIDSTR* grid = move->grid;
  int32_t row = move->row, column = move->column;
  // Covered cells are passed in the move's direction; a move without one
  // passes them forwards.
  const int32_t step = move->kind >= TXTDIR_UP && move->kind <= TXTDIR_PREV ? move->kind : TXTDIR_NEXT;
  for (int32_t depth = 0; depth <= OBJ_MAX_GRID_NESTING; ++depth) {
    if (!grid || !RowOk(grid, row)) return 0;
    column = std::clamp(column, 0, grid->rowArray[row].cellCount - 1);
    int32_t guard = grid->cells + 1;
    while ((CellAt(grid, row, column).flags & TCF_COVERED) && guard-- > 0)
      if (!txtStepCell(grid, step, 0, &row, &column)) return 0;
    TABLECELLSTR& cell = CellAt(grid, row, column);
    if (cell.flags & TCF_COVERED) return 0;
    if ((cell.flags & TCF_KIND) == TCF_GRID) {
      auto* nested = static_cast<TABLEGRIDSTR*>(cell.content);
      if (!nested || nested->rows <= 0) return 0;
      grid = nested;
      NestedStart(grid, move->kind, &row, &column);
      continue;
    }
    TEXTSTORESTR* store = txtGetCellStore(d, move->view, grid, row, column);
    if (!store) return 0;
    VIEWSTR* v = move->view;
    // A cell range shown (selection mode 2) goes before the caret moves.
    if (v->selectionMode == 2) {
      const TXTCELLSELSTATE before = viaCanvas::txtBeginCellSelectionChange(v);
      v->selectionMode = 0;
      viaCanvas::txtEndCellSelectionChange(v, before);
    }
    v->cellGrid = grid;
    v->cellRows = v->cellEndRow = row;
    v->cellColumns = v->cellEndColumn = column;
    return txtPlaceCaretForMove(store, v, move->kind);
  }
  return 0;
}

TABLEGRIDSTR* txtHitTestCell(TABLEGRIDSTR* grid, int32_t x, int32_t y, int32_t page, int32_t* row, int32_t* column,
                             int32_t descend) {
  if (!row || !column) return nullptr;
  for (int32_t depth = 0; depth <= OBJ_MAX_GRID_NESTING; ++depth) {
    if (!grid || !grid->rowArray || grid->rows <= 0) return nullptr;
    const TABLEROWSTR* rows = grid->rowArray;
    int32_t hit = 0;
    if (page >= rows[0].layoutEntry) {
      // The first row on the page from the hint on (the last row when none
      // is), then the rows of that page in order.
      int32_t first = -1;
      for (int32_t k = std::clamp(*row, 0, grid->rows - 1); k < grid->rows; ++k)
        if (rows[k].layoutEntry == page) {
          first = k;
          break;
        }
      if (first < 0) {
        hit = grid->rows - 1;
      } else {
        int32_t candidate = first, found = -1;
        int32_t blockLeft = rows[first].left;
        for (int32_t k = first; k < grid->rows && rows[k].layoutEntry == page; ++k) {
          const TABLEROWSTR& r = rows[k];
          if (r.left != blockLeft) {
            // The table goes on in another column: a point left of the
            // middle of the gap belongs to the block before.
            const int64_t gapMiddle = (int64_t{blockLeft} + grid->width + r.left) / 2;
            if (x < gapMiddle) break;
            blockLeft = r.left;
          }
          if (y < int64_t{r.top} + r.height && x >= r.left && x < int64_t{r.left} + grid->width) {
            found = k;
            break;
          }
          if (r.top < y) candidate = k;
        }
        hit = found >= 0 ? found : candidate;
      }
    }
    if (!RowOk(grid, hit)) return nullptr;
    // The first uncovered cell whose right edge lies beyond x; the row's
    // last cell when none does.
    const TABLEROWSTR& r = rows[hit];
    int32_t c = r.cellCount - 1;
    for (int32_t k = 0; k < r.cellCount; ++k) {
      const TABLECELLSTR& cell = r.firstCell[k];
      if (!(cell.flags & TCF_COVERED) && int64_t{cell.x} + cell.width > x) {
        c = k;
        break;
      }
    }
    *row = hit;
    *column = c;
    TABLECELLSTR& cell = CellAt(grid, hit, c);
    if (!descend || (cell.flags & TCF_KIND) != TCF_GRID || !cell.content) return grid;
    grid = static_cast<TABLEGRIDSTR*>(cell.content);
    *row = 0;
  }
  return nullptr;
}

TEXTSTORESTR* txtEnterCellAtPoint(DOCUMENTSTR* document, VIEWSTR* view, OBJECTSTR* table, int32_t rowHint, int32_t x,
                                  int32_t y, int32_t page) {
  if (!view || !table || table->type != OBJ_TABLE) return nullptr;
  int32_t row = rowHint, column = 0;
  TABLEGRIDSTR* grid = txtHitTestCell(static_cast<TABLEOBJSTR*>(table)->grid, x, y, page, &row, &column, 1);
  if (!grid) return nullptr;
  TEXTSTORESTR* store = txtGetCellStore(document ? document : view->document, view, grid, row, column);
  if (!store) return nullptr;
  view->cellGrid = grid;
  view->cellRows = view->cellEndRow = row;
  view->cellColumns = view->cellEndColumn = column;
  return store;
}

int32_t txtTableEnter(VIEWSTR* view, OBJECTSTR* table, int32_t row, int32_t kind) {
  if (!view || !table || table->type != OBJ_TABLE) return 0;
  TABLEGRIDSTR* grid = static_cast<TABLEOBJSTR*>(table)->grid;
  if (!grid || grid->rows <= 0) return 0;
  row = std::clamp(row, 0, grid->rows - 1);
  if (!RowOk(grid, row)) return 0;
  const int32_t column = kind == TXTDIR_LEFT ? grid->rowArray[row].cellCount - 1 : 0;
  TXTCELLMOVE move{view->document, view, grid, row, column, kind};
  return txtTableMoveToCell(&move);
}

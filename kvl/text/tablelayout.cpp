// Table layout: rows, cells, their text areas and nested grids.
#include "text/tablelayout.h"

#include <algorithm>

#include "doc/canvasservices.h"
#include "doc/document.h"
#include "doc/fmttables.h"
#include "doc/objtypes.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxmemman/arith.h"
#include "text/layout.h"
#include "text/textenter.h"
#include "text/textstore.h"

namespace {

constexpr int32_t kMaxRunningTop = 0x7FFFFFFF - 1200;

int16_t Clamp16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, -0x8000, 0x7FFF)); }

bool Covered(const TABLECELLSTR& c) { return (c.flags & TCF_COVERED) != 0; }

const CELLBORDERSTR* BorderOf(const DOCUMENTSTR* d, const TABLECELLSTR& c) {
  if (!d || !d->cellBorders.entries || c.border < 0 || c.border >= d->cellBorders.count) return nullptr;
  return &d->cellBorders.entries[c.border];
}

// The width a border line takes: a single line its width, a double line
// both lines and the gap.
int32_t LineWidth(const BORDERLINESTR& l) {
  if (l.kind == 1) return std::max<int32_t>(0, l.width[0]);
  if (l.kind == 2) return std::max<int32_t>(0, int32_t{l.width[0]} + l.width[1] + l.width[2]);
  return 0;
}

// Sides of a cell border box: top, bottom, left, right.
int32_t SideWidth(const DOCUMENTSTR* d, const TABLECELLSTR& c, int32_t side) {
  const CELLBORDERSTR* b = BorderOf(d, c);
  return b ? LineWidth(b->sides[side]) : 0;
}

bool RowOk(const TABLEGRIDSTR* g, int32_t row) {
  if (!g || !g->rowArray || row < 0 || row >= g->rows) return false;
  const TABLEROWSTR& r = g->rowArray[row];
  return r.cellCount >= 0 && (r.cellCount == 0 || r.firstCell);
}

// The cell of a parent grid that holds a nested grid, with its row.
TABLECELLSTR* ParentCell(TABLEGRIDSTR* nested, TABLEROWSTR** row) {
  if (!nested || nested->ownerKind != TG_OWNER_GRID) return nullptr;
  auto* parent = static_cast<TABLEGRIDSTR*>(nested->owner);
  for (int32_t r = 0; parent && r < parent->rows; ++r) {
    if (!RowOk(parent, r)) continue;
    TABLEROWSTR& pr = parent->rowArray[r];
    for (int32_t c = 0; c < pr.cellCount; ++c)
      if ((pr.firstCell[c].flags & TCF_KIND) == TCF_GRID && pr.firstCell[c].content == nested) {
        *row = &pr;
        return &pr.firstCell[c];
      }
  }
  return nullptr;
}

// A row of an inline table changed its height: the row is laid out where
// it stands and the story that holds the table is laid out again from the
// row's line on, so that the rows above keep their places and the rows
// below follow it. The table's other cells are not formatted again (no
// width changed), so that a row growing in a long table (a new line in its
// last cell) does not cost the whole table. false when the row's line is
// not found (the story's layout of the table is pending): the caller lays
// the whole table out.
bool ReflowFromRow(DOCUMENTSTR* d, OBJECTSTR* table, TABLEGRIDSTR* grid, const TABLEROWSTR* row) {
  if (!d || !table || table->type != OBJ_TABLE || !(table->flags & OF_INLINE) ||
      static_cast<TABLEOBJSTR*>(table)->grid != grid || row < grid->rowArray || row >= grid->rowArray + grid->rows)
    return false;
  const int32_t r = static_cast<int32_t>(row - grid->rowArray);
  const int32_t inner = table->width - table->marginLeft - table->marginRight;
  if (grid->width != inner || !RowOk(grid, r) || txtTableRowLine(table, r) < 0) return false;
  if (txtLayoutTableRows(d, grid, r, 1, row->layoutEntry, row->left, row->top, inner, TL_INLINE) == TL_FAILED)
    return false;
  return txtReflowTableFromRow(d, table, r) != 0;
}

int32_t UpdateRowHeightDepth(DOCUMENTSTR* d, TABLEGRIDSTR* grid, TABLEROWSTR* row, int32_t depth) {
  if (!grid || !row || depth >= OBJ_MAX_GRID_NESTING) return 0;
  int32_t h = row->minHeight;
  for (int32_t c = 0; c < row->cellCount; ++c) h = std::max<int32_t>(h, row->firstCell[c].contentHeight);
  if (h == row->height) return 1;
  row->height = Clamp16(h);
  if (grid->ownerKind == TG_OWNER_TABLE) {
    OBJECTSTR* table = static_cast<OBJECTSTR*>(grid->owner);
    if (ReflowFromRow(d, table, grid, row)) return 1;
    return table ? viaCanvas::objRelayout(d, table, -1, 0, 1, 1, 0) : 0;
  }
  TABLEROWSTR* parentRow = nullptr;
  TABLECELLSTR* parent = ParentCell(grid, &parentRow);
  if (!parent) return 0;
  int64_t sum = int64_t{parent->margins[1]} + parent->margins[3];
  for (int32_t r = 0; r < grid->rows; ++r) sum += grid->rowArray[r].height;
  parent->contentHeight = Clamp16(sum);
  return UpdateRowHeightDepth(d, static_cast<TABLEGRIDSTR*>(grid->owner), parentRow, depth + 1);
}

int32_t LayoutRowsDepth(DOCUMENTSTR* d, TABLEGRIDSTR* grid, int32_t firstRow, int32_t count, int32_t page,
                        int32_t left, int32_t top, int32_t width, int32_t flags, int32_t depth, bool newTops);

int32_t RowCellsDepth(VIEWSTR* view, DOCUMENTSTR* d, TABLEGRIDSTR* grid, int32_t rowIndex, int32_t page,
                      int32_t maxHeight, int32_t oldWidth, int32_t newWidth, int32_t flags, int32_t depth,
                      bool newTops) {
  if (!RowOk(grid, rowIndex)) return -1;
  TABLEROWSTR& row = grid->rowArray[rowIndex];
  TABLECELLSTR* cells = row.firstCell;
  const int32_t n = row.cellCount;
  // Widths follow the grid's new width, except cells that follow their text.
  if (oldWidth != newWidth && oldWidth > 0 && newWidth > 0)
    for (int32_t c = 0; c < n; ++c)
      if (!(cells[c].flags & TCF_FIT_WIDTH) && cells[c].width > 0)
        cells[c].width = Clamp16(std::max<uint32_t>(
            1u, gxUMulDiv(static_cast<uint32_t>(cells[c].width), static_cast<uint32_t>(newWidth),
                          static_cast<uint32_t>(oldWidth))));
  // Positions left to right up to the first cell that hangs from the right.
  int64_t x = row.left;
  int32_t stop = n;
  for (int32_t c = 0; c < n; ++c) {
    if (cells[c].flags & TCF_FROM_RIGHT) {
      stop = c;
      break;
    }
    cells[c].x = Clamp16(x);
    if (!(Covered(cells[c]) && (cells[c].flags & TCF_FIT_WIDTH))) x += cells[c].width;
  }
  int32_t rowWidth = static_cast<int32_t>(x - row.left);
  if (stop < n) {
    int64_t right = int64_t{row.left} + grid->width;
    for (int32_t c = n - 1; c >= stop; --c) {
      right -= cells[c].width;
      cells[c].x = Clamp16(right);
    }
    rowWidth = grid->width;
  }
  // The row's layout entry: a row of an inline table keeps the entry the
  // text layout placed it in, whatever entry the caller went by; nested
  // grids stand in their holder row's entry. Cell text is laid on the page
  // that entry stands on.
  int32_t entry = page;
  if (grid->ownerKind == TG_OWNER_TABLE) {
    const auto* table = static_cast<const OBJECTSTR*>(grid->owner);
    if (table && (table->flags & OF_INLINE)) entry = row.layoutEntry;
  }
  const int32_t cellPage = txtGridEntryPage(grid, entry);
  // Contents.
  for (int32_t c = 0; c < n; ++c) {
    TABLECELLSTR& cell = cells[c];
    if (Covered(cell)) continue;
    int32_t lines[2] = {0, 0};
    const int32_t inner = txtCellInnerWidth(d, &row, c, lines);
    const int32_t cx = cell.x + lines[0], cy = row.top + row.topBorder;
    switch (cell.flags & TCF_KIND) {
      case TCF_STORE: {
        const int32_t breakWidth =
            (cell.flags & TCF_FIT_WIDTH) ? txtFitCellWidth(grid, &row, &cell) : inner;
        txtSetCellArea(view, static_cast<TEXTSTORESTR*>(cell.content), cx, cy, inner, maxHeight, breakWidth,
                       cellPage);
        break;
      }
      case TCF_GRID: {
        auto* nested = static_cast<TABLEGRIDSTR*>(cell.content);
        const int32_t r = LayoutRowsDepth(d, nested, 0, nested ? nested->rows : 0, entry, cx, cy, inner,
                                          flags == TL_FREE ? TL_FREE : TL_NESTED, depth + 1, newTops);
        if (r == TL_FAILED) return -1;
        cell.contentHeight = static_cast<int16_t>(r >> 16);
        break;
      }
      default:
        cell.flags &= static_cast<uint16_t>(~TCF_REFORMAT);
        break;
    }
  }
  return rowWidth;
}

// The bottom of the area of the page a grid's layout entry stands on in
// the main flow; 0x7FFF while the main flow has no such page.
int32_t PageBottom(const DOCUMENTSTR* d, TABLEGRIDSTR* grid, int32_t entry) {
  const TEXTSTORESTR* main = d ? d->mainText : nullptr;
  const int32_t p = txtGridEntryPage(grid, entry);
  if (!main || !main->layout || p < 0 || p >= main->entryCount) return 0x7FFF;
  return main->layout[p].bottom - main->layout[p].marginBottom;
}

int32_t LayoutRowsDepth(DOCUMENTSTR* d, TABLEGRIDSTR* grid, int32_t firstRow, int32_t count, int32_t page,
                        int32_t left, int32_t top, int32_t width, int32_t flags, int32_t depth, bool newTops) {
  if (!grid || depth >= OBJ_MAX_GRID_NESTING || firstRow < 0 || firstRow > grid->rows || !grid->rowArray) return TL_FAILED;
  VIEWSTR* view = d ? d->firstView : nullptr;
  const int32_t oldWidth = grid->width;
  count = std::clamp(count, 0, grid->rows - firstRow);
  grid->left = left;
  // The bottom of the area of the rows' page in the main flow. A row's
  // entry is an entry of the text that holds the table: for a table in a
  // frame's text that is the frame's entry, which names the page.
  auto pageBottomOf = [&](int32_t entry) { return PageBottom(d, grid, entry); };
  int32_t pageBottom = pageBottomOf(page);
  int64_t runningTop = top, runningLeft = left;
  int32_t runningPage = page, widest = 0;
  for (int32_t i = firstRow; i < firstRow + count; ++i) {
    if (!RowOk(grid, i)) return TL_FAILED;
    TABLEROWSTR& row = grid->rowArray[i];
    if (flags == TL_INLINE && i > firstRow && (row.left != runningLeft || row.layoutEntry != runningPage)) {
      // The text layout placed this row elsewhere (another column or page).
      runningTop = row.top;
      runningLeft = row.left;
      runningPage = row.layoutEntry;
      pageBottom = pageBottomOf(runningPage);
    }
    const int32_t oldTop = row.top;
    row.left = Clamp16(runningLeft);
    row.layoutEntry = Clamp16(runningPage);
    int32_t topBorder = 0, bottomBorder = 0;
    txtRowBorderExtents(d, &row, &topBorder, &bottomBorder);
    row.topBorder = Clamp16(topBorder);
    row.bottomBorder = Clamp16(bottomBorder);
    int64_t rowTop = runningTop;
    const int32_t before = txtRowHeight(grid, i);
    if ((rowTop - top) + before > kMaxRunningTop) rowTop = int64_t{top} + kMaxRunningTop - before;
    row.top = Clamp16(rowTop);
    // A free table's cell text may run down to the page's bottom from the
    // row's top: the top it stood at before this pass, or, for a table laid
    // out whole again, the top it now gets (a table moved and moved back
    // then has the areas it had, as one read from its file has them).
    int32_t limit;
    if (row.options & TRO_FIXED_HEIGHT) limit = row.minHeight;
    else if (flags == TL_FREE) limit = pageBottom - (newTops ? row.top : oldTop) - topBorder;
    else limit = pageBottom;
    if (!txtRowAllCovered(&row)) {
      const int32_t w = RowCellsDepth(view, d, grid, i, runningPage, limit, oldWidth, width, flags, depth, newTops);
      if (w < 0) return TL_FAILED;
      widest = std::max(widest, w);
    }
    row.height = Clamp16(txtRowHeight(grid, i));
    runningTop = rowTop + row.height;
  }
  if (firstRow == 0 && count == grid->rows && widest) grid->width = widest;
  const int64_t total = runningTop - top;
  return static_cast<int32_t>((static_cast<uint32_t>(Clamp16(total)) << 16) | (static_cast<uint32_t>(widest) & 0xFFFF));
}

}  // namespace

int32_t txtRowCellHeight(DOCUMENTSTR* d, TABLEGRIDSTR* grid, int32_t rowIndex) {
  if (!RowOk(grid, rowIndex)) return 0;
  const TABLEROWSTR& row = grid->rowArray[rowIndex];
  if (row.options & TRO_FIXED_HEIGHT) return row.minHeight;
  const int32_t bottom = PageBottom(d, grid, row.layoutEntry);
  const OBJECTSTR* table = txtTableOwnerObject(grid);
  if (table && (table->flags & OF_INLINE)) return bottom;
  return bottom - row.top - row.topBorder;
}

int32_t txtRowAllCovered(const TABLEROWSTR* row) {
  if (!row) return 1;
  for (int32_t c = 0; c < row->cellCount; ++c)
    if (!Covered(row->firstCell[c])) return 0;
  return 1;
}

void txtRowBorderExtents(const DOCUMENTSTR* d, const TABLEROWSTR* row, int32_t* top, int32_t* bottom) {
  int32_t t = 0, b = 0;
  for (int32_t c = 0; row && c < row->cellCount; ++c) {
    if (Covered(row->firstCell[c])) continue;
    t = std::max(t, SideWidth(d, row->firstCell[c], 0));
    b = std::max(b, SideWidth(d, row->firstCell[c], 1));
  }
  if (top) *top = t;
  if (bottom) *bottom = b;
}

int32_t txtRowHeight(const TABLEGRIDSTR* grid, int32_t rowIndex) {
  if (!RowOk(grid, rowIndex)) return 0;
  const TABLEROWSTR& row = grid->rowArray[rowIndex];
  int32_t content = 0;
  for (int32_t c = 0; c < row.cellCount; ++c)
    if (!Covered(row.firstCell[c])) content = std::max<int32_t>(content, row.firstCell[c].contentHeight);
  if (content <= 0) return 0;  // a row whose cells have no height takes no room
  const int32_t bottom = rowIndex == grid->rows - 1 ? row.bottomBorder : 0;
  return row.topBorder + bottom + std::max<int32_t>(content, row.minHeight);
}

int32_t txtCellInnerWidth(const DOCUMENTSTR* d, const TABLEROWSTR* row, int32_t column, int32_t* borders) {
  if (!row || column < 0 || column >= row->cellCount) return 0;
  const TABLECELLSTR& cell = row->firstCell[column];
  const int32_t left = SideWidth(d, cell, 2);
  const int32_t right = column == row->cellCount - 1 ? SideWidth(d, cell, 3) : 0;
  if (borders) {
    borders[0] = left;
    borders[1] = right;
  }
  return cell.width - left - right;
}

int32_t txtFitCellWidth(const TABLEGRIDSTR* grid, const TABLEROWSTR* row, const TABLECELLSTR* cell) {
  if (!grid || !row || !cell) return 0;
  int64_t room = grid->width;
  if (grid->ownerKind == TG_OWNER_GRID) {
    TABLEROWSTR* parentRow = nullptr;
    if (const TABLECELLSTR* parent = ParentCell(const_cast<TABLEGRIDSTR*>(grid), &parentRow)) room = parent->width;
  }
  for (int32_t c = 0; c < row->cellCount; ++c) room -= row->firstCell[c].width;
  return static_cast<int32_t>(std::max<int64_t>(0, room) + cell->width);
}

namespace {
// Adds the origin of the store that holds an inline object.
int32_t HolderOrigin(const OBJECTSTR* owner, int32_t* x, int32_t* y) {
  if (!owner || !(owner->flags & OF_INLINE)) return 0;
  TEXTSTORESTR* holder = owner->holdingStore;
  if (!holder || !holder->layout || holder->entryCount == 0) return 0;
  *x += holder->layout[0].left;
  *y += holder->layout[0].top;
  return 1;
}
}  // namespace

int32_t txtTableHolderOrigin(TABLEGRIDSTR* grid, int32_t* x, int32_t* y) {
  return HolderOrigin(txtTableOwnerObject(grid), x, y);
}

int32_t txtStoreOrigin(TEXTSTORESTR* store, int32_t* x, int32_t* y) {
  if (!store) return 0;
  const int32_t kind = store->flags & TS_KIND;
  if (kind == TS_KIND_FRAME) return HolderOrigin(static_cast<OBJECTSTR*>(store->owner), x, y);
  if (kind == TS_KIND_CELL) return txtTableHolderOrigin(static_cast<TABLEGRIDSTR*>(store->owner), x, y);
  return 0;
}

int32_t txtGridEntryPage(TABLEGRIDSTR* grid, int32_t entry) {
  OBJECTSTR* table = txtTableOwnerObject(grid);
  if (!table || !(table->flags & OF_INLINE) || !table->holdingStore) return entry;
  const TEXTSTORESTR* holder = table->holdingStore;
  if ((holder->flags & TS_KIND) == TS_KIND_MAIN) return entry;  // the main flow's entries are its pages
  if (!holder->layout || entry < 0 || entry >= holder->entryCount) return table->page;
  return holder->layout[entry].number;
}

int32_t txtSetCellArea(VIEWSTR* view, TEXTSTORESTR* store, int32_t x, int32_t y, int32_t width, int32_t height,
                       int32_t breakWidth, int32_t page) {
  if (!store || !store->layout || store->entryCount == 0) return 0;
  txtStoreOrigin(store, &x, &y);
  if (int64_t{y} + height > 0x7FFFFFFF) height = 0x7FFFFFFF - y;
  LAYOUTENTRYSTR& e = store->layout[0];
  const int32_t oldWidth = e.width;
  e.left = Clamp16(x);
  e.top = Clamp16(y);
  e.right = Clamp16(int64_t{x} + width);
  e.bottom = Clamp16(int64_t{y} + height);
  e.width = Clamp16(breakWidth);
  e.number = Clamp16(page);
  viaCanvas::objRelayoutInlineObjects(store);
  if (e.width != oldWidth) txtInvalidateFrom(store, nullptr, 0x4000);
  else if (view && view->editStore == store) txtShowCaret(view);
  return 1;
}

int32_t txtLayoutRowCells(VIEWSTR* view, TABLEGRIDSTR* grid, int32_t row, int32_t page, int32_t maxHeight,
                          int32_t oldWidth, int32_t newWidth, int32_t flags) {
  DOCUMENTSTR* d = view ? view->document : nullptr;
  if (!d) {
    OBJECTSTR* table = txtTableOwnerObject(grid);
    if (table && table->holdingStore) d = table->holdingStore->document;
  }
  return RowCellsDepth(view, d, grid, row, page, maxHeight, oldWidth, newWidth, flags, 0, false);
}

int32_t txtLayoutTableRows(DOCUMENTSTR* d, TABLEGRIDSTR* grid, int32_t firstRow, int32_t count, int32_t page,
                           int32_t left, int32_t top, int32_t width, int32_t flags) {
  return LayoutRowsDepth(d, grid, firstRow, count, page, left, top, width, flags, 0, false);
}

int32_t txtRelayoutTable(DOCUMENTSTR* d, OBJECTSTR* o, int32_t page) {
  if (!o || o->type != OBJ_TABLE) return 0;
  TABLEGRIDSTR* grid = static_cast<TABLEOBJSTR*>(o)->grid;
  if (!grid || !grid->rowArray || grid->rows <= 0) return 0;
  const int32_t ml = o->marginLeft, mr = o->marginRight, mt = o->marginTop, mb = o->marginBottom;
  const int32_t inner = o->width - ml - mr;
  if (o->flags & OF_INLINE) {
    const TABLEROWSTR& first = grid->rowArray[0];
    const int32_t r =
        txtLayoutTableRows(d, grid, 0, grid->rows, first.layoutEntry, o->x, first.top, inner, TL_INLINE);
    if (r == TL_FAILED) return 0;
    o->width = (r & 0xFFFF) + ml + mr;
    viaCanvas::objReflowAround(d, o);
    return 1;
  }
  if (d) viaCanvas::viewInvalidateObject(d->firstView, o);
  if (page < 0) page = o->page;  // a re-layout in place keeps the table's page
  const int32_t r = LayoutRowsDepth(d, grid, 0, grid->rows, page, o->x + ml, o->y + mt, inner, TL_FREE, 0, true);
  if (r == TL_FAILED) return 0;
  o->height = static_cast<int32_t>(static_cast<uint32_t>(r) >> 16) + mt + mb;
  o->width = (r & 0xFFFF) + ml + mr;
  return 1;
}

int32_t txtRelayoutTableFrom(DOCUMENTSTR* d, OBJECTSTR* o, int32_t firstRow) {
  if (!o || o->type != OBJ_TABLE) return 0;
  TABLEGRIDSTR* grid = static_cast<TABLEOBJSTR*>(o)->grid;
  if (!grid || !grid->rowArray || grid->rows <= 0) return 0;
  const int32_t ml = o->marginLeft, mr = o->marginRight, mt = o->marginTop, mb = o->marginBottom;
  const int32_t inner = o->width - ml - mr;
  const bool inlineTable = (o->flags & OF_INLINE) != 0;
  const int32_t page = inlineTable ? grid->rowArray[0].layoutEntry : o->page;
  const int32_t left = inlineTable ? o->x : o->x + ml;
  // The rows above must stand as the last whole layout left them: one
  // below the other from the table's top, on its page and at its left.
  // The row above the first changed one is laid out too: the last row's
  // height counts its bottom border, which moves when rows are appended.
  firstRow -= 1;
  bool partial = firstRow > 0 && firstRow < grid->rows && grid->width == inner;
  int32_t top = inlineTable ? grid->rowArray[0].top : o->y + mt;
  for (int32_t r = 0; partial && r < firstRow; ++r) {
    const TABLEROWSTR& row = grid->rowArray[r];
    if (!inlineTable && (row.top != top || row.layoutEntry != page || row.left != left)) partial = false;
    top = row.top + row.height;
  }
  if (!partial) return txtRelayoutTable(d, o, inlineTable ? page : -1);
  if (inlineTable) {
    // The text layout places an inline table's rows; the rows from firstRow
    // on follow the row above them until it does.
    const TABLEROWSTR& above = grid->rowArray[firstRow - 1];
    if (txtLayoutTableRows(d, grid, firstRow, grid->rows - firstRow, above.layoutEntry, above.left,
                           above.top + above.height, inner, TL_INLINE) == TL_FAILED)
      return 0;
    viaCanvas::objReflowAround(d, o);
    return 1;
  }
  if (d) viaCanvas::viewInvalidateObject(d->firstView, o);
  const int32_t r = txtLayoutTableRows(d, grid, firstRow, grid->rows - firstRow, page, left, top, inner, TL_FREE);
  if (r == TL_FAILED) return 0;
  const int64_t height = int64_t{top} - (o->y + mt) + (static_cast<uint32_t>(r) >> 16) + mt + mb;
  o->height = static_cast<int32_t>(std::clamp<int64_t>(height, 0, 0x7FFFFFFF));
  return 1;
}

int32_t txtTableRowLine(const OBJECTSTR* table, int32_t row) {
  if (!table || table->type != OBJ_TABLE || !(table->flags & OF_INLINE) || row < 0) return -1;
  const PARAGRAPHSTR* p = table->holdingParagraph;
  if (!table->holdingStore || !p || !p->runs || p->runCount == 0 || !(p->flags & PF_TABLE)) return -1;
  // The first line record at the row's element: the records stand in the
  // order of the text.
  const uint32_t offset = static_cast<uint32_t>(row) * TC_OBJECT_UNITS;
  int32_t lo = 0, hi = p->runCount;
  while (lo < hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    if (p->runs[mid].offset < offset) lo = mid + 1;
    else hi = mid;
  }
  if (lo >= p->runCount || p->runs[lo].offset != offset || !(p->runs[lo].flags & TR_LINE_START)) return -1;
  return lo;
}

int32_t txtReflowTableFromRow(DOCUMENTSTR* d, OBJECTSTR* table, int32_t row) {
  const int32_t line = txtTableRowLine(table, row);
  if (!d || line < 0) return 0;
  PARAGRAPHSTR* p = table->holdingParagraph;
  TEXTPOSSTR pos{};
  pos.paragraph = p;
  pos.sequence = p->sequence;
  pos.offset = p->runs[line].offset;
  pos.format = p->runs[line].format;
  pos.line = static_cast<uint16_t>(line);
  return txtInvalidateFrom(table->holdingStore, &pos, 0) ? 1 : 0;
}

int32_t txtRelayoutTableRows(DOCUMENTSTR* d, OBJECTSTR* o, int32_t firstRow, int32_t count) {
  if (!o || o->type != OBJ_TABLE || !(o->flags & OF_INLINE)) return txtRelayoutTableFrom(d, o, firstRow);
  TABLEGRIDSTR* grid = static_cast<TABLEOBJSTR*>(o)->grid;
  if (!grid || !grid->rowArray || grid->rows <= 0) return 0;
  const int32_t inner = o->width - o->marginLeft - o->marginRight;
  // Cell widths that would have to be scaled ask for the whole layout.
  if (firstRow <= 0 || firstRow > grid->rows || grid->width != inner) return txtRelayoutTableFrom(d, o, firstRow);
  const int32_t from = firstRow - 1;
  const int32_t n = std::min(count, grid->rows - firstRow) + 1;
  // The row above keeps its place: it is laid out where it stands, and the
  // rows after it follow it.
  const TABLEROWSTR& above = grid->rowArray[from];
  if (txtLayoutTableRows(d, grid, from, n, above.layoutEntry, above.left, above.top, inner, TL_INLINE) == TL_FAILED)
    return 0;
  // The story lays the rows out again from the row above the change when
  // its line is still there (the rows above keep theirs), else from the
  // line before the table.
  if (!txtReflowTableFromRow(d, o, from)) viaCanvas::objReflowAround(d, o);
  return 1;
}

int32_t txtUpdateRowHeight(DOCUMENTSTR* d, TABLEGRIDSTR* grid, TABLEROWSTR* row) {
  return UpdateRowHeightDepth(d, grid, row, 0);
}

namespace {

// Where a store was last found in its grid: while the user types, one cell
// store is laid out again and again, and a search through every cell of a
// long table for it would grow with the table. The hint is only a start:
// it is used when that cell still holds the store.
struct CellHint {
  const TABLEGRIDSTR* grid;
  const TEXTSTORESTR* store;
  int32_t row, column;
};
thread_local CellHint gCellHint{};

bool HoldsStore(const TABLEGRIDSTR* grid, int32_t r, int32_t c, const TEXTSTORESTR* store) {
  if (!RowOk(grid, r) || c < 0 || c >= grid->rowArray[r].cellCount) return false;
  const TABLECELLSTR& cell = grid->rowArray[r].firstCell[c];
  return (cell.flags & TCF_KIND) == TCF_STORE && cell.content == store;
}

}  // namespace

int32_t txtCellStoreLaidOut(TEXTSTORESTR* store, VIEWSTR* view, TABLEGRIDSTR* grid, int32_t textHeight) {
  if (!store || !grid || !grid->rowArray) return 0;
  int32_t r = -1, c = -1;
  if (gCellHint.grid == grid && gCellHint.store == store && HoldsStore(grid, gCellHint.row, gCellHint.column, store)) {
    r = gCellHint.row;
    c = gCellHint.column;
  }
  for (int32_t k = 0; r < 0 && k < grid->rows; ++k) {
    if (!RowOk(grid, k)) continue;
    for (int32_t j = 0; j < grid->rowArray[k].cellCount; ++j)
      if (HoldsStore(grid, k, j, store)) {
        r = k;
        c = j;
        break;
      }
  }
  if (r < 0) return 0;
  gCellHint = CellHint{grid, store, r, c};
  TABLEROWSTR& row = grid->rowArray[r];
  TABLECELLSTR& cell = row.firstCell[c];
  if (cell.flags & TCF_BASELINE) {
    const int32_t shift = txtAlignRowBaselines(grid, r, c);
    if (shift) {
      textHeight += shift;
      if (view && view->editStore == store) {
        view->selEnds[SELEND_CARET].y = Clamp16(int64_t{view->selEnds[SELEND_CARET].y} + shift);
        txtShowCaret(view);
      }
    }
  }
  const int16_t h = Clamp16(int64_t{textHeight} + cell.margins[3]);
  if (h != cell.contentHeight) {
    cell.contentHeight = h;
    txtUpdateRowHeight(store->document, grid, &row);
  }
  if (cell.flags & TCF_FIT_WIDTH) txtFitCellToText(view, store, grid, &cell, r);
  return 1;
}

int32_t txtMeasureEntryText(TEXTSTORESTR* store, int32_t entry, int32_t* width, int32_t* height, int32_t clip) {
  if (!store || !store->layout || entry < 0 || entry >= store->entryCount) return 0;
  const LAYOUTENTRYSTR& e = store->layout[entry];
  const int32_t textWidth = e.width - e.marginLeft - e.marginRight;
  const int32_t textHeight = e.bottom - e.top - e.marginBottom;
  int64_t widest = 0, bottom = 0;
  PARAGRAPHSTR* p = e.paragraph;
  int32_t q = e.line;
  bool done = false;
  // The start of the entry's text in the paragraph chain: a store whose
  // entry has not been given its start yet begins with its first paragraph.
  if (!p && entry == 0) {
    p = store->first;
    q = 0;
  }
  for (int32_t guard = 0; p && p->next && !done && guard < 0x1000000; p = p->next, q = 0, ++guard) {
    if (!p->runs || p->runCount <= 0) continue;
    const PARAFMTSTR* f = txtParaFormat(store->document, p->paraFormat);
    const int32_t leftIndent = f ? f->values[0] : 0;
    const int32_t firstIndent = f ? f->values[2] : 0;
    q = std::clamp(q, 0, p->runCount - 1);
    int64_t lineStart = int64_t{p->runs[q].x} - leftIndent - (q == 0 ? firstIndent : 0);
    for (; q < p->runCount; ++q) {
      const TEXTRUNSTR& r = p->runs[q];
      if ((r.entry & TR_ENTRY_MASK) != entry) {
        done = true;
        break;
      }
      const bool endsLine = q + 1 == p->runCount || (p->runs[q + 1].flags & TR_LINE_START);
      if (!endsLine) continue;
      bottom = int64_t{r.top} + r.advance;
      widest = std::max<int64_t>(widest, txtLineContentEnd(store, p, q, nullptr) - lineStart);
      if (q + 1 < p->runCount) lineStart = int64_t{p->runs[q + 1].x} - leftIndent;
    }
  }
  if (width) *width = static_cast<int32_t>(std::min<int64_t>(widest, textWidth));
  if (height) *height = static_cast<int32_t>(clip ? std::min<int64_t>(bottom, textHeight) : bottom);
  return 1;
}

int32_t txtAlignRowBaselines(TABLEGRIDSTR* grid, int32_t rowIndex, int32_t column) {
  if (!RowOk(grid, rowIndex)) return 0;
  TABLEROWSTR& row = grid->rowArray[rowIndex];
  auto firstLineStore = [&](const TABLECELLSTR& c) -> TEXTSTORESTR* {
    if (!(c.flags & TCF_BASELINE) || (c.flags & TCF_KIND) != TCF_STORE) return nullptr;
    auto* s = static_cast<TEXTSTORESTR*>(c.content);
    return s && s->first && s->first->runs && s->first->runCount > 0 && s->layout && s->entryCount > 0 ? s
                                                                                                      : nullptr;
  };
  int32_t lowest = -1;
  for (int32_t c = 0; c < row.cellCount; ++c)
    if (TEXTSTORESTR* s = firstLineStore(row.firstCell[c]))
      lowest = std::max<int32_t>(lowest, s->first->runs[0].ascent & ~TR_OVERFLOW);
  if (lowest < 0) return 0;
  int32_t asked = 0;
  for (int32_t c = 0; c < row.cellCount; ++c) {
    TABLECELLSTR& cell = row.firstCell[c];
    TEXTSTORESTR* s = firstLineStore(cell);
    if (!s) continue;
    const TEXTRUNSTR& first = s->first->runs[0];
    const int32_t wanted = cell.margins[1] + lowest - (first.ascent & ~TR_OVERFLOW);
    const int32_t shift = wanted - first.top;
    if (shift == 0) continue;
    s->layout[0].marginTop = Clamp16(wanted);
    // Every line of the cell's text moves down with its first one.
    for (PARAGRAPHSTR* p = s->first; p; p = p->next)
      for (int32_t q = 0; p->runs && q < p->runCount; ++q) {
        p->runs[q].top = Clamp16(int64_t{p->runs[q].top} + shift);
        p->runs[q].y = Clamp16(int64_t{p->runs[q].y} + shift);
      }
    cell.contentHeight = Clamp16(int64_t{cell.contentHeight} + shift);
    if (c == column) asked = shift;
  }
  return asked;
}

int32_t txtRelayoutGridOwner(DOCUMENTSTR* d, TABLEGRIDSTR* grid, int32_t) {
  OBJECTSTR* table = txtTableOwnerObject(grid);
  if (!table) return 0;
  if (!d && table->holdingStore) d = table->holdingStore->document;
  return viaCanvas::objRelayout(d, table, -1, 0, 1, 1, 0);
}

int32_t txtFitCellToText(VIEWSTR* view, TEXTSTORESTR* store, TABLEGRIDSTR* grid, TABLECELLSTR* cell, int32_t row) {
  if (!store || !grid || !cell) return 0;
  int32_t widest = 0;
  if (!txtMeasureEntryText(store, 0, &widest, nullptr, 0)) return 0;
  const int16_t wanted = Clamp16(int64_t{cell->margins[0]} + widest + cell->margins[2]);
  if (wanted == cell->width) return 0;
  cell->width = wanted;
  DOCUMENTSTR* d = view ? view->document : store->document;
  txtRelayoutGridOwner(d, grid, row);
  return 1;
}

int32_t txtGetCellRect(const DOCUMENTSTR* d, const TABLEGRIDSTR* grid, int32_t rowIndex, int32_t column,
                       int16_t rect[4], int32_t inner) {
  if (!RowOk(grid, rowIndex) || column < 0 || column >= grid->rowArray[rowIndex].cellCount || !rect) return 0;
  const TABLEROWSTR& row = grid->rowArray[rowIndex];
  const TABLECELLSTR& cell = row.firstCell[column];
  int64_t left = cell.x, top = row.top, right = int64_t{cell.x} + cell.width, bottom = int64_t{row.top} + row.height;
  if (inner) {
    left += SideWidth(d, cell, 2);
    top += row.topBorder;
    if (column == row.cellCount - 1) right -= SideWidth(d, cell, 3);
    if (rowIndex == grid->rows - 1) bottom -= row.bottomBorder;
  }
  rect[0] = Clamp16(left);
  rect[1] = Clamp16(top);
  rect[2] = Clamp16(right);
  rect[3] = Clamp16(bottom);
  return 1;
}

void txtSetCellStoreSize(TABLECELLSTR* cell) {
  if (!cell || (cell->flags & TCF_KIND) != TCF_STORE) return;
  auto* s = static_cast<TEXTSTORESTR*>(cell->content);
  if (!s || !s->layout || s->entryCount == 0) return;
  LAYOUTENTRYSTR& e = s->layout[0];
  e.marginLeft = cell->margins[0];
  e.marginTop = cell->margins[1];
  e.marginRight = cell->margins[2];
  e.marginBottom = cell->margins[3];
}

int32_t txtTableRowExtent(DOCUMENTSTR*, OBJECTSTR* table, int32_t row, int32_t* width, int32_t* height) {
  if (!table || table->type != OBJ_TABLE) return 0;
  const TABLEGRIDSTR* grid = static_cast<TABLEOBJSTR*>(table)->grid;
  if (!RowOk(grid, row)) return 0;
  if (width) *width = table->width;
  if (height) *height = grid->rowArray[row].height;
  return 1;
}

// Cell formats of tables and column widths. Border records are never
// edited in place: a cell's changed border is interned in the document's
// table and the cell takes the new index.
#include "text/tableformat.h"

#include <algorithm>

#include "doc/canvasservices.h"
#include "doc/document.h"
#include "doc/fmtservices.h"
#include "doc/objtypes.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxmemman/pool.h"
#include "text/layout.h"
#include "text/tablegrid.h"
#include "text/tablelayout.h"
#include "text/textedit.h"
#include "text/textenter.h"
#include "text/textstore.h"

namespace {

// Applies borders, shade, widths and margins to a range of cells, going down into grids nested in
// them, and shifts column borders after a drag. A range change is merged into a copy of each
// cell's border record, so other cells using the same record are not affected. Where a range gets
// outer lines, the facing side of the neighbour just outside is set too, so both records agree on
// the shared line. The public range function saves the border indexes before the recursive pass
// and restores them if it fails. A drag writes widths only and then has the table laid out again.
constexpr uint16_t kMixed16 = 0x8000;

// Callers also pass row numbers just outside the grid, such as r - 1 for the first row, and depend
// on getting false for them.
bool RowOk(const TABLEGRIDSTR* g, int32_t r) {
  if (!g || !g->rowArray || r < 0 || r >= g->rows) return false;
  const TABLEROWSTR& row = g->rowArray[r];
  return row.cellCount > 0 && row.firstCell;
}

// Rows in different layout entries or with different left edges are not treated as touching, so no
// line is carried from one to the other.
bool Aligned(const TABLEGRIDSTR* g, int32_t a, int32_t b) {
  return RowOk(g, a) && RowOk(g, b) && g->rowArray[a].layoutEntry == g->rowArray[b].layoutEntry &&
         g->rowArray[a].left == g->rowArray[b].left;
}

// A copy of a cell's border record; a reset border for an index the
// document lacks.
CELLBORDERSTR BorderOf(const DOCUMENTSTR* d, const TABLECELLSTR& c) {
  CELLBORDERSTR b{};
  if (d && d->cellBorders.entries && c.border >= 0 && c.border < d->cellBorders.count) b = d->cellBorders.entries[c.border];
  else winInitLineSpecs(b.sides, 4);  // a reset border: no lines, no shade
  // Given one fixed value, so that records with the same sides and shade also agree in this field
  // when they are interned.
  b.freeWord = 0;
  return b;
}

// One side of a neighbour set to a line.
bool SetSide(DOCUMENTSTR* d, TABLECELLSTR& c, int32_t side, const BORDERLINESTR& line) {
  CELLBORDERSTR b = BorderOf(d, c);
  b.sides[side] = line;
  const int32_t index = docInternCellBorder(d, &b);
  // The cell holds its index in 16 signed bits, so a larger index is refused before the cell is
  // touched.
  if (index < 0 || index > 0x7FFF) return false;
  c.border = static_cast<int16_t>(index);
  return true;
}

// Nested grids need nothing here, as RangeDepth goes into them itself. For a text store, the size
// is taken from the cell before the text is formatted.
void RefreshContent(DOCUMENTSTR* d, VIEWSTR* view, TABLEGRIDSTR* g, TABLEROWSTR& row, TABLECELLSTR& cell) {
  switch (cell.flags & TCF_KIND) {
    case TCF_EMPTY: txtEmptyCellHeight(d, g, &cell, &row); break;
    case TCF_STORE:
      txtSetCellStoreSize(&cell);
      txtFormatStoreFully(static_cast<TEXTSTORESTR*>(cell.content), view, 0);
      break;
    default: break;
  }
}

// A null summary leaves widths, margins and flags alone; otherwise each value marked mixed is
// skipped.
void ApplySummary(TABLECELLSTR& cell, const TABLECELLSTR* s) {
  if (!s) return;
  if (static_cast<uint16_t>(s->width) != kMixed16) cell.width = s->width;
  for (int32_t m = 0; m < 4; ++m)
    if (static_cast<uint16_t>(s->margins[m]) != kMixed16) cell.margins[m] = s->margins[m];
  // Pairs each flag with its mixed mark. Summary flags of 0x4020 leave the cell's 0x10 as it is,
  // set 0x20 and clear 0x40.
  const struct {
    uint16_t bit, mixed;
  } groups[] = {{0x10, 0x4000}, {0x20, 0x2000}, {0x40, 0x1000}};
  for (const auto& g : groups)
    if (!(s->flags & g.mixed)) cell.flags = static_cast<uint16_t>((cell.flags & ~g.bit) | (s->flags & g.bit));
}

int32_t RangeDepth(DOCUMENTSTR* d, VIEWSTR* view, TABLEGRIDSTR* g, const TABLECELLSTR* summary,
                   const BORDERLINESTR* outer, const BORDERLINESTR* innerH, const BORDERLINESTR* innerV,
                   const SHADESTR* shade, int32_t r0, int32_t c0, int32_t r1, int32_t c1, int32_t depth) {
  // Once access has begun, every way out must end it, including the failures inside the loop.
  // Nesting that reaches the limit counts as a failure and returns 0.
  if (!g || depth >= OBJ_MAX_GRID_NESTING || !txtTableBeginAccess(g)) return 0;
  r0 = std::max(r0, 0);
  c0 = std::max(c0, 0);
  r1 = std::min(r1, g->rows - 1);
  const bool lines = outer || innerH || innerV;
  for (int32_t r = r0; r <= r1; ++r) {
    if (!RowOk(g, r)) continue;
    TABLEROWSTR& row = g->rowArray[r];
    // The last column is trimmed for each row, so a large value such as 0x7FFF means up to the
    // row's end, and the right edge falls on each row's own last cell.
    const int32_t last = std::min<int32_t>(c1, row.cellCount - 1);
    for (int32_t c = c0; c <= last; ++c) {
      CELLBORDERSTR change{};
      // The change starts with all sides mixed, so a side that is given no line below keeps what
      // the cell already has.
      docSetSideLineSpecsMixed(change.sides);
      if (shade) change.shade = *shade;
      else docSetShadeSpecMixed(&change.shade);
      if (lines) {
        // Sides 0 to 3 face the row above, the row below, the previous column and the next column.
        // In a 2 by 2 range the first cell takes outer lines on sides 0 and 2 and inner lines on 1
        // and 3. An edge without outer lines stays unchanged and does not fall back to the inner
        // line.
        auto pick = [&](bool edge, int32_t side, const BORDERLINESTR* inner) {
          if (edge) {
            if (outer) change.sides[side] = outer[side];
          } else if (inner) {
            change.sides[side] = *inner;
          }
        };
        pick(r == r0, 0, innerH);
        pick(r == r1, 1, innerH);
        pick(c == c0, 2, innerV);
        pick(c == last, 3, innerV);
      }
      int32_t edges = 0;
      if (c == c0) edges |= TBE_FIRST_COLUMN;
      if (c == last) edges |= TBE_LAST_COLUMN;
      if (r == r0) edges |= TBE_FIRST_ROW;
      if (r == r1) edges |= TBE_LAST_ROW;
      // Without outer lines no edge bits are passed, so cells outside the range are not touched.
      if (!txtSetCellBorder(d, g, r, c, &change, outer ? edges : 0)) {
        txtTableEndAccess(g);
        return 0;
      }
      TABLECELLSTR& cell = row.firstCell[c];
      ApplySummary(cell, summary);
      if ((cell.flags & TCF_KIND) == TCF_GRID && cell.content) {
        auto* nested = static_cast<TABLEGRIDSTR*>(cell.content);
        // The nested grid is covered in full but gets no outer lines, so its own outer edges stay
        // as they are while its inner lines, shade and summary follow the range.
        if (!RangeDepth(d, view, nested, summary, nullptr, innerH, innerV, shade, 0, 0, nested->rows - 1, 0x7FFF,
                        depth + 1)) {
          txtTableEndAccess(g);
          return 0;
        }
      } else {
        RefreshContent(d, view, g, row, cell);
      }
    }
  }
  txtTableEndAccess(g);
  return 1;
}

// Every cell of a grid and of the grids nested in its cells, in one fixed
// order.
template <typename F>
void EachCell(TABLEGRIDSTR* g, int32_t depth, F&& f) {
  // Visits a cell before the grid inside it and stops at the same nesting limit as RangeDepth, so
  // the saved indexes cover every cell that function can change.
  if (!g || depth >= OBJ_MAX_GRID_NESTING) return;
  for (int32_t r = 0; r < g->rows; ++r) {
    if (!RowOk(g, r)) continue;
    TABLEROWSTR& row = g->rowArray[r];
    for (int32_t c = 0; c < row.cellCount; ++c) {
      TABLECELLSTR& cell = row.firstCell[c];
      f(cell);
      if ((cell.flags & TCF_KIND) == TCF_GRID && cell.content)
        EachCell(static_cast<TABLEGRIDSTR*>(cell.content), depth + 1, f);
    }
  }
}

}  // namespace

int32_t txtSetCellBorder(DOCUMENTSTR* d, TABLEGRIDSTR* g, int32_t r, int32_t c, const CELLBORDERSTR* change,
                         int32_t edges) {
  if (!d || !change || !RowOk(g, r) || c < 0 || c >= g->rowArray[r].cellCount) return 0;
  TABLEROWSTR& row = g->rowArray[r];
  TABLECELLSTR& cell = row.firstCell[c];
  CELLBORDERSTR b = BorderOf(d, cell);
  // Merges the change into the copy; the neighbours below then receive the merged sides, so even a
  // side left mixed passes on the line this cell really has.
  docApplySideLineSpecs(change->sides, b.sides);
  docApplyShadeSpec(&change->shade, &b.shade);
  const int32_t index = docInternCellBorder(d, &b);
  if (index < 0 || index > 0x7FFF) return 0;
  // The cell is changed before its neighbours, so a later failure returns 0 with part of the work
  // done; txtApplyCellRangeFormats puts the old indexes back.
  cell.border = static_cast<int16_t>(index);
  // The neighbours outside the range face the new sides.
  if ((edges & TBE_FIRST_COLUMN) && c > 0 && !SetSide(d, row.firstCell[c - 1], 3, b.sides[2])) return 0;
  if ((edges & TBE_LAST_COLUMN) && c + 1 < row.cellCount && !SetSide(d, row.firstCell[c + 1], 2, b.sides[3]))
    return 0;
  // The cell above or below counts as a neighbour only if it has the same column index, x and
  // width. Cells at x 100 with widths 50 and 80 share just part of a line, so the other one is
  // left alone.
  auto lined = [&](int32_t other) -> TABLECELLSTR* {
    if (!Aligned(g, r, other) || c >= g->rowArray[other].cellCount) return nullptr;
    TABLECELLSTR& n = g->rowArray[other].firstCell[c];
    return n.x == cell.x && n.width == cell.width ? &n : nullptr;
  };
  if (edges & TBE_FIRST_ROW)
    if (TABLECELLSTR* above = lined(r - 1))
      if (!SetSide(d, *above, 1, b.sides[0])) return 0;
  if (edges & TBE_LAST_ROW)
    if (TABLECELLSTR* below = lined(r + 1))
      if (!SetSide(d, *below, 0, b.sides[1])) return 0;
  return 1;
}

int32_t txtApplyCellRangeFormats(VIEWSTR* view, TABLEGRIDSTR* grid, const TABLECELLSTR* summary,
                                 const BORDERLINESTR* outer, const BORDERLINESTR* innerHorizontal,
                                 const BORDERLINESTR* innerVertical, const SHADESTR* shade, int32_t firstRow,
                                 int32_t firstColumn, int32_t lastRow, int32_t lastColumn) {
  // The view's document is preferred; without one, it is found through the store that holds the
  // table.
  OBJECTSTR* table = txtTableOwnerObject(grid);
  DOCUMENTSTR* d = view && view->document ? view->document
                                          : (table && table->holdingStore ? table->holdingStore->document : nullptr);
  if (!d || !grid) return 0;
  // The border indexes as they were: when a changed border cannot be
  // interned part way through, every cell takes its old border back, so
  // that no table is left with some of its cells changed.
  uint32_t cells = 0;
  // One pass counts the cells so that the next can save every index in a single block. An
  // allocation failure returns before anything has changed.
  EachCell(grid, 0, [&](TABLECELLSTR&) { ++cells; });
  auto* kept = cells ? static_cast<int16_t*>(vmAlloc(cells * sizeof(int16_t), 0)) : nullptr;
  if (cells && !kept) return 0;
  uint32_t k = 0;
  EachCell(grid, 0, [&](TABLECELLSTR& c) { kept[k++] = c.border; });
  const int32_t r = RangeDepth(d, view, grid, summary, outer, innerHorizontal, innerVertical, shade, firstRow,
                               firstColumn, lastRow, lastColumn, 0);
  if (!r) {
    k = 0;
    // Relies on EachCell walking in the same order as when the indexes were saved, so that each
    // one returns to its own cell.
    EachCell(grid, 0, [&](TABLECELLSTR& c) {
      if (k < cells) c.border = kept[k++];
    });
  }
  vmFree(kept);
  d->modified = 1;
  txtMarkGridChanged(grid);
  return r;
}

int32_t txtApplyTableCellFormats(VIEWSTR* view, TABLEGRIDSTR* grid, const BORDERLINESTR* outer,
                                 const BORDERLINESTR* inner, const SHADESTR* shade) {
  if (!grid) return 0;
  // No summary is passed, so widths and margins stay. The column 0x7FFF is cut to each row's last
  // cell, and one inner line serves both directions.
  return txtApplyCellRangeFormats(view, grid, nullptr, outer, inner, inner, shade, 0, 0, grid->rows - 1, 0x7FFF);
}

// Border n is the right edge of cell n - 1, and border 0 is the left edge of the row. Each row in
// the range is adjusted on its own, since rows may differ in left edge and cell count.
int32_t txtApplyColumnDrag(VIEWSTR* view, TABLEGRIDSTR* grid, int32_t border, int32_t firstRow, int32_t lastRow,
                           int32_t x, int32_t referenceLeft) {
  OBJECTSTR* table = txtTableOwnerObject(grid);
  if (!table || border < 0) return 0;
  firstRow = std::max(firstRow, 0);
  lastRow = std::min(lastRow, grid->rows - 1);
  for (int32_t r = firstRow; r <= lastRow; ++r) {
    if (!RowOk(grid, r)) continue;
    TABLEROWSTR& row = grid->rowArray[r];
    // Carries the drag position over to this row: x 300 measured against a left edge of 50 becomes
    // 330 in a row that starts at 80.
    const int64_t rx = int64_t{x} + row.left - referenceLeft;
    if (border == 0) {
      // The left edge moved right: the first cell narrows by as much.
      TABLECELLSTR& first = row.firstCell[0];
      // A position left of the row's edge gives 0, so the cell never widens here. With a move of
      // 30, a width of 120 becomes 90, unless that is below the minimum.
      const int64_t moved = std::max<int64_t>(0, rx - row.left);
      first.width = static_cast<int16_t>(std::max<int64_t>(TBL_MIN_DRAG_WIDTH, first.width - moved));
      first.flags |= TCF_REFORMAT;
      continue;
    }
    // A border equal to the cell count is the row's right edge and is handled; only rows too short
    // to have this border are skipped.
    if (border > row.cellCount) continue;
    TABLECELLSTR& before = row.firstCell[border - 1];
    const int32_t oldWidth = before.width;
    int64_t width = std::clamp<int64_t>(rx - before.x, TBL_MIN_DRAG_WIDTH, 0x7FFF);
    before.flags |= TCF_REFORMAT;
    if (border < row.cellCount) {
      // An inner border: the next cell takes the difference, keeping at
      // least the minimum; the cell before gives up the rest.
      TABLECELLSTR& next = row.firstCell[border];
      // The pair keeps its total: cells of 100 and 80 with the border dragged to make the first
      // 130 end as 130 and 50.
      const int64_t pair = int64_t{oldWidth} + next.width;
      int64_t nextWidth = pair - width;
      if (nextWidth < TBL_MIN_DRAG_WIDTH) {
        nextWidth = TBL_MIN_DRAG_WIDTH;
        // The first cell can take only what the next leaves above its minimum. If the pair is
        // narrower than two minimums, both end at the minimum and the pair grows.
        width = std::max<int64_t>(TBL_MIN_DRAG_WIDTH, pair - nextWidth);
      }
      next.width = static_cast<int16_t>(std::min<int64_t>(nextWidth, 0x7FFF));
      next.flags |= TCF_REFORMAT;
    }
    // Stored last, because the inner border case may have reduced the width. At the right edge no
    // neighbour compensates, so the row itself becomes wider or narrower.
    before.width = static_cast<int16_t>(width);
  }
  DOCUMENTSTR* d = view && view->document ? view->document : (table->holdingStore ? table->holdingStore->document : nullptr);
  if (d) d->modified = 1;
  txtMarkGridChanged(grid);
  // Layout is redone before the cells' text is formatted again, and both come after all rows have
  // their new widths.
  viaCanvas::objRelayout(d, table, -1, 0, 1, 1, 0);
  txtReformatTableCells(grid, view, 1);
  return 1;
}

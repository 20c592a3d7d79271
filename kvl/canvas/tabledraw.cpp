// Table drawing. Each cell draws its shade and its top line, its bottom
// line where the cell below does not draw a top line of its own, its left
// line, and the row's last cell its right line; the lines of the
// neighbouring cells decide how a line's ends join theirs. Neighbours in
// the rows above and below count only when those rows are aligned with the
// cell's row (placed on the same page or area at the same left edge), so
// that an inline table drawn row by row joins its lines as when drawn
// whole.
#include "canvas/tabledraw.h"

#include <algorithm>

#include "canvas/objservices.h"
#include "canvas/paint.h"
#include "doc/document.h"
#include "doc/fmttables.h"
#include "doc/objtypes.h"
#include "doc/textstore.h"
#include "doc/services.h"
#include "doc/tableinvert.h"
#include "doc/invertrange.h"
#include "doc/view.h"
#include "text/tablegrid.h"
#include "text/tablelayout.h"
#include "text/textenter.h"

namespace {

// The view shows table gridlines (and frame bounds) on screen.
constexpr uint16_t kViewShowGridlines = 0x0008;

HBRUSH SilverShellBrush() {
  static HBRUSH b = gxCreateSolidBrush(0xC0C0C0);
  return b;
}

bool Drawn(const BORDERLINESTR* l) { return l && (l->kind == 1 || l->kind == 2); }

bool RowOk(const TABLEGRIDSTR* g, int32_t r) {
  if (!g || !g->rowArray || r < 0 || r >= g->rows) return false;
  const TABLEROWSTR& row = g->rowArray[r];
  return row.cellCount >= 0 && (row.cellCount == 0 || row.firstCell);
}

// Two rows are aligned when they lie in the same layout entry at the same
// left edge.
bool Aligned(const TABLEGRIDSTR* g, int32_t a, int32_t b) {
  if (!RowOk(g, a) || !RowOk(g, b)) return false;
  return g->rowArray[a].layoutEntry == g->rowArray[b].layoutEntry && g->rowArray[a].left == g->rowArray[b].left;
}

// The cell with that index in a row, or null.
const TABLECELLSTR* CellIn(const TABLEGRIDSTR* g, int32_t r, int32_t c) {
  if (!RowOk(g, r) || c < 0 || c >= g->rowArray[r].cellCount) return nullptr;
  return &g->rowArray[r].firstCell[c];
}

struct Borders {
  const DOCUMENTSTR* d;
  const CELLBORDERSTR* Of(const TABLECELLSTR* c) const {
    if (!c || !d || !d->cellBorders.entries || c->border < 0 || c->border >= d->cellBorders.count) return nullptr;
    return &d->cellBorders.entries[c->border];
  }
  // A side (0 top, 1 bottom, 2 left, 3 right) when it draws a line.
  const BORDERLINESTR* Side(const TABLECELLSTR* c, int32_t side) const {
    const CELLBORDERSTR* b = Of(c);
    return b && Drawn(&b->sides[side]) ? &b->sides[side] : nullptr;
  }
  const BORDERLINESTR* Top(const TABLECELLSTR* c) const { return Side(c, 0); }
  const BORDERLINESTR* Bottom(const TABLECELLSTR* c) const { return Side(c, 1); }
  const BORDERLINESTR* Left(const TABLECELLSTR* c) const { return Side(c, 2); }
  const BORDERLINESTR* Right(const TABLECELLSTR* c) const { return Side(c, 3); }
};

int32_t BordersDepth(DOCUMENTSTR* d, TABLEGRIDSTR* g, int32_t first, int32_t count, int32_t bottomOverride, HDC dc,
                     uint32_t flags, int32_t depth) {
  if (!g || depth >= OBJ_MAX_GRID_NESTING || !txtTableBeginAccess(g)) return 0;
  const int32_t print = (flags & DF_PRINT) ? 1 : 0;
  const Borders b{d};
  auto brush = [&](const BORDERLINESTR* l) { return objGetSolidBrush(d, l->color, print); };
  first = std::max(first, 0);
  const int32_t last = std::min<int64_t>(int64_t{first} + std::max(count, 0), g->rows);
  int32_t ok = 1;
  for (int32_t i = first; i < last && ok; ++i) {
    if (!RowOk(g, i)) {
      ok = 0;
      break;
    }
    const TABLEROWSTR& row = g->rowArray[i];
    const int32_t top = row.top;
    const bool lastRow = i == g->rows - 1;
    const int32_t bottom = lastRow && bottomOverride != TD_NO_BOTTOM ? bottomOverride : top + row.height;
    const bool prevAligned = i > 0 && Aligned(g, i - 1, i);
    const bool nextAligned = !lastRow && Aligned(g, i, i + 1);
    for (int32_t c = 0; c < row.cellCount; ++c) {
      const TABLECELLSTR* cell = &row.firstCell[c];
      const int32_t x = cell->x, right = cell->x + cell->width;
      const TABLECELLSTR* above = prevAligned ? CellIn(g, i - 1, c) : nullptr;
      const TABLECELLSTR* aboveRight = prevAligned ? CellIn(g, i - 1, c + 1) : nullptr;
      const TABLECELLSTR* below = nextAligned ? CellIn(g, i + 1, c) : nullptr;
      const TABLECELLSTR* belowLeft = nextAligned ? CellIn(g, i + 1, c - 1) : nullptr;
      const TABLECELLSTR* leftCell = c > 0 ? &row.firstCell[c - 1] : nullptr;
      const TABLECELLSTR* rightCell = c + 1 < row.cellCount ? &row.firstCell[c + 1] : nullptr;
      const CELLBORDERSTR* own = b.Of(cell);
      // 1. The shade under the lines.
      if (own) {
        const RECT r{x, top, right, bottom};
        objFillSpecRect(d, dc, &r, &own->shade, 0, print);
      }
      // 2. The top line, downward from the row's top.
      if (const BORDERLINESTR* line = b.Top(cell)) {
        uint32_t f = 0;
        const BORDERLINESTR* ja = above && above->x == x ? b.Left(above) : nullptr;
        const BORDERLINESTR* jc = nullptr;
        if (aboveRight) {
          if (aboveRight->x == right) jc = b.Left(aboveRight);
        } else if (above && above->x + above->width == right) {
          jc = b.Right(above);
          f |= 0x08;
        }
        const BORDERLINESTR* jd = nullptr;
        if (rightCell) {
          if (rightCell->x == right) jd = b.Left(rightCell);
        } else {
          jd = b.Right(cell);
          f |= 0x10;
        }
        objDrawHLine(dc, x, right, top, line, ja, b.Left(cell), jc, jd, f, brush(line));
      }
      // 3. The bottom line, unless the cell below draws its own top line
      // over the same span.
      if (const BORDERLINESTR* line = b.Bottom(cell)) {
        const bool belowDraws = below && below->x == x && below->width == cell->width && b.Top(below);
        if (!nextAligned || !belowDraws) {
          uint32_t f = 0;
          const bool up = lastRow || !nextAligned;
          bool clipped = false;
          if (up) {
            f |= 0x01;
          } else {
            // The next row's top lines win over this line where they meet.
            const TABLEROWSTR& next = g->rowArray[i + 1];
            gxSaveDC(dc);
            clipped = true;
            for (int32_t k = 0; k < next.cellCount; ++k) {
              const TABLECELLSTR& n = next.firstCell[k];
              if (!b.Top(&n) || n.x >= right || n.x + n.width <= x) continue;
              gxExcludeClipRect(dc, n.x, next.top, n.x + n.width, next.top + std::max<int32_t>(next.height, 1));
            }
          }
          const BORDERLINESTR* jc = nullptr;
          if (rightCell) {
            if (rightCell->x == right) jc = b.Left(rightCell);
          } else {
            jc = b.Right(cell);
            f |= 0x08;
          }
          objDrawHLine(dc, x, right, bottom, line, b.Left(cell), nullptr, jc, nullptr, f, brush(line));
          if (clipped) gxRestoreDC(dc, -1);
        }
      }
      // 4. The left line, from the row's top to its bottom.
      if (const BORDERLINESTR* line = b.Left(cell)) {
        uint32_t f = 0;
        const BORDERLINESTR* p2 = nullptr;
        if (belowLeft) {
          p2 = b.Top(belowLeft);
        } else if (leftCell) {
          p2 = b.Bottom(leftCell);
          f |= 0x04;
        }
        const BORDERLINESTR* p4 = nullptr;
        if (below) {
          p4 = b.Top(below);
        } else {
          p4 = b.Bottom(cell);
          f |= 0x10;
        }
        objDrawVLine(dc, x, top, bottom, line, leftCell ? b.Top(leftCell) : nullptr, p2, b.Top(cell), p4, f,
                     brush(line));
      }
      // 5. The right line of the row's last cell, growing to the left.
      if (!rightCell) {
        if (const BORDERLINESTR* line = b.Right(cell)) {
          uint32_t f = 0x01;
          const BORDERLINESTR* p2 = nullptr;
          if (below) {
            p2 = b.Top(below);
          } else if (leftCell) {
            p2 = b.Bottom(cell);
            f |= 0x04;
          }
          objDrawVLine(dc, right, top, bottom, line, b.Top(cell), p2, nullptr, nullptr, f, brush(line));
        }
      }
      // 6. A nested grid ends at this row's bottom, less the row's bottom
      // border where this row draws one.
      if ((cell->flags & TCF_KIND) == TCF_GRID && cell->content) {
        auto* nested = static_cast<TABLEGRIDSTR*>(cell->content);
        const int32_t nestedBottom = bottom - ((lastRow || !nextAligned) ? row.bottomBorder : 0);
        if (!BordersDepth(d, nested, 0, nested->rows, nestedBottom, dc, flags, depth + 1)) ok = 0;
      }
      if (!ok) break;
    }
  }
  txtTableEndAccess(g);
  return ok;
}

// A hairline one device pixel wide (vertical) or high over the rectangle.
void Hairline(HDC dc, RECT r, bool vertical) {
  POINT p[2] = {{r.left, r.top}, {r.right, r.bottom}};
  gxLPtoDP(dc, p, 2);
  if (vertical) p[1].x = p[0].x + 1;
  else p[1].y = p[0].y + 1;
  gxDPtoLP(dc, p, 2);
  const RECT out{std::min(p[0].x, p[1].x), std::min(p[0].y, p[1].y), std::max(p[0].x, p[1].x),
                 std::max(p[0].y, p[1].y)};
  gxFillRect(dc, &out, SilverShellBrush());
}

int32_t GridlinesDepth(TABLEGRIDSTR* g, int32_t first, int32_t count, HDC dc, int32_t depth) {
  if (!g || depth >= OBJ_MAX_GRID_NESTING || !txtTableBeginAccess(g)) return 0;
  first = std::max(first, 0);
  const int32_t last = std::min<int64_t>(int64_t{first} + std::max(count, 0), g->rows);
  int32_t ok = 1;
  for (int32_t i = first; i < last && ok; ++i) {
    if (!RowOk(g, i)) {
      ok = 0;
      break;
    }
    const TABLEROWSTR& row = g->rowArray[i];
    const int32_t top = row.top, bottom = row.top + row.height;
    for (int32_t c = 0; c < row.cellCount && ok; ++c) {
      const TABLECELLSTR& cell = row.firstCell[c];
      const int32_t x = cell.x, right = cell.x + cell.width;
      Hairline(dc, RECT{x, top, x, bottom}, true);
      Hairline(dc, RECT{right, top, right, bottom}, true);
      Hairline(dc, RECT{x, top, right, top}, false);
      Hairline(dc, RECT{x, bottom, right, bottom}, false);
      if ((cell.flags & TCF_KIND) == TCF_GRID && cell.content) {
        auto* nested = static_cast<TABLEGRIDSTR*>(cell.content);
        ok = GridlinesDepth(nested, 0, nested->rows, dc, depth + 1);
      }
    }
  }
  txtTableEndAccess(g);
  return ok;
}

int32_t GridDepth(DOCUMENTSTR* d, VIEWSTR* view, TABLEGRIDSTR* g, int32_t page, int32_t first, int32_t count, HDC dc,
                  uint32_t flags, int32_t tText, int32_t layer, int32_t depth);

int32_t CellDepth(VIEWSTR* view, TABLECELLSTR* cell, int32_t page, int32_t x, int32_t y, HDC dc, uint32_t flags,
                  int32_t tText, int32_t layer, DOCUMENTSTR* d, int32_t depth) {
  if (!cell || !cell->content) return PAINT_DONE;
  switch (cell->flags & TCF_KIND) {
    case TCF_STORE: {
      auto* store = static_cast<TEXTSTORESTR*>(cell->content);
      if (!store->layout || store->entryCount <= 0) return PAINT_DONE;
      const Borders b{store->document};
      const BORDERLINESTR* left = b.Left(cell);
      const int32_t ox = x + (left ? objBorderWidth(left) : 0);
      POINT org{};
      gxOffsetWindowOrg(dc, -ox, -y, &org);
      HDC target = dc;
      BOOL made = FALSE;
      if (layer) {
        const RECT r{0, 0, cell->width, cell->contentHeight};
        target = gxBeginCosmeticDC(dc, &r, tText >= 0 ? 6 : 9, &made);
      }
      const int32_t result = txtDrawLayoutEntry(store, view, page, 0, target, 0, nullptr, flags);
      if (made) {
        GXCOSMETICDCEX rec{};
        rec.alpha = objTransparencyAlpha(tText);
        target = gxEndCosmeticDCEx(target, &rec);
      }
      gxSetWindowOrg(dc, org.x, org.y, nullptr);
      return result;
    }
    case TCF_GRID: {
      auto* nested = static_cast<TABLEGRIDSTR*>(cell->content);
      return GridDepth(d, view, nested, page, 0, nested->rows, dc, flags, tText, layer, depth + 1);
    }
    default: return PAINT_DONE;
  }
}

void HighlightSelection(VIEWSTR* view, TABLEGRIDSTR* g, int32_t first, int32_t last, HDC dc) {
  int32_t r0 = view->cellRows, r1 = view->cellEndRow, c0 = view->cellColumns, c1 = view->cellEndColumn;
  if (r0 > r1) std::swap(r0, r1);
  if (c0 > c1) std::swap(c0, c1);
  r0 = std::max(r0, first);
  r1 = std::min(r1, last - 1);
  for (int32_t r = r0; r <= r1; ++r) {
    if (!RowOk(g, r)) continue;
    const TABLEROWSTR& row = g->rowArray[r];
    const int32_t end = std::min<int32_t>(c1, row.cellCount - 1);
    for (int32_t c = std::max(c0, 0); c <= end; ++c) {
      const TABLECELLSTR& cell = row.firstCell[c];
      const RECT box{cell.x, row.top, cell.x + cell.width, row.top + row.height};
      gxInvertRect(dc, &box);
    }
  }
}

int32_t GridDepth(DOCUMENTSTR* d, VIEWSTR* view, TABLEGRIDSTR* g, int32_t page, int32_t first, int32_t count, HDC dc,
                  uint32_t flags, int32_t tText, int32_t layer, int32_t depth) {
  if (!g || depth >= OBJ_MAX_GRID_NESTING || !txtTableBeginAccess(g)) return PAINT_DONE;
  first = std::max(first, 0);
  const int32_t last = static_cast<int32_t>(std::min<int64_t>(int64_t{first} + std::max(count, 0), g->rows));
  const bool print = (flags & DF_PRINT) != 0;
  if (g->ownerKind == TG_OWNER_TABLE) {
    if (view && (view->optionFlags & kViewShowGridlines) && !print) GridlinesDepth(g, first, last - first, dc, 0);
    BordersDepth(d, g, first, last - first, TD_NO_BOTTOM, dc, flags, 0);
  }
  int32_t result = PAINT_DONE;
  for (int32_t i = first; i < last && result == PAINT_DONE; ++i) {
    if (!RowOk(g, i)) break;
    TABLEROWSTR& row = g->rowArray[i];
    for (int32_t c = 0; c < row.cellCount && result == PAINT_DONE; ++c) {
      TABLECELLSTR* cell = &row.firstCell[c];
      if (cell->flags & TCF_COVERED) continue;
      result = CellDepth(view, cell, page, cell->x, row.top + row.topBorder, dc, flags, tText, layer, d, depth);
    }
  }
  // A page of the view inverts the range itself, over the marks of the
  // table (viewPaintPage), as the range is drawn on the window.
  if (result == PAINT_DONE && view && !print && !(flags & DF_TEXTSEL) && view->toolMode >= 1 &&
      view->toolMode <= 4 && winSelectionShown(view) && view->selectionMode == 2 && view->cellGrid == g)
    HighlightSelection(view, g, first, last, dc);
  txtTableEndAccess(g);
  return result;
}

}  // namespace

int32_t txtDrawGridBorders(DOCUMENTSTR* document, TABLEGRIDSTR* grid, VIEWSTR*, int32_t firstRow, int32_t count,
                           int32_t bottom, HDC dc, uint32_t flags) {
  if (!dc) return 0;
  return BordersDepth(document, grid, firstRow, count, bottom, dc, flags, 0);
}

int32_t txtDrawGridlines(TABLEGRIDSTR* grid, VIEWSTR*, int32_t firstRow, int32_t count, HDC dc) {
  if (!dc) return 0;
  return GridlinesDepth(grid, firstRow, count, dc, 0);
}

int32_t txtDrawCell(VIEWSTR* view, TABLECELLSTR* cell, int32_t page, int32_t x, int32_t y, HDC dc, uint32_t flags,
                    int32_t textTransparency, int32_t layer) {
  if (!dc) return PAINT_DONE;
  return CellDepth(view, cell, page, x, y, dc, flags, textTransparency, layer, view ? view->document : nullptr, 0);
}

int32_t txtDrawGrid(DOCUMENTSTR* document, VIEWSTR* view, TABLEGRIDSTR* grid, int32_t page, int32_t firstRow,
                    int32_t count, HDC dc, uint32_t flags, int32_t textTransparency, int32_t layer) {
  if (!dc) return PAINT_DONE;
  return GridDepth(document, view, grid, page, firstRow, count, dc, flags, textTransparency, layer, 0);
}

int32_t objDrawTable(DOCUMENTSTR* d, VIEWSTR* view, OBJECTSTR* table, int32_t page, HDC dc, uint32_t flags,
                     int32_t row) {
  if (!table || table->type != OBJ_TABLE || !dc) return PAINT_DONE;
  auto* t = static_cast<TABLEOBJSTR*>(table);
  TABLEGRIDSTR* grid = t->grid;
  if (!grid || !grid->rowArray || grid->rows <= 0) return PAINT_DONE;
  RECT r{table->x + table->marginLeft, table->y + table->marginTop, table->x + table->width - table->marginRight,
         table->y + table->height - table->marginBottom};
  int32_t first = 0, count = grid->rows;
  if (row >= 0) {
    if (!RowOk(grid, row)) return PAINT_DONE;
    r.top = grid->rowArray[row].top;
    r.bottom = r.top + grid->rowArray[row].height;
    first = row;
    count = 1;
  }
  r.right += std::abs(gxDdxToLdx(dc, 1));
  r.bottom += std::abs(gxDdyToLdy(dc, 1));
  if (!gxRectVisible(dc, &r)) return PAINT_DONE;
  const int32_t tTable = static_cast<int16_t>(t->wordA), tText = static_cast<int16_t>(t->wordB);
  BOOL made = FALSE;
  HDC target = dc;
  if (tTable || tText) target = gxBeginCosmeticDC(dc, &r, 3, &made);
  const int32_t result = txtDrawGrid(d, view, grid, page, first, count, target, flags, tText, made ? 1 : 0);
  if (made) {
    GXCOSMETICDCEX rec{};
    rec.alpha = objTransparencyAlpha(tTable);
    gxEndCosmeticDCEx(target, &rec);
  }
  return result;
}

// ---------------------------------------------------------------------------
// The cell range inverted on the view's context

namespace {

// A range with its rows and columns in order.
struct Ordered {
  int32_t r0, c0, r1, c1;
  Ordered(int32_t ar, int32_t ac, int32_t er, int32_t ec)
      : r0(std::min(ar, er)), c0(std::min(ac, ec)), r1(std::max(ar, er)), c1(std::max(ac, ec)) {}
  bool Has(int32_t r, int32_t c) const { return r >= r0 && r <= r1 && c >= c0 && c <= c1; }
};

// The store whose pages the rows of a grid stand on: the holding store of
// an inline table, else the main flow (null).
TEXTSTORESTR* RowStore(TABLEGRIDSTR* g) {
  OBJECTSTR* t = txtTableOwnerObject(g);
  return t && (t->flags & OF_INLINE) ? t->holdingStore : nullptr;
}

// The page a layout entry of a store stands on: the main flow's entries
// are its pages; any other store's entry names its page (-1 when there is
// no such entry).
int32_t EntryPage(TEXTSTORESTR* store, VIEWSTR* v, int32_t entry) {
  if (!store) store = v && v->document ? v->document->mainText : nullptr;
  if (!store || (store->flags & TS_KIND) == TS_KIND_MAIN) return entry;
  if (!store->layout || entry < 0 || entry >= store->entryCount) return -1;
  return store->layout[entry].number;
}

// The stretch of the anchor line that shows a row of an inline table in a
// section of more than one column (for a row of a nested grid, the line of
// the table's own row that holds it), which the row's inversion keeps
// inside, as its drawing does. 0: no clip applies; 1: *clip holds the
// stretch; -1: the row has no line in the anchor paragraph and is not
// inverted.
int32_t AnchorStretch(TABLEGRIDSTR* g, int32_t row, RECT* clip) {
  // Up to the table's own grid, through the cells that hold the grids.
  for (int32_t steps = 0; g && g->ownerKind == TG_OWNER_GRID; ++steps) {
    auto* parent = static_cast<TABLEGRIDSTR*>(g->owner);
    if (steps >= OBJ_MAX_GRID_NESTING || !parent || !parent->rowArray) return 0;
    int32_t holder = -1;
    for (int32_t r = 0; r < parent->rows && holder < 0; ++r) {
      const TABLEROWSTR& pr = parent->rowArray[r];
      for (int32_t c = 0; pr.firstCell && c < pr.cellCount; ++c)
        if (pr.firstCell[c].content == g && (pr.firstCell[c].flags & TCF_KIND) == TCF_GRID) holder = r;
    }
    if (holder < 0) return 0;
    g = parent;
    row = holder;
  }
  OBJECTSTR* table = txtTableOwnerObject(g);
  if (!table || !(table->flags & OF_INLINE) || !table->holdingStore || !table->holdingParagraph) return 0;
  DOCUMENTSTR* d = table->holdingStore->document;
  const PARAGRAPHSTR* p = table->holdingParagraph;
  if (!d || p->sectionFormat >= d->sectionFormats.count || !d->sectionFormats.entries ||
      d->sectionFormats.entries[p->sectionFormat].columns <= 1)
    return 0;
  for (int32_t q = 0; p->runs && q < p->runCount; ++q) {
    const TEXTRUNSTR& run = p->runs[q];
    if (int64_t{run.offset} + TC_OBJECT_UNITS > p->length) continue;
    const GXCHAR* element = p->text + run.offset;
    if (objInlineObject(d, element) != table || static_cast<int32_t>(element[2]) != row) continue;
    // Downwards the row is not limited, as in its drawing.
    *clip = RECT{run.left, -0x10000, run.right, 0x10000};
    return 1;
  }
  return -1;
}

// Inverts, row by row on each row's page, the cells of rows r0..r1 and
// columns c0..c1 of a grid for which pick(row, column) holds; the cells
// are those the painter highlights (HighlightSelection).
template <typename Pick>
void InvertWhere(HDC dc, VIEWSTR* v, TABLEGRIDSTR* g, int32_t r0, int32_t r1, int32_t c0, int32_t c1, int32_t page,
                 Pick pick) {
  if (!dc || !v || !g || !g->rowArray) return;
  TEXTSTORESTR* store = RowStore(g);
  r0 = std::max(r0, 0);
  r1 = std::min(r1, g->rows - 1);
  c0 = std::max(c0, 0);
  for (int32_t r = r0; r <= r1; ++r) {
    if (!RowOk(g, r)) continue;
    const TABLEROWSTR& row = g->rowArray[r];
    if (page >= 0 && EntryPage(store, v, row.layoutEntry) != page) continue;
    if (viewPageVisibility(store, v, row.layoutEntry) != 2) continue;
    const int32_t end = std::min<int32_t>(c1, row.cellCount - 1);
    if (end < c0) continue;
    RECT stretch{};
    const int32_t clipped = AnchorStretch(g, r, &stretch);
    if (clipped < 0) continue;
    gxSaveDC(dc);
    if (viewSetupPageDC(store, v, row.layoutEntry, dc)) {
      if (clipped) gxIntersectClipRect(dc, stretch.left, stretch.top, stretch.right, stretch.bottom);
      for (int32_t c = c0; c <= end; ++c) {
        if (!pick(r, c)) continue;
        const TABLECELLSTR& cell = row.firstCell[c];
        const RECT box{cell.x, row.top, cell.x + cell.width, row.top + row.height};
        gxInvertRect(dc, &box);
      }
    }
    gxRestoreDC(dc, -1);
  }
}

// The widest row's last column: every cell of a row lies at or before it.
int32_t LastColumn(const TABLEGRIDSTR* g) {
  int32_t n = 0;
  for (int32_t r = 0; r < g->rows; ++r)
    if (RowOk(g, r)) n = std::max<int32_t>(n, g->rowArray[r].cellCount);
  return n - 1;
}

// The view draws its selection on its context the way the painter does.
bool DrawsSelection(const VIEWSTR* v) {
  return v && v->dc && v->window && v->selectionShown && v->toolMode >= 1 && v->toolMode <= 4;
}

// The text range of the view's cell store inverted, as the painter
// highlights it.
void ToggleTextRange(VIEWSTR* v) {
  TEXTSTORESTR* store = v->editStore;
  TEXTPOSSTR a{}, b{};
  if (!store || !v->caretAllowed || (v->document && store == v->document->mainText) ||
      !viewSelectionEndPosition(v, store, SELEND_ANCHOR, &a) || !viewSelectionEndPosition(v, store, SELEND_CARET, &b))
    return;
  if (a.paragraph == b.paragraph && a.offset == b.offset && a.line == b.line && a.pieceOffset == b.pieceOffset) return;
  viewInvertTextRange(v->dc, store, v, -1, &a, &b);
}

TXTCELLSELSTATE StateOf(const VIEWSTR* v) {
  return {v->cellGrid, v->selectionMode, v->cellRows, v->cellColumns, v->cellEndRow, v->cellEndColumn};
}

}  // namespace

int32_t txtInvertCells(HDC dc, VIEWSTR* view, TABLEGRIDSTR* grid, int32_t firstRow, int32_t firstColumn,
                       int32_t lastRow, int32_t lastColumn, int32_t page) {
  const Ordered s(firstRow, firstColumn, lastRow, lastColumn);
  InvertWhere(dc, view, grid, s.r0, s.r1, s.c0, s.c1, page, [](int32_t, int32_t) { return true; });
  return 1;
}

void txtInvertCellSelection(VIEWSTR* view) {
  if (!view || !view->dc || !view->cellGrid) return;
  txtInvertCells(view->dc, view, static_cast<TABLEGRIDSTR*>(view->cellGrid), view->cellRows, view->cellColumns,
                 view->cellEndRow, view->cellEndColumn, -1);
}

void txtInvertToWholeTable(HDC dc, VIEWSTR* view, TABLEGRIDSTR* grid) {
  if (!view || !grid || grid->rows <= 0) return;
  const Ordered old(view->cellRows, view->cellColumns, view->cellEndRow, view->cellEndColumn);
  InvertWhere(dc, view, grid, 0, grid->rows - 1, 0, LastColumn(grid), -1,
              [&](int32_t r, int32_t c) { return !old.Has(r, c); });
}

void txtInvertSelectionChange(VIEWSTR* view, TABLEGRIDSTR* grid, int32_t newEndRow, int32_t newEndColumn,
                              int32_t anchorRow, int32_t anchorColumn, int32_t oldEndRow, int32_t oldEndColumn) {
  if (!view) return;
  const Ordered was(anchorRow, anchorColumn, oldEndRow, oldEndColumn);
  const Ordered now(anchorRow, anchorColumn, newEndRow, newEndColumn);
  InvertWhere(view->dc, view, grid, std::min(was.r0, now.r0), std::max(was.r1, now.r1), std::min(was.c0, now.c0),
              std::max(was.c1, now.c1), -1, [&](int32_t r, int32_t c) { return was.Has(r, c) != now.Has(r, c); });
}

int32_t txtSelectionDrawn(const VIEWSTR* view) { return DrawsSelection(view) ? 1 : 0; }

TXTCELLSELSTATE txtBeginCellSelectionChange(VIEWSTR* view) {
  if (!view) return TXTCELLSELSTATE{};
  TXTCELLSELSTATE drawn = StateOf(view);
  if (drawn.mode == 1) {
    if (DrawsSelection(view)) ToggleTextRange(view);
    drawn.mode = 0;  // nothing of the text is drawn now
  }
  return drawn;
}

void txtEndCellSelectionChange(VIEWSTR* view, const TXTCELLSELSTATE& before) {
  if (!DrawsSelection(view)) return;
  const TXTCELLSELSTATE now = StateOf(view);
  if (before.mode == 2 && now.mode == 2 && before.grid == now.grid && before.anchorRow == now.anchorRow &&
      before.anchorColumn == now.anchorColumn) {
    txtInvertSelectionChange(view, static_cast<TABLEGRIDSTR*>(now.grid), now.endRow, now.endColumn, now.anchorRow,
                             now.anchorColumn, before.endRow, before.endColumn);
    return;
  }
  if (before.mode == 2)
    txtInvertCells(view->dc, view, static_cast<TABLEGRIDSTR*>(before.grid), before.anchorRow, before.anchorColumn,
                   before.endRow, before.endColumn, -1);
  if (now.mode == 2)
    txtInvertCells(view->dc, view, static_cast<TABLEGRIDSTR*>(now.grid), now.anchorRow, now.anchorColumn, now.endRow,
                   now.endColumn, -1);
  if (now.mode == 1) ToggleTextRange(view);
}

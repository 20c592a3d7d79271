// The mouse and the messages of a table being edited in a design view.
#include "canvas/tablemouse.h"

#include <algorithm>

#include "canvas/objects.h"
#include "canvas/objselect.h"
#include "canvas/objservices.h"
#include "canvas/objtrack.h"
#include "canvas/paint.h"
#include "doc/document.h"
#include "doc/fmtservices.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/services.h"
#include "doc/tableinvert.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "gxwin/gxwin.h"
#include "text/layout.h"
#include "text/tablecmds.h"
#include "text/tableformat.h"
#include "text/tableinsert.h"
#include "text/tablekeys.h"
#include "text/tablelayout.h"
#include "text/textcaret.h"
#include "text/textedit.h"
#include "text/textenter.h"

namespace {

constexpr int32_t kUndoNewObject = 27;
constexpr int32_t kTableMargin = 120;
constexpr uint32_t kMsgKey = 1125;
// The half of a cell the pointer must pass before the cell joins a range.
constexpr int32_t kMaxHalfCell = 600;
// A left button held during a mouse move.
constexpr uint32_t kButtonHeld = 0x0001;

TBLCOLUMNDRAG gDrag{};

// The last move of a drag over the table (device point and keys): the
// idle procedure repeats it while the pointer rests outside the view.
struct LastMove {
  VIEWSTR* view;
  int32_t x, y;
  uint32_t keys;
} gLastMove{};

// A device point of the view outside its client rectangle.
bool Outside(VIEWSTR* v, int32_t x, int32_t y) {
  RECT client{};
  if (!v || !v->window || !GetClientRect(v->window, &client)) return false;
  return x <= client.left || x > client.right || y < client.top || y > client.bottom;
}

bool RowOk(const TABLEGRIDSTR* g, int32_t r) {
  return g && g->rowArray && r >= 0 && r < g->rows && g->rowArray[r].cellCount > 0 && g->rowArray[r].firstCell;
}

int32_t X(LPARAM l) { return static_cast<int16_t>(static_cast<uint32_t>(l) & 0xFFFF); }
int32_t Y(LPARAM l) { return static_cast<int16_t>(static_cast<uint32_t>(l) >> 16); }

// A device point of the view as design units of the page under it.
bool ToPage(VIEWSTR* v, int32_t x, int32_t y, int32_t* page, int32_t* lx, int32_t* ly) {
  *page = txtPageFromViewY(v, y);
  *lx = x;
  *ly = y;
  return winDeviceToLogical(v->document ? v->document->mainText : nullptr, v, *page, lx, ly) != 0;
}

// Design units of the view's zoom in a number of device pixels.
int32_t PixelsToUnits(const VIEWSTR* v, int32_t pixels) {
  const int32_t zoom = v && v->zoom > 0 ? v->zoom : 1200;
  return std::max<int32_t>(1, pixels * zoom / gxWindowDpi());
}

bool Dragging(const VIEWSTR* v) {
  const DRAGSTATESTR* g = viewDragState();
  return g->trackingKind != TRACK_IDLE && g->trackingKind != TRACK_HORZ_GUIDE &&
         g->trackingKind != TRACK_VERT_GUIDE && g->view == v;
}

// The distance of a border from its row's left: the left edge of cell
// border, or the right edge of the row's last cell for border = count.
int64_t BorderDistance(const TABLEROWSTR& row, int32_t border) {
  if (border < row.cellCount) return int64_t{row.firstCell[border].x} - row.left;
  const TABLECELLSTR& last = row.firstCell[row.cellCount - 1];
  return int64_t{last.x} + last.width - row.left;
}

// The right edge of the area of a page of the main flow.
int32_t AreaRight(const DOCUMENTSTR* d, int32_t page) {
  const TEXTSTORESTR* main = d ? d->mainText : nullptr;
  if (!main || !main->layout || main->entryCount <= 0) return 0x7FFF;
  const int32_t p = page >= 0 && page < main->entryCount ? page : 0;
  return main->layout[p].right - main->layout[p].marginRight;
}

// One XOR guide per run of the drag's rows that share a page and left.
void DrawGuide(VIEWSTR* v, OBJECTSTR* table) {
  HDC dc = v ? v->dc : nullptr;
  TABLEGRIDSTR* g = gDrag.grid;
  if (!dc || !g) return;
  TEXTSTORESTR* holder = table && (table->flags & OF_INLINE) ? table->holdingStore : nullptr;
  for (int32_t r = gDrag.firstRow; r <= gDrag.lastRow && r < g->rows;) {
    const TABLEROWSTR& start = g->rowArray[r];
    int32_t end = r;
    while (end + 1 <= gDrag.lastRow && end + 1 < g->rows && g->rowArray[end + 1].layoutEntry == start.layoutEntry &&
           g->rowArray[end + 1].left == start.left)
      ++end;
    const TABLEROWSTR& last = g->rowArray[end];
    const int32_t x = gDrag.x + (start.left - gDrag.referenceLeft);
    gxSaveDC(dc);
    if (viewSetupPageDC(holder, v, start.layoutEntry, dc)) {
      const RECT line{x, start.top, x, last.top + last.height};
      xorDragRect(dc, &line);
    }
    gxRestoreDC(dc, -1);
    r = end + 1;
  }
}

void ToggleGuide(VIEWSTR* v, OBJECTSTR* table) {
  DrawGuide(v, table);
  gDrag.guideShown = !gDrag.guideShown;
}

// The rows that move with a border: the press row and its neighbours
// whose border of the same index lies at the same distance from their
// row's left.
void NeighbourRows(const TABLEGRIDSTR* g, int32_t row, int32_t border, int32_t* first, int32_t* last) {
  const TABLEROWSTR& at = g->rowArray[row];
  const int64_t distance = BorderDistance(at, border);
  auto same = [&](int32_t r) {
    return RowOk(g, r) && border <= g->rowArray[r].cellCount && BorderDistance(g->rowArray[r], border) == distance;
  };
  *first = *last = row;
  while (same(*first - 1)) --*first;
  while (same(*last + 1)) ++*last;
}

// The limits of a drag over rows first..last: the lowest x keeps the cell
// before the border from passing its own left edge, the highest keeps the
// cell after it from passing its right edge and the border within the
// right limit.
void Limits(const TABLEGRIDSTR* g, int32_t first, int32_t last, int32_t border, int32_t refLeft, int32_t rightLimit,
            int32_t* lowest, int32_t* highest) {
  int64_t low = 0, high = int64_t{rightLimit} - refLeft;
  for (int32_t r = first; r <= last; ++r) {
    const TABLEROWSTR& row = g->rowArray[r];
    if (border > 0 && border - 1 < row.cellCount) low = std::max(low, int64_t{row.firstCell[border - 1].x} - row.left);
    if (border < row.cellCount) {
      const TABLECELLSTR& after = row.firstCell[border];
      high = std::min(high, int64_t{after.x} + after.width - row.left);
    }
  }
  *lowest = static_cast<int32_t>(std::clamp<int64_t>(refLeft + low, INT32_MIN / 2, INT32_MAX / 2));
  *highest = static_cast<int32_t>(std::clamp<int64_t>(refLeft + high, INT32_MIN / 2, INT32_MAX / 2));
}

// The cell's rectangle in design units of its page.
bool CellRect(const TABLEGRIDSTR* g, int32_t r, int32_t c, RECT* out) {
  if (!RowOk(g, r) || c < 0 || c >= g->rowArray[r].cellCount) return false;
  const TABLEROWSTR& row = g->rowArray[r];
  const TABLECELLSTR& cell = row.firstCell[c];
  *out = RECT{cell.x, row.top, cell.x + cell.width, row.top + row.height};
  return true;
}

}  // namespace

const TBLCOLUMNDRAG* txtColumnDragState() { return &gDrag; }

int32_t txtCreateTableByDrag(DOCUMENTSTR* d, VIEWSTR* view) {
  if (!d || !view) return 0;
  const DRAGSTATESTR* g = viewDragState();
  const RECT rect{g->dragRect[0], g->dragRect[1], g->dragRect[2], g->dragRect[3]};
  if (rect.right <= rect.left || rect.bottom <= rect.top) return 0;
  OBJECTSTR* t = txtCreateTableObject(d, view, &rect, g->page, kTableMargin, nullptr, 0, 0, 0);
  if (!t) return 0;
  if (!objLinkToPage(d, t, nullptr, g->page, 0)) {
    objFree(d, t);
    return 0;
  }
  objRelayout(d, t, g->page, 1, 1, 1, 1);
  view->toolMode = TBL_TOOL_TEXT;
  d->modified = 1;
  viewSelectObject(view, nullptr, 0);
  viewSelectObject(view, t, 0);
  viewInvalidateObject(view, t);
  // Without its undo step the table stays: it was drawn, and undo then
  // offers the step before it.
  docUndoSelectionEx(view, kUndoNewObject, 0, 0);
  objReflowAround(d, t);
  txtTableEnter(view, t, 0, TXTDIR_NONE);
  return 1;
}

int32_t txtTextToCellSelection(DOCUMENTSTR*, VIEWSTR* v, OBJECTSTR*, int32_t, int32_t) {
  if (!v || !v->cellGrid) return 0;
  const TXTCELLSELSTATE before = txtBeginCellSelectionChange(v);
  v->cellEndRow = v->cellRows;
  v->cellEndColumn = v->cellColumns;
  v->selectionMode = TBL_SELMODE_CELLS;
  txtEndCellSelectionChange(v, before);
  return 1;
}

int32_t txtExtendCellSelection(DOCUMENTSTR*, VIEWSTR* v, OBJECTSTR*, int32_t x, int32_t y, int32_t page) {
  if (!v || !v->cellGrid) return 0;
  const int32_t was[5] = {v->cellEndRow, v->cellEndColumn, v->selectionMode, v->cellRows, v->cellColumns};
  void* const wasGrid = v->cellGrid;
  const TXTCELLSELSTATE before = txtBeginCellSelectionChange(v);
  // The display follows whatever the steps changed, also when one fails.
  const bool found = [&] {
    for (int32_t depth = 0; depth <= OBJ_MAX_GRID_NESTING; ++depth) {
      auto* g = static_cast<TABLEGRIDSTR*>(v->cellGrid);
      if (!RowOk(g, 0)) return false;
      // A nested grid the point left hands the range to its parent's cell.
      if (g->ownerKind == TG_OWNER_GRID) {
        const TABLEROWSTR& top = g->rowArray[0];
        const TABLEROWSTR& bottom = g->rowArray[g->rows - 1];
        const bool inside = x >= g->left && x < int64_t{g->left} + g->width && y >= top.top &&
                            y < int64_t{bottom.top} + bottom.height;
        if (!inside) {
          auto* parent = static_cast<TABLEGRIDSTR*>(g->owner);
          int32_t pr = 0, pc = 0;
          if (!parent || !txtFindCell(parent, g, &pr, &pc)) return false;
          v->cellGrid = parent;
          v->cellRows = v->cellEndRow = pr;
          v->cellColumns = v->cellEndColumn = pc;
          continue;
        }
      }
      int32_t row = v->cellEndRow, column = 0;
      if (!txtHitTestCell(g, x, y, page, &row, &column, 0)) return false;
      const TABLECELLSTR& cell = g->rowArray[row].firstCell[column];
      const TABLEROWSTR& r = g->rowArray[row];
      // A cell joins only once the point passes its middle.
      const int32_t halfW = std::min<int32_t>(cell.width / 2, kMaxHalfCell);
      const int32_t halfH = std::min<int32_t>(r.height / 2, kMaxHalfCell);
      if (column > v->cellColumns && x < int64_t{cell.x} + halfW) --column;
      if (column < v->cellColumns && x > int64_t{cell.x} + cell.width - halfW) ++column;
      if (row > v->cellRows && y < int64_t{r.top} + halfH) --row;
      if (row < v->cellRows && y > int64_t{r.top} + r.height - halfH) ++row;
      v->cellEndRow = row;
      v->cellEndColumn = column;
      v->selectionMode = TBL_SELMODE_CELLS;
      // Back in the anchor cell of a table's own grid: the text selection.
      if (g->ownerKind == TG_OWNER_TABLE && row == v->cellRows && column == v->cellColumns) {
        RECT box{};
        if (CellRect(g, row, column, &box) && x >= box.left && x < box.right && y >= box.top && y < box.bottom)
          v->selectionMode = 1;
      }
      return true;
    }
    return false;
  }();
  const bool changed = wasGrid != v->cellGrid || was[0] != v->cellEndRow || was[1] != v->cellEndColumn ||
                       was[2] != v->selectionMode || was[3] != v->cellRows || was[4] != v->cellColumns;
  txtEndCellSelectionChange(v, before);
  return found && changed ? 1 : 0;
}

int32_t txtColumnBorderHover(DOCUMENTSTR*, VIEWSTR* v, OBJECTSTR* table, int32_t x, int32_t y, int32_t page) {
  if (!v || !table || table->type != OBJ_TABLE) return 0;
  int32_t row = 0, column = 0;
  TABLEGRIDSTR* g = txtHitTestCell(static_cast<TABLEOBJSTR*>(table)->grid, x, y, page, &row, &column, 1);
  RECT box{};
  const int32_t near = PixelsToUnits(v, TBL_BORDER_HOVER_PIXELS);
  if (g && CellRect(g, row, column, &box) && y >= box.top && y < box.bottom &&
      (std::abs(x - box.left) <= near || std::abs(x - box.right) <= near)) {
    if (v->toolMode != TBL_TOOL_COLUMN_RESIZE) {
      v->toolMode = TBL_TOOL_COLUMN_RESIZE;
      if (HCURSOR c = winToolCursor(TBL_TOOL_COLUMN_RESIZE)) gxSetCursor(c);
    }
    return 1;
  }
  if (v->toolMode == TBL_TOOL_COLUMN_RESIZE || v->toolMode == 3) v->toolMode = TBL_TOOL_TEXT;
  return 0;
}

int32_t txtBeginColumnDrag(DOCUMENTSTR* document, VIEWSTR* v, OBJECTSTR* table, int32_t x, int32_t y, int32_t page) {
  gDrag = TBLCOLUMNDRAG{};
  if (!v || !table || table->type != OBJ_TABLE) return 0;
  DOCUMENTSTR* d = document ? document : v->document;
  int32_t row = 0, column = 0;
  TABLEGRIDSTR* g = txtHitTestCell(static_cast<TABLEOBJSTR*>(table)->grid, x, y, page, &row, &column, 1);
  if (!RowOk(g, row)) return 0;
  const TABLECELLSTR* cell = &g->rowArray[row].firstCell[column];
  int32_t border = x > int64_t{cell->x} + cell->width / 2 ? column + 1 : column;
  int32_t rightLimit = AreaRight(d, g->rowArray[row].layoutEntry);
  // The outer edges of a nested grid belong to the parent grid: its left
  // edge, and its right edge when it reaches the parent cell's right.
  for (int32_t depth = 0; g->ownerKind == TG_OWNER_GRID && depth <= OBJ_MAX_GRID_NESTING; ++depth) {
    auto* parent = static_cast<TABLEGRIDSTR*>(g->owner);
    int32_t pr = 0, pc = 0;
    if (!parent || !txtFindCell(parent, g, &pr, &pc)) return 0;
    const TABLECELLSTR& holder = parent->rowArray[pr].firstCell[pc];
    const int32_t parentRight = holder.x + holder.width;
    const TABLEROWSTR& r = g->rowArray[row];
    const int64_t edge = BorderDistance(r, border) + r.left;
    if (border == 0) {
      border = pc;
    } else if (border == r.cellCount && edge >= parentRight) {
      border = pc + 1;
    } else {
      if (border == r.cellCount) rightLimit = parentRight;
      break;
    }
    g = parent;
    row = pr;
  }
  if (table->flags & OF_INLINE) {
    // An inline table's own rows stay within their line.
    const PARAGRAPHSTR* p = table->holdingParagraph;
    if (g == static_cast<TABLEOBJSTR*>(table)->grid && p && p->runs && row < p->runCount)
      rightLimit = std::min<int32_t>(rightLimit, p->runs[row].right);
  }
  int32_t first = row, last = row;
  bool fromSelection = false;
  if (v->selectionMode == TBL_SELMODE_CELLS && v->cellGrid == g) {
    int32_t s[4];
    txtGetCellSelection(v, s);
    if (row >= s[0] && row <= s[2] && border >= s[1] && border <= s[3] + 1) {
      first = std::clamp(s[0], 0, g->rows - 1);
      last = std::clamp(s[2], first, g->rows - 1);
      fromSelection = true;
    }
  }
  if (!fromSelection) NeighbourRows(g, row, border, &first, &last);
  const int32_t refLeft = g->rowArray[row].left;
  int32_t lowest = 0, highest = 0;
  Limits(g, first, last, border, refLeft, rightLimit, &lowest, &highest);
  if (fromSelection && lowest >= highest) {
    NeighbourRows(g, row, border, &first, &last);
    Limits(g, first, last, border, refLeft, rightLimit, &lowest, &highest);
  }
  gDrag.running = 1;
  gDrag.view = v;
  gDrag.grid = g;
  gDrag.border = border;
  gDrag.firstRow = first;
  gDrag.lastRow = last;
  gDrag.lowest = lowest;
  gDrag.highest = std::max(lowest, highest);
  gDrag.referenceLeft = refLeft;
  gDrag.page = page;
  gDrag.x = std::clamp<int32_t>(static_cast<int32_t>(BorderDistance(g->rowArray[row], border) + refLeft),
                                gDrag.lowest, gDrag.highest);
  ToggleGuide(v, table);
  return 1;
}

int32_t txtTrackColumnDrag(DOCUMENTSTR*, VIEWSTR* v, OBJECTSTR* table, int32_t x, int32_t final) {
  if (!gDrag.running || gDrag.view != v) return 1;
  if (gDrag.guideShown) ToggleGuide(v, table);
  if (final) return 1;
  gDrag.x = std::clamp(x, gDrag.lowest, gDrag.highest);
  ToggleGuide(v, table);
  return 1;
}

int32_t txtEndColumnDrag(DOCUMENTSTR* document, VIEWSTR* v, OBJECTSTR* table, int32_t x) {
  if (!gDrag.running || gDrag.view != v || !gDrag.grid) {
    gDrag = TBLCOLUMNDRAG{};
    return 0;
  }
  txtTrackColumnDrag(document, v, table, x, 0);
  txtTrackColumnDrag(document, v, table, x, 1);
  const TBLCOLUMNDRAG drag = gDrag;
  gDrag = TBLCOLUMNDRAG{};
  DOCUMENTSTR* d = document ? document : v->document;
  OBJECTSTR* owner = txtTableOwnerObject(drag.grid);
  if (!d || !owner) return 0;
  if (!v->currentObject) v->currentObject = owner;
  if (!docUndoObjectCopies(v, TBL_UNDO_COLUMN_WIDTH)) return 0;
  if (!txtApplyColumnDrag(v, drag.grid, drag.border, drag.firstRow, drag.lastRow, drag.x, drag.referenceLeft))
    return 0;
  mnSetWaitCursor(TBL_MSG_FORMATTING);
  txtReformatTableCells(drag.grid, v, 1);
  mnSetWaitCursor(-1);
  d->modified = 1;
  txtMarkGridChanged(drag.grid);
  txtQueueParaStripUpdate(v);
  return 1;
}

int32_t txtTableMouseMove(DOCUMENTSTR* document, VIEWSTR* v, OBJECTSTR* table, int32_t x, int32_t y, uint32_t keys,
                          int32_t idle) {
  if (!v || !table) return 0;
  DOCUMENTSTR* d = document ? document : v->document;
  int32_t page = 0, lx = 0, ly = 0;
  if (Dragging(v) && (keys & kButtonHeld)) {
    gLastMove = LastMove{v, x, y, keys};
    // The view scrolls while the pointer is outside it. A column drag's
    // own move goes on to the view's mouse move, which scrolls; repeated
    // on idle, the scroll is done here. The guide is taken off first: the
    // whole view is painted again after a scroll, and the guide comes back
    // with the first move or tick that does not scroll.
    bool scrolled = false;
    if (idle || v->toolMode != TBL_TOOL_COLUMN_RESIZE) {
      const bool guide = gDrag.running && gDrag.view == v && gDrag.guideShown;
      if (guide) ToggleGuide(v, table);
      scrolled = txtAutoScrollDrag(d, v, x, y) != 0;
      if (guide && !scrolled) ToggleGuide(v, table);
    }
    // While it rests outside, the idle procedure goes on with the drag.
    if (Outside(v, x, y)) gxSetIdleProc(winIdleProc, 0);
    const bool mapped = ToPage(v, x, y, &page, &lx, &ly);
    if (v->toolMode == TBL_TOOL_COLUMN_RESIZE) {
      if (gDrag.running && gDrag.view == v && mapped) {
        if (scrolled) gDrag.x = std::clamp(lx, gDrag.lowest, gDrag.highest);
        else txtTrackColumnDrag(d, v, table, lx, 0);
      }
      return 0;  // the view's own move follows
    }
    if (v->toolMode != TBL_TOOL_TEXT || !mapped || !v->cellGrid) return 0;
    if (v->selectionMode == TBL_SELMODE_CELLS) {
      txtExtendCellSelection(d, v, table, lx, ly, page);
      return 1;
    }
    // A text selection in a cell that the pointer leaves becomes a range.
    RECT box{};
    auto* g = static_cast<TABLEGRIDSTR*>(v->cellGrid);
    if (CellRect(g, v->cellRows, v->cellColumns, &box) &&
        (lx < box.left || lx >= box.right || ly < box.top || ly >= box.bottom)) {
      txtTextToCellSelection(d, v, table, lx, ly);
      txtExtendCellSelection(d, v, table, lx, ly, page);
      return 1;
    }
    return 0;
  }
  if (v->toolMode >= 1 && v->toolMode <= 4 && ToPage(v, x, y, &page, &lx, &ly))
    return txtColumnBorderHover(d, v, table, lx, ly, page);
  return 0;
}

int32_t txtTableIdleDrag(VIEWSTR* v) {
  const LastMove last = gLastMove;
  if (!v || last.view != v || !Dragging(v) || !(last.keys & kButtonHeld) || !Outside(v, last.x, last.y)) return 0;
  OBJECTSTR* table = v->currentObject;
  if (!table || table->type != OBJ_TABLE || !v->cellGrid) return 0;
  txtTableMouseMove(v->document, v, table, last.x, last.y, last.keys, 1);
  return 1;
}

uint32_t txtTableMessage(DOCUMENTSTR* document, VIEWSTR* v, OBJECTSTR* table, uint32_t message, WPARAM wParam,
                         LPARAM lParam) {
  if (!v || !table || table->type != OBJ_TABLE || !v->cellGrid) return 0;
  DOCUMENTSTR* d = document ? document : v->document;
  constexpr uint32_t kHandled = 0x10000;
  switch (message) {
    case WM_CHAR:
      // Tab moves between cells (the key message did it); Ctrl+Tab types it.
      if (wParam == 9 && !(static_cast<uint32_t>(lParam) & (1u << 25))) return kHandled;
      return 0;
    case WM_COMMAND:
      return txtTableCommand(v, static_cast<int32_t>(LOWORD(wParam))) ? kHandled : 0;
    case WM_MOUSEMOVE:
      return txtTableMouseMove(d, v, table, X(lParam), Y(lParam), static_cast<uint32_t>(wParam)) ? kHandled : 0;
    case WM_LBUTTONDOWN: {
      if (v->toolMode != TBL_TOOL_COLUMN_RESIZE) return 0;
      if (v->window) gxSetCapture(v->window);
      DRAGSTATESTR* drag = viewDragState();
      drag->trackingKind = TRACK_PRESSED;
      drag->view = v;
      int32_t page = 0, lx = 0, ly = 0;
      // A press that finds no cell ends at once: nothing of an earlier
      // drag is applied.
      if (!ToPage(v, X(lParam), Y(lParam), &page, &lx, &ly) || !txtBeginColumnDrag(d, v, table, lx, ly, page)) {
        drag->trackingKind = TRACK_IDLE;
        if (v->window && gxGetCapture() == v->window) gxReleaseCapture();
      }
      return kHandled;
    }
    case WM_LBUTTONUP: {
      if (v->toolMode != TBL_TOOL_COLUMN_RESIZE || !gDrag.running) return 0;
      if (v->window && gxGetCapture() == v->window) gxReleaseCapture();
      viewDragState()->trackingKind = TRACK_IDLE;
      int32_t page = 0, lx = gDrag.x, ly = 0;
      ToPage(v, X(lParam), Y(lParam), &page, &lx, &ly);
      txtEndColumnDrag(d, v, table, lx);
      return kHandled;
    }
    case kMsgKey:
      return txtTableKey(d, v, table, static_cast<int16_t>(HIWORD(lParam))) ? kHandled : 0;
    default:
      return 0;
  }
}

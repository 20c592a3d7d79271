// The cell selection of a design view and the commands on it.
#include "text/tablecmds.h"

#include <algorithm>
#include <vector>

#include "doc/canvasservices.h"
#include "doc/document.h"
#include "doc/fmtservices.h"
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
#include "text/tablestruct.h"
#include "text/textedit.h"
#include "text/textenter.h"
#include "text/textstore.h"

namespace {

// Turns the anchor cell and end cell held by a view into whole-table, whole-row or whole-column
// ranges, and edits the options of the selected rows through a dialog. Each selection command
// takes a snapshot of the selection, writes the new range and then hands the snapshot back for
// redrawing, so the snapshot must come first. The row dialog works on a TABLEROWSTR used as a
// summary: the rows are folded into it, it is shown and read back, and the result is applied to
// the same rows. The undo copy is taken before the rows change, and layout and text formatting are
// redone afterwards.
constexpr uint32_t kRowDialog = 2016;
constexpr int32_t kUndoEditRows = 41;
constexpr int32_t kMaxOfferedCells = 200;
// Item flags of the data-driven dialogs: disabled, empty (a mixed number)
// and mixed (a check box in its third state).
constexpr uint32_t kItemDisabled = 0x100000, kItemEmpty = 0x2000000, kItemMixed = 0x30000000;

// A usable row has at least one cell, which is what lets later code read firstCell[cellCount - 1]
// without a test of its own.
bool RowOk(const TABLEGRIDSTR* g, int32_t r) {
  return g && g->rowArray && r >= 0 && r < g->rows && g->rowArray[r].cellCount > 0 && g->rowArray[r].firstCell;
}

// One unusable row rejects the whole grid, so code past this test may index every row directly.
bool GridOk(const TABLEGRIDSTR* g) {
  if (!g || g->rows <= 0 || !g->rowArray || !g->cellArray) return false;
  for (int32_t r = 0; r < g->rows; ++r)
    if (!RowOk(g, r)) return false;
  return true;
}

// Counting starts at 1, so a last column computed as the result minus 1 is never below 0. Rows of
// 3, 5 and 4 cells give 5, and a range built from that reaches past the end of the shorter rows.
int32_t WidestRow(const TABLEGRIDSTR* g, int32_t first, int32_t last) {
  int32_t n = 1;
  for (int32_t r = first; r <= last; ++r)
    if (RowOk(g, r)) n = std::max<int32_t>(n, g->rowArray[r].cellCount);
  return n;
}

// A new selection range is shown: the strips follow it, and the cells
// whose state changed since before are inverted.
void Show(VIEWSTR* v, const TXTCELLSELSTATE& before) {
  txtQueueCharStripUpdate(v);
  viaCanvas::txtEndCellSelectionChange(v, before);
}

// The first cell becomes the anchor and the last one the end. The mode is set along with them
// because txtGetCellSelection ignores the end fields in other modes.
void SetRange(VIEWSTR* v, int32_t firstRow, int32_t firstColumn, int32_t lastRow, int32_t lastColumn) {
  v->cellRows = firstRow;
  v->cellColumns = firstColumn;
  v->cellEndRow = lastRow;
  v->cellEndColumn = lastColumn;
  v->selectionMode = TBL_SELMODE_CELLS;
}

// Mixed is final: once the summary holds TBL_MIXED, a later value either equals it or writes it
// again.
void Fold16(int16_t* into, int16_t value) {
  if (*into != value) *into = TBL_MIXED;
}

// The xor isolates a difference in this one bit. Folding 0x0000 into 0x0001 for TRO_KEEP_A clears
// the bit and sets 0x8000. A later row can only repeat that result or leave it, as the mixed mark
// is never cleared here.
void FoldOption(uint16_t* options, uint16_t value, uint16_t bit, uint16_t mixed) {
  if (((*options ^ value) & bit) != 0) *options = static_cast<uint16_t>((*options | mixed) & ~bit);
}

// The cells a row is given: its cells up to count, then copies of its last
// cell without content.
TABLECELLSTR RowCell(const TABLEROWSTR& row, int32_t c) {
  if (c < row.cellCount) return row.firstCell[c];
  // Added cells inherit the last cell's width, margins and border index. The content pointer and
  // the kind bits are reset together; otherwise two cells would refer to the same content, and
  // freeing one would take it from the other.
  TABLECELLSTR n = row.firstCell[row.cellCount - 1];
  n.content = nullptr;
  n.flags = static_cast<uint16_t>(n.flags & ~TCF_KIND);
  return n;
}

}  // namespace

// Climbs the owner links and overwrites row and column at each level, so the values that remain
// belong to the outermost grid. If grid A holds B at (2,1) and B holds C at (0,3), starting at C
// writes 0,3 and then 2,1. The depth limit ends the climb when owners form a cycle. A null result
// may come after some levels were already written.
TABLEGRIDSTR* txtOutermostGrid(TABLEGRIDSTR* grid, int32_t* row, int32_t* column) {
  for (int32_t depth = 0; grid && depth <= OBJ_MAX_GRID_NESTING; ++depth) {
    if (grid->ownerKind != TG_OWNER_GRID) return grid;
    auto* parent = static_cast<TABLEGRIDSTR*>(grid->owner);
    int32_t r = 0, c = 0;
    if (!parent || !txtFindCell(parent, grid, &r, &c)) return nullptr;
    if (row) *row = r;
    if (column) *column = c;
    grid = parent;
  }
  return nullptr;
}

// The anchor may lie below or to the right of the end cell, so rows and columns are ordered
// separately: anchor (4,1) with end (2,3) gives 2, 1, 4, 3.
void txtGetCellSelection(const VIEWSTR* v, int32_t out[4]) {
  const bool range = v->selectionMode == TBL_SELMODE_CELLS;
  const int32_t endRow = range ? v->cellEndRow : v->cellRows;
  const int32_t endColumn = range ? v->cellEndColumn : v->cellColumns;
  out[0] = std::min(v->cellRows, endRow);
  out[1] = std::min(v->cellColumns, endColumn);
  out[2] = std::max(v->cellRows, endRow);
  out[3] = std::max(v->cellColumns, endColumn);
}

// The array puts rows first and RECT puts columns first, hence the swapped indexes: 2, 1, 4, 3
// becomes left 1, top 2, right 3, bottom 4. Right and bottom are the last cells themselves, not
// one past them.
void txtGetSelectionRect(const VIEWSTR* v, RECT* out) {
  if (!v || !out) return;
  int32_t s[4];
  txtGetCellSelection(v, s);
  *out = RECT{s[1], s[0], s[3], s[2]};
}

int32_t txtSelectTable(VIEWSTR* v) {
  auto* grid = v ? static_cast<TABLEGRIDSTR*>(v->cellGrid) : nullptr;
  if (!GridOk(grid)) return 0;
  TXTCELLSELSTATE before = viaCanvas::txtBeginCellSelectionChange(v);
  // The shortcut needs a range of this same grid that is already drawn; every other case takes the
  // general path.
  if (before.mode == TBL_SELMODE_CELLS && before.grid == grid && viaCanvas::txtSelectionDrawn(v)) {
    // Only the cells outside the range shown join it.
    viaCanvas::txtInvertToWholeTable(v->dc, v, grid);
    // Runs after the inversion, which is given the view while it still holds the old range.
    SetRange(v, 0, 0, grid->rows - 1, WidestRow(grid, 0, grid->rows - 1) - 1);
    // The snapshot is replaced by the new range, so Show finds no difference and does not invert
    // the added cells a second time.
    before = TXTCELLSELSTATE{grid, TBL_SELMODE_CELLS, v->cellRows, v->cellColumns, v->cellEndRow, v->cellEndColumn};
  } else {
    SetRange(v, 0, 0, grid->rows - 1, WidestRow(grid, 0, grid->rows - 1) - 1);
  }
  Show(v, before);
  return 1;
}

int32_t txtSelectRows(VIEWSTR* v) {
  auto* grid = v ? static_cast<TABLEGRIDSTR*>(v->cellGrid) : nullptr;
  if (!GridOk(grid)) return 0;
  int32_t s[4];
  txtGetCellSelection(v, s);
  // Stored rows may lie outside the grid, and clamping the last against the first keeps at least
  // one row: with 3 rows, a stored 5..7 becomes 2..2.
  const int32_t first = std::clamp(s[0], 0, grid->rows - 1), last = std::clamp(s[2], first, grid->rows - 1);
  const TXTCELLSELSTATE before = viaCanvas::txtBeginCellSelectionChange(v);
  // The width comes from the selected rows only, so a wider row elsewhere in the grid does not
  // matter.
  SetRange(v, first, 0, last, WidestRow(grid, first, last) - 1);
  Show(v, before);
  return 1;
}

int32_t txtSelectColumns(VIEWSTR* v) {
  auto* grid = v ? static_cast<TABLEGRIDSTR*>(v->cellGrid) : nullptr;
  if (!GridOk(grid)) return 0;
  int32_t s[4];
  txtGetCellSelection(v, s);
  const int32_t widest = WidestRow(grid, 0, grid->rows - 1);
  // Columns are clamped to the widest row of the whole grid, since the range covers every row;
  // shorter rows may have no cell in it.
  const int32_t first = std::clamp(s[1], 0, widest - 1), last = std::clamp(s[3], first, widest - 1);
  const TXTCELLSELSTATE before = viaCanvas::txtBeginCellSelectionChange(v);
  SetRange(v, 0, first, grid->rows - 1, last);
  Show(v, before);
  return 1;
}

// An unusable grid gives a zeroed summary. Fields other than the cell count, minimum height and
// options are simply those of the first row.
TABLEROWSTR txtSummariseRows(const TABLEGRIDSTR* grid, int32_t firstRow, int32_t lastRow) {
  TABLEROWSTR s{};
  if (!GridOk(grid)) return s;
  firstRow = std::clamp(firstRow, 0, grid->rows - 1);
  lastRow = std::clamp(lastRow, firstRow, grid->rows - 1);
  s = grid->rowArray[firstRow];
  // The mixed marks share this word with the row's own bits, so everything except the three
  // offered options is removed before folding; a leftover high bit would read as mixed.
  s.options = static_cast<uint16_t>(s.options & (TRO_KEEP_A | TRO_KEEP_B | TRO_FIXED_HEIGHT));
  for (int32_t r = firstRow + 1; r <= lastRow; ++r) {
    const TABLEROWSTR& row = grid->rowArray[r];
    Fold16(&s.cellCount, row.cellCount);
    Fold16(&s.minHeight, row.minHeight);
    FoldOption(&s.options, row.options, TRO_KEEP_A, TRO_MIXED_KEEP_A);
    FoldOption(&s.options, row.options, TRO_KEEP_B, TRO_MIXED_KEEP_B);
    FoldOption(&s.options, row.options, TRO_FIXED_HEIGHT, TRO_MIXED_FIXED);
  }
  return s;
}

int32_t txtApplyRowSummary(DOCUMENTSTR* d, TABLEGRIDSTR* grid, int32_t firstRow, int32_t lastRow,
                           const TABLEROWSTR& summary) {
  // Unlike txtSummariseRows, which clamps its range, a range outside the grid is refused here.
  if (!d || !GridOk(grid) || firstRow < 0 || lastRow < firstRow || lastRow >= grid->rows) return 0;
  // TBL_MIXED is negative as a 16-bit number, so it has to be recognised before the test for
  // counts below 1.
  const bool countGiven = summary.cellCount != TBL_MIXED;
  if (countGiven && summary.cellCount < 1) return 0;
  struct Option {
    uint16_t bit, mixed;
  } const options[] = {{TRO_KEEP_A, TRO_MIXED_KEEP_A}, {TRO_KEEP_B, TRO_MIXED_KEEP_B},
                       {TRO_FIXED_HEIGHT, TRO_MIXED_FIXED}};
  // A mixed field leaves the row's own value alone; an option that is not mixed is set or cleared
  // to match the summary.
  auto applyTo = [&](TABLEROWSTR& row) {
    if (summary.minHeight != TBL_MIXED) row.minHeight = summary.minHeight;
    for (const Option& o : options)
      if (!(summary.options & o.mixed))
        row.options = static_cast<uint16_t>((row.options & ~o.bit) | (summary.options & o.bit));
  };
  if (!countGiven) {
    for (int32_t r = firstRow; r <= lastRow; ++r) applyTo(grid->rowArray[r]);
    return 1;
  }
  // New arrays, built whole: a failure leaves the grid as it was.
  int64_t cells = 0;
  // Unchosen rows keep their count: rows of 3, 4 and 5 cells with the last two set to 6 need 3 + 6
  // + 6 = 15 cells. The sum is 64-bit and bounded before it is narrowed.
  for (int32_t r = 0; r < grid->rows; ++r)
    cells += (r >= firstRow && r <= lastRow) ? summary.cellCount : grid->rowArray[r].cellCount;
  if (cells <= 0 || cells > 0x7FFFFF) return 0;
  GXPOOL* pool = txtDocPool(d);
  auto* rows = static_cast<TABLEROWSTR*>(vpAlloc(pool, static_cast<uint32_t>(grid->rows * sizeof(TABLEROWSTR))));
  auto* array = static_cast<TABLECELLSTR*>(vpAlloc(pool, static_cast<uint32_t>(cells * sizeof(TABLECELLSTR))));
  if (!rows || !array) {
    vmFree(rows);
    vmFree(array);
    return 0;
  }
  // Holds pointers into the old cell array, so the contents must be freed before that array is.
  std::vector<TABLECELLSTR*> dropped;
  int64_t at = 0;
  for (int32_t r = 0; r < grid->rows; ++r) {
    const TABLEROWSTR& src = grid->rowArray[r];
    TABLEROWSTR& row = rows[r];
    row = src;
    const bool chosen = r >= firstRow && r <= lastRow;
    const int32_t n = chosen ? summary.cellCount : src.cellCount;
    row.cellCount = static_cast<int16_t>(n);
    // The cells of all rows lie back to back in one array, and the running index marks where the
    // next row starts.
    row.firstCell = array + at;
    // Kept cells are copied with their content pointers, so their content passes to the new array.
    // A row of 5 cut to 3 drops cells 3 and 4; a row of 2 grown to 4 gets two empty copies of cell
    // 1.
    for (int32_t c = 0; c < n; ++c) array[at++] = RowCell(src, c);
    for (int32_t c = n; c < src.cellCount; ++c) dropped.push_back(&src.firstCell[c]);
    if (chosen) applyTo(row);
  }
  // The removed cells' contents go with the old array.
  for (TABLECELLSTR* c : dropped) txtFreeCellContent(c);
  vmFree(grid->rowArray);
  vmFree(grid->cellArray);
  grid->rowArray = rows;
  grid->cellArray = array;
  grid->cells = static_cast<int32_t>(cells);
  // Linking comes after both arrays and the cell count are in place, as it is given nothing but
  // the grid.
  docLinkTableRows(grid);
  return 1;
}

int32_t txtRowCellLimit(DOCUMENTSTR* d, const TABLEGRIDSTR* grid, int32_t firstRow, int32_t lastRow) {
  int32_t limit = kMaxOfferedCells;
  if (!GridOk(grid)) return limit;
  const int32_t right = txtTableAreaRight(d, const_cast<TABLEGRIDSTR*>(grid));
  for (int32_t r = std::max(firstRow, 0); r <= lastRow && r < grid->rows; ++r) {
    const TABLEROWSTR& row = grid->rowArray[r];
    const TABLECELLSTR& last = row.firstCell[row.cellCount - 1];
    // A width of 0 would divide by zero below, so such a row sets no limit.
    if (last.width <= 0) continue;
    // With the right edge at 1000 and a last cell at 700 that is 100 wide, 200 remain, so a row of
    // 4 may get 6. A last cell reaching past the edge makes the room negative, and the limit can
    // fall below the row's present count, though never below 1.
    const int64_t room = int64_t{right} - last.x - last.width;
    const int64_t n = row.cellCount + room / last.width;
    limit = static_cast<int32_t>(std::clamp<int64_t>(std::min<int64_t>(limit, n), 1, kMaxOfferedCells));
  }
  return limit;
}

int32_t txtRowPropertiesCommand(VIEWSTR* v) {
  auto* grid = v ? static_cast<TABLEGRIDSTR*>(v->cellGrid) : nullptr;
  DOCUMENTSTR* d = v ? v->document : nullptr;
  OBJECTSTR* table = txtTableOwnerObject(grid);
  if (!d || !GridOk(grid) || !table) return 0;
  int32_t s[4];
  txtGetCellSelection(v, s);
  const int32_t first = std::clamp(s[0], 0, grid->rows - 1), last = std::clamp(s[2], first, grid->rows - 1);
  TABLEROWSTR summary = txtSummariseRows(grid, first, last);
  // The caret goes into the anchor row's first cell, and the rows are
  // selected whole.
  const TXTCELLSELSTATE before = viaCanvas::txtBeginCellSelectionChange(v);
  TXTCELLMOVE move{d, v, grid, std::clamp(v->cellRows, 0, grid->rows - 1), 0, TXTDIR_RIGHT};
  txtTableMoveToCell(&move);
  // The caret move works on the view, so the grid and range are written again after it. Columns
  // stay at 0 until txtSelectRows widens them.
  v->cellGrid = grid;
  v->cellRows = first;
  v->cellEndRow = last;
  v->cellColumns = v->cellEndColumn = 0;
  v->selectionMode = TBL_SELMODE_CELLS;
  viaCanvas::txtEndCellSelectionChange(v, before);
  txtSelectRows(v);
  // A nested grid's rows show the options of the outermost row holding it.
  int32_t outerRow = -1, outerColumn = -1;
  TABLEGRIDSTR* outer = txtOutermostGrid(grid, &outerRow, &outerColumn);
  if (!outer) return 0;
  // For a grid that is not nested, outer is the grid itself and outerRow is still -1.
  if (outer != grid && RowOk(outer, outerRow)) {
    const uint16_t add = outer->rowArray[outerRow].options & (TRO_KEEP_A | TRO_KEEP_B | TRO_FIXED_HEIGHT);
    summary.options = static_cast<uint16_t>(summary.options | add);
  }
  const int32_t maxCells = txtRowCellLimit(d, grid, first, last);
  // Item 0 is the cell count, item 1 the minimum height, and items 2 to 4 the check boxes, in the
  // order of the bits array.
  GXGENDIALOGSTR items[5] = {};
  items[0].value = summary.cellCount == TBL_MIXED ? 0 : summary.cellCount;
  items[0].lower = 1;
  items[0].upper = maxCells;
  if (summary.cellCount == TBL_MIXED) items[0].flags |= kItemEmpty;
  items[1].value = summary.minHeight == TBL_MIXED ? 0 : summary.minHeight;
  items[1].lower = 0;
  items[1].upper = 0x7FFF;
  if (summary.minHeight == TBL_MIXED) items[1].flags |= kItemEmpty;
  const uint16_t bits[3] = {TRO_KEEP_A, TRO_KEEP_B, TRO_FIXED_HEIGHT};
  const uint16_t mixed[3] = {TRO_MIXED_KEEP_A, TRO_MIXED_KEEP_B, TRO_MIXED_FIXED};
  for (int32_t i = 0; i < 3; ++i) {
    GXGENDIALOGSTR& it = items[2 + i];
    it.kind = 2;  // check box
    it.value = (summary.options & bits[i]) ? 1 : 0;
    if (summary.options & mixed[i]) it.flags |= kItemMixed;
    // Keeping rows together is a matter of the text flow: inline tables only.
    if (i < 2 && !(table->flags & OF_INLINE)) it.flags |= kItemDisabled;
  }
  if (!gxGenDialogBox(gxGetAppRes(), kRowDialog, v->window, nullptr, items, 5, 0)) return 0;
  // Starting from the summary means a number left empty stays TBL_MIXED, so the rows keep their
  // own values.
  TABLEROWSTR chosen = summary;
  if (!(items[0].flags & kItemEmpty)) {
    if (items[0].value < 1 || items[0].value > maxCells) return 0;
    chosen.cellCount = static_cast<int16_t>(items[0].value);
  }
  if (!(items[1].flags & kItemEmpty)) chosen.minHeight = static_cast<int16_t>(std::clamp<int64_t>(items[1].value, 0, 0x7FFF));
  chosen.options = 0;
  for (int32_t i = 0; i < 3; ++i) {
    // kItemMixed spans two bits, so the whole mask is compared rather than tested for non-zero.
    if ((items[2 + i].flags & kItemMixed) == kItemMixed) chosen.options |= mixed[i];
    else if (items[2 + i].value) chosen.options |= bits[i];
  }
  // The undo call is given only the view, so the table is made its current object when there is
  // none. If the undo step fails, nothing in the rows has changed yet.
  if (!v->currentObject) v->currentObject = table;
  if (!docUndoObjectCopies(v, kUndoEditRows)) return 0;
  if (!txtApplyRowSummary(d, grid, first, last, chosen)) return 0;
  d->modified = 1;
  txtMarkGridChanged(grid);
  viaCanvas::objRelayout(d, table, table->page, 0, 1, 1, 1);
  txtReformatTableCells(grid, v, 1);
  // The selection keeps to the rows' new cell counts.
  txtSelectRows(v);
  return 1;
}

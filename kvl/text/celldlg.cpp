// The cell dialog of a cell range and what it works on: the summary of
// the selected cells, the range's border lines, the dialog run from its
// template and the command that applies its answer.
#include "text/celldlg.h"

#include <algorithm>
#include <cstring>

#include "doc/canvasservices.h"
#include "doc/document.h"
#include "doc/fmtservices.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/services.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/dlgres.h"
#include "gxwin/gxwin.h"
#include "text/layout.h"
#include "text/tablecmds.h"
#include "text/tableformat.h"
#include "text/tablegrid.h"
#include "text/tablelayout.h"
#include "text/textedit.h"
#include "text/textenter.h"

namespace {

constexpr uint32_t kCellDialog = 2015;
constexpr int32_t kUndoEditCells = 43;
// Read as a signed 16-bit number this is -32768. Numbers typed in the dialog are clamped to 0 or
// more, so an entered value can't be taken for the mixed mark.
constexpr uint16_t kMixed = 0x8000;
// Item flags of the data-driven dialogs: an empty number (mixed) and a
// check box in its third state.
constexpr uint32_t kItemEmpty = 0x2000000, kItemMixed = 0x30000000;
// Items of the cell dialog.
enum : int32_t { kWidth = 0, kMarginLeft = 1, kFitWidth = 5, kFromRight = 6, kBaseline = 7, kItem8 = 8 };
enum : int32_t { kItemCount = 9 };
// Its buttons: the border, shade and line dialogs.
enum : int32_t { kBordersButton = 19, kShadesButton = 20, kLinesButton = 21 };
// A line not met yet while a range is collected.
constexpr uint8_t kUnseen = 4;

// A cell flag and the summary flag that says the cells disagree on it.
struct Group {
  uint16_t bit, mixed;
};
// The order matches items 5, 6 and 7, because the dialog code pairs entry g with item kFitWidth +
// g. The three bits together make the 0x70 mask used when a summary is started.
constexpr Group kGroups[] = {{0x10, 0x4000}, {0x20, 0x2000}, {0x40, 0x1000}};

// A usable row has cells and storage for them, so a caller may read firstCell[0] once this returns
// true.
bool RowOk(const TABLEGRIDSTR* g, int32_t r) {
  return g && g->rowArray && r >= 0 && r < g->rows && g->rowArray[r].cellCount > 0 && g->rowArray[r].firstCell;
}

// Mixed is final: 10, 10, 12 gives mixed at the third value, and a later 12 differs from the mark
// and writes it again.
void Fold16(int16_t* into, int16_t value) {
  if (*into != value) *into = static_cast<int16_t>(kMixed);
}

void FoldCell(TABLECELLSTR* s, const TABLECELLSTR& c) {
  Fold16(&s->width, c.width);
  Fold16(&s->border, c.border);
  for (int32_t m = 0; m < 4; ++m) Fold16(&s->margins[m], c.margins[m]);
  // At most one of bit and mixed is set per group. With 0x10 in the summary and 0 in the cell, the
  // flags become 0x4000, and later cells no longer touch that group.
  for (const Group& g : kGroups)
    if (!(s->flags & g.mixed) && ((s->flags ^ c.flags) & g.bit))
      s->flags = static_cast<uint16_t>((s->flags | g.mixed) & ~g.bit);
}

// The right edge of the area of a page of the main flow.
int32_t AreaRight(const DOCUMENTSTR* d, int32_t page) {
  const TEXTSTORESTR* main = d ? d->mainText : nullptr;
  if (!main || !main->layout || main->entryCount <= 0) return 0x7FFF;
  // A page outside the layout falls back to entry 0. With no layout at all the functions return
  // 0x7FFF, which in effect sets no limit.
  const int32_t p = page >= 0 && page < main->entryCount ? page : 0;
  return main->layout[p].right - main->layout[p].marginRight;
}

int32_t AreaBottom(const DOCUMENTSTR* d, int32_t page) {
  const TEXTSTORESTR* main = d ? d->mainText : nullptr;
  if (!main || !main->layout || main->entryCount <= 0) return 0x7FFF;
  const int32_t p = page >= 0 && page < main->entryCount ? page : 0;
  return main->layout[p].bottom - main->layout[p].marginBottom;
}

// Folds the cells of a range into s and lowers *width to the narrowest room found for one cell. On
// entry *width is the room for a whole row. Nested grids are folded through recursion with the
// same s and first, so cells at all depths count as one set. Returns 0 when a grid can't be
// accessed or the nesting is too deep.
int32_t SummariseDepth(DOCUMENTSTR* d, TABLEGRIDSTR* g, TABLECELLSTR* s, int32_t r0, int32_t c0, int32_t r1,
                       int32_t c1, int32_t* width, int32_t* first, int32_t depth) {
  if (!g || depth >= OBJ_MAX_GRID_NESTING || !txtTableBeginAccess(g)) return 0;
  // Kept apart because *width shrinks row by row, while each row's share must be worked out from
  // the full room.
  const int32_t available = *width;
  r0 = std::max(r0, 0);
  c0 = std::max(c0, 0);
  r1 = std::min(r1, g->rows - 1);
  for (int32_t r = r0; r <= r1; ++r) {
    if (!RowOk(g, r)) continue;
    TABLEROWSTR& row = g->rowArray[r];
    const int32_t last = std::min<int32_t>(c1, row.cellCount - 1);
    // A row that ends before the first selected column adds nothing. Skipping it also keeps the
    // divisor below at 1 or more.
    if (last < c0) continue;
    int64_t outside = 0;
    for (int32_t c = 0; c < row.cellCount; ++c)
      if (c < c0 || c > last) outside += row.firstCell[c].width;
    // What the unselected cells leave is split evenly. With 1000 available, four cells of 200 and
    // columns 1 to 2 selected, outside is 400 and the share is 300. A negative share is clamped to
    // 0.
    const int64_t share = (available - outside) / (last - c0 + 1);
    *width = static_cast<int32_t>(std::clamp<int64_t>(std::min<int64_t>(*width, share), 0, 0x7FFF));
    for (int32_t c = c0; c <= last; ++c) {
      const TABLECELLSTR& cell = row.firstCell[c];
      if (*first) {
        *s = cell;
        // The summary describes formats only, so it must not keep a pointer to the first cell's
        // content.
        s->content = nullptr;
        // Only the three group bits are kept. The cell's kind is dropped, and the mixed bits start
        // clear for FoldCell to set.
        s->flags = static_cast<uint16_t>(cell.flags & 0x70);
        *first = 0;
      } else {
        FoldCell(s, cell);
      }
      if ((cell.flags & TCF_KIND) == TCF_GRID && cell.content) {
        auto* nested = static_cast<TABLEGRIDSTR*>(cell.content);
        // The nested grid starts from the inner width of its holding cell, not from the outer
        // room. The last column 0x7FFF is cut to each row's own length, so the whole nested grid
        // is taken.
        int32_t inner = txtCellInnerWidth(d, &row, c, nullptr);
        if (!SummariseDepth(d, nested, s, 0, 0, nested->rows - 1, 0x7FFF, &inner, first, depth + 1)) {
          txtTableEndAccess(g);
          return 0;
        }
        *width = std::min(*width, inner);
      }
    }
  }
  txtTableEndAccess(g);
  return 1;
}

// Line folding of a range's borders.
void FoldLine(BORDERLINESTR* into, const BORDERLINESTR& line) {
  // Callers may pass null for inner lines they don't want.
  if (!into) return;
  if (into->kind == kUnseen) {
    *into = line;
    return;
  }
  // The comparison covers the whole structure, so a difference in kind, colour or a single width
  // makes the entire line mixed: kind 3, colour 255 and mixed widths.
  if (std::memcmp(into, &line, sizeof line) != 0) {
    into->kind = 3;
    into->color = 255;
    into->width[0] = into->width[1] = into->width[2] = kMixed;
  }
}

// Used for lines that no cell supplied, such as the inner lines of a single cell, so that kUnseen
// doesn't reach the dialogs.
void ResetLine(BORDERLINESTR* line) {
  *line = BORDERLINESTR{0, 0, {17, 33, 50}};
}

CELLBORDERSTR BorderOf(const DOCUMENTSTR* d, const TABLECELLSTR& c) {
  // A border index outside the document's table gives a zeroed box instead of a read past the
  // entries.
  if (d && d->cellBorders.entries && c.border >= 0 && c.border < d->cellBorders.count)
    return d->cellBorders.entries[c.border];
  CELLBORDERSTR none{};
  return none;
}

// What the dialog works on while it runs.
struct CellDialogState {
  VIEWSTR* view;
  DOCUMENTSTR* document;
  TABLEGRIDSTR* grid;
  // First row, first column, last row, last column, as txtGetCellSelection fills it.
  int32_t range[4];
  TBLRANGEBORDERS* borders;
  // One line stands for both the horizontal and the vertical inner lines. Like borders it belongs
  // to the caller, so edits stay there after the dialog closes.
  BORDERLINESTR* inner;
};

void Collect(CellDialogState* s) {
  // Only the first button press reads the cells. Collecting again would overwrite what the user
  // chose in an earlier border, shade or line dialog.
  if (s->borders->collected) return;
  // The inner line is passed for both directions, so horizontal and vertical lines that differ
  // from each other fold to mixed.
  txtGetCellRangeBorders(s->document, s->grid, s->borders->outer, s->inner, s->inner, &s->borders->shade,
                         s->range[0], s->range[1], s->range[2], s->range[3]);
  s->borders->collected = 1;
}

// Items 0 and 8 follow item 5: disabled while the width follows the text
// (set and not mixed).
void FollowFitWidth(GXGENDIALOGSTR* items) {
  // The mixed state takes two bits, so both have to be present; testing for either one alone would
  // be a different question.
  const bool fits = items[kFitWidth].value != 0 && (items[kFitWidth].flags & kItemMixed) != kItemMixed;
  for (int32_t i : {static_cast<int32_t>(kWidth), static_cast<int32_t>(kItem8)}) {
    if (fits) items[i].flags |= GXDLG_DISABLED;
    else items[i].flags &= ~GXDLG_DISABLED;
  }
}

// lParam depends on the message: the notification record for GXDLG_ITEMCHANGED, the
// CellDialogState for WM_COMMAND. A result of 1 means the message was handled here.
LRESULT CellDialogProc(HWND, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == GXDLG_ITEMCHANGED) {
    auto* n = reinterpret_cast<GXDLGNOTIFYSTR*>(lParam);
    if (!n || !n->items || n->count < kItemCount) return 0;
    if (static_cast<int32_t>(wParam) == kFitWidth) {
      // A check box set by hand is no longer mixed.
      n->items[kFitWidth].flags &= ~kItemMixed;
      FollowFitWidth(n->items);
      return 1;
    }
    return 0;
  }
  if (message != WM_COMMAND) return 0;
  auto* s = reinterpret_cast<CellDialogState*>(lParam);
  switch (LOWORD(wParam)) {
    case kBordersButton: {
      if (!s) return 0;
      Collect(s);
      // The border dialog works on a copy, and the sides and shade are written back only when it
      // returns nonzero.
      CELLBORDERSTR box{};
      std::memcpy(box.sides, s->borders->outer, sizeof box.sides);
      box.shade = s->borders->shade;
      if (dlgCellBorders(s->view ? s->view->window : nullptr, s->document, &box)) {
        std::memcpy(s->borders->outer, box.sides, sizeof box.sides);
        s->borders->shade = box.shade;
      }
      return 1;
    }
    case kShadesButton:
      if (!s) return 0;
      Collect(s);
      dlgShades(s->document, s->view ? s->view->window : nullptr, 0, &s->borders->shade, 0, 0);
      return 1;
    case kLinesButton:
      if (!s) return 0;
      Collect(s);
      dlgLines(s->view ? s->view->window : nullptr, s->document, s->inner, 0);
      return 1;
    // The Windows ids for OK and Cancel need no work here, because txtCellDialog reads the answer
    // from the items after the dialog has returned.
    case 1:
    case 2:
      return 1;
    default:
      return 0;
  }
}

void SetNumber(GXGENDIALOGSTR& it, int16_t value, int32_t upper) {
  it.lower = 0;
  it.upper = std::max(upper, 0);
  // A mixed value is shown as an empty field. Other values are held within the limits: 500 with an
  // upper limit of 300 is shown as 300.
  if (static_cast<uint16_t>(value) == kMixed) {
    it.value = 0;
    it.flags |= kItemEmpty;
  } else {
    it.value = std::clamp<int32_t>(value, 0, std::max(upper, 0));
  }
}

// A number left empty (mixed) and not changed keeps the cells' values.
int16_t GetNumber(const GXGENDIALOGSTR& it, int16_t old, int32_t upper) {
  // Returning old hands back the mixed mark itself, so the summary still says that the cells
  // differ in this value.
  if ((it.flags & kItemEmpty) && !(it.flags & GXDLG_CHANGED)) return old;
  // The limit is cut to 0x7FFF first, so the result fits in 16 signed bits.
  return static_cast<int16_t>(std::clamp<int64_t>(it.value, 0, std::min(upper, 0x7FFF)));
}

}  // namespace

// Set *first to 1 before the first call. If it is still nonzero afterwards, no cell was met and
// the summary is unfilled; once it is 0, a further call folds more cells into the same summary.
int32_t txtSummariseCells(DOCUMENTSTR* d, TABLEGRIDSTR* grid, TABLECELLSTR* summary, int32_t firstRow,
                          int32_t firstColumn, int32_t lastRow, int32_t lastColumn, int32_t* inOutWidth,
                          int32_t* first) {
  if (!summary || !inOutWidth || !first) return 0;
  return SummariseDepth(d, grid, summary, firstRow, firstColumn, lastRow, lastColumn, inOutWidth, first, 0);
}

// Sorts the four sides of each cell into the edge of the range or its inner lines and folds each
// group to one line. The outer order is first row, last row, first column, last column. innerH and
// innerV may be the same line or null. Returns 0 if the range holds no cell.
int32_t txtGetCellRangeBorders(DOCUMENTSTR* d, TABLEGRIDSTR* g, BORDERLINESTR outer[4], BORDERLINESTR* innerH,
                               BORDERLINESTR* innerV, SHADESTR* shade, int32_t r0, int32_t c0, int32_t r1,
                               int32_t c1) {
  if (!g || !outer || !g->rowArray) return 0;
  for (int32_t i = 0; i < 4; ++i) outer[i].kind = kUnseen;
  if (innerH) innerH->kind = kUnseen;
  if (innerV) innerV->kind = kUnseen;
  r0 = std::max(r0, 0);
  c0 = std::max(c0, 0);
  r1 = std::min(r1, g->rows - 1);
  bool firstShade = true;
  if (!txtTableBeginAccess(g)) return 0;
  for (int32_t r = r0; r <= r1; ++r) {
    if (!RowOk(g, r)) continue;
    const TABLEROWSTR& row = g->rowArray[r];
    // The last column is found per row, so in a shorter row the final cell supplies the right
    // edge.
    const int32_t last = std::min<int32_t>(c1, row.cellCount - 1);
    for (int32_t c = c0; c <= last; ++c) {
      const CELLBORDERSTR b = BorderOf(d, row.firstCell[c]);
      // For rows 2 to 4, side 0 of row 2 and side 1 of row 4 are outer lines; the facing sides
      // between rows go to innerH.
      FoldLine(r == r0 ? &outer[0] : innerH, b.sides[0]);
      FoldLine(r == r1 ? &outer[1] : innerH, b.sides[1]);
      FoldLine(c == c0 ? &outer[2] : innerV, b.sides[2]);
      FoldLine(c == last ? &outer[3] : innerV, b.sides[3]);
      if (shade) {
        if (firstShade) *shade = b.shade;
        else docMergeShadeSpec(&b.shade, shade);
        firstShade = false;
      }
    }
  }
  txtTableEndAccess(g);
  // No shade was taken, so no cell was visited. This holds only when shade was asked for, which is
  // why the flag is cleared outside the inner test.
  if (firstShade) return 0;
  for (int32_t i = 0; i < 4; ++i)
    if (outer[i].kind == kUnseen) ResetLine(&outer[i]);
  if (innerH && innerH->kind == kUnseen) ResetLine(innerH);
  if (innerV && innerV->kind == kUnseen) ResetLine(innerV);
  return 1;
}

// Runs the dialog on a summary and writes the answer back only if it was accepted; otherwise the
// summary is unchanged and the result is 0. The borders and inner line are filled only if one of
// the three buttons was pressed.
int32_t txtCellDialog(VIEWSTR* view, TABLEGRIDSTR* grid, TABLECELLSTR* summary, TBLRANGEBORDERS* borders,
                      BORDERLINESTR* inner, int32_t largestWidth) {
  if (!view || !grid || !summary || !borders || !inner || !grid->rowArray) return 0;
  DOCUMENTSTR* d = view->document;
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(gxGetAppRes(), kCellDialog, &count);
  if (!items || count < kItemCount) {
    gxFreeDialogData(items, count);
    return 0;
  }
  CellDialogState state{view, d, grid, {}, borders, inner};
  txtGetCellSelection(view, state.range);
  const int32_t page = grid->rowArray[std::clamp(state.range[0], 0, grid->rows - 1)].layoutEntry;
  const bool widthMixed = static_cast<uint16_t>(summary->width) == kMixed;
  // The left and right margins can't exceed the cell width. When the widths are mixed there is no
  // single width, so the right edge of the page area serves as the limit.
  const int32_t across = widthMixed ? AreaRight(d, page) : summary->width;
  const int32_t down = AreaBottom(d, page);
  SetNumber(items[kWidth], summary->width, largestWidth);
  const int32_t marginLimits[4] = {across, down, across, down};  // left, top, right, bottom
  for (int32_t m = 0; m < 4; ++m) SetNumber(items[kMarginLeft + m], summary->margins[m], marginLimits[m]);
  for (int32_t g = 0; g < 3; ++g) {
    GXGENDIALOGSTR& it = items[kFitWidth + g];
    it.value = (summary->flags & kGroups[g].bit) ? 1 : 0;
    if (summary->flags & kGroups[g].mixed) it.flags |= kItemMixed;
  }
  // The dialog procedure does this only after a change, so the starting state has to be set here.
  FollowFitWidth(items);
  borders->collected = 0;
  const int32_t ok = gxGenDialogBox(gxGetAppRes(), kCellDialog, view->window, CellDialogProc, items, count,
                                    reinterpret_cast<intptr_t>(&state));
  if (ok) {
    TABLECELLSTR chosen = *summary;
    // A width item that is off (the width follows the text) keeps the
    // cells' widths.
    chosen.width = (items[kWidth].flags & GXDLG_DISABLED) ? summary->width
                                                          : GetNumber(items[kWidth], summary->width, largestWidth);
    for (int32_t m = 0; m < 4; ++m)
      chosen.margins[m] = GetNumber(items[kMarginLeft + m], summary->margins[m], marginLimits[m]);
    uint16_t flags = 0;
    for (int32_t g = 0; g < 3; ++g) {
      const GXGENDIALOGSTR& it = items[kFitWidth + g];
      // A check box left in its third state passes the mixed bit on, so 0x4000 in gives 0x4000
      // out. Once changed, its value decides for all selected cells.
      if ((it.flags & kItemMixed) == kItemMixed && !(it.flags & GXDLG_CHANGED)) flags |= kGroups[g].mixed;
      else if (it.value) flags |= kGroups[g].bit;
    }
    chosen.flags = flags;
    *summary = chosen;
  }
  // The items hold the answer, so they are freed only after it has been copied into the summary.
  gxFreeDialogData(items, count);
  return ok ? 1 : 0;
}

// Sums up the selected cells, runs the dialog and applies the answer to the range. Without a
// table, the object that owns the view's grid is used. Returns 0 with the cells unchanged if there
// is nothing to edit, the dialog is cancelled or the undo step fails.
int32_t txtCellPropertiesCommand(VIEWSTR* view, OBJECTSTR* table) {
  auto* grid = view ? static_cast<TABLEGRIDSTR*>(view->cellGrid) : nullptr;
  DOCUMENTSTR* d = view ? view->document : nullptr;
  if (!table) table = txtTableOwnerObject(grid);
  if (!d || !grid || !grid->rowArray || grid->rows <= 0 || !table) return 0;
  int32_t s[4];
  txtGetCellSelection(view, s);
  s[0] = std::clamp(s[0], 0, grid->rows - 1);
  // The lower bound is the clamped first row, so the range can't end before it starts.
  s[2] = std::clamp(s[2], s[0], grid->rows - 1);
  if (!RowOk(grid, s[0])) return 0;
  // The width the selection may take: a nested grid's holding cell's
  // inner width, else the room from the first selected row's left to the
  // right edge of its page's area.
  int32_t available = 0;
  if (grid->ownerKind == TG_OWNER_GRID) {
    auto* parent = static_cast<TABLEGRIDSTR*>(grid->owner);
    int32_t pr = 0, pc = 0;
    if (!parent || !txtFindCell(parent, grid, &pr, &pc)) return 0;
    available = txtCellInnerWidth(d, &parent->rowArray[pr], pc, nullptr);
  } else {
    const TABLEROWSTR& row = grid->rowArray[s[0]];
    // With the area ending at 900 and the row starting at 100, 800 is available.
    available = AreaRight(d, row.layoutEntry) - row.left;
  }
  TABLECELLSTR summary{};
  int32_t first = 1;
  int32_t largest = std::max(available, 0);
  // A first that is still set means the range held no cell, so there is nothing to show.
  if (!txtSummariseCells(d, grid, &summary, s[0], s[1], s[2], s[3], &largest, &first) || first) return 0;
  TBLRANGEBORDERS borders{};
  BORDERLINESTR inner{};
  if (!txtCellDialog(view, grid, &summary, &borders, &inner, largest)) return 0;
  if (!view->currentObject) view->currentObject = table;
  // The undo copy has to be taken before the cells change.
  if (!docUndoObjectCopies(view, kUndoEditCells)) return 0;
  // Without a button press the lines were never collected, and null tells the apply step to leave
  // borders and shade out.
  const bool lines = borders.collected != 0;
  txtApplyCellRangeFormats(view, grid, &summary, lines ? borders.outer : nullptr, lines ? &inner : nullptr,
                           lines ? &inner : nullptr, lines ? &borders.shade : nullptr, s[0], s[1], s[2], s[3]);
  d->modified = 1;
  txtMarkGridChanged(grid);
  viaCanvas::objRelayout(d, table, table->page, 0, 1, 1, 1);
  txtReformatTableCells(grid, view, 1);
  return 1;
}

// Edits just the outer sides and the shade of the selected range. The summary and inner lines are
// passed as null, so no widths or margins are handed over, and the text reformat that ends
// txtCellPropertiesCommand is not run.
int32_t txtCellBordersCommand(VIEWSTR* view) {
  auto* grid = view ? static_cast<TABLEGRIDSTR*>(view->cellGrid) : nullptr;
  DOCUMENTSTR* d = view ? view->document : nullptr;
  OBJECTSTR* table = txtTableOwnerObject(grid);
  if (!d || !grid || !grid->rowArray || grid->rows <= 0 || !table) return 0;
  int32_t s[4];
  txtGetCellSelection(view, s);
  s[0] = std::clamp(s[0], 0, grid->rows - 1);
  s[2] = std::clamp(s[2], s[0], grid->rows - 1);
  CELLBORDERSTR box{};
  BORDERLINESTR inner{};
  if (!txtGetCellRangeBorders(d, grid, box.sides, &inner, &inner, &box.shade, s[0], s[1], s[2], s[3])) return 0;
  if (!dlgCellBorders(view->window, d, &box)) return 0;
  if (!view->currentObject) view->currentObject = table;
  if (!docUndoObjectCopies(view, kUndoEditCells)) return 0;
  txtApplyCellRangeFormats(view, grid, nullptr, box.sides, nullptr, nullptr, &box.shade, s[0], s[1], s[2], s[3]);
  d->modified = 1;
  txtMarkGridChanged(grid);
  viaCanvas::objRelayout(d, table, table->page, 0, 1, 1, 1);
  return 1;
}

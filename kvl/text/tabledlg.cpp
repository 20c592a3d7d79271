// The table dialog (template 2053): a table's place and content size, its
// margins, text wrap, the borders and shade of all its cells and whether
// Tab in its last cell adds a row.
#include <algorithm>
#include <cstring>

#include "doc/canvasservices.h"
#include "doc/document.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/services.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "gxwin/dlgres.h"
#include "gxwin/gxwin.h"
#include "text/celldlg.h"
#include "text/layout.h"
#include "text/tableformat.h"
#include "text/tablegrid.h"
#include "text/textenter.h"

namespace {

// Fills dialog items from a table's geometry, margins, wrap and cell borders, and writes them back
// only after OK and a bounds check. Borders, shade and inner lines travel beside the items in a
// state struct whose address the dialog passes to its procedure, so the buttons edit copies and
// not the table. The dialog shows the place and size of the content while the table stores the box
// including margins, so loading and storing must convert in opposite ways. Once the dialog data is
// loaded, every exit frees it.
constexpr uint32_t kTableDialog = 2053;
constexpr uint32_t kExceedsBounds = 2214;  // "The object exceeds the design bounds"
constexpr uint32_t kErrorTitle = 2257;     // "Error"
// Object flag of a table: Tab in the last cell adds no row.
constexpr uint32_t kNoTabRow = 0x8000;
// Indexes into the loaded item array. kItemCount is the least number of items the template must
// supply, as the highest index used is 19.
enum : int32_t {
  kX = 0,
  kY = 1,
  kWidth = 2,
  kHeight = 3,
  kMarginLeft = 4,
  kMarginRight = 5,
  kMarginTop = 6,
  kMarginBottom = 7,
  kWrap = 8,
  kTabAddsRow = 19,
  kItemCount = 20,
};
// These are control ids arriving with WM_COMMAND, numbered apart from the item indexes above: 19
// is the borders button here but kTabAddsRow there.
enum : int32_t { kBordersButton = 19, kShadesButton = 20, kLinesButton = 21 };

// The area a free table may take on its page: the page's rectangle in the
// main flow (its origin the page's corner), else no limit.
RECT DesignArea(DOCUMENTSTR* d, const OBJECTSTR* t) {
  // The caller reads the all-zero rectangle as no limit, because its right is not greater than its
  // left. An entry from 100 to 700 gives 0 to 600.
  TEXTSTORESTR* main = d ? d->mainText : nullptr;
  if (main && main->layout && t->page >= 0 && t->page < main->entryCount) {
    const LAYOUTENTRYSTR& e = main->layout[t->page];
    if (e.right > e.left && e.bottom > e.top) return RECT{0, 0, e.right - e.left, e.bottom - e.top};
  }
  return RECT{0, 0, 0, 0};
}

// Holds borrowed pointers only; borders and inner are locals of the function that runs the dialog
// and are valid while it runs.
struct TableDialogState {
  VIEWSTR* view;
  DOCUMENTSTR* document;
  TBLRANGEBORDERS* borders;
  BORDERLINESTR* inner;
};

LRESULT TableDialogProc(HWND, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_COMMAND) return 0;
  auto* s = reinterpret_cast<TableDialogState*>(lParam);
  HWND window = s && s->view ? s->view->window : nullptr;
  switch (LOWORD(wParam)) {
    case kBordersButton: {
      if (!s) return 0;
      // The sides and shade are gathered into a single cell border for the sub-dialog and copied
      // back only when it returns non-zero, so cancelling it changes nothing.
      CELLBORDERSTR box{};
      std::memcpy(box.sides, s->borders->outer, sizeof box.sides);
      box.shade = s->borders->shade;
      if (dlgCellBorders(window, s->document, &box)) {
        std::memcpy(s->borders->outer, box.sides, sizeof box.sides);
        s->borders->shade = box.shade;
      }
      return 1;
    }
    case kShadesButton:
      if (s) dlgShades(s->document, window, 0, &s->borders->shade, 0, 0);
      return s ? 1 : 0;
    case kLinesButton:
      if (s) dlgLines(window, s->document, s->inner, 0);
      return s ? 1 : 0;
    // 1 and 2 are the Windows ids of OK and Cancel. Nothing is stored here, since the item values
    // are read after the dialog has closed.
    case 1:
    case 2:
      return 1;
    default:
      return 0;
  }
}

// An upper limit below the lower is raised to it, and the value is forced into the range: a
// content width of -5 with limits 0 to 600 is shown as 0.
void Set(GXGENDIALOGSTR& it, int64_t value, int64_t lower, int64_t upper) {
  it.lower = static_cast<int32_t>(std::clamp<int64_t>(lower, -0x7FFFFFFF, 0x7FFFFFFF));
  it.upper = static_cast<int32_t>(std::clamp<int64_t>(std::max(lower, upper), -0x7FFFFFFF, 0x7FFFFFFF));
  it.value = std::clamp<int64_t>(value, it.lower, it.upper);
}

// Equal limits count as no range, so the value then passes unclamped.
int64_t Get(const GXGENDIALOGSTR& it) {
  return it.lower < it.upper ? std::clamp<int64_t>(it.value, it.lower, it.upper) : it.value;
}

}  // namespace

int32_t txtTablePropertiesDialog(DOCUMENTSTR* document, VIEWSTR* view, OBJECTSTR* table, int32_t show) {
  if (!view || !table || table->type != OBJ_TABLE) return 0;
  DOCUMENTSTR* d = document ? document : view->document;
  TABLEGRIDSTR* grid = static_cast<TABLEOBJSTR*>(table)->grid;
  if (!d || !grid || !grid->rowArray || grid->rows <= 0) return 0;
  // Outside the text tools the command enters the table instead.
  if (!show && (view->toolMode < 1 || view->toolMode > 4)) {
    view->toolMode = 1;
    txtTableEnter(view, table, 0, TXTDIR_NONE);
    return 0;
  }
  TBLRANGEBORDERS borders{};
  BORDERLINESTR inner{};
  // The inner line is passed twice because one setting serves both the horizontal and the vertical
  // inner lines, just as when it is applied.
  if (!txtGetCellRangeBorders(d, grid, borders.outer, &inner, &inner, &borders.shade, 0, 0, grid->rows - 1, 0x7FFF))
    return 0;
  borders.collected = 1;
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(gxGetAppRes(), kTableDialog, &count);
  // The code below uses fixed indexes, so a template with too few items is refused.
  if (!items || count < kItemCount) {
    gxFreeDialogData(items, count);
    return 0;
  }
  const bool inlineTable = (table->flags & OF_INLINE) != 0;
  const RECT area = inlineTable ? RECT{0, 0, 0, 0} : DesignArea(d, table);
  const bool limited = area.right > area.left;
  const int64_t areaW = limited ? area.right - area.left : 0x7FFF, areaH = limited ? area.bottom - area.top : 0x7FFF;
  // The content's corner is the table's corner plus its margin: x 100 with a left margin of 10 is
  // shown as 110.
  const int64_t x = int64_t{table->x} + table->marginLeft, y = int64_t{table->y} + table->marginTop;
  if (inlineTable) {
    Set(items[kX], x, -0x8000, 0x7FFF);
    Set(items[kY], y, -0x8000, 0x7FFF);
  } else {
    Set(items[kX], x - area.left, 0, limited ? areaW : 0x7FFF);
    Set(items[kY], y - area.top, 0, limited ? areaH : 0x7FFF);
  }
  // A table 300 wide with side margins of 10 and 20 shows a content width of 270.
  Set(items[kWidth], int64_t{table->width} - table->marginLeft - table->marginRight, 0, inlineTable ? 0x7FFF : areaW);
  Set(items[kHeight], int64_t{table->height} - table->marginTop - table->marginBottom, 0,
      inlineTable ? 0x7FFF : areaH);
  Set(items[kMarginLeft], table->marginLeft, 0, inlineTable ? 0x7FFF : areaW);
  Set(items[kMarginRight], table->marginRight, 0, inlineTable ? 0x7FFF : areaW);
  Set(items[kMarginTop], table->marginTop, 0, inlineTable ? 0x7FFF : areaH);
  Set(items[kMarginBottom], table->marginBottom, 0, inlineTable ? 0x7FFF : areaH);
  Set(items[kWrap], table->flags & OF_WRAP_MASK, 0, 3);
  Set(items[kTabAddsRow], (table->flags & kNoTabRow) ? 0 : 1, 0, 1);
  if (inlineTable) {
    // Place, margins and wrap are disabled because the code after OK does not store them for an
    // inline table.
    for (int32_t i : {0, 1, 4, 5, 6, 7, 8, 12, 13, 14, 15, 16, 17, 18}) items[i].flags |= GXDLG_DISABLED;
  }
  TableDialogState state{view, d, &borders, &inner};
  int32_t ok = 0;
  // A rejected size opens the dialog again on the same items, so the user's entries and border
  // choices are kept.
  for (;;) {
    ok = gxGenDialogBox(gxGetAppRes(), kTableDialog, view->window, TableDialogProc, items, count,
                        reinterpret_cast<intptr_t>(&state));
    if (!ok || inlineTable || !limited) break;
    // The content must stay within the design area; a table at the area's
    // top (item 1 at 0) may be of any height.
    const int64_t right = Get(items[kX]) + Get(items[kWidth]), bottom = Get(items[kY]) + Get(items[kHeight]);
    // With an area 600 wide, x 400 and width 250 end at 650, so the message appears and the dialog
    // returns.
    if (right <= areaW && (Get(items[kY]) == 0 || bottom <= areaH)) break;
    gxMessageBoxHelp(view->window, GXMAKEINTRESOURCE(kExceedsBounds), GXMAKEINTRESOURCE(kErrorTitle),
                     0x10 /* OK, stop icon */, 0);
  }
  if (!ok) {
    gxFreeDialogData(items, count);
    return 0;
  }
  // Called while the table still has its old place and size, before any of them is overwritten.
  viaCanvas::objReflowAround(d, table);
  txtApplyTableCellFormats(view, grid, borders.outer, &inner, &borders.shade);
  auto clamp16 = [](int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, 0, 0x7FFF)); };
  if (!inlineTable) {
    // Margins are stored first, because the new place and outer size are computed from them. If
    // the content stays at 110 and the left margin grows from 10 to 25, x becomes 85 and the
    // content does not move.
    table->marginLeft = clamp16(Get(items[kMarginLeft]));
    table->marginRight = clamp16(Get(items[kMarginRight]));
    table->marginTop = clamp16(Get(items[kMarginTop]));
    table->marginBottom = clamp16(Get(items[kMarginBottom]));
    table->x = static_cast<int32_t>(area.left + Get(items[kX]) - table->marginLeft);
    table->y = static_cast<int32_t>(area.top + Get(items[kY]) - table->marginTop);
    table->flags = (table->flags & ~static_cast<uint32_t>(OF_WRAP_MASK)) |
                   (static_cast<uint32_t>(Get(items[kWrap])) & OF_WRAP_MASK);
  }
  // Adds the margins back to the content size; an inline table still has its old margins here.
  table->width = table->marginLeft + clamp16(Get(items[kWidth])) + table->marginRight;
  table->height = table->marginTop + clamp16(Get(items[kHeight])) + table->marginBottom;
  // The flag has the opposite sense of the check box: a ticked box clears it.
  if (Get(items[kTabAddsRow])) table->flags &= ~kNoTabRow;
  else table->flags |= kNoTabRow;
  // The last item has been read by now, so the data can go.
  gxFreeDialogData(items, count);
  d->modified = 1;
  viaCanvas::objRelayout(d, table, table->page, 1, 1, 1, 1);
  txtReformatTableCells(grid, view, 1);
  return 1;
}

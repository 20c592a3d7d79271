// A cell range of a table on a view's context: Shift with the arrows, a
// drag out of a cell and back, the whole table selected, a scroll and a key
// that collapses the range to a caret invert only the cells whose state
// changed, and after every step the window, with only the areas the step
// invalidated painted again (as the window system would), shows exactly
// what a full repaint of the view shows. Range steps invalidate nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "canvas/paint.h"
#include "canvas/tablemouse.h"
#include "canvas/viewscroll.h"
#include "doc/objtypes.h"
#include "doc/tableinvert.h"
#include "doc/view.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "painttest.h"
#include "text/editscript.h"
#include "text/layout.h"
#include "text/tablecmds.h"
#include "text/tablegrid.h"
#include "text/tablekeys.h"
#include "text/textenter.h"

namespace {

using painttest::Page;

// A page of 4800 x 9000 units at 100 % on a 96 dpi view (12.5 units a
// pixel; the window shows 6500 units of it), with a free table of three
// rows of 600 x 360 cells at (600, 1200) whose cells draw single black
// lines of 24, so that inverted lines show too.
struct CellView {
  static constexpr int32_t kW = 400, kH = 520;
  Page page{"pages 4800 9000 600\npara : a\n"};
  HWND window{};
  VIEWSTR& v = page.view;
  TABLEOBJSTR* table = nullptr;

  CellView() {
    static const bool registered = [] {
      GXWNDCLASS c{0, DefWindowProc, 0, nullptr, u"CellInvertView"};
      return gxRegisterClass(&c) != 0 || gxClassExists(u"CellInvertView");
    }();
    EXPECT_TRUE(registered);
    RECT r{0, 0, kW, kH};
    window = gxCreateWindow(u"CellInvertView", u"view", 0, &r, HWND(), 0, nullptr, nullptr);
    gxDeleteDC(page.dc);
    page.dc = gxGetDIBDC(kW, kH);
    DOCUMENTSTR* d = page.d;
    auto* boxes = static_cast<CELLBORDERSTR*>(vpAlloc(d->pools[0], 2 * sizeof(CELLBORDERSTR)));
    boxes[0] = boxes[1] = CELLBORDERSTR{};
    for (BORDERLINESTR& l : boxes[1].sides) l = BORDERLINESTR{1, 0, {24, 0, 0}};
    d->cellBorders.entries = boxes;
    d->cellBorders.count = 2;
    TABLEGRIDSTR* g = txtAllocTableGrid(d, 3, 9);
    EXPECT_NE(g, nullptr);
    for (int32_t i = 0; i < 3; ++i) g->rowArray[i].cellCount = 3;
    docLinkTableRows(g);
    for (int32_t i = 0; i < 3; ++i) {
      TABLEROWSTR& row = g->rowArray[i];
      row.top = static_cast<int16_t>(1200 + 360 * i);
      row.height = row.minHeight = 360;
      row.left = 600;
      for (int32_t c = 0; c < 3; ++c) {
        row.firstCell[c].x = static_cast<int16_t>(600 + 600 * c);
        row.firstCell[c].width = 600;
        row.firstCell[c].contentHeight = 360;
        row.firstCell[c].border = 1;
      }
    }
    g->left = 600;
    g->width = 1800;
    table = page.Add<TABLEOBJSTR>(OBJ_TABLE, 600, 1200, 1800, 3 * 360);
    table->layout = 0;
    table->block = -1;
    table->grid = g;
    g->ownerKind = TG_OWNER_TABLE;
    g->owner = table;
    v.window = window;
    v.dc = page.dc;
    v.zoom = 1200;
    v.toolMode = TBL_TOOL_TEXT;
    v.caretAllowed = 1;
    v.selectionShown = 1;
    v.currentPage = 0;
    v.layout = 0;
    d->firstView = &v;
    d->cellExtent[0] = 4800;
    d->cellExtent[1] = 9000;
    v.currentObject = table;
    EXPECT_EQ(txtTableEnter(&v, table, 0, TXTDIR_NONE), 1);
    std::string out;
    EXPECT_EQ(txtRunEditScript(&v, "type abc\n", &out), 1) << out;
    // The idle layout of the typed text, done before the first paint.
    txtFormatStoreFully(v.editStore, &v, 0);
    viewOnPaint(d, &v);
  }
  ~CellView() {
    gxClearUndo(nullptr);
    gxTraceCapture(false);
    page.d->firstView = nullptr;
    v.window = HWND();
    v.dc = nullptr;
    DestroyWindow(window);
  }
  static std::vector<uint8_t> Pixels(HDC dc) {
    int32_t w = 0, h = 0, stride = 0;
    const uint8_t* p = gxGetDCImage(dc, &w, &h, &stride);
    return std::vector<uint8_t>(p, p + static_cast<size_t>(stride) * h);
  }
  // Runs a step, then paints again what it invalidated; the number of
  // invalidations.
  size_t Do(const std::function<void()>& step) {
    gxTraceCapture(true);
    step();
    const std::vector<std::string> lines = gxTraceLines();
    gxTraceCapture(false);
    size_t invalidated = 0;
    for (const std::string& l : lines) {
      if (l.rfind("invalidate ", 0) != 0) continue;
      ++invalidated;
      RECT r{0, 0, kW, kH};
      if (l.rfind("invalidate all", 0) != 0 &&
          std::sscanf(l.c_str(), "invalidate %d,%d,%d,%d", &r.left, &r.top, &r.right, &r.bottom) != 4)
        continue;
      gxSaveDC(v.dc);
      // Device pixels: the steps leave the context set up for a page.
      gxRotateDC(v.dc, 0, 0, 0, nullptr);
      gxSetMapMode(v.dc, GX_MM_TEXT);
      gxSetWindowOrg(v.dc, 0, 0, nullptr);
      gxSetViewportOrg(v.dc, 0, 0, nullptr);
      gxIntersectClipRect(v.dc, r.left, r.top, r.right, r.bottom);
      // The window's background first, as a fresh context has it (the
      // paint of a label leaves the area around its page alone).
      HBRUSH white = gxCreateSolidBrush(painttest::kWhite);
      gxFillRect(v.dc, &r, white);
      viewOnPaint(page.d, &v);
      gxRestoreDC(v.dc, -1);
    }
    return invalidated;
  }
  // The view's pixels against a full repaint of the view as it stands.
  ::testing::AssertionResult MatchesRepaint() {
    HDC fresh = gxGetDIBDC(kW, kH);
    v.dc = fresh;
    viewOnPaint(page.d, &v);
    v.dc = page.dc;
    const std::vector<uint8_t> want = Pixels(fresh), have = Pixels(page.dc);
    gxDeleteDC(fresh);
    if (want.size() != have.size()) return ::testing::AssertionFailure() << "image sizes differ";
    size_t differ = 0;
    int32_t w = 0, h = 0, stride = 0;
    gxGetDCImage(page.dc, &w, &h, &stride);
    RECT box{kW, kH, -1, -1};
    for (size_t i = 0; i < want.size(); ++i) {
      if (want[i] == have[i]) continue;
      ++differ;
      const int32_t y = static_cast<int32_t>(i / stride), x = static_cast<int32_t>(i % stride) / 4;
      box = RECT{std::min<int32_t>(box.left, x), std::min<int32_t>(box.top, y), std::max<int32_t>(box.right, x),
                 std::max<int32_t>(box.bottom, y)};
    }
    if (differ && getenv("CELLDUMP")) {
      for (int32_t y = box.top; y <= box.bottom; ++y) {
        std::string line;
        for (int32_t x = box.left; x <= box.right; ++x) {
          const size_t i = static_cast<size_t>(y) * stride + x * 4;
          line += want[i] != have[i] ? (have[i] < 128 ? '#' : 'o') : (have[i] < 128 ? '+' : '.');
        }
        std::fprintf(stderr, "%s\n", line.c_str());
      }
    }
    if (differ)
      return ::testing::AssertionFailure() << differ << " bytes differ from a repaint, within " << box.left << ","
                                           << box.top << " - " << box.right << "," << box.bottom;
    return ::testing::AssertionSuccess();
  }
  void Key(int32_t key, bool shift) {
    txtTableKey(page.d, &v, table, key | (shift ? TBL_KEY_SHIFT : 0));
  }
  // A drag step at a point of the page: out of the anchor cell's text the
  // range starts, then follows the point.
  void DragTo(int32_t x, int32_t y) {
    if (v.selectionMode != TBL_SELMODE_CELLS) {
      RECT box{};
      const TABLEGRIDSTR* g = table->grid;
      const TABLECELLSTR& cell = g->rowArray[v.cellRows].firstCell[v.cellColumns];
      box = RECT{cell.x, g->rowArray[v.cellRows].top, cell.x + cell.width,
                 g->rowArray[v.cellRows].top + g->rowArray[v.cellRows].height};
      if (x >= box.left && x < box.right && y >= box.top && y < box.bottom) return;
      txtTextToCellSelection(page.d, &v, table, x, y);
    }
    txtExtendCellSelection(page.d, &v, table, x, y, 0);
  }
  std::vector<uint8_t> Now() const { return Pixels(page.dc); }
};

TEST(CellInversion, RangeStepsInvertWhatChangedAsARepaintWould) {
  struct Step {
    const char* what;
    std::function<void(CellView&)> run;
    bool rangeOnly;  // nothing is invalidated, yet the window changes
    int32_t mode, endRow, endColumn;
  };
  const auto key = [](int32_t k, bool shift) { return [=](CellView& c) { c.Key(k, shift); }; };
  const auto drag = [](int32_t x, int32_t y) { return [=](CellView& c) { c.DragTo(x, y); }; };
  const std::vector<Step> steps = {
      {"a drag out of the cell past the second column's middle", drag(1200 + 400, 1300), true, 2, 0, 1},
      {"Shift+Down", key(TXTVK_DOWN, true), true, 2, 1, 1},
      {"Shift+Right", key(TXTVK_RIGHT, true), true, 2, 1, 2},
      {"Shift+Left shrinks it", key(TXTVK_LEFT, true), true, 2, 1, 1},
      {"Shift+Up", key(TXTVK_UP, true), true, 2, 0, 1},
      {"Shift+Left back to one cell", key(TXTVK_LEFT, true), true, 2, 0, 0},
      {"Shift+Right from one cell returns to the caret", key(TXTVK_RIGHT, true), true, 0, 0, 0},
      {"a drag into the last row", drag(1200 + 400, 1200 + 720 + 300), true, 2, 2, 1},
      {"left, over the anchor column", drag(700, 1200 + 720 + 300), true, 2, 2, 0},
      {"the whole table", [](CellView& c) { txtSelectTable(&c.v); }, true, 2, 2, 2},
      {"Shift+Up in the whole table", key(TXTVK_UP, true), true, 2, 1, 2},
      {"a scroll down", [](CellView& c) { viewVScroll(&c.v, VIEWSB_LINE_DOWN, 0, 0); }, false, 2, 1, 2},
      {"Shift+Left after the scroll", key(TXTVK_LEFT, true), true, 2, 1, 1},
      {"a key without Shift collapses to a caret", key(TXTVK_RIGHT, false), true, 0, 0, 0},
      {"dragged into the second column's left quarter: the anchor cell alone", drag(1200 + 100, 1300), true, 2, 0, 0},
      {"past its middle: two cells", drag(1200 + 400, 1300), true, 2, 0, 1},
      {"back in the anchor cell: its text selection (a caret) again", drag(700, 1300), true, 1, 0, 0},
  };
  CellView c;
  ASSERT_EQ(c.v.selectionMode, 0);
  ASSERT_TRUE(c.MatchesRepaint());
  for (const Step& s : steps) {
    const std::vector<uint8_t> before = c.Now();
    const size_t invalidated = c.Do([&] { s.run(c); });
    EXPECT_EQ(c.v.selectionMode, s.mode) << s.what;
    EXPECT_EQ(c.v.cellEndRow, s.endRow) << s.what;
    EXPECT_EQ(c.v.cellEndColumn, s.endColumn) << s.what;
    if (s.rangeOnly) {
      EXPECT_EQ(invalidated, 0u) << s.what;
      EXPECT_NE(c.Now(), before) << s.what;
    }
    EXPECT_TRUE(c.MatchesRepaint()) << s.what;
  }
}

// Hidden and shown again, the range is taken off and drawn back; the
// difference of two ranges is the cells in one of them only.
TEST(CellInversion, HidingAndChangingTheRangeOnTheContext) {
  CellView c;
  c.DragTo(700, 1200 + 360 + 100);
  ASSERT_EQ(c.v.selectionMode, TBL_SELMODE_CELLS);
  const std::vector<uint8_t> shown = c.Now();
  c.v.selectionShown = 0;
  txtInvertCellSelection(&c.v);
  EXPECT_TRUE(c.MatchesRepaint());
  c.v.selectionShown = 1;
  txtInvertCellSelection(&c.v);
  EXPECT_EQ(c.Now(), shown);
  // The end from (1,0) to (2,2) and back again leaves the window as it was.
  txtInvertSelectionChange(&c.v, c.table->grid, 2, 2, 0, 0, 1, 0);
  EXPECT_NE(c.Now(), shown);
  txtInvertSelectionChange(&c.v, c.table->grid, 1, 0, 0, 0, 2, 2);
  EXPECT_EQ(c.Now(), shown);
}

}  // namespace

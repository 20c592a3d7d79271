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
#include "text/tableinsert.h"
#include "text/tablekeys.h"
#include "text/tablelayout.h"
#include "text/textcaret.h"
#include "text/textedit.h"
#include "text/textenter.h"

namespace {

using painttest::Page;

// A page of 4800 x 9000 units at 100 % on a 96 dpi view (12.5 units a
// pixel; the window shows 6500 units of it), with a free table of three
// rows of 600 x 360 cells at (600, 1200) whose cells draw single black
// lines of 24, so that inverted lines show too.
struct CellView {
  static constexpr int32_t kW = 400, kH = 520;
  Page page;
  HWND window{};
  VIEWSTR& v = page.view;
  TABLEOBJSTR* table = nullptr;

  explicit CellView(const std::string& fixture = "pages 4800 9000 600\npara : a\n") : page(fixture) {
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

namespace {

// A text range selected in a cell with the keys is drawn on the window as
// a repaint draws it, and a repaint in between does not turn the next
// change of the range into a wrong highlight.
TEST(CellInversion, TextRangeInACellShowsAsARepaintWould) {
  CellView c;
  std::string out;
  ASSERT_EQ(txtRunEditScript(&c.v, "key home\n", &out), 1) << out;
  ASSERT_TRUE(c.MatchesRepaint());
  const std::vector<uint8_t> caret = c.Now();
  struct Step {
    const char* what;
    const char* keys;
  };
  const Step steps[] = {
      {"Shift+End selects the cell's text", "key shift+end\n"},
      {"Shift+Left shrinks it", "key shift+left\n"},
      {"a range run backwards", "key end\nkey shift+home\n"},
  };
  for (const Step& s : steps) {
    c.Do([&] { ASSERT_EQ(txtRunEditScript(&c.v, s.keys, &out), 1) << out; });
    EXPECT_EQ(c.v.selectionMode, 1) << s.what;
    EXPECT_NE(c.Now(), caret) << s.what;
    EXPECT_TRUE(c.MatchesRepaint()) << s.what;
    // The window painted again as it stands, then the range changed back
    // and forth: still what a repaint shows.
    c.Do([&] { InvalidateRect(c.window, nullptr, 0); });
    c.Do([&] { ASSERT_EQ(txtRunEditScript(&c.v, "key shift+right\nkey shift+left\n", &out), 1) << out; });
    EXPECT_TRUE(c.MatchesRepaint()) << s.what << ", after a repaint";
  }
}

}  // namespace

namespace {

// The rows of a table inline in a frame's story stand on the page of the
// story's layout entry that holds them, which need not be the entry's own
// index: here the second of two linked frames on page 0 holds the table.
// Inverting the range for that page (the page paint) draws what inverting
// it wherever it is shown (the keys) draws.
TEST(CellInversion, RowsInALinkedFramesSecondEntryAreInvertedOnTheirPage) {
  CellView c;
  LAYOUTENTRYSTR entries[2]{};
  for (LAYOUTENTRYSTR& e : entries) {
    e.number = 0;  // both frames on page 0
    e.right = e.width = 4800;
    e.bottom = 9000;
  }
  TEXTSTORESTR holder{};
  holder.layout = entries;
  holder.entryCount = 2;
  holder.document = c.page.d;
  holder.flags = TS_KIND_FRAME;
  for (int32_t r = 0; r < c.table->grid->rows; ++r) c.table->grid->rowArray[r].layoutEntry = 1;
  c.table->flags |= OF_INLINE;
  c.table->holdingStore = &holder;
  const std::vector<uint8_t> before = c.Now();
  txtInvertCells(c.v.dc, &c.v, c.table->grid, 0, 0, 1, 1, -1);
  const std::vector<uint8_t> shown = c.Now();
  ASSERT_TRUE(shown != before) << "the range is drawn where the view shows it";
  txtInvertCells(c.v.dc, &c.v, c.table->grid, 0, 0, 1, 1, -1);
  ASSERT_TRUE(c.Now() == before);
  gxSaveDC(c.v.dc);
  txtInvertCells(c.v.dc, &c.v, c.table->grid, 0, 0, 1, 1, 0);
  gxRestoreDC(c.v.dc, -1);
  EXPECT_TRUE(c.Now() == shown) << "the page paint of page 0 draws it alike";
  c.table->flags &= ~OF_INLINE;
  c.table->holdingStore = nullptr;
  for (int32_t r = 0; r < c.table->grid->rows; ++r) c.table->grid->rowArray[r].layoutEntry = 0;
}

}  // namespace

namespace {

// A range whose rows stand on two pages (a table running over a page
// break) is inverted on both by the page paints, as the keys invert it on
// every page the window shows.
TEST(CellInversion, ARangeOverAPageBreakIsPaintedOnBothPages) {
  std::string text = "pages 4800 9000 600\n";
  for (int32_t i = 0; i < 200; ++i) text += "para : line\n";
  CellView c(text);
  DOCUMENTSTR* d = c.page.d;
  ASSERT_GE(d->pageCount, 2);
  ASSERT_GE(d->mainText->entryCount, 2);
  // Rows 0 and 1 at the foot of page 0, row 2 at the head of page 1.
  TABLEGRIDSTR* g = c.table->grid;
  for (int32_t r = 0; r < 3; ++r) {
    g->rowArray[r].top = static_cast<int16_t>(r < 2 ? 7800 + 360 * r : 600);
    g->rowArray[r].layoutEntry = static_cast<int16_t>(r < 2 ? 0 : 1);
  }
  // The view shows the end of page 0 and the start of page 1.
  c.v.scrollY = 7000;
  c.Do([&] { InvalidateRect(c.window, nullptr, 0); });
  ASSERT_TRUE(c.MatchesRepaint());
  const std::vector<uint8_t> before = c.Now();
  c.Do([&] {
    const TXTCELLSELSTATE was = txtBeginCellSelectionChange(&c.v);
    c.v.selectionMode = TBL_SELMODE_CELLS;
    c.v.cellEndRow = 2;
    c.v.cellEndColumn = 1;
    txtEndCellSelectionChange(&c.v, was);
  });
  EXPECT_TRUE(c.Now() != before);
  EXPECT_TRUE(c.MatchesRepaint());
}

}  // namespace

namespace {

// A table inline in the first of two newspaper columns, made wider than
// the column: each row is drawn and its cells inverted only inside the
// stretch of the line that shows it, so neither the lines nor the range
// reach into the gap or the next column, and the window with the range
// inverted on it shows what a repaint shows.
TEST(CellInversion, AnInlineTableInANewspaperColumnKeepsToItsColumn) {
  constexpr int32_t kW = 400, kH = 520;
  // Columns of 1,600 units from 600 and from 2,600; the gap between them.
  Page page("pages 4800 9000 600\nsection S 2 400\npara section=S : a\npara section=S : b\n");
  static const bool registered = [] {
    GXWNDCLASS c{0, DefWindowProc, 0, nullptr, u"ColumnTableView"};
    return gxRegisterClass(&c) != 0 || gxClassExists(u"ColumnTableView");
  }();
  ASSERT_TRUE(registered);
  RECT wr{0, 0, kW, kH};
  HWND window = gxCreateWindow(u"ColumnTableView", u"view", 0, &wr, HWND(), 0, nullptr, nullptr);
  gxDeleteDC(page.dc);
  page.dc = gxGetDIBDC(kW, kH);
  DOCUMENTSTR* d = page.d;
  VIEWSTR& v = page.view;
  struct Closing {
    Page& page;
    HWND window;
    ~Closing() {
      gxClearUndo(nullptr);
      page.d->firstView = nullptr;
      page.view.window = HWND();
      page.view.dc = nullptr;
      DestroyWindow(window);
    }
  } closing{page, window};
  auto* boxes = static_cast<CELLBORDERSTR*>(vpAlloc(d->pools[0], 2 * sizeof(CELLBORDERSTR)));
  boxes[0] = boxes[1] = CELLBORDERSTR{};
  for (BORDERLINESTR& l : boxes[1].sides) l = BORDERLINESTR{1, 0, {24, 0, 0}};
  d->cellBorders.entries = boxes;
  d->cellBorders.count = 2;
  v.window = window;
  v.dc = page.dc;
  v.zoom = 1200;
  v.toolMode = TBL_TOOL_TEXT;
  v.caretAllowed = 1;
  v.selectionShown = 1;
  v.currentPage = 0;
  v.layout = 0;
  v.textValues[TXTV_INSERT_FORMAT] = -1;
  d->firstView = &v;
  d->cellExtent[0] = 4800;
  d->cellExtent[1] = 9000;
  ASSERT_EQ(txtActivateStore(page.store, &v), 1);
  txtLocateEndInLine(page.store, &v, SELEND_CARET);
  v.selEnds[SELEND_ANCHOR] = v.selEnds[SELEND_CARET];
  OBJECTSTR* table = txtInsertInlineTable(page.store, &v, nullptr, 2, 2);
  ASSERT_NE(table, nullptr);
  TABLEGRIDSTR* g = static_cast<TABLEOBJSTR*>(table)->grid;
  for (int32_t i = 0; i < g->cells; ++i) g->cellArray[i].border = 1;
  // Wider than its column: 3,000 units from the column's left.
  table->width = 3000 + table->marginLeft + table->marginRight;
  ASSERT_EQ(txtRelayoutTable(d, table, -1), 1);
  txtFormatStoreFully(page.store, &v, 0);
  ASSERT_GE(g->rows, 2);
  const TABLEROWSTR& r0 = g->rowArray[0];
  const TABLEROWSTR& r1 = g->rowArray[1];
  ASSERT_EQ(r1.left, r0.left) << "both rows in the first column";
  ASSERT_GT(r0.firstCell[1].x + r0.firstCell[1].width, 2600) << "the table reaches into the second column";
  // Device pixels of design points of page 0.
  auto device = [&](int32_t x, int32_t y) {
    POINT p{x, y};
    gxSaveDC(v.dc);
    EXPECT_EQ(viewSetupPageDC(page.store, &v, 0, v.dc), 1);
    gxLPtoDP(v.dc, &p, 1);
    gxRestoreDC(v.dc, -1);
    return p;
  };
  auto at = [&](int32_t x, int32_t y) {
    const POINT p = device(x, y);
    return gxGetPixel(v.dc, p.x, p.y);
  };
  viewOnPaint(d, &v);
  // Points in the row bands: inside the column, in the gap, in the next
  // column; on the top line, and half way down each row.
  const int32_t inside = 1200, gap = 2400, next = 2700;
  const int32_t line0 = r0.top + 12, middle0 = r0.top + r0.height / 2, middle1 = r1.top + r1.height / 2;
  ASSERT_LT(next, r0.firstCell[1].x + r0.firstCell[1].width - 100);
  struct Case {
    int32_t x, y;
    COLORREF drawn, inverted;
    const char* what;
  } cases[] = {
      {inside, line0, painttest::kBlack, painttest::kWhite, "the top line inside the column"},
      {gap, line0, painttest::kWhite, painttest::kWhite, "the top line over the gap"},
      {next, line0, painttest::kWhite, painttest::kWhite, "the top line over the next column"},
      {inside, middle0, painttest::kWhite, painttest::kBlack, "row 0 inside the column"},
      {gap, middle0, painttest::kWhite, painttest::kWhite, "row 0 over the gap"},
      {next, middle1, painttest::kWhite, painttest::kWhite, "row 1 over the next column"},
  };
  for (const Case& c : cases) EXPECT_EQ(at(c.x, c.y), c.drawn) << "drawn: " << c.what;
  // The whole table as a cell range, inverted on the window.
  v.selectionMode = TBL_SELMODE_CELLS;
  v.cellGrid = g;
  v.cellRows = v.cellColumns = 0;
  v.cellEndRow = 1;
  v.cellEndColumn = 1;
  txtInvertCellSelection(&v);
  for (const Case& c : cases) EXPECT_EQ(at(c.x, c.y), c.inverted) << "inverted: " << c.what;
  const std::vector<uint8_t> shown = CellView::Pixels(v.dc);
  HDC fresh = gxGetDIBDC(kW, kH);
  v.dc = fresh;
  viewOnPaint(d, &v);
  v.dc = page.dc;
  EXPECT_TRUE(CellView::Pixels(fresh) == shown) << "a repaint shows the range as the window does";
  gxDeleteDC(fresh);
}

}  // namespace

// Zoom and scrolling of the sample project's board, through window
// messages: a rectangle dragged with the zoom tool fills the view from its
// top-left corner, and the view frame's scroll bars show the limits the
// current label gives (none while the label fits, the label's span when it
// does not, the whole sheet in sheet view), following zoom, view mode and
// size changes; a thumb moved on the vertical bar moves the view. The
// horizontal ruler's zero point stays over the page's left edge as the
// zoom changes. Whole Page (and Fit to Window in sheet view) and Page
// Width fit the page in view or the first page's width less its margins,
// and the view remembers which fit it shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "canvas/objects.h"
#include "canvas/objselect.h"
#include "canvas/objtrack.h"
#include "canvas/paint.h"
#include "canvas/ruler.h"
#include "canvas/viewscroll.h"
#include "designs/designs.h"
#include "designs/editingtarget.h"
#include "doc/document.h"
#include "doc/fmttables.h"
#include "doc/pages.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "gxwin/gdi.h"
#include "gxwin/gxwin.h"
#include "gxwin/scrollbar.h"
#include "kvtest.h"
#include "stocks/layoutgeom.h"
#include "windows/docrec.h"
#include "windows/tests/fitrule.h"
#include "windows/tests/shellboard.h"

namespace {

LPARAM Point(POINT p) { return MAKELPARAM(static_cast<uint16_t>(p.x), static_cast<uint16_t>(p.y)); }

struct Bar {
  int32_t minimum = -1, maximum = -1, page = -1, position = -1;
};

Bar BarOf(HWND window, int32_t which) {
  Bar b;
  EXPECT_TRUE(gxGetScrollRange(window, which, &b.minimum, &b.maximum, &b.page));
  b.position = gxGetScrollPos(window, which);
  return b;
}

class BoardScroll : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = kvtest::NewTempDir("boardscroll");
    path_ = dir_ + "/summer.kvd";
    ASSERT_TRUE(kvtest::WriteFile(path_, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
    ASSERT_TRUE(kvtest::OpenShellBoard(path_, u"KVBOARDSCROLLTEST", &tree_));
    frame_ = GetParent(tree_.window);
    ASSERT_TRUE(frame_);
  }
  void TearDown() override {
    if (tree_.board) kvtest::CloseShellBoard(&tree_);
  }
  void Command(uint32_t id) { SendMessage(tree_.window, WM_COMMAND, MAKEWPARAM(id, 0), 0); }
  int32_t UnitsOf(int32_t pixels) const { return pixels * tree_.view->zoom / GX_SCREEN_DPI; }
  RECT Client() const {
    RECT r{};
    GetClientRect(tree_.window, &r);
    return r;
  }
  // Zooms in (command 145) until the view shows 400 %.
  void ZoomTo400() {
    for (int32_t i = 0; i < 8 && tree_.view->zoom != 300; ++i) Command(145);
    ASSERT_EQ(tree_.view->zoom, 300);
  }

  std::string dir_, path_;
  kvtest::ShellBoard tree_;
  HWND frame_;
};

TEST_F(BoardScroll, TheZoomToolsRectangleFillsTheViewFromItsTopLeftCorner) {
  VIEWSTR* view = tree_.view;
  const POINT from = tree_.At(20, 20), to = tree_.At(45, 35);
  Command(487);  // the zoom tool
  const POINT a = tree_.Device(from), b = tree_.Device(to);
  SendMessage(tree_.window, WM_LBUTTONDOWN, 1, Point(a));
  for (int32_t step = 1; step <= 4; ++step)
    SendMessage(tree_.window, WM_MOUSEMOVE, 1,
                Point(POINT{a.x + (b.x - a.x) * step / 4, a.y + (b.y - a.y) * step / 4}));
  SendMessage(tree_.window, WM_LBUTTONUP, 0, Point(b));
  EXPECT_NE(view->toolMode, 9) << "the zoom tool is never kept";

  // The rectangle the drag left, on the design's page.
  const DRAGSTATESTR* g = viewDragState();
  const int32_t w = g->dragRect[2] - g->dragRect[0], h = g->dragRect[3] - g->dragRect[1];
  ASSERT_GT(w, 0);
  ASSERT_GT(h, 0);
  ASSERT_EQ(g->page, tree_.page);
  // The zoom the fit rule gives it on the board.
  EXPECT_EQ(view->zoom, kvtest::FitRuleZoomOn(tree_.board, view, w, h));
  // Its top-left corner is at the view's top-left corner.
  const POINT corner = tree_.Device(POINT{g->dragRect[0], g->dragRect[1]});
  EXPECT_NEAR(corner.x, 0, 1);
  EXPECT_NEAR(corner.y, 0, 1);
  EXPECT_EQ(gxGetScrollPos(frame_, SB_HORZ), view->scrollX);
}

// The cell's object selected while the view shows another part of the
// label is brought into the window (the least move that shows it) when the
// view moves to the cell; the text tool's check, which runs after every
// message, selects it where the view stands, so a scroll the user made is
// not undone; an object already in view leaves the view where it is.
TEST_F(BoardScroll, TheCellsObjectIsBroughtIntoTheWindowWhenTheViewMovesToTheCell) {
  VIEWSTR* view = tree_.view;
  DOCUMENTSTR* d = view->document;
  // A small window at 400 %: the label is far larger than the window.
  MoveWindow(tree_.board, 0, 0, 320, 260, 1);
  SendMessage(tree_.board, WM_SIZE, 0, MAKELPARAM(320, 260));
  ZoomTo400();
  ASSERT_EQ(view->editStore, d->mainText);
  ASSERT_EQ(mfSelectDesignCell(tree_.set, view, 1, 1), 1);
  const OBJECTSTR* chosen = view->currentObject;
  ASSERT_TRUE(chosen);
  // Some of the object in the window, by the view's scale.
  auto shown = [&] {
    RECT r{};
    objGetRect(chosen, &r, 0);
    const POINT a = tree_.Device(POINT{r.left, r.top}), b = tree_.Device(POINT{r.right, r.bottom});
    const RECT client = Client();
    return a.x < client.right && b.x > client.left && a.y < client.bottom && b.y > client.top;
  };
  // Away from it: to whichever end of the view's ranges leaves it out.
  auto away = [&] {
    for (int32_t end : {VIEWSB_BOTTOM, VIEWSB_TOP}) {
      viewVScroll(view, end, 0, 1);
      for (int32_t side : {VIEWSB_BOTTOM, VIEWSB_TOP}) {
        viewHScroll(d, view, side, 0);
        if (!shown()) return true;
      }
    }
    return false;
  };
  struct Case {
    const char* what;
    int32_t bring;
    bool moves;
  } cases[] = {
      {"the view moves to the cell", 1, true},
      {"the text tool's check", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(away()) << "the object is in view at every end";
    viewSelectObject(view, nullptr, 0);
    const int32_t x = view->scrollX, y = view->scrollY;
    ASSERT_EQ(mfSelectDesignCell(tree_.set, view, c.bring, c.bring), 1);
    EXPECT_EQ(view->currentObject, chosen);
    EXPECT_EQ(view->scrollX != x || view->scrollY != y, c.moves);
    EXPECT_EQ(shown(), c.moves);
  }
  // Already in view: the view stays where it is.
  ASSERT_EQ(mfSelectDesignCell(tree_.set, view, 1, 1), 1);
  ASSERT_TRUE(shown());
  const int32_t x = view->scrollX, y = view->scrollY;
  viewSelectObject(view, nullptr, 0);
  ASSERT_EQ(mfSelectDesignCell(tree_.set, view, 1, 1), 1);
  EXPECT_EQ(view->scrollX, x);
  EXPECT_EQ(view->scrollY, y);
}

TEST_F(BoardScroll, TheHorizontalRulersZeroStaysOverThePagesLeftEdgeThroughZoomChanges) {
  VIEWSTR* view = tree_.view;
  ASSERT_TRUE(view->horizontalRuler);
  const TEXTSTORESTR* main = view->document->mainText;
  ASSERT_TRUE(main && main->layout && tree_.page < main->entryCount);
  // Outside the text tools the zero point is the left of the page's area.
  const int32_t left = main->layout[tree_.page].left;
  auto zero = [&] {
    RULERSTATE s{};
    EXPECT_EQ(rulerGetState(view->horizontalRuler, &s), 1);
    return s.origin - s.originShift;
  };
  auto zoomTool = [&] {
    Command(487);
    const POINT a = tree_.Device(tree_.At(55, 40)), b = tree_.Device(tree_.At(80, 60));
    SendMessage(tree_.window, WM_LBUTTONDOWN, 1, Point(a));
    SendMessage(tree_.window, WM_MOUSEMOVE, 1, Point(b));
    SendMessage(tree_.window, WM_LBUTTONUP, 0, Point(b));
  };
  const struct {
    const char* what;
    std::function<void()> act;
  } steps[] = {
      {"zoom in", [&] { Command(145); }},
      {"100 %", [&] { Command(480); }},
      {"the zoom tool's rectangle", zoomTool},
      {"zoom out", [&] { Command(146); }},
  };
  for (const auto& step : steps) {
    const int32_t zoom = view->zoom;
    step.act();
    EXPECT_NE(view->zoom, zoom) << step.what;
    EXPECT_NEAR(zero(), tree_.Device(POINT{left, 0}).x, 1) << step.what;
  }
}

TEST_F(BoardScroll, TheScrollBarsShowTheLimitsAndFollowZoomModeAndSize) {
  VIEWSTR* view = tree_.view;
  ASSERT_EQ(tree_.set->viewMode, 2) << "the project opens in label view";
  Command(143);  // fit the label
  // A label that fits has no bars.
  for (int32_t which : {SB_HORZ, SB_VERT}) {
    const Bar fits = BarOf(frame_, which);
    EXPECT_EQ(fits.minimum, 0) << which;
    EXPECT_EQ(fits.maximum, 0) << which;
    EXPECT_EQ(fits.page, 0) << which;
  }

  // At 400 % the label is larger than the window: the bars span the label
  // and its margin, a page the window's size.
  ZoomTo400();
  const int32_t* limits = view->scrollState;
  const int32_t pixel = UnitsOf(1) + 1;
  auto checkLabelBars = [&](const char* when) {
    const RECT c = Client();
    const Bar hb = BarOf(frame_, SB_HORZ);
    EXPECT_EQ(hb.minimum, limits[0]) << when;
    EXPECT_NEAR(hb.maximum, limits[2] - UnitsOf(c.right), pixel) << when;
    EXPECT_EQ(hb.page, UnitsOf(c.right)) << when;
    EXPECT_EQ(hb.position, view->scrollX) << when;
    const Bar vb = BarOf(frame_, SB_VERT);
    const int32_t span = limits[3] - limits[1];
    EXPECT_NEAR(vb.page, int64_t{UnitsOf(c.bottom)} * 1000 / span, 2) << when;
    EXPECT_EQ(vb.maximum, 1000 - vb.page) << when;
    EXPECT_NEAR(vb.position, int64_t{view->scrollY - limits[1]} * 1000 / span, 2) << when;
  };
  checkLabelBars("at 400 %");

  // A smaller window: a smaller page.
  MoveWindow(tree_.board, 0, 0, 900, 700, 1);
  SendMessage(tree_.board, WM_SIZE, 0, MAKELPARAM(900, 700));
  checkLabelBars("after the resize");

  // Sheet view opens the limits: the bars cover the whole sheet.
  Command(137);
  ASSERT_EQ(tree_.set->viewMode, 1);
  const RECT c = Client();
  // The widest page format (its width is the high half of the second
  // measure).
  const DOCUMENTSTR* d = view->document;
  int32_t widest = 0;
  for (int32_t i = 0; i < d->pageFormats.count; ++i)
    widest = std::max<int32_t>(widest, static_cast<int16_t>(static_cast<uint32_t>(d->pageFormats.entries[i].measures[1]) >> 16));
  ASSERT_GT(widest, UnitsOf(c.right));
  const TEXTSTORESTR* main = d->mainText;
  const Bar hb = BarOf(frame_, SB_HORZ);
  EXPECT_EQ(hb.minimum, 0);
  EXPECT_NEAR(hb.maximum, widest - UnitsOf(c.right), pixel);
  EXPECT_EQ(hb.position, view->scrollX);

  // The vertical thumb moved to the middle takes the view half way down
  // the content.
  const int32_t last = d->pageCount - 1;
  const int64_t content = int64_t{d->pages[last].top} + main->layout[last].bottom + 2 * int64_t{d->pageSpacing};
  SendMessage(tree_.window, WM_VSCROLL, MAKEWPARAM(4, 500), 0);
  EXPECT_NEAR(view->scrollY, std::min<int64_t>(content / 2, content - UnitsOf(c.bottom)), 2 * pixel);
  EXPECT_NEAR(BarOf(frame_, SB_VERT).position, int64_t{view->scrollY} * 1000 / content, 2);
}

// The page's width and height, and its left and right margins, as the
// document keeps them.
WINPAGEDEF PageDef(const DOCUMENTSTR* d, int32_t page) {
  WINPAGEDEF def{};
  winPageFormatToDef(&d->pageFormats.entries[d->pages[page].pageFormat], &def);
  return def;
}

// Whole Page (481) fits the page in view, its width and height, with the
// page's top at the window's top; Page Width (482) fits the first page's
// width less its margins with its left margin at the window's left edge.
// Each leaves the view in its fit mode, which a later fixed zoom clears.
// Sheet view, started from 200 % with the view's top on each page in
// turn and just above the next one.
TEST_F(BoardScroll, WholePageAndPageWidthFitThePageInViewOrTheFirstPagesWidth) {
  VIEWSTR* view = tree_.view;
  const DOCUMENTSTR* d = view->document;
  Command(137);
  ASSERT_EQ(tree_.set->viewMode, 1);
  ASSERT_GE(d->pageCount, 2) << "the sample's sheet shows its designs' pages";
  struct Case {
    std::string what;
    int32_t startY;
    int32_t page;  // the page Whole Page fits
  };
  std::vector<Case> cases;
  for (int32_t p = 0; p < d->pageCount; ++p) {
    const std::string n = std::to_string(p);
    cases.push_back({"top on page " + n, d->pages[p].top, p});
    // A little into the page: the next page starts below the window (or
    // there is none), so this one is in view.
    cases.push_back({"inside page " + n, d->pages[p].top + 240, p});
    // The page starts a little below the window's top: it is the one.
    if (p > 0) cases.push_back({"just above page " + n, d->pages[p].top - 240, p});
  }
  // Whole Page (481), and Fit to Window (143) from a fixed zoom, which
  // fits the stock's sheet from the top of the page in view: neither goes
  // back to the first page.
  for (const uint32_t command : {481u, 143u})
    for (const Case& c : cases) {
      const std::string what = std::to_string(command) + ": " + c.what;
      // 200 %, kept by the block as a fixed zoom (so that Fit to Window
      // fits rather than freezing a fit).
      mfSetZoom(view->document, view, view->dc, 600);
      ASSERT_EQ(view->zoom, 600);
      viewScrollTo(view, 0, c.startY, 0);
      ASSERT_NEAR(view->scrollY, c.startY, UnitsOf(1) + 1) << what;
      if (c.page + 1 < d->pageCount && c.startY > d->pages[c.page].top) {
        ASSERT_GT(d->pages[c.page + 1].top, c.startY + UnitsOf(Client().bottom)) << what << ": a page is taller than the window";
      }

      Command(command);
      // Whole Page fits the page's own size, Fit to Window the stock's
      // sheet.
      const WINPAGEDEF page = PageDef(d, c.page);
      SIZE sheet{page.width, page.height};
      if (command == 143) {
        ASSERT_TRUE(stkLayoutPageSize(tree_.set, &sheet, 0x4, view->layout >= 0 ? view->layout : 0));
      }
      EXPECT_EQ(view->zoom, kvtest::FitRuleZoomOn(tree_.board, view, sheet.cx, sheet.cy)) << what;
      EXPECT_EQ(view->zoomMode, 1) << what;
      EXPECT_EQ(view->scrollX, 0) << what;
      EXPECT_NEAR(view->scrollY, d->pages[c.page].top, UnitsOf(1) + 1) << what;
    }

  // Page Width: the first page's width less its margins, whatever page
  // the view stood on.
  const WINPAGEDEF first = PageDef(d, 0);
  ASSERT_GT(first.width - first.left - first.right, 0);
  const int32_t widthZoom = kvtest::FitRuleZoomOn(tree_.board, view, first.width - first.left - first.right, 0);
  Command(483);
  viewScrollTo(view, 0, d->pages[d->pageCount - 1].top, 0);
  Command(482);
  EXPECT_EQ(view->zoom, widthZoom);
  EXPECT_EQ(view->zoomMode, 2);
  EXPECT_EQ(view->scrollX, first.left);

  // A fixed zoom ends the fit.
  Command(480);
  EXPECT_EQ(view->zoom, 1200);
  EXPECT_EQ(view->zoomMode, 0);
}

// A size change fits the view again by the fit the zoom commands left:
// Whole Page (481) and Page Width (482) fit the larger view as the
// command itself would; a fixed zoom (480) stays.
TEST_F(BoardScroll, ASizeChangeFitsTheViewAgainByItsFitMode) {
  VIEWSTR* view = tree_.view;
  Command(137);
  const struct {
    uint32_t command;
    int32_t mode;
    bool refits;
  } cases[] = {{481, 1, true}, {482, 2, true}, {480, 0, false}};
  // The view's window and its frame take the new size; the view hears of
  // it as its message handler does.
  auto size = [&](int32_t w, int32_t h) {
    MoveWindow(frame_, 0, 0, w, h, 1);
    MoveWindow(view->window, 0, 0, w, h, 1);
    winViewMessage(view->document, view, WM_SIZE, 0, MAKELPARAM(w, h));
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    size(800, 600);
    Command(c.command);
    ASSERT_EQ(view->zoomMode, c.mode);
    const int32_t before = view->zoom;
    size(1400, 1100);
    EXPECT_EQ(view->zoomMode, c.mode);
    if (!c.refits) {
      EXPECT_EQ(view->zoom, before);
      continue;
    }
    EXPECT_LT(view->zoom, before) << "the larger view shows the page larger";
    const int32_t fitted = view->zoom;
    Command(c.command);
    EXPECT_EQ(view->zoom, fitted) << "as the command fits at this size";
  }
}

}  // namespace

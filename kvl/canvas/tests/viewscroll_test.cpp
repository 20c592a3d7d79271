// Scrolling a design view: the scroll-bar codes at two zooms, the ranges
// of a short and a long document, home and end, a rectangle brought into
// view by whole steps, and the vertical ruler following the page at the
// window's top.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "canvas/ruler.h"
#include "canvas/viewscroll.h"
#include "doc/document.h"
#include "doc/pages.h"
#include "doc/view.h"
#include "gxwin/scrollbar.h"
#include "painttest.h"

namespace {

using painttest::Page;

std::string Pages(int32_t height, int32_t paragraphs) {
  std::string text = "pages 4800 " + std::to_string(height) + " 600\n";
  for (int32_t i = 0; i < paragraphs; ++i) text += "para : line\n";
  return text;
}

// A view window of 400 x 300 pixels in a frame that holds its scroll bars,
// with a vertical ruler.
struct ScrollView {
  Page page;
  HWND frame{}, window{}, vert{};
  ScrollView(const std::string& text, int32_t zoom) : page(text) {
    static const bool registered = [] {
      GXWNDCLASS c{0, DefWindowProc, 0, nullptr, u"ScrollTestWindow"};
      return gxRegisterClass(&c) != 0 || gxClassExists(u"ScrollTestWindow");
    }();
    EXPECT_TRUE(registered);
    rulerRegisterClasses(nullptr);
    const RECT fr{0, 0, 423, 325}, vr{23, 25, 423, 325};
    frame = gxCreateWindow(u"ScrollTestWindow", u"frame", 0, &fr, HWND(), 0, nullptr, nullptr);
    window = gxCreateWindow(u"ScrollTestWindow", u"view", WS_CHILD, &vr, frame, 0, nullptr, nullptr);
    page.view.window = window;
    page.view.zoom = zoom;
    page.view.optionFlags = VIEWF_VRULER;
    vert = rulerCreateVert(frame, window, &page.view);
    page.view.verticalRuler = vert;
    viewUpdateScrollBars(&page.view);
  }
  ~ScrollView() {
    page.view.verticalRuler = HWND();
    page.view.window = HWND();
    DestroyWindow(frame);
  }
  VIEWSTR* v() { return &page.view; }
  int64_t Content() const {
    const DOCUMENTSTR* d = page.d;
    const int32_t last = d->pageCount - 1;
    return int64_t{d->pages[last].top} + d->mainText->layout[last].bottom + 2 * int64_t{d->pageSpacing};
  }
};

TEST(ViewScroll, LineAndPageStepsWhateverTheZoom) {
  for (int32_t zoom : {1200, 600}) {
    SCOPED_TRACE(zoom);
    ScrollView s(Pages(9000, 200), zoom);
    ASSERT_GE(s.page.d->pageCount, 2);
    const int32_t clientHeight = 300 * zoom / 96, clientWidth = 400 * zoom / 96;
    // The horizontal bar runs to the widest page less the window.
    int32_t hMin = 0, hMax = 0, hPage = 0;
    ASSERT_TRUE(gxGetScrollRange(s.frame, SB_HORZ, &hMin, &hMax, &hPage));
    EXPECT_EQ(hPage, clientWidth);
    const int32_t limit = hMax;
    struct Step {
      int32_t horizontal, code, value;
      int32_t x, y;  // expected afterwards
    } steps[] = {
        {0, VIEWSB_LINE_DOWN, 0, 0, 200},
        {0, VIEWSB_LINE_DOWN, 0, 0, 400},
        {0, VIEWSB_LINE_UP, 0, 0, 200},
        {0, VIEWSB_PAGE_DOWN, 0, 0, 200 + clientHeight},
        {0, VIEWSB_RELATIVE, -100, 0, 100 + clientHeight},
        // A line to the right is an inch.
        {1, VIEWSB_LINE_DOWN, 0, std::min(1200, limit), 100 + clientHeight},
        {1, VIEWSB_LINE_UP, 0, 0, 100 + clientHeight},
        // A page to the right stops at the page's right edge.
        {1, VIEWSB_PAGE_DOWN, 0, std::min(clientWidth, limit), 100 + clientHeight},
    };
    ASSERT_GT(limit, 1200);
    for (const Step& st : steps) {
      if (st.horizontal) viewHScroll(s.page.d, s.v(), st.code, st.value);
      else viewVScroll(s.v(), st.code, st.value, 0);
      EXPECT_EQ(s.v()->scrollX, st.x) << st.horizontal << " " << st.code;
      EXPECT_EQ(s.v()->scrollY, st.y) << st.horizontal << " " << st.code;
    }
    // The vertical ruler follows the page at the window's top.
    RULERSTATE r{};
    ASSERT_TRUE(rulerGetState(s.vert, &r));
    const int32_t top = viewTopPageIndex(s.v());
    EXPECT_EQ(r.topPage, top);
    EXPECT_EQ(r.origin, s.page.d->pages[top].top - s.v()->scrollY);
    EXPECT_EQ(r.pageHeight, s.page.d->mainText->layout[top].bottom);
    // Home and end.
    viewScrollEnd(s.v());
    EXPECT_EQ(s.v()->scrollY, s.Content() - clientHeight);
    EXPECT_EQ(viewVScroll(s.v(), VIEWSB_LINE_DOWN, 0, 0), 0);  // nothing below the end
    viewScrollHome(s.v());
    EXPECT_EQ(s.v()->scrollX, 0);
    EXPECT_EQ(s.v()->scrollY, s.page.d->pageSpacing);
    // The thumb counts thousandths of the content.
    viewVScroll(s.v(), 4, 500, 0);
    EXPECT_EQ(s.v()->scrollY, s.Content() * 500 / 1000);
  }
}

// A document shorter than the window has a vertical page of 1000 and the
// range 0 to 0, and does not move.
// On a screen of scale 2 a view at 100 % shows the design at its real size:
// an inch of it (1,200 units) takes 192 of the screen's pixels, so the same
// window holds half as much of it across and down.
TEST(ViewScroll, TheViewTakesTheWindowsResolutionOnAScaledScreen) {
  for (int32_t scale : {1, 2}) {
    SCOPED_TRACE(scale);
    gxSetScreenScale(scale);
    {
      ScrollView s(Pages(9000, 200), 1200);
      int32_t min = 0, max = 0, page = 0;
      ASSERT_TRUE(gxGetScrollRange(s.frame, SB_HORZ, &min, &max, &page));
      EXPECT_EQ(page, 400 * 1200 / (96 * scale));
      EXPECT_EQ(viewClientHeightUnits(s.v()), 300 * 1200 / (96 * scale));
    }
    gxSetScreenScale(1);
  }
}

TEST(ViewScroll, AShortDocumentGetsTheWholeBar) {
  ScrollView s(Pages(2000, 1), 1200);
  int32_t minimum = -1, maximum = -1, page = -1;
  ASSERT_TRUE(gxGetScrollRange(s.frame, SB_VERT, &minimum, &maximum, &page));
  EXPECT_EQ(minimum, 0);
  EXPECT_EQ(maximum, 0);
  EXPECT_EQ(page, 1000);
  EXPECT_EQ(viewVScroll(s.v(), VIEWSB_LINE_DOWN, 0, 0), 0);
  EXPECT_EQ(s.v()->scrollY, 0);
}

// The bars are set for every document but a template preview, whose
// window has no bars of its own: its bars keep no range, however its
// ranges are recomputed or it scrolls.
TEST(ViewScroll, ATemplatePreviewsWindowGetsNoBars) {
  const struct {
    uint16_t kind;
    bool bars;
  } cases[] = {{DOCKIND_LABEL, true}, {DOCKIND_DEFAULT, true}, {DOCKIND_TEMPLATE_PREVIEW, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    ScrollView s(Pages(9000, 200), 1200);
    // A fresh frame for the kind: the fixture set the bars once already.
    DestroyWindow(s.frame);
    const RECT fr{0, 0, 423, 325}, vr{23, 25, 423, 325};
    s.frame = gxCreateWindow(u"ScrollTestWindow", u"frame", 0, &fr, HWND(), 0, nullptr, nullptr);
    s.window = gxCreateWindow(u"ScrollTestWindow", u"view", WS_CHILD, &vr, s.frame, 0, nullptr, nullptr);
    s.page.view.window = s.window;
    s.page.view.verticalRuler = HWND();
    s.page.d->documentKind = c.kind;
    viewUpdateScrollBars(s.v());
    viewScrollTo(s.v(), 0, 2400, 0);
    int32_t minimum = 0, maximum = 0, page = 0;
    EXPECT_EQ(gxGetScrollRange(s.frame, SB_VERT, &minimum, &maximum, &page) != 0, c.bars);
    EXPECT_EQ(gxGetScrollRange(s.frame, SB_HORZ, &minimum, &maximum, &page) != 0, c.bars);
    EXPECT_EQ(gxGetScrollPos(s.frame, SB_VERT) != 0, c.bars) << "the thumb follows the scroll";
  }
}

// A rectangle one unit left of the window brings the view left by one
// whole step: 300 units' worth of pixels rounded up to 8 pixels.
TEST(ViewScroll, ARectangleLeftOfTheWindowScrollsByWholeSteps) {
  struct Case {
    int32_t zoom, from, left;
    int32_t expected;
  } cases[] = {
      {600, 1200, 1199, 1200 - 300},   // 48 pixels: 300 units
      {600, 1200, 1200 - 301, 1200 - 600},
      {900, 1200, 1199, 1200 - 300},  // 32 pixels: 300 units
  };
  for (const Case& c : cases) {
    ScrollView s(Pages(9000, 200), c.zoom);
    viewHScroll(s.page.d, s.v(), 4, c.from);
    ASSERT_EQ(s.v()->scrollX, c.from);
    const LAYOUTENTRYSTR& e = s.page.d->mainText->layout[0];
    const int32_t y = s.v()->scrollY + 600 - e.top;
    viewScrollRectIntoView(s.page.d->mainText, s.v(), 0, c.left - e.left, y, 10, 10, 0, 0, 0);
    EXPECT_EQ(s.v()->scrollX, c.expected) << c.zoom << " " << c.left;
  }
}

// A move shorter than the window lands on whole screen pixels (the pixel
// the position falls in, its start rounded to a unit), and the band
// repaint's progress moves with the picture; a move of a window or more is
// not snapped and leaves the band finished at the window's bottom. At zoom
// 1000 a pixel is 10 5/12 units.
TEST(ViewScroll, ShortMovesLandOnWholePixels) {
  ScrollView s(Pages(9000, 200), 1000);
  const int32_t clientHeight = 300 * 1000 / 96;  // 3125 units
  struct Case {
    int32_t x, y;           // asked for
    int32_t bandBefore;     // device y of the next band before the move
    int32_t wantX, wantY;   // where the view lands
    int32_t bandAfter;
  } cases[] = {
      {0, 1000, 100, 0, 1000, 4},    // 96 pixels exactly: the band goes up by 96
      {0, 1010, 100, 0, 1000, 100},  // 96.96 pixels: 96, nothing moved
      {0, 1021, 50, 0, 1021, 48},    // 98.016 pixels: 98, 1021 units (1020.83 rounded)
      {25, 1052, 0, 21, 1042, 0},    // 2.4 and 100.99 pixels: 2 and 100; the band stays at 0
      {0, 900, 10, 0, 896, 24},      // 86.4 pixels: 86, up by 14 from 100
      {0, 900 + clientHeight, 10, 0, 900 + clientHeight, 300},  // a window or more: not snapped
  };
  for (const Case& c : cases) {
    s.v()->bandTop = c.bandBefore;
    viewScrollTo(s.v(), c.x, c.y, 0);
    EXPECT_EQ(s.v()->scrollX, c.wantX) << c.x << "," << c.y;
    EXPECT_EQ(s.v()->scrollY, c.wantY) << c.x << "," << c.y;
    EXPECT_EQ(s.v()->bandTop, c.bandAfter) << c.x << "," << c.y;
  }
}

// Scrolling the window's picture: nothing for no move; in the background
// mode (tools above 22) the document's hook hears of it before and after,
// in other tools not; the window repaints the part scrolled.
int32_t g_scrollHookCalls[2];
int32_t ScrollHook(int32_t request, VIEWSTR*, intptr_t value, intptr_t) {
  if (request == 1) ++g_scrollHookCalls[value ? 0 : 1];
  return 0;
}

TEST(ViewScroll, TheWindowsPictureScrollsBetweenTheHooksCalls) {
  ScrollView s(Pages(9000, 2), 1200);
  s.page.d->viewHook = ScrollHook;
  const RECT part{0, 0, 400, 100};
  struct Case {
    int32_t tool, dx, dy;
    int32_t result, hookCalls;
  } cases[] = {
      {23, 0, 0, 0, 0}, {23, 0, -16, 1, 1}, {5, 0, 16, 1, 0}, {22, 8, 0, 1, 0}, {24, 8, 8, 1, 1},
  };
  for (const Case& c : cases) {
    g_scrollHookCalls[0] = g_scrollHookCalls[1] = 0;
    s.v()->toolMode = c.tool;
    ValidateRect(s.window, nullptr);
    EXPECT_EQ(viewScrollWindow(s.v(), s.window, c.dx, c.dy, &part, nullptr), c.result) << c.tool;
    EXPECT_EQ(g_scrollHookCalls[0], c.hookCalls) << c.tool;
    EXPECT_EQ(g_scrollHookCalls[1], c.hookCalls) << c.tool;
    RECT update{};
    EXPECT_EQ(GetUpdateRect(s.window, &update, 0) != 0, c.result == 1) << c.tool;
    if (c.result) {
      EXPECT_EQ(update.bottom, 100) << c.tool;
    }
  }
  s.page.d->viewHook = nullptr;
}

}  // namespace

namespace {

// Points of a layout entry reach the page through the store's quarter
// turns, then the entry's place.
TEST(ViewScroll, StorePointsTurnThenMoveToTheEntry) {
  Page page(Pages(9000, 1));
  TEXTSTORESTR* store = page.d->mainText;
  ASSERT_NE(store, nullptr);
  const LAYOUTENTRYSTR& e = store->layout[0];
  struct Case {
    int32_t turns;
    POINT expected;
  } cases[] = {
      {0, {10, 20}}, {1, {-20, 10}}, {2, {-10, -20}}, {3, {20, -10}},
  };
  const int32_t flags = store->flags;
  for (const Case& c : cases) {
    store->flags = (flags & ~int32_t{TS_TURN}) | (c.turns << 8);
    POINT p[2] = {{10, 20}, {10, 20}};
    viewStorePointsToPage(store, 0, p, 2);
    for (const POINT& q : p) {
      EXPECT_EQ(q.x, c.expected.x + e.left) << c.turns;
      EXPECT_EQ(q.y, c.expected.y + e.top) << c.turns;
    }
  }
  store->flags = flags;
  POINT untouched{5, 5};
  viewStorePointsToPage(store, store->entryCount, &untouched, 1);
  EXPECT_EQ(untouched.x, 5);
}

}  // namespace

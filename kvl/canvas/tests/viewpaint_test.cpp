// The paint of a view's window and the idle band repaint: what reaches the
// window's pixels, which rows each band step touches, input that stops a
// step, and the idle layout that starts the repaint.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "canvas/paint.h"
#include "doc/services.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "text/layout.h"
#include "painttest.h"

namespace {

using namespace painttest;

constexpr COLORREF kSentinel = 0x123456;
constexpr COLORREF kParentGreen = 0x00C000;  // what the parent paints under its view
constexpr COLORREF kGrey = 0xABABAB;         // the workspace (stock brush 7)

std::vector<VIEWBGPAINTSTR> g_backgrounds;

// The view's parent: paints its background green into the context of a
// 1141 record, in the context's device pixels.
LRESULT ParentProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == VIEW_MSG_PAINT_BACKGROUND) {
    auto* r = reinterpret_cast<VIEWBGPAINTSTR*>(lParam);
    g_backgrounds.push_back(*r);
    HBRUSH green = gxCreateSolidBrush(kParentGreen);
    gxSaveDC(r->dc);
    gxSetMapMode(r->dc, GX_MM_TEXT);
    RECT rect{r->left, r->top, r->right, r->bottom};
    gxFillRect(r->dc, &rect, green);
    gxRestoreDC(r->dc, -1);
    gxDeleteBrush(green);
    return 1;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

void FillDC(HDC dc, int32_t w, int32_t h, COLORREF colour) {
  HBRUSH b = gxCreateSolidBrush(colour);
  gxSaveDC(dc);
  gxSetMapMode(dc, GX_MM_TEXT);
  RECT r{0, 0, w, h};
  gxFillRect(dc, &r, b);
  gxRestoreDC(dc, -1);
  gxDeleteBrush(b);
}

std::vector<uint8_t> Snapshot(HDC dc, int32_t* stride) {
  int32_t w = 0, h = 0;
  const uint8_t* p = gxGetDCImage(dc, &w, &h, stride);
  return std::vector<uint8_t>(p, p + static_cast<size_t>(*stride) * h);
}

// A page 1 x 2 inches (96 x 192 pixels at 100 %) in a view window of 120 x
// 240 pixels, placed at (3, 5) in its parent so that the band's 8-pixel
// grid alignment is not zero; the view holds an image context one pixel
// wider and taller than its window.
struct ViewFixture {
  static constexpr int32_t kW = 120, kH = 240;
  Page page{"pages 1200 2400 100\npara : AB\n"};
  HWND parent, window;
  HDC viewDC;

  ViewFixture() {
    static const bool registered = [] {
      GXWNDCLASS p{0, ParentProc, 0, nullptr, u"PaintTestParent"};
      GXWNDCLASS v{0, DefWindowProc, 0, nullptr, u"PaintTestView"};
      return gxRegisterClass(&p) && gxRegisterClass(&v);
    }();
    EXPECT_TRUE(registered);
    RECT pr{0, 0, 400, 400}, vr{3, 5, 3 + kW, 5 + kH};
    parent = gxCreateWindow(u"PaintTestParent", u"frame", 0, &pr, HWND(), 0, nullptr, nullptr);
    window = gxCreateWindow(u"PaintTestView", u"view", 0, &vr, parent, 0, nullptr, nullptr);
    viewDC = gxGetDIBDC(kW + 1, kH + 1);
    page.view.window = window;
    page.view.dc = viewDC;
    page.d->firstView = &page.view;
    g_backgrounds.clear();
    viewSetBandHeight(50);
  }
  ~ViewFixture() {
    while (gxDispatch(HWND(), 3, 0, HWND())) {
    }
    viewSetBlinkTimer(&page.view, 0);
    page.d->firstView = nullptr;
    DestroyWindow(parent);
    gxDeleteDC(viewDC);
    viewFreeBackBuffer();
  }
  // Runs band steps until the repaint ends.
  void Repaint() {
    page.view.bandState = 2;
    for (int32_t steps = 0; page.view.bandState && steps < 1000; ++steps) viewBandRepaint(page.d, &page.view);
    EXPECT_EQ(page.view.bandState, 0);
  }
  SHAPEOBJSTR* RedBox(int32_t x, int32_t y, int32_t w, int32_t h) {
    auto* box = page.Add<SHAPEOBJSTR>(OBJ_RECTANGLE, x, y, w, h);
    box->fill = SHADESTR{0, 1, 100, 100, 5, 0};
    return box;
  }
};

// After a one-object change the view asks for a repaint from the top, and
// each step paints one band: every row outside it, and every column
// outside the window, keeps what it had. The band's pixels come out where
// a direct paint puts them whatever the grid alignment.
TEST(BandRepaint, EachStepTouchesOnlyItsBand) {
  ViewFixture f;
  f.Repaint();
  f.RedBox(600, 600, 150, 150);  // half an inch down and right: pixels 48 to 59
  FillDC(f.viewDC, ViewFixture::kW + 1, ViewFixture::kH + 1, kSentinel);
  f.page.view.bandPixels = 0;
  f.page.view.bandState = 2;  // the edit's request
  int32_t stride = 0;
  int32_t steps = 0;
  while (f.page.view.bandState && steps++ < 100) {
    const std::vector<uint8_t> before = Snapshot(f.viewDC, &stride);
    const int32_t top = f.page.view.bandState == 2 ? 0 : f.page.view.bandTop;
    ASSERT_EQ(viewBandRepaint(f.page.d, &f.page.view), PAINT_DONE);
    const int32_t bottom = f.page.view.bandState ? f.page.view.bandTop : ViewFixture::kH;
    ASSERT_GT(bottom, top);
    EXPECT_LE(bottom - top, viewBandHeight() + 25);
    const std::vector<uint8_t> after = Snapshot(f.viewDC, &stride);
    for (int32_t y = 0; y <= ViewFixture::kH; ++y) {
      const bool inBand = y >= top && y < bottom;
      const uint8_t* a = before.data() + static_cast<size_t>(y) * stride;
      const uint8_t* b = after.data() + static_cast<size_t>(y) * stride;
      if (!inBand) {
        ASSERT_EQ(std::memcmp(a, b, static_cast<size_t>(stride)), 0) << "row " << y << " outside band " << top << "-" << bottom;
        continue;
      }
      ASSERT_EQ(gxGetPixel(f.viewDC, ViewFixture::kW, y), kSentinel) << "column past the window, row " << y;
      for (int32_t x = 0; x < ViewFixture::kW; ++x)
        ASSERT_NE(gxGetPixel(f.viewDC, x, y), kSentinel) << x << "," << y << " left unpainted";
    }
  }
  EXPECT_EQ(f.page.view.bandPixels, int64_t{ViewFixture::kW} * ViewFixture::kH);
  // The box, the page's paper beside it, the parent's background right of
  // the page.
  EXPECT_EQ(gxGetPixel(f.viewDC, 48, 48), kRed);
  EXPECT_EQ(gxGetPixel(f.viewDC, 59, 59), kRed);
  EXPECT_EQ(gxGetPixel(f.viewDC, 47, 48), kWhite);
  EXPECT_EQ(gxGetPixel(f.viewDC, 60, 59), kWhite);
  EXPECT_EQ(gxGetPixel(f.viewDC, 48, 60), kWhite);
  EXPECT_EQ(gxGetPixel(f.viewDC, 110, 50), kParentGreen);
  // Below the page and the gap to the next one, the workspace.
  const int32_t end = 192 + 2 * f.page.d->pageSpacing * 96 / 1200;
  ASSERT_LT(end, ViewFixture::kH);
  EXPECT_NE(gxGetPixel(f.viewDC, 10, end - 1), kGrey);
  EXPECT_EQ(gxGetPixel(f.viewDC, 10, end), kGrey);
  // Each background request named the buffer and the view window.
  ASSERT_FALSE(g_backgrounds.empty());
  EXPECT_EQ(g_backgrounds[0].window, f.window);
  EXPECT_NE(g_backgrounds[0].dc, f.viewDC);
  EXPECT_EQ(g_backgrounds[0].right, ViewFixture::kW + 8);
}

// Keyboard or mouse input waiting stops a step before the band reaches the
// window, with the state kept; the next step paints the same band. Paint
// requests and timers waiting do not stop it.
TEST(BandRepaint, OnlyUserInputStopsAStep) {
  struct Case {
    uint32_t message;
    bool stops;
  } cases[] = {{0x000F, false}, {WM_TIMER, false}, {WM_USER + 5, false}, {0x0100, true}, {0x0201, true}};
  for (const Case& c : cases) {
    ViewFixture f;
    f.RedBox(600, 600, 150, 150);
    FillDC(f.viewDC, ViewFixture::kW + 1, ViewFixture::kH + 1, kSentinel);
    f.page.view.bandState = 2;
    PostMessage(f.window, c.message, 0, 0);
    const int32_t result = viewBandRepaint(f.page.d, &f.page.view);
    EXPECT_EQ(f.page.view.bandState, 3) << c.message;
    if (c.stops) {
      EXPECT_EQ(result, PAINT_KEY_PAGE) << c.message;
      EXPECT_EQ(f.page.view.bandTop, 0) << c.message;
      EXPECT_EQ(gxGetPixel(f.viewDC, 80, 150), kSentinel) << c.message;
      while (gxDispatch(HWND(), 3, 0, HWND())) {
      }
      EXPECT_EQ(viewBandRepaint(f.page.d, &f.page.view), PAINT_DONE);
    } else {
      EXPECT_EQ(result, PAINT_DONE) << c.message;
    }
    EXPECT_GT(f.page.view.bandTop, 0) << c.message;
    EXPECT_EQ(gxGetPixel(f.viewDC, 40, 40), kWhite) << c.message;
  }
}

// A view scrolled past the last page is filled with the workspace grey; a
// view whose painting is suspended ends its repaint without painting.
TEST(BandRepaint, PastTheLastPageAndSuspendedPainting) {
  ViewFixture f;
  FillDC(f.viewDC, ViewFixture::kW + 1, ViewFixture::kH + 1, kSentinel);
  f.page.view.scrollY = 100000;
  f.Repaint();
  EXPECT_EQ(gxGetPixel(f.viewDC, 50, 0), kGrey);
  EXPECT_EQ(gxGetPixel(f.viewDC, 50, ViewFixture::kH - 1), kGrey);
  EXPECT_EQ(gxGetPixel(f.viewDC, 50, ViewFixture::kH), kSentinel);

  FillDC(f.viewDC, ViewFixture::kW + 1, ViewFixture::kH + 1, kSentinel);
  f.page.view.scrollY = 0;
  for (int32_t which = 0; which < 2; ++which) {
    f.page.view.paintSuspended = which == 0;
    f.page.d->paintSuppressed = which == 1;
    f.page.view.bandState = 2;
    EXPECT_EQ(viewBandRepaint(f.page.d, &f.page.view), PAINT_DONE);
    EXPECT_EQ(f.page.view.bandState, 0);
    EXPECT_EQ(gxGetPixel(f.viewDC, 10, 10), kSentinel);
  }
}

// A document laid out through the idle procedure repaints its view band
// by band once the visible part is laid out, then leaves the queue.
TEST(BandRepaint, IdleLayoutRepaintsTheViewAfterTheVisiblePart) {
  ViewFixture f;
  f.RedBox(600, 600, 150, 150);
  FillDC(f.viewDC, ViewFixture::kW + 1, ViewFixture::kH + 1, kSentinel);
  ASSERT_EQ(txtInvalidateFrom(f.page.store, nullptr, 0x4000), 1);
  int32_t repaintTurns = 0;
  for (int32_t turns = 0; txtQueuedDocuments() && turns < 100000; ++turns) {
    gxPump();
    if (f.page.view.bandState == 3) ++repaintTurns;
  }
  EXPECT_EQ(txtQueuedDocuments(), nullptr);
  EXPECT_GT(repaintTurns, 1);  // one band per idle turn
  EXPECT_EQ(f.page.view.bandState, 0);
  EXPECT_EQ(gxGetPixel(f.viewDC, 50, 50), kRed);
  EXPECT_EQ(gxGetPixel(f.viewDC, 10, ViewFixture::kH - 1), kGrey);
}

// The window's paint: the parent's background under the whole window, the
// page over it, nothing outside the window; the blink timer runs exactly while objects are selected.
TEST(ViewPaint, BackgroundPagesAndBlinkTimer) {
  ViewFixture f;
  f.RedBox(600, 600, 150, 150);
  FillDC(f.viewDC, ViewFixture::kW + 1, ViewFixture::kH + 1, kSentinel);
  f.page.view.selectedCount = 1;
  viewOnPaint(f.page.d, &f.page.view);
  ASSERT_EQ(g_backgrounds.size(), 1u);
  // The parent paints on the image the view paints the client area on,
  // which is copied into the window: the pixels below are the window's.
  EXPECT_TRUE(g_backgrounds[0].dc);
  EXPECT_EQ(g_backgrounds[0].window, f.window);
  EXPECT_EQ(g_backgrounds[0].left, 0);
  EXPECT_EQ(g_backgrounds[0].top, 0);
  EXPECT_EQ(g_backgrounds[0].right, ViewFixture::kW);
  EXPECT_EQ(g_backgrounds[0].bottom, ViewFixture::kH);
  EXPECT_EQ(gxGetPixel(f.viewDC, 50, 50), kRed);
  EXPECT_EQ(gxGetPixel(f.viewDC, 40, 40), kWhite);
  EXPECT_EQ(gxGetPixel(f.viewDC, 110, 10), kParentGreen);
  EXPECT_EQ(gxGetPixel(f.viewDC, 10, ViewFixture::kH - 1), kParentGreen);
  EXPECT_EQ(gxGetPixel(f.viewDC, ViewFixture::kW, 10), kSentinel);  // outside the window
  EXPECT_EQ(f.page.view.blinkTimer, 102u);
  f.page.view.selectedCount = 0;
  viewOnPaint(f.page.d, &f.page.view);
  EXPECT_EQ(f.page.view.blinkTimer, 0u);
  EXPECT_EQ(KillTimer(f.window, 102), 0);  // already stopped
}

}  // namespace

namespace {

// Each page painted leaves the clip: a fill of the whole context after the
// pages covers the workspace around them and not the page itself. A page
// scrolled out of the clip is not taken out either.
TEST(ViewPaint, PaintedPagesLeaveTheClip) {
  struct Case {
    const char* name;
    int32_t scrollY;
    POINT page, workspace;
  } cases[] = {
      {"top of the page", 0, {50, 10}, {110, 10}},
      {"scrolled by half a page", 1200, {50, 10}, {50, 150}},
  };
  for (const auto& k : cases) {
    ViewFixture f;
    f.page.view.scrollY = k.scrollY;
    FillDC(f.viewDC, ViewFixture::kW + 1, ViewFixture::kH + 1, kSentinel);
    gxSaveDC(f.viewDC);
    ASSERT_EQ(viewPaintVisiblePages(f.page.d, &f.page.view, f.viewDC, 0, 1), PAINT_DONE) << k.name;
    HBRUSH blue = gxCreateSolidBrush(kBlue);
    RECT all{-8, -8, ViewFixture::kW + 8, ViewFixture::kH + 8};
    gxFillRect(f.viewDC, &all, blue);
    gxDeleteBrush(blue);
    gxRestoreDC(f.viewDC, -1);
    EXPECT_EQ(gxGetPixel(f.viewDC, k.page.x, k.page.y), kWhite) << k.name;
    EXPECT_EQ(gxGetPixel(f.viewDC, k.workspace.x, k.workspace.y), kBlue) << k.name;
  }
}

}  // namespace

namespace {

// A text selection shows inverted after every paint of the window: the
// paper at the top of the selected line's cell (above the glyphs' ink)
// turns black, the paper past the selection's end stays white, and a
// second paint shows the same.
TEST(ViewPaint, TextSelectionShowsAfterEveryPaint) {
  ViewFixture f;
  TEXTSTORESTR* s = f.page.store;
  PARAGRAPHSTR* p = Para(s, 0);
  VIEWSTR& v = f.page.view;
  v.selectionMode = 1;
  v.caretAllowed = 1;
  v.editStore = s;
  v.currentPage = 0;
  v.selEnds[SELEND_CARET].position = TEXTPOSSTR{p, p->sequence, 0, 0, 0, 0, 0};
  v.selEnds[SELEND_ANCHOR].position = TEXTPOSSTR{p, p->sequence, 1, 0, 0, 1, 0};  // "A" of "AB"
  // The line's cell in device pixels: its top row, the selected first
  // character and the paper past the text.
  const TEXTRUNSTR& r = p->runs[0];
  const int32_t advanceA = txtPieceTextWidth(f.page.d, p, 0, 1, -1);
  POINT pts[3] = {{r.x, r.top}, {r.x + advanceA, r.top}, {r.x + r.width, r.top}};
  gxSaveDC(f.viewDC);
  ASSERT_NE(viewSetupPageDC(s, &v, 0, f.viewDC), 0);
  gxLPtoDP(f.viewDC, pts, 3);
  gxRestoreDC(f.viewDC, -1);
  ASSERT_GT(pts[1].x - pts[0].x, 2);
  for (int32_t paint = 0; paint < 2; ++paint) {
    viewOnPaint(f.page.d, &v);
    EXPECT_EQ(gxGetPixel(f.viewDC, pts[0].x + 1, pts[0].y), kBlack) << "paint " << paint;
    EXPECT_EQ(gxGetPixel(f.viewDC, pts[1].x - 1, pts[1].y), kBlack) << "paint " << paint;
    EXPECT_EQ(gxGetPixel(f.viewDC, pts[2].x + 2, pts[2].y), kWhite) << "paint " << paint;
  }
}

}  // namespace

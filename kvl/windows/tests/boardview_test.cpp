// The board view of a new two-up disc project in a real board window,
// driven by the design view's commands: the zoom commands set the view's
// zoom and the current block keeps the request (a fit of the sheet as the
// fit rule gives it; the zoom
// dialog is not there and changes nothing); label view keeps the scroll
// inside the current label and centres a label smaller than the window,
// sheet view opens the limits and goes back to the sheet's corner. The
// focus of the current design is drawn in the inverting mode on a page of
// that design only (a second drawing takes it away), and the safe-margin
// outlines of a design show on the board while their switch is on.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "canvas/ruler.h"
#include "canvas/viewscroll.h"
#include "designs/designs.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/pages.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxmemman/arith.h"
#include "gxwin/gdi.h"
#include "gxwin/imagefile.h"
#include "doc/designrows.h"
#include "newdocfixture.h"
#include "windows/tests/fitrule.h"
#include "stocks/board.h"
#include "stocks/layoutgeom.h"
#include "text/layout.h"

namespace {

constexpr uint16_t kFollowsLayout = 0x0004;

class BoardView : public NewDocWindowTest {
 protected:
  BoardView() : NewDocWindowTest(u"KVBOARDVIEWTEST", u"#2001,0") {}

  void Command(uint32_t id) { SendMessage(record_->designView, WM_COMMAND, MAKEWPARAM(id, 0), 0); }

  BLOCKSTR* Block() { return mfBlock(record_->layoutSet, view_->layout, view_->block); }

  // A bitmap context of w x h pixels, 12 design units a pixel, black.
  static HDC BlackDC(int32_t w, int32_t h) {
    HDC dc = gxGetDIBDC(w, h);
    gxSetMapMode(dc, GX_MM_ANISOTROPIC);
    gxSetWindowExt(dc, 12, 12, nullptr);
    gxSetViewportExt(dc, 1, 1, nullptr);
    HBRUSH black = gxCreateSolidBrush(0);
    const RECT all{0, 0, w * 12, h * 12};
    gxFillRect(dc, &all, black);
    gxDeleteBrush(black);
    return dc;
  }
  static int32_t Level(HDC dc, int32_t x, int32_t y) {
    GXIMG* im = gxGetIMGFromDC(dc);
    const int32_t v = im ? static_cast<int32_t>((im->pixels[static_cast<size_t>(y) * im->width + x] >> 16) & 0xFF) : -1;
    gxFreeIMG(im);
    return v;
  }
};

TEST_F(BoardView, ZoomCommandsSetTheZoomAndTheBlockKeepsTheRequest) {
  LAYOUTSETSTR* set = record_->layoutSet;
  ASSERT_NE(Block(), nullptr);
  set->viewMode = 1;
  // The fit of the A4 sheet into the board less 20 pixels on every side,
  // as the fit rule gives it.
  SIZE sheet{0, 0};
  ASSERT_TRUE(stkLayoutPageSize(set, &sheet, 0x4, 0));
  const int32_t fit = kvtest::FitRuleZoomOn(board_, view_, sheet.cx, sheet.cy);
  struct Case {
    uint32_t id;
    const char* what;
    int32_t zoom, blockZoom, mode;
    const char* script;  // the zoom dialog's answer
  } cases[] = {
      {480, "Actual Size", 1200, 1200, 0, nullptr},
      {145, "Zoom In: 150 %", 800, 800, 0, nullptr},
      {486, "the zoom dialog cancelled: as it was", 800, 800, 0, "dialog 2012: cancel"},
      {146, "Zoom Out: 100 %", 1200, 1200, 0, nullptr},
      {486, "the zoom dialog's 300 %: the block keeps it", 400, 400, 0, "dialog 2012: text 0 300%; ok"},
      {143, "Fit to Window: the sheet", fit, -1, 1, nullptr},
      {480, "Actual Size again", 1200, 1200, 0, nullptr},
  };
  for (const Case& c : cases) {
    if (c.script) { ASSERT_TRUE(gxScriptAdd(c.script)); }
    Command(c.id);
    EXPECT_EQ(view_->zoom, c.zoom) << c.what;
    EXPECT_EQ(Block()->zoom, c.blockZoom) << c.what;
    EXPECT_EQ(view_->zoomMode, c.mode) << c.what;
  }
}

TEST_F(BoardView, LabelViewHoldsTheScrollOnTheCurrentLabelAndSheetViewOpensIt) {
  LAYOUTSETSTR* set = record_->layoutSet;
  DOCUMENTSTR* d = view_->document;
  Command(480);
  Command(146);  // 50 %: the label is smaller than the window
  ASSERT_EQ(view_->zoom, 2400);
  Command(138);
  EXPECT_EQ(set->viewMode, 2);
  EXPECT_NE(view_->optionFlags & kFollowsLayout, 0);
  mfSetScrollLimits(set, view_, 1, 0);
  // The current label with its bleed on its design page, 20 pixels around.
  RECT label{};
  ASSERT_TRUE(stkLabelRect(set, view_->block, std::max(0, view_->design), view_->side == 1 ? 6 : 5, 0x2 | 0x8,
                           &label, nullptr, view_->layout));
  const int32_t page = stkDesignPageIndex(set, view_->block, std::max(0, view_->design), 5, view_->layout);
  ASSERT_GE(page, 0);
  ASSERT_LT(page, d->pageCount);
  const int32_t top = d->pages[page].top;
  const int32_t margin = 20 * view_->zoom / 96;
  EXPECT_EQ(view_->scrollState[0], label.left - margin);
  EXPECT_EQ(view_->scrollState[1], label.top + top - margin);
  EXPECT_EQ(view_->scrollState[2], label.right + margin);
  EXPECT_EQ(view_->scrollState[3], label.bottom + top + margin);
  // The label stands in the middle of the window.
  RECT client{};
  GetClientRect(view_->window, &client);
  const int32_t cw = (client.right - client.left) * view_->zoom / 96;
  const int32_t ch = (client.bottom - client.top) * view_->zoom / 96;
  ASSERT_GT(cw, label.right - label.left + 2 * margin) << "the window is wider than the label";
  EXPECT_NEAR(view_->scrollX + cw / 2, (label.left + label.right) / 2, 2);
  if (ch > label.bottom - label.top + 2 * margin) {
    EXPECT_NEAR(view_->scrollY + ch / 2, top + (label.top + label.bottom) / 2, 2);
  }

  Command(137);
  EXPECT_EQ(set->viewMode, 1);
  EXPECT_EQ(view_->scrollState[0], -2147483647);
  EXPECT_EQ(view_->scrollState[3], 2147483647);
  EXPECT_EQ(view_->scrollX, 0);
  EXPECT_EQ(view_->scrollY, 0);
  // Back in label view the limits of the current label hold again.
  Command(138);
  mfSetScrollLimits(set, view_, 1, 0);
  EXPECT_EQ(view_->scrollState[0], label.left - margin);
}

TEST_F(BoardView, TheFocusOfTheCurrentDesignIsDrawnOnItsPageAndTakenAwayAgain) {
  LAYOUTSETSTR* set = record_->layoutSet;
  DOCUMENTSTR* d = view_->document;
  set->viewMode = 1;
  ASSERT_EQ(mfSetCurrentCell(set, view_, 0, 1, 0, 0, 0, 0, 0, 0, 0), 1);
  EXPECT_EQ(view_->block, 1);
  EXPECT_EQ(view_->design, 0);
  RECT label{};
  ASSERT_TRUE(stkLabelRect(set, 1, 0, 5, 0, &label, nullptr, 0));
  const int32_t page = stkDesignPageIndex(set, 1, 0, 5, 0);
  const int32_t w = (label.right + 600) / 12, h = (label.bottom + 600) / 12;
  // The disc's focus: a circle two pixels outside the label.
  const int32_t cx = (label.left + label.right) / 24, top = label.top / 12 - 2;
  HDC dc = BlackDC(w, h);
  mfDrawCellFocus(set, d, view_, page, dc);
  EXPECT_GT(Level(dc, cx, top), 128) << "the focus circle over the label's top";
  EXPECT_EQ(Level(dc, cx, top + 12), 0) << "inside the label";
  mfDrawCellFocus(set, d, view_, page, dc);
  EXPECT_EQ(Level(dc, cx, top), 0) << "drawn again, it is gone";
  // Not on a page of another design, nor in label view.
  mfDrawCellFocus(set, d, view_, page + 2, dc);
  EXPECT_EQ(Level(dc, cx, top), 0);
  set->viewMode = 2;
  mfDrawCellFocus(set, d, view_, page, dc);
  EXPECT_EQ(Level(dc, cx, top), 0);
  gxDeleteDC(dc);
}

TEST_F(BoardView, SafeMarginOutlinesShowWhileTheirSwitchIsOn) {
  LAYOUTSETSTR* set = record_->layoutSet;
  DOCUMENTSTR* d = view_->document;
  set->viewMode = 1;
  BLOCKSTR* block = mfBlock(set, 0, 0);
  ASSERT_NE(block, nullptr);
  ASSERT_GT(block->designCount, 0);
  ASSERT_NE(block->rows[0].flags & MFROW_WRAP, 0) << "a new design keeps a safe margin";
  // The outline the design's text wraps inside, as text layout caches it.
  MFLABELSHAPESTR shape;
  ASSERT_EQ(mfLabelShapeOf(set, 0, 0, 0, &shape), 1);
  const int32_t margin = mfWrapMargin(&block->rows[0]);
  OBJECTSTR* chain = mfBuildLabelOutline(d->pools[0], shape, margin);
  ASSERT_NE(chain, nullptr);
  mfCacheOutline(d->pools[0], &block->outlines, 0, margin, chain);
  ASSERT_EQ(mfFindCachedOutline(&block->outlines, 0, margin), chain);
  const int32_t page = stkDesignPageIndex(set, 0, 0, 5, 0);
  RECT label{};
  ASSERT_TRUE(stkLabelRect(set, 0, 0, 5, 0, &label, nullptr, 0));
  const int32_t w = (label.right + 600) / 12, h = (label.bottom + 600) / 12;
  // The focus is elsewhere: the second block is current.
  ASSERT_EQ(mfSetCurrentCell(set, view_, 0, 1, 0, 0, 0, 0, 0, 0, 0), 1);
  auto paint = [&](bool shown, bool wrap) {
    const uint32_t display = stkBoardDisplayFlags;
    stkBoardDisplayFlags = shown ? (display | BOARD_SAFE_MARGINS) : (display & ~BOARD_SAFE_MARGINS);
    const uint16_t flags = block->rows[0].flags;
    block->rows[0].flags = static_cast<uint16_t>(wrap ? flags | MFROW_WRAP : flags & ~MFROW_WRAP);
    HDC dc = BlackDC(w, h);
    HDC target = dc;
    stkBoardPageHook(BOARD_SCREEN_BEFORE, d, view_, &target, page, 1, 0);
    stkBoardPageHook(BOARD_SCREEN_AFTER, d, view_, &target, page, 1, 0);
    GXIMG* im = gxGetIMGFromDC(target);
    gxDeleteDC(dc);
    stkBoardDisplayFlags = display;
    block->rows[0].flags = flags;
    return im;
  };
  GXIMG* off = paint(false, true);
  GXIMG* on = paint(true, true);
  GXIMG* noMargin = paint(true, false);
  ASSERT_TRUE(off && on && noMargin);
  int32_t differ = 0, differWithout = 0;
  for (size_t i = 0; i < static_cast<size_t>(off->width) * off->height; ++i) {
    differ += off->pixels[i] != on->pixels[i];
    differWithout += off->pixels[i] != noMargin->pixels[i];
  }
  EXPECT_GT(differ, 100) << "the outline's lines";
  EXPECT_EQ(differWithout, 0) << "a design without a safe margin shows none";
  gxFreeIMG(off);
  gxFreeIMG(on);
  gxFreeIMG(noMargin);
}

}  // namespace

namespace {

RULERSTATE RulerState(HWND ruler) {
  RULERSTATE s{};
  EXPECT_TRUE(rulerGetState(ruler, &s));
  return s;
}

}  // namespace

// After a zoom the vertical ruler's zero follows the page at the window's
// top: the window's top stays on a screen pixel at the new zoom
// (y' = (y * 96 + z / 2) / z, then y = (y' * z + 48) / 96), and the ruler's
// origin is that page's top less the new scroll position, below the
// horizontal ruler's 25 pixels.
TEST_F(BoardView, AZoomMovesTheVerticalRulersOriginWithTheWindowsTop) {
  DOCUMENTSTR* d = view_->document;
  Command(137);  // sheet view
  Command(480);  // 100 %
  ASSERT_EQ(view_->zoom, 1200);
  ASSERT_GT(d->pageCount, 0);
  // The whole sheet laid out, as the idle layout leaves it.
  txtFormatStoreFully(d->mainText, view_, 0);
  // A top between two pixels (a scroll lands on whole pixels, a label's
  // limits need not).
  viewScrollTo(view_, view_->scrollX, 260, 0);
  ASSERT_NE(view_->scrollY, 0) << "the sheet is taller than the window";
  view_->scrollY = 260;
  viewUpdateVRulerOrigin(view_);
  RULERSTATE v = RulerState(view_->verticalRuler);
  EXPECT_EQ(v.topOffset, 25);
  EXPECT_EQ(v.topPage, 0);
  EXPECT_EQ(v.origin, d->pages[0].top - 260);
  EXPECT_EQ(v.pageHeight, d->mainText->layout[0].bottom);

  struct Case {
    uint32_t id;
    int32_t zoom, scrollY;
  } cases[] = {
      // 260 units at 150 %: (24960 + 400) / 800 = 31 pixels, 31 * 800 + 48
      // over 96 = 258 units.
      {145, 800, 258},
      // 258 at 100 %: (24768 + 600) / 1200 = 21 pixels, 21 * 1200 + 48
      // over 96 = 263 units.
      {146, 1200, 263},
  };
  for (const Case& c : cases) {
    Command(c.id);
    ASSERT_EQ(view_->zoom, c.zoom);
    EXPECT_EQ(view_->scrollY, c.scrollY) << c.zoom;
    v = RulerState(view_->verticalRuler);
    EXPECT_EQ(v.zoom, c.zoom);
    EXPECT_EQ(v.topPage, 0);
    EXPECT_EQ(v.origin, d->pages[0].top - c.scrollY) << c.zoom;
    EXPECT_EQ(v.topOffset, 25);
  }
}

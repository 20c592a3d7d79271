// Dot and diamond bullets drawn pixel by pixel, and the page hook that a
// quick repaint leaves out.
#include <gtest/gtest.h>

#include <vector>

#include "canvas/bulletshape.h"
#include "canvas/tests/painttest.h"

using namespace painttest;

namespace {

// The device box of the ink that is not white in the context, or an
// empty box.
RECT Ink(const Page& page) {
  RECT r{page.width, page.height, -1, -1};
  for (int32_t y = 0; y < page.height; ++y)
    for (int32_t x = 0; x < page.width; ++x)
      if (page.At(x, y) != kWhite) {
        r.left = std::min<int32_t>(r.left, x), r.top = std::min<int32_t>(r.top, y);
        r.right = std::max<int32_t>(r.right, x + 1), r.bottom = std::max<int32_t>(r.bottom, y + 1);
      }
  return r;
}

void Clear(Page& page) {
  const RECT all{0, 0, page.width, page.height};
  gxFillRect(page.dc, &all, gxGetStockBrush(4));
}

TEST(BulletShape, DotsAndDiamondsFillTheirBoxCentredBetweenTopAndBottom) {
  Page page("area 600 200\npara : a\n", 60, 60);
  gxSetMapMode(page.dc, GX_MM_TEXT);
  // A dot of 20 x 20 at x 10, centred between 0 and 60: the box 10..30 by
  // 20..40. Its middle and the middles of its sides are inked, the
  // corners of the box are not.
  Clear(page);
  objDrawBulletShape(page.d, page.dc, OBJ_BULLET_DOT, 20, 20, 10, 0, 60, 255, 0);
  RECT ink = Ink(page);
  EXPECT_EQ(ink.left, 10);
  EXPECT_EQ(ink.top, 20);
  EXPECT_EQ(ink.right, 30);
  EXPECT_EQ(ink.bottom, 40);
  EXPECT_EQ(page.At(20, 30), kBlack);
  EXPECT_EQ(page.At(11, 30), kBlack);
  EXPECT_EQ(page.At(20, 21), kBlack);
  EXPECT_EQ(page.At(11, 21), kWhite);
  EXPECT_EQ(page.At(28, 38), kWhite);

  // A diamond of 21 x 15 becomes 22 x 16 (even) and touches the middles of
  // its box's sides: 10..32 by 22..38 between 0 and 60; drawn in colour 5
  // of the document, its outline (a pen of one unit) reaches a pixel or
  // two past the box.
  Clear(page);
  objDrawBulletShape(page.d, page.dc, OBJ_BULLET_DIAMOND, 21, 15, 10, 0, 60, 5, 0);
  ink = Ink(page);
  EXPECT_TRUE(ink.left >= 8 && ink.left <= 10) << ink.left;
  EXPECT_TRUE(ink.top >= 20 && ink.top <= 22) << ink.top;
  EXPECT_TRUE(ink.right >= 32 && ink.right <= 34) << ink.right;
  EXPECT_TRUE(ink.bottom >= 38 && ink.bottom <= 40) << ink.bottom;
  EXPECT_EQ(page.At(21, 30), kRed) << "colour 5 of the document";
  EXPECT_EQ(page.At(12, 30), kRed);
  EXPECT_EQ(page.At(13, 24), kWhite) << "a corner of the box lies outside the diamond";
  EXPECT_EQ(page.At(30, 36), kWhite);

  // Nothing for other kinds and empty sizes.
  for (const auto& none : {std::vector<int32_t>{4, 20, 20}, {2, 0, 20}, {3, 20, 0}}) {
    Clear(page);
    objDrawBulletShape(page.d, page.dc, none[0], none[1], none[2], 10, 0, 60, 255, 0);
    EXPECT_EQ(Ink(page).right, -1) << none[0] << " " << none[1] << " " << none[2];
  }
}

// In a context turned by quarter turns, the box keeps its size on the
// device: a dot 20 pixels wide and 10 high shows 20 x 10 whatever the
// turn.
TEST(BulletShape, AQuarterTurnKeepsTheBoxOnTheDevice) {
  Page page("area 600 200\npara : a\n", 80, 80);
  gxSetMapMode(page.dc, GX_MM_TEXT);
  for (int32_t angle : {0, 9000, 18000, 27000}) {
    Clear(page);
    GXROTATEPARAMS turn{angle, 40, 40};
    gxSetDCRotateParams(page.dc, &turn);
    objDrawBulletShape(page.d, page.dc, OBJ_BULLET_DOT, 20, 10, 30, 20, 60, 255, 0);
    GXROTATEPARAMS none{0, 0, 0};
    gxSetDCRotateParams(page.dc, &none);
    const RECT ink = Ink(page);
    EXPECT_EQ(ink.right - ink.left, 20) << angle;
    EXPECT_EQ(ink.bottom - ink.top, 10) << angle;
  }
}

// The page hook before a page's content is left out while a quick repaint
// runs; the one after it is not.
int32_t g_before, g_after;
int32_t CountingHook(int32_t type, DOCUMENTSTR*, VIEWSTR*, HDC*, int32_t, int32_t, int32_t) {
  ++(type == 1 ? g_before : g_after);
  return 0;
}

TEST(QuickRepaint, SkipsTheHookBeforeThePage) {
  Page page("pages 1200 600 100\npara : a\n");
  page.d->pageHook = CountingHook;
  for (int32_t quick : {0, 1}) {
    g_before = g_after = 0;
    objQuickRepaint = quick;
    EXPECT_EQ(page.Paint(), PAINT_DONE);
    objQuickRepaint = 0;
    EXPECT_EQ(g_before, quick ? 0 : 1) << quick;
    EXPECT_EQ(g_after, 1) << quick;
  }
  page.d->pageHook = nullptr;
}

}  // namespace

// Drawing on image contexts, checked pixel by pixel: the pixel rules that
// layout and hit testing rely on (line ends, one-pixel pens, rectangle
// edges), clip, rotation, exclusive-or marks, layers, brushes, text ink
// of the test face and images.
#include "gxwin/gdi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <jpeglib.h>
#include "kvjpeg.h"

namespace {

constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kGreen = 0x00FF00;

// An image context of w x h pixels mapped one logical unit per pixel.
struct Canvas {
  HDC dc;
  Canvas(int32_t w = 40, int32_t h = 40) : dc(gxGetDIBDC(w, h)) {
    if (dc) gxSetMapMode(dc, GX_MM_TEXT);
  }
  ~Canvas() { gxDeleteDC(dc); }
  COLORREF At(int32_t x, int32_t y) const { return gxGetPixel(dc, x, y); }
  // Pixels of one row that are not white, as a string of '#' and '.'.
  std::string Row(int32_t y, int32_t from, int32_t to) const {
    std::string s;
    for (int32_t x = from; x < to; ++x) s += At(x, y) == kWhite ? '.' : '#';
    return s;
  }
  std::string Column(int32_t x, int32_t from, int32_t to) const {
    std::string s;
    for (int32_t y = from; y < to; ++y) s += At(x, y) == kWhite ? '.' : '#';
    return s;
  }
};

int Channel(COLORREF c, int shift) { return (c >> shift) & 0xFF; }

TEST(GdiDraw, ContextsRefuseBadSizes) {
  EXPECT_EQ(gxGetDIBDC(0, 10), nullptr);
  EXPECT_EQ(gxGetDIBDC(10, -1), nullptr);
  EXPECT_EQ(gxGetDIBDC(40000, 10), nullptr);
  Canvas c(3, 2);
  ASSERT_NE(c.dc, nullptr);
  EXPECT_EQ(c.At(0, 0), kWhite);
  EXPECT_EQ(c.At(3, 0), 0xFFFFFFFFu);
  EXPECT_EQ(c.At(-1, 0), 0xFFFFFFFFu);
  EXPECT_EQ(gxGetDeviceCaps(c.dc, GX_HORZRES), 3);
  // Information contexts have nothing to draw on.
  HDC ic = gxCreateIC(nullptr);
  RECT r{0, 0, 10, 10};
  EXPECT_FALSE(gxFillRect(ic, &r, gxGetStockBrush(16)));
  EXPECT_EQ(gxGetPixel(ic, 0, 0), 0xFFFFFFFFu);
  gxDeleteDC(ic);
}

// Lines cover their first point up to, not including, their last, in
// either direction; a 0-width pen and a width-1 pen draw one pixel.
TEST(GdiDraw, LineEndsAndWidths) {
  struct Case {
    int32_t width;
    int32_t x0, x1;
    const char* row;
  } cases[] = {
      {0, 2, 8, "..######.."},
      {1, 2, 8, "..######.."},
      {0, 8, 2, "...######."},  // drawn right to left: the first point is 8
  };
  for (const auto& k : cases) {
    Canvas c;
    HPEN pen = gxCreatePen(0, k.width, kBlack);
    gxSelectPen(c.dc, pen);
    gxMoveTo(c.dc, k.x0, 5, nullptr);
    ASSERT_TRUE(gxLineTo(c.dc, k.x1, 5));
    EXPECT_EQ(c.Row(5, 0, 10), k.row) << k.width << " " << k.x0;
    EXPECT_EQ(c.Row(4, 0, 10), "..........");
    EXPECT_EQ(c.Row(6, 0, 10), "..........");
    gxSelectPen(c.dc, nullptr);
    gxDeletePen(pen);
  }
}

TEST(GdiDraw, WidePenIsCentredAndGapBetweenLinesStays) {
  Canvas c;
  HPEN pen = gxCreatePen(0, 3, kRed);
  gxSelectPen(c.dc, pen);
  gxMoveTo(c.dc, 10, 2, nullptr);
  gxLineTo(c.dc, 10, 12);
  EXPECT_EQ(c.Row(5, 7, 13), "..###.");
  EXPECT_EQ(c.At(10, 5), kRed);
  // Two one-pixel lines two units apart leave one white row between them.
  HPEN thin = gxCreatePen(0, 0, kBlack);
  gxSelectPen(c.dc, thin);
  gxMoveTo(c.dc, 20, 20, nullptr);
  gxLineTo(c.dc, 30, 20);
  gxMoveTo(c.dc, 20, 22, nullptr);
  gxLineTo(c.dc, 30, 22);
  EXPECT_EQ(c.Column(25, 19, 24), ".#.#.");
  gxSelectPen(c.dc, nullptr);
  gxDeletePen(pen);
  gxDeletePen(thin);
}

// A filled rectangle covers left..right-1 and top..bottom-1, so adjacent
// rectangles meet without gap or overlap; a design-unit mapping rounds
// its edges as gxLPtoDP does.
// Pen styles on horizontal and vertical lines: each pixel is either ink or
// background (no half-covered pixels at dash ends), the pattern starts at
// the line's first point, scales with the width, and the last point stays
// uncovered as for solid lines. Style 5 draws nothing.
TEST(GdiDraw, PenStylesDrawWholePixelPatterns) {
  struct Case {
    int32_t style, width;
    const char* row;  // pixels 2 to 33 of a line from x 4 to 30
  } cases[] = {
      {0, 0, "..##########################...."},
      {1, 0, "..######..######..######..##...."},
      {2, 0, "..#.#.#.#.#.#.#.#.#.#.#.#.#....."},
      {3, 0, "..######..#..######..#..####...."},
      {4, 0, "..######..#..#..######..#..#...."},
      {2, 2, "..##..##..##..##..##..##..##...."},
      {5, 0, "................................"},
  };
  for (const Case& c : cases) {
    for (int32_t vertical = 0; vertical < 2; ++vertical) {
      Canvas cv;
      HPEN pen = gxCreatePen(c.style, c.width, kBlack);
      HPEN old = gxSelectPen(cv.dc, pen);
      if (vertical) {
        gxMoveTo(cv.dc, 20, 4, nullptr);
        gxLineTo(cv.dc, 20, 30);
      } else {
        gxMoveTo(cv.dc, 4, 20, nullptr);
        gxLineTo(cv.dc, 30, 20);
      }
      gxSelectPen(cv.dc, old);
      gxDeletePen(pen);
      const std::string line = vertical ? cv.Column(20, 2, 34) : cv.Row(20, 2, 34);
      EXPECT_EQ(line, c.row) << "style " << c.style << " width " << c.width << (vertical ? " vertical" : "");
      for (int32_t i = 2; i < 34; ++i) {
        const COLORREF px = vertical ? cv.At(20, i) : cv.At(i, 20);
        EXPECT_TRUE(px == kBlack || px == kWhite) << "style " << c.style << " at " << i << ": " << std::hex << px;
      }
    }
  }
  // Drawn from right to left the pattern starts at the right-hand point.
  Canvas cv;
  HPEN pen = gxCreatePen(1, 0, kBlack);
  HPEN old = gxSelectPen(cv.dc, pen);
  gxMoveTo(cv.dc, 30, 20, nullptr);
  gxLineTo(cv.dc, 4, 20);
  gxSelectPen(cv.dc, old);
  gxDeletePen(pen);
  EXPECT_EQ(cv.Row(20, 2, 34), "...##..######..######..######...");
}

TEST(GdiDraw, RectangleEdgesFollowTheMapping) {
  Canvas c;
  HBRUSH black = gxGetStockBrush(16);
  RECT a{2, 2, 5, 4}, b{5, 2, 8, 4};
  gxFillRect(c.dc, &a, black);
  EXPECT_EQ(c.Row(2, 0, 10), "..###.....");
  EXPECT_EQ(c.Column(3, 0, 6), "..##..");
  HBRUSH red = gxCreateSolidBrush(kRed);
  gxFillRect(c.dc, &b, red);
  EXPECT_EQ(c.At(4, 3), kBlack);
  EXPECT_EQ(c.At(5, 3), kRed);
  EXPECT_EQ(c.At(7, 3), kRed);
  EXPECT_EQ(c.At(8, 3), kWhite);
  gxDeleteBrush(red);

  // 1200 design units per inch on 96 pixels: 12.5 units per pixel.
  Canvas d;
  gxSetMapMode(d.dc, GX_MM_ANISOTROPIC);
  gxSetWindowExt(d.dc, 1200, 1200, nullptr);
  gxSetViewportExt(d.dc, 96, 96, nullptr);
  RECT u{125, 0, 250, 13};  // pixels 10..19 and row 0 (13 units round to 1)
  gxFillRect(d.dc, &u, black);
  POINT p[2] = {{125, 0}, {250, 13}};
  gxLPtoDP(d.dc, p, 2);
  EXPECT_EQ(d.At(p[0].x, 0), kBlack);
  EXPECT_EQ(d.At(p[1].x - 1, 0), kBlack);
  EXPECT_EQ(d.At(p[1].x, 0), kWhite);
  EXPECT_EQ(d.At(p[0].x - 1, 0), kWhite);
  EXPECT_EQ(d.At(p[0].x, p[1].y), kWhite);
}

TEST(GdiDraw, FramesAndOutlinedShapes) {
  Canvas c;
  RECT r{2, 2, 12, 10};
  gxFrame(c.dc, &r, 2, 1, gxGetStockBrush(16));
  EXPECT_EQ(c.Row(5, 0, 14), "..##......##..");
  EXPECT_EQ(c.Column(6, 0, 12), "..#......#..");
  // Widths below a pixel still draw one pixel.
  Canvas d;
  gxFrame(d.dc, &r, 0, 0, gxGetStockBrush(16));
  EXPECT_EQ(d.Row(5, 0, 14), "..#........#..");
  // gxRectangle: one-pixel outline on the rectangle's edge pixels, brush inside.
  Canvas e;
  gxSelectPen(e.dc, gxGetStockPen(22));
  HBRUSH red = gxCreateSolidBrush(kRed);
  gxSelectBrush(e.dc, red);
  gxRectangle(e.dc, 2, 2, 12, 10);
  EXPECT_EQ(e.At(2, 5), kBlack);
  EXPECT_EQ(e.At(11, 5), kBlack);
  EXPECT_EQ(e.At(12, 5), kWhite);
  EXPECT_EQ(e.At(6, 9), kBlack);
  EXPECT_EQ(e.At(6, 5), kRed);
  // An ellipse fills its middle and leaves its box's corners.
  gxEllipse(e.dc, 20, 20, 36, 36);
  EXPECT_EQ(e.At(28, 28), kRed);
  EXPECT_EQ(e.At(20, 20), kWhite);
  gxSelectBrush(e.dc, nullptr);
  gxDeleteBrush(red);
  // Degenerate shapes draw nothing and fail nothing.
  EXPECT_TRUE(gxRectangle(e.dc, 5, 5, 5, 9));
  EXPECT_TRUE(gxEllipse(e.dc, 9, 9, 3, 9));
  POINT one[1] = {{1, 1}};
  EXPECT_FALSE(gxPolygon(e.dc, one, 1));
}

TEST(GdiDraw, BrushStyles) {
  struct Case {
    GXLOGBRUSH brush;
    bool made;
  } cases[] = {
      {{0, kRed, 0, 0}, true},  {{1, 0, 0, 0}, true},   {{2, kBlack, 1, 0}, true},
      {{3, kBlack, 3, kWhite}, true}, {{6, kBlack, 50, kWhite}, true}, {{8, kBlack, 0, kWhite}, true},
      {{4, 0, 0, 0}, false},    {{23, 0, 0, 0}, false},
  };
  for (const auto& k : cases) {
    HBRUSH b = gxCreateBrushIndirect(&k.brush);
    EXPECT_EQ(b != nullptr, k.made) << k.brush.style;
    gxDeleteBrush(b);
  }
  Canvas c;
  // Vertical hatch: one inked column in eight, aligned to the device.
  GXLOGBRUSH hatch{2, kBlack, 1, 0};
  HBRUSH h = gxCreateBrushIndirect(&hatch);
  RECT r{0, 0, 16, 4};
  gxFillRect(c.dc, &r, h);
  EXPECT_EQ(c.Row(1, 0, 16), "....#.......#...");
  gxDeleteBrush(h);
  // A 50 % tint of black over white is mid grey; a hollow brush paints nothing.
  GXLOGBRUSH tint{6, kBlack, 50, kWhite};
  HBRUSH t = gxCreateBrushIndirect(&tint);
  RECT s{0, 10, 4, 14};
  gxFillRect(c.dc, &s, t);
  EXPECT_NEAR(Channel(c.At(1, 11), 0), 128, 1);
  gxDeleteBrush(t);
  RECT q{10, 10, 14, 14};
  gxFillRect(c.dc, &q, gxGetStockBrush(18));
  EXPECT_EQ(c.At(11, 11), kWhite);
  // A left-to-right blend starts in the colour and ends in the second.
  GXLOGBRUSH blend{8, kBlack, 0, kWhite};
  HBRUSH g = gxCreateBrushIndirect(&blend);
  RECT w{0, 20, 40, 24};
  gxFillRect(c.dc, &w, g);
  EXPECT_LT(Channel(c.At(0, 21), 0), 10);
  EXPECT_GT(Channel(c.At(39, 21), 0), 245);
  gxDeleteBrush(g);
}

TEST(GdiDraw, ClipIntersectExcludeAndRestore) {
  Canvas c;
  HBRUSH black = gxGetStockBrush(16);
  const int32_t level = gxSaveDC(c.dc);
  ASSERT_GT(level, 0);
  gxIntersectClipRect(c.dc, 2, 0, 10, 40);
  gxExcludeClipRect(c.dc, 4, 0, 6, 40);
  RECT all{0, 0, 40, 2};
  gxFillRect(c.dc, &all, black);
  EXPECT_EQ(c.Row(0, 0, 12), "..##..####..");
  RECT inside{4, 0, 6, 2}, outside{20, 0, 30, 2};
  EXPECT_FALSE(gxRectVisible(c.dc, &inside));
  EXPECT_FALSE(gxRectVisible(c.dc, &outside));
  RECT part{0, 0, 3, 2};
  EXPECT_TRUE(gxRectVisible(c.dc, &part));
  RECT box;
  ASSERT_TRUE(gxGetClipBox(c.dc, &box));
  EXPECT_EQ(box.left, 2);
  EXPECT_EQ(box.right, 10);
  ASSERT_TRUE(gxRestoreDC(c.dc, -1));
  RECT row{0, 5, 40, 6};
  gxFillRect(c.dc, &row, black);
  EXPECT_EQ(c.Row(5, 0, 12), "############");
  EXPECT_FALSE(gxRestoreDC(c.dc, -1));
  // Beyond the image nothing is visible.
  RECT far{100, 100, 120, 120};
  EXPECT_FALSE(gxRectVisible(c.dc, &far));
}

TEST(GdiDraw, EllipticClip) {
  Canvas c;
  RECT e{0, 0, 20, 20};
  gxSaveDC(c.dc);
  gxIntersectClipEllipse(c.dc, &e);
  RECT all{0, 0, 40, 40};
  gxFillRect(c.dc, &all, gxGetStockBrush(16));
  gxRestoreDC(c.dc, -1);
  EXPECT_EQ(c.At(10, 10), kBlack);
  EXPECT_EQ(c.At(1, 1), kWhite);
  EXPECT_EQ(c.At(25, 10), kWhite);
}

// Rotation turns drawing clockwise about the origin, as the canvas turns
// points for hit testing; a quarter turn moves a bar below the pivot to
// its left.
TEST(GdiDraw, RotationAboutAnOrigin) {
  Canvas c;
  GXROTATEPARAMS old{};
  ASSERT_TRUE(gxRotateDC(c.dc, 9000, 20, 20, &old));
  EXPECT_EQ(old.angle, 0);
  RECT bar{20, 20, 30, 22};  // right of the pivot
  gxFillRect(c.dc, &bar, gxGetStockBrush(16));
  EXPECT_EQ(c.At(25, 21), kWhite);
  EXPECT_EQ(c.At(19, 25), kBlack);  // now below the pivot
  GXROTATEPARAMS now{};
  gxGetDCRotateParams(c.dc, &now);
  EXPECT_EQ(now.angle, 9000);
  gxRotateDCEx(c.dc, 9000, nullptr);
  gxGetDCRotateParams(c.dc, &now);
  EXPECT_EQ(now.angle, 18000);
  gxSetDCRotateParams(c.dc, &old);
  gxFillRect(c.dc, &bar, gxGetStockBrush(16));
  EXPECT_EQ(c.At(25, 21), kBlack);
  // Angles of any size are taken modulo a full turn.
  EXPECT_TRUE(gxRotateDC(c.dc, INT32_MIN, 0, 0, nullptr));
  EXPECT_TRUE(gxRotateDCEx(c.dc, INT32_MAX, nullptr));
  RECT any{0, 0, 5, 5};
  EXPECT_TRUE(gxFillRect(c.dc, &any, gxGetStockBrush(16)));
}

TEST(GdiDraw, ExclusiveOrDrawsTwiceToNothing) {
  Canvas c;
  RECT r{5, 5, 10, 10};
  HBRUSH red = gxCreateSolidBrush(kRed);
  RECT half{0, 0, 7, 40};
  gxFillRect(c.dc, &half, red);
  gxDeleteBrush(red);
  gxInvertRect(c.dc, &r);
  EXPECT_EQ(c.At(6, 6), 0xFFFF00u);  // red inverted
  EXPECT_EQ(c.At(8, 6), kBlack);     // white inverted
  EXPECT_EQ(c.At(10, 6), kWhite);
  gxInvertRect(c.dc, &r);
  EXPECT_EQ(c.At(6, 6), kRed);
  EXPECT_EQ(c.At(8, 6), kWhite);
  // A rubber band in write mode 3.
  gxSelectPen(c.dc, gxGetStockPen(22));
  EXPECT_EQ(gxSetWriteMode(c.dc, 3), 0);
  for (int pass = 0; pass < 2; ++pass) {
    gxMoveTo(c.dc, 10, 20, nullptr);
    gxLineTo(c.dc, 30, 20);
    EXPECT_EQ(c.At(15, 20), pass == 0 ? kBlack : kWhite);
  }
  gxSetWriteMode(c.dc, 0);
}

// The shapes of the board's focus in write mode 3: a frame painted with a
// white brush and an ellipse outlined with a white pen of width 2 invert
// the pixels they cover (a red pixel turns cyan, white turns black, not
// white), and a second drawing on the same place gives every pixel back.
TEST(GdiDraw, FramesAndEllipsesInTheInvertingModeDrawTwiceToNothing) {
  HBRUSH white = gxCreateSolidBrush(kWhite);
  HPEN pen = gxCreatePen(0, 2, kWhite);
  struct Case {
    const char* what;
    std::function<void(HDC)> draw;
    int32_t onX, onY, offX, offY;  // a pixel of the shape, one beside it
  } cases[] = {
      {"frame 2 x 2", [&](HDC dc) { RECT r{4, 4, 20, 16}; gxFrame(dc, &r, 2, 2, white); }, 5, 10, 6, 10},
      {"ellipse, no brush",
       [&](HDC dc) {
         HPEN old = gxSelectPen(dc, pen);
         HBRUSH oldBrush = gxSelectBrush(dc, nullptr);
         gxEllipse(dc, 4, 4, 24, 24);
         gxSelectBrush(dc, oldBrush);
         gxSelectPen(dc, old);
       },
       14, 4, 14, 14},
  };
  for (const Case& k : cases) {
    Canvas c(30, 30);
    HBRUSH red = gxCreateSolidBrush(kRed);
    RECT half{0, 0, 30, 8};
    gxFillRect(c.dc, &half, red);
    gxDeleteBrush(red);
    std::vector<COLORREF> before;
    for (int32_t y = 0; y < 30; ++y)
      for (int32_t x = 0; x < 30; ++x) before.push_back(c.At(x, y));
    EXPECT_EQ(gxSetWriteMode(c.dc, 3), 0);
    k.draw(c.dc);
    const COLORREF was = before[static_cast<size_t>(k.onY * 30 + k.onX)];
    EXPECT_EQ(c.At(k.onX, k.onY), was ^ 0xFFFFFFu) << k.what;
    EXPECT_EQ(c.At(k.offX, k.offY), before[static_cast<size_t>(k.offY * 30 + k.offX)]) << k.what;
    k.draw(c.dc);
    gxSetWriteMode(c.dc, 0);
    std::vector<COLORREF> after;
    for (int32_t y = 0; y < 30; ++y)
      for (int32_t x = 0; x < 30; ++x) after.push_back(c.At(x, y));
    EXPECT_EQ(after, before) << k.what;
  }
  gxDeletePen(pen);
  gxDeleteBrush(white);
}

TEST(GdiDraw, FocusRectangleDotsTheBorderAndDrawsTwiceToNothing) {
  Canvas c;
  RECT r{2, 3, 9, 7};  // 7 x 4 pixels
  ASSERT_TRUE(gxDrawFocusRect(c.dc, &r));
  // Every other pixel of the border from the top left corner, inside
  // nothing, outside nothing.
  EXPECT_EQ(c.Row(3, 0, 11), "..#.#.#.#..");
  EXPECT_EQ(c.Row(4, 0, 11), "...........");
  EXPECT_EQ(c.Row(5, 0, 11), "..#.....#..");
  EXPECT_EQ(c.Row(6, 0, 11), "...#.#.#...");
  EXPECT_EQ(c.Row(2, 0, 11), "...........");
  EXPECT_EQ(c.Row(7, 0, 11), "...........");
  ASSERT_TRUE(gxDrawFocusRect(c.dc, &r));
  for (int32_t y = 2; y < 8; ++y) EXPECT_EQ(c.Row(y, 0, 11), "...........") << y;
  // A one-pixel-high rectangle inverts each pixel once.
  RECT line{0, 20, 6, 21};
  gxDrawFocusRect(c.dc, &line);
  EXPECT_EQ(c.Row(20, 0, 8), "#.#.#...");
  RECT empty{5, 5, 5, 9};
  EXPECT_TRUE(gxDrawFocusRect(c.dc, &empty));
  EXPECT_FALSE(gxDrawFocusRect(c.dc, nullptr));
}

TEST(GdiDraw, SystemColoursDrawInTheirPresentValue) {
  Canvas c;
  EXPECT_EQ(gxGetSysColor(GX_COLOR_WINDOW), kWhite);
  EXPECT_EQ(gxGetSysColor(GX_COLOR_HIGHLIGHTTEXT), kWhite);
  EXPECT_EQ(gxGetSysColor(GX_COLOR_WINDOWTEXT), kBlack);
  EXPECT_EQ(gxGetSysColor(GX_COLOR_APPWORKSPACE), 0xABABABu);
  const COLORREF highlight = gxGetSysColor(GX_COLOR_HIGHLIGHT);
  EXPECT_NE(highlight, kWhite);
  EXPECT_NE(highlight, kBlack);
  EXPECT_EQ(gxGetSysColor(-1), 0u);
  EXPECT_EQ(gxGetSysColor(31), 0u);
  EXPECT_EQ(gxSetSysColor(40, kRed), 0u);

  // Stock brush 39 paints the highlight, also after the theme changed.
  RECT a{0, 0, 10, 10};
  ASSERT_NE(gxGetStockBrush(39), nullptr);
  gxFillRect(c.dc, &a, gxGetStockBrush(39));
  EXPECT_EQ(c.At(5, 5), highlight);
  EXPECT_EQ(gxSetSysColor(GX_COLOR_HIGHLIGHT, kRed), highlight);
  RECT b{10, 0, 20, 10};
  gxFillRect(c.dc, &b, gxGetStockBrush(39));
  EXPECT_EQ(c.At(15, 5), kRed);
  EXPECT_EQ(c.At(5, 5), highlight);  // what was drawn stays

  // A brush, a pen and the text colour made of a system colour.
  HBRUSH face = gxCreateSolidBrush(GX_SYSCOLOR(GX_COLOR_BTNFACE));
  RECT d{0, 10, 10, 20};
  gxFillRect(c.dc, &d, face);
  EXPECT_EQ(c.At(5, 15), gxGetSysColor(GX_COLOR_BTNFACE));
  gxDeleteBrush(face);
  HPEN pen = gxCreatePen(0, 1, GX_SYSCOLOR(GX_COLOR_HIGHLIGHT));
  gxSelectPen(c.dc, pen);
  gxMoveTo(c.dc, 0, 25, nullptr);
  gxLineTo(c.dc, 10, 25);
  EXPECT_EQ(c.At(3, 25), kRed);
  gxSelectPen(c.dc, nullptr);
  gxDeletePen(pen);
  gxSetTextColor(c.dc, GX_SYSCOLOR(GX_COLOR_HIGHLIGHT));
  GXFONTSPEC spec{};
  spec.height = 10;
  std::u16string face16 = GX_TEST_FACE;
  std::copy(face16.begin(), face16.end(), spec.face);
  HFONT font = gxCreateFont(c.dc, &spec);
  gxSelectFont(c.dc, font);
  gxExtTextOut(c.dc, 20, 20, 0, nullptr, u"H", 1, nullptr);
  bool red = false;
  for (int32_t y = 20; y < 30; ++y)
    for (int32_t x = 20; x < 25; ++x) red = red || c.At(x, y) == kRed;
  EXPECT_TRUE(red);
  gxSelectFont(c.dc, nullptr);
  gxDeleteFont(font);

  gxResetSysColors();
  EXPECT_EQ(gxGetSysColor(GX_COLOR_HIGHLIGHT), highlight);
}

TEST(GdiDraw, LayersBlendWithTheirAlpha) {
  struct Case {
    uint32_t alpha;
    int green;  // of red over white
  } cases[] = {{255, 0}, {0, 255}, {128, 127}};
  for (const auto& k : cases) {
    Canvas c;
    RECT r{0, 0, 10, 10};
    BOOL made = FALSE;
    HDC layer = gxBeginCosmeticDC(c.dc, &r, 3, &made);
    ASSERT_TRUE(made);
    HBRUSH red = gxCreateSolidBrush(kRed);
    gxFillRect(layer, &r, red);
    gxDeleteBrush(red);
    GXCOSMETICDCEX rec{};
    rec.alpha = k.alpha;
    EXPECT_EQ(gxEndCosmeticDCEx(layer, &rec), c.dc);
    EXPECT_NEAR(Channel(c.At(5, 5), 8), k.green, 1) << k.alpha;
    EXPECT_EQ(Channel(c.At(5, 5), 0), 255);
  }
  static_assert(offsetof(GXCOSMETICDCEX, alpha) == 24 && sizeof(GXCOSMETICDCEX) == 1014);
  // Closing a layer that was never opened changes nothing.
  Canvas c;
  EXPECT_EQ(gxEndCosmeticDCEx(c.dc, nullptr), c.dc);
}

// A layer closed with a blend mode in the record's first word meets a
// known background by that mode; the expected pixels come from the
// textbook formulas of each blend, worked out here on 0..1 channels.
struct Rgb {
  double r, g, b;
};
Rgb Of(COLORREF c) { return {Channel(c, 0) / 255.0, Channel(c, 8) / 255.0, Channel(c, 16) / 255.0}; }
double Lum(const Rgb& c) { return 0.3 * c.r + 0.59 * c.g + 0.11 * c.b; }
// The backdrop's colour moved to the lightness l, kept inside the gamut.
Rgb WithLum(Rgb c, double l) {
  const double d = l - Lum(c);
  c = {c.r + d, c.g + d, c.b + d};
  const double y = Lum(c), lo = std::min({c.r, c.g, c.b}), hi = std::max({c.r, c.g, c.b});
  auto clip = [&](double v) {
    if (lo < 0) v = y + (v - y) * y / (y - lo);
    if (hi > 1) v = y + (v - y) * (1 - y) / (hi - y);
    return v;
  };
  return {clip(c.r), clip(c.g), clip(c.b)};
}
Rgb Blend(uint32_t mode, const Rgb& s, const Rgb& d) {
  auto each = [&](double (*f)(double, double)) { return Rgb{f(s.r, d.r), f(s.g, d.g), f(s.b, d.b)}; };
  switch (mode) {
    case 1: return each([](double a, double b) { return a * b; });
    case 2: return WithLum(d, Lum(s));
    case 3: return each([](double a, double b) { return std::min(a, b); });
    case 4: return each([](double a, double b) { return a + b - a * b; });
    default: return s;
  }
}

TEST(GdiDraw, LayersBlendByTheirMode) {
  // A tan paper under a layer holding a blue-green square and, beside it,
  // white: each mode gives its own pair of pixels.
  constexpr COLORREF kPaper = 0x6496C8;   // red 200, green 150, blue 100
  constexpr COLORREF kInk = 0xF07828;     // red 40, green 120, blue 240
  const struct {
    uint32_t mode, alpha;
  } cases[] = {{0, 255}, {1, 255}, {2, 255}, {3, 255}, {4, 255}, {1, 128}, {4, 128}, {7, 255}};
  for (const auto& k : cases) {
    SCOPED_TRACE("mode " + std::to_string(k.mode) + ", alpha " + std::to_string(k.alpha));
    Canvas c;
    RECT all{0, 0, 40, 40}, left{0, 0, 20, 40}, right{20, 0, 40, 40};
    HBRUSH paper = gxCreateSolidBrush(kPaper), ink = gxCreateSolidBrush(kInk), white = gxCreateSolidBrush(kWhite);
    gxFillRect(c.dc, &all, paper);
    BOOL made = FALSE;
    HDC layer = gxBeginCosmeticDC(c.dc, &all, 3, &made);
    ASSERT_TRUE(made);
    gxFillRect(layer, &left, ink);
    gxFillRect(layer, &right, white);
    GXCOSMETICDCEX rec{};
    rec.reserved[0] = k.mode;
    rec.alpha = k.alpha;
    EXPECT_EQ(gxEndCosmeticDCEx(layer, &rec), c.dc);
    for (HBRUSH brush : {paper, ink, white}) gxDeleteBrush(brush);
    const double a = k.alpha / 255.0;
    for (const auto& [x, source] : {std::pair{10, kInk}, std::pair{30, kWhite}}) {
      const Rgb d = Of(kPaper), b = Blend(k.mode, Of(source), d);
      const Rgb want{a * b.r + (1 - a) * d.r, a * b.g + (1 - a) * d.g, a * b.b + (1 - a) * d.b};
      const COLORREF got = c.At(x, 20);
      EXPECT_NEAR(Channel(got, 0), want.r * 255, 2) << "red at " << x;
      EXPECT_NEAR(Channel(got, 8), want.g * 255, 2) << "green at " << x;
      EXPECT_NEAR(Channel(got, 16), want.b * 255, 2) << "blue at " << x;
    }
  }
}

// The test face inks each character from 1/10 to 9/10 of its advance, so
// the first glyph's ink starts at the text's x plus a tenth of an advance.
TEST(GdiDraw, TestFaceInkFollowsTheAdvances) {
  Canvas c(120, 40);
  GXFONTSPEC spec{};
  spec.height = 20;  // advance 10, ascent 16
  std::memcpy(spec.face, GX_TEST_FACE, sizeof(GX_TEST_FACE));
  HFONT font = gxCreateFont(c.dc, &spec);
  ASSERT_NE(font, nullptr);
  gxSelectFont(c.dc, font);
  gxSetTextColor(c.dc, kRed);
  gxSetTextAlign(c.dc, 24);
  ASSERT_TRUE(gxExtTextOut(c.dc, 10, 30, 0x1000, nullptr, u"AB C", 4, nullptr));
  EXPECT_EQ(c.Row(29, 10, 52), ".########..########............########...");
  EXPECT_EQ(c.At(11, 29), kRed);
  EXPECT_EQ(c.At(11, 30), kWhite);  // nothing below the baseline
  EXPECT_EQ(c.Column(12, 16, 31), "...###########.");  // 7/10 of the ascent 16
  // Justified: the blank widens so that the text ends at the rectangle's right.
  Canvas j(120, 40);
  gxSelectFont(j.dc, font);
  gxSetTextAlign(j.dc, 24);
  RECT right{10, 0, 70, 40};
  gxExtTextOut(j.dc, 10, 30, 0x1000 | 0x4000, &right, u"AB C", 4, nullptr);
  EXPECT_EQ(j.At(61, 29), kBlack);  // C starts at 70 - 10, inked from 61
  EXPECT_EQ(j.At(41, 29), kWhite);  // where C would have been
  // Top alignment puts the cell's top at y; clip option 4 cuts at the rectangle.
  Canvas t(120, 40);
  gxSelectFont(t.dc, font);
  RECT clip{0, 0, 15, 40};
  gxExtTextOut(t.dc, 10, 0, 4, &clip, u"AB", 2, nullptr);
  EXPECT_EQ(t.At(12, 15), kBlack);
  EXPECT_EQ(t.At(12, 16), kWhite);
  EXPECT_EQ(t.At(16, 15), kWhite);
  gxSelectFont(t.dc, nullptr);
  gxDeleteFont(font);
}

// Plain text of the test face lights exactly the pixels its glyph boxes
// light when filled as a path (a solid fill effect in the text colour
// draws the same boxes through the path): under a clip of several
// rectangles, inside a layer, with shifted origins, with clip option 4,
// and on a band whose clip cuts lines in half.
TEST(GdiDraw, TestFaceInkMatchesItsFilledPath) {
  struct Case {
    const char* name;
    std::function<void(HDC)> setup;
  } cases[] = {
      {"plain", [](HDC) {}},
      {"clip with holes", [](HDC dc) {
         gxExcludeClipRect(dc, 14, 0, 27, 40);
         gxExcludeClipRect(dc, 40, 20, 80, 26);
       }},
      {"band cutting the line", [](HDC dc) { gxIntersectClipRect(dc, 0, 19, 120, 23); }},
      {"shifted origins", [](HDC dc) {
         gxSetWindowOrg(dc, -3, 2, nullptr);
         gxSetViewportOrg(dc, 5, -1, nullptr);
       }},
      {"layer", [](HDC dc) {
         RECT r{20, 10, 60, 30};
         BOOL made = FALSE;
         gxBeginCosmeticDC(dc, &r, 1, &made);
       }},
  };
  GXFONTSPEC spec{};
  spec.height = 20;
  std::memcpy(spec.face, GX_TEST_FACE, sizeof(GX_TEST_FACE));
  for (const Case& k : cases) {
    for (const bool clipped : {false, true}) {
      SCOPED_TRACE(std::string(k.name) + (clipped ? ", clip option" : ""));
      Canvas plain(120, 40), path(120, 40);
      HFONT font = gxCreateFont(plain.dc, &spec);
      ASSERT_NE(font, nullptr);
      HBRUSH fill = gxCreateSolidBrush(kRed);
      for (Canvas* c : {&plain, &path}) {
        gxSelectFont(c->dc, font);
        gxSetTextAlign(c->dc, 24);
        gxSetTextColor(c->dc, kGreen);
        if (c == &path) {
          GXTEXTEFFECT e{};
          e.flags = 1;  // the fill takes the text colour
          e.fill = fill;
          ASSERT_TRUE(gxSetTextEffect(c->dc, &e));
        }
        k.setup(c->dc);
        RECT rect{12, 12, 90, 40};
        ASSERT_TRUE(gxExtTextOut(c->dc, 10, 30, clipped ? 4 : 0, &rect, u"AB Cdefg", 8, nullptr));
        GXCOSMETICDCEX end{};
        end.alpha = 255;
        gxEndCosmeticDCEx(c->dc, &end);
        gxSetTextEffect(c->dc, nullptr);
        gxSelectFont(c->dc, nullptr);
      }
      int inked = 0;
      for (int32_t y = 0; y < 40; ++y) {
        EXPECT_EQ(plain.Row(y, 0, 120), path.Row(y, 0, 120)) << "row " << y;
        for (int32_t x = 0; x < 120; ++x) {
          ASSERT_EQ(plain.At(x, y), path.At(x, y)) << x << "," << y;
          inked += plain.At(x, y) == kGreen;
        }
      }
      EXPECT_GT(inked, 0);
      gxDeleteBrush(fill);
      gxDeleteFont(font);
    }
  }
}

TEST(GdiDraw, UnderlinedTextDrawsABar) {
  Canvas c(120, 40);
  GXFONTSPEC spec{};
  spec.height = 20;
  spec.style = 0x0010;
  std::memcpy(spec.face, GX_TEST_FACE, sizeof(GX_TEST_FACE));
  HFONT font = gxCreateFont(c.dc, &spec);
  gxSelectFont(c.dc, font);
  gxSetTextAlign(c.dc, 24);
  gxExtTextOut(c.dc, 10, 20, 0, nullptr, u"A B", 3, nullptr);
  // The bar runs under the blank too, below the baseline.
  bool found = false;
  for (int y = 21; y < 26; ++y) found = found || c.At(25, y) == kBlack;
  EXPECT_TRUE(found);
  gxSelectFont(c.dc, nullptr);
  gxDeleteFont(font);
}

TEST(GdiDraw, ImagesStretchMirrorAndKeepTransparency) {
  Canvas c;
  // 2 x 1: opaque red, then fully transparent.
  const uint32_t px[2] = {0xFFFF0000u, 0x00000000u};
  RECT r{0, 0, 20, 10};
  ASSERT_TRUE(gxDrawImage(c.dc, reinterpret_cast<const uint8_t*>(px), 2, 1, 8, &r, 0));
  EXPECT_EQ(c.At(2, 5), kRed);
  EXPECT_EQ(c.At(18, 5), kWhite);
  Canvas m;
  gxDrawImage(m.dc, reinterpret_cast<const uint8_t*>(px), 2, 1, 8, &r, 0x10);
  EXPECT_EQ(m.At(2, 5), kWhite);
  EXPECT_EQ(m.At(18, 5), kRed);
  // Bad sizes and data.
  EXPECT_FALSE(gxDrawImage(c.dc, reinterpret_cast<const uint8_t*>(px), 0, 1, 8, &r, 0));
  EXPECT_FALSE(gxDrawImage(c.dc, reinterpret_cast<const uint8_t*>(px), 2, 1, 4, &r, 0));
  const uint8_t junk[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 1, 2, 3};
  EXPECT_FALSE(gxDrawImageFile(c.dc, junk, sizeof junk, &r, 0));
  const uint8_t jpeg[] = {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0};
  EXPECT_FALSE(gxDrawImageFile(c.dc, jpeg, sizeof jpeg, &r, 0));
  const uint8_t text[] = "not a picture";
  EXPECT_FALSE(gxDrawImageFile(c.dc, text, sizeof text, &r, 0));
}

// An image drawn one pixel for one: opaque pixels land as they are, and a
// pixel that is not opaque lets what was there show through, wherever it
// lies in its row (rows of 21 pixels: in a run of 16, of 4, or the last).
TEST(GdiDraw, ImagesCopiedOnePixelForOneKeepTheirTransparency) {
  constexpr int32_t kW = 21, kH = 3;
  const struct {
    const char* name;
    int32_t x, y;
    uint32_t pixel;  // premultiplied
  } cases[] = {
      {"all opaque", -1, -1, 0},
      {"first pixel clear", 0, 0, 0x00000000u},
      {"clear in a run of 16", 10, 1, 0x00000000u},
      {"clear in a run of 4", 17, 1, 0x00000000u},
      {"last pixel clear", 20, 2, 0x00000000u},
      {"half clear at a row's end", 20, 0, 0x80800000u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint32_t> px(size_t{kW} * kH, 0xFFFF0000u);
    if (c.x >= 0) px[size_t(c.y) * kW + size_t(c.x)] = c.pixel;
    Canvas canvas;
    RECT r{5, 5, 5 + kW, 5 + kH};
    ASSERT_TRUE(gxDrawImage(canvas.dc, reinterpret_cast<const uint8_t*>(px.data()), kW, kH, kW * 4, &r, 0));
    for (int32_t y = 0; y < kH; ++y) {
      for (int32_t x = 0; x < kW; ++x) {
        const COLORREF got = canvas.At(5 + x, 5 + y);
        if (x != c.x || y != c.y) {
          EXPECT_EQ(got, kRed) << x << "," << y;
        } else if (c.pixel == 0) {
          EXPECT_EQ(got, kWhite) << x << "," << y;
        } else {
          EXPECT_EQ(Channel(got, 0), 0xFF) << x << "," << y;  // red over white
          EXPECT_GT(Channel(got, 8), 0x60) << x << "," << y;
          EXPECT_LT(Channel(got, 8), 0xA0) << x << "," << y;
        }
      }
    }
    EXPECT_EQ(canvas.At(4, 5), kWhite);
    EXPECT_EQ(canvas.At(5 + kW, 5), kWhite);
  }
}

// Pixels drawn as an image are read as they were when the call was made:
// another context's pixels, and the context's own, drawn onto it shifted
// (read while the paint covers them, the red would run on to the right).
TEST(GdiDraw, ImagesOfAContextsPixelsAreReadAsTheyWere) {
  HBRUSH black = gxGetStockBrush(16);
  Canvas from(10, 4);
  RECT all{0, 0, 10, 4};
  gxFillRect(from.dc, &all, black);
  Canvas c(40, 4);
  HBRUSH red = gxCreateSolidBrush(kRed);
  RECT left{0, 0, 10, 4};
  gxFillRect(c.dc, &left, red);
  gxDeleteBrush(red);
  int32_t w = 0, h = 0, stride = 0;
  const uint8_t* own = gxGetDCImage(c.dc, &w, &h, &stride);
  ASSERT_NE(own, nullptr);
  RECT shifted{10, 0, 10 + w, h};
  ASSERT_TRUE(gxDrawImage(c.dc, own, w, h, stride, &shifted, 0));
  EXPECT_EQ(c.Row(1, 0, 40), "####################....................");
  EXPECT_EQ(c.At(19, 1), kRed);
  int32_t fw = 0, fh = 0, fstride = 0;
  const uint8_t* other = gxGetDCImage(from.dc, &fw, &fh, &fstride);
  ASSERT_NE(other, nullptr);
  RECT at{30, 0, 30 + fw, fh};
  ASSERT_TRUE(gxDrawImage(c.dc, other, fw, fh, fstride, &at, 0));
  EXPECT_EQ(c.At(30, 2), kBlack);
  EXPECT_EQ(c.At(39, 2), kBlack);
  EXPECT_EQ(c.At(29, 2), kWhite);
}

// A grey w x h JPEG made with libjpeg.
std::string MakeJpeg(uint32_t w, uint32_t h) { return kvtest::MakeGreyJpeg(w, h); }

// JPEG bytes claiming more pixels than they hold (a size changed in the
// frame head, a scan without its data) are not painted, and no image of
// the claimed size is made; the whole picture is.
TEST(GdiDraw, JpegsClaimingMoreThanTheirBytesAreNotDecoded) {
  const std::string whole = MakeJpeg(16, 16);
  std::string claims = whole;
  const size_t sof = claims.find("\xFF\xC0");
  ASSERT_NE(sof, std::string::npos);
  claims[sof + 5] = 0x1F;  // 8000 x 8000
  claims[sof + 6] = 0x40;
  claims[sof + 7] = 0x1F;
  claims[sof + 8] = 0x40;
  const size_t sos = whole.find("\xFF\xDA");
  ASSERT_NE(sos, std::string::npos);
  const size_t data = sos + 2 + (static_cast<uint8_t>(whole[sos + 2]) << 8 | static_cast<uint8_t>(whole[sos + 3]));
  const std::string noData = whole.substr(0, data) + "\xFF\xD9";
  Canvas c;
  RECT r{0, 0, 20, 20};
  auto bytes = [](const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); };
  EXPECT_FALSE(gxDrawImageFile(c.dc, bytes(claims), static_cast<uint32_t>(claims.size()), &r, 0));
  EXPECT_EQ(gxDecodeImage(bytes(claims), static_cast<uint32_t>(claims.size())), nullptr);
  EXPECT_FALSE(gxDrawImageFile(c.dc, bytes(noData), static_cast<uint32_t>(noData.size()), &r, 0));
  EXPECT_EQ(c.At(10, 10), kWhite);
  ASSERT_TRUE(gxDrawImageFile(c.dc, bytes(whole), static_cast<uint32_t>(whole.size()), &r, 0));
  EXPECT_NE(c.At(10, 10), kWhite);
  GXIMAGE* image = gxDecodeImage(bytes(whole), static_cast<uint32_t>(whole.size()));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(gxImageBytes(image), 16u * 16u * 4u);
  gxFreeImage(image);
}

TEST(GdiDraw, PngSavesAndPdfContexts) {
  Canvas c(8, 8);
  const std::string dir = getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp";
  EXPECT_TRUE(gxSaveDCToPng(c.dc, (dir + "/gdi_draw.png").c_str()));
  EXPECT_FALSE(gxSaveDCToPng(c.dc, "/nonexistent-folder/x.png"));
  HDC pdf = gxCreatePdfDC((dir + "/gdi_draw.pdf").c_str(), 72, 72, 300);
  ASSERT_NE(pdf, nullptr);
  EXPECT_TRUE(gxIsPrinterDC(pdf));
  EXPECT_FALSE(gxIsPrinterDC(c.dc));
  RECT r{0, 0, 600, 600};
  EXPECT_TRUE(gxFillRect(pdf, &r, gxGetStockBrush(16)));
  EXPECT_EQ(gxGetPixel(pdf, 0, 0), 0xFFFFFFFFu);
  gxDeleteDC(pdf);
  EXPECT_EQ(gxCreatePdfDC((dir + "/x.pdf").c_str(), 0, 72, 300), nullptr);
  gxSetPseudoPrintDC(c.dc, TRUE);
  EXPECT_TRUE(gxIsPseudoPrintDC(c.dc));
  EXPECT_TRUE(gxIsPrinterDC(c.dc));
  // Later tests check that the temporary folder is left empty.
  std::remove((dir + "/gdi_draw.png").c_str());
  std::remove((dir + "/gdi_draw.pdf").c_str());
}

TEST(GdiDraw, DeletedObjectsLeaveContextsSafe) {
  Canvas c;
  HPEN pen = gxCreatePen(0, 1, kRed);
  HBRUSH brush = gxCreateSolidBrush(kRed);
  gxSelectPen(c.dc, pen);
  gxSelectBrush(c.dc, brush);
  gxSaveDC(c.dc);
  EXPECT_TRUE(gxDeletePen(pen));
  EXPECT_TRUE(gxDeleteBrush(brush));
  EXPECT_FALSE(gxDeletePen(pen));
  gxRestoreDC(c.dc, -1);
  EXPECT_TRUE(gxRectangle(c.dc, 2, 2, 8, 8));  // stock pen, no fill
  EXPECT_EQ(c.At(2, 4), kBlack);
  EXPECT_EQ(c.At(4, 4), kWhite);
  EXPECT_TRUE(gxDeletePen(gxGetStockPen(22)));
  EXPECT_NE(gxGetStockPen(22), nullptr);
  EXPECT_EQ(gxGetStockPen(3), nullptr);
  EXPECT_EQ(gxCreatePen(9, 1, 0), nullptr);
}

}  // namespace

TEST(GdiDraw, TextEffectsFillOutlineAndShadow) {
  GXFONTSPEC spec{};
  spec.height = 20;  // "A" at x 10 inks 11..18, rows 19..29
  std::memcpy(spec.face, GX_TEST_FACE, sizeof(GX_TEST_FACE));
  struct Case {
    const char* name;
    uint32_t flags;
    bool fill, outline, shadow;
    int32_t opacity;
    COLORREF inside;     // (14, 25)
    COLORREF shadowAt;   // (34, 25): where the shadow 20 to the right falls
  };
  const Case cases[] = {
      // Bits 0 and 1 link the fill's colours to the text's: a solid red
      // fill linked by bit 0 paints in the text colour (green here).
      {"fill linked to the text colour", 1, true, false, false, 255, kGreen, kWhite},
      {"both colours linked", 3, true, false, false, 255, kGreen, kWhite},
      {"fill off: text colour", 0, true, false, false, 255, kGreen, kWhite},
      {"outline only", 0, false, true, false, 255, kWhite, kWhite},
      {"opaque shadow", 1, true, false, true, 255, kGreen, kBlack},
      {"clear shadow", 1, true, false, true, 0, kGreen, kWhite},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Canvas c(120, 40);
    HFONT font = gxCreateFont(c.dc, &spec);
    ASSERT_NE(font, nullptr);
    gxSelectFont(c.dc, font);
    gxSetTextAlign(c.dc, 24);
    gxSetTextColor(c.dc, kGreen);
    HBRUSH fill = gxCreateSolidBrush(kRed);
    HBRUSH shadow = gxCreateSolidBrush(kBlack);
    HPEN pen = gxCreatePen(0, 1, 0xFF0000);
    GXTEXTEFFECT e{};
    e.flags = k.flags;
    e.fill = k.fill ? fill : nullptr;
    e.outline = k.outline ? pen : nullptr;
    e.shadow = k.shadow ? shadow : nullptr;
    e.shadowDx = 20;
    e.shadowOpacity = k.opacity;
    ASSERT_TRUE(gxSetTextEffect(c.dc, &e));
    // The effect keeps its own copies of the brushes and the pen.
    gxDeleteBrush(fill);
    gxDeleteBrush(shadow);
    gxDeletePen(pen);
    ASSERT_TRUE(gxExtTextOut(c.dc, 10, 30, 0, nullptr, u"A", 1, nullptr));
    EXPECT_EQ(c.At(14, 25), k.inside);
    EXPECT_EQ(c.At(34, 25), k.shadowAt);
    if (k.outline) { EXPECT_NE(c.Column(14, 16, 22).find('#'), std::string::npos); }
    gxSelectFont(c.dc, nullptr);
    gxDeleteFont(font);
  }
}

TEST(GdiDraw, TextEffectFollowsSavedStateAndClears) {
  Canvas c(120, 40);
  GXFONTSPEC spec{};
  spec.height = 20;
  std::memcpy(spec.face, GX_TEST_FACE, sizeof(GX_TEST_FACE));
  HFONT font = gxCreateFont(c.dc, &spec);
  gxSelectFont(c.dc, font);
  gxSetTextAlign(c.dc, 24);
  HBRUSH fill = gxCreateSolidBrush(kRed);
  GXTEXTEFFECT e{};
  e.flags = 1;
  e.fill = fill;
  const int32_t level = gxSaveDC(c.dc);
  gxSetTextEffect(c.dc, &e);
  gxRestoreDC(c.dc, level);
  gxExtTextOut(c.dc, 10, 30, 0, nullptr, u"A", 1, nullptr);
  EXPECT_EQ(c.At(14, 25), kBlack);  // the effect went with the restore
  gxSetTextEffect(c.dc, &e);
  gxSetTextEffect(c.dc, nullptr);
  gxExtTextOut(c.dc, 30, 30, 0, nullptr, u"A", 1, nullptr);
  EXPECT_EQ(c.At(34, 25), kBlack);
  // The brush angle: added to, answered, set back.
  EXPECT_EQ(gxIncBrushAngle(c.dc, 9000), 0);
  EXPECT_EQ(gxIncBrushAngle(c.dc, 27000 + 9000), 9000);
  EXPECT_TRUE(gxRotateBrushes(c.dc, 0));
  EXPECT_EQ(gxIncBrushAngle(c.dc, 0), 0);
  EXPECT_EQ(gxIncBrushAngle(nullptr, 10), -1);
  gxSetTextEffect(c.dc, nullptr);
  gxDeleteBrush(fill);
  gxSelectFont(c.dc, nullptr);
  gxDeleteFont(font);
}

namespace {

// A fresh image context is in the default mapping, 1,200 logical units an
// inch on its 96 pixels an inch: a rectangle given in pixels covers a
// twelfth and a half of them. Only in the pixel mapping (GX_MM_TEXT) does
// a fill of the image's size cover the whole image.
TEST(GdiDraw, AFreshImageContextMapsTwelveHundredUnitsAnInch) {
  struct Case {
    const char* name;
    bool pixels;       // GX_MM_TEXT set first
    RECT fill;         // logical units
    int32_t redSide;   // the red square's side from the top-left, in pixels
  };
  const Case cases[] = {
      {"the image's size in pixels, default mapping", false, {0, 0, 96, 96}, 8},
      {"an inch of design units, default mapping", false, {0, 0, 1200, 1200}, 96},
      {"the image's size in the pixel mapping", true, {0, 0, 96, 96}, 96},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HDC dc = gxGetDIBDC(96, 96);
    ASSERT_NE(dc, nullptr);
    if (c.pixels) gxSetMapMode(dc, GX_MM_TEXT);
    HBRUSH red = gxCreateSolidBrush(kRed);
    ASSERT_TRUE(gxFillRect(dc, &c.fill, red));
    gxDeleteBrush(red);
    for (int32_t at : {0, c.redSide - 1}) EXPECT_EQ(gxGetPixel(dc, at, at), kRed) << at;
    if (c.redSide < 96) {
      EXPECT_EQ(gxGetPixel(dc, c.redSide, 0), kWhite);
      EXPECT_EQ(gxGetPixel(dc, 0, c.redSide), kWhite);
    }
    gxDeleteDC(dc);
  }
}

}  // namespace

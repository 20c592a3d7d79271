// The board's unprintable band and the sizing handles of background size
// and position mode: the band painter on a plain bitmap (four bands of a
// rectangular label, the ring of a disc, blended white at 220), the handle
// boxes of a board area, and the page hook of a disc label's board window
// whose labels carry offsets of their own: the ring shows over the design
// only while the window has its Safe Margins button and the block's
// offsets are not 0.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/view.h"
#include "gxwin/gdi.h"
#include "gxwin/imagefile.h"
#include "newdocfixture.h"
#include "sampleproject.h"
#include "stocks/board.h"
#include "stocks/layoutgeom.h"

namespace {

// A bitmap context of w x h pixels mapping 12 design units to a pixel,
// filled black.
HDC BlackDC(int32_t w, int32_t h) {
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

// The grey level of a pixel (its red byte).
int32_t Level(const GXIMG* im, int32_t x, int32_t y) {
  return static_cast<int32_t>((im->pixels[static_cast<size_t>(y) * im->width + x] >> 16) & 0xFF);
}

// White at 220 of 255 over black.
bool Band(int32_t level) { return level >= 212 && level <= 228; }

TEST(UnprintableBand, FourBandsOfALabelAndTheRingOfADisc) {
  // The label's bleed rectangle: pixels 10 to 110; offsets of 120 units
  // (10 pixels) on the left and top, 240 (20 pixels) on the right and
  // bottom.
  const RECT bleed{120, 120, 1320, 1320};
  const RECT offsets{-120, -120, -240, -240};
  HDC dc = BlackDC(120, 120);
  stkPaintUnprintableBand(dc, &bleed, &offsets, 0);
  GXIMG* im = gxGetIMGFromDC(dc);
  ASSERT_NE(im, nullptr);
  struct Probe {
    int32_t x, y;
    bool band;
  } probes[] = {
      {14, 60, true},    // left band
      {60, 14, true},    // top band
      {100, 60, true},   // right band (20 pixels)
      {60, 100, true},   // bottom band
      {60, 60, false},   // the printable part
      {25, 60, false},   // just inside the left band's edge
      {85, 60, false},   // just inside the right band's edge
      {5, 60, false},    // outside the bleed rectangle
      {115, 115, false},
  };
  for (const Probe& p : probes)
    EXPECT_EQ(Band(Level(im, p.x, p.y)), p.band) << p.x << "," << p.y << " level " << Level(im, p.x, p.y);
  gxFreeIMG(im);
  gxDeleteDC(dc);

  // A disc: the ring between the bleed circle (radius 50 pixels about
  // (60, 60)) and the inner circle 10 pixels in.
  dc = BlackDC(120, 120);
  const RECT even{-120, -120, -120, -120};
  stkPaintUnprintableBand(dc, &bleed, &even, 1);
  im = gxGetIMGFromDC(dc);
  ASSERT_NE(im, nullptr);
  Probe ring[] = {
      {15, 60, true},  {60, 15, true},  {105, 60, true}, {60, 105, true},  // in the ring
      {60, 60, false}, {30, 60, false},                                   // inside the inner circle
      {14, 14, false}, {106, 106, false},                                 // corners outside the disc
  };
  for (const Probe& p : ring)
    EXPECT_EQ(Band(Level(im, p.x, p.y)), p.band) << p.x << "," << p.y << " level " << Level(im, p.x, p.y);
  gxFreeIMG(im);
  gxDeleteDC(dc);

  // No negative offset: nothing is painted.
  dc = BlackDC(120, 120);
  const RECT none{0, 0, 0, 0};
  stkPaintUnprintableBand(dc, &bleed, &none, 0);
  im = gxGetIMGFromDC(dc);
  EXPECT_EQ(Level(im, 14, 60), 0);
  gxFreeIMG(im);
  gxDeleteDC(dc);
}

// The four bands of a rectangular label against a plain restatement of
// them, over random bleed rectangles and offsets at one unit a pixel:
// left (L, T, L - oL + 1, B), top (L, T, R, T - oT + 1), bottom
// (L, B + oB, R, B), right (R + oR, T, R, B), each pixel of their union
// blended once (where bands overlap too) and nothing outside them.
TEST(UnprintableBand, RectangularBandsMatchAModel) {
  std::mt19937 random(3411);
  auto pick = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(random); };
  constexpr int32_t kSide = 100;
  for (int32_t round = 0; round < 150; ++round) {
    const int32_t L = pick(0, 20), T = pick(0, 20);
    const int32_t R = L + pick(4, 70), B = T + pick(4, 70);
    RECT o{-pick(0, (R - L) / 2 - 1), -pick(0, (B - T) / 2 - 1), -pick(0, (R - L) / 2 - 1), -pick(0, (B - T) / 2 - 1)};
    if (o.left == 0 && o.top == 0 && o.right == 0 && o.bottom == 0) o.bottom = -1;
    const RECT bleed{L, T, R, B};
    HDC dc = gxGetDIBDC(kSide, kSide);
    gxSetMapMode(dc, GX_MM_ANISOTROPIC);
    gxSetWindowExt(dc, 1, 1, nullptr);
    gxSetViewportExt(dc, 1, 1, nullptr);
    HBRUSH black = gxCreateSolidBrush(0);
    const RECT all{0, 0, kSide, kSide};
    gxFillRect(dc, &all, black);
    gxDeleteBrush(black);
    stkPaintUnprintableBand(dc, &bleed, &o, 0);
    GXIMG* im = gxGetIMGFromDC(dc);
    ASSERT_NE(im, nullptr);
    int32_t wrong = 0;
    for (int32_t y = 0; y < kSide && wrong < 3; ++y)
      for (int32_t x = 0; x < kSide && wrong < 3; ++x) {
        const bool inside = x >= L && x < R && y >= T && y < B;
        const bool band = inside && (x < L - o.left + 1 || y < T - o.top + 1 || y >= B + o.bottom || x >= R + o.right);
        const int32_t level = Level(im, x, y);
        if (band ? Band(level) : level == 0) continue;
        ++wrong;
        ADD_FAILURE() << "bleed " << L << "," << T << "," << R << "," << B << " offsets " << o.left << ","
                      << o.top << "," << o.right << "," << o.bottom << ": pixel " << x << "," << y << " level "
                      << level << (band ? " (band expected)" : " (nothing expected)");
      }
    gxFreeIMG(im);
    gxDeleteDC(dc);
    if (wrong) break;
  }
}

TEST(FrameHandles, BoxesOfABoardArea) {
  struct Box {
    int32_t x, y, code;
  };
  struct Case {
    int32_t w, h;
    std::vector<Box> boxes;
  } cases[] = {
      // Space above the centre square is 52, to its left 102: the eight
      // edge boxes and the two against the square's left and right edges.
      {300, 200,
       {{0, 0, 4}, {144, 0, 5}, {288, 0, 6}, {288, 94, 7}, {288, 188, 8}, {144, 188, 9}, {0, 188, 10},
        {0, 94, 11}, {102, 52 + 42, 11}, {102 + 84, 52 + 42, 7}}},
      // Turned: room above and below only.
      {200, 300,
       {{0, 0, 4}, {94, 0, 5}, {188, 0, 6}, {188, 144, 7}, {188, 288, 8}, {94, 288, 9}, {0, 288, 10},
        {0, 144, 11}, {52 + 42, 102, 5}, {52 + 42, 102 + 84, 9}}},
      // Room on every side: twelve.
      {400, 400,
       {{0, 0, 4}, {194, 0, 5}, {388, 0, 6}, {388, 194, 7}, {388, 388, 8}, {194, 388, 9}, {0, 388, 10},
        {0, 194, 11}, {152 + 42, 152, 5}, {152 + 42, 152 + 84, 9}, {152, 152 + 42, 11}, {152 + 84, 152 + 42, 7}}},
      // Odd sizes truncate; no room: the edge boxes alone.
      {101, 99, {{0, 0, 4}, {44, 0, 5}, {89, 0, 6}, {89, 43, 7}, {89, 87, 8}, {44, 87, 9}, {0, 87, 10}, {0, 43, 11}}},
  };
  for (const Case& c : cases) {
    RECT boxes[16];
    int32_t codes[16];
    const int32_t n = stkFrameHandleBoxes(c.w, c.h, boxes, codes, 16);
    ASSERT_EQ(n, static_cast<int32_t>(c.boxes.size())) << c.w << "x" << c.h;
    for (int32_t i = 0; i < n; ++i) {
      SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " box " + std::to_string(i));
      EXPECT_EQ(boxes[i].left, c.boxes[i].x);
      EXPECT_EQ(boxes[i].top, c.boxes[i].y);
      EXPECT_EQ(boxes[i].right - boxes[i].left, 12);
      EXPECT_EQ(boxes[i].bottom - boxes[i].top, 12);
      EXPECT_EQ(codes[i], c.boxes[i].code);
    }
  }
  // Production stops at max.
  RECT boxes[3];
  EXPECT_EQ(stkFrameHandleBoxes(400, 400, boxes, nullptr, 3), 3);
  EXPECT_EQ(stkFrameHandleBoxes(0, 400, boxes, nullptr, 3), 0);
}

class BoardBand : public NewDocWindowTest {
 protected:
  BoardBand() : NewDocWindowTest(u"KVBOARDBANDTEST", sampleproject::ShippedRef("KV-FF2-A4")) {}

  // Gives block 0's labels offsets of their own (design units).
  void Offsets(int16_t x, int16_t y) {
    BLOCKDEFSTR& def = record_->layoutSet->layouts[0].blockDefs[0];
    for (LABELPARTSTR& g : def.geometry) {
      g.offsetX = x;
      g.offsetY = y;
    }
  }

  // Paints the board of the current design's page around a black design
  // (the page's objects) as a screen paint does in label view (the current
  // label alone): the hook before the objects, the objects, the hook after
  // them. The label's bleed rectangle on the page into *bleed; the image at
  // 12 units a pixel.
  GXIMG* Paint(RECT* bleed, bool blackBoard = false) {
    LAYOUTSETSTR* set = record_->layoutSet;
    set->viewMode = 2;
    const int32_t page = stkDesignPageIndex(set, view_->block, std::max(0, view_->design), 5, view_->layout);
    RECT label{};
    int32_t angle = 0;
    const int32_t k = std::max(0, view_->design);
    EXPECT_TRUE(stkLabelRect(set, view_->block, k, 1 | 0x4, 0, &label, &angle, view_->layout));
    SIZE margin{};
    stkBlockExtent(set, view_->block, &margin, 0x2 | 0x8, view_->layout);
    *bleed = RECT{label.left - margin.cx, label.top - margin.cy, label.right + margin.cx, label.bottom + margin.cy};
    const int32_t w = (bleed->right + 600) / 12, h = (bleed->bottom + 600) / 12;
    HDC dc = gxGetDIBDC(w, h);
    gxSetMapMode(dc, GX_MM_ANISOTROPIC);
    gxSetWindowExt(dc, 12, 12, nullptr);
    gxSetViewportExt(dc, 1, 1, nullptr);
    if (blackBoard) {
      HBRUSH black = gxCreateSolidBrush(0);
      const RECT all{0, 0, w * 12, h * 12};
      gxFillRect(dc, &all, black);
      gxDeleteBrush(black);
    }
    HDC target = dc;
    stkBoardPageHook(BOARD_SCREEN_BEFORE, view_->document, view_, &target, page, 1, 0);
    HBRUSH black = gxCreateSolidBrush(0);
    gxFillRect(target, bleed, black);
    gxDeleteBrush(black);
    stkBoardPageHook(BOARD_SCREEN_AFTER, view_->document, view_, &target, page, 1, 0);
    GXIMG* im = gxGetIMGFromDC(target);
    gxDeleteDC(dc);
    return im;
  }
};

TEST_F(BoardBand, TheRingShowsWithTheSafeMarginsButtonAndTheLabelsOffsets) {
  ASSERT_NE(record_->marginsButton, HWND());
  const HWND button = record_->marginsButton;
  struct Case {
    const char* what;
    int16_t offset;
    bool button;
    bool ring;
  } cases[] = {
      {"offsets of 0.1 in with the button", 120, true, true},
      {"no offsets of the labels", 0, true, false},
      {"a window without the Safe Margins button", 120, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Offsets(c.offset, c.offset);
    record_->marginsButton = c.button ? button : HWND();
    RECT bleed{};
    GXIMG* im = Paint(&bleed);
    ASSERT_NE(im, nullptr);
    const int32_t cx = (bleed.left + bleed.right) / 24, cy = (bleed.top + bleed.bottom) / 24;
    const int32_t radius = (bleed.right - bleed.left) / 24;
    // 0.05 in inside the bleed circle's left and top edge: in the ring
    // when it shows, the black design otherwise; a third of the way in:
    // the design.
    EXPECT_EQ(Band(Level(im, cx - radius + 5, cy)), c.ring) << Level(im, cx - radius + 5, cy);
    EXPECT_EQ(Band(Level(im, cx, cy - radius + 5)), c.ring) << Level(im, cx, cy - radius + 5);
    EXPECT_EQ(Level(im, cx - radius / 3 * 2, cy), 0);
    gxFreeIMG(im);
  }
  record_->marginsButton = button;
  Offsets(0, 0);
}

// A sheet drawn whole (the render tool with the Safe Margins switch on):
// every label of a block on the sheet gets its band where its bleed circle
// lies, over a design painted black; a block without offsets, a block that
// does not exist and a sheet before the first get none.
TEST_F(BoardBand, EveryLabelOfTheSheetGetsItsBand) {
  LAYOUTSETSTR* set = record_->layoutSet;
  const int32_t labels = stkBlockLabelCount(set, 0, 0);
  ASSERT_GE(labels, 1);
  SIZE sheet{}, margin{};
  stkLayoutPageSize(set, &sheet, 0x4, 0);
  stkBlockExtent(set, 0, &margin, 0x2 | 0x8, 0);
  struct Case {
    const char* what;
    int16_t offset;
    int32_t block, sheet;
    int32_t painted;
  } cases[] = {
      {"offsets of 0.1 in", 120, 0, 0, labels},
      {"no offsets", 0, 0, 0, 0},
      {"no such block", 120, 25, 0, 0},
      {"no such sheet", 120, 0, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Offsets(c.offset, c.offset);
    HDC dc = BlackDC(sheet.cx / 12 + 1, sheet.cy / 12 + 1);
    EXPECT_EQ(stkPaintSheetBands(dc, set, 0, c.block, c.sheet), c.painted);
    GXIMG* im = gxGetIMGFromDC(dc);
    ASSERT_NE(im, nullptr);
    for (int32_t k = 0; k < labels; ++k) {
      RECT r{};
      int32_t angle = 0;
      ASSERT_TRUE(stkLabelRect(set, 0, k, 1, 0, &r, &angle, 0));
      const int32_t cy = (r.top + r.bottom) / 24;
      // 5 pixels inside the bleed circle's left edge: in the ring when it
      // shows; a sixth of the way in: the design.
      EXPECT_EQ(Band(Level(im, (r.left - margin.cx) / 12 + 5, cy)), c.painted > 0) << "label " << k;
      EXPECT_EQ(Level(im, (r.left + (r.right - r.left) / 6) / 12, cy), 0) << "label " << k;
    }
    gxFreeIMG(im);
    gxDeleteDC(dc);
  }
  Offsets(0, 0);
}

// In background size and position mode the board draws the label frame's
// sizing handles (the white box at the board area's top-left corner here,
// over a board painted black), unless
// the view is scrolling; other tool modes draw none.
TEST_F(BoardBand, SizingHandlesInBackgroundMode) {
  RECT board{};
  ASSERT_EQ(stkFrameHandleRects(view_, &board, 1), 1);
  EXPECT_EQ(board.left, 0);
  EXPECT_EQ(board.top, 0);
  const int8_t mode = view_->toolMode;
  struct Case {
    int8_t mode;
    int32_t scrolling;
    bool drawn;
  } cases[] = {{23, 0, true}, {23, 1, false}, {5, 0, false}};
  for (const Case& c : cases) {
    view_->toolMode = c.mode;
    stkFrameHandleSwitch = c.scrolling;
    RECT bleed{};
    GXIMG* im = Paint(&bleed, true);
    ASSERT_NE(im, nullptr);
    EXPECT_EQ(Level(im, 6, 6) > 128, c.drawn) << "mode " << int(c.mode) << " scrolling " << c.scrolling;
    EXPECT_EQ(Level(im, 20, 20), 0);  // outside the box
    gxFreeIMG(im);
  }
  view_->toolMode = mode;
  stkFrameHandleSwitch = 0;
}

}  // namespace

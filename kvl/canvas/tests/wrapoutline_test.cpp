// The wrap-outline display: with its switch on, a contour-wrapped object
// shows the bands text wraps round as green vertical lines after it, on
// screen only; lines, objects wrapped by their box and objects the
// adaptive designs keep from changing show none.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "canvas/wrapoutline.h"
#include "doc/services.h"
#include "painttest.h"
#include "text/layout.h"

namespace {

using namespace painttest;

constexpr COLORREF kGreen = 0x00FF00;
// An ellipse 400 x 240 at (100, 300): one design unit per pixel.
constexpr int32_t kX = 100, kY = 300, kW = 400, kH = 240;

struct Fixture {
  Page page{"pages 1200 2400 100\npara : AB\n", 1200, 600};
  OBJECTSTR* object = nullptr;
  explicit Fixture(uint8_t type = OBJ_ELLIPSE, uint16_t wrap = 3) {
    if (type == OBJ_LINE) {
      object = page.Add<OBJECTSTR>(type, kX, kY, kW, kH);
    } else {
      auto* shape = page.Add<SHAPEOBJSTR>(type, kX, kY, kW, kH);
      shape->fill = SHADESTR{0, 1, 100, 100, 5, 0};  // red
      object = shape;
    }
    object->flags = (object->flags & ~uint32_t{OF_WRAP_MASK}) | wrap;
  }
  ~Fixture() { objShowWrapOutline(0); }
  // Paints the page on white (a print pass paints no paper of its own).
  int32_t Paint(bool print = false) {
    HBRUSH white = gxCreateSolidBrush(kWhite);
    gxSaveDC(page.dc);
    gxSetMapMode(page.dc, GX_MM_TEXT);
    RECT all{0, 0, page.width, page.height};
    gxFillRect(page.dc, &all, white);
    gxRestoreDC(page.dc, -1);
    gxDeleteBrush(white);
    return page.Paint(print);
  }
  // The green columns of row y.
  std::vector<int32_t> Green(int32_t y) const {
    std::vector<int32_t> xs;
    for (int32_t x = 0; x < page.width; ++x)
      if (page.At(x, y) == kGreen) xs.push_back(x);
    return xs;
  }
  int32_t AllGreen() const {
    int32_t n = 0;
    for (int32_t y = 0; y < page.height; ++y) n += static_cast<int32_t>(Green(y).size());
    return n;
  }
};

// Half the ellipse's width at row y (0 outside it).
double HalfWidth(int32_t y) {
  const double a = kW / 2.0, b = kH / 2.0, dy = (y + 0.5 - (kY + b)) / b;
  return std::fabs(dy) >= 1 ? 0 : a * std::sqrt(1 - dy * dy);
}

TEST(WrapOutlineDisplay, TheBandsOfAContourWrappedObjectAreShownOutsideItsShape) {
  Fixture f;
  ASSERT_EQ(f.Paint(), 0);
  EXPECT_EQ(f.page.At(kX + kW / 2, kY + kH / 2), kRed);
  EXPECT_EQ(f.AllGreen(), 0) << "the display is off until switched on";

  objShowWrapOutline(1);
  ASSERT_EQ(f.Paint(), 0);
  const double cx = kX + kW / 2.0;
  int32_t rows = 0;
  for (int32_t y = kY + 2; y < kY + kH - 2; ++y) {
    const std::vector<int32_t> xs = f.Green(y);
    // Between bands both edges of each may share a row: only rows with one
    // pair are measured.
    if (xs.size() != 2) continue;
    ++rows;
    const double half = HalfWidth(y);
    SCOPED_TRACE(y);
    // Text wrapping round the bands never enters the shape: the left edge
    // lies on or outside the shape's left side, the right edge likewise,
    // and neither outside the object.
    EXPECT_GE(xs[0], kX);
    EXPECT_LE(xs[0], cx - half + 1);
    EXPECT_GE(xs[1], cx + half - 1);
    EXPECT_LE(xs[1], kX + kW);
  }
  EXPECT_GT(rows, kH / 2) << "most rows of the ellipse show one pair of edges";
  // The middle band spans the whole width.
  EXPECT_EQ(f.Green(kY + kH / 2), (std::vector<int32_t>{kX, kX + kW}));
  EXPECT_EQ(f.Green(kY - 3), std::vector<int32_t>{}) << "nothing above the object";
  EXPECT_EQ(f.Green(kY + kH + 3), std::vector<int32_t>{}) << "nothing below it";

  // Printed: no outline.
  ASSERT_EQ(f.Paint(true), 0);
  EXPECT_EQ(f.AllGreen(), 0);
  // Switched off again: none on screen either.
  objShowWrapOutline(0);
  ASSERT_EQ(f.Paint(), 0);
  EXPECT_EQ(f.AllGreen(), 0);
}

TEST(WrapOutlineDisplay, ObjectsWithoutABandOutlineOrThatMayNotChangeShowNone) {
  const struct {
    const char* what;
    uint8_t type;
    uint16_t wrap;
    bool locked;
  } cases[] = {
      {"wrapped by its box", OBJ_ELLIPSE, 1, false},
      {"not wrapped", OBJ_ELLIPSE, 0, false},
      {"a line", OBJ_LINE, 3, false},
      {"kept from changing by its design", OBJ_ELLIPSE, 3, true},
  };
  const auto saved = docServices.objectMayMove;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f(c.type, c.wrap);
    docServices.objectMayMove = c.locked ? [](DOCUMENTSTR*, const OBJECTSTR*) { return 0; } : saved;
    objShowWrapOutline(1);
    ASSERT_EQ(f.Paint(), 0);
    EXPECT_EQ(f.AllGreen(), 0);
    docServices.objectMayMove = saved;
  }
}

// An outline object's own band list (as the label outlines carry it) is
// drawn by its edges: a green column at each band's left and right x,
// offset by the object's position, over that band's rows and nowhere
// else; an object without bands draws nothing.
TEST(WrapOutlineDisplay, AnOutlinesBandsAreDrawnByTheirEdgesAtItsPosition) {
  constexpr int32_t kWidth = 120, kHeight = 80;
  HDC dc = gxGetDIBDC(kWidth, kHeight);
  ASSERT_TRUE(dc);
  gxSetMapMode(dc, GX_MM_TEXT);  // a design unit a pixel
  HBRUSH white = gxCreateSolidBrush(kWhite);
  const RECT all{0, 0, kWidth, kHeight};
  gxFillRect(dc, &all, white);
  gxDeleteBrush(white);
  // Two bands one above the other, relative to the object at (10, 20).
  struct {
    int32_t count;
    TXTBAND bounds;
    TXTBAND bands[2];
  } shape{2, {5, 0, 90, 40}, {{5, 0, 60, 20}, {30, 20, 90, 40}}};
  OBJECTSTR outline{};
  outline.x = 10;
  outline.y = 20;
  EXPECT_EQ(objDrawWrapBands(&outline, dc), 0) << "no bands";
  outline.wrapOutline = &shape;
  EXPECT_EQ(objDrawWrapBands(&outline, dc), 1);
  // Each row: the columns the bands give it.
  const auto expected = [](int32_t y) -> std::vector<int32_t> {
    if (y >= 20 && y < 40) return {15, 70};
    if (y >= 40 && y < 60) return {40, 100};
    return {};
  };
  for (int32_t y = 0; y < kHeight; ++y) {
    std::vector<int32_t> xs;
    for (int32_t x = 0; x < kWidth; ++x)
      if (gxGetPixel(dc, x, y) == kGreen) xs.push_back(x);
    EXPECT_EQ(xs, expected(y)) << "row " << y;
  }
  gxDeleteDC(dc);
}

}  // namespace

#include "gxmemman/arith.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

TEST(Arith, MulDivTable) {
  struct {
    int32_t a, b, c, rounded, truncated;
  } cases[] = {
      {3, 1, 2, 2, 1},       // halves round away from zero...
      {-3, 1, 2, -2, -1},    // ...on both sides; the 64-bit forms truncate
      {3, -1, 2, -2, -1},
      {3, 1, -2, -2, -1},
      {-3, -1, 2, 2, 1},     // two negatives: positive
      {-3, -1, -2, -2, -1},  // three: negative
      {5, 2, 4, 3, 2},
      {100, 16384, 16384, 100, 100},
      {0, 7, 3, 0, 0},
      {7, 3, 0, 0, 0},       // no divisor: 0 rather than a crash
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << "*" << c.b << "/" << c.c);
    EXPECT_EQ(gxSMulDiv(c.a, c.b, c.c), c.rounded);
    EXPECT_EQ(gxLSMulDiv(c.a, c.b, c.c), c.truncated);
  }
  EXPECT_EQ(gxUMulDiv(16383, 10, 11), 14894u);
  EXPECT_EQ(gxUMulDiv(5, 1, 2), 3u);  // half up
  EXPECT_EQ(gxUMulDiv(7, 3, 0), 0u);
}

// The 32-bit forms keep the product to 32 bits (scaling within design
// coordinates); the 64-bit forms keep all of it.
TEST(Arith, ProductWidths) {
  // 100,000 * 100,000 = 10^10 wraps to 1,410,065,408 in 32 bits.
  EXPECT_EQ(gxUMulDiv(100000, 100000, 1), 1410065408u);
  EXPECT_EQ(gxSMulDiv(-100000, 100000, 1), -1410065408);
  EXPECT_EQ(gxLUMulDiv(100000, 100000, 100000), 100000u);
  EXPECT_EQ(gxLSMulDiv(-100000, 100000, 100000), -100000);
  EXPECT_EQ(gxLUMulDiv(0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu), 0xFFFFFFFFu);
  // Design units to hundredths of a millimetre and back.
  EXPECT_EQ(gxLUMulDiv(1200, 2540, 1200), 2540u);
  EXPECT_EQ(gxLUMulDiv(2539, 1200, 2540), 1199u);
  // The most negative value has a magnitude only unsigned arithmetic holds.
  EXPECT_EQ(gxLSMulDiv(INT32_MIN, 1, 2), -1073741824);
  EXPECT_EQ(gxSMulDiv(INT32_MIN, 1, INT32_MIN), 1);
}

TEST(Arith, FixedPointProduct) {
  struct {
    int32_t a, b, want;
  } cases[] = {
      {0x18000, 0x18000, 0x24000},    // 1.5 * 1.5 = 2.25
      {0x10000, 0x10000, 0x10000},    // 1 * 1
      {-0x18000, 0x18000, -0x24000},  // exact negative product
      {-0x10000, 0x8000, -0x8000},    // -1 * 0.5
      {-1, 1, -1},                    // floor of -1/65536
      {1, 1, 0},
      {0x7FFF0000, 0x20000, -0x20000},  // 32767 * 2 kept to 32 bits
  };
  for (const auto& c : cases) {
    EXPECT_EQ(gxFxMul(c.a, c.b), c.want) << std::hex << c.a << " * " << c.b;
  }
  // Against the exact floor wherever the product fits.
  for (int32_t a = -300000; a <= 300000; a += 7919) {
    for (int32_t b = -300000; b <= 300000; b += 6007) {
      const int64_t p = static_cast<int64_t>(a) * b;
      const int64_t floorDiv = p >= 0 ? p / 65536 : -((-p + 65535) / 65536);
      ASSERT_EQ(gxFxMul(a, b), floorDiv) << a << " * " << b;
    }
  }
}

TEST(Arith, IntegerSquareRoot) {
  struct {
    int32_t a, want;
  } cases[] = {
      {-5, 0}, {0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 2}, {8, 3}, {9, 3},
      {99, 10}, {100, 10}, {101, 10}, {92679, 304},
      // Beyond the range of a 32-bit first square: still the root.
      {92680, 304}, {36000000, 6000}, {INT32_MAX, 46340},
  };
  for (const auto& c : cases) EXPECT_EQ(gxIntSqrt(c.a), c.want) << c.a;
  // floor(sqrt(a)), except n for a = n * n - 1 (n >= 3).
  for (int32_t a = 2; a < 200000; ++a) {
    int32_t f = static_cast<int32_t>(std::sqrt(static_cast<double>(a)));
    const int32_t n = f + 1;
    const int32_t want = (n >= 3 && n * n - 1 == a) ? n : f;
    ASSERT_EQ(gxIntSqrt(a), want) << a;
  }
}

TEST(Arith, SineAndCosine) {
  EXPECT_EQ(gxSin(4500), 11585);
  EXPECT_EQ(gxSin(3000), 8192);
  EXPECT_EQ(gxCos(9000), 0);
  EXPECT_EQ(gxCos(18000), -16384);
  EXPECT_EQ(gxSin(0), 0);
  EXPECT_EQ(gxSin(9000), 16384);
  EXPECT_EQ(gxSin(27000), -16384);
  EXPECT_EQ(gxCos(0), 16384);
  for (uint32_t a = 0; a < 36000; a += 37) {
    EXPECT_LE(std::abs(gxSin(a) - std::lround(std::sin(a * M_PI / 18000) * 16384)), 1) << a;
    EXPECT_LE(std::abs(gxCos(a) - std::lround(std::cos(a * M_PI / 18000) * 16384)), 1) << a;
  }
}

TEST(Arith, RotatePoint) {
  struct {
    POINT in;
    uint32_t angle;
    POINT want;
  } cases[] = {
      {{100, 0}, 9000, {0, 100}},
      {{100, 0}, 4500, {71, 71}},
      {{3, 7}, 9000, {-7, 3}},
      {{3, 7}, 18000, {-3, -7}},
      {{3, 7}, 27000, {7, -3}},
      {{3, 7}, 0, {3, 7}},
      {{3, 7}, 36000, {3, 7}},
      {{3, 7}, 45000, {3, 7}},  // multiples of a quarter above a turn: unrotated
      {{1000, 0}, 36000 + 4500, {707, 707}},  // others: modulo a turn
      {{-100, -50}, 3000, {-62, -93}},
  };
  for (const auto& c : cases) {
    POINT p = c.in;
    gxRotPoint(&p, c.angle);
    EXPECT_EQ(p.x, c.want.x) << c.in.x << "," << c.in.y << " by " << c.angle;
    EXPECT_EQ(p.y, c.want.y) << c.in.x << "," << c.in.y << " by " << c.angle;
  }
  POINT many[3] = {{100, 0}, {0, 100}, {-5, 5}};
  gxComputeRotPoints(many, 3, 9000);
  EXPECT_EQ(many[0].x, 0);
  EXPECT_EQ(many[0].y, 100);
  EXPECT_EQ(many[1].x, -100);
  EXPECT_EQ(many[1].y, 0);
  EXPECT_EQ(many[2].x, -5);
  EXPECT_EQ(many[2].y, -5);
}

TEST(Arith, RectanglePoints) {
  const RECT r{10, 20, 110, 70};
  POINT pts[4];
  gxComputeRotRectPoints(&r, pts, 0);
  const POINT corners[4] = {{10, 20}, {110, 20}, {110, 70}, {10, 70}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(pts[i].x, corners[i].x);
    EXPECT_EQ(pts[i].y, corners[i].y);
  }
  gxComputeRotRectPoints(&r, pts, 18000);
  EXPECT_EQ(pts[2].x, -110);
  EXPECT_EQ(pts[2].y, -70);

  // Diagonals move towards each other; equal coordinates stay.
  POINT q[4] = {{0, 0}, {100, 5}, {100, 50}, {0, 5}};
  gxOffsetRotRectPoints(q, 2);
  const POINT moved[4] = {{2, 2}, {98, 5}, {98, 48}, {2, 5}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(q[i].x, moved[i].x) << i;
    EXPECT_EQ(q[i].y, moved[i].y) << i;
  }
  gxOffsetRotRectPoints(q, -2);  // and apart again
  EXPECT_EQ(q[0].x, 0);
  EXPECT_EQ(q[2].y, 50);
}

TEST(Arith, BoundingRectangle) {
  const POINT pts[] = {{5, 9}, {-3, 2}, {8, 2}, {0, 12}};
  RECT r{1, 1, 1, 1};
  int32_t top = -1;
  gxComputeBoundRectPoints(&r, pts, 4, &top);
  EXPECT_EQ(r.left, -3);
  EXPECT_EQ(r.top, 2);
  EXPECT_EQ(r.right, 8);
  EXPECT_EQ(r.bottom, 12);
  EXPECT_EQ(top, 1);  // first of the two points at y = 2
  gxComputeBoundRectPoints(&r, pts, 1, nullptr);
  EXPECT_EQ(r.left, 5);
  EXPECT_EQ(r.bottom, 9);
  top = 7;
  gxComputeBoundRectPoints(&r, pts, 0, &top);
  EXPECT_EQ(r.left | r.top | r.right | r.bottom, 0);
  EXPECT_EQ(top, 0);
}

TEST(Arith, RotatedRectangle) {
  struct {
    int32_t x, y, w, h;
    uint32_t angle;
    RECT want;
  } cases[] = {
      {0, 0, 100, 50, 0, {0, 0, 100, 50}},
      {0, 0, 100, 50, 9000, {-50, 0, 0, 100}},
      {0, 0, 100, 50, 18000, {-100, -50, 0, 0}},
      {0, 0, 100, 50, 27000, {0, -100, 50, 0}},
      {10, 20, 100, 50, 36000, {10, 20, 110, 70}},
  };
  for (const auto& c : cases) {
    RECT r;
    gxComputeRotRect(c.x, c.y, c.w, c.h, c.angle, &r);
    EXPECT_EQ(r.left, c.want.left) << c.angle;
    EXPECT_EQ(r.top, c.want.top) << c.angle;
    EXPECT_EQ(r.right, c.want.right) << c.angle;
    EXPECT_EQ(r.bottom, c.want.bottom) << c.angle;
  }
  // At every angle it bounds the rotated corners (to the rounding of one
  // product), in each quadrant and at the quadrant edges.
  for (uint32_t angle = 0; angle < 36000; angle += 250) {
    for (uint32_t a : {angle, angle + 1}) {
      RECT box;
      gxComputeRotRect(0, 0, 1200, 600, a, &box);
      const RECT src{0, 0, 1200, 600};
      POINT pts[4];
      gxComputeRotRectPoints(&src, pts, a);
      RECT want;
      gxComputeBoundRectPoints(&want, pts, 4, nullptr);
      EXPECT_LE(std::abs(box.left - want.left), 1) << a;
      EXPECT_LE(std::abs(box.top - want.top), 1) << a;
      EXPECT_LE(std::abs(box.right - want.right), 1) << a;
      EXPECT_LE(std::abs(box.bottom - want.bottom), 1) << a;
    }
  }
}

}  // namespace

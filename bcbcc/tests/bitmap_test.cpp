#include <gtest/gtest.h>

#include "bcbcc/bitmap.h"
#include "bcbcc/kitbind.h"
#include "bcbcc/ltkit.h"

#include <climits>
#include <cstring>
#include "testpics.h"

using bctest::Pixel;
using bctest::WritePicture;

namespace {

// Quadrants of distinct colours, so that a turn or a crop shows where each
// part went.
uint32_t Quadrants(int32_t x, int32_t y, int32_t w, int32_t h) {
  const bool right = x >= w / 2, bottom = y >= h / 2;
  return right ? (bottom ? 0x0000ffu : 0x00ff00u) : (bottom ? 0xffffffu : 0xff0000u);
}

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

TEST(BitmapRects, RotateRectTable) {
  struct Case {
    int32_t angle;
    RECT want;
  };
  // A rectangle of a 100 x 50 picture.
  const Case cases[] = {
      {9000, {50 - 20, 10, 50 - 5, 30}},
      {18000, {100 - 30, 50 - 20, 100 - 10, 50 - 5}},
      {27000, {5, 100 - 30, 20, 100 - 10}},
      {-9000, {5, 100 - 30, 20, 100 - 10}},
      {4500, {10, 5, 30, 20}},
      {0, {10, 5, 30, 20}},
  };
  for (const Case& c : cases) {
    RECT r{10, 5, 30, 20};
    bcBitmap::RotateRect(&r, 100, 50, c.angle);
    EXPECT_TRUE(SameRect(r, c.want)) << c.angle;
  }
  // Sides at the ends of the 32-bit range, as a damaged document's crop
  // gives them, are held to the range instead of wrapping.
  RECT r{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
  bcBitmap::RotateRect(&r, INT32_MAX, INT32_MAX, 9000);
  EXPECT_TRUE(SameRect(r, RECT{0, INT32_MIN, INT32_MAX, INT32_MAX}));
  r = RECT{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
  bcBitmap::RotateRect(&r, INT32_MIN, INT32_MIN, 18000);
  EXPECT_TRUE(SameRect(r, RECT{INT32_MIN, INT32_MIN, 0, 0}));
}

TEST(BitmapRects, TransformLoadAndDisplayArithmetic) {
  RECT t;
  const RECT whole{0, 0, 4000, 3000}, crop{2500, 0, 2500, 0};
  bcBitmap::GetTransformRect(&whole, &crop, &t, 0);
  EXPECT_TRUE(SameRect(t, RECT{1000, 0, 3000, 3000}));
  bcBitmap::GetTransformRect(&whole, &crop, &t, 9000);
  EXPECT_TRUE(SameRect(t, RECT{0, 1000, 3000, 3000}));
  // A picture wider than 429,496 pixels: a quarter of it still measures
  // right (the product no longer wraps at 32 bits).
  const RECT wide{0, 0, 1000000, 10};
  bcBitmap::GetTransformRect(&wide, &crop, &t, 0);
  EXPECT_TRUE(SameRect(t, RECT{250000, 0, 750000, 10}));

  double x = -1, y = -1, w = 0, h = 0;
  bcCalcDisplay(100, 100, 200, 100, &x, &y, &w, &h);
  EXPECT_EQ(w, 100);
  EXPECT_EQ(h, 50);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 25);
  bcCalcDisplay(100, 100, 100, 200, nullptr, nullptr, &w, &h);
  EXPECT_EQ(w, 50);
  EXPECT_EQ(h, 100);

  const RECT none{};
  RECT load;
  bcBitmap::GetLoadRect(400, 100, 200, 200, &none, &load, 0);
  EXPECT_TRUE(SameRect(load, RECT{0, 0, 200, 50}));
  bcBitmap::GetLoadRect(40, 10, 200, 200, &none, &load, 0);  // never enlarged
  EXPECT_TRUE(SameRect(load, RECT{0, 0, 40, 10}));

  EXPECT_EQ(bcBitmap::DoubleMulDiv(3, 5, 2), 8u);  // 7.5 rounds up
  EXPECT_EQ(bcBitmap::DoubleMulDiv(4000000000u, 3, 4), 3000000000u);
  RECT n{5, 9, 1, 2};
  bcBitmap::NormalizeRect(&n);
  EXPECT_TRUE(SameRect(n, RECT{1, 2, 5, 9}));
  EXPECT_FALSE(bcBitmap::IsNonZeroRect(&none));
}

TEST(BitmapRects, WorkingAndOriginalRectsAreInverse) {
  // A square picture, so that quarter turns agree in both directions.
  const RECT crop{1000, 2000, 500, 1500};
  for (int32_t angle : {0, 9000, 18000, 27000}) {
    const RECT original{300, 400, 350, 480};
    RECT r = original;
    bcBitmap::ToWorkingRect(&r, &crop, angle, 1000, 1000);
    bcBitmap::ToOriginalRect(&r, &crop, angle, 1000, 1000);
    EXPECT_TRUE(SameRect(r, original)) << angle << ": " << r.left << "," << r.top << "," << r.right << ","
                                       << r.bottom;
  }
}

TEST(Bitmap, NaturalSizeLoadCropsThenTurns) {
  const auto path = WritePicture("quad.png", 40, 30, [](int32_t x, int32_t y) { return Quadrants(x, y, 40, 30); });
  ASSERT_FALSE(path.empty());
  bcBitmap b;
  const RECT crop{2500, 0, 2500, 0};
  b.SetCrop(&crop);
  b.SetAngle(9000);
  ASSERT_EQ(b.LoadBitmapW(path.c_str()), 1);
  const _BITMAPHANDLE* h = b.GetHandle();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->Width, 30);  // trimmed to 20 x 30, then turned
  EXPECT_EQ(h->Height, 20);
  EXPECT_EQ(b.GetFormat(), FILE_PNG);
  EXPECT_EQ(b.GetBitsPerPixel(), 24);
  // Turned clockwise: the original bottom-left (white) is now top-left.
  EXPECT_EQ(Pixel(h, 0, 0), 0xffffffu);
  EXPECT_EQ(Pixel(h, 29, 0), 0xff0000u);
  EXPECT_EQ(Pixel(h, 29, 19), 0x00ff00u);
  EXPECT_EQ(Pixel(h, 0, 19), 0x0000ffu);
}

TEST(Bitmap, OppositeMarginsReachingTheWholeSideSkipTheCrop) {
  const auto path = WritePicture("skip.png", 20, 10, [](int32_t, int32_t) { return 0x808080u; });
  bcBitmap b;
  const RECT crop{6000, 0, 4000, 0};
  b.SetCrop(&crop);
  ASSERT_EQ(b.LoadBitmapW(path.c_str()), 1);
  EXPECT_EQ(b.GetHandle()->Width, 20);
  // A gray picture reports 0 bits and the gray order, and Always24Bit
  // makes it 24 bits.
  EXPECT_EQ(b.GetBitsPerPixel(), 0);
  EXPECT_EQ(b.GetOrder(), ORDER_GRAY);
  b.Always24Bit(true);
  ASSERT_EQ(b.LoadBitmapW(path.c_str()), 1);
  EXPECT_EQ(b.GetBitsPerPixel(), 24);
  EXPECT_EQ(b.GetHandle()->BitsPerPixel, 24);
}

TEST(Bitmap, TargetSizeFitCentresOnBlack) {
  const auto path = WritePicture("wide.png", 400, 100, [](int32_t, int32_t) { return 0xc0c0c0u + 1; });
  bcBitmap b;
  b.SetWidth(200);
  b.SetHeight(200);
  b.SetStyle(BCBITMAP_STYLE_FIT);
  ASSERT_EQ(b.LoadBitmapW(path.c_str()), 1);
  const _BITMAPHANDLE* h = b.GetHandle();
  ASSERT_EQ(h->Width, 200);
  ASSERT_EQ(h->Height, 200);
  EXPECT_EQ(Pixel(h, 100, 74), 0u);
  EXPECT_EQ(Pixel(h, 100, 75), 0xc0c0c1u);
  EXPECT_EQ(Pixel(h, 100, 124), 0xc0c0c1u);
  EXPECT_EQ(Pixel(h, 100, 125), 0u);

  // Without the fit style the bitmap takes the scaled picture's size, and
  // a picture smaller than the target keeps its own.
  bcBitmap plain;
  plain.SetWidth(200);
  plain.SetHeight(200);
  ASSERT_EQ(plain.LoadBitmapW(path.c_str()), 1);
  EXPECT_EQ(plain.GetHandle()->Width, 200);
  EXPECT_EQ(plain.GetHandle()->Height, 50);
  plain.SetWidth(1000);
  plain.SetHeight(1000);
  ASSERT_EQ(plain.LoadBitmapW(path.c_str()), 1);
  EXPECT_EQ(plain.GetHandle()->Width, 400);
}

TEST(Bitmap, FailuresLeaveNoBitmap) {
  bcBitmap b;
  EXPECT_EQ(b.Load(), 0);  // no path
  const auto missing = bctest::TempPath("missing.png");
  EXPECT_EQ(b.LoadBitmapW(missing.c_str()), 0);
  EXPECT_EQ(b.GetHandle(), nullptr);
  EXPECT_EQ(b.GetBitsPerPixel(), 0);
  const auto path = WritePicture("small.png", 10, 10, [](int32_t, int32_t) { return 0x102030u; });
  b.SetWidth(5);
  b.SetHeight(5);
  const RECT crop{5000, 0, 5000, 0};  // nothing left: the target load fails
  b.SetCrop(&crop);
  EXPECT_EQ(b.LoadBitmapW(path.c_str()), 0);
}

TEST(Bitmap, CompareCopyAndSaveRoundTrip) {
  const auto path = WritePicture("rt.png", 8, 6, [](int32_t x, int32_t y) { return uint32_t(x * 30) << 16 | uint32_t(y * 40); });
  bcBitmap a, b;
  a.SetPath(path.c_str());
  b.SetPath(path.c_str());
  const RECT crop{100, 0, 0, 0};
  b.SetCrop(&crop);
  EXPECT_EQ(a.Compare(&b), 0);  // crop is not part of the identity
  b.SetWidth(3);
  EXPECT_EQ(a.Compare(&b), -1);
  a.SetID(7);
  auto* copy = static_cast<bcBitmap*>(a.Copy());
  EXPECT_EQ(copy->GetID(), 7u);
  EXPECT_EQ(copy->Compare(&a), 0);
  EXPECT_EQ(copy->GetHandle(), nullptr);
  ASSERT_EQ(copy->Load(), 1);
  EXPECT_EQ(copy->GetSize(), uint64_t(copy->GetHandle()->BytesPerLine) * 6);
  const auto out = bctest::TempPath("rt-out.png");
  ASSERT_EQ(copy->Save(out.c_str(), 50), 1);
  bcBitmap again;
  ASSERT_EQ(again.LoadBitmapW(out.c_str()), 1);
  for (int32_t y = 0; y < 6; ++y)
    for (int32_t x = 0; x < 8; ++x) EXPECT_EQ(Pixel(again.GetHandle(), x, y), uint32_t(x * 30) << 16 | uint32_t(y * 40));
  EXPECT_EQ(copy->Save(out.c_str(), 50, FILE_TIF), 0);  // no writer for that format
  delete copy;
}

TEST(Bitmap, BottomUpBitmapsTurnTopDownAndOperationsKeepPixels) {
  BITMAPHANDLE h{};
  ASSERT_EQ(bcBitmap::CreateBitmap(&h, 1, 3, 2, 24, ORDER_BGR, nullptr, BOTTOM_LEFT, nullptr, 0), SUCCESS);
  // Stored rows: bottom first. Paint the bottom row white.
  for (int32_t x = 0; x < 3; ++x) std::memset(h.Data + x * 3, 0xff, 3);
  EXPECT_EQ(Pixel(&h, 0, 1), 0xffffffu);
  bcBitmap b;
  ASSERT_EQ(b.SetBitmapHandle(&h), SUCCESS);
  bcBitmap::FreeBitmap(&h);
  EXPECT_EQ(h.Data, nullptr);
  pBITMAPHANDLE held = b.GetHandle();
  ASSERT_EQ(bckit::L_ChangeBitmapViewPerspective(nullptr, held, sizeof(BITMAPHANDLE), TOP_LEFT), SUCCESS);
  EXPECT_EQ(held->ViewPerspective, TOP_LEFT);
  EXPECT_EQ(Pixel(held, 0, 1), 0xffffffu);
  EXPECT_EQ(Pixel(held, 0, 0), 0u);
  ASSERT_EQ(b.FlipVertical(), 1);
  EXPECT_EQ(Pixel(held, 0, 0), 0xffffffu);
  ASSERT_EQ(b.RotateRight(), 1);
  EXPECT_EQ(held->Width, 2);
  EXPECT_EQ(held->Height, 3);
  EXPECT_EQ(Pixel(held, 1, 0), 0xffffffu);  // the top row became the right column
  const RECT r{0, 1, 2, 3};
  ASSERT_EQ(b.Crop(&r), 1);
  EXPECT_EQ(held->Height, 2);
  ASSERT_EQ(b.SizeBitmap(10, 10, SIZE_RESAMPLE, 1), 1);  // fitted: 2 x 2 into 10 x 10
  EXPECT_EQ(held->Width, 10);
  EXPECT_EQ(held->Height, 10);
}

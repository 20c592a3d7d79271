// Mapping of logical units to device pixels: fixed values worked by hand,
// round trips at several modes and resolutions, rounding of negative values.
#include <gtest/gtest.h>

#include <climits>
#include <memory>

#include "gxwin/gdi.h"

namespace {

struct DcDeleter {
  void operator()(GXDC* dc) const { gxDeleteDC(dc); }
};
using DcPtr = std::unique_ptr<GXDC, DcDeleter>;

DcPtr MeasuringContext() { return DcPtr(gxCreateIC(nullptr)); }

// A window context at 96 pixels per inch.
struct ScreenDc {
  HWND window{1234};
  HDC dc = gxGetDC(window);
  ~ScreenDc() { gxReleaseDC(window, dc); }
};

POINT ToDevice(HDC dc, POINT p) {
  EXPECT_TRUE(gxLPtoDP(dc, &p, 1));
  return p;
}
POINT ToLogical(HDC dc, POINT p) {
  EXPECT_TRUE(gxDPtoLP(dc, &p, 1));
  return p;
}

TEST(Mapping, NewContextsMapDesignUnitsOntoTheirPixels) {
  DcPtr ic = MeasuringContext();
  ASSERT_TRUE(ic);
  EXPECT_EQ(gxGetMapMode(ic.get()), GX_MM_ANISOTROPIC);
  EXPECT_EQ(gxDdxToLdx(ic.get(), 777), 777);
  EXPECT_EQ(gxDdyToLdy(ic.get(), -5), -5);

  ScreenDc screen;
  ASSERT_TRUE(screen.dc);
  SIZE w{}, v{};
  ASSERT_TRUE(gxGetWindowExt(screen.dc, &w));
  ASSERT_TRUE(gxGetViewportExt(screen.dc, &v));
  EXPECT_EQ(w.cx, 1200);
  EXPECT_EQ(v.cy, 96);
  // One pixel is 12.5 design units: halves go away from zero on both sides.
  EXPECT_EQ(gxDdxToLdx(screen.dc, 1), 13);
  EXPECT_EQ(gxDdxToLdx(screen.dc, -1), -13);
  EXPECT_EQ(gxDdyToLdy(screen.dc, 96), 1200);
  EXPECT_EQ(gxLdxToDdx(screen.dc, 1200), 96);
  EXPECT_EQ(gxLdyToDdy(screen.dc, -1200), -96);
}

TEST(Mapping, PointsFollowOriginsAndExtents) {
  ScreenDc s;
  ASSERT_TRUE(s.dc);
  POINT old{};
  ASSERT_TRUE(gxSetWindowOrg(s.dc, 100, 200, &old));
  EXPECT_EQ(old.x, 0);
  ASSERT_TRUE(gxSetViewportOrg(s.dc, 10, 20, nullptr));
  // (1300 - 100) * 96 / 1200 + 10 = 106; (200 - 200) * 96 / 1200 + 20 = 20.
  POINT d = ToDevice(s.dc, POINT{1300, 200});
  EXPECT_EQ(d.x, 106);
  EXPECT_EQ(d.y, 20);
  POINT l = ToLogical(s.dc, POINT{106, 20});
  EXPECT_EQ(l.x, 1300);
  EXPECT_EQ(l.y, 200);
  // Offsetting the window origin moves the drawing the other way.
  ASSERT_TRUE(gxOffsetWindowOrg(s.dc, 1200, 0, &old));
  EXPECT_EQ(old.x, 100);
  EXPECT_EQ(ToDevice(s.dc, POINT{1300, 200}).x, 10);
  // Several points at once.
  POINT pts[2] = {{1300, 200}, {2500, 1400}};
  ASSERT_TRUE(gxLPtoDP(s.dc, pts, 2));
  EXPECT_EQ(pts[1].x, 106);
  EXPECT_EQ(pts[1].y, 116);
}

TEST(Mapping, FixedModesSetTheirOwnExtents) {
  ScreenDc s;
  ASSERT_TRUE(s.dc);
  struct Case {
    int32_t mode;
    POINT logical;
    POINT device;  // at 96 pixels per inch
  } cases[] = {
      {GX_MM_TEXT, {37, -5}, {37, -5}},
      {GX_MM_LOENGLISH, {100, 100}, {96, -96}},   // an inch each way, y up
      {GX_MM_HIENGLISH, {500, -250}, {48, 24}},
      {GX_MM_TWIPS, {1440, -1440}, {96, 96}},
      {GX_MM_LOMETRIC, {254, 127}, {96, -48}},
      {GX_MM_HIMETRIC, {2540, -5080}, {96, 192}},
  };
  int32_t previous = GX_MM_ANISOTROPIC;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    EXPECT_EQ(gxSetMapMode(s.dc, c.mode), previous);
    previous = c.mode;
    POINT d = ToDevice(s.dc, c.logical);
    EXPECT_EQ(d.x, c.device.x);
    EXPECT_EQ(d.y, c.device.y);
    POINT l = ToLogical(s.dc, c.device);
    EXPECT_EQ(l.x, c.logical.x);
    EXPECT_EQ(l.y, c.logical.y);
    // The mode alone decides the extents.
    EXPECT_FALSE(gxSetWindowExt(s.dc, 10, 10, nullptr));
    EXPECT_FALSE(gxSetViewportExt(s.dc, 10, 10, nullptr));
  }
  EXPECT_EQ(gxSetMapMode(s.dc, 0), 0);
  EXPECT_EQ(gxSetMapMode(s.dc, 9), 0);
  EXPECT_EQ(gxGetMapMode(s.dc), GX_MM_HIMETRIC);
}

// Device points survive a trip through logical units whenever a logical
// unit is no larger than a pixel, at any zoom, resolution and origin.
TEST(Mapping, DevicePointsRoundTripAtEveryZoomAndResolution) {
  ScreenDc s;
  ASSERT_TRUE(s.dc);
  const int32_t resolutions[] = {72, 96, 150, 300, 600, 1200};
  const int32_t zooms[] = {1200, 1800, 2400, 4800, 12000};  // 100 % and finer
  const POINT origins[] = {{0, 0}, {-1234, 567}, {98765, -43210}};
  for (int32_t dpi : resolutions) {
    for (int32_t zoom : zooms) {
      for (const POINT& org : origins) {
        SCOPED_TRACE(testing::Message() << dpi << " dpi, zoom " << zoom << ", origin " << org.x);
        ASSERT_TRUE(gxSetMapMode(s.dc, GX_MM_ANISOTROPIC));
        ASSERT_TRUE(gxSetWindowExt(s.dc, zoom, zoom, nullptr));
        ASSERT_TRUE(gxSetViewportExt(s.dc, dpi, dpi, nullptr));
        ASSERT_TRUE(gxSetWindowOrg(s.dc, org.x, org.y, nullptr));
        ASSERT_TRUE(gxSetViewportOrg(s.dc, -org.y / 7, org.x / 11, nullptr));
        for (int32_t v : {-1001, -37, -1, 0, 1, 2, 3, 499, 32767}) {
          POINT d{v, -v};
          POINT back = ToDevice(s.dc, ToLogical(s.dc, d));
          EXPECT_EQ(back.x, d.x) << v;
          EXPECT_EQ(back.y, d.y) << v;
        }
      }
    }
  }
}

TEST(Mapping, NegativeValuesRoundLikePositiveOnes) {
  ScreenDc s;
  ASSERT_TRUE(s.dc);
  // Two device units for four logical ones: every odd value falls on a half.
  ASSERT_TRUE(gxSetWindowExt(s.dc, 4, 4, nullptr));
  ASSERT_TRUE(gxSetViewportExt(s.dc, 2, 2, nullptr));
  struct Case {
    int32_t logical, device;
  } cases[] = {{1, 1}, {-1, -1}, {3, 2}, {-3, -2}, {-2, -1}, {5, 3}, {-5, -3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logical);
    EXPECT_EQ(ToDevice(s.dc, POINT{c.logical, c.logical}).x, c.device);
    EXPECT_EQ(gxLdxToDdx(s.dc, c.logical), c.device);
    EXPECT_EQ(gxLdyToDdy(s.dc, c.logical), c.device);
  }
  // Below a half goes toward zero on both sides: 96 / 1200 of -6 is -0.48.
  ASSERT_TRUE(gxSetWindowExt(s.dc, 1200, 1200, nullptr));
  ASSERT_TRUE(gxSetViewportExt(s.dc, 96, 96, nullptr));
  EXPECT_EQ(gxLdxToDdx(s.dc, -6), 0);
  EXPECT_EQ(gxLdxToDdx(s.dc, -7), -1);
  EXPECT_EQ(gxLdxToDdx(s.dc, 6), 0);
  EXPECT_EQ(gxLdxToDdx(s.dc, 7), 1);
  // A negative extent flips the axis and the sign of a distance.
  ASSERT_TRUE(gxSetViewportExt(s.dc, 96, -96, nullptr));
  EXPECT_EQ(gxDdyToLdy(s.dc, 2), -25);
  EXPECT_EQ(ToLogical(s.dc, POINT{0, -1}).y, 13);
}

TEST(Mapping, IsotropicKeepsUnitsSquare) {
  ScreenDc s;
  ASSERT_TRUE(s.dc);
  EXPECT_EQ(gxSetMapMode(s.dc, GX_MM_ISOTROPIC), GX_MM_ANISOTROPIC);
  ASSERT_TRUE(gxSetWindowExt(s.dc, 1000, 1000, nullptr));
  ASSERT_TRUE(gxSetViewportExt(s.dc, 200, -100, nullptr));
  SIZE v{};
  ASSERT_TRUE(gxGetViewportExt(s.dc, &v));
  EXPECT_EQ(v.cx, 100);
  EXPECT_EQ(v.cy, -100);
  ASSERT_TRUE(gxSetViewportExt(s.dc, 50, 300, nullptr));
  ASSERT_TRUE(gxGetViewportExt(s.dc, &v));
  EXPECT_EQ(v.cx, 50);
  EXPECT_EQ(v.cy, 50);
}

TEST(Mapping, RefusesUnknownContextsAndZeroExtents) {
  ScreenDc s;
  ASSERT_TRUE(s.dc);
  EXPECT_FALSE(gxSetWindowExt(s.dc, 0, 5, nullptr));
  EXPECT_FALSE(gxSetViewportExt(s.dc, 5, 0, nullptr));
  SIZE w{};
  ASSERT_TRUE(gxGetWindowExt(s.dc, &w));
  EXPECT_EQ(w.cy, 1200);

  HDC bogus = reinterpret_cast<HDC>(&w);
  POINT p{1, 1};
  EXPECT_FALSE(gxLPtoDP(bogus, &p, 1));
  EXPECT_FALSE(gxDPtoLP(nullptr, &p, 1));
  EXPECT_FALSE(gxLPtoDP(s.dc, nullptr, 1));
  EXPECT_EQ(gxDdxToLdx(nullptr, 5), 0);
  EXPECT_EQ(gxDdyToLdy(bogus, 5), 0);
  EXPECT_EQ(gxGetMapMode(bogus), 0);
  EXPECT_FALSE(gxSetWindowOrg(bogus, 1, 1, nullptr));
  // Results beyond 32 bits are clamped.
  ASSERT_TRUE(gxSetWindowExt(s.dc, 1, 1, nullptr));
  ASSERT_TRUE(gxSetViewportExt(s.dc, 1000, 1000, nullptr));
  EXPECT_EQ(gxLdxToDdx(s.dc, 2000000000), INT32_MAX);
  EXPECT_EQ(gxLdxToDdx(s.dc, -2000000000), INT32_MIN);
}

}  // namespace

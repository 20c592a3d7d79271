// Clip paths, regions and poly-polygons of the drawing layer, checked pixel
// by pixel on image contexts mapped one logical unit per pixel.
#include <gtest/gtest.h>

#include <string>

#include "gxwin/gdi.h"
#include "gxwin/gdiclip.h"

namespace {

constexpr COLORREF kWhite = 0xFFFFFF;

struct Canvas {
  HDC dc;
  explicit Canvas(int32_t w = 40, int32_t h = 40) : dc(gxGetDIBDC(w, h)) {
    if (dc) gxSetMapMode(dc, GX_MM_TEXT);
  }
  ~Canvas() { gxDeleteDC(dc); }
  bool Ink(int32_t x, int32_t y) const { return gxGetPixel(dc, x, y) != kWhite; }
  std::string Row(int32_t y, int32_t from, int32_t to) const {
    std::string s;
    for (int32_t x = from; x < to; ++x) s += Ink(x, y) ? '#' : '.';
    return s;
  }
  void FillAll() const {
    RECT all{-100, -100, 200, 200};
    gxFillRect(dc, &all, gxGetStockBrush(16));
  }
};

// A clip path is the union of its shapes; ending it takes only the clip
// off, so a mapping set while it was on stays.
TEST(GdiClipPath, UnionOfShapesAndEndKeepsTheRestOfTheState) {
  Canvas c;
  ASSERT_TRUE(gxClipPathStart(c.dc));
  EXPECT_FALSE(gxClipPathStart(c.dc)) << "one path at a time";
  const RECT bar{2, 0, 6, 40};
  const RECT disc{20, 0, 40, 20};
  const POINT triangle[3] = {{0, 30}, {10, 30}, {0, 40}};
  ASSERT_TRUE(gxRectangleClip(c.dc, &bar));
  ASSERT_TRUE(gxCircleClip(c.dc, &disc));
  ASSERT_TRUE(gxPolygonClip(c.dc, triangle, 3));
  const int32_t handle = gxClipPathDefine(c.dc);
  ASSERT_GT(handle, 0);
  gxSetWindowOrg(c.dc, 0, 0, nullptr);
  c.FillAll();
  EXPECT_EQ(c.Row(1, 0, 8), "..####..");
  EXPECT_TRUE(c.Ink(30, 10));   // centre of the disc
  EXPECT_FALSE(c.Ink(21, 1));   // its corner
  EXPECT_TRUE(c.Ink(1, 31));    // inside the triangle
  EXPECT_FALSE(c.Ink(9, 39));   // beyond its slant
  EXPECT_FALSE(c.Ink(15, 10));  // between the shapes
  gxSetWindowOrg(c.dc, -10, 0, nullptr);  // set while the path is on
  ASSERT_TRUE(gxClipPathEnd(c.dc, handle));
  EXPECT_FALSE(gxClipPathEnd(c.dc, handle)) << "ended once";
  POINT origin{0, 0};
  gxGetWindowOrg(c.dc, &origin);
  EXPECT_EQ(origin.x, -10);
  RECT dot{0, 25, 1, 26};  // logical 0 lands on pixel 10 now
  gxFillRect(c.dc, &dot, gxGetStockBrush(16));
  EXPECT_TRUE(c.Ink(10, 25));
}

TEST(GdiClipPath, NoShapeHidesEverythingAndInformationContextsRefuse) {
  Canvas c;
  ASSERT_TRUE(gxClipPathStart(c.dc));
  const int32_t handle = gxClipPathDefine(c.dc);
  ASSERT_GT(handle, 0);
  c.FillAll();
  EXPECT_FALSE(c.Ink(20, 20));
  gxClipPathEnd(c.dc, handle);
  c.FillAll();
  EXPECT_TRUE(c.Ink(20, 20));
  EXPECT_EQ(gxClipPathDefine(c.dc), 0) << "no path is open";
  HDC ic = gxCreateIC(nullptr);
  EXPECT_FALSE(gxClipPathStart(ic));
  gxDeleteDC(ic);
}

// Regions: pixels whose centres lie in the shape; polygons fill by their
// mode; combining is pixel set arithmetic.
TEST(GdiRegion, ShapesFillModesAndCombining) {
  HRGN rect = gxCreateRectRgn(2, 3, 6, 5);
  ASSERT_NE(rect, nullptr);
  RECT box{};
  EXPECT_EQ(gxGetRgnBox(rect, &box), GX_SIMPLEREGION);
  EXPECT_EQ(box.left, 2);
  EXPECT_EQ(box.top, 3);
  EXPECT_EQ(box.right, 6);
  EXPECT_EQ(box.bottom, 5);
  EXPECT_TRUE(gxPtInRegion(rect, 2, 3));
  EXPECT_FALSE(gxPtInRegion(rect, 6, 3));
  EXPECT_FALSE(gxPtInRegion(rect, 2, 5));

  // A pentagram drawn in one stroke: its centre is inside by winding and
  // outside by alternate filling.
  const POINT star[5] = {{50, 0}, {79, 90}, {2, 35}, {98, 35}, {21, 90}};
  HRGN winding = gxCreatePolygonRgn(star, 5, GX_WINDING);
  HRGN alternate = gxCreatePolygonRgn(star, 5, GX_ALTERNATE);
  ASSERT_NE(winding, nullptr);
  ASSERT_NE(alternate, nullptr);
  EXPECT_TRUE(gxPtInRegion(winding, 50, 50));
  EXPECT_FALSE(gxPtInRegion(alternate, 50, 50));
  EXPECT_TRUE(gxPtInRegion(alternate, 50, 10));  // a point of the star
  EXPECT_EQ(gxCreatePolygonRgn(star, 2, GX_WINDING), nullptr);
  EXPECT_EQ(gxCreatePolygonRgn(star, 5, 7), nullptr);

  // A disc less its centre hole.
  HRGN disc = gxCreateEllipticRgn(0, 0, 100, 100);
  HRGN hole = gxCreateEllipticRgn(40, 40, 60, 60);
  EXPECT_EQ(gxCombineRgn(disc, disc, hole, GX_RGN_DIFF), GX_COMPLEXREGION);
  EXPECT_TRUE(gxPtInRegion(disc, 50, 20));
  EXPECT_FALSE(gxPtInRegion(disc, 50, 50));
  EXPECT_FALSE(gxPtInRegion(disc, 3, 3));  // outside the circle
  HRGN both = gxCreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(gxGetRgnBox(both, &box), GX_NULLREGION);
  EXPECT_EQ(gxCombineRgn(both, rect, hole, GX_RGN_OR), GX_COMPLEXREGION);
  EXPECT_TRUE(gxPtInRegion(both, 3, 4));
  EXPECT_TRUE(gxPtInRegion(both, 50, 50));
  EXPECT_EQ(gxCombineRgn(both, rect, rect, GX_RGN_XOR), GX_NULLREGION);
  EXPECT_EQ(gxCombineRgn(both, rect, hole, GX_RGN_AND), GX_NULLREGION);
  EXPECT_EQ(gxCombineRgn(both, rect, nullptr, GX_RGN_COPY), GX_SIMPLEREGION);
  EXPECT_EQ(gxCombineRgn(both, rect, nullptr, GX_RGN_AND), GX_RGN_ERROR);

  for (HRGN r : {rect, winding, alternate, disc, hole, both}) EXPECT_TRUE(gxDeleteRgn(r));
  EXPECT_FALSE(gxDeleteRgn(rect)) << "deleted once";
  EXPECT_FALSE(gxPtInRegion(rect, 3, 4));
}

TEST(GdiRegion, HugeShapesAreCutAtTheLimit) {
  HRGN r = gxCreateRectRgn(INT32_MIN, 0, INT32_MAX, 2);
  ASSERT_NE(r, nullptr);
  RECT box{};
  gxGetRgnBox(r, &box);
  EXPECT_EQ(box.left, -GX_RGN_LIMIT);
  EXPECT_EQ(box.right, GX_RGN_LIMIT);
  gxDeleteRgn(r);
}

// Moving a region moves every span with it, keeps its kind, and cuts what
// passes the limit; an unknown region is refused.
TEST(GdiRegion, OffsetMovesEverySpanAndCutsAtTheLimit) {
  HRGN ring = gxCreateRectRgn(0, 0, 10, 10);
  HRGN hole = gxCreateRectRgn(3, 3, 7, 7);
  gxCombineRgn(ring, ring, hole, GX_RGN_DIFF);
  ASSERT_TRUE(gxOffsetRgn(ring, 5, -2));
  RECT box{};
  EXPECT_EQ(gxGetRgnBox(ring, &box), GX_COMPLEXREGION);
  EXPECT_EQ(box.left, 5);
  EXPECT_EQ(box.top, -2);
  EXPECT_EQ(box.right, 15);
  EXPECT_EQ(box.bottom, 8);
  const struct {
    int32_t x, y;
    bool in;
  } probes[] = {{5, -2, true}, {14, 7, true}, {10, 3, false}, {8, -1, true}, {4, 0, false}, {15, 0, false}};
  for (const auto& p : probes) EXPECT_EQ(gxPtInRegion(ring, p.x, p.y) != 0, p.in) << p.x << "," << p.y;
  // Past the limit: the part beyond is cut off, a region moved wholly
  // beyond it is empty.
  HRGN edge = gxCreateRectRgn(GX_RGN_LIMIT - 4, 0, GX_RGN_LIMIT, 1);
  ASSERT_TRUE(gxOffsetRgn(edge, 2, 0));
  EXPECT_EQ(gxGetRgnBox(edge, &box), GX_SIMPLEREGION);
  EXPECT_EQ(box.left, GX_RGN_LIMIT - 2);
  EXPECT_EQ(box.right, GX_RGN_LIMIT);
  ASSERT_TRUE(gxOffsetRgn(edge, 0, 3 * GX_RGN_LIMIT));
  EXPECT_EQ(gxGetRgnBox(edge, &box), GX_NULLREGION);
  ASSERT_TRUE(gxOffsetRgn(edge, 1, 1));  // an empty region stays empty
  EXPECT_EQ(gxGetRgnBox(edge, &box), GX_NULLREGION);
  for (HRGN r : {ring, hole, edge}) gxDeleteRgn(r);
  EXPECT_FALSE(gxOffsetRgn(ring, 1, 1));
}

// Combining a region with a rectangle in place gives what combining it
// with the rectangle's region gives, in every mode; an unknown region, a
// missing rectangle and a mode without a second operand are refused.
TEST(GdiRegion, CombiningWithARectangleInPlaceMatchesTheRegionCombine) {
  const RECT part{4, 2, 14, 8};
  for (const int32_t mode : {GX_RGN_AND, GX_RGN_OR, GX_RGN_XOR, GX_RGN_DIFF}) {
    // A ring with a hole the rectangle half covers.
    HRGN ring = gxCreateRectRgn(0, 0, 10, 10), hole = gxCreateRectRgn(3, 3, 7, 7);
    gxCombineRgn(ring, ring, hole, GX_RGN_DIFF);
    HRGN want = gxCreateRectRgn(0, 0, 0, 0), rect = gxCreateRectRgnIndirect(&part);
    const int32_t kind = gxCombineRgn(want, ring, rect, mode);
    EXPECT_EQ(gxCombineRgnRect(ring, &part, mode), kind) << mode;
    for (int32_t y = -1; y < 12; ++y)
      for (int32_t x = -1; x < 16; ++x)
        EXPECT_EQ(gxPtInRegion(ring, x, y), gxPtInRegion(want, x, y)) << "mode " << mode << " at " << x << "," << y;
    for (HRGN r : {ring, hole, want, rect}) gxDeleteRgn(r);
  }
  HRGN r = gxCreateRectRgn(0, 0, 5, 5);
  const RECT empty{3, 3, 3, 9};
  EXPECT_EQ(gxCombineRgnRect(r, &empty, GX_RGN_OR), GX_SIMPLEREGION);
  EXPECT_EQ(gxCombineRgnRect(r, &empty, GX_RGN_AND), GX_NULLREGION);
  EXPECT_EQ(gxCombineRgnRect(r, nullptr, GX_RGN_OR), GX_RGN_ERROR);
  EXPECT_EQ(gxCombineRgnRect(r, &part, GX_RGN_COPY), GX_RGN_ERROR);
  gxDeleteRgn(r);
  EXPECT_EQ(gxCombineRgnRect(r, &part, GX_RGN_OR), GX_RGN_ERROR);
}

// Selecting a region intersects the clip (device pixels, whatever the
// rotation); the difference mode takes it out; a restore brings the clip
// of the save back.
TEST(GdiRegion, SelectIntersectsDifferenceExcludes) {
  Canvas c;
  HRGN disc = gxCreateEllipticRgn(0, 0, 20, 20);
  HRGN hole = gxCreateRectRgn(8, 8, 12, 12);
  gxSaveDC(c.dc);
  gxRotateDC(c.dc, 9000, 20, 20, nullptr);  // regions ignore the turn
  EXPECT_EQ(gxSelectClipRgn(c.dc, disc), GX_COMPLEXREGION);
  EXPECT_EQ(gxExtSelectClipRgn(c.dc, hole, GX_RGN_DIFF), GX_SIMPLEREGION);
  gxRotateDC(c.dc, 0, 0, 0, nullptr);
  c.FillAll();
  EXPECT_TRUE(c.Ink(5, 10));
  EXPECT_FALSE(c.Ink(10, 10));  // the hole
  EXPECT_FALSE(c.Ink(1, 1));    // outside the disc
  EXPECT_FALSE(c.Ink(30, 10));
  gxRestoreDC(c.dc, -1);
  c.FillAll();
  EXPECT_TRUE(c.Ink(10, 10));
  gxDeleteRgn(disc);
  gxDeleteRgn(hole);
}

// Two rings filled as one shape: the inner ring cuts a hole.
TEST(GdiPolyPolygon, InnerRingCutsAHole) {
  Canvas c;
  RECT inner{10, 10, 30, 30};
  POINT points[4 + 64];
  points[0] = {0, 0};
  points[1] = {40, 0};
  points[2] = {40, 40};
  points[3] = {0, 40};
  const int32_t n = gxGetCirclePolygon(&inner, points + 4, 64);
  ASSERT_EQ(n, 64);
  EXPECT_EQ(points[4].x, points[4 + n - 1].x);
  EXPECT_EQ(points[4].y, points[4 + n - 1].y);
  EXPECT_EQ(gxGetCirclePolygon(&inner, points, 4), 0);
  const int32_t counts[2] = {4, n - 1};
  ASSERT_TRUE(gxPolyPolygon(c.dc, points, counts, 2, gxGetStockBrush(16)));
  EXPECT_TRUE(c.Ink(2, 2));
  EXPECT_TRUE(c.Ink(11, 11));  // corner of the inner box, outside its circle
  EXPECT_FALSE(c.Ink(20, 20));
}

}  // namespace

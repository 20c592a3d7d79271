// Bitmaps of a resource module: each load a bitmap of its own, refused when
// the words do not make one, drawn stretched over a box, freed once, and
// made into pattern brushes that paint as the drawing layer's patterns do.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "gxwin/bitmap.h"
#include "gxwin/gdi.h"
#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"
#include "gxwin/icon.h"

namespace {

// A 3 x 2 bitmap: row 0 the left and right pixels, row 1 the middle one.
const uint16_t kGood[] = {3, 2, 0xA000, 0x4000};
// 8 x 8: a checkerboard of 2 x 2 squares.
const uint16_t kChecks[] = {8, 8, 0xCC00, 0xCC00, 0x3300, 0x3300, 0xCC00, 0xCC00, 0x3300, 0x3300};
const uint16_t kWide[] = {17, 1, 0xFFFF};
const uint16_t kFlat[] = {4, 0};
const uint16_t kShort[] = {4, 3, 0xF000, 0xF000};
const uint16_t kSpill[] = {4, 1, 0xF800};  // a pixel right of the width
const GXRESENTRY kEntries[] = {
    {GXRES_ICON, 1, 4, kGood},  // an icon of the same words is not a bitmap
    {GXRES_BITMAP, 1, 4, kGood},  {GXRES_BITMAP, 2, 10, kChecks}, {GXRES_BITMAP, 3, 3, kWide},
    {GXRES_BITMAP, 4, 2, kFlat},  {GXRES_BITMAP, 5, 4, kShort},   {GXRES_BITMAP, 6, 3, kSpill},
    {GXRES_BITMAP, 7, 1, kGood},  {GXRES_BITMAP, 8, 4, nullptr},  {GXRES_BITMAP, 9, 3, kGood},
};
const GXRESTABLE kModule = {"bitmaptest", sizeof kEntries / sizeof kEntries[0], kEntries};

std::string Pixels(HDC dc, int32_t width, int32_t height) {
  std::string seen;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) seen += (gxGetPixel(dc, x, y) & 0xFFFFFF) == 0 ? '#' : '.';
    seen += '\n';
  }
  return seen;
}

TEST(Bitmaps, LoadedByIdAndRefusedWhenTheirWordsDoNotMakeOne) {
  HINSTANCE module = gxRegisterResources(&kModule);
  const struct {
    uint32_t id;
    int32_t width, height;  // 0: refused
  } cases[] = {{1, 3, 2}, {2, 8, 8}, {3, 0, 0}, {4, 0, 0},  {5, 0, 0},
               {6, 0, 0}, {7, 0, 0}, {8, 0, 0}, {9, 0, 0}, {10, 0, 0}};
  for (const auto& c : cases) {
    HBITMAP b = gxLoadBitmap(module, c.id);
    int32_t w = -1, h = -1;
    EXPECT_EQ(gxGetBitmapSize(b, &w, &h), c.width ? 1 : 0) << c.id;
    EXPECT_EQ(w, c.width) << c.id;
    EXPECT_EQ(h, c.height) << c.id;
    EXPECT_EQ(gxDeleteBitmap(b), c.width ? 1 : 0) << c.id;
  }
}

TEST(Bitmaps, EachLoadIsItsOwnAndAFreedOneIsNoLongerRead) {
  HINSTANCE module = gxRegisterResources(&kModule);
  HBITMAP a = gxLoadBitmap(module, 1), b = gxLoadBitmap(module, 1);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(gxDeleteBitmap(a), 1);
  EXPECT_EQ(gxDeleteBitmap(a), 0);  // twice: refused, nothing freed again
  int32_t w = -1, h = -1;
  EXPECT_EQ(gxGetBitmapSize(a, &w, &h), 0);
  EXPECT_EQ(w, 0);
  HDC dc = gxGetDIBDC(4, 4);
  const RECT box{0, 0, 3, 2};
  EXPECT_EQ(gxDrawBitmap(dc, &box, a), 0);
  EXPECT_EQ(gxCreatePatternBrush(a, 0, 0xFFFFFF), nullptr);
  EXPECT_EQ(gxGetBitmapSize(b, &w, &h), 1);  // the other load lives on
  EXPECT_EQ(gxDeleteBitmap(b), 1);
  EXPECT_EQ(gxDeleteBitmap(nullptr), 0);
  gxDeleteDC(dc);
}

TEST(Bitmaps, DrawnStretchedOverTheirBox) {
  HINSTANCE module = gxRegisterResources(&kModule);
  HBITMAP b = gxLoadBitmap(module, 1);
  ASSERT_NE(b, nullptr);
  const struct {
    RECT box;
    const char* pixels;
  } cases[] = {
      {{1, 1, 4, 3},
       "........\n"
       ".#.#....\n"
       "..#.....\n"
       "........\n"
       "........\n"},
      // Twice the size: every pixel a 2 x 2 square.
      {{1, 0, 7, 4},
       ".##..##.\n"
       ".##..##.\n"
       "...##...\n"
       "...##...\n"
       "........\n"},
      // An empty box draws nothing.
      {{3, 3, 3, 5},
       "........\n"
       "........\n"
       "........\n"
       "........\n"
       "........\n"},
  };
  for (const auto& c : cases) {
    HDC dc = gxGetDIBDC(8, 5);
    gxSetMapMode(dc, GX_MM_TEXT);
    EXPECT_EQ(gxDrawBitmap(dc, &c.box, b), 1);
    EXPECT_EQ(Pixels(dc, 8, 5), c.pixels);
    gxDeleteDC(dc);
  }
  gxDeleteBitmap(b);
}

TEST(Bitmaps, PatternBrushesOfEightByEightBitmapsTileTheirPixels) {
  HINSTANCE module = gxRegisterResources(&kModule);
  HBITMAP small = gxLoadBitmap(module, 1), checks = gxLoadBitmap(module, 2);
  EXPECT_EQ(gxCreatePatternBrush(small, 0, 0xFFFFFF), nullptr);  // not 8 x 8
  HBRUSH brush = gxCreatePatternBrush(checks, 0x0000FF, 0x00FF00);
  ASSERT_NE(brush, nullptr);
  // The brush keeps its own pixels: freeing the bitmap leaves it whole.
  gxDeleteBitmap(checks);
  HDC dc = gxGetDIBDC(12, 12);
  gxSetMapMode(dc, GX_MM_TEXT);
  const RECT all{0, 0, 12, 12};
  gxFillRect(dc, &all, brush);
  for (int32_t y = 0; y < 12; ++y)
    for (int32_t x = 0; x < 12; ++x) {
      const bool ink = ((x / 2) + (y / 2)) % 2 == 0;
      EXPECT_EQ(gxGetPixel(dc, x, y) & 0xFFFFFF, ink ? 0x0000FFu : 0x00FF00u) << x << "," << y;
    }
  gxDeleteBrush(brush);
  gxDeleteBitmap(small);
  gxDeleteDC(dc);
}

// Boxes from outside (an object's size, a zoom) may be huge, inverted or
// far off the context: nothing is drawn out of bounds, nothing overflows,
// and a freed context is refused.
TEST(Bitmaps, ExtremeBoxesAndAFreedContextAreSafe) {
  HINSTANCE module = gxRegisterResources(&kModule);
  HBITMAP b = gxLoadBitmap(module, 2);
  ASSERT_NE(b, nullptr);
  const RECT boxes[] = {
      {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN},
      {-1000000, -1000000, 3, 3},                   {5, 5, 5000000, 5000000},
      {7, 0, 6, 8},                                 {INT32_MAX - 1, 0, INT32_MAX, 1},
  };
  for (const RECT& box : boxes) {
    HDC dc = gxGetDIBDC(8, 8);
    gxSetMapMode(dc, GX_MM_TEXT);
    EXPECT_EQ(gxDrawBitmap(dc, &box, b), 1) << box.left << "," << box.top;
    gxDeleteDC(dc);
  }
  HDC gone = gxGetDIBDC(4, 4);
  gxDeleteDC(gone);
  const RECT box{0, 0, 4, 4};
  gxDrawBitmap(gone, &box, b);  // whatever it answers, the freed context is not written
  EXPECT_EQ(gxDrawBitmap(nullptr, &box, b), 0);
  gxDeleteBitmap(b);
}

}  // namespace

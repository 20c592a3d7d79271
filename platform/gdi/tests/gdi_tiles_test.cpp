// A decoded picture repeated as tiles: each tile in its place and at its
// size (including tiles of a pixel and far more than fit a side), mirrored
// tiles, and what is refused.
#include "gxwin/gditiles.h"

#include <gtest/gtest.h>

#include <string>

#include "kvpictures.h"

namespace {

// Left half red, right half green: 4 x 2 pixels.
GXIMAGE* Halves() {
  const std::string png = kvtest::MakePng(4, 2, [](uint32_t x, uint32_t) { return x < 2 ? 0xFFFF0000u : 0xFF00FF00u; });
  return gxDecodeImage(reinterpret_cast<const uint8_t*>(png.data()), static_cast<uint32_t>(png.size()));
}

// 'r' red, 'g' green, '.' white, '?' anything else, per pixel of a row.
std::string Row(HDC dc, int32_t y, int32_t from, int32_t to) {
  std::string s;
  for (int32_t x = from; x < to; ++x) {
    const COLORREF c = gxGetPixel(dc, x, y);
    s += c == 0xFFFFFF ? '.' : c == 0x0000FF ? 'r' : c == 0x00FF00 ? 'g' : '?';
  }
  return s;
}

HDC White(int32_t w, int32_t h) {
  HDC dc = gxGetDIBDC(w, h);
  gxSetMapMode(dc, GX_MM_TEXT);
  const RECT all{0, 0, w, h};
  gxFillRect(dc, &all, gxGetStockBrush(0));
  return dc;
}

TEST(GdiTiles, TilesKeepTheirSizeAndPlace) {
  GXIMAGE* image = Halves();
  ASSERT_NE(image, nullptr);
  struct Case {
    const char* name;
    int32_t originX, tile;
    uint32_t mirror;
    const char* row;  // pixels 0-19 of row 1, over the area 2-18
  } cases[] = {
      {"tiles of 4 from the area's edge", 2, 4, 0x80, "..rrggrrggrrggrrgg.."},
      {"origin off the area: tiles run both ways", 5, 4, 0x80, "..rggrrggrrggrrggr.."},
      {"origin far to the left", 2 - 4 * 1000, 4, 0x80, "..rrggrrggrrggrrgg.."},
      {"tiles of 2: one pixel each half", 2, 2, 0x80, "..rgrgrgrgrgrgrgrg.."},
      {"mirrored left to right", 2, 4, 0x90, "..ggrrggrrggrrggrr.."},
      {"tiles of 8", 2, 8, 0x80, "..rrrrggggrrrrgggg.."},
  };
  for (const Case& c : cases) {
    HDC dc = White(20, 4);
    const RECT area{2, 0, 18, 4};
    EXPECT_TRUE(gxDrawDecodedImageTiled(dc, image, &area, c.originX, 0, c.tile, 2, c.mirror)) << c.name;
    EXPECT_EQ(Row(dc, 1, 0, 20), c.row) << c.name;
    gxDeleteDC(dc);
  }
  // Tiles of one design unit over a page of them (a million tiles on a
  // 1200 dpi context): painted at once, the area filled and nothing
  // outside it.
  HDC dc = White(1000, 1000);
  gxSetDCLogPixels(dc, 1200, 1200);
  const RECT page{0, 0, 990, 990};
  EXPECT_TRUE(gxDrawDecodedImageTiled(dc, image, &page, 0, 0, 1, 1, 0x80));
  EXPECT_NE(gxGetPixel(dc, 500, 500), 0xFFFFFFu);
  EXPECT_EQ(gxGetPixel(dc, 995, 995), 0xFFFFFFu);
  gxDeleteDC(dc);
  // Refused: no image, a tile of no size; an empty area paints nothing.
  HDC small = White(8, 8);
  const RECT area{0, 0, 8, 8}, none{4, 4, 4, 8};
  EXPECT_FALSE(gxDrawDecodedImageTiled(small, nullptr, &area, 0, 0, 4, 4, 0));
  EXPECT_FALSE(gxDrawDecodedImageTiled(small, image, &area, 0, 0, 0, 4, 0));
  EXPECT_FALSE(gxDrawDecodedImageTiled(small, image, &area, 0, 0, 4, -1, 0));
  EXPECT_TRUE(gxDrawDecodedImageTiled(small, image, &none, 0, 0, 4, 4, 0));
  EXPECT_EQ(Row(small, 5, 0, 8), "........");
  gxDeleteDC(small);
  gxFreeImage(image);
}

}  // namespace

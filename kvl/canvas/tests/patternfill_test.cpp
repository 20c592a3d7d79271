// Pattern fills of the brush cache: made from the design shell's pattern
// bitmaps when they are there, from the drawing layer's patterns of the
// same numbers otherwise, and the same pixels either way.
#include <gtest/gtest.h>

#include <string>

#include "canvas/paint.h"
#include "gxwin/bitmap.h"
#include "gxwin/gxres.h"
#include "painttest.h"

extern const GXRESTABLE gxres_kvl;

namespace {

using namespace painttest;

// Ink (1) and paper (0) of a 16 x 16 square filled with a brush: two
// tiles of an 8 x 8 pattern each way.
std::string Filled(HDC dc, HBRUSH brush) {
  const RECT white{0, 0, 16, 16};
  gxFillRect(dc, &white, gxGetStockBrush(4));
  gxFillRect(dc, &white, brush);
  std::string pixels;
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 16; ++x) {
      const COLORREF c = gxGetPixel(dc, x, y) & 0xFFFFFF;
      pixels += c == kBlack ? '1' : c == kRed ? '0' : '?';
    }
  return pixels;
}

struct Bitmaps {
  HBITMAP sets[2][13] = {};
  explicit Bitmaps(HINSTANCE module, uint32_t first, uint32_t second) {
    for (uint32_t k = 0; k < 13; ++k) {
      sets[0][k] = gxLoadBitmap(module, first + k);
      sets[1][k] = gxLoadBitmap(module, second + k);
    }
  }
  ~Bitmaps() {
    objFreeBrushCache();
    for (auto& set : sets)
      for (HBITMAP b : set) gxDeleteBitmap(b);
  }
};

// Ink black (colour 0) over red paper (colour 5) for every pattern kind of
// both sets: the program's bitmaps paint what the drawing layer's
// patterns painted before them.
TEST(PatternFills, TheProgramsBitmapsPaintAsTheDrawingLayersPatterns) {
  Page page("area 100 100\npara : x\n", 16, 16);
  gxSetMapMode(page.dc, GX_MM_TEXT);
  std::string before[2][13];
  objFreeBrushCache();
  for (int32_t set = 0; set < 2; ++set)
    for (uint8_t kind = 2; kind <= 14; ++kind) {
      const SHADESTR fill{0, kind, 100, 100, 0, 5};
      before[set][kind - 2] = Filled(page.dc, objGetFillBrush(page.d, &fill, set, 1));
    }
  objFreeBrushCache();
  Bitmaps program(gxRegisterResources(&gxres_kvl), 2005, 2018);
  for (auto& set : program.sets)
    for (HBITMAP b : set) ASSERT_NE(b, nullptr);
  objSetPatternBitmaps(program.sets);
  for (int32_t set = 0; set < 2; ++set)
    for (uint8_t kind = 2; kind <= 14; ++kind) {
      const SHADESTR fill{0, kind, 100, 100, 0, 5};
      EXPECT_EQ(Filled(page.dc, objGetFillBrush(page.d, &fill, set, 1)), before[set][kind - 2])
          << "set " << set << " kind " << int(kind);
    }
  // A few by hand: the sparsest dots of the first set (kind 2) ink one
  // pixel in each 4 x 4 quarter of a tile, the second set's vertical lines
  // (kind 4, pattern 15) one column in eight.
  const std::string& dots = before[0][0];
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 16; ++x) {
      const bool ink = (y % 8 == 0 && x % 8 == 0) || (y % 8 == 4 && x % 8 == 4);
      EXPECT_EQ(dots[static_cast<size_t>(y * 16 + x)], ink ? '1' : '0') << x << "," << y;
    }
  const std::string& lines = before[1][2];
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 16; ++x)
      EXPECT_EQ(lines[static_cast<size_t>(y * 16 + x)], x % 8 == 4 ? '1' : '0') << x << "," << y;
}

// The cache takes its pattern brushes from the bitmaps it was given: a
// bitmap of other pixels shows in the fill, a missing one falls back to
// the drawing layer, and forgetting the bitmaps empties the cache so that
// no brush outlives the bitmap it came from.
TEST(PatternFills, TheCacheFollowsTheBitmapsItWasGiven) {
  // Kind 2 of the first set: a solid top row; kind 3: none.
  static const uint16_t kTopRow[] = {8, 8, 0xFF00, 0, 0, 0, 0, 0, 0, 0};
  static const GXRESENTRY kEntries[] = {{GXRES_BITMAP, 1, 10, kTopRow}};
  static const GXRESTABLE kModule = {"patternfilltest", 1, kEntries};
  Page page("area 100 100\npara : x\n", 16, 16);
  gxSetMapMode(page.dc, GX_MM_TEXT);
  objFreeBrushCache();
  Bitmaps own(gxRegisterResources(&kModule), 1, 100);
  ASSERT_NE(own.sets[0][0], nullptr);
  ASSERT_EQ(own.sets[0][1], nullptr);
  objSetPatternBitmaps(own.sets);
  const SHADESTR topRow{0, 2, 100, 100, 0, 5}, described{0, 3, 100, 100, 0, 5};
  const std::string rows = Filled(page.dc, objGetFillBrush(page.d, &topRow, 0, 1));
  for (int32_t y = 0; y < 16; ++y)
    EXPECT_EQ(rows.substr(static_cast<size_t>(y * 16), 16), std::string(16, y % 8 == 0 ? '1' : '0')) << y;
  const std::string fallback = Filled(page.dc, objGetFillBrush(page.d, &described, 0, 1));
  EXPECT_NE(fallback, std::string(256, '0'));
  objFreeBrushCache();
  // Forgotten: kind 2 is the drawing layer's sparse dots again.
  EXPECT_NE(Filled(page.dc, objGetFillBrush(page.d, &topRow, 0, 1)), rows);
}

}  // namespace

namespace {

using namespace painttest;

// The program's fill patterns, read straight from the words of its
// resources: kind k of the first set is bitmap 2005 + (k - 2), of the
// second set 2018 + (k - 2). A fill through the cache must tile exactly
// those words, ink where a bit is set and paper elsewhere, whatever the
// drawing layer's own table says. And no pattern a user can pick is blank:
// a pattern that inks nothing looks like a plain paper fill.
TEST(PatternFills, EachKindTilesTheWordsOfItsResource) {
  HINSTANCE module = gxRegisterResources(&gxres_kvl);
  Page page("area 100 100\npara : x\n", 16, 16);
  gxSetMapMode(page.dc, GX_MM_TEXT);
  objFreeBrushCache();
  HBITMAP sets[2][13] = {};
  for (uint32_t k = 0; k < 13; ++k) {
    sets[0][k] = gxLoadBitmap(module, 2005 + k);
    sets[1][k] = gxLoadBitmap(module, 2018 + k);
  }
  objSetPatternBitmaps(sets);
  for (int32_t set = 0; set < 2; ++set)
    for (uint8_t kind = 2; kind <= 14; ++kind) {
      const uint32_t id = (set ? 2018u : 2005u) + kind - 2u;
      const GXRESENTRY* e = gxFindResource(module, GXRES_BITMAP, id);
      ASSERT_NE(e, nullptr) << id;
      ASSERT_EQ(e->count, 10u) << id;
      const auto* words = static_cast<const uint16_t*>(e->data);
      ASSERT_EQ(words[0], 8) << id;
      ASSERT_EQ(words[1], 8) << id;
      std::string expected;
      int32_t inked = 0;
      for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x) {
          const bool ink = (words[2 + y % 8] >> (15 - x % 8)) & 1;
          inked += ink;
          expected += ink ? '1' : '0';
        }
      EXPECT_GT(inked, 0) << "bitmap " << id << " inks nothing";
      const SHADESTR fill{0, kind, 100, 100, 0, 5};
      EXPECT_EQ(Filled(page.dc, objGetFillBrush(page.d, &fill, set, 1)), expected) << "bitmap " << id;
    }
  objFreeBrushCache();
  for (auto& set : sets)
    for (HBITMAP b : set) gxDeleteBitmap(b);
}

}  // namespace

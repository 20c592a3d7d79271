// Icons at a size of their own (each pixel the icon's pixel under its
// centre, one handle per icon and size) and the sunken 3-D border, pixel
// for pixel.
#include <gtest/gtest.h>

#include <string>

#include "gxwin/gdi.h"
#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"
#include "gxwin/icon.h"
#include "gxwin/largeicon.h"

namespace {

// A 3 x 2 icon: row 0 the left and right pixels, row 1 the middle one.
const uint16_t kGood[] = {3, 2, 0xA000, 0x4000};
// 4 x 4: the left column and the top row.
const uint16_t kCorner[] = {4, 4, 0xF000, 0x8000, 0x8000, 0x8000};
const GXRESENTRY kEntries[] = {{GXRES_ICON, 1, 4, kGood}, {GXRES_ICON, 2, 6, kCorner}};
const GXRESTABLE kModule = {"largeicontest", sizeof kEntries / sizeof kEntries[0], kEntries};

// The pixels of a context: one character a pixel by its colour.
std::string Picture(HDC dc, int32_t width, int32_t height) {
  std::string seen;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      switch (gxGetPixel(dc, x, y) & 0xFFFFFF) {
        case 0x000000: seen += '#'; break;
        case 0x808080: seen += 'D'; break;
        case 0xC0C0C0: seen += 'L'; break;
        case 0xFFFFFF: seen += 'W'; break;
        case 0xABABAB: seen += '.'; break;
        default: seen += '?';
      }
    }
    seen += '\n';
  }
  return seen;
}

HDC Canvas(int32_t width, int32_t height) {
  HDC dc = gxGetDIBDC(width, height);
  if (!dc) return dc;
  gxSetMapMode(dc, GX_MM_TEXT);
  const RECT all{0, 0, width, height};
  gxFillRect(dc, &all, gxGetStockBrush(7));  // 0xABABAB: tells white apart
  return dc;
}

TEST(SizedIcons, EachPixelTakesTheIconPixelUnderItsCentre) {
  HINSTANCE module = gxRegisterResources(&kModule);
  struct Case {
    uint32_t id;
    int32_t width, height;
    const char* picture;
  };
  const Case cases[] = {
      {1, 6, 4, "##..##\n##..##\n..##..\n..##..\n"},
      {1, 9, 2, "###...###\n...###...\n"},
      {2, 8, 8,
       "########\n########\n##......\n##......\n##......\n##......\n##......\n##......\n"},
      // Smaller than the icon: the pixels under the centres.
      {2, 3, 3, "###\n#..\n#..\n"},
      {1, 3, 1, ".#.\n"},  // row 1 of the icon lies under the centres
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + " at " + std::to_string(c.width) + "x" + std::to_string(c.height));
    HSIZEDICON icon = gxLoadSizedIcon(module, c.id, c.width, c.height);
    ASSERT_NE(icon, nullptr);
    int32_t w = 0, h = 0;
    EXPECT_TRUE(gxGetSizedIconSize(icon, &w, &h));
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(h, c.height);
    EXPECT_EQ(gxLoadSizedIcon(module, c.id, c.width, c.height), icon) << "shared";
    EXPECT_EQ(gxSizedIcon(gxLoadIcon(module, c.id), c.width, c.height), icon) << "shared";
    HDC dc = Canvas(c.width + 2, c.height + 2);
    ASSERT_NE(dc, nullptr);
    ASSERT_TRUE(gxDrawSizedIcon(dc, 1, 1, icon));
    std::string expected(static_cast<size_t>(c.width + 2), '.');
    expected += '\n';
    for (const char* p = c.picture; *p; ++p) {
      if (*p == '\n') {
        expected += ".\n";
      } else {
        if (p == c.picture || p[-1] == '\n') expected += '.';
        expected += *p == '#' ? '#' : '.';
      }
    }
    expected += std::string(static_cast<size_t>(c.width + 2), '.') + "\n";
    EXPECT_EQ(Picture(dc, c.width + 2, c.height + 2), expected);
    gxDeleteDC(dc);
  }
  // Sizes outside 1..256, a missing icon and no icon make none.
  for (const auto& size : {std::pair{0, 4}, std::pair{4, 0}, std::pair{257, 4}, std::pair{4, -1}})
    EXPECT_EQ(gxLoadSizedIcon(module, 1, size.first, size.second), nullptr) << size.first << "x" << size.second;
  EXPECT_EQ(gxLoadSizedIcon(module, 9, 64, 64), nullptr);
  EXPECT_EQ(gxSizedIcon(nullptr, 64, 64), nullptr);
  int32_t w = -1, h = -1;
  EXPECT_FALSE(gxGetSizedIconSize(nullptr, &w, &h));
  EXPECT_EQ(w, 0);
  HDC dc = Canvas(4, 4);
  EXPECT_FALSE(gxDrawSizedIcon(dc, 0, 0, nullptr));
  EXPECT_EQ(Picture(dc, 4, 4), "....\n....\n....\n....\n");
  gxDeleteDC(dc);
}

TEST(ThreeDBorder, SunkenTwoPixelsInsideTheRectangle) {
  HDC dc = Canvas(8, 7);
  ASSERT_NE(dc, nullptr);
  const RECT r{1, 1, 7, 6};
  ASSERT_TRUE(gxDraw3DBorder(dc, &r));
  EXPECT_EQ(Picture(dc, 8, 7),
            "........\n"
            ".DDDDDW.\n"
            ".D###LW.\n"
            ".D#..LW.\n"
            ".DLLLLW.\n"
            ".WWWWWW.\n"
            "........\n");
  // Too small for two lines on each side: nothing drawn.
  for (const RECT small : {RECT{0, 0, 3, 6}, RECT{0, 0, 6, 3}, RECT{5, 5, 1, 1}}) {
    EXPECT_FALSE(gxDraw3DBorder(dc, &small));
  }
  EXPECT_FALSE(gxDraw3DBorder(dc, nullptr));
  EXPECT_EQ(Picture(dc, 8, 7).find('?'), std::string::npos);
  gxDeleteDC(dc);
}

}  // namespace

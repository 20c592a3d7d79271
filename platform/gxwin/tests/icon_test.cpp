// Icons of a resource module: loaded by id once, refused when their words
// do not make an icon, and drawn pixel for pixel in black.
#include <gtest/gtest.h>

#include <string>

#include "gxwin/gdi.h"
#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"
#include "gxwin/icon.h"

namespace {

// A 3 x 2 icon: row 0 the left and right pixels, row 1 the middle one.
const uint16_t kGood[] = {3, 2, 0xA000, 0x4000};
const uint16_t kWide[] = {17, 1, 0xFFFF};
const uint16_t kFlat[] = {4, 0};
const uint16_t kShort[] = {4, 3, 0xF000, 0xF000};
const uint16_t kFull[] = {16, 16, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
                          0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
const GXRESENTRY kEntries[] = {
    {GXRES_WORDS, 1, 4, kGood},  // the same words, but not an icon
    {GXRES_ICON, 1, 4, kGood},   {GXRES_ICON, 2, 3, kWide},  {GXRES_ICON, 3, 2, kFlat},
    {GXRES_ICON, 4, 4, kShort},  {GXRES_ICON, 5, 18, kFull}, {GXRES_ICON, 6, 1, kGood},
    {GXRES_ICON, 7, 4, nullptr},
};
const GXRESTABLE kModule = {"icontest", sizeof kEntries / sizeof kEntries[0], kEntries};

TEST(Icons, LoadedOnceAndRefusedWhenTheirWordsDoNotMakeOne) {
  HINSTANCE module = gxRegisterResources(&kModule);
  const struct {
    uint32_t id;
    int32_t width, height;  // 0: refused
  } cases[] = {{1, 3, 2}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 16, 16}, {6, 0, 0}, {7, 0, 0}, {8, 0, 0}};
  for (const auto& c : cases) {
    HICON icon = gxLoadIcon(module, c.id);
    int32_t w = -1, h = -1;
    EXPECT_EQ(gxGetIconSize(icon, &w, &h), c.width ? 1 : 0) << c.id;
    EXPECT_EQ(w, c.width) << c.id;
    EXPECT_EQ(h, c.height) << c.id;
    if (c.width) {
      EXPECT_EQ(gxLoadIcon(module, c.id), icon) << c.id;
      EXPECT_EQ(gxIconId(icon), c.id);
    }
  }
}

TEST(Icons, SetPixelsAreDrawnAndClearOnesLeftAlone) {
  HINSTANCE module = gxRegisterResources(&kModule);
  HDC dc = gxGetDIBDC(8, 6);
  ASSERT_NE(dc, nullptr);
  gxSetMapMode(dc, GX_MM_TEXT);
  ASSERT_TRUE(gxDrawIcon(dc, 2, 3, gxLoadIcon(module, 1)));
  EXPECT_FALSE(gxDrawIcon(dc, 0, 0, nullptr));
  std::string seen;
  for (int32_t y = 0; y < 6; ++y) {
    for (int32_t x = 0; x < 8; ++x) seen += (gxGetPixel(dc, x, y) & 0xFFFFFF) == 0 ? '#' : '.';
    seen += '\n';
  }
  EXPECT_EQ(seen,
            "........\n"
            "........\n"
            "........\n"
            "..#.#...\n"
            "...#....\n"
            "........\n");
  gxDeleteDC(dc);
}

}  // namespace

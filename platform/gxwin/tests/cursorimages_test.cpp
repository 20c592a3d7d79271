// Cursor pictures: decoded from a module's cursor resources, the standard
// ones from the library's own, and the cursor the display is told to show
// (the wait cursor over the current one).
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "gxwin/cursorimages.h"
#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"

namespace {

// A 9 x 2 cursor with its hot spot at (8, 1): row 0 black, white, clear,
// clear, then black at the ninth pixel; row 1 clear but white at the ninth.
const uint16_t kSmall[] = {9, 2, 8, 1, 0x6000, 0x4000, 0x0000, 0x8000};
// Damaged entries: a row word short, the hot spot outside, too wide.
const uint16_t kShort[] = {9, 2, 0, 0, 0x6000, 0x4000, 0x0000};
const uint16_t kHotOutside[] = {1, 1, 1, 0, 0x4000};
const uint16_t kWide[] = {33, 1, 0, 0, 0, 0, 0, 0, 0};
const GXRESENTRY kEntries[] = {
    {GXRES_CURSOR, 1, 8, kSmall},
    {GXRES_CURSOR, 2, 7, kShort},
    {GXRES_CURSOR, 3, 5, kHotOutside},
    {GXRES_CURSOR, 4, 9, kWide},
};
const GXRESTABLE kModule = {"cursortest", sizeof kEntries / sizeof kEntries[0], kEntries};

TEST(CursorImages, AModulesCursorIsDecodedWithItsHotSpot) {
  HINSTANCE module = gxRegisterResources(&kModule);
  GXCURSORIMAGE image{};
  ASSERT_TRUE(gxCursorImage(gxLoadCursor(module, 1), &image));
  EXPECT_EQ(image.width, 9);
  EXPECT_EQ(image.height, 2);
  EXPECT_EQ(image.hotX, 8);
  EXPECT_EQ(image.hotY, 1);
  const std::vector<uint32_t> want = {0xFF000000, 0xFFFFFFFF, 0, 0, 0, 0, 0, 0, 0xFF000000,
                                      0,          0,          0, 0, 0, 0, 0, 0, 0xFFFFFFFF};
  EXPECT_EQ(std::vector<uint32_t>(image.pixels, image.pixels + 18), want);
  // Damaged or missing: no picture, the output left alone.
  for (uint32_t id : {2u, 3u, 4u, 5u}) {
    GXCURSORIMAGE left{7, 7, 7, 7, nullptr};
    EXPECT_FALSE(gxCursorImage(gxLoadCursor(module, id), &left)) << id;
    EXPECT_EQ(left.width, 7) << id;
  }
  EXPECT_FALSE(gxCursorImage(nullptr, &image));
}

TEST(CursorImages, EveryStandardCursorHasAPictureWithItsHotSpotInside) {
  HINSTANCE module = gxRegisterResources(&kModule);
  for (uint32_t id : {uint32_t{GX_IDC_ARROW}, uint32_t{GX_IDC_IBEAM}, uint32_t{GX_IDC_WAIT}, uint32_t{GX_IDC_CROSS},
                      uint32_t{GX_IDC_UPARROW}, uint32_t{GX_IDC_SIZENWSE}, uint32_t{GX_IDC_SIZENESW},
                      uint32_t{GX_IDC_SIZEWE}, uint32_t{GX_IDC_SIZENS}, uint32_t{GX_IDC_SIZEALL}, uint32_t{GX_IDC_NO},
                      uint32_t{GX_IDC_HAND}, uint32_t{GX_IDC_APPSTARTING}}) {
    GXCURSORIMAGE image{};
    ASSERT_TRUE(gxCursorImage(gxLoadCursor(nullptr, id), &image)) << id;
    EXPECT_TRUE(image.hotX >= 0 && image.hotX < image.width && image.hotY >= 0 && image.hotY < image.height) << id;
    // Black ink on a white edge, so it shows on any background.
    int32_t black = 0, white = 0;
    for (int32_t i = 0; i < image.width * image.height; ++i) {
      black += image.pixels[i] == 0xFF000000u;
      white += image.pixels[i] == 0xFFFFFFFFu;
    }
    EXPECT_GT(black, 0) << id;
    EXPECT_GT(white, 0) << id;
    // A module without its own picture of a standard id shows the library's.
    GXCURSORIMAGE fromModule{};
    ASSERT_TRUE(gxCursorImage(gxLoadCursor(module, id), &fromModule)) << id;
    ASSERT_EQ(fromModule.width * fromModule.height, image.width * image.height) << id;
    EXPECT_EQ(fromModule.hotX, image.hotX) << id;
    EXPECT_TRUE(std::equal(image.pixels, image.pixels + image.width * image.height, fromModule.pixels)) << id;
  }
}

std::vector<HCURSOR> g_shown;
void Shown(HCURSOR c) { g_shown.push_back(c); }

TEST(CursorImages, TheDisplayIsToldOfEachChangeOfTheCursorToShow) {
  const HCURSOR before = gxSetCursor(nullptr);
  HCURSOR arrow = gxLoadCursor(nullptr, GX_IDC_ARROW), cross = gxLoadCursor(nullptr, GX_IDC_CROSS);
  HCURSOR wait = gxLoadCursor(nullptr, GX_IDC_WAIT);
  g_shown.clear();
  gxSetCursorHook(Shown);
  gxSetCursor(arrow);
  gxSetCursor(arrow);  // no change
  mnSetWaitCursor(0);
  EXPECT_EQ(gxShownCursor(), wait);
  gxSetCursor(cross);  // under the wait cursor: nothing to show anew
  mnSetWaitCursor(-1);
  gxSetCursor(nullptr);
  EXPECT_EQ(g_shown, (std::vector<HCURSOR>{arrow, wait, cross, nullptr}));
  gxSetCursorHook(nullptr);
  gxSetCursor(arrow);
  EXPECT_EQ(g_shown.size(), 4u);
  gxSetCursor(before);
}

}  // namespace

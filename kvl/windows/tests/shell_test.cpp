// The design shell: made at start and released at exit, the screen metrics
// in design units, the board background with its hairlines, the tool
// cursors, and the band context that follows the screen's width.
#include <gtest/gtest.h>

#include "doc/services.h"
#include "gxwin/cursorimages.h"
#include "gxwin/gdi.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "data/fields.h"
#include "data/datefmt.h"
#include "windows/shell.h"
#include "windows/shellstate.h"

extern const GXRESTABLE gxres_kvl;

namespace {

TEST(DesignShell, UnitsPerPixelsRoundAsTheRulersExpect) {
  const struct {
    int32_t dpi, one, seven;
  } cases[] = {{96, 13, 88}, {120, 10, 70}, {72, 17, 117}, {300, 4, 28}};
  for (const auto& c : cases) {
    EXPECT_EQ(winUnitsPerPixels(c.dpi, 1), c.one) << c.dpi;
    EXPECT_EQ(winUnitsPerPixels(c.dpi, 7), c.seven) << c.dpi;
  }
  EXPECT_EQ(winUnitsPerPixels(0, 1), 0);
}

class Shell : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    gxWriteCfgString(u"WPDEFDIM", u"WIDTH", nullptr);
  }
  void TearDown() override {
    winShellCleanup();
    gxSetScreenMetrics(GX_SCREEN_DPI, GX_SCREEN_DPI, 1280, 1024);
  }
};

TEST_F(Shell, SetsUpAndReleasesItsResources) {
  ASSERT_EQ(winInitDesignShell(nullptr, nullptr), 1);
  const WINSHELLSTR* s = winShell();
  EXPECT_EQ(s->ready, 1);
  EXPECT_EQ(s->unitsX, 13);
  EXPECT_EQ(s->units7Y, 88);
  EXPECT_EQ(s->pageWidth, 10200);
  EXPECT_EQ(s->pageLength, 13200);
  EXPECT_EQ(s->margins[0], 1200);
  EXPECT_EQ(s->tabStep, 600);
  EXPECT_EQ(s->bandWidth, 1280);
  EXPECT_EQ(s->bandHeight, 250);
  ASSERT_NE(s->bandDC, nullptr);
  EXPECT_NE(s->clipboardFormat, 0);
  EXPECT_EQ(s->clipboardFormat, gxRegisterClipboardFormat(u"bcdxldoc"));
  // Tool cursors: slot 5 the system arrow, 23 none, the others by id.
  EXPECT_EQ(gxCursorId(winToolCursor(5)), static_cast<uint32_t>(GX_IDC_ARROW));
  EXPECT_EQ(gxCursorId(winToolCursor(1)), 2214u);
  EXPECT_EQ(gxCursorId(winToolCursor(22)), 2292u);
  EXPECT_EQ(winToolCursor(23), nullptr);
  EXPECT_EQ(winToolCursor(24), nullptr);
  EXPECT_EQ(winToolCursor(-1), nullptr);
  // The palette: blue second, light grey last (as contexts take colours).
  EXPECT_EQ(s->palette[1], 0xFF0000u);
  EXPECT_EQ(s->palette[15], 0xC0C0C0u);
  for (int32_t i = 0; i < 16; ++i) EXPECT_NE(s->paletteBrushes[i], nullptr) << i;
  winShellCleanup();
  EXPECT_EQ(s->ready, 0);
  EXPECT_EQ(s->bandDC, nullptr);
  EXPECT_EQ(s->boardBrush, nullptr);
  EXPECT_EQ(s->paletteBrushes[0], nullptr);
}

// Every cursor the designer loads has a picture for the display to show.
TEST_F(Shell, EveryCursorItLoadsHasAPicture) {
  ASSERT_EQ(winInitDesignShell(nullptr, nullptr), 1);
  const std::vector<HCURSOR> loaded = gxTestLoadedCursors();
  // The tool, canvas, rotation and text cursors at least.
  EXPECT_GE(loaded.size(), 40u);
  for (HCURSOR c : loaded) {
    GXCURSORIMAGE image{};
    EXPECT_TRUE(gxCursorImage(c, &image)) << gxCursorId(c);
  }
}

TEST_F(Shell, HairlinesFollowTheBoardBackground) {
  ASSERT_EQ(winInitDesignShell(nullptr, nullptr), 1);
  const WINSHELLSTR* s = winShell();
  winSetBoardBackground(0, 0xFFFFFF);
  EXPECT_EQ(s->hairlineBrush, s->lightGreyBrush);
  HBRUSH before = s->boardBrush;
  winSetBoardBackground(0, 0x336699);
  EXPECT_EQ(s->hairlineBrush, gxGetStockBrush(4));
  EXPECT_NE(s->boardBrush, nullptr);
  EXPECT_EQ(s->background, 0x336699u);
  (void)before;
}

TEST_F(Shell, TheBandContextFollowsTheScreenWidthOnly) {
  ASSERT_EQ(winInitDesignShell(nullptr, nullptr), 1);
  const WINSHELLSTR* s = winShell();
  HDC band = s->bandDC;
  ASSERT_TRUE(gxSetScreenMetrics(120, 120, 1280, 800));
  EXPECT_EQ(winUpdateScreenCaps(), 1);
  EXPECT_EQ(s->bandDC, band);  // the same width keeps it
  EXPECT_EQ(s->unitsX, 10);
  EXPECT_EQ(s->units7Y, 70);
  ASSERT_TRUE(gxSetScreenMetrics(120, 120, 1920, 1080));
  EXPECT_EQ(winUpdateScreenCaps(), 1);
  EXPECT_EQ(s->bandWidth, 1920);
  EXPECT_EQ(s->bandHeight, 250);
  EXPECT_NE(s->bandDC, nullptr);
  EXPECT_FALSE(gxSetScreenMetrics(0, 96, 1280, 1024));
}

// The shell registers the classes of the plain page windows and of the
// rulers when no earlier instance did (a second instance finds them).
TEST_F(Shell, RegistersThePageAndRulerClassesForAFirstInstance) {
  const char16_t* const classes[] = {u"BCWP", u"BCWPCHILD", u"BCRULER", u"BCVRULER"};
  for (const char16_t* c : classes) gxUnregisterClass(c);
  int marker = 0;
  ASSERT_EQ(winInitDesignShell(nullptr, reinterpret_cast<HINSTANCE>(&marker)), 1);
  for (const char16_t* c : classes) EXPECT_FALSE(gxClassExists(c)) << "registered for a second instance";
  winShellCleanup();
  ASSERT_EQ(winInitDesignShell(nullptr, nullptr), 1);
  for (const char16_t* c : classes) EXPECT_TRUE(gxClassExists(c)) << "missing after the start";
}

}  // namespace

namespace {

// The start makes the date formatter's state with the resource instance
// and loads the field-kind lists (the designer's fourteen items); the
// clean-up lets both go.
TEST_F(Shell, StartsTheDateFormatterAndLoadsTheFieldKindLists) {
  objFreeFieldKindLists();
  objDateFmtFree();
  ASSERT_EQ(winInitDesignShell(nullptr, nullptr), 1);
  EXPECT_EQ(objDateFmtInstance(), gxGetAppRes());
  EXPECT_EQ(objDateFmtLastError(), 0);
  int32_t n = 0;
  const int32_t* kinds = mrgFieldKindTable(&n);
  ASSERT_NE(kinds, nullptr);
  ASSERT_EQ(n, 14);
  EXPECT_EQ(kinds[0], 80);
  EXPECT_EQ(kinds[3], 128);
  EXPECT_EQ(winLoadFieldKindLists(), 1);  // again: the same lists, no leak
  winShellCleanup();
  EXPECT_EQ(objDateFmtInstance(), HINSTANCE());
}

}  // namespace

namespace {

// The icons and bitmaps the shell loads by id: the selection marks, the
// character-style mark, the rulers' icons in the table's order, the anchor
// mark and both sets of 8 x 8 fill patterns; the clean-up frees the
// bitmaps (their handles no longer read) and clears every slot.
TEST_F(Shell, LoadsItsIconsAndBitmapsAndFreesThemAtTheEnd) {
  ASSERT_EQ(winInitDesignShell(nullptr, nullptr), 1);
  const WINSHELLSTR* s = winShell();
  for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(gxIconId(s->selectionIcons[i]), 2274 + i) << i;
  EXPECT_EQ(gxIconId(s->styleIcon), 2119u);
  const uint32_t ruler[WIN_RULER_ICONS] = {2069, 2072, 2075, 2078, 2085, 2086, 2087, 2088, 2081, 2222, 2225, 2228,
                                           2231, 2237, 2238, 2239, 2240, 2234, 2241, 2235, 2242, 2236, 2243};
  for (int32_t i = 0; i < WIN_RULER_ICONS; ++i) EXPECT_EQ(gxIconId(s->rulerIcons[i]), ruler[i]) << i;
  int32_t w = 0, h = 0;
  EXPECT_EQ(gxGetBitmapSize(s->anchorBitmap, &w, &h), 1);
  EXPECT_EQ(w, 8);
  EXPECT_EQ(h, 8);
  HBITMAP patterns[26];
  for (int32_t p = 0; p < 26; ++p) {
    patterns[p] = s->patternBitmaps[p / 13][p % 13];
    EXPECT_EQ(gxGetBitmapSize(patterns[p], &w, &h), 1) << p;
    EXPECT_EQ(w * 100 + h, 808) << p;
  }
  HBITMAP anchor = s->anchorBitmap;
  winShellCleanup();
  EXPECT_EQ(gxGetBitmapSize(anchor, &w, &h), 0);
  for (HBITMAP p : patterns) EXPECT_EQ(gxGetBitmapSize(p, &w, &h), 0);
  EXPECT_EQ(s->anchorBitmap, nullptr);
  EXPECT_EQ(s->styleIcon, nullptr);
  for (int32_t p = 0; p < 26; ++p) EXPECT_EQ(s->patternBitmaps[p / 13][p % 13], nullptr) << p;
  for (HICON i : s->selectionIcons) EXPECT_EQ(i, nullptr);
  for (HICON i : s->rulerIcons) EXPECT_EQ(i, nullptr);
}

}  // namespace

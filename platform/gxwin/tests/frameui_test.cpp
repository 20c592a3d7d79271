// The frame's user interface state: the current status strip, the
// accelerator tables and the theme answers of this build.
#include <gtest/gtest.h>

#include "gxwin/frameui.h"
#include "gxwin/gxwin.h"

namespace {

// The strip the frame shows becomes the one status texts go to; hiding it
// (or a strip that is gone) leaves none.
TEST(FrameUi, ShownStatusStripIsTheCurrentOne) {
  GXWNDCLASS cls{0, DefWindowProc, 0, nullptr, u"FrameUiStrip"};
  gxRegisterClass(&cls);
  RECT r{0, 0, 100, 20};
  HWND strip = gxCreateWindow(u"FrameUiStrip", u"", 0, &r, HWND(), 0, nullptr, nullptr);
  ASSERT_TRUE(IsWindow(strip));
  mnShowStatusStrip(strip);
  EXPECT_EQ(mnhCurStatusStrip, strip);
  mnShowStatusStrip(HWND());
  EXPECT_EQ(mnhCurStatusStrip, HWND());
  mnShowStatusStrip(strip);
  DestroyWindow(strip);
  mnShowStatusStrip(strip);  // no longer a window
  EXPECT_EQ(mnhCurStatusStrip, HWND());
  gxUnregisterClass(u"FrameUiStrip");
}

// Accelerator tables are empty in this build, but real: freeing the one
// the frame translates with leaves the frame with none.
TEST(FrameUi, AcceleratorTablesAreEmptyAndFreed) {
  GXACCEL* table = gxLoadAccelerators(nullptr, 1000);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(gxAcceleratorCount(table), 0);
  mnSetAccel(table);
  gxFreeAccelerators(table);
  EXPECT_EQ(mnGetAccel(), nullptr);
}

// No theme is drawn: no property, and the outputs say so rather than
// keeping what the caller had in them.
TEST(FrameUi, ThemesAnswerNoProperty) {
  int32_t value = 77;
  RECT rect{1, 2, 3, 4};
  EXPECT_EQ(gxThemeGetPropertyInt(HWND(), nullptr, 1, 0, u"Margin", &value), 0);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(gxThemeGetPropertyRect(HWND(), nullptr, 1, 0, u"Rect", &rect), 0);
  EXPECT_EQ(rect.left | rect.top | rect.right | rect.bottom, 0);
  EXPECT_EQ(gxThemeDrawControl(HWND(), nullptr, u"Button", 0, &rect), 0);
  gxDialogAllowThemes(1);
  EXPECT_EQ(gxDialogThemesAllowed(), 1);
  gxDialogAllowThemes(0);
  EXPECT_EQ(gxDialogThemesAllowed(), 0);
}

}  // namespace

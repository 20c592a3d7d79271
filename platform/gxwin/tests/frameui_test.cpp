// The frame's user interface state: the current status strip, the
// accelerator tables and the theme answers of this build.
#include <gtest/gtest.h>

#include "gxwin/frameui.h"
#include "gxwin/gxtest.h"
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

// A pop-up menu first prepares its owner (WM_INITMENUPOPUP with the menu),
// then is kept as the last one opened; headless nothing is picked. A
// pop-up without a menu or owner prepares nobody.
LRESULT PopupOwnerProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITMENUPOPUP) gxSetWindowData(window, 0, static_cast<intptr_t>(wParam));
  return DefWindowProc(window, message, wParam, lParam);
}

TEST(FrameUi, PopupMenusPrepareTheirOwnerAndPickNothing) {
  GXWNDCLASS cls{0, PopupOwnerProc, 1, nullptr, u"FrameUiPopupOwner"};
  gxRegisterClass(&cls);
  RECT r{0, 0, 100, 20};
  HWND owner = gxCreateWindow(u"FrameUiPopupOwner", u"", 0, &r, HWND(), 0, nullptr, nullptr);
  ASSERT_TRUE(IsWindow(owner));
  GXMENUOBJ* menu = reinterpret_cast<GXMENUOBJ*>(uintptr_t{0x1000});  // never read
  const int32_t before = gxTestLastPopup().count;
  EXPECT_EQ(gxPopupMenu(menu, 40, 50, owner, GX_POPUP_RIGHTBUTTON), 0u);
  EXPECT_EQ(gxGetWindowData(owner, 0), reinterpret_cast<intptr_t>(menu));
  GXTESTPOPUP p = gxTestLastPopup();
  EXPECT_EQ(p.count, before + 1);
  EXPECT_EQ(p.menu, menu);
  EXPECT_EQ(p.x, 40);
  EXPECT_EQ(p.y, 50);
  EXPECT_EQ(p.owner, owner);
  EXPECT_EQ(p.flags, GX_POPUP_RIGHTBUTTON);
  gxSetWindowData(owner, 0, 0);
  EXPECT_EQ(gxPopupMenu(nullptr, 1, 2, owner, 0), 0u);
  EXPECT_EQ(gxGetWindowData(owner, 0), 0);
  EXPECT_EQ(gxTestLastPopup().count, before + 2);
  DestroyWindow(owner);
  EXPECT_EQ(gxPopupMenu(menu, 1, 2, owner, 0), 0u) << "an owner that is gone";
  gxUnregisterClass(u"FrameUiPopupOwner");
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

// Panels built in code (controls by id, with and without windows, kept
// until their last lock), the default procedure of MDI children (closing
// through the MDI client, the system commands), windows that take their
// theme from another, and sizes scaled to the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gxwin/frameui.h"
#include "gxwin/gdi.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "gxwin/paneldlg.h"

namespace {

std::vector<uint32_t> g_messages;

LRESULT RecordProc(HWND w, uint32_t m, WPARAM wp, LPARAM lp) {
  g_messages.push_back(m);
  if (m == WM_USER + 5) return static_cast<LRESULT>(wp) * 2;
  return DefWindowProc(w, m, wp, lp);
}

LRESULT MdiChildProc(HWND w, uint32_t m, WPARAM wp, LPARAM lp) { return gxDefMDIChildProc(w, m, wp, lp); }

void Register() {
  for (GXWNDCLASS cls : {GXWNDCLASS{0, RecordProc, 0, nullptr, u"PanelTestWindow"},
                         GXWNDCLASS{0, MdiChildProc, 0, nullptr, u"PanelTestMdiChild"}})
    if (!gxClassExists(cls.className)) gxRegisterClass(&cls);
}

TEST(PanelDialog, ControlsByIdUntilTheLastLock) {
  Register();
  RECT r{0, 0, 300, 200};
  HWND owner = gxCreateWindow(u"PanelTestWindow", u"", 0, &r, HWND(), 0, nullptr, nullptr);
  EXPECT_EQ(gxCreateDlg(HWND()), nullptr);
  GXPANELDLG* panel = gxCreateDlg(owner);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(gxGetDlgWindow(panel), owner);
  RECT at{10, 20, 60, 40};
  GXDLGCTRL* button = gxAddDialogControl(panel, 236, u"PanelTestWindow", 0, &at, u"Options");
  ASSERT_NE(button, nullptr);
  GXDLGCTRL* drawn = gxAddDialogControl(panel, 235, nullptr, 0, &at, nullptr);
  ASSERT_NE(drawn, nullptr);
  // One control per id; an unknown class makes none.
  EXPECT_EQ(gxAddDialogControl(panel, 236, u"PanelTestWindow", 0, &at, nullptr), nullptr);
  EXPECT_EQ(gxAddDialogControl(panel, 237, u"NoSuchClass", 0, &at, nullptr), nullptr);
  EXPECT_EQ(gxGetDlgCtrl(panel, 237), nullptr);
  EXPECT_EQ(gxGetDlgCtrl(panel, 236), button);
  ASSERT_TRUE(IsWindow(button->window));
  EXPECT_EQ(GetParent(button->window), owner);
  EXPECT_EQ(gxGetWindowId(button->window), 236);
  char16_t text[16] = {};
  GetWindowText(button->window, text, 16);
  EXPECT_EQ(std::u16string(text), u"Options");
  EXPECT_FALSE(drawn->window);
  // Messages reach a control's window; a control without one answers 0.
  EXPECT_EQ(gxSendDlgCtrlMessage(panel, button, WM_USER + 5, 21, 0), 42);
  EXPECT_EQ(gxSendDlgCtrlMessage(panel, drawn, WM_USER + 5, 21, 0), 0);
  EXPECT_EQ(gxSendDlgCtrlMessage(panel, nullptr, WM_USER + 5, 21, 0), 0);
  // Enabling and texts change the control's window as a dialog's do; the
  // control hears each enable request once, changed or not.
  struct EnableStep {
    WPARAM enable;
    bool enabledAfter;
  } steps[] = {{0, false}, {0, false}, {1, true}, {1, true}};
  for (const EnableStep& s : steps) {
    g_messages.clear();
    gxSendDlgCtrlMessage(panel, button, WM_ENABLE, s.enable, 0);
    EXPECT_EQ(IsWindowEnabled(button->window) != 0, s.enabledAfter) << s.enable;
    EXPECT_EQ(std::count(g_messages.begin(), g_messages.end(), uint32_t{WM_ENABLE}), 1) << s.enable;
  }
  gxSendDlgCtrlMessage(panel, button, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"2 of 5"));
  GetWindowText(button->window, text, 16);
  EXPECT_EQ(std::u16string(text), u"2 of 5");
  // A second lock keeps the panel past the first unlock.
  HWND window = button->window;
  EXPECT_EQ(gxLockDlg(panel), panel);
  gxUnlockDlg(panel);
  EXPECT_TRUE(IsWindow(window));
  EXPECT_EQ(gxGetDlgCtrl(panel, 235), drawn);
  gxUnlockDlg(panel);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(gxLockDlg(nullptr), nullptr);
  gxUnlockDlg(nullptr);
  DestroyWindow(owner);
}

// Sending by id: an unknown id or panel answers 0; an enable request goes
// through the control's disabled mark, so the control hears only changes.
TEST(PanelDialog, SendingByIdKeepsTheDisabledMark) {
  Register();
  RECT r{0, 0, 300, 200};
  HWND owner = gxCreateWindow(u"PanelTestWindow", u"", 0, &r, HWND(), 0, nullptr, nullptr);
  GXPANELDLG* panel = gxCreateDlg(owner);
  ASSERT_NE(panel, nullptr);
  RECT at{10, 20, 60, 40};
  GXDLGCTRL* button = gxAddDialogControl(panel, 236, u"PanelTestWindow", 0, &at, u"");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(gxSendDlgItemMessage(panel, 236, WM_USER + 5, 4, 0), 8);
  EXPECT_EQ(gxSendDlgItemMessage(panel, 999, WM_USER + 5, 4, 0), 0);
  EXPECT_EQ(gxSendDlgItemMessage(nullptr, 236, WM_USER + 5, 4, 0), 0);
  struct EnableStep {
    WPARAM enable;
    bool marked, heard;
  } steps[] = {{1, false, false}, {0, true, true}, {0, true, false}, {1, false, true}, {1, false, false}};
  for (const EnableStep& s : steps) {
    g_messages.clear();
    gxSendDlgItemMessage(panel, 236, WM_ENABLE, s.enable, 0);
    EXPECT_EQ((button->flags & GXDLGCTRL_DISABLED) != 0, s.marked) << s.enable;
    EXPECT_EQ(IsWindowEnabled(button->window) != 0, !s.marked) << s.enable;
    EXPECT_EQ(std::count(g_messages.begin(), g_messages.end(), uint32_t{WM_ENABLE}), s.heard ? 1 : 0) << s.enable;
  }
  gxUnlockDlg(panel);
  DestroyWindow(owner);
}

// A panel with a background paints it under the owner's rectangle, for the
// owner or a window below it: over the area set, else over its controls;
// a panel without one, another owner's panel and a freed panel paint
// nothing.
TEST(PanelDialog, BackgroundsPaintUnderTheirArea) {
  Register();
  RECT r{0, 0, 60, 40};
  HWND owner = gxCreateWindow(u"PanelTestWindow", u"", 0, &r, HWND(), 0, nullptr, nullptr);
  HWND other = gxCreateWindow(u"PanelTestWindow", u"", 0, &r, HWND(), 0, nullptr, nullptr);
  RECT childAt{30, 0, 60, 20};
  HWND child = gxCreateWindow(u"PanelTestWindow", u"", WS_CHILD, &childAt, owner, 7, nullptr, nullptr);
  HBRUSH red = gxCreateSolidBrush(0x0000FF), blue = gxCreateSolidBrush(0xFF0000);
  GXPANELDLG* area = gxCreateDlg(owner);
  GXPANELDLG* controls = gxCreateDlg(owner);
  GXPANELDLG* bare = gxCreateDlg(owner);
  GXPANELDLG* elsewhere = gxCreateDlg(other);
  const RECT left{0, 0, 20, 40}, control{40, 10, 50, 30};
  EXPECT_EQ(gxSetDlgBackground(area, red, &left), nullptr);
  ASSERT_TRUE(gxAddDialogControl(controls, 1, nullptr, 0, &control, nullptr));
  gxSetDlgBackground(controls, blue, nullptr);
  gxSetDlgBackground(elsewhere, red, nullptr);
  ASSERT_TRUE(gxAddDialogControl(elsewhere, 1, nullptr, 0, &r, nullptr));
  auto picture = [](HDC dc) {
    std::string out;
    for (int32_t y = 5; y < 40; y += 10) {
      for (int32_t x = 5; x < 60; x += 10) {
        const COLORREF c = gxGetPixel(dc, x, y) & 0xFFFFFF;
        out += c == 0x0000FF ? 'r' : c == 0xFF0000 ? 'b' : c == 0xFFFFFF ? '.' : '?';
      }
      out += '\n';
    }
    return out;
  };
  const struct {
    HWND target;
    RECT rect;
    const RECT* region;
    int32_t painted;
    const char* seen;
  } cases[] = {
      {owner, r, nullptr, 2, "rr....\nrr..b.\nrr..b.\nrr....\n"},
      {child, r, nullptr, 2, "rr....\nrr..b.\nrr..b.\nrr....\n"},
      {owner, RECT{10, 0, 60, 20}, nullptr, 2, ".r....\n.r..b.\n......\n......\n"},
      {owner, r, &control, 1, "......\n....b.\n....b.\n......\n"},
      {owner, RECT{20, 0, 40, 40}, nullptr, 0, "......\n......\n......\n......\n"},
      {other, r, nullptr, 0, "......\n......\n......\n......\n"},  // not below the owner
  };
  for (const auto& c : cases) {
    HDC dc = gxGetDIBDC(60, 40);
    ASSERT_TRUE(dc);
    gxSetMapMode(dc, GX_MM_TEXT);  // the owner's pixels
    EXPECT_EQ(gxSendDlgBackgroundPaint(owner, c.target, dc, &c.rect, const_cast<RECT*>(c.region)), c.painted);
    EXPECT_EQ(picture(dc), c.seen) << c.rect.left << "," << c.rect.top << " " << c.painted;
    gxDeleteDC(dc);
  }
  // Freed panels paint no more.
  gxUnlockDlg(area);
  gxUnlockDlg(controls);
  HDC dc = gxGetDIBDC(60, 40);
  EXPECT_EQ(gxSendDlgBackgroundPaint(owner, owner, dc, &r, nullptr), 0);
  gxDeleteDC(dc);
  gxUnlockDlg(bare);
  gxUnlockDlg(elsewhere);
  gxDeleteBrush(red);
  gxDeleteBrush(blue);
  DestroyWindow(owner);
  DestroyWindow(other);
}

TEST(MdiChildDefaults, CloseThroughTheClientAndSystemCommands) {
  Register();
  RECT area{0, 0, 800, 600};
  HWND client = gxTestCreateMdiClient(HWND(), &area);
  ASSERT_TRUE(client);
  auto make = [&] {
    MDICREATESTRUCT mdi{u"PanelTestMdiChild", u"doc", nullptr, 10, 10, 200, 100, WS_VISIBLE, 0};
    return HWND(static_cast<uint32_t>(SendMessage(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mdi))));
  };
  HWND first = make(), second = make();
  ASSERT_TRUE(first && second);
  auto active = [&] { return HWND(static_cast<uint32_t>(SendMessage(client, WM_MDIGETACTIVE, 0, 0))); };
  ASSERT_EQ(active(), second);
  // Minimise, maximise and restore.
  SendMessage(second, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_TRUE(IsIconic(second));
  SendMessage(second, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  EXPECT_TRUE(IsZoomed(second));
  SendMessage(second, WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_FALSE(IsZoomed(second));
  EXPECT_FALSE(IsIconic(second));
  // Closing the active child goes through the client, which brings the
  // other child forward and gives the closed one's number out again.
  SendMessage(second, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_FALSE(IsWindow(second));
  EXPECT_EQ(active(), first);
  HWND third = make();
  EXPECT_EQ(gxGetWindowId(third), 10001);
  SendMessage(third, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(third));
  EXPECT_EQ(active(), first);
  // Outside the MDI area WM_CLOSE destroys the window.
  RECT r{0, 0, 10, 10};
  HWND loose = gxCreateWindow(u"PanelTestMdiChild", u"", 0, &r, HWND(), 0, nullptr, nullptr);
  SendMessage(loose, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(loose));
  DestroyWindow(client);
  mnhWndMDIClient = HWND();
}

TEST(Themes, WindowsTakeTheirThemeFromAnother) {
  Register();
  RECT r{0, 0, 10, 10};
  HWND frame = gxCreateWindow(u"PanelTestWindow", u"", 0, &r, HWND(), 0, nullptr, nullptr);
  HWND board = gxCreateWindow(u"PanelTestWindow", u"", 0, &r, frame, 1, nullptr, nullptr);
  HWND panel = gxCreateWindow(u"PanelTestWindow", u"", 0, &r, board, 2, nullptr, nullptr);
  EXPECT_EQ(gxThemeSource(board), board);
  EXPECT_TRUE(gxThemeInheret(board, frame, 0));
  EXPECT_EQ(gxThemeSource(board), frame);
  // Inheriting from a window that inherits takes that window's source.
  EXPECT_TRUE(gxThemeInheret(panel, board, 0));
  EXPECT_EQ(gxThemeSource(panel), frame);
  EXPECT_FALSE(gxThemeInheret(board, board, 0));
  EXPECT_FALSE(gxThemeInheret(board, HWND(), 0));
  EXPECT_EQ(gxThemeSource(HWND()), HWND());
  DestroyWindow(frame);
}

TEST(Themes, SizesScaleToTheScreen) {
  struct Case {
    int32_t dpi, pixels, scaled;
  } cases[] = {{96, 160, 160}, {120, 160, 200}, {144, 200, 300}, {192, -7, -14}, {72, 160, 120}};
  for (const Case& c : cases) {
    ASSERT_TRUE(gxSetScreenMetrics(c.dpi, c.dpi, 1280, 1024));
    EXPECT_EQ(gxDPIScale(c.pixels), c.scaled) << c.dpi;
  }
  gxSetScreenMetrics(GX_SCREEN_DPI, GX_SCREEN_DPI, 1280, 1024);
}

TEST(FrameUi, ControlStripAndSpeedToolWindowAreKept) {
  Register();
  RECT r{0, 0, 10, 10};
  HWND strip = gxCreateWindow(u"PanelTestWindow", u"", 0, &r, HWND(), 0, nullptr, nullptr);
  mnShowCtrlStrip(strip);
  mnSetQuikWnd(strip);
  EXPECT_EQ(mnGetCtrlStrip(), strip);
  EXPECT_EQ(mnGetQuikWnd(), strip);
  mnShowCtrlStrip(HWND());
  mnSetQuikWnd(HWND());
  EXPECT_EQ(mnGetCtrlStrip(), HWND());
  EXPECT_EQ(mnGetQuikWnd(), HWND());
  // A window that is gone counts as none.
  mnShowCtrlStrip(strip);
  DestroyWindow(strip);
  EXPECT_EQ(mnGetCtrlStrip(), HWND());
}

}  // namespace

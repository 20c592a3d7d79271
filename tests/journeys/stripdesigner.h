// The sample project open in its board window under a frame that carries
// the control strips, as the designer shows them: commands go through the
// frame's command route to the active document, the strips' drawing and
// measuring through the frame's message hook.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "doc/idleupdate.h"
#include "doc/services.h"
#include "doc/view.h"
#include "frame/appentry.h"
#include "frame/appframe.h"
#include "frame/apppages.h"
#include "gxwin/ctlstrip.h"
#include "gxwin/gxwin.h"
#include "windows/tests/shellboard.h"

namespace kvtest {

// A mouse message's point.
inline LPARAM Point(int32_t x, int32_t y) { return MAKELPARAM(static_cast<uint16_t>(x), static_cast<uint16_t>(y)); }

inline LRESULT StripDesignerFrameProc(HWND w, uint32_t msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COMMAND) return appFrameCommand(w, LOWORD(wp), lp, HIWORD(wp));
  LRESULT early = 0;
  if (msg == GXCTL_MSG_DRAWITEM || msg == GXCTL_MSG_MEASUREITEM) {
    if (appFrameMessageHook(w, msg, wp, lp, &early)) return early;
    return 0;
  }
  return DefWindowProc(w, msg, wp, lp);
}

// The project at `path` opened in a board window of the class `boardClass`
// with the frame's strips made, themed and filled (the view's window is
// the active one; the strips are filled when idle). Closed, strips and
// frame gone, at the end of the scope.
struct StripDesigner {
  ShellBoard tree;
  HWND frame, saved;
  bool open = false;
  StripDesigner(const std::string& path, const char16_t* boardClass) {
    saved = mnhWndFrame;
    GXWNDCLASS cls{0, StripDesignerFrameProc, 0, nullptr, u"StripDesignerFrame"};
    if (!gxClassExists(cls.className)) gxRegisterClass(&cls);
    const RECT r{0, 0, 1600, 1200};
    frame = gxCreateWindow(cls.className, u"", 0, &r, HWND(), 0, nullptr, nullptr);
    mnhWndFrame = frame;
    open = OpenShellBoard(path, boardClass, &tree);
    EXPECT_TRUE(open);
    appLoadPopupSets(gxGetAppRes());
    EXPECT_EQ(appCreateControlStrips(gxGetAppRes()), 1);
    RECT client{0, 0, 1600, 1200};
    appThemeControlStrips(&client);
    tree.view->active = 1;
    winScheduleIdleUpdate();
    Idle();
  }
  ~StripDesigner() {
    if (open) CloseShellBoard(&tree);
    appDestroyControlStrips();
    DestroyWindow(frame);
    mnhWndFrame = saved;
  }
  StripDesigner(const StripDesigner&) = delete;
  StripDesigner& operator=(const StripDesigner&) = delete;
  static void Idle() {
    for (int32_t i = 0; i < 50; ++i) winIdleProc();
  }
  // A strip list's entry chosen by the user.
  static void Choose(int32_t item, int32_t index) {
    ASSERT_EQ(gxClickCtlStrip(gxEnumCtlStripsForItem(item, HWND()), item, index), 1) << item << " " << index;
    Idle();
  }
};

}  // namespace kvtest

// Activation in the MDI area: the children hear when they lose and gain
// the activation, and a command naming a child's id (the window list, the
// start page's open-window links) brings that child forward.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "kvos/clock.h"

namespace {

// Each WM_MDIACTIVATE a child hears: (child id, activated child id).
std::vector<std::pair<intptr_t, intptr_t>> g_heard;

LRESULT ChildProc(HWND w, uint32_t msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_MDIACTIVATE) g_heard.emplace_back(gxGetWindowId(w), gxGetWindowId(HWND(static_cast<uint32_t>(lp))));
  return DefWindowProc(w, msg, wp, lp);
}

HWND CreateChild(HWND client) {
  MDICREATESTRUCT mdi{u"MdiActivateChild", u"doc", nullptr, CW_USEDEFAULT, CW_USEDEFAULT,
                      CW_USEDEFAULT, CW_USEDEFAULT, WS_VISIBLE, 0};
  return HWND(static_cast<uint32_t>(SendMessage(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mdi))));
}

HWND Active(HWND client) { return HWND(static_cast<uint32_t>(SendMessage(client, WM_MDIGETACTIVE, 0, 0))); }

TEST(MdiActivation, ChildrenHearTheChange) {
  GXWNDCLASS cls{0, ChildProc, 0, nullptr, u"MdiActivateChild"};
  if (!gxClassExists(cls.className)) gxRegisterClass(&cls);
  HWND client = gxTestCreateMdiClient(HWND(), nullptr);
  HWND a = CreateChild(client);  // 10000
  HWND b = CreateChild(client);  // 10001, active
  ASSERT_EQ(Active(client), b);
  struct Step {
    const char* name;
    HWND target;
    bool destroy;
    intptr_t active;  // the id active afterwards
  } steps[] = {
      {"activate the first", a, false, 10000},
      {"activate the second", b, false, 10001},
      {"close the active one", b, true, 10000},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    g_heard.clear();
    SendMessage(client, s.destroy ? WM_MDIDESTROY : WM_MDIACTIVATE, s.target.id, 0);
    gxPump();
    ASSERT_EQ(gxGetWindowId(Active(client)), s.active);
    // The child that comes forward is told, with itself as the activated
    // one.
    bool told = false;
    for (const auto& h : g_heard) told = told || (h.first == s.active && h.second == s.active);
    EXPECT_TRUE(told);
    // The child that goes back is told too (unless it is going away).
    if (!s.destroy) {
      const intptr_t other = s.active == 10000 ? 10001 : 10000;
      bool toldOther = false;
      for (const auto& h : g_heard) toldOther = toldOther || (h.first == other && h.second == s.active);
      EXPECT_TRUE(toldOther);
    }
  }
  DestroyWindow(client);
  mnhWndMDIClient = HWND();
  gxPump();
}

// A run of the frame whose start makes two children and asks for the
// first one by its id, as the window list does.
HWND g_first, g_activeAtClose;
std::vector<uint32_t> g_commands;

int32_t Init(HINSTANCE, HINSTANCE, int32_t, char16_t**) {
  g_first = CreateChild(mnhWndMDIClient);
  CreateChild(mnhWndMDIClient);
  PostMessage(mnhWndFrame, WM_COMMAND, MAKEWPARAM(static_cast<uint16_t>(gxGetWindowId(g_first)), 0), 0);
  return 1;
}
int32_t Query(int32_t) {
  g_activeAtClose = Active(mnhWndMDIClient);
  return 1;
}
LRESULT FrameCommand(HWND, uint32_t command, LPARAM, uint32_t) {
  g_commands.push_back(command);
  return 0;
}
int32_t IsPrintArg(const char16_t*) { return 0; }
int32_t Strips(HINSTANCE) { return 1; }
RECT* Theme(RECT* rc) { return rc; }

TEST(MdiActivation, WindowListCommandBringsTheChildForward) {
  GXWNDCLASS cls{0, ChildProc, 0, nullptr, u"MdiActivateChild"};
  if (!gxClassExists(cls.className)) gxRegisterClass(&cls);
  kvos::UseVirtualClock(0);
  gxScriptClear();
  GXAPPDATA app{};
  const std::u16string frameClass = u"MdiActivateFrame", key = u"GxMdiActivateApp";
  std::copy(frameClass.begin(), frameClass.end(), app.frameClass);
  std::copy(key.begin(), key.end(), app.appKey);
  app.init = Init;
  app.queryClose = Query;
  app.isPrintArgument = IsPrintArg;
  app.createControlStrips = Strips;
  app.themeControlStrips = Theme;
  app.frameCommand = FrameCommand;
  app.print = [](HINSTANCE, HINSTANCE, int32_t, char16_t**) -> int32_t { return 1; };
  app.saveState = [] {};
  app.afterStart = [] {};
  app.loadSettings = [] {};
  app.exit = [] {};
  g_activeAtClose = HWND();
  EXPECT_EQ(gxInitDll(&app, nullptr, nullptr, u"", 1, 1), GX_EXIT_OK);
  EXPECT_EQ(g_activeAtClose, g_first);
  kvos::UseRealClock();
  gxUnregisterClass(u"MdiActivateFrame");
}

}  // namespace

// The modal loop of dialogs made from templates, run headless without a
// script: input posted to its controls, its timers and the idle procedure
// all run inside it, its owner is disabled meanwhile, a command that opens
// a second modal dialog runs that one's loop inside, and the loop ends by
// gxEndDialog (or, with nothing left that could happen, as cancelled).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "gxwin/keys.h"
#include "gxwin/windialog.h"
#include "kvos/clock.h"

namespace {

constexpr uint32_t kOuterId = 47500, kInnerId = 47501, kQuietId = 47502;
constexpr uint32_t kChild = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
constexpr uint32_t kKeyUp = 0x0101, kSpace = 0x20;
enum : int32_t { kCheck = 10, kMore = 11 };
constexpr UINT_PTR kGoTimer = 7, kTickTimer = 8;

const GXDLGCONTROL kOuter[] = {
    {kCheck, u"BUTTON", u"&Bleed", kChild | BS_AUTOCHECKBOX, 8, 8, 80, 10},
    {kMore, u"BUTTON", u"&More...", kChild | BS_PUSHBUTTON, 8, 24, 50, 14},
    {IDOK, u"BUTTON", u"OK", kChild | BS_DEFPUSHBUTTON, 8, 44, 40, 14},
    {IDCANCEL, u"BUTTON", u"Cancel", kChild | BS_PUSHBUTTON, 56, 44, 40, 14},
};
const GXDLGCONTROL kInner[] = {
    {IDOK, u"BUTTON", u"OK", kChild | BS_DEFPUSHBUTTON, 8, 8, 40, 14},
    {IDCANCEL, u"BUTTON", u"Cancel", kChild | BS_PUSHBUTTON, 56, 8, 40, 14},
};
const GXDLGTEMPLATE kTemplates[] = {
    {kOuterId, u"Print", 120, 70, kOuter, static_cast<int32_t>(std::size(kOuter))},
    {kInnerId, u"More", 110, 30, kInner, static_cast<int32_t>(std::size(kInner))},
    {kQuietId, u"Quiet", 110, 30, kInner, static_cast<int32_t>(std::size(kInner))},
};

struct ModalRun {
  HWND owner;
  HWND outer;
  std::vector<std::string> log;
  int32_t ticks = 0;           // the outer dialog's ticking timer
  int32_t ticksInInner = -1;   // its ticks when the inner one opened
  bool ownerEnabledInside = true;
  bool outerEnabledInInner = true;
  int32_t idleCalls = 0;
  bool openMore = false;
};
ModalRun* g_run = nullptr;

HWND Item(HWND dialog, int32_t id) {
  int32_t n = 0;
  const HWND* children = gxGetChildren(dialog, &n);
  for (int32_t i = 0; i < n; ++i)
    if (gxGetWindowId(children[i]) == id) return children[i];
  return HWND();
}

void PostClick(HWND control) {
  PostMessage(control, WM_LBUTTONDOWN, 1, MAKELPARAM(3, 3));
  PostMessage(control, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
}

LRESULT InnerProc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    // Its user presses Escape a little after it shows.
    SetTimer(dialog, kGoTimer, 200, nullptr);
    g_run->ticksInInner = g_run->ticks;
    return 0;
  }
  if (message == WM_TIMER) {
    KillTimer(dialog, kGoTimer);
    PostMessage(dialog, WM_KEYDOWN, GX_VK_ESCAPE, 0);
    return 1;
  }
  if (message == WM_COMMAND) {
    g_run->outerEnabledInInner = IsWindowEnabled(g_run->outer) != 0;
    // The outer dialog's timer went on while this one ran.
    g_run->log.push_back("inner " + std::to_string(LOWORD(wParam)) +
                         (g_run->ticks > g_run->ticksInInner ? " (ticking)" : ""));
    gxEndDialog(dialog, LOWORD(wParam));
    return 1;
  }
  return 0;
}

LRESULT OuterProc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      g_run->outer = dialog;
      // Its user ticks the check box with the space bar, later presses
      // More... and at last Enter.
      PostMessage(Item(dialog, kCheck), WM_KEYDOWN, kSpace, 0);
      PostMessage(Item(dialog, kCheck), kKeyUp, kSpace, 0);
      SetTimer(dialog, kGoTimer, 300, nullptr);
      SetTimer(dialog, kTickTimer, 50, nullptr);
      return 0;
    case WM_TIMER:
      if (wParam == kTickTimer) {
        ++g_run->ticks;
        return 1;
      }
      KillTimer(dialog, kGoTimer);
      g_run->ownerEnabledInside = IsWindowEnabled(g_run->owner) != 0;
      if (g_run->openMore) PostClick(Item(dialog, kMore));
      else PostMessage(dialog, WM_KEYDOWN, GX_VK_RETURN, 0);
      return 1;
    case WM_COMMAND: {
      const int32_t id = LOWORD(wParam);
      g_run->log.push_back("outer " + std::to_string(id));
      if (id == kMore) {
        const intptr_t inner = gxDialogBox(gxSysRes(), kInnerId, dialog, InnerProc, 0);
        g_run->log.push_back("inner gave " + std::to_string(inner));
        PostMessage(dialog, WM_KEYDOWN, GX_VK_RETURN, 0);
      } else if (id == IDOK || id == IDCANCEL) {
        const bool ticked = SendMessage(Item(dialog, kCheck), BM_GETCHECK, 0, 0) == BST_CHECKED;
        gxEndDialog(dialog, id + (ticked ? 100 : 0));
      }
      return 1;
    }
    default:
      return 0;
  }
}

void Idle() {
  if (!g_run) return;
  // Idle work of three slices, then none.
  if (++g_run->idleCalls == 3) gxClearIdleProc(Idle);
}

LRESULT OwnerProc(HWND w, uint32_t m, WPARAM wp, LPARAM lp) { return DefWindowProc(w, m, wp, lp); }

class Modal : public ::testing::Test {
 protected:
  void SetUp() override {
    kvos::UseVirtualClock(1000);
    gxRegisterDialogTemplates(gxSysRes(), kTemplates, static_cast<int32_t>(std::size(kTemplates)));
    if (!gxClassExists(u"ModalOwner")) {
      GXWNDCLASS cls{0, OwnerProc, 0, nullptr, u"ModalOwner"};
      gxRegisterClass(&cls);
    }
    const RECT r{0, 0, 400, 300};
    run_.owner = gxCreateWindow(u"ModalOwner", u"owner", WS_VISIBLE, &r, HWND(), 0, nullptr, nullptr);
    g_run = &run_;
    gxSetKeyState(GX_VK_SHIFT, 0);
    gxSetKeyState(GX_VK_MENU, 0);
  }
  void TearDown() override {
    gxClearIdleProc(Idle);
    g_run = nullptr;
    if (IsWindow(run_.owner)) DestroyWindow(run_.owner);
    kvos::UseRealClock();
  }
  ModalRun run_;
};

TEST_F(Modal, InputTimersAndIdleWorkRunInsideTheLoopUntilEndDialog) {
  gxSetIdleProc(Idle, 0);
  const intptr_t result = gxDialogBox(gxSysRes(), kOuterId, run_.owner, OuterProc, 0);
  // The space bar ticked the box; Enter pressed OK.
  EXPECT_EQ(result, IDOK + 100);
  EXPECT_EQ(run_.log, (std::vector<std::string>{"outer 10", "outer 1"}));
  EXPECT_FALSE(run_.ownerEnabledInside);
  EXPECT_TRUE(IsWindowEnabled(run_.owner));
  EXPECT_EQ(run_.idleCalls, 3);
  EXPECT_GE(run_.ticks, 5);  // 300 ms of a 50 ms timer
  EXPECT_FALSE(IsWindow(run_.outer));
}

TEST_F(Modal, ACommandOpensASecondModalDialogInsideTheFirst) {
  run_.openMore = true;
  const intptr_t result = gxDialogBox(gxSysRes(), kOuterId, run_.owner, OuterProc, 0);
  // More... ran the inner dialog to its end (Escape) before Enter reached
  // the outer one; the outer one's timer ticked inside the inner loop.
  EXPECT_EQ(run_.log, (std::vector<std::string>{"outer 10", "outer 11", "inner 2 (ticking)", "inner gave 2", "outer 1"}));
  EXPECT_EQ(result, IDOK + 100);
  EXPECT_FALSE(run_.outerEnabledInInner);
  EXPECT_TRUE(IsWindowEnabled(run_.owner));
}

LRESULT EndsAtOnce(HWND dialog, uint32_t message, WPARAM, LPARAM) {
  if (message == WM_INITDIALOG) gxEndDialog(dialog, 42);
  return 0;
}
LRESULT Silent(HWND, uint32_t, WPARAM, LPARAM) { return 0; }
LRESULT LooksAtTheOwner(HWND dialog, uint32_t message, WPARAM, LPARAM) {
  if (message != WM_TIMER) return 0;
  KillTimer(dialog, kGoTimer);
  g_run->ownerEnabledInside = IsWindowEnabled(g_run->owner) != 0;
  gxEndDialog(dialog, 5);
  return 1;
}

TEST_F(Modal, EndedBeforeItRunsOrWithNothingLeftToHappen) {
  EXPECT_EQ(gxDialogBox(gxSysRes(), kQuietId, run_.owner, EndsAtOnce, 0), 42);
  EXPECT_TRUE(IsWindowEnabled(run_.owner));
  // Nobody answers: the loop ends as cancelled and says why.
  gxTraceCapture(true);
  EXPECT_EQ(gxDialogBox(gxSysRes(), kQuietId, run_.owner, Silent, 0), IDCANCEL);
  bool said = false;
  for (const std::string& line : gxTraceLines()) said |= line.find("nothing left to happen") != std::string::npos;
  gxTraceCapture(false);
  EXPECT_TRUE(said);
  EXPECT_TRUE(IsWindowEnabled(run_.owner));
  // A disabled owner stays disabled; no dialog, no loop.
  EnableWindow(run_.owner, 0);
  EXPECT_EQ(gxDialogBox(gxSysRes(), kQuietId, run_.owner, EndsAtOnce, 0), 42);
  EXPECT_FALSE(IsWindowEnabled(run_.owner));
  EXPECT_EQ(gxRunModalDialog(run_.owner, HWND()), -1);
  // Run from a control of a window, the window it lies in is disabled.
  EnableWindow(run_.owner, 1);
  const RECT r{0, 0, 50, 20};
  HWND inside = gxCreateWindow(u"ModalOwner", u"", WS_CHILD | WS_VISIBLE, &r, run_.owner, 5, nullptr, nullptr);
  HWND dialog = gxCreateDialogParam(gxSysRes(), kQuietId, HWND(), LooksAtTheOwner, 0);
  SetTimer(dialog, kGoTimer, 10, nullptr);
  EXPECT_EQ(gxRunModalDialog(dialog, inside), 5);
  DestroyWindow(dialog);
  EXPECT_FALSE(run_.ownerEnabledInside);
  EXPECT_TRUE(IsWindowEnabled(run_.owner));
  EXPECT_TRUE(IsWindowEnabled(inside));
  EXPECT_FALSE(gxEndDialog(run_.owner, 1));
  EXPECT_EQ(gxDialogBox(gxSysRes(), 1, run_.owner, Silent, 0), -1);
}

}  // namespace

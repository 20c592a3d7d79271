#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../../platform/gxwin/driver.h"
#include "bcbcc/basicdialog.h"
#include "bcbcc/bcsystem.h"
#include "gxwin/display.h"
#include "gxwin/gdi.h"
#include "gxwin/gxtest.h"
#include "gxwin/keys.h"
#include "kvos/msgqueue.h"

namespace {

// A module of the test's own holding its dialog templates.
int g_moduleTag;
HINSTANCE Module() { return reinterpret_cast<HINSTANCE>(&g_moduleTag); }

constexpr uint32_t kDialogId = 4711;
constexpr int32_t kCheckId = 3, kOwnButtonId = 4, kOtherId = 5;

const BCDLGCONTROL kControls[] = {
    {1, u"BUTTON", u"OK", BS_PUSHBUTTON, 10, 50, 40, 14},
    {2, u"BUTTON", u"Cancel", BS_PUSHBUTTON, 60, 50, 40, 14},
    {kCheckId, u"BUTTON", u"Check", BS_AUTOCHECKBOX, 10, 10, 80, 10},
    {kOwnButtonId, u"BCBUTTON", u"Own", 0, 10, 25, 80, 10},
    {kOtherId, u"TestOtherControl", u"", 0, 100, 10, 20, 20},
};
const BCDLGTEMPLATE kTemplates[] = {{kDialogId, u"Test", 200, 80, kControls, 5}};

LRESULT PlainProc(HWND w, uint32_t m, WPARAM wp, LPARAM lp) { return DefWindowProc(w, m, wp, lp); }

void RegisterPlain(const char16_t* name) {
  if (gxClassExists(name)) return;
  GXWNDCLASS c{};
  c.proc = PlainProc;
  c.className = name;
  gxRegisterClass(&c);
}

// Records which handler each message reached; the answers of OnClick and
// OnMessage are the test's.
struct Recorder : bcBasicDialog {
  std::vector<std::string> calls;
  int32_t clickAnswer = 1;
  int32_t applyEnds = 1;
  int32_t closeAnswer = 0;
  int32_t checkedInClick = -1;

  int32_t OnCancel(HWND d) override {
    calls.push_back("cancel");
    return bcBasicDialog::OnCancel(d);
  }
  int32_t OnApply(HWND d) override {
    calls.push_back("apply");
    return applyEnds ? bcBasicDialog::OnApply(d) : 1;
  }
  int32_t OnClick(HWND, HWND, int32_t id) override {
    calls.push_back("click " + std::to_string(id));
    if (id == kCheckId) checkedInClick = GetChecked(kCheckId);
    return clickAnswer;
  }
  int32_t OnSelChange(HWND d, HWND c, int32_t id) override {
    calls.push_back("sel " + std::to_string(id));
    return bcBasicDialog::OnSelChange(d, c, id);
  }
  int32_t OnTextChanged(HWND d, HWND c, int32_t id) override {
    calls.push_back("text " + std::to_string(id));
    return bcBasicDialog::OnTextChanged(d, c, id);
  }
  int32_t OnHScroll(HWND, HWND bar, uint16_t code, uint16_t pos) override {
    calls.push_back("hscroll " + std::to_string(bar.id) + " " + std::to_string(code) + " " + std::to_string(pos));
    return 0;
  }
  int32_t OnMessage(HWND, uint32_t message, WPARAM, LPARAM) override {
    if (message == WM_COMMAND) calls.push_back("message");
    if (message == WM_CLOSE) {
      calls.push_back("close");
      return closeAnswer;
    }
    return 0;
  }
  void Arm() {
    running_ = 1;
    result_ = -1;
    calls.clear();
  }
  int32_t Result() const { return result_; }
};

class BasicDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    gxScriptClear();
    gxRegisterButtonClass();
    gxRegisterStandardControls();
    for (const char16_t* name : {u"TestOtherControl", u"COMBOBOX", u"LISTBOX", u"EDIT", u"TestOwner"})
      RegisterPlain(name);
    bcRegisterDialogTemplates(Module(), kTemplates, 1);
    gxSetScreenMetrics(96, 96, 1280, 1024);
    const RECT r{100, 100, 700, 600};
    owner_ = gxCreateWindow(u"TestOwner", u"owner", WS_VISIBLE, &r, HWND(), 0, Module(), nullptr);
  }
  void TearDown() override {
    if (IsWindow(owner_)) DestroyWindow(owner_);
    gxScriptClear();
  }
  HWND Child(HWND dialog, const char16_t* cls, int32_t id) {
    const RECT r{0, 0, 10, 10};
    return gxCreateWindow(cls, u"", WS_CHILD, &r, dialog, id, Module(), nullptr);
  }
  HWND owner_;
};

WPARAM Command(int32_t id, uint32_t code) { return static_cast<WPARAM>(static_cast<uint16_t>(id) | (code << 16)); }

TEST_F(BasicDialog, CommandsReachTheHandlerOfTheControlsClass) {
  struct Case {
    const char16_t* cls;  // null: a command without a control window
    uint32_t code;
    int32_t id;
    int32_t clickAnswer;
    std::vector<std::string> calls;
    int32_t result;  // -1: the run goes on
  };
  const Case cases[] = {
      // OK and Cancel end the run only when the click handler lets them.
      {u"BUTTON", 0, 1, 0, {"click 1", "apply", "message"}, 1},
      {u"BUTTON", 0, 1, 1, {"click 1", "message"}, -1},
      {u"BUTTON", 0, 2, 0, {"click 2", "cancel", "message"}, 0},
      {u"BUTTON", 0, 2, 1, {"click 2", "message"}, -1},
      // A standard button's other notifications reach no handler, so OK
      // still applies.
      {u"BUTTON", 5, 1, 1, {"apply", "message"}, 1},
      {u"button", 0, 7, 1, {"click 7", "message"}, -1},
      {u"COMBOBOX", 1, 7, 1, {"sel 7", "message"}, -1},
      {u"COMBOBOX", 5, 7, 1, {"message"}, -1},
      {u"LISTBOX", 1, 8, 1, {"sel 8", "message"}, -1},
      {u"LISTBOX", 16, 8, 1, {"message"}, -1},
      {u"EDIT", 768, 9, 1, {"text 9", "message"}, -1},
      {u"EDIT", 0, 9, 1, {"message"}, -1},
      {u"EDIT", 768, 1, 1, {"text 1", "message"}, -1},  // handled: OK does not apply
      // Controls of other classes: 5 clicks, 16 and 24 change a selection.
      {u"TestOtherControl", 5, 10, 1, {"click 10", "message"}, -1},
      {u"TestOtherControl", 5, 1, 0, {"click 1", "apply", "message"}, 1},
      {u"TestOtherControl", 16, 10, 1, {"sel 10", "message"}, -1},
      {u"TestOtherControl", 24, 10, 1, {"sel 10", "message"}, -1},
      {u"TestOtherControl", 0, 10, 1, {"message"}, -1},
      {u"TestOtherControl", 768, 2, 1, {"cancel", "message"}, 0},
      // Menus and accelerators: no handler, but OK and Cancel still work.
      {nullptr, 0, 1, 1, {"apply", "message"}, 1},
      {nullptr, 0, 2, 1, {"cancel", "message"}, 0},
      {nullptr, 0, 11, 1, {"message"}, -1},
  };
  Recorder d;
  HWND dialog = d.DoModeless(Module(), owner_, kDialogId);
  ASSERT_TRUE(dialog);
  for (const Case& c : cases) {
    HWND control = c.cls ? Child(dialog, c.cls, c.id + 100) : HWND();
    d.Arm();
    d.clickAnswer = c.clickAnswer;
    SendMessage(dialog, WM_COMMAND, Command(c.id, c.code), static_cast<LPARAM>(control.id));
    const std::string label = (c.cls ? std::string(c.cls, c.cls + std::char_traits<char16_t>::length(c.cls)) : "none") +
                              " code " + std::to_string(c.code) + " id " + std::to_string(c.id);
    EXPECT_EQ(d.calls, c.calls) << label;
    EXPECT_EQ(d.IsRunning(), c.result < 0 ? 1 : 0) << label;
    if (c.result >= 0) {
      EXPECT_EQ(d.Result(), c.result) << label;
    }
    if (control) DestroyWindow(control);
  }
  DestroyWindow(dialog);
}

TEST_F(BasicDialog, TheCloseBoxCancelsUnlessTheMessageHandlerTakesIt) {
  const struct {
    int32_t closeAnswer;
    LRESULT returned;
    std::vector<std::string> calls;
    int32_t running;
  } cases[] = {
      {0, 1, {"close", "cancel"}, 0},
      {7, 7, {"close"}, 1},
  };
  Recorder d;
  HWND dialog = d.DoModeless(Module(), owner_, kDialogId);
  ASSERT_TRUE(dialog);
  for (const auto& c : cases) {
    d.Arm();
    d.closeAnswer = c.closeAnswer;
    EXPECT_EQ(SendMessage(dialog, WM_CLOSE, 0, 0), c.returned);
    EXPECT_EQ(d.calls, c.calls);
    EXPECT_EQ(d.IsRunning(), c.running);
    if (!c.running) {
      EXPECT_EQ(d.Result(), 0);
    }
    EXPECT_TRUE(IsWindow(dialog));  // the close box never destroys it itself
  }
  DestroyWindow(dialog);
}

TEST_F(BasicDialog, ScrollBarsGiveTheirWindowCodeAndPosition) {
  Recorder d;
  HWND dialog = d.DoModeless(Module(), owner_, kDialogId);
  ASSERT_TRUE(dialog);
  HWND bar = Child(dialog, u"TestOtherControl", 77);
  d.Arm();
  EXPECT_EQ(SendMessage(dialog, WM_HSCROLL, (uint32_t{300} << 16) | 5, static_cast<LPARAM>(bar.id)), 0);
  EXPECT_EQ(d.calls, std::vector<std::string>{"hscroll " + std::to_string(bar.id) + " 5 300"});
  DestroyWindow(dialog);
}

TEST_F(BasicDialog, ModalRunsEndAsTheScriptAndTheHandlersSay) {
  const struct {
    const char* step;  // null: no step for the dialog
    int32_t clickAnswer;
    int32_t applyEnds;
    int32_t result;
    std::vector<std::string> calls;
  } cases[] = {
      // Unanswered, the dialog takes OK (the keyboard's Enter).
      {nullptr, 1, 1, 1, {"apply", "message"}},
      {"dialog 4711: ok", 1, 1, 1, {"apply", "message"}},
      {"dialog 4711: cancel", 1, 1, 0, {"cancel", "message"}},
      // The OK button, with its click handler letting it through or not.
      {"dialog 4711: press 1; cancel", 0, 1, 1, {"click 1", "apply", "message"}},
      {"dialog 4711: press 1; cancel", 1, 1, 0, {"click 1", "message", "cancel", "message"}},
      // A dialog still open with nothing left to happen ends with 0.
      {"dialog 4711: ok", 1, 0, 0, {"apply", "message"}},
      // The close box.
      {"dialog 4711: close; ok", 1, 1, 0, {"close", "cancel"}},
      // The library's own button tells its clicks with notification 5.
      {"dialog 4711: press 4; cancel", 1, 1, 0, {"click 4", "message", "cancel", "message"}},
  };
  for (const auto& c : cases) {
    gxScriptClear();
    if (c.step) {
      ASSERT_TRUE(gxScriptAdd(c.step));
    }
    Recorder d;
    d.clickAnswer = c.clickAnswer;
    d.applyEnds = c.applyEnds;
    const int32_t result = d.DoModal(Module(), owner_, kDialogId);
    const std::string label = c.step ? c.step : "(none)";
    EXPECT_EQ(result, c.result) << label;
    EXPECT_EQ(d.calls, c.calls) << label;
    EXPECT_TRUE(IsWindowEnabled(owner_)) << label;
    EXPECT_FALSE(d.GetWindow()) << label;
  }
}

TEST_F(BasicDialog, TheBaseClickHandlerKeepsOkAndCancelButtonsFromEndingTheRun) {
  // A derived dialog that does not answer clicks: its OK and Cancel
  // buttons end nothing; Enter, Escape and the close box do.
  const struct {
    const char* step;
    int32_t result;
  } cases[] = {
      {"dialog 4711: press 1; press 2; cancel", 0},
      {"dialog 4711: press 2; press 1; ok", 1},
      {"dialog 4711: close; ok", 0},
  };
  for (const auto& c : cases) {
    gxScriptClear();
    ASSERT_TRUE(gxScriptAdd(c.step));
    struct Plain : bcBasicDialog {
      int32_t ends = 0;
      int32_t OnApply(HWND d) override {
        ++ends;
        return bcBasicDialog::OnApply(d);
      }
      int32_t OnCancel(HWND d) override {
        ++ends;
        return bcBasicDialog::OnCancel(d);
      }
    } d;
    EXPECT_EQ(d.DoModal(Module(), owner_, kDialogId), c.result) << c.step;
    EXPECT_EQ(d.ends, 1) << c.step;  // only the answer reached OnApply or OnCancel
  }
}

TEST_F(BasicDialog, TheOwnerIsDisabledWhileTheDialogRuns) {
  struct Watch : bcBasicDialog {
    HWND owner;
    int32_t enabledWhileShown = -1;
    int32_t OnShowWindow(HWND, WPARAM, LPARAM) override {
      enabledWhileShown = IsWindowEnabled(owner);
      return 0;
    }
  } d;
  d.owner = owner_;
  EXPECT_EQ(d.DoModal(Module(), owner_, kDialogId), 1);
  EXPECT_EQ(d.enabledWhileShown, 0);
  EXPECT_TRUE(IsWindowEnabled(owner_));
  EXPECT_EQ(d.GetOwner(), owner_);
  // The template id is a 16-bit resource number.
  EXPECT_EQ(d.DoModal(Module(), owner_, kDialogId + 0x10000), 1);
  // A template the module does not have: 0, and the owner stays enabled.
  EXPECT_EQ(d.DoModal(Module(), owner_, 999), 0);
  EXPECT_TRUE(IsWindowEnabled(owner_));
  EXPECT_FALSE(d.DoModeless(Module(), owner_, 999));
}

TEST_F(BasicDialog, CheckBoxesAreReadAndSetThroughTheDialog) {
  Recorder d;
  // Before the dialog is initialised there is no window to ask.
  EXPECT_EQ(d.GetChecked(kCheckId), 0);
  EXPECT_EQ(d.SetChecked(kCheckId, 1), 0);
  HWND dialog = d.DoModeless(Module(), owner_, kDialogId);
  ASSERT_TRUE(dialog);
  for (int32_t id : {kCheckId, kOwnButtonId}) {
    EXPECT_EQ(d.GetChecked(id), 0) << id;
    d.SetChecked(id, 5);
    EXPECT_EQ(d.GetChecked(id), 1) << id;
    d.SetChecked(id, 0);
    EXPECT_EQ(d.GetChecked(id), 0) << id;
  }
  EXPECT_EQ(d.GetChecked(999), 0);
  EXPECT_EQ(d.SetChecked(999, 1), 0);
  DestroyWindow(dialog);

  // A scripted press turns an automatic check box over before its click
  // handler hears of it.
  ASSERT_TRUE(gxScriptAdd("dialog 4711: press 3; press 3; press 3; cancel"));
  Recorder run;
  EXPECT_EQ(run.DoModal(Module(), owner_, kDialogId), 0);
  EXPECT_EQ(run.checkedInClick, 1);
}

RECT ScreenRect(HWND w) {
  RECT r{};
  gxGetScreenRect(w, &r);
  return r;
}

TEST_F(BasicDialog, CentringOnTheOwnerOrTheDisplay) {
  // Dialog 200 x 80 dialog units: 300 x 130 pixels. The display is
  // 1280 x 1024.
  const int32_t w = bcDialogUnitsX(200), h = bcDialogUnitsY(80);
  ASSERT_EQ(w, 300);
  ASSERT_EQ(h, 130);
  const struct {
    bool owned;
    RECT owner;
    int32_t left, top;  // in screen coordinates
  } cases[] = {
      {true, {100, 100, 700, 600}, 100 + (600 - 300) / 2, 100 + (500 - 130) / 2},
      // Odd differences round toward zero, also when the owner is smaller
      // than the dialog: (101 - 300) / 2 is -99.
      {true, {400, 300, 501, 431}, 400 - 99, 300 + 0},
      {true, {401, 300, 702, 431}, 401 + 0, 300},
      // Off the display at the left, the right or the bottom: centred on it.
      {true, {0, 0, 100, 100}, (1280 - 300) / 2, (1024 - 130) / 2},
      {true, {1200, 400, 1280, 500}, (1280 - 300) / 2, (1024 - 130) / 2},
      {true, {500, 950, 600, 1024}, (1280 - 300) / 2, (1024 - 130) / 2},
      // No owner: centred on the display.
      {false, {}, (1280 - 300) / 2, (1024 - 130) / 2},
  };
  for (const auto& c : cases) {
    HWND owner;
    if (c.owned) {
      owner = owner_;
      MoveWindow(owner_, c.owner.left, c.owner.top, c.owner.right - c.owner.left, c.owner.bottom - c.owner.top, 0);
    }
    Recorder d;
    HWND dialog = d.DoModeless(Module(), owner, kDialogId);
    ASSERT_TRUE(dialog);
    bcBasicDialog::CenterDialog(dialog);
    const RECT r = ScreenRect(dialog);
    EXPECT_EQ(r.left, c.left) << c.owner.left << "," << c.owner.top;
    EXPECT_EQ(r.top, c.top) << c.owner.left << "," << c.owner.top;
    EXPECT_EQ(r.right - r.left, w);
    EXPECT_EQ(r.bottom - r.top, h);
    DestroyWindow(dialog);
  }
}

// A display stands in for the desktop: a dialog no script answers is a
// window of its own, centred on the owner, and waits for its user in the
// library's modal loop (here the user's keys are posted once it shows);
// a scripted one is still made inside its owner and answered at once.
struct Display : gxw::Driver {
  bool HasDisplay() const override { return true; }
};

TEST_F(BasicDialog, OnTheDesktopAnUnscriptedDialogIsAWindowItsUserOperates) {
  Display display;
  gxw::UseDriverForTests(&display);
  struct User : Recorder {
    HWND owner;
    HWND parentWhileShown;
    RECT placeWhileShown{};
    int32_t ownerEnabledWhileShown = -1;
    int32_t checkedAtOk = -1;
    std::vector<uint32_t> keys;  // posted to the check box (space) or the dialog
    int32_t OnShowWindow(HWND dialog, WPARAM, LPARAM) override {
      parentWhileShown = GetParent(dialog);
      gxGetScreenRect(dialog, &placeWhileShown);
      for (uint32_t key : keys) {
        HWND to = key == 0x20 ? FindControl(dialog, kCheckId) : dialog;
        PostMessage(to, WM_KEYDOWN, key, 0);
        PostMessage(to, 0x0101, key, 0);  // WM_KEYUP
      }
      return 0;
    }
    int32_t OnApply(HWND dialog) override {
      checkedAtOk = GetChecked(kCheckId);
      return Recorder::OnApply(dialog);
    }
    int32_t OnMessage(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam) override {
      if (message == WM_COMMAND) ownerEnabledWhileShown = IsWindowEnabled(owner);
      return Recorder::OnMessage(dialog, message, wParam, lParam);
    }
  };
  const struct {
    const char* what;
    const char* step;  // null: no step for the dialog
    std::vector<uint32_t> keys;
    int32_t result;
    bool own;  // a window of its own
    int32_t checked;
    bool cancelled;  // Cancel reached OnCancel
  } cases[] = {
      {"space, then Enter", nullptr, {0x20, GX_VK_RETURN}, 1, true, 1, false},
      {"Escape", nullptr, {GX_VK_ESCAPE}, 0, true, 0, true},
      // Nobody answers and nothing is left to happen: the loop ends as
      // cancelled.
      {"no keys", nullptr, {}, 0, true, 0, false},
      {"scripted", "dialog 4711: press 3; ok", {}, 1, false, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    gxScriptClear();
    if (c.step) {
      ASSERT_TRUE(gxScriptAdd(c.step));
    }
    User d;
    d.owner = owner_;
    d.keys = c.keys;
    d.clickAnswer = 0;  // OK and Cancel end the run
    EXPECT_EQ(d.DoModal(Module(), owner_, kDialogId), c.result);
    EXPECT_EQ(d.parentWhileShown == HWND(), c.own);
    if (c.own) {
      // 300 x 130 pixels on the owner at 100,100 - 700,600.
      EXPECT_EQ(d.placeWhileShown.left, 100 + (600 - 300) / 2);
      EXPECT_EQ(d.placeWhileShown.top, 100 + (500 - 130) / 2);
    }
    if (c.result == 1) {
      EXPECT_EQ(d.checkedAtOk, c.checked);
      EXPECT_EQ(d.ownerEnabledWhileShown, 0);
    }
    EXPECT_EQ(std::count(d.calls.begin(), d.calls.end(), "cancel"), c.cancelled ? 1 : 0);
    EXPECT_TRUE(IsWindowEnabled(owner_));
    EXPECT_FALSE(d.GetWindow());
  }
  gxw::UseDriverForTests(nullptr);
}

}  // namespace

namespace {

// Long work lets the waiting messages run between its steps: each posted
// message reaches its window, an empty queue returns at once, and a quit
// request is left for the main loop (whether it waits behind a message or
// ahead of one, the loop ends).
int g_posted;
LRESULT CountingProc(HWND w, uint32_t m, WPARAM wp, LPARAM lp) {
  if (m == WM_USER + 7) g_posted = g_posted * 10 + static_cast<int>(wp);
  return DefWindowProc(w, m, wp, lp);
}

TEST(SystemMessages, PendingMessagesRunAndAQuitStaysForTheMainLoop) {
  if (!gxClassExists(u"TestCounting")) {
    GXWNDCLASS c{};
    c.proc = CountingProc;
    c.className = u"TestCounting";
    gxRegisterClass(&c);
  }
  HWND w = gxCreateWindow(u"TestCounting", u"w", 0, nullptr, HWND(), 0, nullptr, nullptr);
  ASSERT_TRUE(w);
  g_posted = 0;
  bcSystem::ProcessMessages(w);
  EXPECT_EQ(g_posted, 0);
  ASSERT_TRUE(PostMessage(w, WM_USER + 7, 1, 0));
  ASSERT_TRUE(PostMessage(w, WM_USER + 7, 2, 0));
  bcSystem::ProcessMessages(w);
  EXPECT_EQ(g_posted, 12);
  EXPECT_FALSE(gxCheckMessage(HWND()));

  ASSERT_TRUE(PostMessage(w, WM_USER + 7, 3, 0));
  PostQuitMessage(5);
  bcSystem::ProcessMessages(w);
  EXPECT_EQ(g_posted, 123);
  kvos::Msg m;
  EXPECT_EQ(kvos::GetMessage(&m, false), kvos::WaitResult::Quit);

  // A quit request ahead of a message ends the run at once, and stays
  // first for the main loop, the message behind it.
  PostQuitMessage(6);
  ASSERT_TRUE(PostMessage(w, WM_USER + 7, 4, 0));
  bcSystem::ProcessMessages(w);
  EXPECT_EQ(g_posted, 123);
  EXPECT_EQ(kvos::GetMessage(&m, false), kvos::WaitResult::Quit);
  ASSERT_EQ(kvos::GetMessage(&m, false), kvos::WaitResult::Message);
  kvos::DispatchMessage(m);
  EXPECT_EQ(g_posted, 1234);
  EXPECT_FALSE(gxCheckMessage(HWND()));
  DestroyWindow(w);
}

}  // namespace

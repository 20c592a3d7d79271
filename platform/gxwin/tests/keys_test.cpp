// The key path: a key press posted to a window passes the frame's
// shortcuts first (the command goes to the frame as a menu choice does),
// else reaches the window as its key press and, for a window that asked,
// as the key word. The accelerator tables come from a module's resource,
// leaving out entries that cannot be meant.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gxwin/frameui.h"
#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"
#include "gxwin/keys.h"

namespace {

// Shortcuts: Ctrl+Z 336, F3 462, Shift+Ctrl+F3 7, Alt+X 9; then entries no
// key press can mean: an unknown modifier bit, no key, no command, a key
// beyond one byte.
const uint16_t kWords[] = {0x200, 'Z', 336, 0,      0x72,  462, 0x300, 0x72, 7, 0x400, 'X', 9,
                           0x800, 'Q', 1,   0x200, 0,     2,   0x200, 'W',  0, 0,     0x172, 3};
const GXRESENTRY kEntries[] = {{GXRES_ACCEL, 1000, sizeof(kWords) / sizeof(kWords[0]), kWords},
                               {GXRES_ACCEL, 1001, 2, kWords}};
const GXRESTABLE kModule{"keystest", 2, kEntries};

std::vector<std::string>* g_log = nullptr;
void Log(const std::string& s) {
  if (g_log) g_log->push_back(s);
}

LRESULT FrameProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) Log("command " + std::to_string(LOWORD(wParam)) + "/" + std::to_string(HIWORD(wParam)));
  return DefWindowProc(window, message, wParam, lParam);
}

LRESULT TargetProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) Log("press " + std::to_string(wParam));
  if (message == GX_MSG_KEYWORD) Log("word " + std::to_string(static_cast<uint32_t>(lParam) >> 16));
  if (message == WM_CHAR) Log("char " + std::to_string(wParam));
  return DefWindowProc(window, message, wParam, lParam);
}

class KeyPath : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log = &log_;
    GXWNDCLASS frame{0, FrameProc, 0, nullptr, u"KeysTestFrame"};
    GXWNDCLASS target{0, TargetProc, 0, nullptr, u"KeysTestTarget"};
    if (!gxClassExists(frame.className)) gxRegisterClass(&frame);
    if (!gxClassExists(target.className)) gxRegisterClass(&target);
    const RECT r{0, 0, 200, 100};
    savedFrame_ = mnhWndFrame;
    frame_ = gxCreateWindow(frame.className, u"", 0, &r, HWND(), 0, nullptr, nullptr);
    target_ = gxCreateWindow(target.className, u"", 0, &r, HWND(), 0, nullptr, nullptr);
    mnhWndFrame = frame_;
    table_ = gxLoadAccelerators(gxRegisterResources(&kModule), 1000);
    ASSERT_NE(table_, nullptr);
    mnSetAccel(table_);
  }
  void TearDown() override {
    gxFreeAccelerators(table_);
    for (int32_t key : {GX_VK_SHIFT, GX_VK_CONTROL, GX_VK_MENU}) gxSetKeyState(key, 0);
    DestroyWindow(target_);
    DestroyWindow(frame_);
    mnhWndFrame = savedFrame_;
    g_log = nullptr;
  }
  // Posts the press with the modifiers held and runs the queue.
  void Press(uint32_t message, uint32_t key, bool shift, bool ctrl) {
    gxSetKeyState(GX_VK_SHIFT, shift);
    gxSetKeyState(GX_VK_CONTROL, ctrl);
    PostMessage(target_, message, key, 0);
    while (gxDispatch(HWND(), 3, 0, HWND())) {
    }
    gxSetKeyState(GX_VK_SHIFT, 0);
    gxSetKeyState(GX_VK_CONTROL, 0);
  }

  std::vector<std::string> log_;
  HWND savedFrame_, frame_, target_;
  GXACCEL* table_ = nullptr;
};

TEST_F(KeyPath, ShortcutsBecomeFrameCommandsAndOtherKeysReachTheWindow) {
  struct Case {
    const char* what;
    uint32_t message, key;
    bool shift, ctrl, words;
    std::vector<std::string> log;
  } cases[] = {
      {"Ctrl+Z", WM_KEYDOWN, 'Z', false, true, true, {"command 336/1"}},
      {"F3", WM_KEYDOWN, 0x72, false, false, true, {"command 462/1"}},
      {"Shift+Ctrl+F3", WM_KEYDOWN, 0x72, true, true, true, {"command 7/1"}},
      {"Alt+X, a system key", WM_SYSKEYDOWN, 'X', false, false, true, {"command 9/1"}},
      {"X without Alt", WM_KEYDOWN, 'X', false, false, true, {"press 88", "word 88"}},
      {"Shift+Z", WM_KEYDOWN, 'Z', true, false, true, {"press 90", "word 346"}},
      {"Shift+F3", WM_KEYDOWN, 0x72, true, false, true, {"press 114", "word 370"}},
      {"Ctrl+W, whose entry has no command", WM_KEYDOWN, 'W', false, true, true, {"press 87", "word 599"}},
      {"Right in a window without key words", WM_KEYDOWN, 0x27, false, false, false, {"press 39"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gxWantKeyWords(target_, c.words);
    log_.clear();
    Press(c.message, c.key, c.shift, c.ctrl);
    EXPECT_EQ(log_, c.log);
  }
}

TEST_F(KeyPath, WithoutATableInTheFrameEveryKeyReachesTheWindow) {
  gxWantKeyWords(target_, 1);
  mnSetAccel(nullptr);
  Press(WM_KEYDOWN, 'Z', false, true);
  EXPECT_EQ(log_, (std::vector<std::string>{"press 90", "word 602"}));
}

TEST_F(KeyPath, WhileTheFrameIsDisabledItsShortcutsTakeNoKey) {
  // A modal dialog or message box runs over the frame: the keys are the
  // dialog's, Alt with a letter among them.
  EnableWindow(frame_, 0);
  Press(WM_KEYDOWN, 'Z', false, true);
  Press(WM_SYSKEYDOWN, 'X', false, false);
  EXPECT_EQ(log_, (std::vector<std::string>{"press 90", "press 88"}));
  EnableWindow(frame_, 1);
  log_.clear();
  Press(WM_KEYDOWN, 'Z', false, true);
  EXPECT_EQ(log_, std::vector<std::string>{"command 336/1"});
}

// The desktop makes a character of a key press after the press itself: a
// press a shortcut (or the menus) took types nothing, one that reached the
// window types its character, and a character with no press before it
// (the input method's, a script's) arrives as it is.
TEST_F(KeyPath, APressAShortcutTookTypesNothing) {
  struct Case {
    const char* what;
    uint32_t key;
    bool ctrl;
    std::vector<std::string> log;
  } cases[] = {
      {"Ctrl+Z, a shortcut", 'Z', true, {"command 336/1"}},
      {"Z, a letter", 'Z', false, {"press 90", "char 26"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log_.clear();
    gxSetKeyState(GX_VK_CONTROL, c.ctrl);
    PostMessage(target_, WM_KEYDOWN, c.key, 0);
    PostMessage(target_, WM_CHAR, 26, 0);
    while (gxDispatch(HWND(), 3, 0, HWND())) {
    }
    gxSetKeyState(GX_VK_CONTROL, 0);
    EXPECT_EQ(log_, c.log);
  }
  log_.clear();
  PostMessage(target_, 0x0101 /* the release */, 'Z', 0);
  PostMessage(target_, WM_CHAR, 'a', 0);
  while (gxDispatch(HWND(), 3, 0, HWND())) {
  }
  EXPECT_EQ(log_, std::vector<std::string>{"char 97"});
}

TEST_F(KeyPath, TablesKeepTheShortcutsTheyCanMean) {
  EXPECT_EQ(gxAcceleratorCount(table_), 4);
  struct Entry {
    uint32_t word, command;
  } expected[] = {{0x25A, 336}, {0x72, 462}, {0x372, 7}, {0x458, 9}};
  for (int32_t i = 0; i < 4; ++i) {
    uint32_t word = 0, command = 0;
    ASSERT_TRUE(gxAcceleratorEntry(table_, i, &word, &command));
    EXPECT_EQ(word, expected[i].word) << i;
    EXPECT_EQ(command, expected[i].command) << i;
    EXPECT_EQ(gxAcceleratorCommand(table_, word), command) << i;
  }
  EXPECT_FALSE(gxAcceleratorEntry(table_, 4, nullptr, nullptr));
  EXPECT_FALSE(gxAcceleratorEntry(table_, -1, nullptr, nullptr));
  EXPECT_EQ(gxAcceleratorCommand(table_, 'Z'), 0u);
  EXPECT_EQ(gxAcceleratorCommand(nullptr, 0x25A), 0u);
  // A resource whose words do not make whole entries, or none at all.
  EXPECT_EQ(gxLoadAccelerators(gxRegisterResources(&kModule), 1001), nullptr);
  EXPECT_EQ(gxLoadAccelerators(gxRegisterResources(&kModule), 1002), nullptr);
}

}  // namespace

// Focus and enabled state of windows, the library's button and its click,
// private clipboard formats and the theme's default metrics.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gxwin/gxwin.h"

namespace {

// Checks focus, the enabled state, button clicks, clipboard format ids and theme metrics through
// the library's calls. Windows from Make run Logger, which adds chosen messages to g_log as
// "window:message:wParam" and then passes them on to the default procedure. The log is shared by
// the tests, so those that read it clear it just before the action they check. The clipboard and
// theme tests need no window and compare return values and output arguments.
std::vector<std::string> g_log;

// Other messages, such as those of creation and destruction, are left out because the tests
// compare the log exactly or by its size.
LRESULT Logger(HWND w, uint32_t msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_SETFOCUS || msg == WM_KILLFOCUS || msg == WM_ENABLE || msg == WM_COMMAND)
    g_log.push_back(std::to_string(w.id) + ":" + std::to_string(msg) + ":" + std::to_string(wp));
  return DefWindowProc(w, msg, wp, lp);
}

// The class is registered on first use and stays registered, so later calls skip that step.
// Without a parent the window is a top-level one.
HWND Make(HWND parent = HWND()) {
  GXWNDCLASS cls{0, Logger, 0, nullptr, u"FocusTestWindow"};
  if (!gxClassExists(cls.className)) gxRegisterClass(&cls);
  const RECT r{0, 0, 10, 10};
  return gxCreateWindow(cls.className, u"", 0, &r, parent, 0, nullptr, nullptr);
}

TEST(Focus, MovesWithKillAndSetAndLeavesWithTheWindow) {
  HWND a = Make(), b = Make();
  SetFocus(a);
  EXPECT_EQ(GetFocus(), a);
  g_log.clear();
  EXPECT_EQ(SetFocus(a), a);  // already there: no messages
  EXPECT_EQ(SetFocus(b), a);
  EXPECT_EQ(GetFocus(), b);
  // The window losing the focus hears first (8 is WM_KILLFOCUS), then the one gaining it (7 is
  // WM_SETFOCUS); wParam names the other window each time.
  const std::vector<std::string> want = {std::to_string(a.id) + ":8:" + std::to_string(b.id),
                                         std::to_string(b.id) + ":7:" + std::to_string(a.id)};
  EXPECT_EQ(g_log, want);
  EXPECT_FALSE(SetFocus(HWND(12345)));  // no window takes nothing
  EXPECT_EQ(GetFocus(), b);
  DestroyWindow(b);
  // The focus does not fall back to a, although a still exists.
  EXPECT_FALSE(GetFocus());
  DestroyWindow(a);
}

TEST(Enable, SendsWmEnableOnlyOnAChange) {
  HWND a = Make();
  g_log.clear();
  EXPECT_TRUE(IsWindowEnabled(a));
  EXPECT_FALSE(EnableWindow(a, 1));  // already enabled: no message
  // The result tells whether the window was disabled before the call: 0 here, and 1 for the
  // repeated call below, which sends no second WM_ENABLE.
  EXPECT_FALSE(EnableWindow(a, 0));
  EXPECT_TRUE(EnableWindow(a, 0));
  EXPECT_FALSE(IsWindowEnabled(a));
  EXPECT_EQ(g_log.size(), 1u);
  DestroyWindow(a);
}

TEST(Button, ClicksBecomeCommandsWhileEnabled) {
  ASSERT_TRUE(gxRegisterButtonClass());
  ASSERT_TRUE(gxRegisterButtonClass());  // again, harmlessly
  HWND parent = Make();
  const RECT r{0, 0, 20, 20};
  HWND b = gxCreateWindow(u"BCBUTTON", u"", 0, &r, parent, 693, nullptr, nullptr);
  ASSERT_TRUE(b);
  // The button keeps wParam of this message as themeControl and lParam of the next one as tipId.
  SendMessage(b, 1458, 7, 0);
  SendMessage(b, 1250, 1, 1856);
  GXBUTTONINFO info{};
  ASSERT_TRUE(gxButtonInfo(b, &info));
  EXPECT_EQ(info.themeControl, 7);
  EXPECT_EQ(info.tipId, 1856);
  EXPECT_FALSE(gxButtonInfo(parent, &info));
  g_log.clear();
  SendMessage(b, WM_LBUTTONUP, 0, 0);
  ASSERT_EQ(g_log.size(), 1u);
  // The parent gets WM_COMMAND (273) with the button's id 693 in the low word and code 5 in the
  // high word, which is 5 * 65536 + 693 = 328373. The release alone is enough; no button-down
  // comes before it.
  EXPECT_EQ(g_log[0], std::to_string(parent.id) + ":273:" + std::to_string(MAKEWPARAM(693, 5)));
  EnableWindow(b, 0);
  g_log.clear();
  // The message is sent straight to the button, so the button's own procedure has to heed the
  // disabled state.
  SendMessage(b, WM_LBUTTONUP, 0, 0);
  EXPECT_TRUE(g_log.empty());
  DestroyWindow(parent);
  EXPECT_FALSE(IsWindow(b));
}

TEST(ClipboardFormat, OneIdPerNameIgnoringCase) {
  const uint32_t a = gxRegisterClipboardFormat(u"BCDXLDOC");
  // Registered formats start at 0xC000, above the predefined ones; 0 is the answer for a missing
  // name.
  EXPECT_GE(a, 0xC000u);
  EXPECT_EQ(gxRegisterClipboardFormat(u"bcdxldoc"), a);
  EXPECT_NE(gxRegisterClipboardFormat(u"Other"), a);
  EXPECT_EQ(gxRegisterClipboardFormat(u""), 0u);
  EXPECT_EQ(gxRegisterClipboardFormat(nullptr), 0u);
}

TEST(Theme, NamedControlsHaveTheDefaultMetrics) {
  const intptr_t bar = gxThemeAddControl(u"Korvaline-DesignBar");
  EXPECT_GT(bar, 0);
  EXPECT_EQ(gxThemeAddControl(u"korvaline-designbar"), bar);
  int32_t v = -1;
  EXPECT_EQ(gxThemeGetPropertyInt(HWND(), nullptr, static_cast<int32_t>(bar), 0, u"Margin-Outer", &v), 1);
  EXPECT_EQ(v, 4);
  // A miss sets the output to 0, so the 4 read before does not linger.
  EXPECT_EQ(gxThemeGetPropertyInt(HWND(), nullptr, static_cast<int32_t>(bar), 0, u"Nothing", &v), 0);
  EXPECT_EQ(v, 0);
  SIZE s{-1, -1};
  const intptr_t design = gxThemeAddControl(u"Korvaline-DesignBar-Design");
  EXPECT_EQ(gxThemeGetPropertySize(HWND(), nullptr, static_cast<int32_t>(design), 0, u"size", &s), 1);
  EXPECT_EQ(s.cx, 20);
  EXPECT_EQ(s.cy, 20);
  EXPECT_EQ(gxThemeGetPropertySize(HWND(), nullptr, 9999, 0, u"size", &s), 0);
  EXPECT_EQ(s.cx, 0);
  RECT rect{1, 1, 1, 1};
  EXPECT_EQ(gxThemeGetPropertyRect(HWND(), nullptr, static_cast<int32_t>(bar), 0, u"Position", &rect), 1);
  EXPECT_EQ(rect.left, 30);
  EXPECT_EQ(rect.bottom, 3);
  // This control has a size but no position. The miss also clears the rectangle, whose right side
  // was 30 from the call above.
  EXPECT_EQ(gxThemeGetPropertyRect(HWND(), nullptr, static_cast<int32_t>(design), 0, u"Position", &rect), 0);
  EXPECT_EQ(rect.right, 0);
}

// Each control answers only its own rows of the metrics table, whatever the
// spelling of its name or of the property; the rows of other controls that
// share a property name stay theirs.
TEST(Theme, EachControlAnswersItsOwnRowsInAnySpelling) {
  struct Row {
    const char16_t* control;
    const char16_t* property;
    int32_t found;
    RECT rect;  // a, b, c, d of the row (an integer in left, a size in left and top)
  } rows[] = {
      {u"KORVALINE-BOARD", u"position", 1, {0, 5, 0, 5}},
      {u"korvaline-panel", u"POSITION", 1, {10, 10, 10, 10}},
      {u"Korvaline-DesignBar", u"Position", 1, {30, 0, 30, 3}},
      {u"Korvaline-DocOptions", u"Position", 1, {-18, 2, -2, 18}},
      {u"korvaline-designbar", u"margin-innerdigit", 1, {1, 0, 0, 0}},
      {u"Korvaline-DesignBar-ButtonFirst", u"SIZE", 1, {16, 20, 0, 0}},
      {u"Korvaline-DesignBar-Digits", u"Width", 1, {7, 0, 0, 0}},
      // A property of another control, a near name, a control without rows.
      {u"Korvaline-Board", u"Margin-Outer", 0, {}},
      {u"Korvaline-DesignBar", u"Margin-Oute", 0, {}},
      {u"Korvaline-DesignBar", u"", 0, {}},
      {u"Korvaline-Logo", u"Position", 0, {}},
  };
  for (const Row& r : rows) {
    const std::string what = std::string(r.control, r.control + std::char_traits<char16_t>::length(r.control)) +
                             " / " +
                             std::string(r.property, r.property + std::char_traits<char16_t>::length(r.property));
    // Names without rows get a positive number as well, so a miss shows up in the lookup and not
    // here.
    const int32_t part = static_cast<int32_t>(gxThemeAddControl(r.control));
    ASSERT_GT(part, 0) << what;
    // The nines show that all four fields are written, on a hit and on a miss alike.
    RECT got{9, 9, 9, 9};
    // The rectangle call reads rows of other shapes too: the size 16 by 20 comes back as {16, 20,
    // 0, 0}.
    EXPECT_EQ(gxThemeGetPropertyRect(HWND(), nullptr, part, 0, r.property, &got), r.found) << what;
    EXPECT_EQ(got.left, r.rect.left) << what;
    EXPECT_EQ(got.top, r.rect.top) << what;
    EXPECT_EQ(got.right, r.rect.right) << what;
    EXPECT_EQ(got.bottom, r.rect.bottom) << what;
  }
  // A part number no control has.
  RECT none{};
  // Both numbers lie below the positive ones that gxThemeAddControl returns in these tests.
  EXPECT_EQ(gxThemeGetPropertyRect(HWND(), nullptr, 0, 0, u"Position", &none), 0);
  EXPECT_EQ(gxThemeGetPropertyRect(HWND(), nullptr, -3, 0, u"Position", &none), 0);
}

}  // namespace

// Message boxes by string id and the warnings and questions remembered in
// "WarnPref" and "WarnPrefAnswer".
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "windows/winerror.h"
#include "windows/winmsg.h"

extern const GXRESTABLE gxres_kvl;

namespace {

struct Answer {
  int32_t result, ticked, calls;
};
Answer g_answer;

int32_t Runner(HWND, uint32_t, int32_t* ticked) {
  ++g_answer.calls;
  if (ticked) *ticked = g_answer.ticked;
  return g_answer.result;
}

class Remembered : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    gxScriptClear();
    ASSERT_TRUE(gxCfgOpen(u"KVREMEMBERTEST"));
    gxWriteCfgString(u"BCPlumerix", u"WarnPref", nullptr);
    gxWriteCfgString(u"BCPlumerix", u"WarnPrefAnswer", nullptr);
    winSetRememberedRunner(Runner);
    g_answer = {};
  }
  void TearDown() override {
    winSetRememberedRunner(nullptr);
    gxCfgClose(0);
  }
};

// Without the setting, bit 1 counts as ticked; other bits ask until ticked.
TEST_F(Remembered, WarningsAskUntilTheirBoxIsTicked) {
  EXPECT_EQ(winWarnOnce(HWND(), 1136, 0x0001), 1);
  EXPECT_EQ(g_answer.calls, 0);
  g_answer = {1, 0, 0};
  EXPECT_EQ(winWarnOnce(HWND(), 1137, 0x0002), 1);
  EXPECT_EQ(winWarnOnce(HWND(), 1137, 0x0002), 1);
  EXPECT_EQ(g_answer.calls, 2);  // unticked: asked again
  g_answer = {1, 1, 0};
  EXPECT_EQ(winWarnOnce(HWND(), 1137, 0x0002), 1);
  EXPECT_EQ(winWarnOnce(HWND(), 1137, 0x0002), 1);
  EXPECT_EQ(g_answer.calls, 1);  // ticked: never again
  EXPECT_EQ(winWarnPrefs() & 0x0002, 0x0002);
  EXPECT_EQ(winWarnPrefAnswers() & 0x0002, 0x0002);
}

// A ticked question keeps its answer, Cancel (0) as well as OK.
TEST_F(Remembered, QuestionsKeepTheTickedAnswer) {
  struct Case {
    uint16_t bit;
    int32_t answer;
  } cases[] = {{0x0020, 0}, {0x0100, 1}};
  for (const Case& c : cases) {
    g_answer = {c.answer, 1, 0};
    EXPECT_EQ(winAskRemembered(HWND(), 1148, c.bit), c.answer);
    g_answer = {1 - c.answer, 0, 0};
    EXPECT_EQ(winAskRemembered(HWND(), 1148, c.bit), c.answer) << c.bit;
    EXPECT_EQ(g_answer.calls, 0) << c.bit;
  }
  // The two settings keep both answers side by side.
  EXPECT_EQ(winWarnPrefAnswers() & 0x0120, 0x0100);
  // Unticked, nothing is remembered.
  g_answer = {1, 0, 0};
  EXPECT_EQ(winAskRemembered(HWND(), 1179, 0x0200), 1);
  EXPECT_EQ(winWarnPrefs() & 0x0200, 0);
}

// Without a dialog template nothing is shown and nothing is remembered.
TEST_F(Remembered, AMissingDialogAsksNothing) {
  winSetRememberedRunner(nullptr);
  EXPECT_EQ(winAskRemembered(HWND(), 1999, 0x0020), 0);  // no template 1999
  EXPECT_EQ(winWarnPrefs() & 0x0020, 0);
}

// The remembered dialogs run from their templates: the script answers them
// and ticks their box, and a ticked one is not shown again.
TEST_F(Remembered, TheDialogsRunFromTheirTemplates) {
  winSetRememberedRunner(nullptr);
  const struct {
    uint32_t id;
    uint16_t bit;
    bool question;
    const char* script;
    int32_t answer;
    bool remembered;
  } cases[] = {
      {1136, 0x0001, false, "dialog 1136: ok", 1, false},
      {1137, 0x0002, false, "dialog 1137: ok", 1, false},
      {1137, 0x0002, false, "dialog 1137: set 0 1; ok", 1, true},
      {1148, 0x0020, true, "dialog 1148: set 0 1; cancel", 0, true},
      {1179, 0x0100, true, "dialog 1179: set 0 1; ok", 1, true},
      {1180, 0x0200, false, "dialog 1180: cancel", 0, false},
  };
  gxWriteCfgString(u"BCPlumerix", u"WarnPref", u"0");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    gxScriptClear();
    ASSERT_TRUE(gxScriptAdd(c.script));
    EXPECT_EQ(c.question ? winAskRemembered(HWND(), c.id, c.bit) : winWarnOnce(HWND(), c.id, c.bit), c.answer);
    EXPECT_EQ(gxScriptPending(), 0u);
    EXPECT_EQ((winWarnPrefs() & c.bit) != 0, c.remembered);
    if (!c.remembered) continue;
    // Ticked: the same dialog is not shown again and keeps its answer.
    ASSERT_TRUE(gxScriptAdd(c.script));
    EXPECT_EQ(c.question ? winAskRemembered(HWND(), c.id, c.bit) : winWarnOnce(HWND(), c.id, c.bit), c.answer);
    EXPECT_EQ(gxScriptPending(), 1u);
  }
  gxScriptClear();
}

// The online-connect preference: asked only while it is off (the setting
// absent counts as off: nothing goes online before the user agrees); an
// accepted answer turns it on for good, a declined one leaves it off and
// asks again next time.
TEST_F(Remembered, TheOnlineConnectQuestionIsAskedWhileTheSettingIsOff) {
  const struct {
    const char* setting;  // null: absent
    const char* script;   // null: no dialog expected
    int32_t answer;
    int32_t after;        // the setting afterwards
  } cases[] = {
      {nullptr, "dialog 1235: cancel", 0, 0},
      {nullptr, "dialog 1235: ok", 1, 1},
      {"1", nullptr, 1, 1},
      {"0", "dialog 1235: cancel", 0, 0},
      {"0", "dialog 1235: ok", 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script ? c.script : "no dialog");
    gxScriptClear();
    if (c.setting) {
      gxWriteCfgString(u"BCPlumerix", u"KorvalineConnect", reinterpret_cast<const char16_t*>(
                                                              c.setting[0] == '1' ? u"1" : u"0"));
    } else {
      gxWriteCfgString(u"BCPlumerix", u"KorvalineConnect", nullptr);
    }
    if (c.script) { ASSERT_TRUE(gxScriptAdd(c.script)); }
    EXPECT_EQ(winOnlineConnectDialog(HWND()), c.answer);
    EXPECT_EQ(gxScriptPending(), 0u);
    EXPECT_EQ(gxScriptUnscripted(), 0);
    EXPECT_EQ(gxGetCfgInt(u"BCPlumerix", u"KorvalineConnect", 0), c.after);
  }
  // Accepted once: not asked again.
  EXPECT_EQ(winOnlineConnectDialog(HWND()), 1);
  EXPECT_EQ(gxScriptUnscripted(), 0);
  // The check ends the dialog on OK and Cancel only.
  EXPECT_EQ(winOnlineConnectDialogCheck(HWND(), WM_COMMAND, IDOK, 0), 1);
  EXPECT_EQ(winOnlineConnectDialogCheck(HWND(), WM_COMMAND, IDCANCEL, 0), 1);
  EXPECT_EQ(winOnlineConnectDialogCheck(HWND(), WM_COMMAND, 10, 0), 0);
  gxWriteCfgString(u"BCPlumerix", u"KorvalineConnect", nullptr);
  gxScriptClear();
}

TEST(WinMessageBox, ShowsOnlyBoxesWhoseTextsExist) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  gxScriptClear();
  gxScriptAdd("box * -> 2");
  EXPECT_EQ(winMessageBox(HWND(), WIN_PRODUCT_NAME_ID, WIN_PRODUCT_NAME_ID, MB_OKCANCEL), IDCANCEL);
  EXPECT_EQ(winErrorBox(HWND(), 65000), 0);  // no such string: no box
  gxScriptAdd("box 2093 -> 1");
  EXPECT_EQ(winErrorBox(HWND(), 2093), IDOK);  // known to scripts by its text's id
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_EQ(winMessageBox(HWND(), WIN_PRODUCT_NAME_ID, 65001, 0), 0);
  EXPECT_EQ(gxScriptUnscripted(), 0);
}

TEST(WinHelpers, OrderSnapFormatAndCopy) {
  int32_t a = 7, b = 3;
  winOrderPair(&a, &b);
  EXPECT_EQ(a, 3);
  EXPECT_EQ(b, 7);
  // 1/1200 inch to 1/100 mm and back: 1001 units are 2118 (2118.7...), and
  // 2118 come back as 1000 (1000.6...).
  EXPECT_EQ(winSnapScaled(1001, 254000, 120000), 1000u);
  EXPECT_EQ(winSnapScaled(5, 0, 3), 0u);
  GXCOLORTAB colours[2] = {};
  const char16_t white[] = u"White";
  std::copy(white, white + 6, colours[0].name);
  colours[0].rgb = 0xFFFFFF;
  EXPECT_EQ(std::u16string(winFormatGlobalColor(0, colours, 1)), u"White:ffffff");
  EXPECT_EQ(std::u16string(winFormatGlobalColor(1, colours, 1)), u"");
  EXPECT_EQ(winDocStrDup(nullptr, u"x"), nullptr);
}

// A menu item renamed by string id: found by its command inside a pop-up;
// a missing string, a missing command or no menu leave everything as it
// was.
TEST(WinHelpers, RenamesAMenuItemByStringId) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  GXMENUOBJ* menu = gxLoadMenu(nullptr, 2001);
  ASSERT_NE(menu, nullptr);
  GXMENUOBJ* object = GetSubMenu(menu, 1);
  ASSERT_NE(object, nullptr);
  auto text = [&](int32_t position) {
    char16_t buffer[96] = {};
    gxGetMenuString(object, position, buffer, 96);
    return std::u16string(buffer);
  };
  int32_t properties = -1;
  for (int32_t i = 0; i < GetMenuItemCount(object); ++i)
    if (GetMenuItemID(object, i) == 548) properties = i;
  ASSERT_GE(properties, 0);
  const std::u16string before = text(properties);
  EXPECT_EQ(winSetMenuItemText(menu, 548, 1304), 1);  // "Design"
  EXPECT_EQ(text(properties), u"Design");
  EXPECT_EQ(winSetMenuItemText(menu, 548, 65000), 0) << "no such string";
  EXPECT_EQ(text(properties), u"Design");
  EXPECT_EQ(winSetMenuItemText(menu, 64999, 1304), 0) << "no such command";
  EXPECT_EQ(winSetMenuItemText(nullptr, 548, 1304), 0);
  EXPECT_NE(before, u"Design");
  DestroyMenu(menu);
}

// Cancel becomes Done once per dialog: the first call renames the button
// of id 2 (only it) and sets the flag; a later call, after the button was
// named again, leaves it.
TEST(WinHelpers, CancelBecomesDoneOnce) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  GXWNDCLASS cls{0, DefWindowProc, 0, nullptr, u"KVDONETEST"};
  if (!gxClassExists(cls.className)) { ASSERT_TRUE(gxRegisterClass(&cls)); }
  HWND dialog = gxCreateWindow(u"KVDONETEST", u"dialog", 0, nullptr, HWND(), 0, nullptr, nullptr);
  HWND ok = gxCreateWindow(u"KVDONETEST", u"OK", WS_CHILD, nullptr, dialog, 1, nullptr, nullptr);
  HWND cancel = gxCreateWindow(u"KVDONETEST", u"Cancel", WS_CHILD, nullptr, dialog, 2, nullptr, nullptr);
  ASSERT_TRUE(dialog && ok && cancel);
  auto text = [](HWND w) {
    char16_t buffer[32] = {};
    GetWindowText(w, buffer, 32);
    return std::u16string(buffer);
  };
  int32_t done = 0;
  winSetDoneButton(dialog, &done);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(text(cancel), u"&Done");
  EXPECT_EQ(text(ok), u"OK");
  SetWindowText(cancel, u"Cancel");
  winSetDoneButton(dialog, &done);
  EXPECT_EQ(text(cancel), u"Cancel") << "once per dialog";
  winSetDoneButton(dialog, nullptr);
  DestroyWindow(dialog);
}

}  // namespace

namespace {

LPARAM g_fontGiven = 0;
LRESULT FontProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == 1133) g_fontGiven = static_cast<LPARAM>(wParam);
  return DefWindowProc(window, message, wParam, lParam);
}

}  // namespace

// The dialog fonts: the standard face, the online-connect dialog's larger;
// the remembered dialog's procedure gives its text the font as it starts
// and ends only with OK.
TEST(DialogFont, TheRememberedDialogsTextTakesTheDialogFont) {
  HFONT small = winDialogFont(), large = winConnectDialogFont();
  ASSERT_NE(small, nullptr);
  ASSERT_NE(large, nullptr);
  HDC dc = gxGetScreenDC();
  GXTEXTMETRIC a{}, b{};
  HFONT old = gxSelectFont(dc, small);
  ASSERT_TRUE(gxGetTextMetric(dc, &a));
  gxSelectFont(dc, large);
  ASSERT_TRUE(gxGetTextMetric(dc, &b));
  gxSelectFont(dc, old);
  gxReleaseDC(HWND(), dc);
  EXPECT_GT(a.height, 0);
  EXPECT_GT(b.height, a.height) << "12 points against 10";
  gxDeleteFont(small);
  gxDeleteFont(large);

  GXWNDCLASS cls{0, FontProc, 0, nullptr, u"KVDLGFONTTEST"};
  ASSERT_TRUE(gxRegisterClass(&cls));
  HWND dialog = gxCreateWindow(u"KVDLGFONTTEST", u"dialog", 0, nullptr, HWND(), 0, nullptr, nullptr);
  HWND text = gxCreateWindow(u"KVDLGFONTTEST", u"text", WS_CHILD, nullptr, dialog, 100, nullptr, nullptr);
  HWND other = gxCreateWindow(u"KVDLGFONTTEST", u"box", WS_CHILD, nullptr, dialog, 101, nullptr, nullptr);
  ASSERT_TRUE(dialog && text && other);
  g_fontGiven = 0;
  EXPECT_EQ(winRememberedDialogProc(dialog, 0x0110, 0, 0), 0);
  EXPECT_EQ(g_fontGiven, 0) << "no dialog is running: no font";
  const struct {
    uint32_t message;
    WPARAM wParam;
    LRESULT want;
  } cases[] = {{WM_COMMAND, 1, 1}, {WM_COMMAND, 2, 0}, {WM_COMMAND, MAKEWPARAM(1, 5), 1}, {WM_TIMER, 1, 0}};
  for (const auto& c : cases) EXPECT_EQ(winRememberedDialogProc(dialog, c.message, c.wParam, 0), c.want) << c.message;
  DestroyWindow(dialog);
  gxUnregisterClass(u"KVDLGFONTTEST");
}

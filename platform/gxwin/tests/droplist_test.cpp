// The drop-down list control: its messages (bad parameters refused), a
// choice and the extra entry told to the owner, the caption as shown, the
// window's size closed and open (grown downwards, or upwards when its
// parent has no room below), its keys, its drawing, and a panel that
// places, relays to and tracks its lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gxwin/droplist.h"
#include "gxwin/gdi.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "gxwin/keys.h"
#include "gxwin/paneldlg.h"

namespace {

struct Note {
  uint16_t id, code;
};
std::vector<Note> g_notes;

LRESULT OwnerProc(HWND w, uint32_t m, WPARAM wp, LPARAM lp) {
  if (m == WM_COMMAND) g_notes.push_back({LOWORD(wp), HIWORD(wp)});
  return DefWindowProc(w, m, wp, lp);
}

// Item records begin with their names, as the owner's entries do.
struct Entry {
  const char16_t* name;
  int32_t extra;
};

class DropList : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!gxClassExists(u"DropListOwner")) {
      GXWNDCLASS cls{0, OwnerProc, 0, nullptr, u"DropListOwner"};
      gxRegisterClass(&cls);
    }
    ASSERT_TRUE(gxRegisterDropListClass());
    const RECT r{0, 0, 400, 400};  // room below the control for its open list
    owner_ = gxCreateWindow(u"DropListOwner", u"", WS_VISIBLE, &r, HWND(), 0, nullptr, nullptr);
    const RECT at{10, 200, 140, 320};  // a 20-pixel caption line and the list's room
    list_ = gxCreateWindow(GX_DROPLIST_CLASS, u"", WS_CHILD | WS_VISIBLE, &at, owner_, 12002, nullptr, nullptr);
    ASSERT_TRUE(list_);
    g_notes.clear();
  }
  void TearDown() override { DestroyWindow(owner_); }
  void Fill(int32_t count) {
    for (int32_t i = 0; i < count && i < 4; ++i) SendMessage(list_, GX_DLM_ADDITEM, 0, reinterpret_cast<LPARAM>(&entries_[i]));
  }
  GXDROPLISTINFO Info() {
    GXDROPLISTINFO info{};
    EXPECT_TRUE(gxDropListInfo(list_, &info));
    return info;
  }
  std::u16string Shown() {
    char16_t text[300] = {};
    gxDropListShownText(list_, text, 300);
    return text;
  }
  void Click(int32_t x, int32_t y) { SendMessage(list_, WM_LBUTTONDOWN, 0, MAKELPARAM(x, y)); }
  HWND owner_, list_;
  Entry entries_[4] = {{u"Alpha", 0}, {u"Beta", 0}, {u"Gamma", 0}, {nullptr, 0}};
};

TEST_F(DropList, RefusesBadParametersAndKeepsItsState) {
  Fill(3);
  ASSERT_EQ(SendMessage(list_, GX_DLM_SELECT, 1, 0), 1);
  const RECT list = Info().list;
  struct Case {
    const char* what;
    uint32_t message;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT answer;
  };
  const RECT empty{5, 5, 5, 40}, upside{0, 40, 100, 20};
  const Case cases[] = {
      {"select below -1", GX_DLM_SELECT, static_cast<WPARAM>(static_cast<intptr_t>(-2)), 0, -1},
      {"select the count", GX_DLM_SELECT, 3, 0, -1},
      {"select far past", GX_DLM_SELECT, 1u << 20, 0, -1},
      {"list rect into null", GX_DLM_GETLISTRECT, 0, 0, 0},
      {"list rect from null", GX_DLM_SETLISTRECT, 0, 0, 0},
      {"empty list rect", GX_DLM_SETLISTRECT, 0, reinterpret_cast<LPARAM>(&empty), 0},
      {"upside-down list rect", GX_DLM_SETLISTRECT, 0, reinterpret_cast<LPARAM>(&upside), 0},
      {"null caption", GX_DLM_CAPTION, 0, 0, 0},
      {"null extra entry", GX_DLM_EXTRA, 0, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SendMessage(list_, c.message, c.wParam, c.lParam), c.answer) << c.what;
    const GXDROPLISTINFO info = Info();
    EXPECT_EQ(info.selection, 1) << c.what;
    EXPECT_EQ(info.count, 3) << c.what;
    EXPECT_EQ(info.list.right, list.right) << c.what;
  }
  // A null record is an item without a name; the readers refuse bad
  // windows, indexes and buffers.
  EXPECT_EQ(SendMessage(list_, GX_DLM_ADDITEM, 0, 0), 3);
  char16_t text[8] = {};
  EXPECT_EQ(gxDropListItemText(list_, 3, text, 8), 0);
  EXPECT_EQ(gxDropListItemText(list_, -1, text, 8), 0);
  EXPECT_EQ(gxDropListItemText(list_, 4, text, 8), 0);
  EXPECT_EQ(gxDropListItemText(list_, 0, nullptr, 8), 0);
  EXPECT_EQ(gxDropListItemText(list_, 0, text, 0), 0);
  EXPECT_EQ(gxDropListItemText(list_, 2, text, 3), 2);
  EXPECT_EQ(std::u16string(text), u"Ga");
  EXPECT_FALSE(gxDropListInfo(owner_, nullptr));
  GXDROPLISTINFO info{};
  EXPECT_FALSE(gxDropListInfo(owner_, &info));
  EXPECT_EQ(gxDropListShownText(owner_, text, 8), 0);
  EXPECT_FALSE(gxPlaceDropList(owner_, &list));
  EXPECT_FALSE(gxPlaceDropList(list_, nullptr));
  // Emptied: nothing selected, nothing listed.
  EXPECT_EQ(SendMessage(list_, GX_DLM_RESET, 0, 0), 0);
  EXPECT_EQ(Info().count, 0);
  EXPECT_EQ(Info().selection, -1);
  EXPECT_EQ(SendMessage(list_, GX_DLM_GETSEL, 0, 0), -1);
}

TEST_F(DropList, ShowsTheCaptionFilledOrItsOwnText) {
  Fill(3);
  struct Case {
    const char16_t* caption;  // null: none set
    intptr_t selection;
    const char16_t* text;     // window text set after
    const char16_t* shown;
  } cases[] = {
      {nullptr, 1, nullptr, u"Beta"},
      {u"%s (2 of %d)", 1, nullptr, u"Beta (2 of 3)"},
      {u"%s (1/%d)", 0, nullptr, u"Alpha (1/3)"},
      {u"100%% %s", 2, nullptr, u"100% Gamma"},
      {u"%s (0 of %d)", -1, u"", u""},
      {u"%s", -1, u"Typed", u"Typed"},
  };
  for (const auto& c : cases) {
    if (c.caption) SendMessage(list_, GX_DLM_CAPTION, 0, reinterpret_cast<LPARAM>(c.caption));
    SendMessage(list_, GX_DLM_SELECT, static_cast<WPARAM>(c.selection), 0);
    if (c.text) SetWindowText(list_, c.text);
    EXPECT_EQ(Shown(), c.shown);
  }
}

TEST_F(DropList, AChoiceInTheOpenListTellsTheOwner) {
  Fill(3);
  SendMessage(list_, GX_DLM_EXTRA, 0, reinterpret_cast<LPARAM>(u"Custom"));
  SendMessage(list_, GX_DLM_SELECT, 0, 0);
  // Closed, the window is the caption line; the list waits below it.
  GXDROPLISTINFO info = Info();
  EXPECT_EQ(info.captionHeight, 20);
  RECT at{};
  GetWindowRect(list_, &at);
  EXPECT_EQ(at.bottom - at.top, 20);
  EXPECT_EQ(info.list.top, 20);
  EXPECT_EQ(info.list.bottom, 120);
  // A widened list shows past the caption line when open.
  RECT wide = info.list;
  wide.right = wide.left + 150;
  EXPECT_EQ(SendMessage(list_, GX_DLM_SETLISTRECT, 0, reinterpret_cast<LPARAM>(&wide)), 1);
  Click(5, 5);
  ASSERT_EQ(Info().open, 1);
  GetWindowRect(list_, &at);
  EXPECT_EQ(at.right - at.left, 150);
  EXPECT_EQ(at.bottom - at.top, 120);
  // The third row: Gamma chosen, the list closed, the owner told (24).
  Click(30, 20 + 2 * GX_DROPLIST_ROW_HEIGHT + 3);
  info = Info();
  EXPECT_EQ(info.selection, 2);
  EXPECT_EQ(info.open, 0);
  ASSERT_EQ(g_notes.size(), 1u);
  EXPECT_EQ(g_notes[0].id, 12002);
  EXPECT_EQ(g_notes[0].code, GX_DLN_CHOSEN);
  GetWindowRect(list_, &at);
  EXPECT_EQ(at.bottom - at.top, 20);
  // The extra entry after the items: code 34, the selection kept.
  Click(5, 5);
  Click(30, 20 + 3 * GX_DROPLIST_ROW_HEIGHT + 3);
  EXPECT_EQ(Info().selection, 2);
  ASSERT_EQ(g_notes.size(), 2u);
  EXPECT_EQ(g_notes[1].code, GX_DLN_EXTRA);
  // Below the entries nothing is chosen; a click on the caption closes.
  Click(5, 5);
  Click(30, 20 + 5 * GX_DROPLIST_ROW_HEIGHT + 3);
  EXPECT_EQ(g_notes.size(), 2u);
  EXPECT_EQ(Info().open, 1);
  Click(5, 5);
  EXPECT_EQ(Info().open, 0);
  // Disabled, it neither opens nor chooses; disabling closes an open list,
  // and so do 1209, 1225 and losing the focus.
  Click(5, 5);
  SendMessage(list_, WM_ENABLE, 0, 0);
  EnableWindow(list_, 0);
  EXPECT_EQ(Info().open, 0);
  Click(5, 5);
  EXPECT_EQ(Info().open, 0);
  EnableWindow(list_, 1);
  for (uint32_t close : {uint32_t(GX_DLM_COMMIT), uint32_t(GX_DLM_CLOSE), uint32_t(WM_KILLFOCUS)}) {
    Click(5, 5);
    ASSERT_EQ(Info().open, 1);
    const LRESULT answer = SendMessage(list_, close, 0, 0);
    EXPECT_EQ(Info().open, 0) << close;
    if (close == GX_DLM_COMMIT) {
      EXPECT_EQ(answer, 2);
    }
  }
}

TEST_F(DropList, DrawsTheCaptionAndTheOpenListInTheThemesColours) {
  Fill(3);
  SendMessage(list_, GX_DLM_SELECT, 1, 0);
  Click(5, 5);
  HDC dc = gxGetDIBDC(400, 400);
  ASSERT_NE(dc, nullptr);
  gxSetWindowExt(dc, GX_SCREEN_DPI, GX_SCREEN_DPI, nullptr);
  gxTestPaintInto(owner_, dc);
  auto at = [&](int32_t x, int32_t y) { return gxGetPixel(dc, x, y) & 0xFFFFFF; };
  // The control lies at (10, 200): its frame, the caption's face, the
  // arrow box at the right, the highlighted second row (y 236-251) and the
  // window colour of the first.
  EXPECT_EQ(at(10, 200), gxGetSysColor(GX_COLOR_WINDOWTEXT));
  EXPECT_EQ(at(12, 202), gxGetSysColor(GX_COLOR_WINDOW));
  EXPECT_EQ(at(10 + 130 - 3, 202), gxGetSysColor(GX_COLOR_BTNFACE));
  EXPECT_EQ(at(12, 220 + GX_DROPLIST_ROW_HEIGHT + 1), gxGetSysColor(GX_COLOR_HIGHLIGHT));
  EXPECT_EQ(at(12, 222), gxGetSysColor(GX_COLOR_WINDOW));
  // Suspended, the control draws nothing over what lies behind it.
  SendMessage(list_, GX_DLM_SUSPEND, 0, 0);
  EXPECT_EQ(Info().suspended, 1);
  HDC blank = gxGetDIBDC(400, 400);
  gxSetWindowExt(blank, GX_SCREEN_DPI, GX_SCREEN_DPI, nullptr);
  const COLORREF before = gxGetPixel(blank, 12, 236 + 2) & 0xFFFFFF;
  gxTestPaintInto(owner_, blank);
  EXPECT_EQ(gxGetPixel(blank, 12, 236 + 2) & 0xFFFFFF, before);
  SendMessage(list_, GX_DLM_SUSPEND, 1, 0);
  EXPECT_EQ(Info().suspended, 0);
  gxDeleteDC(blank);
  gxDeleteDC(dc);
}

// The keys from the focus: the list opens, its highlight moves and Enter
// takes the highlighted entry; the pointer moves the highlight too.
TEST_F(DropList, TheKeysAndThePointerOperateTheList) {
  Fill(3);
  SendMessage(list_, GX_DLM_EXTRA, 0, reinterpret_cast<LPARAM>(u"Custom"));
  SendMessage(list_, GX_DLM_SELECT, 0, 0);
  constexpr uint32_t kF4 = 0x73, kSpace = 0x20;
  struct Step {
    const char* what;
    uint32_t message;
    WPARAM key;
    int32_t open, selection;
    std::vector<uint16_t> codes;
  };
  const Step steps[] = {
      {"down, closed, is the dialog's", WM_KEYDOWN, GX_VK_DOWN, 0, 0, {}},
      {"F4 opens", WM_KEYDOWN, kF4, 1, 0, {}},
      {"down", WM_KEYDOWN, GX_VK_DOWN, 1, 0, {}},
      {"down", WM_KEYDOWN, GX_VK_DOWN, 1, 0, {}},
      {"Enter takes Gamma", WM_KEYDOWN, GX_VK_RETURN, 0, 2, {GX_DLN_CHOSEN}},
      {"the space bar opens", WM_KEYDOWN, kSpace, 1, 2, {}},
      {"End goes to the extra entry", WM_KEYDOWN, GX_VK_END, 1, 2, {}},
      {"down stays on it", WM_KEYDOWN, GX_VK_DOWN, 1, 2, {}},
      {"Enter tells the extra entry", WM_KEYDOWN, GX_VK_RETURN, 0, 2, {GX_DLN_EXTRA}},
      {"Alt+Down opens", WM_SYSKEYDOWN, GX_VK_DOWN, 1, 2, {}},
      {"Home", WM_KEYDOWN, GX_VK_HOME, 1, 2, {}},
      {"Escape closes with no choice", WM_KEYDOWN, GX_VK_ESCAPE, 0, 2, {}},
      {"F4 opens", WM_KEYDOWN, kF4, 1, 2, {}},
      {"up", WM_KEYDOWN, GX_VK_UP, 1, 2, {}},
      {"Alt+Up takes Beta", WM_SYSKEYDOWN, GX_VK_UP, 0, 1, {GX_DLN_CHOSEN}},
      {"F4 opens", WM_KEYDOWN, kF4, 1, 1, {}},
      {"Tab closes", WM_KEYDOWN, GX_VK_TAB, 0, 1, {}},
  };
  SetFocus(list_);
  for (const Step& s : steps) {
    g_notes.clear();
    SendMessage(list_, s.message, s.key, 0);
    EXPECT_EQ(Info().open, s.open) << s.what;
    EXPECT_EQ(Info().selection, s.selection) << s.what;
    std::vector<uint16_t> codes;
    for (const Note& n : g_notes) codes.push_back(n.code);
    EXPECT_EQ(codes, s.codes) << s.what;
  }
  // The pointer over the first row highlights it for Enter.
  SendMessage(list_, WM_KEYDOWN, kF4, 0);
  SendMessage(list_, WM_MOUSEMOVE, 0, MAKELPARAM(30, 20 + 3));
  SendMessage(list_, WM_KEYDOWN, GX_VK_RETURN, 0);
  EXPECT_EQ(Info().selection, 0);
  // Disabled, no key opens it.
  EnableWindow(list_, 0);
  SendMessage(list_, WM_KEYDOWN, kF4, 0);
  EXPECT_EQ(Info().open, 0);
}

// A list with no room below it in its parent grows upwards in place: the
// window is raised by the list's height, the list above the caption line,
// and back in its place when closed; with no room either way it grows
// downwards.
TEST(DropListRoom, WithNoRoomBelowTheListGrowsUpwards) {
  if (!gxClassExists(u"DropListOwner")) {
    GXWNDCLASS cls{0, OwnerProc, 0, nullptr, u"DropListOwner"};
    gxRegisterClass(&cls);
  }
  ASSERT_TRUE(gxRegisterDropListClass());
  const RECT r{0, 0, 400, 300};
  HWND owner = gxCreateWindow(u"DropListOwner", u"", WS_VISIBLE, &r, HWND(), 0, nullptr, nullptr);
  const RECT at{10, 250, 140, 370};  // a 20-pixel caption line near the bottom
  HWND list = gxCreateWindow(GX_DROPLIST_CLASS, u"", WS_CHILD | WS_VISIBLE, &at, owner, 12003, nullptr, nullptr);
  ASSERT_TRUE(list);
  Entry entries[3] = {{u"Alpha", 0}, {u"Beta", 0}, {u"Gamma", 0}};
  for (Entry& e : entries) SendMessage(list, GX_DLM_ADDITEM, 0, reinterpret_cast<LPARAM>(&e));
  SendMessage(list, GX_DLM_SELECT, 2, 0);
  SendMessage(list, WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5));
  GXDROPLISTINFO info{};
  ASSERT_TRUE(gxDropListInfo(list, &info));
  ASSERT_EQ(info.open, 1);
  EXPECT_EQ(info.list.top, 20);  // the list rectangle the owner set is kept
  EXPECT_EQ(info.shown.top, 0);   // drawn at the raised window's top
  EXPECT_EQ(info.shown.bottom, 100);
  RECT shown{};
  GetWindowRect(list, &shown);
  EXPECT_EQ(shown.top, 150);
  EXPECT_EQ(shown.bottom, 270);
  // Drawn: the list's third row highlighted at the window's top, the
  // caption line at the control's own place.
  HDC dc = gxGetDIBDC(400, 300);
  ASSERT_NE(dc, nullptr);
  gxSetWindowExt(dc, GX_SCREEN_DPI, GX_SCREEN_DPI, nullptr);
  gxTestPaintInto(owner, dc);
  EXPECT_EQ(gxGetPixel(dc, 12, 150 + 2 * GX_DROPLIST_ROW_HEIGHT + 1) & 0xFFFFFF, gxGetSysColor(GX_COLOR_HIGHLIGHT));
  EXPECT_EQ(gxGetPixel(dc, 10, 250) & 0xFFFFFF, gxGetSysColor(GX_COLOR_WINDOWTEXT));
  EXPECT_EQ(gxGetPixel(dc, 12, 252) & 0xFFFFFF, gxGetSysColor(GX_COLOR_WINDOW));
  gxDeleteDC(dc);
  // A click on the first row of the raised list chooses Alpha.
  g_notes.clear();
  SendMessage(list, WM_LBUTTONDOWN, 0, MAKELPARAM(30, 3));
  ASSERT_TRUE(gxDropListInfo(list, &info));
  EXPECT_EQ(info.open, 0);
  EXPECT_EQ(info.selection, 0);
  ASSERT_EQ(g_notes.size(), 1u);
  EXPECT_EQ(g_notes[0].code, GX_DLN_CHOSEN);
  GetWindowRect(list, &shown);
  EXPECT_EQ(shown.top, 250);
  EXPECT_EQ(shown.bottom, 270);
  // Open raised, a click on the caption line closes it back in place.
  SendMessage(list, WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5));
  GetWindowRect(list, &shown);
  EXPECT_EQ(shown.top, 150);
  SendMessage(list, WM_LBUTTONDOWN, 0, MAKELPARAM(5, 100 + 5));
  ASSERT_TRUE(gxDropListInfo(list, &info));
  EXPECT_EQ(info.open, 0);
  GetWindowRect(list, &shown);
  EXPECT_EQ(shown.top, 250);
  // A list too tall for the room above as well: downwards, as the list
  // rectangle says.
  const RECT tall{0, 20, 130, 290};
  ASSERT_EQ(SendMessage(list, GX_DLM_SETLISTRECT, 0, reinterpret_cast<LPARAM>(&tall)), 1);
  SendMessage(list, WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5));
  GetWindowRect(list, &shown);
  EXPECT_EQ(shown.top, 250);
  EXPECT_EQ(shown.bottom, 250 + 290);
  DestroyWindow(owner);
}

TEST(DropListPanel, PlacesRelaysAndTracksItsLists) {
  if (!gxClassExists(u"DropListOwner")) {
    GXWNDCLASS cls{0, OwnerProc, 0, nullptr, u"DropListOwner"};
    gxRegisterClass(&cls);
  }
  const RECT r{0, 0, 400, 300};
  HWND owner = gxCreateWindow(u"DropListOwner", u"", WS_VISIBLE, &r, HWND(), 0, nullptr, nullptr);
  EXPECT_EQ(gxCreateDlg(owner, -1, nullptr), nullptr);
  GXPANELDLG* panel = gxCreateDlg(owner, 7, nullptr);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(gxSetDlgFlags(panel, 0x11), 0u);
  EXPECT_EQ(gxGetDlgFlags(panel), 0x11u);
  const RECT a{10, 200, 115, 320}, b{121, 200, 226, 320};
  GXDLGCTRL* first = gxAddDialogControl(panel, 12001, GX_DROPLIST_CLASS, 0x1000380C, &a, u"");
  GXDLGCTRL* second = gxAddDialogControl(panel, 12002, GX_DROPLIST_CLASS, 0x1000380C, &b, u"");
  ASSERT_TRUE(first && second);
  RECT at{};
  GetWindowRect(second->window, &at);
  EXPECT_EQ(at.left, 121);
  EXPECT_EQ(at.bottom, 220);  // the caption line only
  // Moved: to the new place, still the caption line; bad moves refused.
  const RECT moved{150, 150, 255, 270};
  EXPECT_TRUE(gxMoveDialogItem(panel, second, &moved));
  GetWindowRect(second->window, &at);
  EXPECT_EQ(at.left, 150);
  EXPECT_EQ(at.top, 150);
  EXPECT_EQ(at.bottom, 170);
  GXDLGCTRL stranger{99, 0, HWND(), {}};
  EXPECT_FALSE(gxMoveDialogItem(panel, &stranger, &moved));
  EXPECT_FALSE(gxMoveDialogItem(panel, second, nullptr));
  EXPECT_FALSE(gxMoveDialogItem(nullptr, second, &moved));
  // Mouse messages answer the control under the point.
  LRESULT result = 7;
  EXPECT_EQ(gxProcessDlgMessage(panel, WM_MOUSEMOVE, 0, MAKELPARAM(20, 205), &result), 12001);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(gxProcessDlgMessage(panel, WM_MOUSEMOVE, 0, MAKELPARAM(20, 230), &result), 0);
  EXPECT_EQ(gxProcessDlgMessage(panel, WM_MOUSEMOVE, 0, MAKELPARAM(-5, -5), nullptr), 0);
  EXPECT_EQ(gxProcessDlgMessage(nullptr, WM_MOUSEMOVE, 0, 0, &result), 0);
  // An open list tracks input until a press elsewhere or the loss of the
  // focus closes it.
  EXPECT_FALSE(gxDlgTracking(panel));
  SendMessage(first->window, WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5));
  EXPECT_TRUE(gxDlgTracking(panel));
  gxProcessDlgMessage(panel, WM_LBUTTONDOWN, 0, MAKELPARAM(300, 10), &result);
  EXPECT_FALSE(gxDlgTracking(panel));
  SendMessage(first->window, WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(gxProcessDlgMessage(panel, WM_KILLFOCUS, 0, 0, &result), 0);
  EXPECT_FALSE(gxDlgTracking(panel));
  // The focus goes to the first control that takes it.
  EnableWindow(first->window, 0);
  EXPECT_EQ(gxProcessDlgMessage(panel, WM_SETFOCUS, 0, 0, &result), 1);
  EXPECT_EQ(GetFocus(), second->window);
  gxUnlockDlg(panel);
  DestroyWindow(owner);
}

}  // namespace

// The combo box is the same control with texts for items: a text is copied
// when added (the caller's buffer may change after), a null text is an
// empty item, and a choice with the mouse selects and tells the owner.
TEST(ComboBox, TakesTextsAndTellsTheOwnerOfAChoice) {
  if (!gxClassExists(u"DropListOwner")) {
    GXWNDCLASS cls{0, OwnerProc, 0, nullptr, u"DropListOwner"};
    gxRegisterClass(&cls);
  }
  ASSERT_TRUE(gxRegisterComboBoxClass());
  const RECT r{0, 0, 400, 300};
  HWND owner = gxCreateWindow(u"DropListOwner", u"", WS_VISIBLE, &r, HWND(), 0, nullptr, nullptr);
  const RECT at{10, 10, 120, 132};  // a 22-pixel caption line and the list's room
  HWND combo = gxCreateWindow(GX_COMBOBOX_CLASS, u"", WS_CHILD | WS_VISIBLE, &at, owner, 119, nullptr, nullptr);
  ASSERT_TRUE(combo);
  g_notes.clear();
  char16_t buffer[16] = u"Original";
  EXPECT_EQ(SendMessage(combo, GX_DLM_ADDITEM, 0, reinterpret_cast<LPARAM>(buffer)), 0);
  std::u16string(u"Changed").copy(buffer, 8);
  buffer[7] = 0;
  EXPECT_EQ(SendMessage(combo, GX_DLM_ADDITEM, 0, reinterpret_cast<LPARAM>(u"Sepia")), 1);
  EXPECT_EQ(SendMessage(combo, GX_DLM_ADDITEM, 0, 0), 2);
  EXPECT_EQ(SendMessage(combo, GX_DLM_SELECT, 0, 0), 0);
  const struct {
    int32_t index;
    const char16_t* text;
  } items[] = {{0, u"Original"}, {1, u"Sepia"}, {2, u""}};
  for (const auto& item : items) {
    char16_t text[16] = {};
    gxDropListItemText(combo, item.index, text, 16);
    EXPECT_EQ(std::u16string(text), item.text) << item.index;
  }
  // Opened by a click on its line, the second row chosen.
  SendMessage(combo, WM_LBUTTONDOWN, 1, MAKELPARAM(20, 11));
  GXDROPLISTINFO info{};
  ASSERT_TRUE(gxDropListInfo(combo, &info));
  ASSERT_TRUE(info.open);
  EXPECT_EQ(info.captionHeight, 22);
  SendMessage(combo, WM_LBUTTONDOWN, 1, MAKELPARAM(20, 22 + GX_DROPLIST_ROW_HEIGHT + 8));
  EXPECT_EQ(SendMessage(combo, GX_DLM_GETSEL, 0, 0), 1);
  ASSERT_EQ(g_notes.size(), 1u);
  EXPECT_EQ(g_notes[0].id, 119);
  EXPECT_EQ(g_notes[0].code, GX_DLN_CHOSEN);
  // Emptied, it has nothing selected.
  SendMessage(combo, GX_DLM_RESET, 0, 0);
  EXPECT_EQ(SendMessage(combo, GX_DLM_GETSEL, 0, 0), -1);
  ASSERT_TRUE(gxDropListInfo(combo, &info));
  EXPECT_EQ(info.count, 0);
  DestroyWindow(owner);
}

// The left panel of a document window: the tab host at the panel's place
// with the frame's procedure and logo, one tab per panel kind from the
// panel lists (at most nine, kinds without a caption skipped), the open
// states from the settings, tab heights from the lists and from the pages,
// themes, right clicks handed to the board and the board told of tabs
// opened and closed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doc/layoutset.h"
#include "frame/appframe.h"
#include "frame/apppages.h"
#include "frametest.h"
#include "gxwin/gxres.h"
#include "gxwin/mditabs.h"
#include "gxwin/paneldlg.h"
#include "gxwin/webbrowser.h"
#include "windows/board.h"
#include "windows/docwin.h"
#include "windows/shell.h"

namespace {

const bool kResources = (UseDesignerResources(), true);

struct Msg {
  uint32_t message;
  WPARAM wParam;
  LPARAM lParam;
};
std::vector<Msg> g_board;

LRESULT BoardProc(HWND w, uint32_t m, WPARAM wp, LPARAM lp) {
  if (m == WM_COMMAND || m == WM_RBUTTONDOWN || m == WM_RBUTTONUP || m == WIN_MSG_RELAYOUT ||
      m == GXMDI_TABOPENED)
    g_board.push_back(Msg{m, wp, lp});
  return DefWindowProc(w, m, wp, lp);
}

class LeftPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    UseDesignerResources();
    gxRegisterWebBrowserClass();
    GXWNDCLASS cls{0, BoardProc, 0, nullptr, u"LeftPanelTestBoard"};
    gxRegisterClass(&cls);
    RECT r{0, 0, 800, 600};
    board_ = gxCreateWindow(u"LeftPanelTestBoard", u"", 0, &r, HWND(), 0, nullptr, nullptr);
    window_.boardWindow = board_;
    window_.layoutSet = &set_;
    g_board.clear();
  }
  void TearDown() override {
    appFreePanelDialog(&window_);
    DestroyWindow(board_);
    UseDesignerResources();
  }
  int32_t Relayouts() const {
    int32_t n = 0;
    for (const Msg& m : g_board) n += m.message == WIN_MSG_RELAYOUT;
    return n;
  }
  GXMDITABINFO Tab(int32_t position) {
    GXMDITABINFO info{};
    EXPECT_TRUE(gxMdiTabInfo(window_.tabHost, position, &info));
    return info;
  }

  HWND board_;
  LAYOUTSETSTR set_{};
  DOCWINSTR window_{};
};

TEST_F(LeftPanel, TabHostAtThePanelPlace) {
  ASSERT_EQ(1, appCreateLeftPanel(&window_));
  HWND host = window_.tabHost;
  ASSERT_TRUE(IsWindow(host));
  EXPECT_EQ(board_, GetParent(host));
  EXPECT_EQ(3844, gxGetWindowId(host));
  char16_t cls[32];
  GetClassName(host, cls, 32);
  EXPECT_EQ(std::u16string(u"BCMDICLIENT"), cls);
  // The board's client rectangle less the main and panel margins, the
  // panel's width wide; the design panel's band at the bottom of that
  // column.
  RECT client{}, margins{};
  winGetBoardClientRect(board_, &client);
  winGetThemeMargins(board_, WIN_PART_PANEL, &margins);
  int32_t width = 0;
  winGetPanelWidth(board_, &width);
  RECT place{};
  GetWindowRect(host, &place);
  EXPECT_EQ(client.left + margins.left, place.left);
  EXPECT_EQ(client.top + margins.top, place.top);
  EXPECT_EQ(width, place.right - place.left);
  ASSERT_NE(window_.designPanelData, nullptr);
  EXPECT_EQ(client.bottom - margins.bottom - appDesignPanelHeight(), place.bottom);
  RECT last{};
  GetWindowRect(gxGetDlgCtrl(window_.designPanelData, 242)->window, &last);
  EXPECT_EQ(client.bottom - margins.bottom, last.bottom);
  EXPECT_EQ(margins.left + margins.right + width, window_.panelWidth);
  // A new width makes the board lay itself out once; the same width again
  // only repaints the panel's strip.
  EXPECT_EQ(1, Relayouts());
  appCreateLeftPanel(&window_);
  EXPECT_EQ(1, Relayouts());
  EXPECT_EQ(host, window_.tabHost);
  // The logo opens the home link through command 4013.
  uint32_t command = 0;
  intptr_t theme = 0;
  ASSERT_TRUE(gxMdiLogoInfo(host, nullptr, &theme, &command));
  EXPECT_EQ(4013u, command);
  EXPECT_EQ(winThemeControl(27), theme);
  // Moved by the board, the host follows the panel's place.
  MoveWindow(board_, 0, 0, 1000, 900, 1);
  appLayoutPanelHost(&window_);
  GetWindowRect(host, &place);
  winGetBoardClientRect(board_, &client);
  EXPECT_EQ(client.bottom - margins.bottom - appDesignPanelHeight(), place.bottom);
  GetWindowRect(gxGetDlgCtrl(window_.designPanelData, 242)->window, &last);
  EXPECT_EQ(client.bottom - margins.bottom, last.bottom);
}

TEST_F(LeftPanel, OneTabPerKindFromTheLists) {
  ASSERT_EQ(1, appCreateLeftPanel(&window_));
  struct Row {
    const char16_t* caption;
    bool open;  // without settings only the actions tab is open
    int32_t height;
    int32_t part;
  };
  const Row rows[] = {
      {u"Actions", true, 160, 15},   {u"Backgrounds", false, 200, 16}, {u"Clip Art", false, 200, 17},
      {u"Text", false, 180, 20},     {u"Playlist", false, 180, 19},    {u"Merge", false, 180, 18},
      {u"Tickets", false, 160, 21},
  };
  ASSERT_EQ(7, gxMdiTabCount(window_.tabHost));
  for (int32_t i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    const GXMDITABINFO t = Tab(i);
    EXPECT_EQ(std::u16string(rows[i].caption), t.caption);
    EXPECT_EQ(rows[i].open, t.open != 0);
    EXPECT_EQ(rows[i].height, t.height);
    EXPECT_EQ(winThemeControl(rows[i].part), t.theme);
    EXPECT_EQ(window_.tabWindows[i], t.content);
    EXPECT_EQ(3845 + i, gxGetWindowId(t.content));
    char16_t cls[32];
    GetClassName(t.content, cls, 32);
    EXPECT_EQ(std::u16string(u"BCWebBrowserClass"), cls);
    // The open tab's browser shows the kind's panel page; a closed tab's
    // gets it when the tab is first opened, and the tab takes its height.
    EXPECT_EQ(rows[i].open, !gxWebElements(t.content, "body").empty());
    if (rows[i].open) continue;
    appPanelTabShown(&window_, i);
    EXPECT_FALSE(gxWebElements(t.content, "body").empty());
    const int32_t page = static_cast<int32_t>(SendMessage(t.content, GXWB_PAGEHEIGHT, 0, 0));
    ASSERT_GT(page, 0);
    EXPECT_EQ(page, Tab(i).height);
  }
  EXPECT_FALSE(window_.tabWindows[7]);
  EXPECT_FALSE(window_.tabWindows[8]);
  // A second pass creates nothing new.
  appCreateLeftPanel(&window_);
  EXPECT_EQ(7, gxMdiTabCount(window_.tabHost));
}

TEST_F(LeftPanel, OpenStatesFromTheSettings) {
  ASSERT_TRUE(gxCfgOpen(u"LeftPanelTest"));
  gxWriteCfgInt(appPanelTabSection(0).c_str(), u"Open", 0);
  gxWriteCfgInt(appPanelTabSection(3).c_str(), u"Open", 1);
  appCreateLeftPanel(&window_);
  for (int32_t i = 0; i < 7; ++i) EXPECT_EQ(i == 3, Tab(i).open != 0) << i;
  gxCfgClose(0);
}

// Lists of a resource module of the test's own.
const uint16_t kTwelveKinds[] = {0, 1, 2, 3, 4, 5, 6, 9, 0, 1, 2, 3};
const uint16_t kHeights[] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
const char16_t* const kCaptions[] = {u"K0", u"K1", u"", u"K3", u"K4", u"K5", u"K6", u"K7", u"K8", u"K9"};
const GXRESENTRY kEntries[] = {
    {GXRES_LIST, 1023, 10, kCaptions},
    {GXRES_WORDS, 1030, 10, kHeights},
    {GXRES_WORDS, 1040, 12, kTwelveKinds},
};
const GXRESTABLE kTwelve = {"leftpaneltwelve", 3, kEntries};
const GXRESENTRY kNoCaptionEntries[] = {
    {GXRES_WORDS, 1030, 10, kHeights},
    {GXRES_WORDS, 1040, 12, kTwelveKinds},
};
const GXRESTABLE kNoCaptions = {"leftpanelnocaptions", 2, kNoCaptionEntries};

TEST_F(LeftPanel, AtMostNineTabsAndKindsWithoutCaptionSkipped) {
  gxSetAppRes(gxRegisterResources(&kTwelve));
  ASSERT_EQ(1, appCreateLeftPanel(&window_));
  // Positions 0-8 of the twelve: kind 2 has an empty caption and leaves
  // position 2 empty; kind 9 has no theme part and keeps the one before.
  struct Row {
    int32_t position;
    const char16_t* caption;  // null: position left empty
    int32_t height;
    int32_t part;
  };
  const Row rows[] = {
      {0, u"K0", 10, 15}, {1, u"K1", 20, 16}, {2, nullptr, 0, 0},  {3, u"K3", 40, 20}, {4, u"K4", 50, 19},
      {5, u"K5", 60, 18}, {6, u"K6", 70, 21}, {7, u"K9", 100, 21}, {8, u"K0", 10, 15},
  };
  EXPECT_EQ(8, gxMdiTabCount(window_.tabHost));
  int32_t index = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.position);
    if (!row.caption) {
      EXPECT_FALSE(window_.tabWindows[row.position]);
      continue;
    }
    const GXMDITABINFO t = Tab(index++);
    EXPECT_EQ(window_.tabWindows[row.position], t.content);
    EXPECT_EQ(std::u16string(row.caption), t.caption);
    EXPECT_EQ(row.height, t.height);
    EXPECT_EQ(winThemeControl(row.part), t.theme);
    EXPECT_EQ(3845 + row.position, gxGetWindowId(t.content));
  }
  // Opened, the kind without a part of its own shows the page of the part
  // it kept: the tickets page, as position 6 does.
  appPanelTabShown(&window_, 6);
  appPanelTabShown(&window_, 7);
  const std::string tickets = gxWebDumpPage(window_.tabWindows[6]);
  EXPECT_FALSE(tickets.empty());
  EXPECT_EQ(tickets, gxWebDumpPage(window_.tabWindows[7]));
}

TEST_F(LeftPanel, WithoutCaptionsOnlyTheHost) {
  gxSetAppRes(gxRegisterResources(&kNoCaptions));
  ASSERT_EQ(1, appCreateLeftPanel(&window_));
  EXPECT_TRUE(IsWindow(window_.tabHost));
  EXPECT_EQ(0, gxMdiTabCount(window_.tabHost));
  for (HWND t : window_.tabWindows) EXPECT_FALSE(t);
}

TEST_F(LeftPanel, WithoutALayoutSetNothing) {
  window_.layoutSet = nullptr;
  EXPECT_EQ(1, appCreateLeftPanel(&window_));
  EXPECT_FALSE(window_.tabHost);
  EXPECT_EQ(0, Relayouts());
}

TEST_F(LeftPanel, PageNotificationsFitTheTab) {
  appCreateLeftPanel(&window_);
  HWND actions = window_.tabWindows[0];
  const int32_t pageHeight = static_cast<int32_t>(SendMessage(actions, GXWB_PAGEHEIGHT, 0, 0));
  ASSERT_GT(pageHeight, 0);
  ASSERT_NE(pageHeight, Tab(0).height);
  struct Case {
    int32_t code;
    bool fits;
  };
  // 103 and 107 fit the tab to its page; 105 and other codes leave it.
  const Case cases[] = {{105, false}, {101, false}, {103, true}, {107, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const int32_t before = 77;
    appSetPanelTabHeight(&window_, actions, before, before);
    appPanelTabCommand(&window_, 0, c.code);
    EXPECT_EQ(c.fits ? pageHeight : before, Tab(0).height);
  }
  // A page that reports no height keeps the tab's size.
  const char kNoHeight[] = "<html><body><p>x</p></body></html>";
  ASSERT_TRUE(gxWebLoadPage(actions, kNoHeight, sizeof kNoHeight - 1));
  appSetPanelTabHeight(&window_, actions, 66, 66);
  appPanelTabCommand(&window_, 0, 103);
  EXPECT_EQ(66, Tab(0).height);
  // Positions without a tab and outside 0-8 are ignored.
  appPanelTabCommand(&window_, 8, 103);
  appPanelTabCommand(&window_, 9, 103);
  appPanelTabCommand(&window_, -1, 103);
  EXPECT_EQ(0, appSetPanelTabHeight(&window_, HWND(), 1, 1));
}

TEST_F(LeftPanel, RightClicksReachTheBoardAtTheSamePoint) {
  appCreateLeftPanel(&window_);
  HWND host = window_.tabHost;
  RECT place{};
  GetWindowRect(host, &place);
  g_board.clear();
  for (uint32_t message : {static_cast<uint32_t>(WM_RBUTTONDOWN), static_cast<uint32_t>(WM_RBUTTONUP)}) {
    EXPECT_EQ(0, SendMessage(host, message, 2, MAKELPARAM(5, 400)));
  }
  ASSERT_EQ(2u, g_board.size());
  for (const Msg& m : g_board) {
    EXPECT_EQ(2u, m.wParam);
    EXPECT_EQ(place.left + 5, static_cast<int16_t>(LOWORD(m.lParam)));
    EXPECT_EQ(place.top + 400, static_cast<int16_t>(HIWORD(m.lParam)));
  }
  EXPECT_EQ(static_cast<uint32_t>(WM_RBUTTONDOWN), g_board[0].message);
  // Every other message still reaches the host's own procedure.
  const int32_t pair[2] = {90, 90};
  EXPECT_EQ(1, SendMessage(host, GXMDI_SETTABHEIGHT, static_cast<WPARAM>(Tab(1).frame.id),
                           reinterpret_cast<LPARAM>(pair)));
}

TEST_F(LeftPanel, BoardToldOfTabsAndLogo) {
  appCreateLeftPanel(&window_);
  HWND host = window_.tabHost;
  g_board.clear();
  // A click on the caption of the closed backgrounds tab opens it.
  const GXMDITABINFO t = Tab(1);
  SendMessage(host, WM_LBUTTONDOWN, 0, MAKELPARAM(20, t.frameRect.top + 3));
  ASSERT_FALSE(g_board.empty());
  EXPECT_EQ(static_cast<uint32_t>(GXMDI_TABOPENED), g_board.back().message);
  EXPECT_EQ(MAKEWPARAM(1, 3846), g_board.back().wParam);
  // The logo's click arrives as command 4013.
  RECT logo{};
  ASSERT_TRUE(gxMdiLogoInfo(host, &logo, nullptr, nullptr));
  g_board.clear();
  SendMessage(host, WM_LBUTTONDOWN, 0, MAKELPARAM(10, logo.top + 1));
  ASSERT_EQ(1u, g_board.size());
  EXPECT_EQ(static_cast<uint32_t>(WM_COMMAND), g_board[0].message);
  EXPECT_EQ(4013u, LOWORD(g_board[0].wParam));
  // A page's notification reaches the board as the tab's command.
  g_board.clear();
  SendMessage(t.frame, WM_COMMAND, MAKEWPARAM(3846, 103), 0);
  ASSERT_EQ(1u, g_board.size());
  EXPECT_EQ(MAKEWPARAM(3846, 103), g_board[0].wParam);
}

// Every document window's tabs hold pages of their own: the states one
// window writes into its page never show in another window's, whether that
// window was opened before or after.
TEST_F(LeftPanel, EachWindowsTabsKeepTheirOwnPage) {
  ASSERT_EQ(1, appCreateLeftPanel(&window_));
  RECT r{0, 0, 800, 600};
  HWND boards[2];
  DOCWINSTR others[2]{};
  for (int32_t i = 0; i < 2; ++i) {
    boards[i] = gxCreateWindow(u"LeftPanelTestBoard", u"", 0, &r, HWND(), 0, nullptr, nullptr);
    others[i].boardWindow = boards[i];
    others[i].layoutSet = &set_;
  }
  ASSERT_EQ(1, appCreateLeftPanel(&others[0]));
  HWND mine = window_.tabWindows[0], before = others[0].tabWindows[0];
  const std::string fresh = gxWebDumpPage(before);
  ASSERT_FALSE(fresh.empty());
  ASSERT_EQ(fresh, gxWebDumpPage(mine));
  std::vector<GXWEBNODE*> body = gxWebElements(mine, "body");
  ASSERT_FALSE(body.empty());
  ASSERT_TRUE(gxWebSetAttribute(body[0], "data-marked", u"this window only"));
  ASSERT_EQ(1, appCreateLeftPanel(&others[1]));
  HWND after = others[1].tabWindows[0];
  EXPECT_NE(std::string::npos, gxWebDumpPage(mine).find("this window only"));
  EXPECT_EQ(fresh, gxWebDumpPage(before));
  EXPECT_EQ(fresh, gxWebDumpPage(after));
  for (int32_t i = 0; i < 2; ++i) {
    appFreePanelDialog(&others[i]);
    DestroyWindow(boards[i]);
  }
}

// A theme's page handed a new text shows the new page in the controls
// given the theme from then on; controls given it before keep theirs, and a
// text the control refuses leaves a control's page as it was.
TEST(ThemePage, ControlsTakeTheTextTheThemeHasWhenHandedIt) {
  UseDesignerResources();
  gxRegisterWebBrowserClass();
  constexpr intptr_t kTheme = 0x7e57;
  const char kOne[] = "<html><body height=\"11\"><p>one</p></body></html>";
  const char kTwo[] = "<html><body height=\"22\"><p>two</p></body></html>";
  // A zero byte inside the text: the control refuses it.
  const std::string broken("<html><body>\0</body></html>", 27);
  RECT r{0, 0, 100, 100};
  auto control = [&] { return gxCreateWindow(u"BCWebBrowserClass", u"", 0, &r, HWND(), 0, nullptr, nullptr); };
  struct Step {
    const std::string* text;  // the theme's new text (null: forgotten)
    LRESULT loaded;
    int32_t height;    // the new control's page height afterwards
  };
  const std::string one = kOne, two = kTwo;
  const Step steps[] = {
      {&one, 1, 11}, {&one, 1, 11}, {&two, 1, 22}, {&broken, 0, 0}, {&one, 1, 11}, {nullptr, 0, 0},
  };
  std::vector<HWND> made;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.text ? *s.text : "(none)");
    gxWebSetThemePage(kTheme, s.text ? s.text->data() : nullptr, s.text ? s.text->size() : 0);
    HWND c = control();
    made.push_back(c);
    EXPECT_EQ(s.loaded, SendMessage(c, GXWB_SETTHEME, 0, kTheme));
    EXPECT_EQ(s.height, SendMessage(c, GXWB_PAGEHEIGHT, 0, 0));
    // The first control keeps the page it was given.
    EXPECT_EQ(11, SendMessage(made[0], GXWB_PAGEHEIGHT, 0, 0));
  }
  // A refused text leaves an existing page in place.
  gxWebSetThemePage(kTheme, broken.data(), broken.size());
  EXPECT_EQ(0, SendMessage(made[2], GXWB_SETTHEME, 0, kTheme));
  EXPECT_EQ(22, SendMessage(made[2], GXWB_PAGEHEIGHT, 0, 0));
  gxWebSetThemePage(kTheme, nullptr, 0);
  for (HWND c : made) DestroyWindow(c);
}

}  // namespace

// Pop-up menus tracked as the user works them: the keys and the mouse that
// were waiting when the menu opened walk it, the owner sets its state and
// hears its selections, the command comes back (or to the owner), and the
// menu stands where its flags and the rectangle it keeps clear put it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gxwin/frameui.h"
#include "gxwin/gdi.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "gxwin/keys.h"
#include "gxwin/menubar.h"
#include "gxwin/menustate.h"

namespace {

// Cut 455, Copy 456 (with its keys), a separator, More (Alpha 700, Beta
// 701), Front 464 (greyed by the owner), Send To Back 465 (checked by the
// owner).
const GXRESMENUITEM kMenu[] = {
    {GXRES_MENU_POPUP, 0, u"Context"},
    {GXRES_MENU_ITEM, 455, u"Cu&t"},
    {GXRES_MENU_ITEM, 456, u"&Copy\tCtrl+C"},
    {GXRES_MENU_SEPARATOR, 0, u""},
    {GXRES_MENU_POPUP, 0, u"&More"},
    {GXRES_MENU_ITEM, 700, u"&Alpha"},
    {GXRES_MENU_ITEM, 701, u"&Beta"},
    {GXRES_MENU_POPUP_END, 0, u""},
    {GXRES_MENU_ITEM, 464, u"&Front"},
    {GXRES_MENU_ITEM, 465, u"Send To &Back"},
    {GXRES_MENU_POPUP_END, 0, u""},
};
const GXRESENTRY kEntries[] = {{GXRES_MENU, 1, sizeof kMenu / sizeof kMenu[0], kMenu}};
const GXRESTABLE kTable = {"menupopuptest", 1, kEntries};

// What the owner heard, and what a test wants done as a selection arrives
// (the menu is open then).
struct Heard {
  std::vector<std::string> log;
  std::vector<uint32_t> commands;
  int32_t selections = 0;
  std::function<void(int32_t selection)> onSelect;
} g_heard;

LRESULT OwnerProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITMENUPOPUP: {
      auto* menu = reinterpret_cast<GXMENUOBJ*>(wParam);
      g_heard.log.push_back("init " + std::to_string(lParam));
      EnableMenuItem(menu, 464, MF_BYCOMMAND | MF_GRAYED);
      CheckMenuItem(menu, 465, MF_BYCOMMAND | MF_CHECKED);
      return 0;
    }
    case WM_MENUSELECT:
      if (HIWORD(wParam) == 0xFFFF) {
        g_heard.log.push_back("closed");
      } else {
        g_heard.log.push_back("select " + std::to_string(LOWORD(wParam)) +
                              ((HIWORD(wParam) & MF_POPUP) ? " popup" : "") +
                              ((HIWORD(wParam) & MF_GRAYED) ? " greyed" : ""));
        if (g_heard.onSelect) g_heard.onSelect(g_heard.selections);
        ++g_heard.selections;
      }
      return 0;
    case WM_COMMAND:
      g_heard.commands.push_back(LOWORD(wParam));
      return 0;
    case WM_LBUTTONDOWN:
      g_heard.log.push_back("owner pressed");
      return 0;
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}

class MenuPopup : public ::testing::Test {
 protected:
  void SetUp() override {
    GXWNDCLASS cls{0, OwnerProc, 0, nullptr, u"MenuPopupTestOwner"};
    if (!gxClassExists(cls.className)) gxRegisterClass(&cls);
    const RECT r{0, 0, 400, 300};
    owner_ = gxCreateWindow(cls.className, u"", WS_VISIBLE, &r, HWND(), 0, nullptr, nullptr);
    gxTestMenuFace(GX_TEST_FACE);
    menus_ = gxLoadMenu(gxRegisterResources(&kTable), 1);
    ASSERT_NE(menus_, nullptr);
    menu_ = GetSubMenu(menus_, 0);
    g_heard = Heard();
  }
  void TearDown() override {
    g_heard = Heard();
    gxPump();
    gxTestMenuFace(nullptr);
    DestroyMenu(menus_);
    DestroyWindow(owner_);
  }
  // Keys waiting for the menu, as the user pressed them while it opened.
  void Keys(const std::vector<uint32_t>& keys) {
    for (uint32_t k : keys) PostMessage(owner_, WM_KEYDOWN, k, 0);
  }
  HWND owner_;
  GXMENUOBJ* menus_ = nullptr;
  GXMENUOBJ* menu_ = nullptr;
};

constexpr uint32_t kDown = GX_VK_DOWN, kUp = GX_VK_UP, kRight = GX_VK_RIGHT, kEnter = GX_VK_RETURN,
                   kEscape = GX_VK_ESCAPE;

// Rows of the menu in the test face (7 pixels a character): Cut 2-22, Copy
// 22-42, the separator 42-49, More 49-69, Front 69-89, Send To Back 89-109.
constexpr int32_t kCopyY = 32, kBackY = 99;

TEST_F(MenuPopup, WalkedByTheKeysAndTheMouse) {
  struct Click {
    uint32_t down, up;
    int32_t y;
  };
  struct Case {
    const char* how;
    std::vector<uint32_t> keys;
    std::vector<Click> clicks;  // on the innermost menu, at its first selection
    uint32_t flags;
    uint32_t answer;
  } cases[] = {
      {"Down selects the first item, Enter takes it", {kDown, kEnter}, {}, GX_POPUP_RETURNCMD, 455},
      {"the arrows pass the separator", {kDown, kDown, kDown, kUp, kEnter}, {}, GX_POPUP_RETURNCMD, 456},
      {"Up from nothing goes to the last item", {kUp, kEnter}, {}, GX_POPUP_RETURNCMD, 465},
      {"Right opens the sub-menu on its first item", {kDown, kDown, kDown, kRight, kDown, kEnter}, {},
       GX_POPUP_RETURNCMD, 701},
      {"letters: M opens More, B there takes Beta", {'M', 'B'}, {}, GX_POPUP_RETURNCMD, 701},
      {"B on the menu itself is Send To Back", {'B'}, {}, GX_POPUP_RETURNCMD, 465},
      {"Escape leaves the sub-menu only", {kDown, kDown, kDown, kRight, kEscape, kUp, kEnter}, {},
       GX_POPUP_RETURNCMD, 456},
      {"a greyed item is not taken; nothing more comes", {'F', kEnter}, {}, GX_POPUP_RETURNCMD, 0},
      {"Escape closes it", {kDown, kEscape, kEnter}, {}, GX_POPUP_RETURNCMD, 0},
      {"Alt closes it", {kDown, 0x12, kEnter}, {}, GX_POPUP_RETURNCMD, 0},
      {"a click on Copy", {kDown}, {{WM_LBUTTONDOWN, WM_LBUTTONUP, kCopyY}}, GX_POPUP_RETURNCMD, 456},
      {"the right button with right-button tracking",
       {kDown},
       {{WM_RBUTTONDOWN, WM_RBUTTONUP, kBackY}},
       GX_POPUP_RETURNCMD | GX_POPUP_RIGHTBUTTON,
       465},
      {"the right button without it takes nothing", {kDown}, {{WM_RBUTTONDOWN, WM_RBUTTONUP, kBackY}},
       GX_POPUP_RETURNCMD, 0},
      {"a click on the separator takes nothing", {kDown}, {{WM_LBUTTONDOWN, WM_LBUTTONUP, 45}}, GX_POPUP_RETURNCMD,
       0},
      {"without the answer flag the owner gets the command", {kDown, kDown, kEnter}, {}, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    g_heard = Heard();
    g_heard.onSelect = [&](int32_t selection) {
      if (selection != 0) return;
      const HWND drop = gxTestMenuBar().drop;
      for (const Click& k : c.clicks) {
        const LPARAM at = MAKELPARAM(30, static_cast<uint16_t>(k.y));
        PostMessage(drop, k.down, 0, at);
        PostMessage(drop, k.up, 0, at);
      }
    };
    Keys(c.keys);
    EXPECT_EQ(gxPopupMenu(menu_, 100, 200, owner_, c.flags), c.answer);
    EXPECT_EQ(gxTestMenuBar().depth, 0) << "every menu closed";
    gxPump();
    const std::vector<uint32_t> posted = c.flags & GX_POPUP_RETURNCMD ? std::vector<uint32_t>{}
                                                                       : std::vector<uint32_t>{456};
    EXPECT_EQ(g_heard.commands, posted);
    ASSERT_FALSE(g_heard.log.empty());
    EXPECT_EQ(g_heard.log.front(), "init 0");
    EXPECT_EQ(g_heard.log.back(), "closed");
  }
}

// What the owner hears on the way: each menu's state asked for as it
// opens (the sub-menu with its position), each selection with its state,
// the close; a press outside closes the menu and reaches no window.
TEST_F(MenuPopup, TheOwnerHearsTheMenuAndAPressOutsideCloses) {
  Keys({kDown, kDown, kDown, kRight, kEscape, kDown, kDown});
  PostMessage(owner_, WM_LBUTTONDOWN, 0, 0);
  Keys({kEnter});
  EXPECT_EQ(gxPopupMenu(menu_, 100, 200, owner_, GX_POPUP_RETURNCMD), 0u);
  EXPECT_EQ(g_heard.log, (std::vector<std::string>{"init 0", "select 455", "select 456", "select 3 popup",
                                                   "init 3", "select 700", "select 464 greyed", "select 465",
                                                   "closed"}));
  gxPump();
  EXPECT_TRUE(g_heard.commands.empty()) << "the Enter after the press reached no menu";
}

// Headless with nothing waiting no menu shows and nothing is chosen; a
// queued choice answers as before, without a menu.
TEST_F(MenuPopup, HeadlessWithoutInputNothingShows) {
  EXPECT_EQ(gxPopupMenu(menu_, 100, 200, owner_, GX_POPUP_RETURNCMD), 0u);
  EXPECT_EQ(g_heard.log, std::vector<std::string>{"init 0"});
  gxChoosePopupCommand(456);
  Keys({kDown, kEnter});
  EXPECT_EQ(gxPopupMenu(menu_, 100, 200, owner_, GX_POPUP_RETURNCMD), 456u);
  EXPECT_EQ(g_heard.selections, 0) << "no menu was shown";
  gxPump();  // the keys left reach the owner's window as keys
}

// Where the menu stands (194 x 111 in the test face) on the 1280 x 1024
// screen.
TEST_F(MenuPopup, PlacedByItsFlagsOnTheScreenAndClearOfTheRectangle) {
  constexpr uint32_t kRightAlign = 0x8, kVertical = 0x40;
  struct Case {
    const char* how;
    int32_t x, y;
    uint32_t flags;
    RECT exclude;
    RECT want;
  } cases[] = {
      {"its corner at the point", 100, 200, 0, {}, {100, 200, 294, 311}},
      {"its right edge at the point", 300, 200, kRightAlign, {}, {106, 200, 300, 311}},
      {"turned where it would leave the screen", 1200, 1000, 0, {}, {1006, 889, 1200, 1000}},
      {"below a button, right-aligned with it", 400, 300, kRightAlign, {380, 280, 400, 300}, {206, 300, 400, 411}},
      {"pushed off the screen's edge onto the item, then beside it", 50, 100, kRightAlign, {50, 100, 74, 124},
       {74, 100, 268, 211}},
      {"vertical: above the item when below does not fit", 500, 1000, kVertical, {500, 980, 520, 1000},
       {500, 869, 694, 980}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    g_heard = Heard();
    RECT placed{};
    g_heard.onSelect = [&](int32_t) { GetWindowRect(gxTestMenuBar().drop, &placed); };
    Keys({kDown, kEscape});
    RECT exclude = c.exclude;
    const bool any = exclude.right > exclude.left;
    EXPECT_EQ(gxPopupMenuExt(owner_, c.x, c.y, any ? &exclude : nullptr, menus_, c.flags | GX_POPUP_RETURNCMD, 0),
              0u);
    EXPECT_EQ(placed.left, c.want.left);
    EXPECT_EQ(placed.top, c.want.top);
    EXPECT_EQ(placed.right, c.want.right);
    EXPECT_EQ(placed.bottom, c.want.bottom);
  }
}

COLORREF Sys(int32_t n) { return gxGetSysColor(n); }

// The menu as painted while Copy is selected, against where its layout
// puts each thing: the test face advances 7 pixels a character and rises
// 10 above its baseline, a row's text 3 below its top. The texts start at
// 2 + 22 = 24; the widest, "Send To Back", is 84 wide, so the keys stand at
// 24 + 84 + 24 = 132 and the menu is 132 + 42 + 18 + 2 = 194 wide.
TEST_F(MenuPopup, DrawnAsTheDropDownsAre) {
  HDC dc = gxGetDIBDC(194, 111);
  ASSERT_NE(dc, nullptr);
  g_heard.onSelect = [&](int32_t selection) {
    if (selection == 1) gxTestPaintInto(gxTestMenuBar().drop, dc);
  };
  Keys({kDown, kDown, kEscape});
  gxPopupMenu(menu_, 100, 200, owner_, GX_POPUP_RETURNCMD);
  const auto ink = [](int32_t rowTop) { return rowTop + 3 + 10 - 3; };
  struct Point {
    const char* what;
    int32_t x, y;
    int32_t colour;
  } points[] = {
      {"the frame", 0, 0, GX_COLOR_GRAYTEXT},
      {"the face", 1, 1, GX_COLOR_BTNFACE},
      {"Cut's ink", 24 + 3, ink(2), GX_COLOR_WINDOWTEXT},
      {"Cut's t underlined", 24 + 2 * 7 + 3, 2 + 3 + 10 + 1, GX_COLOR_WINDOWTEXT},
      {"Copy selected", 3, 23, GX_COLOR_HIGHLIGHT},
      {"Copy's ink", 24 + 3, ink(22), GX_COLOR_HIGHLIGHTTEXT},
      {"Copy's keys", 132 + 3, ink(22), GX_COLOR_HIGHLIGHTTEXT},
      {"the separator's line", 40, 45, GX_COLOR_GRAYTEXT},
      {"above the separator's line", 40, 44, GX_COLOR_BTNFACE},
      {"More's arrow", 192 - 18 + 7, 59, GX_COLOR_WINDOWTEXT},
      {"More has no keys", 132 + 3, ink(49), GX_COLOR_BTNFACE},
      {"Front greyed", 24 + 3, ink(69), GX_COLOR_GRAYTEXT},
      {"Send To Back checked", 2 + 7, 99 - 1, GX_COLOR_WINDOWTEXT},
      {"Front not checked", 2 + 7, 79 - 1, GX_COLOR_BTNFACE},
  };
  for (const Point& p : points) EXPECT_EQ(gxGetPixel(dc, p.x, p.y), Sys(p.colour)) << p.what;
  gxDeleteDC(dc);
}

}  // namespace

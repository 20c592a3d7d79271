// The frame's menu bar: drawn along the top of the frame, its menus opened
// by the mouse and the keyboard, each menu's state set by the frame's
// WM_INITMENUPOPUP before it shows, a command chosen reaching the frame as
// WM_COMMAND, and the Window menu listing the MDI area's children.
#include <gtest/gtest.h>

#include "gxwin/icon.h"

#include <string>
#include <vector>

#include "gxwin/frameui.h"
#include "gxwin/gdi.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "gxwin/keys.h"
#include "gxwin/mdiframe.h"
#include "gxwin/menubar.h"
#include "gxwin/menustate.h"

namespace {

// File (New 353 with its keys, a separator, Recent (One 357), Exit 216),
// Edit (Undo 500, Copy 501), Window (Cascade 600, Close All 365).
const GXRESMENUITEM kMenu[] = {
    {GXRES_MENU_POPUP, 0, u"&File"},   {GXRES_MENU_ITEM, 353, u"&New\tCtrl+N"}, {GXRES_MENU_SEPARATOR, 0, u""},
    {GXRES_MENU_POPUP, 0, u"&Recent"}, {GXRES_MENU_ITEM, 357, u"&One"},         {GXRES_MENU_POPUP_END, 0, u""},
    {GXRES_MENU_ITEM, 216, u"E&xit"},  {GXRES_MENU_POPUP_END, 0, u""},          {GXRES_MENU_POPUP, 0, u"&Edit"},
    {GXRES_MENU_ITEM, 500, u"&Undo"},  {GXRES_MENU_ITEM, 501, u"&Copy"},        {GXRES_MENU_POPUP_END, 0, u""},
    {GXRES_MENU_POPUP, 0, u"&Window"}, {GXRES_MENU_ITEM, 600, u"&Cascade"},     {GXRES_MENU_ITEM, 365, u"Close &All"},
    {GXRES_MENU_POPUP_END, 0, u""},
};
const GXRESENTRY kEntries[] = {{GXRES_MENU, 1, sizeof kMenu / sizeof kMenu[0], kMenu}};
const GXRESTABLE kTable = {"menubartest", 1, kEntries};

std::vector<std::string> g_log;
// The frame's command state: New checked, Exit greyed, Undo greyed while
// `g_nothingToUndo`.
bool g_nothingToUndo = true;

LRESULT FrameProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) {
    g_log.push_back("command " + std::to_string(LOWORD(wParam)));
  }
  if (message == WM_INITMENUPOPUP) {
    auto* menu = reinterpret_cast<GXMENUOBJ*>(wParam);
    g_log.push_back("init " + std::to_string(lParam));
    CheckMenuItem(menu, 353, MF_BYCOMMAND | MF_CHECKED);
    EnableMenuItem(menu, 216, MF_BYCOMMAND | MF_GRAYED);
    EnableMenuItem(menu, 500, MF_BYCOMMAND | (g_nothingToUndo ? MF_GRAYED : MF_ENABLED));
    return 0;
  }
  return gxDefFrameProc(window, message, wParam, lParam);
}

class MenuBar : public ::testing::Test {
 protected:
  void SetUp() override {
    GXWNDCLASS frame{0, FrameProc, 0, nullptr, u"MenuBarTestFrame"};
    GXWNDCLASS child{0, DefWindowProc, 0, nullptr, u"MenuBarTestChild"};
    if (!gxClassExists(frame.className)) gxRegisterClass(&frame);
    if (!gxClassExists(child.className)) gxRegisterClass(&child);
    savedFrame_ = mnhWndFrame;
    savedClient_ = mnhWndMDIClient;
    const RECT r{0, 0, 400, 300};
    frame_ = gxCreateWindow(frame.className, u"", WS_VISIBLE, &r, HWND(), 0, nullptr, nullptr);
    mnhWndFrame = frame_;
    client_ = gxTestCreateMdiClient(frame_, &r);
    gxTestMenuFace(GX_TEST_FACE);
    menu_ = gxLoadMenu(gxRegisterResources(&kTable), 1);
    ASSERT_NE(menu_, nullptr);
    g_log.clear();
    g_nothingToUndo = true;
  }
  void TearDown() override {
    mnSetMenu(nullptr, nullptr, 0);
    gxTestMenuFace(nullptr);
    for (int32_t key : {GX_VK_SHIFT, GX_VK_CONTROL, GX_VK_MENU}) gxSetKeyState(key, 0);
    DestroyMenu(menu_);
    DestroyWindow(client_);
    DestroyWindow(frame_);
    mnhWndFrame = savedFrame_;
    mnhWndMDIClient = savedClient_;
  }
  void Install() { mnSetMenu(menu_, GetSubMenu(menu_, 2), 0); }
  // A key pressed on the frame (Alt held for a system key).
  void Key(uint32_t vk, bool alt = false) {
    gxSetKeyState(GX_VK_MENU, alt);
    PostMessage(frame_, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, 0);
    gxPump();
    gxSetKeyState(GX_VK_MENU, 0);
  }
  void Click(HWND window, int32_t x, int32_t y) {
    const LPARAM at = MAKELPARAM(static_cast<uint16_t>(x), static_cast<uint16_t>(y));
    PostMessage(window, WM_LBUTTONDOWN, 0, at);
    PostMessage(window, WM_LBUTTONUP, 0, at);
    gxPump();
  }
  HWND frame_, client_, savedFrame_, savedClient_;
  GXMENUOBJ* menu_ = nullptr;
};

// The test face: every character advances (13 + 1) / 2 = 7 pixels and
// rises 10 above its baseline; a bar title's text starts 7 pixels into its
// cell, 3 below the bar's top, so "File" takes 0-42 and "Edit" 42-84.
constexpr int32_t kAdvance = 7, kAscent = 10, kTextTop = 3;

// On a screen of scale 2 the bar, its font and the area below it follow.
TEST_F(MenuBar, TwiceAsHighOnAScreenOfScaleTwo) {
  gxSetScreenScale(2);
  Install();
  EXPECT_EQ(gxMenuBarHeight(), 40);
  EXPECT_EQ(mnMDIRect.top, 40);
  RECT placed{};
  GetWindowRect(client_, &placed);
  EXPECT_EQ(placed.top, 40);
  mnSetMenu(nullptr, nullptr, 0);
  gxSetScreenScale(1);
  Install();
  EXPECT_EQ(gxMenuBarHeight(), 20);
}

TEST_F(MenuBar, ShownWithAMenuAndTheMdiAreaBelowIt) {
  RECT placed{};
  GetWindowRect(client_, &placed);
  Install();
  ASSERT_TRUE(IsWindow(gxMenuBarWindow()));
  EXPECT_EQ(gxMenuBarHeight(), 20);
  EXPECT_EQ(mnMDIRect.top, 20);
  GetWindowRect(client_, &placed);
  EXPECT_EQ(placed.top, 20);
  RECT bar{};
  GetWindowRect(gxMenuBarWindow(), &bar);
  EXPECT_EQ(bar.right - bar.left, 400);
  // No menu: the bar goes and the area takes the whole frame again.
  mnSetMenu(nullptr, nullptr, 0);
  EXPECT_EQ(gxMenuBarHeight(), 0);
  EXPECT_EQ(mnMDIRect.top, 0);
  // A pointer that is no menu shows no bar either.
  int marker = 0;
  mnSetMenu(reinterpret_cast<GXMENUOBJ*>(&marker), nullptr, 0);
  EXPECT_EQ(gxMenuBarHeight(), 0);
}

// How the user gets to a command, and what reaches the frame.
TEST_F(MenuBar, OperatedByMouseAndKeyboard) {
  Install();
  struct Case {
    const char* how;
    std::vector<std::pair<uint32_t, bool>> keys;  // key, Alt held
    std::vector<POINT> barClicks, dropClicks;    // in the bar; in the innermost menu
    std::string command;                         // "" none
    int32_t depthAfter;
  } cases[] = {
      {"Alt+F, Enter takes the first item", {{'F', true}, {GX_VK_RETURN, false}}, {}, {}, "command 353", 0},
      {"Alt, Right, Down opens Edit on greyed Undo; Enter leaves it open",
       {{0x12, true}, {GX_VK_RIGHT, false}, {GX_VK_DOWN, false}, {GX_VK_RETURN, false}}, {}, {}, "", 1},
      {"F10, Down opens File on New, Down reaches Recent past the separator, Right opens it, Enter",
       {{0x79, false}, {GX_VK_DOWN, false}, {GX_VK_DOWN, false}, {GX_VK_RIGHT, false}, {GX_VK_RETURN, false}},
       {}, {}, "command 357", 0},
      {"Alt+E, C by its letter", {{'E', true}, {'C', false}}, {}, {}, "command 501", 0},
      {"Alt+E, Escape back to the bar, Escape out", {{'E', true}, {GX_VK_ESCAPE, false}, {GX_VK_ESCAPE, false}},
       {}, {}, "", 0},
      {"Alt+Q underlines nothing", {{'Q', true}}, {}, {}, "", 0},
      {"a click on Edit, a click on Copy", {}, {{50, 10}}, {{30, 30}}, "command 501", 0},
      {"a click on File, a click on greyed Exit keeps it open", {}, {{10, 10}}, {{30, 60}}, "", 1},
      {"a click on File and again on its title closes it", {}, {{10, 10}, {10, 10}}, {}, "", 0},
      {"a click beside the titles", {}, {{300, 10}}, {}, "", 0},
  };
  for (const Case& c : cases) {
    g_log.clear();
    for (const auto& k : c.keys) Key(k.first, k.second);
    for (POINT p : c.barClicks) Click(gxMenuBarWindow(), p.x, p.y);
    for (POINT p : c.dropClicks) Click(gxTestMenuBar().drop, p.x, p.y);
    std::string command;
    for (const std::string& line : g_log)
      if (line.rfind("command", 0) == 0) command = line;
    EXPECT_EQ(command, c.command) << c.how;
    EXPECT_EQ(gxTestMenuBar().depth, c.depthAfter) << c.how;
    Key(GX_VK_ESCAPE);
    Key(GX_VK_ESCAPE);
  }
}

// Each menu's state comes from the frame as it opens, so a change of the
// state between two openings shows in the second; a press elsewhere
// closes the menu and goes no further.
TEST_F(MenuBar, StateSetAsEachMenuOpensAndAPressOutsideCloses) {
  Install();
  for (bool nothingToUndo : {true, false}) {
    g_nothingToUndo = nothingToUndo;
    g_log.clear();
    Click(gxMenuBarWindow(), 50, 10);
    ASSERT_EQ(gxTestMenuBar().depth, 1);
    EXPECT_EQ(g_log, std::vector<std::string>{"init 1"});
    GXMENUOBJ* edit = gxTestMenuBar().menu;
    EXPECT_EQ(edit, GetSubMenu(menu_, 1));
    EXPECT_EQ((GetMenuState(edit, 500, MF_BYCOMMAND) & MF_GRAYED) != 0, nothingToUndo);
    // The press is taken by the menus: the window under it hears nothing.
    PostMessage(client_, WM_LBUTTONDOWN, 0, 0);
    gxPump();
    EXPECT_EQ(gxTestMenuBar().depth, 0);
    EXPECT_EQ(gxTestMenuBar().hot, -1);
  }
}

TEST_F(MenuBar, TheWindowMenuListsTheChildren) {
  Install();
  MDICREATESTRUCT a{u"MenuBarTestChild", u"first.kvd", nullptr, 0, 0, 100, 100, WS_VISIBLE, 0};
  MDICREATESTRUCT b{u"MenuBarTestChild", u"second.kvd", nullptr, 0, 0, 100, 100, WS_VISIBLE, 0};
  HWND first(static_cast<uint32_t>(SendMessage(client_, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&a))));
  HWND second(static_cast<uint32_t>(SendMessage(client_, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&b))));
  ASSERT_TRUE(IsWindow(first) && IsWindow(second));
  GXMENUOBJ* window = GetSubMenu(menu_, 2);
  auto items = [&] {
    std::vector<std::u16string> out;
    for (int32_t i = 0; i < GetMenuItemCount(window); ++i) {
      char16_t text[64] = {};
      gxGetMenuString(window, i, text, 64);
      const bool checked = GetMenuState(window, static_cast<uint32_t>(i), MF_BYPOSITION) & MF_CHECKED;
      out.push_back((checked ? u"* " : u"") + std::u16string(text));
    }
    return out;
  };
  for (int round = 0; round < 2; ++round) {  // made afresh each time, never doubled
    Key('W', true);
    ASSERT_EQ(gxTestMenuBar().menu, window);
    EXPECT_EQ(items(), (std::vector<std::u16string>{u"&Cascade", u"Close &All", u"", u"&1 first.kvd",
                                                    u"* &2 second.kvd"}));
    Key(GX_VK_ESCAPE);
    Key(GX_VK_ESCAPE);
  }
  // Choosing a child's entry brings it forward (the frame's default).
  Key('W', true);
  Key('1');
  EXPECT_EQ(SendMessage(client_, WM_MDIGETACTIVE, 0, 0), static_cast<LRESULT>(first.id));
  SendMessage(client_, WM_MDIDESTROY, first.id, 0);
  SendMessage(client_, WM_MDIDESTROY, second.id, 0);
}

COLORREF Sys(int32_t n) { return gxGetSysColor(n); }

// The bar and an open menu as painted, against where the layout puts each
// thing: the titles' ink and underlined letters, the hot title, the check
// mark, a greyed item, the keys and the sub-menu arrow.
TEST_F(MenuBar, DrawnAsLaidOut) {
  Install();
  HDC dc = gxGetDIBDC(400, 300);
  ASSERT_NE(dc, nullptr);
  gxTestPaintInto(frame_, dc);
  const int32_t inkY = kTextTop + kAscent - 3;  // within every glyph's box
  const int32_t underY = kTextTop + kAscent + 1;
  struct Point {
    const char* what;
    int32_t x, y;
    int32_t colour;
  };
  const Point idle[] = {
      {"F's ink", 7 + 3, inkY, GX_COLOR_WINDOWTEXT},
      {"F underlined", 7 + 3, underY, GX_COLOR_WINDOWTEXT},
      {"i not underlined", 7 + kAdvance + 3, underY, GX_COLOR_BTNFACE},
      {"between the titles", 42, inkY, GX_COLOR_BTNFACE},
      {"E of Edit underlined", 42 + 7 + 3, underY, GX_COLOR_WINDOWTEXT},
      {"beside the titles", 300, 10, GX_COLOR_BTNFACE},
  };
  for (const Point& p : idle) EXPECT_EQ(gxGetPixel(dc, p.x, p.y), Sys(p.colour)) << p.what;

  // Alt+F: File hot, its menu open with New selected (opened by the key).
  Key('F', true);
  const GXTESTMENUBAR open = gxTestMenuBar();
  ASSERT_EQ(open.depth, 1);
  EXPECT_EQ(open.selected, 0);
  gxTestPaintInto(frame_, dc);
  EXPECT_EQ(gxGetPixel(dc, 2, 2), Sys(GX_COLOR_HIGHLIGHT)) << "File hot";
  EXPECT_EQ(gxGetPixel(dc, 10, inkY), Sys(GX_COLOR_HIGHLIGHTTEXT)) << "File's ink on hot";
  RECT where{};
  GetWindowRect(open.drop, &where);
  EXPECT_EQ(where.left, 0);
  EXPECT_EQ(where.top, 20);
  // Rows from 2: New 2-22, the separator 22-29, Recent 29-49, Exit 49-69.
  // Texts from 2 + 22 = 24; the widest, "Recent", is 42 wide, so the keys
  // stand at 24 + 42 + 24 = 90 and the menu is 90 + 42 + 18 + 2 = 152 wide.
  EXPECT_EQ(where.right - where.left, 152);
  EXPECT_EQ(where.bottom - where.top, 71);
  HDC menu = gxGetDIBDC(152, 71);
  ASSERT_NE(menu, nullptr);
  gxTestPaintInto(open.drop, menu);
  const auto rowInk = [](int32_t rowTop) { return rowTop + kTextTop + kAscent - 3; };
  const Point drop[] = {
      {"the frame", 0, 0, GX_COLOR_GRAYTEXT},
      {"New selected", 3, 3, GX_COLOR_HIGHLIGHT},
      {"New checked: the tick's first stroke", 2 + 7, 12 - 1, GX_COLOR_HIGHLIGHTTEXT},
      {"New's ink", 24 + 3, rowInk(2), GX_COLOR_HIGHLIGHTTEXT},
      {"its keys", 90 + 3, rowInk(2), GX_COLOR_HIGHLIGHTTEXT},
      {"the separator's line", 40, 25, GX_COLOR_GRAYTEXT},
      {"above the separator's line", 40, 24, GX_COLOR_BTNFACE},
      {"Recent's ink", 24 + 3, rowInk(29), GX_COLOR_WINDOWTEXT},
      {"Recent's arrow", 150 - 18 + 7, 39, GX_COLOR_WINDOWTEXT},
      {"Recent not checked", 2 + 7, 38, GX_COLOR_BTNFACE},
      {"Exit greyed", 24 + 3, rowInk(49), GX_COLOR_GRAYTEXT},
      {"x of Exit underlined, greyed", 24 + kAdvance + 3, 49 + kTextTop + kAscent + 1, GX_COLOR_GRAYTEXT},
  };
  for (const Point& p : drop) EXPECT_EQ(gxGetPixel(menu, p.x, p.y), Sys(p.colour)) << p.what;
  gxDeleteDC(menu);
  gxDeleteDC(dc);
}

// Pictures of Undo (500) and Copy (501): a 16-pixel red square whose top
// left pixel is clear.
constexpr uint16_t kRedPicture[] = {
    1, 16, 16, 2, 0, 0, 0xFFFF, 0x0000,
    0x0111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111,
    0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111,
    0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111,
    0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111,
    0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111};
const GXRESENTRY kPictureEntries[] = {{GXRES_PICTURE, 500, sizeof kRedPicture / 2, kRedPicture},
                                      {GXRES_PICTURE, 501, sizeof kRedPicture / 2, kRedPicture}};
const GXRESTABLE kPictures = {"menubarpictures", 2, kPictureEntries};

// An item whose command has a picture shows it in the mark column, greyed
// with the item; an item without one shows none there.
TEST_F(MenuBar, ItemsShowThePicturesOfTheirCommands) {
  const HINSTANCE before = gxGetAppRes();
  gxSetAppRes(gxRegisterResources(&kPictures));
  Install();
  Key('E', true);  // Edit: Undo (greyed, nothing to undo) 2-22, Copy 22-42
  Key(GX_VK_DOWN);  // Copy selected: Undo's row plain
  const GXTESTMENUBAR open = gxTestMenuBar();
  ASSERT_EQ(open.depth, 1);
  RECT where{};
  GetWindowRect(open.drop, &where);
  HDC menu = gxGetDIBDC(where.right - where.left, where.bottom - where.top);
  ASSERT_NE(menu, nullptr);
  gxTestPaintInto(open.drop, menu);
  // The picture's corner: 2 + (22 - 16) / 2 across, 2 down in its row.
  const COLORREF red = 0x0000FF;
  EXPECT_EQ(gxGetPixel(menu, 5 + 8, 22 + 2 + 8) & 0xFFFFFF, red) << "Copy's picture";
  EXPECT_NE(gxGetPixel(menu, 5, 22 + 2) & 0xFFFFFF, red) << "its clear pixel";
  EXPECT_NE(gxGetPixel(menu, 5 + 8, 22 + 2 + 16) & 0xFFFFFF, red) << "below the picture";
  const COLORREF greyed = gxGetPixel(menu, 5 + 8, 2 + 2 + 8) & 0xFFFFFF;
  EXPECT_NE(greyed, red) << "Undo's picture greyed";
  EXPECT_EQ(greyed & 0xFF, (greyed >> 8) & 0xFF);
  EXPECT_EQ(greyed & 0xFF, (greyed >> 16) & 0xFF);
  gxDeleteDC(menu);
  Key(GX_VK_ESCAPE);
  Key(GX_VK_ESCAPE);
  gxSetAppRes(before);
}

// A document window of the MDI area that hears its system commands and
// leaves them to the default MDI child procedure.
LRESULT MaximizedChildProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SYSCOMMAND) g_log.push_back("syscommand " + std::to_string(wParam));
  return gxDefMDIChildProc(window, message, wParam, lParam);
}

// A maximised child shows no frame: while it is the active child its
// minimise, restore and close buttons stand at the bar's right end (as its
// styles give them) and act when let go over them; a restored or closed
// child takes them away again.
TEST_F(MenuBar, AMaximisedChildsButtonsStandAtTheBarsRightEnd) {
  GXWNDCLASS cls{0, MaximizedChildProc, 0, nullptr, u"MenuBarMaxChild"};
  if (!gxClassExists(cls.className)) gxRegisterClass(&cls);
  Install();
  constexpr uint32_t kAll = WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
  auto make = [&](uint32_t style) {
    MDICREATESTRUCT m{u"MenuBarMaxChild", u"doc.kvd", nullptr, 40, 40, 200, 150, style, 0};
    return HWND(static_cast<uint32_t>(SendMessage(client_, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&m))));
  };
  HDC dc = gxGetDIBDC(400, 300);
  ASSERT_NE(dc, nullptr);
  // From the bar's right end (400): close 382-398, restore 364-380,
  // minimise 346-362, rows 3-17. Each button has a dark edge.
  constexpr int32_t kClose = 382, kRestore = 364, kMinimise = 346, kTop = 3, kMid = 10;
  auto edge = [&](int32_t left) {
    gxTestPaintInto(frame_, dc);
    return gxGetPixel(dc, left, kMid) == Sys(16) && gxGetPixel(dc, left + 8, kTop) == Sys(16);
  };
  HWND child = make(kAll);
  ASSERT_TRUE(IsWindow(child));
  EXPECT_FALSE(edge(kClose) || edge(kRestore) || edge(kMinimise)) << "a child with a frame of its own";
  SendMessage(child, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  gxPump();
  ASSERT_TRUE(IsZoomed(child));
  EXPECT_TRUE(edge(kClose) && edge(kRestore) && edge(kMinimise));
  EXPECT_EQ(gxGetPixel(dc, kMinimise - 2, kMid), Sys(GX_COLOR_BTNFACE)) << "nothing left of the minimise button";
  EXPECT_EQ(gxGetPixel(dc, kMinimise + 4, kTop + 9), Sys(18)) << "the minimise glyph";

  const LPARAM restore = MAKELPARAM(kRestore + 8, kMid);
  // Pressed on restore and let go elsewhere: nothing.
  g_log.clear();
  SendMessage(gxMenuBarWindow(), WM_LBUTTONDOWN, 1, restore);
  gxTestPaintInto(frame_, dc);
  EXPECT_EQ(gxGetPixel(dc, kRestore + 2, kTop + 1), Sys(16)) << "held down";
  SendMessage(gxMenuBarWindow(), WM_LBUTTONUP, 0, MAKELPARAM(200, kMid));
  gxPump();
  EXPECT_TRUE(g_log.empty());
  EXPECT_TRUE(IsZoomed(child));
  // Each button as a click: restore, minimise (after maximising again), close.
  struct Case {
    const char* what;
    int32_t x;
    uint32_t command;
  };
  const Case cases[] = {{"restore", kRestore, SC_RESTORE}, {"minimise", kMinimise, SC_MINIMIZE},
                        {"close", kClose, SC_CLOSE}};
  for (const Case& c : cases) {
    SendMessage(child, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    gxPump();
    ASSERT_TRUE(IsZoomed(child)) << c.what;
    g_log.clear();
    Click(gxMenuBarWindow(), c.x + 8, kMid);
    EXPECT_EQ(g_log, (std::vector<std::string>{"syscommand " + std::to_string(c.command)})) << c.what;
    if (c.command == SC_CLOSE) {
      EXPECT_FALSE(IsWindow(child));
    } else {
      EXPECT_FALSE(IsZoomed(child)) << c.what;
      EXPECT_FALSE(edge(kClose)) << c.what << ": the bar takes the buttons away";
    }
  }
  // Without the minimise and maximise boxes: the close button alone.
  child = make(WS_VISIBLE | WS_CAPTION | WS_SYSMENU);
  ASSERT_TRUE(IsWindow(child));
  SendMessage(child, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  gxPump();
  EXPECT_TRUE(edge(kClose));
  EXPECT_FALSE(edge(kRestore) || edge(kMinimise));
  SendMessage(client_, WM_MDIDESTROY, child.id, 0);
  gxDeleteDC(dc);
}

}  // namespace

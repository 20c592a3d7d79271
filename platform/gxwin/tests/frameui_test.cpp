// The frame's user interface state: the current status strip, the
// accelerator tables and the theme answers of this build.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gxwin/ctlstrip.h"
#include "gxwin/frameui.h"
#include "gxwin/gdi.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxtestframe.h"
#include "gxwin/gxwin.h"
#include "gxwin/keys.h"
#include "gxwin/menubar.h"
#include "gxwin/menustate.h"

namespace {

// The strip the frame shows becomes the one status texts go to; hiding it
// (or a strip that is gone) leaves none.
TEST(FrameUi, ShownStatusStripIsTheCurrentOne) {
  GXWNDCLASS cls{0, DefWindowProc, 0, nullptr, u"FrameUiStrip"};
  gxRegisterClass(&cls);
  RECT r{0, 0, 100, 20};
  HWND strip = gxCreateWindow(u"FrameUiStrip", u"", 0, &r, HWND(), 0, nullptr, nullptr);
  ASSERT_TRUE(IsWindow(strip));
  mnShowStatusStrip(strip);
  EXPECT_EQ(mnhCurStatusStrip, strip);
  mnShowStatusStrip(HWND());
  EXPECT_EQ(mnhCurStatusStrip, HWND());
  mnShowStatusStrip(strip);
  DestroyWindow(strip);
  mnShowStatusStrip(strip);  // no longer a window
  EXPECT_EQ(mnhCurStatusStrip, HWND());
  gxUnregisterClass(u"FrameUiStrip");
}

// A module without the table gives none; freeing the table the frame
// translates with leaves the frame with none (gxwin/keys.h has the tables'
// contents and the key path).
TEST(FrameUi, AcceleratorTablesComeFromTheModuleAndFreeingOneLeavesTheFrame) {
  EXPECT_EQ(gxLoadAccelerators(nullptr, 1000), nullptr);
  static const uint16_t words[] = {0x200, 'Z', 336};
  static const GXRESENTRY entries[] = {{9, 1000, 3, words}};
  static const GXRESTABLE module{"frameuiaccel", 1, entries};
  GXACCEL* table = gxLoadAccelerators(gxRegisterResources(&module), 1000);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(gxAcceleratorCount(table), 1);
  mnSetAccel(table);
  gxFreeAccelerators(table);
  EXPECT_EQ(mnGetAccel(), nullptr);
}

// A pop-up menu first prepares its owner (WM_INITMENUPOPUP with the menu),
// then is kept as the last one opened; headless nothing is picked. A
// pop-up without a menu or owner prepares nobody.
LRESULT PopupOwnerProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITMENUPOPUP) gxSetWindowData(window, 0, static_cast<intptr_t>(wParam));
  return DefWindowProc(window, message, wParam, lParam);
}

TEST(FrameUi, PopupMenusPrepareTheirOwnerAndPickNothing) {
  GXWNDCLASS cls{0, PopupOwnerProc, 1, nullptr, u"FrameUiPopupOwner"};
  gxRegisterClass(&cls);
  RECT r{0, 0, 100, 20};
  HWND owner = gxCreateWindow(u"FrameUiPopupOwner", u"", 0, &r, HWND(), 0, nullptr, nullptr);
  ASSERT_TRUE(IsWindow(owner));
  GXMENUOBJ* menu = reinterpret_cast<GXMENUOBJ*>(uintptr_t{0x1000});  // never read
  const int32_t before = gxTestLastPopup().count;
  EXPECT_EQ(gxPopupMenu(menu, 40, 50, owner, GX_POPUP_RIGHTBUTTON), 0u);
  EXPECT_EQ(gxGetWindowData(owner, 0), reinterpret_cast<intptr_t>(menu));
  GXTESTPOPUP p = gxTestLastPopup();
  EXPECT_EQ(p.count, before + 1);
  EXPECT_EQ(p.menu, menu);
  EXPECT_EQ(p.x, 40);
  EXPECT_EQ(p.y, 50);
  EXPECT_EQ(p.owner, owner);
  EXPECT_EQ(p.flags, GX_POPUP_RIGHTBUTTON);
  gxSetWindowData(owner, 0, 0);
  EXPECT_EQ(gxPopupMenu(nullptr, 1, 2, owner, 0), 0u);
  EXPECT_EQ(gxGetWindowData(owner, 0), 0);
  EXPECT_EQ(gxTestLastPopup().count, before + 2);
  DestroyWindow(owner);
  EXPECT_EQ(gxPopupMenu(menu, 1, 2, owner, 0), 0u) << "an owner that is gone";
  gxUnregisterClass(u"FrameUiPopupOwner");
}

// No theme is drawn: no property, and the outputs say so rather than
// keeping what the caller had in them.
TEST(FrameUi, ThemesAnswerNoProperty) {
  int32_t value = 77;
  RECT rect{1, 2, 3, 4};
  EXPECT_EQ(gxThemeGetPropertyInt(HWND(), nullptr, 1, 0, u"Margin", &value), 0);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(gxThemeGetPropertyRect(HWND(), nullptr, 1, 0, u"Rect", &rect), 0);
  EXPECT_EQ(rect.left | rect.top | rect.right | rect.bottom, 0);
  EXPECT_EQ(gxThemeDrawControl(HWND(), nullptr, u"Button", 0, &rect), 0);
  gxDialogAllowThemes(1);
  EXPECT_EQ(gxDialogThemesAllowed(), 1);
  gxDialogAllowThemes(0);
  EXPECT_EQ(gxDialogThemesAllowed(), 0);
}

}  // namespace

namespace {

// A status strip (strip 600: its help part 1 and a page part) and the help
// text of command 353; command 354 has none.
const uint16_t kStatus[] = {0, 2, 1, 1, 300, 20, 21077, 1, 80, 20};
const char16_t kHelp353[] = u"Creates a new project";
// Menu 601: New 353 and Setup 354.
const GXRESMENUITEM kHelpMenu[] = {
    {GXRES_MENU_POPUP, 0, u"Menu"},
    {GXRES_MENU_ITEM, 353, u"&New"},
    {GXRES_MENU_ITEM, 354, u"&Setup"},
    {GXRES_MENU_POPUP_END, 0, u""},
};
const GXRESENTRY kHelpEntries[] = {
    {GXRES_STRING, 353, sizeof kHelp353 / 2 - 1, kHelp353},
    {GXRES_WORDS, 600, sizeof kStatus / 2, kStatus},
    {GXRES_MENU, 601, sizeof kHelpMenu / sizeof kHelpMenu[0], kHelpMenu},
};
const GXRESTABLE kHelpTable{"menuhelptest", sizeof kHelpEntries / sizeof kHelpEntries[0], kHelpEntries};

struct StatusStrip {
  StatusStrip() {
    module = gxRegisterResources(&kHelpTable);
    previousRes = gxGetAppRes();
    gxSetAppRes(module);
    GXWNDCLASS cls{0, DefWindowProc, 0, nullptr, u"MenuHelpFrame"};
    if (!gxClassExists(cls.className)) gxRegisterClass(&cls);
    const RECT r{0, 0, 800, 600};
    frame = gxCreateWindow(cls.className, u"", 0, &r, HWND(), 0, nullptr, nullptr);
    strip = gxCreateCtlStrip(module, frame, 600, 0);
    mnShowStatusStrip(strip);
  }
  ~StatusStrip() {
    mnShowStatusStrip(HWND());
    DestroyWindow(frame);
    gxSetAppRes(previousRes);
  }
  std::u16string Help() const {
    GXCTLPART p{};
    EXPECT_TRUE(gxGetCtlStripPart(strip, GX_STATUS_HELP_PART, &p));
    return p.text;
  }
  void SetHelp(const char16_t* text) const {
    gxSendCtlStrip(strip, GX_STATUS_HELP_PART, GXCTL_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
  }
  HINSTANCE module{}, previousRes{};
  HWND frame, strip;
};

}  // namespace

// The help text of a selected menu item is its command's string; pop-ups,
// separators, the menu closing and items without help clear the strip's
// help part. Without a status strip nothing is sent anywhere.
TEST(MenuHelp, SelectedItemsShowTheirCommandsString) {
  StatusStrip s;
  ASSERT_TRUE(s.strip);
  const struct {
    uint32_t item, flags;
    int32_t shown;
    const char16_t* help;
  } cases[] = {
      {353, 0, 1, kHelp353},
      {353, MF_CHECKED | MF_GRAYED, 1, kHelp353},  // state bits do not matter
      {353, MF_POPUP, 0, u""},                     // a pop-up's position, not a command
      {353, MF_SEPARATOR, 0, u""},
      {353, 0xFFFF, 0, u""},                       // the menu closed
      {354, 0, 0, u""},                            // no help text
      {0, 0, 0, u""},
      {0x10000 + 353, 0, 0, u""},                  // beyond the commands' range
      {0xFFFFFFFFu, 0, 0, u""},
  };
  for (const auto& c : cases) {
    s.SetHelp(u"old");
    EXPECT_EQ(gxShowMenuHelp(c.item, c.flags, nullptr), c.shown) << c.item << " " << c.flags;
    EXPECT_EQ(s.Help(), c.help) << c.item << " " << c.flags;
  }
  mnShowStatusStrip(HWND());
  s.SetHelp(u"old");
  EXPECT_EQ(gxShowMenuHelp(353, 0, nullptr), 1);
  EXPECT_EQ(s.Help(), u"old");
}

// What a window reports of a menu selection reaches the help text and is
// kept: an item shows its help, a pop-up (its sub-menu given) and the menu
// closing (-1) clear it.
TEST(MenuHelp, MenuSelectionsFollowTheItem) {
  StatusStrip s;
  // The pop-up is only reported, never opened.
  int32_t popupStandIn = 0;
  auto* menu = reinterpret_cast<GXMENUOBJ*>(&popupStandIn);
  const int32_t before = mnLastMenuSelect().count;
  mnOnMenuSelect(353, nullptr, 0);
  EXPECT_EQ(s.Help(), kHelp353);
  mnOnMenuSelect(0, menu, static_cast<int32_t>(MF_POPUP));
  EXPECT_EQ(s.Help(), u"");
  GXMENUSELECT last = mnLastMenuSelect();
  EXPECT_EQ(last.count, before + 2);
  EXPECT_EQ(last.popup, menu);
  mnOnMenuSelect(353, nullptr, 0);
  mnOnMenuSelect(0, nullptr, -1);
  EXPECT_EQ(s.Help(), u"");
  last = mnLastMenuSelect();
  EXPECT_EQ(last.item, 0u);
  EXPECT_EQ(last.flags, -1);
}

// Pop-up help: one tip at a time; hiding answers whether one was shown.
TEST(MenuHelp, PopupHelpIsHiddenOnce) {
  gxPopupHide();
  EXPECT_EQ(gxPopupHelpText(), nullptr);
  gxPopupShowHelp(HWND(), u"Tip");
  ASSERT_NE(gxPopupHelpText(), nullptr);
  EXPECT_EQ(std::u16string(gxPopupHelpText()), u"Tip");
  EXPECT_EQ(gxPopupHide(), 1);
  EXPECT_EQ(gxPopupHide(), 0);
  EXPECT_EQ(gxPopupHelpText(), nullptr);
}

// A tip by text id: its text is the application's string (an id without
// one shows an empty tip), kept with its place and flags until it is
// hidden; a tip with a caller's text carries no id or place. A text given
// to a strip as an id is that string too.
TEST(MenuHelp, TipsByTextIdKeepTheirPlaceUntilHidden) {
  StatusStrip s;
  const int32_t before = gxTestTip().count;
  const struct {
    uint32_t id;
    int32_t x, y;
    uint32_t flags;
    const char16_t* text;
  } cases[] = {
      {353, 40, 60, GX_TIP_CENTRED, kHelp353},
      {353, -5, 0, GX_TIP_ABOVE | GX_TIP_CENTRED, kHelp353},
      {354, 7, 8, 0, u""},
  };
  int32_t shown = 0;
  for (const auto& c : cases) {
    gxPopupShow(s.frame, c.id, c.x, c.y, c.flags);
    const GXTESTTIP tip = gxTestTip();
    EXPECT_EQ(tip.count, before + ++shown);
    EXPECT_TRUE(tip.shown);
    EXPECT_EQ(tip.owner, s.frame);
    EXPECT_EQ(tip.textId, c.id);
    EXPECT_EQ(tip.text, c.text) << c.id;
    EXPECT_EQ(tip.x, c.x);
    EXPECT_EQ(tip.y, c.y);
    EXPECT_EQ(tip.flags, c.flags);
    ASSERT_NE(gxPopupHelpText(), nullptr);
  }
  gxPopupShowHelp(s.frame, u"Own text");
  GXTESTTIP tip = gxTestTip();
  EXPECT_EQ(tip.textId, 0u);
  EXPECT_EQ(tip.text, u"Own text");
  EXPECT_EQ(tip.x, 0);
  EXPECT_EQ(tip.flags, 0u);
  EXPECT_EQ(gxPopupHide(), 1);
  tip = gxTestTip();
  EXPECT_FALSE(tip.shown);
  EXPECT_EQ(tip.textId, 0u);
  EXPECT_EQ(tip.text, u"");
  EXPECT_EQ(tip.count, before + shown);
  // Strip texts by id: the string, none for 0.
  s.SetHelp(u"old");
  gxSendCtlStrip(s.strip, GX_STATUS_HELP_PART, GXCTL_SETTEXT, 0, 353);
  EXPECT_EQ(s.Help(), kHelp353);
  gxSendCtlStrip(s.strip, GX_STATUS_HELP_PART, GXCTL_SETTEXT, 0, 0);
  EXPECT_EQ(s.Help(), u"");
}

namespace {
int32_t g_frameCommands = 0;
LRESULT CountFrameCommand(HWND, uint32_t, LPARAM, uint32_t) {
  ++g_frameCommands;
  return 0;
}
}  // namespace

// Pop-up help is on as the program starts; off, no tip shows and a tip
// shown goes; the Popup Help command reaching the frame's default
// procedure turns it over and goes no further.
TEST(MenuHelp, PopupHelpSwitchedOffShowsNoTip) {
  EXPECT_EQ(gxPopupIsEnabled(), 1);
  GXAPPDATA app{};
  app.frameCommand = CountFrameCommand;
  GXAPPDATA* before = gxTestUseAppData(&app);
  const RECT r{0, 0, 100, 100};
  GXWNDCLASS cls{0, DefWindowProc, 0, nullptr, u"FrameUiHelpFrame"};
  gxRegisterClass(&cls);
  HWND frame = gxCreateWindow(cls.className, u"", 0, &r, HWND(), 0, nullptr, nullptr);
  g_frameCommands = 0;
  gxPopupShow(frame, 353, 1, 2, 0);
  ASSERT_TRUE(gxTestTip().shown);
  gxDefFrameProc(frame, WM_COMMAND, GX_CMD_POPUP_HELP, 0);
  EXPECT_EQ(gxPopupIsEnabled(), 0);
  EXPECT_FALSE(gxTestTip().shown) << "the tip shown went with it";
  const int32_t count = gxTestTip().count;
  gxPopupShow(frame, 353, 1, 2, 0);
  gxPopupShowHelp(frame, u"Tip");
  EXPECT_FALSE(gxTestTip().shown);
  EXPECT_EQ(gxTestTip().count, count);
  EXPECT_EQ(gxPopupHelpText(), nullptr);
  gxDefFrameProc(frame, WM_COMMAND, GX_CMD_POPUP_HELP, 0);
  EXPECT_EQ(gxPopupIsEnabled(), 1);
  gxPopupShow(frame, 353, 1, 2, 0);
  EXPECT_TRUE(gxTestTip().shown);
  gxPopupHide();
  EXPECT_EQ(g_frameCommands, 0) << "the command went on to the frame's own commands";
  gxDefFrameProc(frame, WM_COMMAND, 353, 0);
  EXPECT_EQ(g_frameCommands, 1);
  gxTestUseAppData(before);
  DestroyWindow(frame);
  gxUnregisterClass(cls.className);
}

// A tip by text id is drawn in a pop-up window of its own where its flags
// put it: the text ("Creates a new project", 21 characters of the test
// face's 7 pixels) 5 pixels in from the window's sides; hidden, the window
// goes, and a tip without a place has none.
TEST(MenuHelp, TipsAreDrawnWhereTheirFlagsPutThem) {
  StatusStrip s;
  gxTestMenuFace(GX_TEST_FACE);
  constexpr int32_t kWidth = 21 * 7 + 10;
  const struct {
    int32_t x, y;
    uint32_t flags;
    int32_t left;
    bool above;
  } cases[] = {
      {100, 200, 0, 100, false},
      {100, 200, GX_TIP_CENTRED, 100 - kWidth / 2, false},
      {300, 50, GX_TIP_CENTRED | GX_TIP_ABOVE, 300 - kWidth / 2, true},
  };
  for (const auto& c : cases) {
    gxPopupShow(s.frame, 353, c.x, c.y, c.flags);
    const HWND tip = gxTestTipWindow();
    ASSERT_TRUE(IsWindow(tip));
    RECT r{};
    GetWindowRect(tip, &r);
    EXPECT_EQ(r.left, c.left);
    EXPECT_EQ(r.right - r.left, kWidth);
    EXPECT_EQ(c.above ? r.bottom : r.top, c.y);
    EXPECT_GE(r.bottom - r.top, 13 + 6);
  }
  const HWND tip = gxTestTipWindow();
  RECT r{};
  GetWindowRect(tip, &r);
  HDC dc = gxGetDIBDC(r.right - r.left, r.bottom - r.top);
  ASSERT_NE(dc, nullptr);
  gxTestPaintInto(tip, dc);
  EXPECT_EQ(gxGetPixel(dc, 0, 0), gxGetSysColor(GX_COLOR_WINDOWTEXT)) << "the frame";
  EXPECT_EQ(gxGetPixel(dc, 2, 2), gxGetSysColor(24)) << "the information background";
  EXPECT_EQ(gxGetPixel(dc, 5 + 3, 3 + 7), gxGetSysColor(23)) << "the first letter's ink";
  EXPECT_EQ(gxGetPixel(dc, 5 + kWidth - 10 + 1, 3 + 7), gxGetSysColor(24)) << "past the text";
  gxDeleteDC(dc);
  gxPopupHide();
  EXPECT_FALSE(IsWindow(tip));
  EXPECT_FALSE(gxTestTipWindow());
  gxPopupShow(s.frame, 353, 1, 1, 0);
  gxPopupShowHelp(s.frame, u"No place");
  EXPECT_FALSE(gxTestTipWindow());
  gxPopupShow(s.frame, 353, 1, 1, 0);
  DestroyWindow(s.frame);
  EXPECT_FALSE(gxTestTipWindow()) << "the owner took its tip with it";
  s.frame = HWND();
  gxTestMenuFace(nullptr);
}

namespace {
std::vector<std::u16string> g_helpSeen;
HWND g_helpStrip;
LRESULT HelpFrameProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  const LRESULT r = gxDefFrameProc(window, message, wParam, lParam);
  if (message == WM_MENUSELECT) {
    GXCTLPART p{};
    gxGetCtlStripPart(g_helpStrip, GX_STATUS_HELP_PART, &p);
    g_helpSeen.push_back(p.text);
  }
  return r;
}
}  // namespace

// The frame's menus say what the hot item does: as the keys walk a pop-up
// menu the frame owns, the status strip shows each item's help (none for
// an item without one or a sub-menu) and nothing once the menu closes.
TEST(MenuHelp, TheHotItemsHelpShowsInTheStatusStrip) {
  StatusStrip s;
  GXWNDCLASS cls{0, HelpFrameProc, 0, nullptr, u"MenuHelpOwnFrame"};
  if (!gxClassExists(cls.className)) gxRegisterClass(&cls);
  const RECT r{0, 0, 400, 300};
  HWND frame = gxCreateWindow(cls.className, u"", 0, &r, HWND(), 0, nullptr, nullptr);
  g_helpStrip = s.strip;
  g_helpSeen.clear();
  GXMENUOBJ* menus = gxLoadMenu(s.module, 601);
  ASSERT_NE(menus, nullptr);
  GXMENUOBJ* menu = GetSubMenu(menus, 0);
  s.SetHelp(u"before");
  for (uint32_t key : {GX_VK_DOWN, GX_VK_DOWN, GX_VK_ESCAPE}) PostMessage(frame, WM_KEYDOWN, key, 0);
  EXPECT_EQ(gxPopupMenu(menu, 10, 10, frame, GX_POPUP_RETURNCMD), 0u);
  EXPECT_EQ(g_helpSeen, (std::vector<std::u16string>{kHelp353, u"", u""}));
  DestroyMenu(menus);
  DestroyWindow(frame);
}

namespace {

// Status strips of three status fields: the help part 1, a page field
// 21077 and a typing-mode field 21078 (strip 610), and one of a help part
// alone (strip 611).
const uint16_t kFields[] = {0, 3, 1, GXCTL_STATUS, 300, 20, 21077, GXCTL_STATUS, 110, 20,
                            21078, GXCTL_STATUS, 40, 20};
const uint16_t kHelpOnly[] = {0, 1, 1, GXCTL_STATUS, 100, 18};
const GXRESENTRY kFieldEntries[] = {
    {GXRES_WORDS, 610, sizeof kFields / 2, kFields},
    {GXRES_WORDS, 611, sizeof kHelpOnly / 2, kHelpOnly},
};
const GXRESTABLE kFieldTable{"statusfieldstest", sizeof kFieldEntries / sizeof kFieldEntries[0], kFieldEntries};

struct StatusFields {
  StatusFields() {
    module = gxRegisterResources(&kFieldTable);
    GXWNDCLASS cls{0, DefWindowProc, 0, nullptr, u"StatusFieldsFrame"};
    if (!gxClassExists(cls.className)) gxRegisterClass(&cls);
    const RECT r{0, 0, 800, 600};
    frame = gxCreateWindow(cls.className, u"", WS_VISIBLE, &r, HWND(), 0, nullptr, nullptr);
    strip = gxCreateCtlStrip(module, frame, 610, 0);
    other = gxCreateCtlStrip(module, frame, 611, 0);
  }
  ~StatusFields() {
    mnShowStatusStrip(HWND());
    DestroyWindow(frame);
  }
  RECT Part(HWND s, int32_t id) const {
    GXCTLPART p{};
    EXPECT_TRUE(gxGetCtlStripPart(s, id, &p)) << id;
    return p.rect;
  }
  RECT Placed(HWND s) const {
    RECT r{};
    GetWindowRect(s, &r);
    POINT origin{0, 0};
    ClientToScreen(frame, &origin);
    return RECT{r.left - origin.x, r.top - origin.y, r.right - origin.x, r.bottom - origin.y};
  }
  HINSTANCE module{};
  HWND frame, strip, other;
};

}  // namespace

// The shown status strip runs along the bottom of the area, the whole
// width, and the area ends above it; its help part takes the width the
// page and typing-mode fields leave (the padding of 2 between the parts
// counted), down to its smallest width on a narrow frame. Showing another
// strip hides the first; with none shown nothing is placed.
TEST(StatusStrip, PlacedAlongTheBottomWithTheHelpTakingWhatIsLeft) {
  StatusFields f;
  ASSERT_TRUE(f.strip);
  ASSERT_TRUE(f.other);
  EXPECT_FALSE(gxIsCtlStripShown(f.strip)) << "made hidden";
  mnShowStatusStrip(f.strip);
  EXPECT_EQ(mnhCurStatusStrip, f.strip);
  EXPECT_TRUE(gxIsCtlStripShown(f.strip));
  const struct {
    int32_t left, width, help;
  } cases[] = {
      {0, 800, 800 - 110 - 40 - 2 * 2},
      {10, 500, 500 - 154},
      {0, 154 + 40, 40},  // the help part's smallest width exactly
      {0, 120, 40},       // narrower: the smallest width, the rest cut off
  };
  for (const auto& c : cases) {
    RECT area{c.left, 30, c.left + c.width, 600};
    mnPlaceStatusStrip(&area);
    EXPECT_EQ(area.bottom, 580) << c.width;
    EXPECT_EQ(area.top, 30) << c.width;
    const RECT placed = f.Placed(f.strip);
    EXPECT_EQ(placed.left, c.left) << c.width;
    EXPECT_EQ(placed.top, 580) << c.width;
    EXPECT_EQ(placed.right, c.left + c.width) << c.width;
    EXPECT_EQ(placed.bottom, 600) << c.width;
    const RECT help = f.Part(f.strip, GX_STATUS_HELP_PART);
    EXPECT_EQ(help.left, 0) << c.width;
    EXPECT_EQ(help.right, c.help) << c.width;
    EXPECT_EQ(f.Part(f.strip, 21077).left, c.help + 2) << c.width;
    EXPECT_EQ(f.Part(f.strip, 21078).right, c.help + 2 + 110 + 2 + 40) << c.width;
  }
  // An area lower than the strip gives it what there is.
  RECT low{0, 590, 800, 600};
  mnPlaceStatusStrip(&low);
  EXPECT_EQ(low.bottom, 590);
  EXPECT_EQ(f.Placed(f.strip).top, 590);

  mnShowStatusStrip(f.other);
  EXPECT_FALSE(gxIsCtlStripShown(f.strip)) << "the one shown before";
  EXPECT_TRUE(gxIsCtlStripShown(f.other));
  RECT area{0, 0, 800, 600};
  mnPlaceStatusStrip(&area);
  EXPECT_EQ(area.bottom, 582);
  EXPECT_EQ(f.Part(f.other, GX_STATUS_HELP_PART).right, 800) << "no other parts";

  mnShowStatusStrip(HWND());
  EXPECT_FALSE(gxIsCtlStripShown(f.other));
  RECT untouched{0, 0, 800, 600};
  mnPlaceStatusStrip(&untouched);
  EXPECT_EQ(untouched.bottom, 600);
  mnPlaceStatusStrip(nullptr);
}

// The frame's headless paint shows the strip: the face, each field a
// sunken box (dark above and left, light below and right) and its text
// from 3 pixels in, cut at the field's inner edge. Every pixel of the
// strip is compared with that picture, computed here; the text cells only
// need ink (the test face's glyphs are the face's own business).
TEST(StatusStrip, PaintedAsSunkenFieldsWithTheirTexts) {
  gxTestMenuFace(GX_TEST_FACE);
  StatusFields f;
  ASSERT_TRUE(f.strip);
  mnShowStatusStrip(f.strip);
  RECT area{0, 0, 400, 300};
  mnPlaceStatusStrip(&area);
  ASSERT_EQ(area.bottom, 280);
  // Help "ab": two cells of 7 (the test face at 13 pixels); the page field
  // a text longer than it is; the typing-mode field empty.
  gxSendCtlStrip(f.strip, GX_STATUS_HELP_PART, GXCTL_SETTEXT, 0, reinterpret_cast<LPARAM>(u"ab"));
  gxSendCtlStrip(f.strip, 21077, GXCTL_SETTEXT, 0, reinterpret_cast<LPARAM>(u"MMMMMMMMMMMMMMMMMMMM"));
  HDC dc = gxGetDIBDC(400, 300);
  ASSERT_NE(dc, nullptr);
  gxTestPaintInto(f.frame, dc);
  const COLORREF face = gxGetSysColor(GX_COLOR_BTNFACE), dark = gxGetSysColor(GX_COLOR_GRAYTEXT),
                 light = gxGetSysColor(GX_COLOR_WINDOW), ink = gxGetSysColor(GX_COLOR_WINDOWTEXT);
  struct Field {
    int32_t id, chars;
    RECT r;
  } fields[] = {{GX_STATUS_HELP_PART, 2, {}}, {21077, 20, {}}, {21078, 0, {}}};
  for (Field& field : fields) field.r = f.Part(f.strip, field.id);
  ASSERT_EQ(fields[0].r.right, 400 - 154);
  ASSERT_EQ(fields[2].r.right, 400);
  const int32_t top = 280;
  int32_t wrong = 0;
  for (const Field& field : fields) {
    const RECT& r = field.r;
    // The text's cells, inside the edge: ink somewhere in each.
    const int32_t textLeft = r.left + 3, textRight = std::min<int32_t>(textLeft + 7 * field.chars, r.right - 1);
    for (int32_t cell = textLeft; cell < textRight; cell += 7) {
      bool inked = false;
      for (int32_t x = cell; x < std::min(cell + 7, textRight); ++x)
        for (int32_t y = r.top + 1; y < r.bottom - 1; ++y) inked = inked || gxGetPixel(dc, x, top + y) == ink;
      EXPECT_TRUE(inked) << "field " << field.id << " cell at " << cell;
    }
    for (int32_t y = r.top; y < r.bottom; ++y)
      for (int32_t x = r.left; x < r.right; ++x) {
        const bool inText = x >= textLeft && x < textRight && y > r.top && y < r.bottom - 1;
        if (inText) continue;
        COLORREF want = face;
        if (y == r.bottom - 1 || x == r.right - 1)
          want = light;
        else if (y == r.top || x == r.left)
          want = dark;
        if (gxGetPixel(dc, x, top + y) != want && ++wrong <= 5)
          ADD_FAILURE() << "field " << field.id << " at " << x << "," << y;
      }
  }
  // Between the fields and the parts' rows: the face.
  for (int32_t x : {fields[0].r.right, fields[0].r.right + 1, fields[1].r.right, fields[1].r.right + 1})
    for (int32_t y = 0; y < 20; ++y)
      if (gxGetPixel(dc, x, top + y) != face && ++wrong <= 10) ADD_FAILURE() << "padding at " << x << "," << y;
  EXPECT_EQ(wrong, 0);
  gxDeleteDC(dc);
  gxTestMenuFace(nullptr);
}

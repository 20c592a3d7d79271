// The frame's classes and menus at start: the Window sub-menu found by its
// Close All command (else the ninth sub-menu), the program's own menus, and
// what the end of the run frees.
#include <gtest/gtest.h>

#include "gxwin/frameui.h"

#include <string>

#include "frame/appframe.h"
#include "frametest.h"
#include "gxwin/frameui.h"
#include "gxwin/gxres.h"
#include "stocks/templatemru.h"
#include "windows/docrec.h"
#include "windows/docwindow.h"

namespace {

const char16_t kPopup[] = u"p", kItem[] = u"i", kNone[] = u"";
// Menu 1: ten pop-ups, Close All in the fourth. Menu 2: ten pop-ups, no
// Close All (the ninth is taken). Menu 3: two pop-ups, no Close All.
constexpr GXRESMENUITEM P{GXRES_MENU_POPUP, 0, kPopup}, E{GXRES_MENU_POPUP_END, 0, kNone},
    I{GXRES_MENU_ITEM, 100, kItem}, C{GXRES_MENU_ITEM, 365, kItem};
const GXRESMENUITEM kCloseAllFourth[] = {P, I, E, P, E, P, E, P, I, C, E, P, E, P, E, P, E, P, E, P, E, P, E};
const GXRESMENUITEM kNinth[] = {P, E, P, E, P, E, P, E, P, E, P, E, P, E, P, E, P, I, I, E, P, E};
const GXRESMENUITEM kShort[] = {P, E, P, I, E};
const GXRESENTRY kEntries[] = {
    {GXRES_MENU, 1, sizeof kCloseAllFourth / sizeof kCloseAllFourth[0], kCloseAllFourth},
    {GXRES_MENU, 2, sizeof kNinth / sizeof kNinth[0], kNinth},
    {GXRES_MENU, 3, sizeof kShort / sizeof kShort[0], kShort},
};
const GXRESTABLE kTable = {"frameclasses", 3, kEntries};

TEST(FrameMenus, TheWindowSubMenu) {
  HINSTANCE module = gxRegisterResources(&kTable);
  struct Case {
    uint32_t id;
    int32_t position;  // of the Window sub-menu; -1 none
  } cases[] = {{1, 3}, {2, 8}, {3, -1}};
  for (const Case& c : cases) {
    GXMENUOBJ* menu = gxLoadMenu(module, c.id);
    ASSERT_NE(menu, nullptr) << c.id;
    EXPECT_EQ(appFindWindowMenu(menu), c.position < 0 ? nullptr : GetSubMenu(menu, c.position)) << c.id;
    DestroyMenu(menu);
  }
  EXPECT_EQ(appFindWindowMenu(nullptr), nullptr);
}

// The designer's own main menu: its Window sub-menu holds Close All. The
// start also loads the list of the stocks used most from the settings.
TEST(FrameMenus, RegisteredAtStartAndFreedAtTheEnd) {
  UseDesignerResources();
  ASSERT_TRUE(gxCfgOpen(u"FrameMruTest"));
  ASSERT_TRUE(gxWriteCfgInt(u"PxTemplateMRU", u"nitems", 1));
  gxWriteCfgString(u"PxTemplateMRU", u"Name0", u"Round Sticker");
  gxWriteCfgString(u"PxTemplateMRU", u"Stock0", u"12345");
  gxWriteCfgInt(u"PxTemplateMRU", u"Cnt0", 2);
  gxWriteCfgInt(u"PxTemplateMRU", u"Time0", 0);
  ASSERT_EQ(appRegisterClasses(gxGetAppRes(), nullptr, 1), 1);
  EXPECT_TRUE(gxClassExists(WIN_BOARD_CLASS));
  GXMENUOBJ* window = appWindowMenu();
  ASSERT_NE(window, nullptr);
  char16_t text[32];
  ASSERT_EQ(GetMenuItemCount(appMainMenu()), 10);
  gxGetMenuString(appMainMenu(), 8, text, 32);
  EXPECT_EQ(std::u16string(text), u"&Window");
  EXPECT_EQ(GetSubMenu(appMainMenu(), 8), window);
  // Label documents show the main menu and its Window sub-menu.
  EXPECT_EQ(winLabelDocumentMenu(), appMainMenu());
  EXPECT_EQ(winLabelWindowMenu(), window);
  // Until a document is active the frame shows the short menu: File,
  // Tools, Window (the window list's) and Help.
  ASSERT_NE(appShortMenu(), nullptr);
  ASSERT_EQ(GetMenuItemCount(appShortMenu()), 4);
  GXMENUOBJ* shortWindow = nullptr;
  EXPECT_EQ(mnGetMenu(&shortWindow), appShortMenu());
  gxGetMenuString(appShortMenu(), 2, text, 32);
  EXPECT_EQ(std::u16string(text), u"&Window");
  EXPECT_EQ(shortWindow, GetSubMenu(appShortMenu(), 2));
  EXPECT_NE(appDatabaseMenu(), nullptr);
  EXPECT_NE(appSmallFont(), nullptr);
  EXPECT_NE(appTextCursor(), nullptr);
  // The view frame and view window classes are registered beside the board.
  EXPECT_TRUE(gxClassExists(u"KVE_BCPX"));
  EXPECT_TRUE(gxClassExists(u"BCPXCHILD"));
  GXCHAR name[64] = {}, reference[64] = {};
  ASSERT_EQ(stkGetTemplateMRUItem(0, name, 64, reference, 64), 1);
  EXPECT_EQ(std::u16string(name), u"Round Sticker");
  EXPECT_EQ(std::u16string(reference), u"12345");
  appFreeFrameResources();
  EXPECT_EQ(appSmallFont(), nullptr);
  EXPECT_NE(appMainMenu(), nullptr);  // the menus go with the design shell's
  appFreeMenus();
  EXPECT_EQ(appMainMenu(), nullptr);
  EXPECT_EQ(appWindowMenu(), nullptr);
  EXPECT_EQ(appDatabaseMenu(), nullptr);
  EXPECT_EQ(appShortMenu(), nullptr);
  EXPECT_EQ(mnGetMenu(nullptr), nullptr) << "the frame still shows a menu that is gone";
  EXPECT_EQ(winLabelDocumentMenu(), nullptr);
  EXPECT_EQ(winLabelWindowMenu(), nullptr);
  gxCfgClose(0);
}

}  // namespace

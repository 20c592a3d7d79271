// The frame's window classes, menus and what it frees at the end: the
// document windows' class registered at start, the main menu with its
// Window sub-menu and the database-window menu, and the frame-owned part of
// the shutdown.
#include "appentry.h"
#include "appframe.h"
#include "windows/docwindow.h"

namespace {
GXMENUOBJ* g_mainMenu = nullptr;
GXMENUOBJ* g_windowMenu = nullptr;  // part of the main menu
GXMENUOBJ* g_databaseMenu = nullptr;
constexpr uint32_t kMainMenu = 2000, kDatabaseMenu = 1003;
constexpr uint32_t kCloseAll = 365;
constexpr int32_t kWindowMenuPosition = 8;
}  // namespace

GXMENUOBJ* appFindWindowMenu(GXMENUOBJ* menu) {
  const int32_t n = GetMenuItemCount(menu);
  for (int32_t i = 0; i < n; ++i) {
    GXMENUOBJ* sub = GetSubMenu(menu, i);
    const int32_t items = GetMenuItemCount(sub);
    for (int32_t k = 0; k < items; ++k)
      if (GetMenuItemID(sub, k) == kCloseAll) return sub;
  }
  return GetSubMenu(menu, kWindowMenuPosition);
}

int32_t appRegisterClasses(HINSTANCE instance, HINSTANCE previous, int32_t /*show*/) {
  // A class that exists already (a second run in the same process) is kept.
  if (!previous && !gxClassExists(WIN_BOARD_CLASS)) winRegisterBoardClass(instance);
  if (!g_mainMenu) {
    g_mainMenu = gxLoadMenu(instance, kMainMenu);
    g_windowMenu = appFindWindowMenu(g_mainMenu);
  }
  if (!g_databaseMenu) g_databaseMenu = gxLoadMenu(instance, kDatabaseMenu);
  appLoadOemModule();
  return 1;
}

GXMENUOBJ* appMainMenu() { return g_mainMenu; }
GXMENUOBJ* appWindowMenu() { return g_windowMenu; }
GXMENUOBJ* appDatabaseMenu() { return g_databaseMenu; }

void appFreeFrameResources() {
  DestroyMenu(g_mainMenu);
  DestroyMenu(g_databaseMenu);
  g_mainMenu = g_windowMenu = g_databaseMenu = nullptr;
  appUnloadOemModule();
}

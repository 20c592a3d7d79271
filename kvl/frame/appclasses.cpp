// The frame's window classes, menus and what it frees at the end: the
// document windows' class registered at start, the main menu with its
// Window sub-menu and the database-window menu, the small font, and the
// frame-owned part of the shutdown.
#include "appentry.h"
#include "appframe.h"
#include "gxmemman/strings.h"
#include "gxwin/gdi.h"
#include "windows/docwindow.h"

namespace {
GXMENUOBJ* g_mainMenu = nullptr;
GXMENUOBJ* g_windowMenu = nullptr;  // part of the main menu
GXMENUOBJ* g_databaseMenu = nullptr;
constexpr uint32_t kMainMenu = 2000, kDatabaseMenu = 1003;
constexpr uint32_t kCloseAll = 365;
constexpr int32_t kWindowMenuPosition = 8;
HFONT g_smallFont = nullptr;

// The small font: 27/288 inch on the frame's screen (96 pixels per inch
// when the screen cannot be asked), a sans face.
HFONT MakeSmallFont() {
  int32_t dpi = 0;
  if (HDC dc = gxGetDC(mnhWndFrame)) {
    dpi = gxGetDeviceCaps(dc, GX_LOGPIXELSY);
    gxReleaseDC(mnhWndFrame, dc);
  }
  if (dpi <= 0) dpi = 96;
  GXFONTSPEC spec{};
  spec.height = static_cast<uint16_t>(27 * dpi / 288);
  spec.style = 0x4000;
  spec.spacing = 50;
  spec.width = 50;
  gxCopyString(spec.face, u"Small Fonts", GX_FACE_UNITS);
  return gxCreateFont(nullptr, &spec);
}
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
  if (!g_smallFont) g_smallFont = MakeSmallFont();
  return 1;
}

HFONT appSmallFont() { return g_smallFont; }

GXMENUOBJ* appMainMenu() { return g_mainMenu; }
GXMENUOBJ* appWindowMenu() { return g_windowMenu; }
GXMENUOBJ* appDatabaseMenu() { return g_databaseMenu; }

void appFreeFrameResources() {
  DestroyMenu(g_mainMenu);
  DestroyMenu(g_databaseMenu);
  g_mainMenu = g_windowMenu = g_databaseMenu = nullptr;
  if (g_smallFont) gxDeleteFont(g_smallFont);
  g_smallFont = nullptr;
  appUnloadOemModule();
}

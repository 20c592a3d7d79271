// The frame's window classes, menus and what it frees at the end: the
// document windows' class registered at start, the main menu with its
// Window sub-menu and the database-window menu, the small font, and the
// frame-owned part of the shutdown.
#include "appentry.h"
#include "frame/frameservices.h"
#include "appframe.h"
#include "gxmemman/strings.h"
#include "gxwin/frameui.h"
#include "gxwin/gdi.h"
#include "bcdmm/bcdmm.h"
#include "kvos/trace.h"
#include "stocks/catalogues.h"
#include "stocks/sheetpreview.h"
#include "stocks/stocks.h"
#include "stocks/templatemru.h"
#include "windows/docrec.h"
#include "windows/docwindow.h"
#include "windows/shell.h"
#include "windows/winerror.h"

namespace {
GXMENUOBJ* g_mainMenu = nullptr;
GXMENUOBJ* g_windowMenu = nullptr;  // part of the main menu
GXMENUOBJ* g_databaseMenu = nullptr;
GXMENUOBJ* g_shortMenu = nullptr;        // the menu without documents
GXMENUOBJ* g_shortWindowMenu = nullptr;  // part of the short menu
constexpr uint32_t kMainMenu = 2000, kDatabaseMenu = 1003, kShortMenu = 900;
constexpr uint32_t kCloseAll = 365;
constexpr int32_t kWindowMenuPosition = 8;
HFONT g_smallFont = nullptr;
HCURSOR g_textCursor = nullptr;
bool g_mediaManager = false;
constexpr uint32_t kTextCursor = 32513;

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
  // 1. The document side's window classes. A class that exists already (a
  // second run in the same process) is kept.
  if (!previous) {
    if (!gxClassExists(WIN_BOARD_CLASS)) winRegisterBoardClass(instance);
    GXWNDCLASS viewFrame{0, winViewFrameProc, 12, instance, u"KVE_BCPX"};
    GXWNDCLASS viewWindow{0, winViewWindowProc, 4, instance, u"BCPXCHILD"};
    if (!gxClassExists(viewFrame.className)) gxRegisterClass(&viewFrame);
    if (!gxClassExists(viewWindow.className)) gxRegisterClass(&viewWindow);
  }
  kvos::Trace("frame: init classes");
  // 2. The main menu with its Window sub-menu (the MDI window list) and the
  // database window's menu.
  if (!g_mainMenu) {
    g_mainMenu = gxLoadMenu(instance, kMainMenu);
    appPrepareMenu(nullptr, g_mainMenu);
    g_windowMenu = appFindWindowMenu(g_mainMenu);
    // Label documents show the main menu while they are active.
    winSetLabelMenus(g_mainMenu, g_windowMenu);
  }
  if (!g_databaseMenu) g_databaseMenu = gxLoadMenu(instance, kDatabaseMenu);
  // The short menu, the frame's while no document is active.
  if (!g_shortMenu) {
    g_shortMenu = gxLoadMenu(instance, kShortMenu);
    appPrepareMenu(nullptr, g_shortMenu);
    g_shortWindowMenu = appFindWindowMenu(g_shortMenu);
  }
  appShowShortMenu();
  // 3. The media manager; without it the media features stay off.
  if (!g_mediaManager) {
    g_mediaManager = bcdmmInit() != 0;
    kvos::Trace(g_mediaManager ? "frame: init media manager" : "frame: init media manager off");
  }
  // 4. The optional module.
  appLoadOemModule();
  // 5. The catalogues. The stock files stand for them until they are
  // built: without any stock file the program shows "DBX Error" and the
  // start fails.
  if (!stkScanStockFiles()) {
    kvos::Trace("frame: init catalogues failed");
    GXCHAR title[65], text[129];
    gxLoadString(nullptr, IDS_DBX_ERROR_TITLE, title, 65);
    gxLoadString(nullptr, IDS_DBX_ERROR_TEXT, text, 129);
    gxMessageBoxHelp(HWND(), text, title, 0, 0);
    return 0;
  }
  // Every catalogue is read from its index file or built again.
  if (!catRebuildAll(0)) {
    kvos::Trace("frame: init catalogues failed");
    return 0;
  }
  kvos::Trace("frame: init catalogues");
  // The stocks and templates used most, offered first.
  stkLoadTemplateMRU();
  // 6. The small font (also the sheet previews' feed caption); 7. the
  // program's own text cursor.
  if (!g_smallFont) g_smallFont = MakeSmallFont();
  stkSetPreviewFont(g_smallFont);
  if (!g_textCursor) g_textCursor = gxLoadCursor(instance, kTextCursor);
  return 1;
}

HFONT appSmallFont() { return g_smallFont; }

GXMENUOBJ* appMainMenu() { return g_mainMenu; }
GXMENUOBJ* appWindowMenu() { return g_windowMenu; }
GXMENUOBJ* appShortMenu() { return g_shortMenu; }
void app::ShowShortMenu() { mnSetMenu(g_shortMenu, g_shortWindowMenu, 0); }
GXMENUOBJ* appDatabaseMenu() { return g_databaseMenu; }

HCURSOR appTextCursor() { return g_textCursor; }

void appFreeFrameResources() {
  winFreeBoardBrushes();
  stkSetPreviewFont(nullptr);
  if (g_smallFont) gxDeleteFont(g_smallFont);
  g_smallFont = nullptr;
  appPicEditCleanup();
  // The media manager is shut down whatever its start gave: a start that
  // failed part way may hold what it had made by then.
  bcdmmShutdown();
  g_mediaManager = false;
  appUnloadOemModule();
  // The hosted pages' word table (resource 1028) and the lists loaded with
  // it are let go; a later use loads them again.
  appReleasePageLists();
}

void appFreeMenus() {
  winSetLabelMenus(nullptr, nullptr);
  // The frame lets go of the menu it shows when it is one of these.
  if (GXMENUOBJ* shown = mnGetMenu(nullptr); shown && (shown == g_mainMenu || shown == g_shortMenu))
    mnSetMenu(nullptr, nullptr, 0);
  DestroyMenu(g_mainMenu);
  DestroyMenu(g_databaseMenu);
  DestroyMenu(g_shortMenu);
  g_mainMenu = g_windowMenu = g_databaseMenu = g_shortMenu = g_shortWindowMenu = nullptr;
}

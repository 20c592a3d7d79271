// The frame's commands and its window: the command handler every menu
// command reaches first, the frame's own messages, the pruning of menus as
// they pop up, the variables of the file-association script and the
// painting of the frame's client background.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "appcfg.h"
#include "frame/frameservices.h"
#include "appentry.h"
#include "appframe.h"
#include "apppages.h"
#include "apppending.h"
#include "doc/frameservices.h"
#include "doc/idleupdate.h"
#include "gxmemman/path.h"
#include "gxwin/ctlstrip.h"
#include "gxwin/frameui.h"
#include "gxwin/menustate.h"
#include "gxwin/shellsvc.h"
#include "kvos/trace.h"
#include "kvos/utf.h"
#include "printing/measuring.h"
#include "printing/printjob.h"
#include "printing/printmanager.h"
#include "printing/printsetup.h"
#include "stocks/templatemru.h"
#include "edit/objclipboard.h"
#include "windows/docframe.h"
#include "windows/recentmenu.h"
#include "windows/shell.h"
#include "windows/shellstate.h"
#include "windows/stripboxes.h"
#include "windows/stripdraw.h"
#include "windows/winerror.h"

namespace {

// Commands of the menus and of the start page the frame answers.
enum : uint32_t {
  kCmdOpenTemplate = 127, kCmdHelpContents = 216, kCmdWizard = 330, kCmdOpen = 352, kCmdNew = 353,
  kCmdPrinterSetup = 354, kCmdExit = 355, kCmdPopupHelp = 383, kCmdSendAll = 419, kCmdOpenAlt = 439,
  kCmdOptions = 468, kCmdUserProfile = 470, kCmdAnnouncements = 3864, kCmdNewAlt = 4041, kCmdStartupItem = 4042,
  kCmdOpenUserTemplate = 4051, kCmdContentItem = 4054, kCmdOemFirst = 3749, kCmdOemLast = 3758,
  kCmdTarnwell = 3807, kCmdTarnwellOnly = 4055, kCmdOnlineConnect = 3869, kCmdNothing = 4024,
  kCmdMappedFile = 4025, kCmdCloseAll = 365,
};
constexpr uint32_t kStrMappedFile = 1906, kStrMappedFileMissing = 1909, kStrProduct = 900;
constexpr int32_t kHelpContentsTopic = 216;
constexpr int32_t kPowerQuerySuspend = 0;
constexpr LRESULT kPowerDeny = 0x424D5144;

struct LinkKey {
  uint32_t command;
  const char16_t* key;
};
constexpr LinkKey kLinkKeys[] = {
    {111, u"order"}, {123, u"order"}, {124, u"order"},   {125, u"order"},   {128, u"order"},
    {132, u"order"}, {133, u"order"}, {330, u"order"},   {113, u"labels"},  {114, u"updates"},
    {115, u"home"},  {4013, u"home"}, {116, u"specials"}, {118, u"forums"}, {3861, u"support"},
};

const char16_t* LinkKeyOf(uint32_t command) {
  for (const LinkKey& k : kLinkKeys)
    if (k.command == command) return k.key;
  return nullptr;
}

bool IsWebLinkCommand(uint32_t c) {
  return c == 111 || c == 113 || c == 114 || c == 115 || c == 116 || c == 118 || c == 3861;
}

// Recent file n (0-9) of commands 357-361 and 4030-4034; -1 for others.
int32_t RecentIndex(uint32_t c) {
  if (c >= 357 && c <= 361) return static_cast<int32_t>(c - 357);
  if (c >= 4030 && c <= 4034) return static_cast<int32_t>(c - 4030 + 5);
  return -1;
}

// Recent template n (0-9) of commands 4035-4040 and 4059-4062; -1 for others.
int32_t TemplateIndex(uint32_t c) {
  if (c >= 4035 && c <= 4040) return static_cast<int32_t>(c - 4035);
  if (c >= 4059 && c <= 4062) return static_cast<int32_t>(c - 4059 + 6);
  return -1;
}

HWND ActiveChild() {
  if (!mnhWndMDIClient) return HWND();
  HWND active(static_cast<uint32_t>(SendMessage(mnhWndMDIClient, WM_MDIGETACTIVE, 0, 0)));
  return IsWindow(active) ? active : HWND();
}

int32_t OpenRecentFile(int32_t index) {
  gxClearUndo(nullptr);
  if (index < 0 || index >= appRecentFiles.count) return 0;
  APPRECENTFILE entry = appRecentFiles.files[index];
  if (appOpenDocument(nullptr, HWND(), entry.name, entry.type, 0, nullptr, 0)) return 1;
  // A file that cannot be opened leaves the list (and the start page).
  appRemoveRecentFile(index);
  appSaveRecentFiles();
  appRefreshStartPage();
  return 0;
}

int32_t OpenRecentTemplate(int32_t index) {
  char16_t name[128] = {0};
  NEWDOCREQSTR* request = new NEWDOCREQSTR();
  int32_t made = 0;
  if (stkGetTemplateMRUItem(index, name, 128, request->fileName, NEWDOC_REF_CHARS) && request->fileName[0])
    made = winNewDocWindow(&mnMDIRect, request->fileName, request, 0) ? 1 : 0;
  delete request;
  return made;
}

// The start-up item as the start loop opens it.
int32_t OpenStartupItem() { return appOpenStartupItem(0); }

// Command 4025: the file string 1906 names, opened by the program mapped
// to it; when there is none, message 1909.
int32_t OpenMappedFile(HWND frame) {
  char16_t file[261] = {0};
  gxLoadString(gxGetAppRes(), kStrMappedFile, file, 261);
  if (file[0] && gxFileHasApplicationMapped(file)) {
    std::u16string path = file;
    if (path[0] != u'/') path = std::u16string(gxProgPath()) + path;
    if (appOpenRegularFile(path.c_str()) >= 0) return appLaunchBrowser(path.c_str());
    return 0;
  }
  char16_t text[512] = {0}, title[129] = {0};
  gxLoadString(gxGetAppRes(), kStrMappedFileMissing, text, 512);
  gxLoadString(gxGetAppRes(), kStrProduct, title, 129);
  gxMessageBoxHelp(frame, text, title, MB_OK, 0);
  return 0;
}

// Command 365: every child of the MDI area but the start page closed as its
// own Close closes it (a document asks first whether to keep its changes);
// one the user keeps open ends the round.
void CloseAllWindows() {
  if (!mnhWndMDIClient) return;
  int32_t n = 0;
  const HWND* kids = gxGetChildren(mnhWndMDIClient, &n);
  const std::vector<HWND> children(kids, kids + n);
  for (HWND child : children) {
    if (!IsWindow(child) || child == appStartPage()) continue;
    SendMessage(child, WM_CLOSE, 0, 0);
    if (IsWindow(child)) return;
  }
}

// The commands answered whatever window is active; true when handled.
bool GlobalCommand(HWND frame, uint32_t command, uint32_t code, LRESULT* result) {
  *result = 0;
  if (IsWebLinkCommand(command)) {
    *result = appOpenWebLink(frame, command);
    return true;
  }
  const int32_t recent = RecentIndex(command);
  if (recent >= 0) {
    OpenRecentFile(recent);
    return true;
  }
  if (command >= kCmdOemFirst && command <= kCmdOemLast) {
    appOemCommand(static_cast<int32_t>(command - kCmdOemFirst));
    return true;
  }
  switch (command) {
    case kCmdOpenTemplate:
      gxClearUndo(nullptr);
      appOpenDocument(nullptr, HWND(), nullptr, 0, 3, nullptr, 0);
      return true;
    case kCmdHelpContents:
      appShowHelpContents();
      return true;
    case 373:
    case 386:
      *result = appShowAboutBoard();
      return true;
    case kCmdSendAll:
      mnSendToAll(WM_COMMAND, MAKEWPARAM(command, code), 0);
      return true;
    case kCmdTarnwell:
      appTarnwellDialog(nullptr, nullptr, u"tarnwell-template");
      return true;
    case kCmdTarnwellOnly:
      appTarnwellDialog(nullptr, nullptr, u"tarnwell-templateonly");
      return true;
    case kCmdOnlineConnect:
      winOnlineConnectDialog(frame);
      return true;
    case kCmdNothing:
      return true;
    case APP_CMD_SHOW_CONTROL_STRIP:
      appSwitchControlStrips(!mnCtrlStripSwitchedOn());
      return true;
    case APP_CMD_SHOW_STATUS_STRIP:
      appSwitchStatusStrip(!mnStatusStripSwitchedOn());
      return true;
    case kCmdMappedFile:
      OpenMappedFile(frame);
      return true;
    case kCmdExit:
      // As the frame's own close: the documents are asked, then the run
      // ends.
      SendMessage(frame, WM_CLOSE, 0, 0);
      return true;
    case kCmdCloseAll:
      CloseAllWindows();
      return true;
    default:
      return false;
  }
}

// The commands the frame answers while no document is active (none, a
// minimised one or the start page). *passOn: the active child is sent the
// command afterwards.
bool NoDocumentCommand(HWND frame, uint32_t command, LPARAM lParam, LRESULT* result, bool* passOn) {
  *result = 0;
  *passOn = false;
  const int32_t tmpl = TemplateIndex(command);
  if (tmpl >= 0) {
    OpenRecentTemplate(tmpl);
    *passOn = true;
    return true;
  }
  switch (command) {
    case kCmdWizard:
      gxClearUndo(nullptr);
      stkStockWizard(frame);
      return true;
    case kCmdOpen:
    case kCmdOpenAlt:
      gxClearUndo(nullptr);
      appOpenDocument(nullptr, HWND(), nullptr, 0, 2, nullptr, 0);
      return true;
    case kCmdNew:
      gxClearUndo(nullptr);
      appNewDocument(nullptr, HWND(), nullptr, 0, 0, 0);
      return true;
    case kCmdPrinterSetup:
      gxClearUndo(nullptr);
      prnPrinterSetupDialog(frame);
      return true;
    case kCmdOptions:
      appProgramOptionsDialog(frame);
      return true;
    case kCmdUserProfile:
      appUserInfoDialog(frame);
      return true;
    case kCmdContentItem:
      *result = winOpenContentItem(nullptr, lParam);
      return true;
    case kCmdAnnouncements:
      winShowAnnouncements(frame);
      *passOn = true;
      return true;
    case kCmdNewAlt:
      appNewDocument(nullptr, HWND(), nullptr, 0, 1, 1);
      *passOn = true;
      return true;
    case kCmdStartupItem:
      OpenStartupItem();
      *passOn = true;
      return true;
    case kCmdOpenUserTemplate:
      gxClearUndo(nullptr);
      appOpenDocument(nullptr, HWND(), nullptr, 0, 2, nullptr, 1);
      *passOn = true;
      return true;
    default:
      return false;
  }
}

}  // namespace

int32_t app::OpenWebLink(HWND /*window*/, uint32_t command) {
  return appOpenWebLinkKey(LinkKeyOf(command));
}

int32_t app::OpenWebLinkKey(const char16_t* key) {
  if (!key || !key[0]) return 0;
  char16_t link[1024] = {0};
  if (!appBuildWebLink(key, link, 1024, nullptr)) return 0;
  return appLaunchBrowser(link);
}

void app::ShowHelpContents() {
  const int32_t before = gxSetHelpTopic(kHelpContentsTopic);
  gxShowHelp(mnhWndFrame, 1);
  gxSetHelpTopic(before);
}

LRESULT appFrameCommand(HWND frame, uint32_t command, LPARAM lParam, uint32_t code) {
  LRESULT result = 0;
  if (GlobalCommand(frame, command, code, &result)) {
    kvos::Trace("frame: command " + std::to_string(command) + " handled");
    return result;
  }
  HWND active = ActiveChild();
  const bool noDocument = !active || IsIconic(active) || active == appStartPage();
  if (noDocument) {
    bool passOn = false;
    if (NoDocumentCommand(frame, command, lParam, &result, &passOn)) {
      kvos::Trace("frame: command " + std::to_string(command) + " handled");
      if (!passOn) return result;
      // The child that was active when the command came (the start page),
      // not a document the command has just made.
      if (IsWindow(active)) SendMessage(active, WM_COMMAND, MAKEWPARAM(command, code), lParam);
      return result;
    }
    // The start page acts on none of the menus' commands: one the frame
    // did not take goes no further.
    if (active && active == appStartPage()) kvos::Trace("frame: command " + std::to_string(command) + " not handled");
  }
  if (!active) {
    kvos::Trace("frame: command " + std::to_string(command) + " not handled");
    return 0;
  }
  return SendMessage(active, WM_COMMAND, MAKEWPARAM(command, code), lParam);
}

// ---------------------------------------------------------------------------
// Menus as they pop up.

int32_t appDeleteMenuItemAt(GXMENUOBJ* menu, uint32_t /*command*/, int32_t position) {
  const int32_t count = GetMenuItemCount(menu);
  if (!menu || position < 0 || position >= count) return 0;
  const bool first = position == 0;
  const bool afterSeparator = position > 0 && GetMenuItemID(menu, position - 1) == 0;
  DeleteMenu(menu, static_cast<uint32_t>(position), MF_BYPOSITION);
  // The separator that now follows would stand doubled (or first).
  if ((first || afterSeparator) && position < GetMenuItemCount(menu) && GetMenuItemID(menu, position) == 0)
    DeleteMenu(menu, static_cast<uint32_t>(position), MF_BYPOSITION);
  return 1;
}

int32_t appPrepareMenuItem(GXMENUOBJ* menu, uint32_t command, int32_t position) {
  const uint32_t byCommand = MF_BYPOSITION;
  const uint32_t at = static_cast<uint32_t>(position);
  switch (command) {
    case 111:
      appDeleteMenuItemAt(menu, command, position);
      return 1;
    case 113:
      EnableMenuItem(menu, at, byCommand | MF_ENABLED);
      return 1;
    case 114:
    case 3861:
      EnableMenuItem(menu, at, byCommand | (appBrowserAvailable() ? MF_ENABLED : MF_GRAYED));
      return 1;
    case kCmdExit:
      winFillRecentMenu(menu, position);
      return 1;
    case kCmdPopupHelp:
      CheckMenuItem(menu, at, byCommand | (gxPopupIsEnabled() ? MF_CHECKED : MF_UNCHECKED));
      return 1;
    case APP_CMD_SHOW_CONTROL_STRIP:
      CheckMenuItem(menu, at,
                    byCommand | (IsWindow(appControlStrip(0)) && gxIsCtlStripShown(appControlStrip(0)) ? MF_CHECKED
                                                                                                         : MF_UNCHECKED));
      return 1;
    case APP_CMD_SHOW_STATUS_STRIP:
      CheckMenuItem(menu, at,
                    byCommand | (IsWindow(mnhCurStatusStrip) && gxIsCtlStripShown(mnhCurStatusStrip) ? MF_CHECKED
                                                                                                     : MF_UNCHECKED));
      return 1;
    case kCmdWizard:
    case kCmdPrinterSetup:
    case kCmdTarnwell:
    case kCmdTarnwellOnly:
    case kCmdAnnouncements:
      return 1;
    default:
      break;
  }
  if (command >= kCmdOemFirst && command <= kCmdOemLast) {
    const bool on = appOemCommandAvail(static_cast<int32_t>(command - kCmdOemFirst)) != 0;
    EnableMenuItem(menu, at, byCommand | (on ? MF_ENABLED : MF_GRAYED));
    return 1;
  }
  return 0;
}

void appPrepareMenuItems(GXMENUOBJ* menu) {
  if (!menu) return;
  for (int32_t i = GetMenuItemCount(menu) - 1; i >= 0; --i) {
    if (i >= GetMenuItemCount(menu)) continue;  // a separator went with an item
    const uint32_t id = GetMenuItemID(menu, i);
    if (id == 0 || id == GX_MENU_POPUP) continue;
    appPrepareMenuItem(menu, id, i);
  }
}

// ---------------------------------------------------------------------------
// The frame's messages beyond the second start's items.

namespace {
// A click on the print notifier: a stalled job's window, else the print
// manager's own.
void PrintNotifierClicked(HWND, intptr_t) { prnShowPendingJobs(); }
}  // namespace

void appShowPrintNotifier() {
  uint32_t raise = 0;
  const int32_t state = prnTakePrintNotifier(&raise);
  // A stalled job's window comes forward once, when it is first reported.
  if (raise) prnBringWindowToFront(raise);
  if (state == appStripNotifierIcon() || (state < 0 && appStripNotifierIcon() <= 0)) return;
  kvos::Trace("frame: print notifier " + std::to_string(state));
  if (state < 0)
    appSetStripNotifier(-1, nullptr, 0);
  else
    appSetStripNotifier(state, PrintNotifierClicked, 0);
}

int32_t appFrameMessageHook(HWND frame, uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  *result = 0;
  switch (message) {
    case PRN_NOTIFIER_MESSAGE:
      // The print jobs this designer handed to the print manager changed.
      appShowPrintNotifier();
      return 1;
    case WM_SYSCOLORCHANGE:
      // Colours given as system colours follow the new values when drawn;
      // the board brushes are made again from the board colours.
      winCreateBoardBrushes();
      mnSendToAll(message, wParam, lParam);
      return 0;
    case 773:  // render one announced clipboard format
      txtRenderClipboardFormat(static_cast<uint32_t>(wParam), 1);
      return 0;
    case 774:  // render every announced format (the program is ending)
      txtRenderClipboardFormat(0, 1);
      return 0;
    case GXCTL_MSG_DRAWITEM:
      // Owner-drawn control-strip items: drawn by the active view, or by
      // the default. The answer tells the strip that the item is drawn
      // (else the strip writes the item's text over the drawing).
      if (!winStripDrawItem(frame, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam))) return 0;
      *result = 1;
      return 1;
    case GXCTL_MSG_MEASUREITEM:
      if (!winStripMeasureRequest(frame, reinterpret_cast<MEASUREITEMSTRUCT*>(lParam))) return 0;
      *result = 1;
      return 1;
    case WM_SETTINGCHANGE:
      // Without a section name the whole system changed: the screen's
      // resolution and colours are read again.
      if (lParam == 0) winUpdateScreenCaps();
      mnSendToAll(message, wParam, lParam);
      return 0;
    case 1287:
      // The document windows update, and the strips and menus follow when
      // the program is idle.
      mnSendToAll(message, wParam, lParam);
      winScheduleIdleUpdate();
      return 0;
    case 1292:
      mnSendToAll(message, wParam, lParam);
      return 0;
    case 27:
      if (prnOpenPrinterDialogs() == 0) prnResetInfoContext(nullptr);
      return 0;
    case WM_FONTCHANGE:
      // The font list is read again, every document's cached fonts go and
      // the strips' font boxes are refilled when idle.
      prnFontsChanged();
      winScheduleIdleUpdate();
      mnSendToAll(message, wParam, lParam);
      return 0;
    case WM_SYSCOMMAND:
    case 1142: {
      HWND active = ActiveChild();
      if (active) SendMessage(active, message, wParam, lParam);
      return 0;
    }
    case WM_INITMENUPOPUP: {
      GXMENUOBJ* menu = reinterpret_cast<GXMENUOBJ*>(wParam);
      appPrepareMenuItems(menu);
      return 1;
    }
    case 536:
      if (wParam == kPowerQuerySuspend) {
        *result = prnJobsRunning() > 0 ? kPowerDeny : 1;
        return 1;
      }
      return 0;
    default:
      return 0;
  }
}

// ---------------------------------------------------------------------------
// The file-association script's variables.

int32_t appRegistryScriptVars(const char16_t* name, char16_t* out, int32_t size) {
  if (!name || !out || size <= 0) return 0;
  out[0] = 0;
  auto same = [](const char16_t* a, const char* b) {
    for (;; ++a, ++b) {
      char16_t x = *a >= u'a' && *a <= u'z' ? static_cast<char16_t>(*a - 32) : *a;
      char y = *b >= 'a' && *b <= 'z' ? static_cast<char>(*b - 32) : *b;
      if (x != static_cast<char16_t>(static_cast<unsigned char>(y))) return false;
      if (!x) return true;
    }
  };
  auto put = [&](const std::u16string& v) {
    // A value that does not fit is not given cut.
    if (static_cast<int32_t>(v.size()) >= size) return 0;
    std::memcpy(out, v.c_str(), (v.size() + 1) * sizeof(char16_t));
    return 1;
  };
  auto str = [](uint32_t id) {
    char16_t b[261] = {0};
    gxLoadString(gxGetAppRes(), id, b, 261);
    return std::u16string(b);
  };
  int32_t major = 0;
  appGetFileVersion(&major, nullptr, nullptr, nullptr);
  const std::u16string prog = gxProgName() ? gxProgName() : u"";
  const std::u16string keyBase = prog + u".." + kvos::ToUtf16(std::to_string(major));
  if (same(name, "BCCLSID")) return put(str(930));
  if (same(name, "BCKEY")) return put(keyBase);
  if (same(name, "BCKEYDOC")) return put(keyBase + u".doc");
  if (same(name, "BCKEYTEMP")) return put(keyBase + u".template");
  if (same(name, "APPNAME")) return put(str(900));
  if (same(name, "DOCNAME")) return put(str(1948));
  if (same(name, "TEMPNAME")) return put(str(1949));
  if (same(name, "EXEPATH")) return put(u"\"" + std::u16string(gxProgPath() ? gxProgPath() : u"") + prog + u"\"");
  if (same(name, "APPBASE")) return put(prog);
  if (same(name, "MAJORVER")) return put(kvos::ToUtf16(std::to_string(major)));
  if (same(name, "FileExt")) return put(str(1476));
  if (same(name, "TemplateExt")) return put(str(1889));
  return 0;
}

// ---------------------------------------------------------------------------
// The frame's client background: the board desktop colour, then the theme
// parts over the strip band and the main area (the window library's theme
// drawing draws nothing in this build). The window library has no caption
// gripper to paint and sends no paint messages headless; the slot paints
// when it is called.

int32_t appPaintFrameClient(HWND window, uint32_t message, void* dc, intptr_t /*ignored*/, HWND child) {
  if (!IsWindow(window) || (message != 15 && message != 20 && message != 1141)) return 1;
  HDC context = message == 1141 ? static_cast<HDC>(dc) : gxGetDC(window);
  if (!context) return 1;
  RECT rect{};
  GetClientRect(window, &rect);
  if (message == 1141 && IsWindow(child)) {
    // The child paints the frame's background behind it: offset by the
    // child's origin in the window's client coordinates. A child's
    // rectangle is kept in its parent's client coordinates, a top-level
    // window's on the screen: the origins add up along the parents.
    auto origin = [](HWND w) {
      POINT p{0, 0};
      for (int32_t depth = 0; IsWindow(w) && depth < 64; w = GetParent(w), ++depth) {
        RECT r{};
        GetWindowRect(w, &r);
        p.x += r.left;
        p.y += r.top;
      }
      return p;
    };
    const POINT c = origin(child), w = origin(window);
    const int32_t dx = c.x - w.x, dy = c.y - w.y;
    rect.left -= dx;
    rect.right -= dx;
    rect.top -= dy;
    rect.bottom -= dy;
  }
  HBRUSH brush = gxCreateSolidBrush(appOptions.boardColors[0]);
  if (brush) {
    gxFillRect(context, &rect, brush);
    gxDeleteBrush(brush);
  }
  // The strip band and the main area below it in their theme parts (the
  // theme draws nothing in this build; the desktop colour stays).
  int32_t stripTop = 0, topRowBottom = 0;
  appStripBand(&stripTop, &topRowBottom);
  const RECT band{rect.left, rect.top + stripTop, rect.right, rect.top + topRowBottom};
  const RECT main{rect.left, band.bottom, rect.right, rect.bottom};
  gxThemeDrawControl(window, context, u"Korvaline-ControlStripArea", 0, &band);
  gxThemeDrawControl(window, context, u"Korvaline-Main", 0, &main);
  if (message != 1141) gxReleaseDC(window, context);
  return 1;
}

int32_t app::ShowAboutBoard() { return appShowBoard(mnhWndFrame, u"ABOUT"); }

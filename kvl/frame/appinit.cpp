// The designer's start and stop around the window library: initialisation,
// the start loop over the command-line items and the start-up item, the
// close query, the second start's items and the shutdown.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "appcfg.h"
#include "appentry.h"
#include "appframe.h"
#include "kvos/fileio.h"
#include "kvos/trace.h"
#include "kvos/utf.h"
#include "printing/printing.h"
#include "stocks/stocks.h"
#include "windows/docframe.h"
#include "windows/winerror.h"

namespace {
int32_t g_pendingStart = 0;  // 2 New, 3 Open after start
}  // namespace

std::string appConfigFilePath(const char* name) {
  const char* x = std::getenv("XDG_CONFIG_HOME");
  std::string base = x && *x ? x : std::string(std::getenv("HOME") ? std::getenv("HOME") : ".") + "/.config";
  std::string dir = base + "/korvaline";
  kvos::MakeFolders(dir);
  return dir + "/" + name;
}

// The automation control closes the designer silently with the message
// number it reads here. Only this one value is written: the file's other
// sections and keys stay as they were.
void appWriteCleanExitValue() {
  std::u16string path = kvos::ToUtf16(appConfigFilePath("bcdmap.ini"));
  appIniWrite(path.c_str(), u"Messages", u"CanCleanExit", u"1377");
}

void appFillStartupRequest(const STARTUPFILESTR* record, NEWDOCREQSTR* request) {
  if (!record || !request) return;
  *request = NEWDOCREQSTR{};
  auto copy = [](char16_t* out, size_t size, const char16_t* text) {
    size_t n = 0;
    for (; n + 1 < size && text[n]; ++n) out[n] = text[n];
    out[n] = 0;
  };
  if (record->fileType != 1) copy(request->fileName, NEWDOC_REF_CHARS, record->file);
  request->blank = record->blank;
  request->user = record->user;
  request->stock = record->stock;
  copy(request->defaultMF, 64, record->defaultMF);
  request->fillDlg = record->fillDlg;
  request->coordinate = record->coordinate;
}

int32_t appDispatchPending() {
  int32_t n = 0;
  while (gxDispatch(mnhWndFrame, 3, 0, HWND())) ++n;
  return n;
}

int32_t appInit(HINSTANCE instance, HINSTANCE previous, int32_t show, char16_t** items) {
  winInstallStoreUi();
  appDispatchPending();
  appWriteCleanExitValue();
  appDispatchPending();
  appInitUserFolders();
  appDispatchPending();
  // The stock files stand for the catalogues until those are built; without
  // any stock file the program shows "DBX Error" and ends.
  if (!stkScanStockFiles()) {
    GXCHAR title[65], text[129];
    gxLoadString(nullptr, IDS_DBX_ERROR_TITLE, title, 65);
    gxLoadString(nullptr, IDS_DBX_ERROR_TEXT, text, 129);
    gxMessageBoxHelp(HWND(), text, title, 0, 0);
    std::exit(0);
  }
  if (!appRegisterClasses(instance, previous, show)) return 0;
  appDispatchPending();

  bool wantStartupItem = appStartupFile.type == 1;
  g_pendingStart = (appStartupFile.type == 2 || appStartupFile.type == 3) ? appStartupFile.type : 0;
  char16_t** next = items;
  while ((next && *next) || wantStartupItem) {
    if (next && *next) {
      if (appOpenCommandLineItem(*next)) {
        g_pendingStart = 0;
        wantStartupItem = false;
      }
      ++next;
      continue;
    }
    wantStartupItem = false;
    STARTUPFILESTR& s = appStartupFile;
    bool go = true;
    if (!s.file[0]) g_pendingStart = 2;
    else {
      struct stat st;
      go = s.fileType == 1 || ::stat(kvos::NativePath(s.file).c_str(), &st) == 0;
    }
    if (!go) break;
    kvos::Trace("frame: start-up item " + std::to_string(s.fileType) + " " + kvos::ToUtf8(s.file));
    if (s.fileType <= 2) {
      appDispatchPending();
      appCloseStartupBoard();
      NEWDOCREQSTR* req = new NEWDOCREQSTR();
      if (s.fileType != 1 && !s.user && s.file[0]) s.user = static_cast<uint8_t>(appIsTemplateFile(s.file));
      appFillStartupRequest(&s, req);
      if (winNewDocWindow(&mnMDIRect, req->fileName[0] ? req->fileName : nullptr, req, s.user)) g_pendingStart = 0;
      delete req;
      appDispatchPending();
    } else if (s.fileType == 4 && s.file[0]) {
      appDispatchPending();
      appCloseStartupBoard();
      if (winNewDocWindow(&mnMDIRect, s.file, nullptr, s.user)) g_pendingStart = 0;
    }
  }
  appDispatchPending();
  return 1;
}

void appAfterStart() {
  if (g_pendingStart == 2 || g_pendingStart == 3) {
    kvos::Trace(g_pendingStart == 2 ? "frame: New after start" : "frame: Open after start");
    PostMessage(mnhWndFrame, WM_COMMAND, g_pendingStart == 2 ? 353 : 352, 0);
  }
  g_pendingStart = 0;
}

int32_t appQueryCloseProc(HWND window, int32_t ask) {
  if (!IsWindow(window)) return 1;
  if (ask) {
    // Every descendant is asked, children after their parent.
    if (!SendMessage(window, WM_QUERYENDSESSION, 0, 0)) return 0;
    int32_t n = 0;
    const HWND* kids = gxGetChildren(window, &n);
    std::vector<HWND> list(kids, kids + n);
    for (HWND k : list)
      if (!appQueryCloseProc(k, 1)) return 0;
    return 1;
  }
  return SendMessage(window, 1377, 0, 0) ? 1 : 0;
}

int32_t appQueryCloseAll(int32_t ask) {
  // A running print job may hold the program open.
  if (!prnQueryCloseWhilePrinting(ask)) return 0;
  if (!mnhWndMDIClient) return 1;
  int32_t n = 0;
  const HWND* kids = gxGetChildren(mnhWndMDIClient, &n);
  std::vector<HWND> list(kids, kids + n);
  for (HWND k : list)
    if (!appQueryCloseProc(k, ask)) return 0;
  if (ask) {
    HWND active = HWND(static_cast<uint32_t>(SendMessage(mnhWndMDIClient, WM_MDIGETACTIVE, 0, 0)));
    if (IsWindow(active)) SendMessage(active, WM_COMMAND, 217, 0);
    appSaveStartupSettings(&appStartupFile);
  }
  return 1;
}
int32_t appQueryCloseSlot(int32_t ask) { return appQueryCloseAll(ask); }

void appExit() {
  if (mnhWndFrame) DestroyWindow(mnhWndFrame);
  appFreeFrameResources();
}

// The second start's items arrive one per message.
LRESULT appFrameMessage(HWND frame, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == 1131) {
    char16_t item[261];
    gxGetCmdLineStr(frame, item, lParam);
    kvos::Trace("frame: item from a second start: " + kvos::ToUtf8(item));
    return appOpenCommandLineItem(item);
  }
  return gxDefFrameProc(frame, message, wParam, lParam);
}

// The designer's start and stop around the window library: initialisation,
// the start loop over the command-line items and the start-up item, the
// close query, the second start's items and the shutdown.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "appcfg.h"
#include "frame/frameservices.h"
#include "bcbcc/gallery.h"
#include "bcpictool/pictool.h"
#include "data/fields.h"
#include "data/odbc.h"
#include "designs/playlistcols.h"
#include "gxwin/frameui.h"
#include "gxwin/gxstatus.h"
#include "gxwin/webbrowser.h"
#include "appentry.h"
#include "appframe.h"
#include "apppages.h"
#include "kvos/fileio.h"
#include "kvos/trace.h"
#include "kvos/utf.h"
#include "printing/printing.h"
#include "stocks/stocks.h"
#include "windows/designwin_pending.h"
#include "windows/docframe.h"
#include "windows/docrec.h"
#include "windows/shell.h"
#include "windows/winerror.h"

namespace {
int32_t g_pendingStart = 0;  // 2 New, 3 Open after start
int32_t g_openedItems = 0;   // command-line items the start opened
// Items a second start hands over before this start reaches its start loop.
std::vector<std::u16string> g_earlyItems;
bool g_itemsOpenNow = false;

// The start-up item names a regular file that opens without waiting.
bool StartupFileUsable(const char16_t* file) {
  int fd = appOpenRegularFile(file);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}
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
  if (record->fileType != 1) {
    copy(request->fileName, NEWDOC_REF_CHARS, record->file);
  } else if (record->file[0]) {
    // A document made on a stock and kept as the start-up item: the item
    // names the stock, and the record holds the rest of how it was made.
    request->layoutCount = 1;
    NEWDOCLAYOUTSTR& first = request->layouts[0];
    copy(first.stockReference, NEWDOC_REF_CHARS, record->file);
    first.paperChoice = record->stock;
    first.plainStock = record->blank;
    first.optionValue = 1;
    copy(request->categoryPath, NEWDOC_CATEGORY_CHARS, record->defaultMF);
    request->playlistStepKind = record->fillDlg;
    request->quickStartStock = record->coordinate;
  }
  request->blank = record->blank;
  request->user = record->user;
  request->stock = record->stock;
  copy(request->defaultMF, 64, record->defaultMF);
  request->fillDlg = record->fillDlg;
  request->coordinate = record->coordinate;
}

namespace {
// Says on standard error (besides any message box the opening code showed)
// why the start-up item opened nothing.
void StartupItemFailed(const STARTUPFILESTR& s, const std::string& why) {
  const std::string item = s.fileType == 1 ? "stock " + kvos::ToUtf8(s.file) : kvos::ToUtf8(s.file);
  std::fprintf(stderr, "kvl: the start-up item (%s) opens nothing: %s\n", item.c_str(), why.c_str());
  kvos::Trace("frame: the start-up item opens nothing: " + why);
}

// What the opening code's last message box since `boxes` said, or `other`.
std::string LastBoxOr(uint32_t boxes, const std::string& other) {
  char16_t said[512] = {0};
  if (gxMessageBoxCount() != boxes && gxLastMessageBoxText(said, 512) > 0 && said[0]) return kvos::ToUtf8(said);
  return other;
}
}  // namespace

int32_t appOpenStartupItem(int32_t atStart) {
  STARTUPFILESTR& s = appStartupFile;
  if (!s.file[0] && atStart && s.fileType <= 2) {
    // An empty item of a kind that makes a document: tried as it stands;
    // New runs after start when it makes nothing.
    NEWDOCREQSTR* req = new NEWDOCREQSTR();
    appFillStartupRequest(&s, req);
    appCloseStartupBoard();
    const int32_t made = winNewDocWindow(&mnMDIRect, nullptr, req, s.user) ? 1 : 0;
    delete req;
    return made;
  }
  if (!s.file[0]) {
    StartupItemFailed(s, "it names no file and no stock");
    return 0;
  }
  if (s.fileType != 1 && s.fileType != 0 && s.fileType != 2 && s.fileType != 4) {
    StartupItemFailed(s, "its kind (" + std::to_string(s.fileType) + ") is none the designer opens");
    return 0;
  }
  if (s.fileType != 1) {
    struct stat st;
    if (::stat(kvos::NativePath(s.file).c_str(), &st) != 0) {
      StartupItemFailed(s, "there is no such file");
      return 0;
    }
    // An existing name that is no regular file (a FIFO would block the
    // start for ever), or one too long to hold, cannot be opened: the
    // opening code's message, and the item is passed over.
    if (kvos::U16Len(s.file) > APP_MAX_PATH_CHARS || !StartupFileUsable(s.file)) {
      kvos::Trace("frame: cannot open " + kvos::ToUtf8(s.file));
      if (atStart) winErrorBox(mnhWndFrame, 2096);
      StartupItemFailed(s, kvos::U16Len(s.file) > APP_MAX_PATH_CHARS ? "the name is too long"
                                                                      : "it is not a regular file this user may read");
      return 0;
    }
  }
  kvos::Trace("frame: start-up item " + std::to_string(s.fileType) + " " + kvos::ToUtf8(s.file));
  const uint32_t boxes = gxMessageBoxCount();
  if (atStart) appCloseStartupBoard();
  if (s.fileType <= 2) {
    NEWDOCREQSTR* req = new NEWDOCREQSTR();
    if (s.fileType != 1 && !s.user) s.user = static_cast<uint8_t>(appIsTemplateFile(s.file));
    appFillStartupRequest(&s, req);
    const int32_t made = winNewDocWindow(&mnMDIRect, req->fileName[0] ? req->fileName : nullptr, req, s.user) ? 1 : 0;
    delete req;
    if (!made)
      StartupItemFailed(s, LastBoxOr(boxes, s.fileType == 1 ? "no document could be made on that stock"
                                                            : "no document could be made from that file"));
    return made;
  }
  if (!appLockDocumentFile(s.file)) {
    StartupItemFailed(s, LastBoxOr(boxes, "another designer has it open"));
    return 0;
  }
  if (winNewDocWindow(&mnMDIRect, s.file, nullptr, s.user)) return 1;
  gxUnlockDocument(s.file);
  StartupItemFailed(s, LastBoxOr(boxes, "it is not a label document the designer reads"));
  return 0;
}

int32_t appDispatchPending() {
  int32_t n = 0;
  while (gxDispatch(mnhWndFrame, 3, 0, HWND())) ++n;
  return n;
}

namespace {
GXMENUOBJ* g_popupStrips = nullptr;   // pop-up set 1002
GXMENUOBJ* g_popupContext = nullptr;  // pop-up set 2001
GXACCEL* g_accelerators = nullptr;
BOARDSTR* g_startupBoard = nullptr;
constexpr uint32_t kStartPageCaption = 1937, kPopupStrips = 1002, kPopupContext = 2001, kAccelerators = 1000;
constexpr int32_t kStartPageTheme = 23, kHelpIndexTopic = 2508;

// Each step of the start leaves a line in the trace, in the order run.
void Step(const char* name) { kvos::Trace(std::string("frame: init ") + name); }
}  // namespace

GXACCEL* appAccelerators() { return g_accelerators; }
BOARDSTR* appStartupBoard() { return g_startupBoard; }
GXMENUOBJ* app::PopupSet(uint32_t id) {
  return id == kPopupStrips ? g_popupStrips : id == kPopupContext ? g_popupContext : nullptr;
}

void appLoadPopupSets(HINSTANCE instance) {
  if (!g_popupStrips) g_popupStrips = gxLoadMenu(instance, kPopupStrips);
  if (!g_popupContext) g_popupContext = gxLoadMenu(instance, kPopupContext);
}

int32_t appInit(HINSTANCE instance, HINSTANCE previous, int32_t show, char16_t** items) {
  // The document windows' question and message seam for the store.
  winInstallStoreUi();
  // 1. The ODBC environment.
  mrgOdbcInit();
  Step("odbc");
  // 2. No printer dialog is open; dialogs may use the theme.
  prnSetOpenPrinterDialogs(0);
  gxDialogAllowThemes(1);
  // 3. The web window class and the page commands.
  appRegisterWebWindowClass(instance);
  appRegisterPageCommands();
  Step("web pages");
  // 4. The start page inside the MDI client.
  {
    GXCHAR caption[129];
    gxLoadString(gxGetAppRes(), kStartPageCaption, caption, 129);
    appCreateStartPage(mnhWndMDIClient, caption, instance, winThemeControl(kStartPageTheme));
  }
  Step("start page");
  // 5. The pop-up sets (none is missing without harm: no pop-up shows).
  appLoadPopupSets(instance);
  Step("pop-up menus");
  appDispatchPending();
  // 6. The clean-exit value for the automation control.
  appDispatchPending();
  appWriteCleanExitValue();
  Step("clean-exit value");
  appDispatchPending();
  // 7. Help opens at the index.
  gxSetHelpTopic(kHelpIndexTopic);
  Step("help");
  appDispatchPending();
  // 8. The user folders.
  appInitUserFolders();
  // Copies an earlier run sent by mail, once their day is past.
  winSweepMailCopies();
  Step("user folders");
  // 9. The document windows' picture option.
  winSetDocWindowOption(u"PICSWDOC", 1);
  Step("document options");
  appDispatchPending();
  // 10. The accelerators; without them the start fails. Black on white by
  // default in the design shell.
  if (!g_accelerators) g_accelerators = gxLoadAccelerators(instance, kAccelerators);
  if (!g_accelerators) {
    Step("accelerators failed");
    return 0;
  }
  winSetProgramAccelerators(g_accelerators);  // every document's table
  winSetDefaultColors(0x000000, 0xFFFFFF);
  Step("accelerators");
  appDispatchPending();
  // 11. The design shell.
  if (!winInitDesignShell(instance, previous)) {
    Step("design shell failed");
    return 0;
  }
  Step("design shell");
  appDispatchPending();
  appDispatchPending();
  // 12. The gallery library.
  if (!gxGalleryWindowInit(instance)) {
    Step("gallery failed");
    return 0;
  }
  Step("gallery");
  appDispatchPending();
  // 13. The picture editor library.
  if (!gxPicToolInit(instance)) {
    Step("picture editor failed");
    return 0;
  }
  Step("picture editor");
  appDispatchPending();
  // 14. Window classes, menus, media manager, optional module, catalogues.
  if (!appRegisterClasses(instance, previous, show)) return 0;
  appDispatchPending();
  // 15. The template preview window class.
  if (!winRegisterPreviewClass(instance)) {
    Step("preview class failed");
    return 0;
  }
  Step("preview class");
  // 16. The default print add-on.
  appDispatchPending();
  prnDetectDefaultAddOn();
  Step("print add-on");

  // 17. What the start-up record asks for.
  bool wantStartupItem = appStartupFile.type == 1;
  g_pendingStart = (appStartupFile.type == 2 || appStartupFile.type == 3) ? appStartupFile.type : 0;
  // 18. The default playlist columns; the frame translates no keys of its
  // own until a document sets its accelerators.
  mfLoadPlaylistColumns();
  appDispatchPending();
  mnSetAccel(nullptr);
  appDispatchPending();
  appDispatchPending();
  Step("start loop");
  // Items handed over by a second start while this one was setting up open
  // with this start's own items.
  g_itemsOpenNow = true;
  std::vector<std::u16string> early;
  early.swap(g_earlyItems);
  for (std::u16string& item : early)
    if (appOpenCommandLineItem(item.data())) {
      g_pendingStart = 0;
      ++g_openedItems;
      wantStartupItem = false;
    }
  // 19. The start loop: the command-line items, else the start-up item.
  char16_t** next = items;
  while ((next && *next) || wantStartupItem) {
    if (next && *next) {
      if (appOpenCommandLineItem(*next)) {
        g_pendingStart = 0;
        ++g_openedItems;
        wantStartupItem = false;
      }
      // An item of this start that named a file it could not open (it has
      // said why) fails the run; items handed over by a second start
      // belong to that start, which has ended already.
      if (appLastCommandLineItemFailed()) gxNoteFailedItem();
      ++next;
      continue;
    }
    wantStartupItem = false;
    STARTUPFILESTR& s = appStartupFile;
    if (!s.file[0]) {
      // Nothing named: New runs after start.
      g_pendingStart = 2;
      if (s.fileType > 2) {
        kvos::Trace("frame: start-up item " + std::to_string(s.fileType) + " (nothing to make)");
        break;
      }
    }
    appDispatchPending();
    if (appOpenStartupItem(1)) g_pendingStart = 0;
    else if (s.file[0]) gxNoteFailedItem();
    appDispatchPending();
  }
  // 20. The current printer's paper types (the window library's printer
  // data warms up).
  appDispatchPending();
  {
    char16_t printer[513];
    gxGetCurrentPrinter(printer, 513);
    gxGetPrinterPaperCount(printer);
  }
  appDispatchPending();
  kvos::Trace("frame: " + std::to_string(g_openedItems) + " item(s) opened at start");
  Step("done");
  return 1;
}

int32_t appOpenedItemCount() { return g_openedItems; }

namespace {

void RunPageRequests(const char* path) {
  constexpr off_t kLargest = 64 * 1024;
  const int fd = ::open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return;
  struct stat st;
  std::string text;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kLargest) {
    text.resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (done < text.size()) {
      const ssize_t n = ::read(fd, text.data() + done, text.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    text.resize(done);
  }
  ::close(fd);
  HWND browser = appWebWindowBrowser(appStartPage());
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    if (line.empty()) continue;
    std::u16string answer;
    const int32_t ran = gxWebPageRequest(browser, line.data(), line.size(), &answer);
    kvos::Trace("frame: page request " + line + (ran ? " answered " + kvos::ToUtf8(answer) : " refused"));
  }
}

}  // namespace

void appAfterStart() {
  if (g_pendingStart == 2 || g_pendingStart == 3) {
    kvos::Trace(g_pendingStart == 2 ? "frame: New after start" : "frame: Open after start");
    PostMessage(mnhWndFrame, WM_COMMAND, g_pendingStart == 2 ? 353 : 352, 0);
  }
  g_pendingStart = 0;
  appSetPageLoadedNotice(appStartPage(), 1);
  appRefreshStartPage();
  // KV_START_PAGE_DUMP names a file that receives the start page as it
  // reads after this refresh (a headless run has no other way to show it).
  if (const char* dump = std::getenv("KV_START_PAGE_DUMP")) {
    const std::string html = gxWebDumpPage(appWebWindowBrowser(appStartPage()));
    if (*dump && !html.empty()) {
      const int fd = ::open(dump, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
      struct stat st;
      if (fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        size_t done = 0;
        while (done < html.size()) {
          const ssize_t n = ::write(fd, html.data() + done, html.size() - done);
          if (n <= 0) break;
          done += static_cast<size_t>(n);
        }
      }
      if (fd >= 0) ::close(fd);
      kvos::Trace(std::string("frame: start page written to ") + dump);
    }
  }
  // KV_PAGE_REQUESTS names a file of page requests, one a line, that the
  // start page sends after this refresh as a user's clicks would; each
  // answer is traced.
  if (const char* requests = std::getenv("KV_PAGE_REQUESTS")) RunPageRequests(requests);
}

HWND appShowStartupBoard() {
  if (!g_startupBoard) g_startupBoard = new BOARDSTR();
  // The day's update of the announcements reaches the online service: only
  // when the user has said the designer may (off until then).
  appInitAnnouncements(appGetCfgInt(CFG_MAIN, 140, 0) == 0 ? 0 : 1);
  std::u16string kind = u"STARTUP";
  std::copy(kind.begin(), kind.end(), g_startupBoard->kind);
  g_startupBoard->kind[kind.size()] = 0;
  g_startupBoard->owner = mnhWndFrame;
  // The start-up board runs modeless; an announcement shown once is not
  // shown at the next start.
  g_startupBoard->repeat = 0;
  g_startupBoard->window = HWND();
  appRunBoard(g_startupBoard, 1, 0);
  return g_startupBoard->window;
}

// The start-up item opens only once the user has closed the board.
void appCloseStartupBoard() {
  if (g_startupBoard) appWaitForBoard(g_startupBoard);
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
  if (SendMessage(window, 1377, 0, 0)) return 1;
  char16_t name[64] = {};
  GetClassName(window, name, 64);
  kvos::Trace("frame: silent close refused by a window of the class " + kvos::ToUtf8(name));
  return 0;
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
  Step("exit");
  // 1. The gallery monitor; 2. the user colours.
  appReleaseGalleryMonitor();
  winSaveGlobalColors();
  // 3. The frame window.
  if (mnhWndFrame) DestroyWindow(mnhWndFrame);
  // 4. What the frame holds, and the page commands with the preview files
  // the pages were given.
  appFreeFrameResources();
  appReleasePageCommands();
  // Documents are closed by now: their locks go.
  appReleaseClosedDocumentLocks();
  // 5. The design shell's resources, the menus and the context pop-ups.
  winShellCleanup();
  appFreeMenus();
  if (g_popupContext) DestroyMenu(g_popupContext);
  g_popupContext = nullptr;
  if (g_accelerators) {
    winSetProgramAccelerators(nullptr);
    gxFreeAccelerators(g_accelerators);
  }
  g_accelerators = nullptr;
  // 6. The picture editor and gallery libraries.
  gxPicToolCleanup();
  gxGalleryWindowCleanup();
  // 7. The control strips' pop-up set.
  if (g_popupStrips) DestroyMenu(g_popupStrips);
  g_popupStrips = nullptr;
  // 8. The ODBC environment and the user-information item lists.
  mrgOdbcShutdown();
  mrgFreeUserInfoLists();
  delete g_startupBoard;
  g_startupBoard = nullptr;
  Step("exit done");
}

// The second start's items arrive one per message.
LRESULT appFrameMessage(HWND frame, uint32_t message, WPARAM wParam, LPARAM lParam) {
  // The frame's other messages (appframecmd.cpp); some end here.
  LRESULT early = 0;
  if (appFrameMessageHook(frame, message, wParam, lParam, &early)) return early;
  if (message == 1131) {
    // The length is the whole item's: a longer item than the buffer holds
    // is refused instead of arriving cut to some other name.
    char16_t item[APP_MAX_PATH_CHARS + 1];
    const int32_t length = gxGetCmdLineStr(frame, item, lParam);
    if (length > static_cast<int32_t>(APP_MAX_PATH_CHARS)) {
      kvos::Trace("frame: item from a second start too long");
      winErrorBox(mnhWndFrame, 2096);
      return 0;
    }
    kvos::Trace("frame: item from a second start: " + kvos::ToUtf8(item));
    // The automation control's close request: the designer closes when
    // every document may close without a question (the silent query),
    // and stays as it is otherwise.
    if (kvos::U16Len(item) == 9 && std::u16string(item) == u"-kvclose:") {
      const int32_t may = g_itemsOpenNow ? appQueryCloseAll(0) : 0;
      kvos::Trace(may ? "frame: closing at the automation's request" : "frame: the automation's close refused");
      if (may) PostMessage(frame, WM_CLOSE, 0, 0);
      return may;
    }
    // The start pumps messages before the design shell and the catalogues
    // exist, and a document cannot open then: the item waits for the start
    // loop instead of being lost.
    if (!g_itemsOpenNow) {
      g_earlyItems.emplace_back(item);
      return 1;
    }
    return appOpenCommandLineItem(item);
  }
  return gxDefFrameProc(frame, message, wParam, lParam);
}

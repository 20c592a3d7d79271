// Opening and creating documents from the frame: the kind of a file from
// its head, reuse of the window already showing it, replacing the active
// window, the recent-files list, and the new-document request.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "appcfg.h"
#include "frame/frameservices.h"
#include "appentry.h"
#include "appframe.h"
#include "frame/chooserparts.h"
#include "frame/docservices.h"
#include "data/plfile.h"
#include "designs/quickstart.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/view.h"
#include "stocks/stocks.h"
#include "edit/plload.h"
#include "kvos/trace.h"
#include "kvos/utf.h"
#include "stocks/chooser.h"
#include "windows/docframe.h"
#include "windows/winerror.h"

namespace {

char16_t Lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

// The active document window (not minimised) and its open mode (0 none).
HWND ActiveDocument(int32_t* mode) {
  *mode = 0;
  if (!mnhWndMDIClient) return HWND();
  HWND active = HWND(static_cast<uint32_t>(SendMessage(mnhWndMDIClient, WM_MDIGETACTIVE, 0, 0)));
  // The start page is never a document: it is neither asked nor replaced.
  if (!IsWindow(active) || IsIconic(active) || active == appStartPage()) return HWND();
  *mode = static_cast<int32_t>(SendMessage(active, WM_COMMAND, 333, 0));
  return active;
}

void Relayout() { mnSizeMDIRect(); }

}  // namespace

void app::MarkWindowClosing(HWND window) {
  if (window) SetProp(window, u"bcdWindowClosing", 1);
}

int32_t appOpenRegularFile(const char16_t* file) {
  if (!file || !file[0]) return -1;
  // Without blocking: opening a FIFO for reading would wait for a writer
  // for ever. The kind is taken from the descriptor that was opened, so
  // the file cannot be swapped between a check and the open.
  int fd = ::open(kvos::NativePath(file).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  // Reads of a regular file do not wait; the flag is dropped all the same.
  int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

int32_t appFileKind(const char16_t* file) {
  int fd = kvos::U16Len(file ? file : u"") > APP_MAX_PATH_CHARS ? -1 : appOpenRegularFile(file);
  if (fd < 0) {
    kvos::Trace("frame: cannot open " + kvos::ToUtf8(file ? file : u""));
    winErrorBox(mnhWndFrame, 2096);
    return -1;
  }
  uint8_t head[12];
  size_t n = 0;
  while (n < sizeof head) {
    ssize_t r = ::read(fd, head + n, sizeof head - n);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    n += static_cast<size_t>(r);
  }
  ::close(fd);
  if (n == sizeof head) {
    uint32_t magic = head[0] | head[1] << 8 | head[2] << 16 | static_cast<uint32_t>(head[3]) << 24;
    uint32_t kind = head[6] | head[7] << 8;  // the head's file-kind word
    if (magic == 0xFF004342u && (kind == APP_KIND_DOCUMENT || kind == APP_KIND_SECTIONED))
      return static_cast<int32_t>(kind);
  }
  return winProbeBundleFile(file);
}

void appReleaseClosedDocumentLocks() {
  gxForEachDocumentLock(
      [](const char16_t* file, void*) {
        if (!winFindOpenDocument(file, 2)) gxUnlockDocument(file);
      },
      nullptr);
}

int32_t appLockDocumentFile(const char16_t* file) {
  appReleaseClosedDocumentLocks();
  if (gxLockDocument(file)) return 1;
  // Another designer has it open: a second one editing the same file
  // would overwrite the first one's saves.
  kvos::Trace("frame: " + kvos::ToUtf8(file) + " is open in another designer");
  winErrorBox(mnhWndFrame, 2096);
  return 0;
}

int32_t appIsTemplateFile(const char16_t* file) {
  if (!file) return 0;
  std::u16string name = file;
  size_t slash = name.find_last_of(u"/\\");
  size_t dot = name.rfind(u'.');
  if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash)) return 0;
  char16_t ext[8];
  gxLoadString(gxGetAppRes(), 1889, ext, 8);
  std::u16string e = name.substr(dot), want = ext;
  if (e.size() != want.size() || want.empty()) return 0;
  for (size_t i = 0; i < e.size(); ++i)
    if (Lower(e[i]) != Lower(want[i])) return 0;
  return 1;
}

int32_t app::OpenDocument(VIEWSTR* /*view*/, HWND owner, const char16_t* file, int32_t asTemplate, int32_t mode,
                        const char16_t* playlist, int32_t startInTemplates) {
  char16_t name[APP_MAX_PATH_CHARS + 1] = {0};
  if (file) {
    // A name that does not fit is never cut to another file's name.
    const size_t length = kvos::U16Len(file);
    if (length > APP_MAX_PATH_CHARS) {
      kvos::Trace("frame: name too long (" + std::to_string(length) + " characters)");
      winErrorBox(owner ? owner : mnhWndFrame, 2096);
      return 0;
    }
    std::memcpy(name, file, (length + 1) * sizeof(char16_t));
  }
  if (file && !asTemplate) asTemplate = appIsTemplateFile(name);
  int32_t activeMode = 0;
  HWND active = ActiveDocument(&activeMode);
  if (mode) activeMode = mode;
  int32_t filterIndex = activeMode == 3 ? 1 : 0;
  int32_t newWindow = 0, useDefaultStocks = 0;
  if (!file) {
    newWindow = 1;
    if (startInTemplates) {
      std::u16string t = appOptions.userTemplateDir;
      std::memcpy(name, t.c_str(), (std::min<size_t>(t.size(), 260) + 1) * sizeof(char16_t));
      name[260] = 0;
      filterIndex = 1;
    }
    if (!appOpenFileDialog(owner, name, &newWindow, &filterIndex, &useDefaultStocks)) return 0;
    if (filterIndex > 0) asTemplate = 1;
  }
  int32_t kind = appFileKind(name);
  kvos::Trace("frame: kind " + std::to_string(kind) + " " + kvos::ToUtf8(name));
  if (kind == -1) {
    winErrorBox(owner ? owner : mnhWndFrame, 2095);
    return 0;
  }
  if (kind != APP_KIND_DOCUMENT) asTemplate = kind == APP_KIND_BUNDLE ? 1 : 0;
  if (!active) newWindow = 1;

  int32_t opened = 0;
  if (HWND shown = winActivateOpenDocument(name)) {
    // The file is on show already: its window is reused.
    if (playlist && playlist[0]) appLoadPlaylistInto(shown, winWindowView(shown), playlist);
    Relayout();
    return 1;
  }
  RECT rect = mnMDIRect;
  if (!newWindow) {
    GetWindowRect(active, &rect);
    if (!appQueryCloseProc(active, 1)) return 0;
  }
  HWND made = HWND();
  if (kind == APP_KIND_DOCUMENT) {
    if (!appLockDocumentFile(name)) {
      Relayout();
      return 0;
    }
    made = winNewDocWindow(&rect, name, nullptr, asTemplate);
    if (!made) gxUnlockDocument(name);
    if (made && (useDefaultStocks || (playlist && playlist[0]))) {
      VIEWSTR* v = winWindowView(made);
      if (useDefaultStocks) appApplyDefaultStocks(v, v ? v->document : nullptr);
      if (playlist && playlist[0]) {
        if (asTemplate) {
          winMakeUntitled(v);
          char16_t title[128];
          gxLoadString(gxGetAppRes(), 2076, title, 128);
          winSetDocTitle(v, title);
        }
        appLoadPlaylistInto(made, v, playlist);
      }
    }
    opened = made ? 1 : 0;
    kvos::Trace("frame: open " + kvos::ToUtf8(name) + (made ? " -> window" : " -> no window"));
  } else if (kind == APP_KIND_BUNDLE) {
    opened = winOpenBundle(name, &rect);
  }
  // A chosen file enters the recent list even when it did not open.
  appAddRecentFile(name, asTemplate);
  if (!newWindow && opened && active) {
    // The replaced window goes through the MDI client, marked so that its
    // own closing code knows it is being replaced.
    appMarkWindowClosing(active);
    SendMessage(mnhWndMDIClient, WM_MDIDESTROY, active.id, 0);
  }
  Relayout();
  return opened;
}

int32_t appLoadPlaylistInto(HWND owner, VIEWSTR* view, const char16_t* file) {
  const char* why = "";
  if (plLoadPlaylistFileFor(view, file, &why)) return 1;
  const std::u16string name = file ? file : u"";
  const std::u16string text =
      u"The playlist file \"" + name + u"\" cannot be loaded: " + kvos::ToUtf16(why) + u".";
  std::fprintf(stderr, "kvl: %s: the playlist cannot be loaded: %s\n", kvos::ToUtf8(name).c_str(), why);
  kvos::Trace("frame: playlist not loaded: " + kvos::ToUtf8(name) + ": " + why);
  gxMessageBoxHelp(owner ? owner : mnhWndFrame, text.c_str(), GXMAKEINTRESOURCE(1481), MB_OK, 0);
  return 0;
}

int32_t appApplyDefaultStocks(VIEWSTR* view, DOCUMENTSTR* document) {
  if (!document && view) document = view->document;
  LAYOUTSETSTR* set = document ? document->layoutSet : nullptr;
  if (!set) return 0;
  const int32_t layouts = set->layoutCount < 0                         ? 0
                          : set->layoutCount > LAYOUTSET_MAX_LAYOUTS ? LAYOUTSET_MAX_LAYOUTS
                                                                       : set->layoutCount;
  // A block with designs on a customised (embedded variant) stock would
  // lose that stock: ask first.
  bool customised = false;
  for (int32_t l = 0; l < layouts && !customised; ++l) {
    const BLOCKSTR* blocks = set->blocks[l];
    if (!blocks) continue;
    for (int32_t b = 0; b < LAYOUT_MAX_BLOCKS && !customised; ++b) {
      if (blocks[b].designCount <= 0) continue;
      const GXCHAR* ref = blocks[b].stockRef[0] ? blocks[b].stockRef : set->layouts[l].stockRef;
      customised = stkEmbeddedStockVariant(set, ref) != 0;
    }
  }
  if (customised && gxMessageBoxHelp(mnhWndFrame, GXMAKEINTRESOURCE(1852), GXMAKEINTRESOURCE(1851), MB_YESNO, 0) != IDYES)
    return 0;
  mfApplyQuickStartDefaults(view, document, nullptr, nullptr, -1, -1, 1);
  return 1;
}

int32_t appOpenFileCallback(const char16_t* file) {
  appOpenDocument(nullptr, mnhWndFrame, file, 0, 0, nullptr, 0);
  return 0;
}

int32_t appGetPlaylistStockRef(char16_t* buffer, int32_t size) {
  return appGetCfgString(CFG_MAIN, 144, NEWDOC_PLAYLIST_STOCK, buffer, size);
}

int32_t appPlaylistDocRequest(intptr_t, NEWDOCREQSTR* request, int32_t*, int32_t, const char16_t* playlist,
                              int32_t) {
  if (!request || !playlist || appStartupFile.type != 1) return -1;
  request->layoutCount = 1;
  appGetPlaylistStockRef(request->layouts[0].stockReference, NEWDOC_REF_CHARS);
  request->layouts[0].firstDesignValue = 1;
  request->quickStartStock = 1;
  return 0;
}

int32_t stkChooserDialog(intptr_t callerValue, NEWDOCREQSTR* request, int32_t* sizeFlag, int32_t advancedRequest,
                         int32_t forcePage) {
  STKCHOOSERSTATE state{};
  BGDEFAULTSSTR backgrounds{};
  appBgDefaultsInit(&backgrounds);
  state.backgroundDefaults = &backgrounds;
  state.parts = appChooserParts;
  int32_t result = -1;
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(gxGetAppRes(), 1070, &count);
  if (!items) {
    appBgDefaultsFree(&backgrounds);
    return -1;
  }
  state.page = forcePage ? (advancedRequest ? 1 : 0) : gxGetCfgInt(u"NewWizard", u"Advanced", 0);
  state.modeNew[0] = state.modeNew[1] = 1;
  state.items = items;
  state.itemCount = count;
  appOptions.defaultDesignType = 2;
  appWriteCfgInt(CFG_MAIN, 56, 2);
  state.designType = appOptions.lastDesignType == 1;
  stkLoadChooserLists(&state);
  stkChooserPrepare(&state);
  state.audioLaunch = appGetCfgInt(CFG_MAIN, 124, 1);
  if (count > 3 && (state.page == 0 || state.page == 1)) items[3].value = state.page;
  if (gxGenDialogBox(gxGetAppRes(), 1070, mnhWndFrame, stkChooserFrameProc, items, count,
                     reinterpret_cast<intptr_t>(&state))) {
    result = stkChooserResult(callerValue, &state, request, sizeFlag);
    appOptions.lastDesignType = state.designType ? 1 : 0;
    appWriteCfgInt(CFG_MAIN, 57, appOptions.lastDesignType);
    appWriteCfgInt(CFG_MAIN, 124, state.audioLaunch);
  }
  // The page shown last is remembered, OK or not, unless the caller chose it.
  if (count > 3) state.page = static_cast<int32_t>(items[3].value);
  if (!forcePage) gxWriteCfgInt(u"NewWizard", u"Advanced", state.page);
  stkFreeChooserPool(&state);
  stkChooserRelease(&state);
  gxFreeDialogData(items, count);
  appBgDefaultsFree(&backgrounds);
  return result;
}

int32_t appCarryOutNewDocChoice(HWND owner, int32_t choice, const NEWDOCREQSTR* request, const char16_t* playlist) {
  if (!request || choice < 0) return 0;
  kvos::Trace("frame: new document choice " + std::to_string(choice));
  // The document always opens in a new window.
  RECT rect = mnMDIRect;
  int32_t made = 0;
  if (choice == NEWDOC_CREATE || choice == NEWDOC_CREATE_SECOND) {
    const char16_t* file = choice == NEWDOC_CREATE ? request->fileName : request->secondFileName;
    if (choice == NEWDOC_CREATE_SECOND && !file[0]) return 0;  // nothing names the document to create
    HWND w = winNewDocWindow(&rect, file[0] ? file : nullptr, request, 8);
    if (w && playlist && playlist[0]) appLoadPlaylistInto(w, winWindowView(w), playlist);
    made = w ? 1 : 0;
    kvos::Trace("frame: new " + kvos::ToUtf8(file) + (w ? " -> window" : " -> no window"));
  } else if (choice == NEWDOC_OPEN_DIALOG) {
    made = appOpenDocument(nullptr, owner, nullptr, 0, 2, playlist, 0);
  } else if (choice == NEWDOC_OPEN_TEMPLATE || choice == NEWDOC_OPEN_FILE) {
    // An empty name would run the Open dialog, which the choice did not ask for.
    if (request->fileName[0])
      made = appOpenDocument(nullptr, owner, request->fileName, choice == NEWDOC_OPEN_TEMPLATE ? 1 : 0, 2, playlist, 0);
  }
  return made;
}

int32_t appNewDocument(VIEWSTR* /*view*/, HWND owner, const char16_t* playlist, int32_t kind, int32_t optionA,
                       int32_t optionB) {
  NEWDOCREQSTR* request = new NEWDOCREQSTR();
  int32_t mode = 0;
  ActiveDocument(&mode);
  int32_t initial = mode == 3 ? 2 : 0;
  int32_t sizeFlag = 1;
  int32_t result = playlist ? appPlaylistDocRequest(0, request, &sizeFlag, initial, playlist, kind)
                            : stkChooserDialog(0, request, &sizeFlag, optionA, optionB);
  int32_t made = appCarryOutNewDocChoice(owner, result, request, playlist);
  delete request;
  Relayout();
  return made;
}

// Start of an application from its record: the frame and the MDI client,
// the slots in the order applications rely on, the message loop, the stall
// rule of the headless run and the shutdown.
#include <atomic>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <mutex>
#include <string>
#include <vector>

#include "gxwin/frameui.h"
#include "gxwin/menustate.h"
#include "gxwin/gxtest.h"
#include "gxwin/menubar.h"
#include "gxwin/gxstatus.h"
#include "gxwin/gxtestframe.h"
#include "gxwin/mdiframe.h"
#include "desktopshare.h"
#include "driver.h"
#include "internal.h"
#include "kvos/msgqueue.h"
#include "kvos/utf.h"

HWND mnhWndFrame;
HWND mnhWndMDIClient;
HWND mnhCurStatusStrip;
RECT mnMDIRect;

HWND mnGetFrameWnd() { return mnhWndFrame; }

namespace gxw {
GXIDLEPROC CurrentIdle();
}

namespace {

GXAPPDATA* g_app = nullptr;
std::u16string g_tail;
std::u16string g_progPath;
std::u16string g_progName;
bool g_closing = false;  // the close query agreed; the loop is ending

void Slot(const char* name) { gxw::TraceLine(std::string("slot ") + name); }

// Where the frame stands on a desktop, kept in the settings store between
// runs (in the frame's client pixels, as the desktop places it).
constexpr const char16_t* kFramePlace = u"FrameWindow";

// On a display: the frame takes the place and size the settings keep (or
// the screen's size, no larger than the frame was made) and is shown.
void ShowFrameOnDisplay(HWND frame) {
  if (!gxw::OnDisplay() || !frame) return;
  const gxw::ScreenInfo screen = gxw::CurrentDriver().Screen();
  RECT made{};
  GetWindowRect(frame, &made);
  int32_t width = std::min<int32_t>(made.right - made.left, screen.width);
  int32_t height = std::min<int32_t>(made.bottom - made.top, screen.height);
  int32_t left = 0, top = 0;
  const int32_t keptWidth = gxGetCfgInt(kFramePlace, u"Width", 0), keptHeight = gxGetCfgInt(kFramePlace, u"Height", 0);
  if (keptWidth >= 200 && keptHeight >= 150 && keptWidth <= 32767 && keptHeight <= 32767) {
    width = keptWidth;
    height = keptHeight;
    left = std::clamp(gxGetCfgInt(kFramePlace, u"Left", 0), -width + 50, std::max(screen.width - 50, 0));
    top = std::clamp(gxGetCfgInt(kFramePlace, u"Top", 0), 0, std::max(screen.height - 50, 0));
  }
  MoveWindow(frame, left, top, std::max(width, 1), std::max(height, 1), 1);
  SendMessage(frame, WM_SIZE, 0, static_cast<LPARAM>((static_cast<uint32_t>(height) << 16) | static_cast<uint16_t>(width)));
  ShowWindow(frame, gxGetCfgInt(kFramePlace, u"Maximized", 0) ? SW_SHOWMAXIMIZED : SW_SHOW);
}

// ... and keeps them when the run ends.
void KeepFramePlace(HWND frame) {
  if (!gxw::OnDisplay() || !frame) return;
  const bool maximized = IsZoomed(frame) != 0;
  gxWriteCfgInt(kFramePlace, u"Maximized", maximized ? 1 : 0);
  if (maximized || IsIconic(frame)) return;
  RECT r{};
  if (!GetWindowRect(frame, &r)) return;
  gxWriteCfgInt(kFramePlace, u"Left", r.left);
  gxWriteCfgInt(kFramePlace, u"Top", r.top);
  gxWriteCfgInt(kFramePlace, u"Width", r.right - r.left);
  gxWriteCfgInt(kFramePlace, u"Height", r.bottom - r.top);
}

// Once per process: any thread may ask for the program's folder first.
void InitProgramPath() {
  static std::once_flag once;
  std::call_once(once, [] {
    std::vector<char> buf(PATH_MAX + 1, 0);
    ssize_t n = readlink("/proc/self/exe", buf.data(), PATH_MAX);
    std::string exe = n > 0 ? std::string(buf.data(), static_cast<size_t>(n)) : std::string("./");
    size_t slash = exe.rfind('/');
    std::string folder = slash == std::string::npos ? std::string("./") : exe.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? exe : exe.substr(slash + 1);
    g_progPath = kvos::ToUtf16(folder);
    g_progName = kvos::ToUtf16(name);
  });
}

}  // namespace

bool gxw::OpenDroppedFile(const char16_t* path) {
  if (!path || !path[0] || !g_app || !g_app->openFile) return false;
  // The slot says nothing back: the application tells the user itself
  // when the file does not open.
  g_app->openFile(path);
  return true;
}

namespace {

LRESULT FrameProc(HWND frame, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == GX_MSG_HANDOVER) {
    std::u16string* item = reinterpret_cast<std::u16string*>(lParam);
    LRESULT r = 0;
    if (item) r = FrameProc(frame, GX_MSG_CMDLINE, 0, reinterpret_cast<LPARAM>(item->c_str()));
    delete item;
    return r;
  }
  if (g_app && g_app->frameMessage) return g_app->frameMessage(frame, message, wParam, lParam);
  return gxDefFrameProc(frame, message, wParam, lParam);
}

HWND ActiveChildOf(HWND client) {
  int32_t n = 0;
  const HWND* kids = gxGetChildren(client, &n);
  return n > 0 ? kids[n - 1] : HWND();
}

// Tells the child that lost the activation and the one that gained it
// (wParam the one leaving, lParam the one coming forward).
void TellActivation(HWND before, HWND after) {
  if (before == after) return;
  // The menu bar shows the buttons of the active child while it is maximised.
  InvalidateRect(gxMenuBarWindow(), nullptr, 1);
  if (IsWindow(before)) SendMessage(before, WM_MDIACTIVATE, before.id, after.id);
  if (IsWindow(after)) SendMessage(after, WM_MDIACTIVATE, before.id, after.id);
}

LRESULT ClientProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (LRESULT own = 0; gxw::MdiClientMessage(window, message, wParam, lParam, &own)) return own;
  if (message == WM_MDIDESTROY) {
    HWND child(static_cast<uint32_t>(wParam));
    if (!IsWindow(child) || GetParent(child) != window) return 0;
    const bool wasActive = ActiveChildOf(window) == child;
    const intptr_t gone = gxGetWindowId(child);
    DestroyWindow(child);
    // The children stay numbered without gaps: those after the closed one
    // move down by one, so the n-th child after the first always holds
    // 10000 + n.
    int32_t n = 0;
    const HWND* kids = gxGetChildren(window, &n);
    const std::vector<HWND> rest(kids, kids + n);
    for (HWND k : rest) {
      const intptr_t id = gxGetWindowId(k);
      if (gone >= 10000 && id > gone) gxw::SetWindowId(k, id - 1);
    }
    if (wasActive) TellActivation(HWND(), ActiveChildOf(window));
    return 0;
  }
  if (message == WM_MDIGETACTIVE) {
    return static_cast<LRESULT>(ActiveChildOf(window).id);
  }
  if (message == WM_MDIACTIVATE) {
    HWND child(static_cast<uint32_t>(wParam));
    if (IsWindow(child) && GetParent(child) == window) {
      const HWND before = ActiveChildOf(window);
      BringWindowToTop(child);
      TellActivation(before, child);
    }
    return 0;
  }
  if (message == WM_MDICREATE) {
    const MDICREATESTRUCT* mdi = reinterpret_cast<const MDICREATESTRUCT*>(lParam);
    if (!mdi || !mdi->szClass) return 0;
    RECT rc{};
    if (mdi->x == CW_USEDEFAULT || mdi->cx == CW_USEDEFAULT) {
      GetClientRect(window, &rc);
    } else {
      rc = RECT{mdi->x, mdi->y, mdi->x + mdi->cx, mdi->y + mdi->cy};
    }
    // Children are numbered from 10000 in the order they were made: the
    // start page, made first, holds 10000 and the first document window
    // 10001 (closing a child renumbers the ones after it).
    int32_t n = 0;
    const HWND* kids = gxGetChildren(window, &n);
    intptr_t id = 10000;
    for (bool taken = true; taken; ) {
      taken = false;
      for (int32_t i = 0; i < n && !taken; ++i)
        if (gxGetWindowId(kids[i]) == id) taken = true;
      if (taken) ++id;
    }
    const HWND before = ActiveChildOf(window);
    CREATESTRUCT create{const_cast<MDICREATESTRUCT*>(mdi)};
    // The documents' windows overlap: each clips the ones above it.
    HWND child = gxCreateWindow(mdi->szClass, mdi->szTitle, mdi->style | WS_CHILD | WS_CLIPSIBLINGS, &rc, window, id,
                                mdi->hOwner, &create);
    if (child && IsWindow(child) && ActiveChildOf(window) == child) TellActivation(before, child);
    return child ? static_cast<LRESULT>(child.id) : 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

// Runs the close query and, when every document may close, saves the state
// and ends the loop. Returns 1 when the run is ending.
int32_t CloseFrame(int32_t ask) {
  if (g_closing) return 1;
  int32_t ok = 1;
  if (g_app && g_app->queryClose) {
    Slot("queryClose");
    ok = g_app->queryClose(ask);
  }
  if (!ok) {
    gxw::TraceLine("close refused");
    return 0;
  }
  g_closing = true;
  // Items taken from now on would be posted behind the quit and never
  // opened: stop taking them before the loop is told to end.
  gxw::InstanceStopListening();
  if (g_app && g_app->saveState) {
    Slot("appSaveState");
    g_app->saveState();
  }
  KeepFramePlace(mnhWndFrame);
  gxCfgSave();
  PostQuitMessage(0);
  return 1;
}

void Teardown() {
  if (mnhWndFrame) DestroyWindow(mnhWndFrame);
  mnhWndFrame = HWND();
  mnhWndMDIClient = HWND();
  mnhCurStatusStrip = HWND();
  mnMDIRect = RECT{};
  g_app = nullptr;
  g_closing = false;
  // Messages left over (a quit, posts to destroyed windows) do not leak
  // into a later run on this thread.
  kvos::Msg m;
  while (kvos::PeekMessage(&m, true)) {
    if (m.message == GX_MSG_HANDOVER) delete reinterpret_cast<std::u16string*>(m.lParam);
  }
}

}  // namespace

namespace gxw {
GXAPPDATA* CurrentAppData() { return g_app; }
}  // namespace gxw

HWND gxTestCreateMdiClient(HWND parent, const RECT* rect) {
  GXWNDCLASS clientClass{0, ClientProc, 0, nullptr, u"MDICLIENT"};
  gxRegisterClass(&clientClass);
  RECT rc = rect ? *rect : RECT{0, 0, 1280, 1024};
  HWND client = gxCreateWindow(u"MDICLIENT", u"", WS_VISIBLE, &rc, parent, 0, nullptr, nullptr);
  if (client) {
    mnhWndMDIClient = client;
    mnMDIRect = rc;
  }
  return client;
}

GXAPPDATA* gxTestUseAppData(GXAPPDATA* app) {
  GXAPPDATA* before = g_app;
  g_app = app;
  return before;
}

LRESULT gxDefFrameProc(HWND frame, uint32_t message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND: {
      // A command naming a child of the MDI area (the window list)
      // brings that child forward.
      const intptr_t command = LOWORD(wParam);
      if (command == GX_CMD_POPUP_HELP) {
        gxPopupEnable(!gxPopupIsEnabled());
        return 0;
      }
      if (command >= 10000 && mnhWndMDIClient) {
        int32_t n = 0;
        const HWND* kids = gxGetChildren(mnhWndMDIClient, &n);
        for (int32_t i = 0; i < n; ++i) {
          if (gxGetWindowId(kids[i]) != command) continue;
          HWND child = kids[i];
          if (IsIconic(child)) ShowWindow(child, SW_RESTORE);
          SendMessage(mnhWndMDIClient, WM_MDIACTIVATE, child.id, 0);
          return 0;
        }
      }
      if (g_app && g_app->frameCommand)
        return g_app->frameCommand(frame, LOWORD(wParam), lParam, HIWORD(wParam));
      return 0;
    }
    case WM_MENUSELECT: {
      // A selection in the frame's menus (its bar, or a pop-up menu it
      // owns): the item's help in the status strip, a pop-up's sub-menu
      // and the menus closing clearing it.
      const uint32_t flags = HIWORD(wParam);
      auto* menu = reinterpret_cast<GXMENUOBJ*>(lParam);
      const bool popup = flags != 0xFFFF && (flags & MF_POPUP) != 0;
      GXMENUOBJ* sub = popup && gxIsMenu(menu) ? GetSubMenu(menu, LOWORD(wParam)) : nullptr;
      mnOnMenuSelect(popup ? 0 : LOWORD(wParam), sub, flags == 0xFFFF ? -1 : static_cast<int32_t>(flags));
      return 0;
    }
    case WM_CLOSE:
      CloseFrame(1);
      return 0;
    case WM_SIZE:
    case GX_MSG_FRAME_LAYOUT:
      // The strips are laid out again in the new client area (or left out
      // while hidden) and the MDI client takes what they leave.
      if (frame == mnhWndFrame) mnSizeMDIRect();
      return 0;
    default:
      return DefWindowProc(frame, message, wParam, lParam);
  }
}

LRESULT gxDefMDIChildProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE:
      if (mnhWndMDIClient && GetParent(window) == mnhWndMDIClient)
        SendMessage(mnhWndMDIClient, WM_MDIDESTROY, window.id, 0);
      else
        DestroyWindow(window);
      return 0;
    case WM_MOUSEACTIVATE:
      // A press anywhere in a child of the MDI area brings it forward.
      if (mnhWndMDIClient && GetParent(window) == mnhWndMDIClient && ActiveChildOf(mnhWndMDIClient) != window)
        SendMessage(mnhWndMDIClient, WM_MDIACTIVATE, window.id, 0);
      return MA_ACTIVATE;
    case WM_SYSCOMMAND:
      switch (wParam & 0xFFF0) {
        case SC_CLOSE:
          SendMessage(window, WM_CLOSE, 0, 0);
          return 0;
        case SC_MINIMIZE:
          if (!gxw::MdiChildSysCommand(window, SC_MINIMIZE)) ShowWindow(window, SW_MINIMIZE);
          return 0;
        case SC_MAXIMIZE:
          if (!gxw::MdiChildSysCommand(window, SC_MAXIMIZE)) ShowWindow(window, SW_SHOWMAXIMIZED);
          return 0;
        case SC_RESTORE:
          if (!gxw::MdiChildSysCommand(window, SC_RESTORE)) ShowWindow(window, SW_RESTORE);
          return 0;
        default:
          return 0;
      }
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}

namespace {
std::atomic<uint32_t> g_systemFlags{0};
std::atomic<bool> g_printMode{false};
std::atomic<bool> g_itemFailed{false};
}  // namespace

void gxNoteFailedItem() { g_itemFailed.store(true); }

uint32_t gxSystemFlags() { return g_systemFlags.load(); }
void gxSetSystemFlags(uint32_t flags) { g_systemFlags.store(flags); }
BOOL gxIsAppPrintMode() { return g_printMode.load() ? 1 : 0; }

const char16_t* gxProgPath() {
  InitProgramPath();
  return g_progPath.c_str();
}

const char16_t* gxProgName() {
  InitProgramPath();
  return g_progName.c_str();
}

void mnSizeMDIRect() {
  if (!mnhWndFrame || !mnhWndMDIClient) return;
  RECT rc{};
  GetClientRect(mnhWndFrame, &rc);
  // The menu bar along the top; the strips and the MDI area below it.
  gxMenuBarPlace(rc.right - rc.left);
  rc.top += gxMenuBarHeight();
  // The status strip along the bottom.
  mnPlaceStatusStrip(&rc);
  if (g_app && g_app->themeControlStrips) {
    RECT* r = g_app->themeControlStrips(&rc);
    if (r && r != &rc) rc = *r;
  }
  // Strips taller or wider than a small frame leave an empty area, never
  // a negative one.
  rc.right = std::max(rc.right, rc.left);
  rc.bottom = std::max(rc.bottom, rc.top);
  mnMDIRect = rc;
  MoveWindow(mnhWndMDIClient, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, 1);
  gxw::MdiClientSized(mnhWndMDIClient);
}

int32_t gxGetCmdLineStr(HWND, char16_t* buffer, LPARAM lParam) {
  const char16_t* text = lParam ? reinterpret_cast<const char16_t*>(lParam) : g_tail.c_str();
  const std::u16string_view whole(text);
  gxw::CopyOut(whole, buffer, 261);
  // The whole text's length: a caller sees that a longer one was cut.
  return static_cast<int32_t>(std::min<size_t>(whole.size(), INT32_MAX));
}

int32_t gxInitDll(GXAPPDATA* app, HINSTANCE instance, HINSTANCE previous, const char16_t* tail, int32_t show,
                  int32_t mode) {
  if (!app || g_app) return GX_EXIT_INIT_FAILED;  // one run per process at a time
  (void)mode;
  // A script with a line that does not read stops the start: answering
  // from what is left of it would take defaults the script meant to refuse.
  if (!gxScriptFromEnvironment()) return GX_EXIT_INIT_FAILED;
  gxw::EnsureDispatcher();
  InitProgramPath();
  // The windows show on the desktop when there is one (the choice is the
  // program's for its run).
  gxw::StartDriver();
  g_app = app;
  g_closing = false;
  g_itemFailed.store(false);
  g_tail = tail ? tail : u"";
  if (instance) gxSetAppRes(instance);
  int32_t itemCount = 0;
  char16_t** items = gxSplitCommandLine(g_tail.c_str(), &itemCount);

  // A second start hands its items to the running application and ends;
  // a printing start runs beside it.
  bool printStart = false;
  for (int32_t i = 0; i < itemCount && app->isPrintArgument && !printStart; ++i)
    printStart = app->isPrintArgument(items[i]) != 0;
  if (!printStart) {
    const int32_t handed = gxw::InstanceHandOver(app->appKey, items);
    if (handed != 0) {
      gxFreeCommandLine(items);
      g_app = nullptr;
      gxw::StopDriver();
      return handed > 0 ? GX_EXIT_OK : GX_EXIT_NOT_HANDED_OVER;
    }
  }

  gxCfgOpen(app->appKey);
  if (app->loadSettings) {
    Slot("appLoadSettings");
    app->loadSettings();
  }

  int32_t exitCode = GX_EXIT_OK;

  GXWNDCLASS frameClass{0, FrameProc, 0, instance, app->frameClass};
  GXWNDCLASS clientClass{0, ClientProc, 0, nullptr, u"MDICLIENT"};
  gxRegisterClass(&frameClass);
  gxRegisterClass(&clientClass);
  RECT screen{0, 0, 1280, 1024};
  mnhWndFrame = gxCreateWindow(app->frameClass, app->title, 0, &screen, HWND(), 0, instance, nullptr);
  if (!mnhWndFrame) {
    gxw::TraceLine("frame not created");
    exitCode = GX_EXIT_INIT_FAILED;
  } else {
    // Hand-overs are taken from now on, before the application's own
    // start (which may wait on a message box): their items wait in the
    // queue until the frame reads it.
    gxw::InstanceListen(mnhWndFrame);
  }

  if (exitCode == GX_EXIT_OK && app->createControlStrips) {
    Slot("appCreateControlStrips");
    if (!app->createControlStrips(instance)) {
      gxw::TraceLine("control strips not created");
      exitCode = GX_EXIT_INIT_FAILED;
    }
  }
  if (exitCode == GX_EXIT_OK) {
    RECT rc{};
    GetClientRect(mnhWndFrame, &rc);
    if (app->themeControlStrips) {
      Slot("appThemeControlStrips");
      RECT* r = app->themeControlStrips(&rc);
      if (r && r != &rc) rc = *r;
    }
    mnMDIRect = rc;
    mnhWndMDIClient = gxCreateWindow(u"MDICLIENT", u"", WS_VISIBLE, &rc, mnhWndFrame, 0, instance, nullptr);
    if (!mnhWndMDIClient) exitCode = GX_EXIT_INIT_FAILED;
  }

  bool printRun = false;
  if (exitCode == GX_EXIT_OK && app->isPrintArgument && app->print) {
    for (int32_t i = 0; i < itemCount && !printRun; ++i) printRun = app->isPrintArgument(items[i]) != 0;
  }

  if (exitCode == GX_EXIT_OK && printRun) {
    Slot("print");
    g_printMode.store(true);
    int32_t printed = app->print(instance, previous, show, items);
    g_printMode.store(false);
    exitCode = printed ? GX_EXIT_OK : GX_EXIT_PRINT_FAILED;
    // Nothing waits for a user: close silently.
    if (!CloseFrame(0)) gxw::TraceLine("close refused after printing");
  } else if (exitCode == GX_EXIT_OK) {
    int32_t ok = 1;
    // The announcement of the day goes over the frame before the
    // application's own start, which waits for it to close before it opens
    // the start-up item.
    if (app->showStartupBoard) {
      Slot("appShowStartupBoard");
      app->showStartupBoard();
    }
    if (app->init) {
      Slot("appInit");
      ok = app->init(instance, previous, show, items);
    }
    if (!ok) {
      gxw::TraceLine("appInit failed");
      exitCode = GX_EXIT_INIT_FAILED;
    } else {
      ShowFrameOnDisplay(mnhWndFrame);
      if (app->afterStart) {
        Slot("appAfterStart");
        app->afterStart();
      }
      int closeAttempts = 0;
      for (;;) {
        kvos::Msg m;
        GXIDLEPROC idle = gxw::CurrentIdle();
        // No user acts on a headless run: a blinking mark alone does not
        // keep it going.
        kvos::WaitResult r = kvos::GetMessage(&m, idle != nullptr, true);
        if (r == kvos::WaitResult::Message) {
          kvos::DispatchMessage(m);
        } else if (r == kvos::WaitResult::Idle) {
          idle();
        } else if (r == kvos::WaitResult::Quit) {
          gxw::InstanceStopListening();  // the application ended the loop itself
          exitCode = static_cast<int32_t>(static_cast<uint32_t>(m.wParam));
          break;
        } else {
          // Nothing can arrive any more: close the frame through the close
          // query. When the documents refuse, the next stall ends the run
          // without saving the state.
          gxw::TraceLine("stall");
          if (++closeAttempts == 1 && mnhWndFrame) {
            SendMessage(mnhWndFrame, WM_CLOSE, 0, 0);
            continue;
          }
          gxw::TraceLine("stall: close refused, ending the run");
          exitCode = GX_EXIT_STALL_REFUSED;
          break;
        }
      }
    }
  }

  // An item of the command line that could not be done (and has said so)
  // leaves a run that otherwise ended well failed.
  if (exitCode == GX_EXIT_OK && g_itemFailed.load()) exitCode = GX_EXIT_ITEM_FAILED;
  gxw::InstanceStop();
  if (app->exit) {
    Slot("appExit");
    app->exit();
  }
  // A failed start keeps the store file as it was.
  if (exitCode != GX_EXIT_INIT_FAILED) gxCfgSave();
  gxCfgClose(exitCode != GX_EXIT_INIT_FAILED);
  gxFreeCommandLine(items);
  Teardown();
  gxw::StopDriver();
  return exitCode;
}

// Announcement boards: the announcement service's start, the board
// request and its run (the start-up board modeless, requested boards
// modal), the board dialog with its one-command dispatcher, and the
// progress page long operations report to.
#include <cstring>
#include <string>

#include "appentry.h"
#include "frame/frameservices.h"
#include "appframe.h"
#include "bcbcc/announce.h"
#include "docservices.h"
#include "gxwin/frameui.h"
#include "kvos/trace.h"
#include "kvos/utf.h"

namespace {

// Shows web pages as boards inside an owner window and passes the progress of long operations to
// the loaded page. A run asks the installed source, or else the default service, for a page, fills
// a BOARDSTR, hangs it on the owner as a property and creates the board, whose window procedure
// finds the record through that property. Page commands come back as WM_COMMAND messages with code
// 5. A modal run leaves its result as a property on the board, while a modeless board is destroyed
// when it ends. The closed flag and the progress page belong to the whole file, so they follow one
// board at a time.
constexpr char16_t kBoardClass[] = u"KVWebBoard";
constexpr char16_t kBoardProp[] = u"WebBoardDlgData";
constexpr uint32_t kBoardDialog = 1204;
constexpr intptr_t kBoardBrowser = 10;
constexpr int32_t E_NOTIMPL_CODE = static_cast<int32_t>(0x80004001u);

// Cleared when a run starts and set by EndBoard or WM_DESTROY; appWaitForBoard loops on it.
bool g_boardClosed = false;
HWND g_progressPage;
// Text that came while no progress page was open; the next BoardProgress with a page delivers it.
std::u16string g_pendingMessage;
APPANNOUNCEPROC g_source = nullptr;

// Folds only A to Z. Strings of different length fail at the shorter one's NUL, so neither is read
// past its end; neither pointer may be null.
bool SameNoCase(const char16_t* a, const char16_t* b) {
  for (;; ++a, ++b) {
    char16_t x = *a >= u'A' && *a <= u'Z' ? static_cast<char16_t>(*a + 32) : *a;
    char16_t y = *b >= u'A' && *b <= u'Z' ? static_cast<char16_t>(*b + 32) : *b;
    if (x != y) return false;
    if (!x) return true;
  }
}

// The terminator is written in every case, so size must be at least 1. With size 4, "abcdef"
// becomes "abc"; a null text gives an empty string.
void CopyText(char16_t* out, size_t size, const char16_t* text) {
  size_t n = 0;
  for (; text && text[n] && n + 1 < size; ++n) out[n] = text[n];
  out[n] = 0;
}

// The board's page commands: "command" posts a button press to the board.
class CBrowserCommandDispatch_PXWB final : public GXWebBrowser_Invoke {
 public:
  explicit CBrowserCommandDispatch_PXWB(HWND board) : board_(board) {}
  int32_t QueryInterface(const GUID& id, void** out) override {
    if (!out || !gxSameGuid(id, gxIID_IUnknown())) return E_NOTIMPL_CODE;
    *out = this;
    AddRef();
    return 0;
  }
  uint32_t AddRef() override { return static_cast<uint32_t>(++count_); }
  uint32_t Release() override {
    const int32_t n = --count_;
    if (n < 1) delete this;
    return static_cast<uint32_t>(n < 0 ? 0 : n);
  }
  const char16_t* const* GetInvokeStrings() override {
    static const char16_t* const names[] = {u"command", nullptr};
    return names;
  }
  BOOL InvokeProc(HWND, int32_t index, GXJsonString* a1, GXJsonString*, GXJsonString*) override {
    if (index != 0 || !a1) return 0;
    // The command id is a 16-bit number; anything else reaches no button.
    const int32_t id = a1->GetInt();
    if (id < 0 || id > 0xFFFF) return 1;
    // Posted rather than sent, so the script's call returns before the board acts on the press,
    // which may destroy the board and the browser with it. BoardProc acts only on code 5.
    PostMessage(board_, WM_COMMAND, MAKEWPARAM(static_cast<uint16_t>(id), 5), 0);
    return 1;
  }

 private:
  ~CBrowserCommandDispatch_PXWB() = default;
  // The creator holds the first reference, and the private destructor leaves Release as the way to
  // delete the object.
  int32_t count_ = 1;
  HWND board_;
};

// The record hangs on the owner, not on the board. The fallback to the main frame mirrors the
// choice of owner in appRunBoard.
BOARDSTR* BoardOf(HWND board) {
  HWND owner = GetParent(board);
  if (!IsWindow(owner)) owner = mnhWndFrame;
  return IsWindow(owner) ? reinterpret_cast<BOARDSTR*>(GetProp(owner, kBoardProp)) : nullptr;
}

// A modal board stays alive here, because appRunBoard still has to read the result from it. The
// result must not be 0, which is how a missing property reads.
void EndBoard(HWND board, BOARDSTR* r, int32_t result) {
  g_boardClosed = true;
  if (r && r->modal) {
    SetProp(board, u"BoardResult", result);
    return;
  }
  DestroyWindow(board);
}

// Moves the board to a size, centred over its owner. The board is a child
// of its owner here: its place is in the owner's client coordinates.
void CentreBoard(HWND board, int32_t width, int32_t height) {
  RECT p{};
  HWND parent = GetParent(board);
  if (IsWindow(parent)) GetClientRect(parent, &p);
  // In an owner 1000 wide, a board of 400 is placed at x = 300. A board larger than its owner gets
  // a negative offset and overhangs equally on both sides.
  const int32_t x = p.left + ((p.right - p.left) - width) / 2, y = p.top + ((p.bottom - p.top) - height) / 2;
  MoveWindow(board, x, y, width, height, 1);
}

// The record holds the size of the page, so the frame around the client area is added. If the
// window is 410 wide and its client area 400, a page of 600 needs a window of 610. The browser
// then fills the client area.
void SizeBoard(HWND board, BOARDSTR* r) {
  RECT w{}, c{};
  GetWindowRect(board, &w);
  GetClientRect(board, &c);
  const int32_t width = r->width + (w.right - w.left) - (c.right - c.left);
  const int32_t height = r->height + (w.bottom - w.top) - (c.bottom - c.top);
  CentreBoard(board, width, height);
  int32_t n = 0;
  const HWND* kids = gxGetChildren(board, &n);
  for (int32_t i = 0; i < n; ++i)
    if (gxGetWindowId(kids[i]) == kBoardBrowser) MoveWindow(kids[i], 0, 0, r->width, r->height, 1);
}

HWND BoardBrowser(HWND board) {
  int32_t n = 0;
  const HWND* kids = gxGetChildren(board, &n);
  for (int32_t i = 0; i < n; ++i)
    if (gxGetWindowId(kids[i]) == kBoardBrowser) return kids[i];
  return HWND();
}

LRESULT BoardProc(HWND board, uint32_t message, WPARAM wParam, LPARAM lParam) {
  // Looked up anew for each message. It is null when the owner carries no record, so each use
  // below checks it.
  BOARDSTR* r = BoardOf(board);
  switch (message) {
    case WM_CREATE: {
      gxRegisterWebBrowserClass();
      RECT zero{0, 0, 400, 300};
      HWND browser = gxCreateWindow(u"BCWebBrowserClass", u"", 0x50000006u, &zero, board, kBoardBrowser, nullptr,
                                    nullptr);
      // By the Win32 convention, -1 from WM_CREATE refuses the window.
      if (!browser) return -1;
      {
        RECT own{};
        GetWindowRect(board, &own);
        CentreBoard(board, own.right - own.left, own.bottom - own.top);
      }
      CBrowserCommandDispatch_PXWB* d = new CBrowserCommandDispatch_PXWB(board);
      SendMessage(browser, GXWB_SETINVOKE, 0, reinterpret_cast<LPARAM>(static_cast<GXWebBrowser_Invoke*>(d)));
      // Gives up the creator's reference, leaving the dispatcher's life to the references the
      // browser took.
      d->Release();
      if (r) {
        // Navigation comes after the dispatcher is set, so the page finds its "command" call in
        // place as it loads.
        SendMessage(browser, GXWB_NAVIGATE, 0, reinterpret_cast<LPARAM>(r->page));
        // A size of 0 means none was given or it was refused; the board then keeps the 400 by 300
        // it was created with.
        if (r->width && r->height) SizeBoard(board, r);
      }
      return 0;
    }
    case WM_COMMAND: {
      const uint16_t id = LOWORD(wParam), code = HIWORD(wParam);
      if (id == kBoardBrowser) {
        HWND browser = BoardBrowser(board);
        if (code == GXWB_BEGIN || code == GXWB_CHANGING) appCallScriptInt(browser, "setcancel", 1);
        if (code == GXWB_COMPLETE) {
          appCallScriptInt(browser, "setcancel", 1);
          // Only a fully loaded page takes progress reports. The board was created without the
          // visible style, so it also stays hidden until this point.
          appSetProgressPage(browser);
          if (!IsWindowVisible(board)) ShowWindow(board, SW_SHOW);
          InvalidateRect(board, nullptr, 1);
          if (r) r->loaded = 1;
        }
        return 0;
      }
      // Only code 5, used by the dispatcher and the scripted answers, counts as a button press.
      if (code != 5) return 0;
      if (id == 1 || id == 2) {
        EndBoard(board, r, id);
      } else if (id == 64) {
        char16_t link[512] = {0};
        if (appBuildWebLink(u"order", link, 512, nullptr)) appLaunchBrowser(link);
      }
      return 0;
    }
    case WM_DESTROY:
      appSetProgressPage(HWND());
      g_boardClosed = true;
      // Only the modeless run stores its window in the record. Clearing it makes a later
      // appWaitForBoard return at once.
      if (r && r->window == board) r->window = HWND();
      return 0;
    default:
      return DefWindowProc(board, message, wParam, lParam);
  }
}

// A scripted step of a modal board: its buttons pressed, then OK (1) or
// Cancel (2).
LRESULT ScriptedPress(HWND, uint32_t message, WPARAM wParam, LPARAM state) {
  // The board travels as its window id in the integer state, and IsWindow drops the press if the
  // board has gone meanwhile.
  HWND board(static_cast<uint32_t>(state));
  if (message == WM_COMMAND && IsWindow(board))
    SendMessage(board, WM_COMMAND, MAKEWPARAM(LOWORD(wParam), 5), 0);
  return 0;
}

// The frame's waiting messages, until none is left.
void Pump() { appDispatchPending(); }

}  // namespace

void appSetAnnouncementSource(APPANNOUNCEPROC source) { g_source = source; }

int32_t appInitAnnouncements(int32_t updateFlag) {
  char16_t link[512] = {0};
  if (!appBuildWebLink(u"billboards", link, 512, nullptr)) link[0] = 0;
  char16_t version[64] = {0};
  appGetVersionText(version, 64);
  // An installed source answers the queries itself, so the default service is not started. The
  // source must be set before this call for that to hold.
  if (!g_source) bcInitializeAnnouncements(link, updateFlag ? 1 : 0, version);
  return 1;
}

// Returns 1 only when a page was named. Otherwise page is empty and the size and close outputs
// keep what the caller put there.
int32_t appAskAnnouncement(const char16_t* kind, const char16_t* subKind, char16_t* page, int32_t capacity,
                           int32_t* width, int32_t* height, int32_t* hasClose, const char16_t* queryText,
                           int32_t repeat) {
  if (!page || capacity <= 0) return 0;
  page[0] = 0;
  BCANNOUNCEMENTQUERY q{};
  CopyText(q.type, 32, kind ? kind : u"");
  if (subKind) CopyText(q.subtype, 32, subKind);
  if (queryText) CopyText(q.callerText, 256, queryText);
  q.productType = 2;
  q.showAgain = repeat;
  const int32_t named = g_source ? g_source(&q, page, capacity) : bcGetAnnouncement(&q, page, capacity);
  if (!named || !page[0]) return 0;
  // Ends the text even if the source filled the whole buffer.
  page[capacity - 1] = 0;
  if (hasClose) *hasClose = q.hasClose;
  // Page sizes beyond a screen are not taken.
  if (width) *width = q.width <= 16384 ? static_cast<int32_t>(q.width) : 0;
  if (height) *height = q.height <= 16384 ? static_cast<int32_t>(q.height) : 0;
  return 1;
}

// Returns 0 when no board was shown. A modeless run returns 1 once the board exists; a modal run
// returns how it ended, 1 for OK or 2 for Cancel.
int32_t appRunBoard(BOARDSTR* r, int32_t modeless, int32_t displayTime) {
  if (!r) return 0;
  g_boardClosed = false;
  int32_t hasClose = 0, width = 0, height = 0, named = 0;
  // The start-up board is asked for under the type "ANNOUNCEMENT", with no subtype, and takes no
  // display time.
  if (SameNoCase(r->kind, u"STARTUP")) {
    named = appAskAnnouncement(u"ANNOUNCEMENT", u"", r->page, 261, &width, &height, &hasClose, r->queryText,
                               r->repeat);
    if (!named) return 0;
    displayTime = 0;
  } else {
    named = appAskAnnouncement(r->kind, r->subKind, r->page, 261, &width, &height, &hasClose, r->queryText,
                               r->repeat);
  }
  // The page's size on this screen.
  width = width > 0 ? gxDPIScale(width) : 0;
  height = height > 0 ? gxDPIScale(height) : 0;
  if (!named) return 0;
  r->hasClose = hasClose;
  r->width = width;
  r->height = height;
  r->startTick = 0;
  r->displayTime = 0;
  r->timer = 0;
  r->loaded = 0;
  r->modal = 0;
  r->autoClose = 0;
  if (displayTime > 0) r->displayTime = displayTime;
  // A page that reports no close of its own can only be run modeless.
  if (!modeless && !hasClose) return 0;
  HWND owner = IsWindow(r->owner) ? r->owner : mnhWndFrame;
  if (!IsWindow(owner)) return 0;
  // Must precede the creation of the board, because WM_CREATE already reads the page and its size
  // from the record.
  SetProp(owner, kBoardProp, reinterpret_cast<intptr_t>(r));
  if (!gxClassExists(kBoardClass)) {
    GXWNDCLASS cls{0, BoardProc, 0, nullptr, kBoardClass};
    gxRegisterClass(&cls);
  }
  RECT rect{0, 0, 400, 300};
  kvos::Trace("frame: board " + kvos::ToUtf8(r->kind) + " " + kvos::ToUtf8(r->page));
  if (!modeless) {
    r->modal = 1;
    HWND board = gxCreateWindow(kBoardClass, u"", WS_CHILD, &rect, owner, kBoardDialog, nullptr, nullptr);
    if (!board) return 0;
    // Lets commands already posted reach the board before an answer is scripted for it.
    Pump();
    int32_t result = 0;
    if (IsWindow(board) && !GetProp(board, u"BoardResult")) {
      // Nothing on the page closed it: the scripted answer of dialog 1204
      // presses its buttons, else it ends as OK.
      const int32_t ok =
          gxGenDialogBox(gxGetAppRes(), kBoardDialog, owner, ScriptedPress, nullptr, 0, static_cast<intptr_t>(board.id));
      // If a scripted press has already set a result, that one stands.
      if (IsWindow(board) && !GetProp(board, u"BoardResult")) EndBoard(board, r, ok ? 1 : 2);
    }
    if (IsWindow(board)) {
      // Read before the window is destroyed, since the property belongs to it.
      result = static_cast<int32_t>(GetProp(board, u"BoardResult"));
      DestroyWindow(board);
    }
    // The record lives only for this run.
    if (GetProp(owner, kBoardProp) == reinterpret_cast<intptr_t>(r)) RemoveProp(owner, kBoardProp);
    return result;
  }
  HWND board = gxCreateWindow(kBoardClass, u"", WS_CHILD, &rect, owner, kBoardDialog, nullptr, nullptr);
  if (!board) return 0;
  // The window procedure goes on reading the record through the owner's property, so the caller
  // must keep r alive as long as the modeless board.
  r->window = board;
  while (gxDispatch(owner, 3, 0, board)) {
  }
  return 1;
}

// Serves modeless boards, the only ones with a window in the record. It returns 0 however the
// board ended.
int32_t appWaitForBoard(BOARDSTR* r) {
  if (!r || !IsWindow(r->window)) return 0;
  gxReleaseCapture();
  // The start goes on once the user closed the board; a headless run has
  // nobody to close it, so its scripted answer (or the default, OK) does.
  if (!g_boardClosed) {
    const int32_t ok = gxGenDialogBox(gxGetAppRes(), kBoardDialog, r->owner, ScriptedPress, nullptr, 0,
                                      static_cast<intptr_t>(r->window.id));
    // The scripted dialog may have closed the board itself, so the default press goes only to one
    // still open.
    if (IsWindow(r->window) && !g_boardClosed)
      SendMessage(r->window, WM_COMMAND, MAKEWPARAM(ok ? 1 : 2, 5), 0);
  }
  while (!g_boardClosed && gxDispatch(r->owner, 3, 0, r->window)) {
  }
  return 0;
}

// Runs the board modally, so the result is that of a modal run. The kind is cut to 15 characters.
int32_t app::ShowBoard(HWND owner, const char16_t* kind) {
  BOARDSTR r{};
  CopyText(r.kind, 16, kind ? kind : u"");
  r.owner = owner;
  r.repeat = 1;
  return appRunBoard(&r, 0, 0);
}

int32_t appSetProgressPage(HWND browser) {
  g_progressPage = browser;
  return 1;
}

HWND appProgressPage() { return IsWindow(g_progressPage) ? g_progressPage : HWND(); }

namespace app {

// Keeps at most 511 characters. With no page open the text waits, and a newer message replaces it.
// Pump keeps the frame answering during a long operation.
int32_t BoardMessage(const GXCHAR* text) {
  g_pendingMessage = text ? std::u16string(text).substr(0, 511) : std::u16string();
  if (HWND page = appProgressPage()) {
    appCallScriptTexts(page, "settag", u"message", g_pendingMessage.c_str());
    g_pendingMessage.clear();
  }
  Pump();
  return 0;
}

int32_t BoardProgress(intptr_t, int32_t percent) {
  if (HWND page = appProgressPage()) {
    // The waiting message goes first, so the page shows the text that belongs to this percentage.
    if (!g_pendingMessage.empty()) {
      appCallScriptTexts(page, "settag", u"message", g_pendingMessage.c_str());
      g_pendingMessage.clear();
    }
    appCallScriptInt(page, "updateprogress", percent);
  }
  Pump();
  return 0;
}

// Empties the page's message and sends -1 in place of a percentage. With no page open, a waiting
// message is kept.
int32_t BoardEndProgress() {
  if (HWND page = appProgressPage()) {
    appCallScriptTexts(page, "settag", u"message", u"");
    appCallScriptInt(page, "updateprogress", -1);
    g_pendingMessage.clear();
  }
  Pump();
  return 0;
}

}  // namespace app

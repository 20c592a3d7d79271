/*
 * Runs the print manager's single desktop window: FrameProc paints the queue, turns clicks into
 * calls on it and passes timer ticks to the host. The window, the host and the shown flag are
 * shared by all functions here, so pmCreateFrame has to come first. After a click or a change of
 * the queue, pmFrameChanged grows the window if needed and has it repainted.
 */
#include "window/pmframe.h"

#include <algorithm>

#include "gxwin/gdi.h"
#include "gxwin/msgbox.h"
#include "window/pmwindow.h"

namespace pm {
namespace {

constexpr UINT_PTR kTickTimer = 1;
constexpr int32_t kWidth = 400;
constexpr int32_t kLeastRows = 3;

PMFRAMEHOST g_host;
HWND g_window{};
bool g_shown = false;

CKVPrintManager* Manager() { return g_host.manager ? g_host.manager() : nullptr; }

// Each half is read as signed 16 bits, so a point left of or above the client area stays negative:
// 0xFFFF is -1, not 65535.
int32_t X(LPARAM l) { return static_cast<int16_t>(l & 0xFFFF); }
int32_t Y(LPARAM l) { return static_cast<int16_t>((l >> 16) & 0xFFFF); }

// The list's entry under a point of the client area, -1 for none.
int32_t EntryAt(const CKVPrintManager& m, int32_t y) {
  // Division rounds towards zero, so without this test y = -10 would give entry 0.
  if (y < 0) return -1;
  const int32_t i = y / kPmEntryHeight;
  return i < m.Count() ? i : -1;
}

void Hide() {
  if (!g_window) return;
  ShowWindow(g_window, SW_HIDE);
  // Cleared before the callback, so a host that asks pmFrameShown from there gets false.
  g_shown = false;
  if (g_host.hidden) g_host.hidden();
}

LRESULT FrameProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      HDC dc = BeginPaint(window, &ps);
      if (dc) {
        RECT client{};
        GetClientRect(window, &client);
        HBRUSH white = gxCreateSolidBrush(0x00FFFFFF);
        gxFillRect(dc, &client, white);
        gxDeleteBrush(white);
        CKVPrintManager none(nullptr);
        CKVPrintManager* m = Manager();
        pmPaintWindow(dc, m ? *m : none, client.right - client.left, u"");
      }
      EndPaint(window, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      CKVPrintManager* m = Manager();
      if (!m) return 0;
      RECT client{};
      GetClientRect(window, &client);
      const RECT button = pmButtonLine(*m, client.right - client.left);
      const int32_t y = Y(lParam);
      if (y >= button.top && y < button.bottom && X(lParam) >= 0) {
        // The job button.
        if (message == WM_LBUTTONDOWN && m->ButtonEnabled()) m->PressButton();
      } else if (const int32_t entry = EntryAt(*m, y); entry >= 0) {
        // A click selects an entry; a double click brings its job forward.
        m->Select(entry);
        if (message == WM_LBUTTONDBLCLK) m->RaiseJob(entry);
      }
      pmFrameChanged();
      return 0;
    }
    case WM_CLOSE:
      // Closing only hides the window: its icon shows in the notification
      // area again.
      Hide();
      // Not passed on to DefWindowProc, which would destroy the window.
      return 0;
    case WM_SIZE:
      if (wParam == 1) Hide();  // minimised
      return 0;
    case WM_TIMER:
      if (wParam == kTickTimer && g_host.tick && !g_host.tick()) PostQuitMessage(0);
      return 0;
    case WM_DESTROY:
      // The null handle ends pmRunMessageLoop's loop and lets pmCreateFrame make a new window.
      g_window = HWND();
      g_shown = false;
      return 0;
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}

int32_t Height() {
  CKVPrintManager none(nullptr);
  CKVPrintManager* m = Manager();
  // One job needs 54 + 30 = 84 but gets 3 * 54 + 30 = 192; four jobs get 246.
  return std::max(pmWindowHeight(m ? *m : none), kLeastRows * kPmEntryHeight + 30);
}

}  // namespace

bool pmCreateFrame(PMFRAMEHOST host) {
  if (g_window) return true;
  // Stored before the window is made, because Height asks the host for the queue.
  g_host = std::move(host);
  GXWNDCLASS cls{};
  cls.proc = FrameProc;
  cls.className = u"KVPrintManager";
  if (!gxClassExists(cls.className) && !gxRegisterClass(&cls)) return false;
  const RECT place{120, 120, 120 + kWidth, 120 + Height()};
  g_window = gxCreateWindow(cls.className, pmString(PMS_TITLE), WS_OVERLAPPEDWINDOW, &place, HWND(), 0, nullptr,
                            nullptr);
  if (!g_window) return false;
  SetTimer(g_window, kTickTimer, g_host.tickMs, nullptr);
  return true;
}

void pmShowFrame() {
  if (!g_window) return;
  if (IsIconic(g_window)) ShowWindow(g_window, SW_RESTORE);
  ShowWindow(g_window, SW_SHOW);
  BringWindowToTop(g_window);
  g_shown = true;
  pmFrameChanged();
}

bool pmFrameShown() { return g_window && g_shown; }

void pmFrameChanged() {
  if (!g_window) return;
  RECT r{};
  GetClientRect(g_window, &r);
  // The window grows with the list; the user's width stays.
  const int32_t height = Height();
  if (r.bottom - r.top < height) {
    RECT w{};
    GetWindowRect(g_window, &w);
    MoveWindow(g_window, w.left, w.top, std::max<int32_t>(w.right - w.left, kWidth), height, 1);
  }
  InvalidateRect(g_window, nullptr, 0);
}

void pmRunMessageLoop() {
  while (g_window && gxDispatch(g_window, 1, 0, g_window)) {
  }
  // When the tick ended the loop the window still stands and is taken down here; after WM_DESTROY
  // the handle is already null.
  if (g_window) {
    KillTimer(g_window, kTickTimer);
    DestroyWindow(g_window);
  }
}

bool pmAskDelete() {
  // Any answer other than Yes keeps the job.
  return gxMessageBoxHelp(g_window, pmString(PMS_ASK_DELETE), pmString(PMS_TITLE), MB_YESNO | MB_ICONERROR, 0) ==
         IDYES;
}

HWND pmFrameWindow() { return g_window; }

}  // namespace pm

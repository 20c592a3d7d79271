// The parts of a window the library draws and runs itself, around or over
// what the window paints: its scroll bars, the frames of MDI children and
// the caret. The window model
// asks here for the room they take, has them drawn after each paint of the
// window, and hands the default procedure's messages for them over.
#include <map>
#include <mutex>

#include "gxwin/gdi.h"
#include "gxwin/gdiclip.h"
#include "gxwin/mdiframe.h"
#include "gxwin/scrollbar.h"
#include "internal.h"

namespace gxw {
RECT ScrollBarInsets(uint32_t style);
void DrawScrollBars(HWND window, HDC dc);
int32_t ScrollBarHit(HWND window, int32_t x, int32_t y);
bool ScrollBarMessage(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result);
void DrawCaretOver(HWND window, HDC dc);
void DrawMdiFrames(HWND window, HDC dc);
}  // namespace gxw

namespace {

constexpr char16_t kTimerClass[] = u"GXPARTSTIMER";

std::mutex g_lock;
std::map<uint32_t, gxw::PartsTimerProc>* g_procs = nullptr;
HWND g_timerWindow;

LRESULT TimerWindowProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER) {
    gxw::PartsTimerProc proc = nullptr;
    {
      std::lock_guard<std::mutex> hold(g_lock);
      if (g_procs) {
        auto it = g_procs->find(static_cast<uint32_t>(wParam));
        if (it != g_procs->end()) proc = it->second;
      }
    }
    if (proc) proc();
    else KillTimer(window, wParam);
    return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

// The hidden window whose timers drive the parts (made on first use).
HWND TimerWindow() {
  if (IsWindow(g_timerWindow)) return g_timerWindow;
  if (!gxClassExists(kTimerClass)) {
    GXWNDCLASS cls{0, TimerWindowProc, 0, nullptr, kTimerClass};
    gxRegisterClass(&cls);
  }
  RECT none{};
  g_timerWindow = gxCreateWindow(kTimerClass, u"", 0, &none, HWND(), 0, nullptr, nullptr);
  return g_timerWindow;
}

}  // namespace

namespace gxw {

RECT OwnPartsInsets(uint32_t style) { return ScrollBarInsets(style); }

void DrawOwnParts(HWND window, GXDC* dc, GXRGNOBJ* painted) {
  DrawScrollBars(window, dc);
  DrawMdiFrames(window, dc);
  // A paint of another part of the window must not invert the caret again
  // over pixels that show it already.
  const int32_t level = painted ? gxSaveDC(dc) : 0;
  if (level > 0) gxSelectClipRgn(dc, painted);
  DrawCaretOver(window, dc);
  if (level > 0) gxRestoreDC(dc, level);
}

bool OwnPartsMessage(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_NCHITTEST) {
    POINT o{0, 0};
    ClientToScreen(window, &o);
    const int32_t x = static_cast<int16_t>(LOWORD(lParam)) - o.x, y = static_cast<int16_t>(HIWORD(lParam)) - o.y;
    RECT r{};
    GetWindowRect(window, &r);
    if (x < 0 || y < 0 || x >= r.right - r.left || y >= r.bottom - r.top) {
      *result = HTNOWHERE;
      return true;
    }
    RECT client{};
    GetClientRect(window, &client);
    if (x < client.right && y < client.bottom) {
      *result = HTCLIENT;
      return true;
    }
    *result = ScrollBarHit(window, x, y);
    return true;
  }
  if (message == WM_MOUSEACTIVATE) {
    // A child asks its parent, up to the window that decides.
    HWND parent = GetParent(window);
    *result = parent ? SendMessage(parent, WM_MOUSEACTIVATE, wParam, lParam) : MA_ACTIVATE;
    return true;
  }
  return ScrollBarMessage(window, message, wParam, lParam, result);
}

bool StartPartsTimer(uint32_t id, uint32_t periodMs, PartsTimerProc proc) {
  HWND w = TimerWindow();
  if (!w || !proc) return false;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    if (!g_procs) g_procs = new std::map<uint32_t, PartsTimerProc>();
    (*g_procs)[id] = proc;
  }
  return gxSetDisplayTimer(w, id, periodMs) != 0;
}

void StopPartsTimer(uint32_t id) {
  {
    std::lock_guard<std::mutex> hold(g_lock);
    if (g_procs) g_procs->erase(id);
  }
  if (IsWindow(g_timerWindow)) KillTimer(g_timerWindow, id);
}

}  // namespace gxw

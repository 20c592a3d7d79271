// The window of a running data-driven dialog (gxwin/dlgwindow.h), kept
// with the dialog's items.
#include "gxwin/dlgwindow.h"

#include <deque>
#include <map>
#include <mutex>

#include "gxwin/dlgitems.h"
#include "gxwin/droplist.h"
#include "gxwin/dlgres.h"
#include "internal.h"

namespace {

struct WindowState {
  bool init = false;
  RECT window{0, 0, GX_DIALOG_WIDTH, GX_DIALOG_HEIGHT};
  std::map<int32_t, RECT> lists;  // open lists given by GX_DLM_SETLISTRECT
  std::map<int32_t, int32_t> carets;  // list carets given by GX_DLM_SETCARET
  std::deque<WPARAM> posted;
};

std::mutex g_mutex;
std::map<const GXGENDIALOGSTR*, WindowState> g_states;  // by the dialog's first item

}  // namespace

BOOL gxSetDialogInitHandler(GXGENDIALOGSTR* items, int32_t count, BOOL on) {
  if (!items || count < 1) return 0;
  std::lock_guard<std::mutex> lock(g_mutex);
  g_states[items].init = on != 0;
  return 1;
}

BOOL gxGetDialogRect(HWND dialog, RECT* rect) {
  gxw::RunningDialog d{};
  if (!rect || !gxw::FindRunningDialog(dialog, &d)) return 0;
  if (d.window) return GetWindowRect(d.window, rect);
  std::lock_guard<std::mutex> lock(g_mutex);
  *rect = g_states[d.items].window;
  return 1;
}

BOOL gxResizeDialog(HWND dialog, int32_t width, int32_t height) {
  gxw::RunningDialog d{};
  if (width < 1 || height < 1 || width > 32767 || height > 32767 || !gxw::FindRunningDialog(dialog, &d)) return 0;
  gxw::TraceLine("dialog " + std::to_string(d.id) + ": size " + std::to_string(width) + "x" +
                 std::to_string(height));
  if (d.window) {
    RECT r{};
    GetWindowRect(d.window, &r);
    return MoveWindow(d.window, r.left, r.top, width, height, 1);
  }
  std::lock_guard<std::mutex> lock(g_mutex);
  WindowState& s = g_states[d.items];
  s.window.right = s.window.left + width;
  s.window.bottom = s.window.top + height;
  return 1;
}

BOOL gxPostDlgCommand(HWND dialog, int32_t control, int32_t notification) {
  gxw::RunningDialog d{};
  if (!gxw::FindRunningDialog(dialog, &d)) return 0;
  const WPARAM w = static_cast<WPARAM>(static_cast<uint16_t>(control)) |
                   (static_cast<WPARAM>(static_cast<uint16_t>(notification)) << 16);
  gxw::TraceLine("dialog " + std::to_string(d.id) + ": command " + std::to_string(control) + " posted");
  if (d.window) return PostMessage(d.window, WM_COMMAND, w, static_cast<LPARAM>(d.state));
  std::lock_guard<std::mutex> lock(g_mutex);
  g_states[d.items].posted.push_back(w);
  return 1;
}

LRESULT gxSendGenDlgItemMessage(HWND dialog, int32_t control, uint32_t message, WPARAM wParam, LPARAM lParam) {
  gxw::RunningDialog d{};
  if (!gxw::FindRunningDialog(dialog, &d)) return 0;
  const GXGENDIALOGSTR* item = nullptr;
  for (int32_t i = 0; i < d.count && !item; ++i)
    if (d.items[i].control == control) item = &d.items[i];
  // A list keeps its caret item (the entry its user's keys start from).
  if (item && item->kind == GXDLG_KIND_LIST && (message == GX_DLM_SETCARET || message == GX_DLM_GETCARET)) {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto& carets = g_states[d.items].carets;
    const auto found = carets.find(control);
    const int32_t was = found == carets.end() ? -1 : found->second;
    if (message == GX_DLM_GETCARET) return was;
    const auto k = static_cast<int32_t>(wParam);
    carets[control] = k >= 0 && k < item->entryCount ? k : -1;
    gxw::TraceLine("dialog " + std::to_string(d.id) + ": item " + std::to_string(control) + " caret " +
                   std::to_string(carets[control]));
    return was;
  }
  // A list's rectangle messages are its open list's; every other control
  // takes tips and its own rectangle (gxwin/dlgtips.h).
  const bool listRect = message == GX_DLM_GETLISTRECT || message == GX_DLM_SETLISTRECT;
  if (!listRect || !item || item->kind != GXDLG_KIND_LIST)
    return gxw::DlgTipItemMessage(dialog, control, message, wParam, lParam);
  if (!lParam) return 0;
  if (message == GX_DLM_SETLISTRECT) {
    const RECT* r = reinterpret_cast<const RECT*>(lParam);
    if (r->right <= r->left || r->bottom <= r->top) return 0;
    std::lock_guard<std::mutex> lock(g_mutex);
    g_states[d.items].lists[control] = *r;
    return 1;
  }
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    const WindowState& s = g_states[d.items];
    const auto found = s.lists.find(control);
    if (found != s.lists.end()) {
      *reinterpret_cast<RECT*>(lParam) = found->second;
      return 1;
    }
  }
  RECT at{};
  gxGetDlgItemRect(dialog, control, &at);
  const int32_t w = at.right - at.left, h = at.bottom - at.top;
  *reinterpret_cast<RECT*>(lParam) = RECT{0, h, w, h + GX_DROPLIST_LIST_HEIGHT};
  return 1;
}

void gxw::DialogWindowOpens(const GXGENDIALOGSTR* items) {
  std::lock_guard<std::mutex> lock(g_mutex);
  const auto found = g_states.find(items);
  if (found == g_states.end()) return;
  const bool init = found->second.init;
  found->second = WindowState{};
  found->second.init = init;
}

bool gxw::DialogWantsInit(const GXGENDIALOGSTR* items) {
  std::lock_guard<std::mutex> lock(g_mutex);
  const auto found = g_states.find(items);
  return found != g_states.end() && found->second.init;
}

bool gxw::TakePostedCommand(const GXGENDIALOGSTR* items, WPARAM* command) {
  std::lock_guard<std::mutex> lock(g_mutex);
  const auto found = g_states.find(items);
  if (found == g_states.end() || found->second.posted.empty()) return false;
  *command = found->second.posted.front();
  found->second.posted.pop_front();
  return true;
}

bool gxw::SetDialogWindowRect(HWND dialog, const RECT& rect) {
  gxw::RunningDialog d{};
  if (!gxw::FindRunningDialog(dialog, &d)) return false;
  if (d.window)
    return MoveWindow(d.window, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, 1) != 0;
  std::lock_guard<std::mutex> lock(g_mutex);
  g_states[d.items].window = rect;
  return true;
}

void gxw::ForgetDialogWindow(const GXGENDIALOGSTR* items) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_states.erase(items);
}

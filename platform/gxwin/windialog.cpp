// Dialogs from templates and the display area (the standard controls are
// in stdcontrols.cpp).
#include "gxwin/windialog.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "driver.h"
#include "gxwin/gdi.h"
#include "gxwin/keys.h"
#include "internal.h"
#include "kvos/msgqueue.h"

namespace gxw {
GXIDLEPROC CurrentIdle();
}

namespace {

constexpr char16_t kDialogClass[] = u"GXDIALOGWINDOW";
constexpr char16_t kButtonClass[] = u"BUTTON";
// Slots of a dialog window after the caller's two: its dialog procedure.
enum : int32_t { kSlotProc = 2, kDialogSlots = 3 };

std::mutex g_mutex;
std::map<std::pair<uintptr_t, uint32_t>, const GXDLGTEMPLATE*> g_templates;

// Dialogs ended (gxEndDialog) and those a modal loop runs, by window.
struct Modal {
  bool running = false;
  bool ended = false;
  intptr_t result = 0;
};
std::map<uint32_t, Modal> g_modal;

// The dialog's own procedure first; what it leaves (0) gets the default
// handling of a dialog, which is the default window procedure except that
// the close box does not destroy the dialog.
LRESULT DialogWindowProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  auto proc = reinterpret_cast<WNDPROC>(gxGetWindowData(window, kSlotProc));
  if (proc) {
    const LRESULT r = proc(window, message, wParam, lParam);
    if (r) return r;
  }
  if (message == WM_CLOSE) return 0;
  // A procedure that leaves the paint to the dialog gets its background,
  // the button face, under its controls.
  if (message == WM_PAINT) {
    PAINTSTRUCT ps{};
    if (BeginPaint(window, &ps)) EndPaint(window, &ps);
    return 0;
  }
  // Keys the dialog itself has move about it (Tab, Enter, Escape, Alt
  // with a mnemonic).
  if ((message == WM_KEYDOWN || message == WM_SYSKEYDOWN) && gxDialogKey(window, message, wParam)) return 0;
  return DefWindowProc(window, message, wParam, lParam);
}

bool RegisterDialogClass() {
  if (gxClassExists(kDialogClass)) return true;
  GXWNDCLASS c{};
  c.style = 0x0008;
  c.proc = DialogWindowProc;
  c.windowSlots = kDialogSlots;
  c.instance = gxSysRes();
  c.className = kDialogClass;
  c.background = 16;  // the button face
  return gxRegisterClass(&c) || gxClassExists(kDialogClass);
}


}  // namespace

void gxRegisterDialogTemplates(HINSTANCE module, const GXDLGTEMPLATE* templates, int32_t count) {
  std::lock_guard<std::mutex> lock(g_mutex);
  for (int32_t i = 0; templates && i < count; ++i)
    g_templates[{reinterpret_cast<uintptr_t>(module), templates[i].id}] = &templates[i];
}

const GXDLGTEMPLATE* gxFindDialogTemplate(HINSTANCE module, uint32_t id) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = g_templates.find({reinterpret_cast<uintptr_t>(module), id});
  return it == g_templates.end() ? nullptr : it->second;
}

// The dialog font grows with the screen's scale, and its base units with it.
int32_t gxDialogUnitsX(int32_t units) { return gxw::Scaled(units * 6 / 4); }
int32_t gxDialogUnitsY(int32_t units) { return gxw::Scaled(units * 13 / 8); }

BOOL gxIsDialogWindow(HWND window) {
  char16_t name[64];
  return GetClassName(window, name, 64) > 0 && gxw::SameName(name, kDialogClass);
}

HWND gxCreateDialogParam(HINSTANCE module, uint32_t id, HWND parent, WNDPROC proc, LPARAM value, uint32_t style) {
  return gxCreateDialogIndirect(module, gxFindDialogTemplate(module, id), parent, proc, value, style);
}

HWND gxCreateDialogIndirect(HINSTANCE module, const GXDLGTEMPLATE* t, HWND parent, WNDPROC proc, LPARAM value,
                            uint32_t style) {
  if (!t || t->count < 0 || (t->count > 0 && !t->controls) || !RegisterDialogClass()) return HWND();
  gxRegisterStandardControls();
  const RECT frame{0, 0, gxDialogUnitsX(t->width), gxDialogUnitsY(t->height)};
  HWND dialog = gxCreateWindow(kDialogClass, t->caption, style | WS_CLIPCHILDREN, &frame, parent, 0, module, nullptr);
  if (!dialog) return HWND();
  gxSetWindowData(dialog, kSlotProc, reinterpret_cast<intptr_t>(proc));
  HWND first;
  for (int32_t i = 0; i < t->count; ++i) {
    const GXDLGCONTROL& c = t->controls[i];
    const RECT r{gxDialogUnitsX(c.x), gxDialogUnitsY(c.y), gxDialogUnitsX(c.x + c.width),
                 gxDialogUnitsY(c.y + c.height)};
    HWND control = gxCreateWindow(c.className, c.text, c.style, &r, dialog, c.id, module, nullptr);
    if (control && gxw::SameName(c.className ? c.className : u"", kButtonClass) &&
        (c.style & 0x0F) == BS_AUTOCHECKBOX)
      SetProp(control, u"GXAutoCheck", 1);
    if (control && !first) first = control;
  }
  SendMessage(dialog, WM_INITDIALOG, static_cast<WPARAM>(first.id), value);
  return IsWindow(dialog) ? dialog : HWND();
}

BOOL gxEndDialog(HWND dialog, intptr_t result) {
  if (!gxIsDialogWindow(dialog)) return 0;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    Modal& m = g_modal[dialog.id];
    m.ended = true;
    m.result = result;
  }
  ShowWindow(dialog, SW_HIDE);
  return 1;
}

intptr_t gxRunModalDialog(HWND dialog, HWND owner) {
  if (!gxIsDialogWindow(dialog)) return -1;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    Modal& m = g_modal[dialog.id];
    if (m.running) return -1;  // already run by an outer loop
    m.running = true;
  }
  auto ended = [&](intptr_t* result) {
    std::lock_guard<std::mutex> lock(g_mutex);
    const Modal& m = g_modal[dialog.id];
    if (m.ended) *result = m.result;
    return m.ended;
  };
  // The owner is the top-level window the given one lies in (a view's
  // dialog disables the whole frame). A dialog run from another modal one
  // leaves that one's owner as it found it: only an owner this loop
  // disabled is enabled again.
  while (owner && GetParent(owner)) owner = GetParent(owner);
  const bool ownerWasEnabled = owner && IsWindow(owner) && IsWindowEnabled(owner);
  if (ownerWasEnabled) EnableWindow(owner, 0);
  intptr_t result = IDCANCEL;
  if (!ended(&result)) {
    ShowWindow(dialog, SW_SHOW);
    // The keyboard starts at the first control it reaches.
    HWND focus = GetFocus();
    while (focus && focus != dialog) focus = GetParent(focus);
    if (!focus && IsWindow(dialog)) {
      const bool shift = (gxGetKeyState(GX_VK_SHIFT) & 0x8000) != 0;
      if (shift) gxSetKeyState(GX_VK_SHIFT, 0);
      gxDialogKey(dialog, WM_KEYDOWN, GX_VK_TAB);
      if (shift) gxSetKeyState(GX_VK_SHIFT, 1);
    }
  }
  // The thread's own loop, nested: every message, paint and timer of the
  // thread runs inside it, and the idle procedure when nothing waits.
  while (IsWindow(dialog) && !ended(&result)) {
    gxw::EnsureDispatcher();
    kvos::Msg m;
    GXIDLEPROC idle = gxw::CurrentIdle();
    const kvos::WaitResult got = kvos::GetMessage(&m, idle != nullptr, true);
    if (got == kvos::WaitResult::Message) {
      kvos::DispatchMessage(m);
    } else if (got == kvos::WaitResult::Idle) {
      if (idle) idle();
    } else {
      // A quit request ends the dialog and goes on to the main loop; with
      // nothing left that could ever happen (headless) it ends cancelled.
      if (got == kvos::WaitResult::Quit) kvos::PostQuit(static_cast<int32_t>(m.wParam));
      gxw::TraceLine(std::string("modal dialog -> Cancel (") +
                     (got == kvos::WaitResult::Quit ? "quit" : "nothing left to happen") + ")");
      result = IDCANCEL;
      break;
    }
  }
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_modal.erase(dialog.id);
  }
  if (ownerWasEnabled && IsWindow(owner)) {
    EnableWindow(owner, 1);
    // The owner takes the keyboard back.
    HWND focus = GetFocus();
    while (focus && focus != dialog) focus = GetParent(focus);
    if (focus || !GetFocus()) SetFocus(owner);
  }
  if (IsWindow(dialog)) ShowWindow(dialog, SW_HIDE);
  return result;
}

intptr_t gxDialogBox(HINSTANCE module, uint32_t id, HWND owner, WNDPROC proc, LPARAM value) {
  // A window of its own on the screen, centred on its owner (which is
  // only disabled while it runs).
  HWND dialog = gxCreateDialogParam(module, id, HWND(), proc, value, 0);
  if (!dialog) return -1;
  RECT over{}, at{};
  GetWindowRect(dialog, &at);
  if (!(owner && gxGetScreenRect(owner, &over))) gxGetDisplayRect(HWND(), nullptr, &over);
  const int32_t w = at.right - at.left, h = at.bottom - at.top;
  MoveWindow(dialog, std::max<int32_t>(over.left + (over.right - over.left - w) / 2, 0),
             std::max<int32_t>(over.top + (over.bottom - over.top - h) / 2, 0), w, h, 0);
  const intptr_t result = gxRunModalDialog(dialog, owner);
  if (IsWindow(dialog)) DestroyWindow(dialog);
  return result;
}

BOOL gxGetDisplayRect(HWND, const POINT*, RECT* area) {
  if (!area) return 0;
  HDC screen = gxGetScreenDC();
  if (!screen) return 0;
  *area = RECT{0, 0, gxGetDeviceCaps(screen, GX_HORZRES), gxGetDeviceCaps(screen, GX_VERTRES)};
  gxReleaseDC(HWND(), screen);
  return area->right > 0 && area->bottom > 0;
}

BOOL gxGetScreenRect(HWND window, RECT* rect) {
  if (!rect || !GetWindowRect(window, rect)) return 0;
  POINT origin{0, 0};
  if (HWND parent = GetParent(window)) ClientToScreen(parent, &origin);
  rect->left += origin.x;
  rect->right += origin.x;
  rect->top += origin.y;
  rect->bottom += origin.y;
  return 1;
}

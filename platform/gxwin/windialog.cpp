// Dialogs from templates and the display area (the standard controls are
// in stdcontrols.cpp).
#include "gxwin/windialog.h"

#include <map>
#include <mutex>

#include "gxwin/gdi.h"
#include "gxwin/keys.h"
#include "internal.h"

namespace {

constexpr char16_t kDialogClass[] = u"GXDIALOGWINDOW";
constexpr char16_t kButtonClass[] = u"BUTTON";
// Slots of a dialog window after the caller's two: its dialog procedure.
enum : int32_t { kSlotProc = 2, kDialogSlots = 3 };

std::mutex g_mutex;
std::map<std::pair<uintptr_t, uint32_t>, const GXDLGTEMPLATE*> g_templates;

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

int32_t gxDialogUnitsX(int32_t units) { return units * 6 / 4; }
int32_t gxDialogUnitsY(int32_t units) { return units * 13 / 8; }

BOOL gxIsDialogWindow(HWND window) {
  char16_t name[64];
  return GetClassName(window, name, 64) > 0 && gxw::SameName(name, kDialogClass);
}

HWND gxCreateDialogParam(HINSTANCE module, uint32_t id, HWND parent, WNDPROC proc, LPARAM value, uint32_t style) {
  const GXDLGTEMPLATE* t = gxFindDialogTemplate(module, id);
  if (!t || !RegisterDialogClass()) return HWND();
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

// Panels built in code: controls kept by id in a window their owner paints,
// each with an optional child window, freed with the panel's last lock.
#include "gxwin/paneldlg.h"

#include <new>
#include <vector>

#include "internal.h"

struct GXPANELDLG {
  HWND window{};
  int32_t locks = 1;
  std::vector<GXDLGCTRL*> controls;
  HFONT font{};
};

GXPANELDLG* gxCreateDlg(HWND window) {
  if (!IsWindow(window)) return nullptr;
  GXPANELDLG* p = new (std::nothrow) GXPANELDLG;
  if (p) p->window = window;
  return p;
}

GXDLGCTRL* gxAddDialogControl(GXPANELDLG* panel, int32_t id, const char16_t* className, uint32_t style,
                              const RECT* rect, const char16_t* text) {
  if (!panel || gxGetDlgCtrl(panel, id)) return nullptr;
  const RECT at = rect ? *rect : RECT{};
  HWND window{};
  if (className) {
    window = gxCreateWindow(className, text ? text : u"", style | WS_CHILD | WS_VISIBLE, &at, panel->window,
                            id, nullptr, nullptr);
    if (!window) return nullptr;
  }
  GXDLGCTRL* c = new (std::nothrow) GXDLGCTRL{id, 0, window, at};
  if (!c) {
    if (window) DestroyWindow(window);
    return nullptr;
  }
  panel->controls.push_back(c);
  return c;
}

GXPANELDLG* gxLockDlg(GXPANELDLG* panel) {
  if (panel) ++panel->locks;
  return panel;
}

void gxUnlockDlg(GXPANELDLG* panel) {
  if (!panel || --panel->locks > 0) return;
  for (GXDLGCTRL* c : panel->controls) {
    if (IsWindow(c->window)) DestroyWindow(c->window);
    delete c;
  }
  delete panel;
}

HWND gxGetDlgWindow(GXPANELDLG* panel) { return panel ? panel->window : HWND(); }

GXDLGCTRL* gxGetDlgCtrl(GXPANELDLG* panel, int32_t id) {
  if (!panel) return nullptr;
  for (GXDLGCTRL* c : panel->controls)
    if (c->id == id) return c;
  return nullptr;
}

LRESULT gxSendDlgCtrlMessage(GXPANELDLG* panel, GXDLGCTRL* control, uint32_t message, WPARAM wParam,
                             LPARAM lParam) {
  if (!panel || !control || !IsWindow(control->window)) return 0;
  if (message == WM_ENABLE) {
    // As a dialog does for its controls: the window's enabled state follows,
    // and the control hears of it once.
    const bool wasEnabled = IsWindowEnabled(control->window) != 0;
    EnableWindow(control->window, wParam ? 1 : 0);
    if (wasEnabled != (wParam != 0)) return 0;  // EnableWindow told it
  } else if (message == WM_SETTEXT) {
    // The control's procedure hears of it and its default stores it.
    return SetWindowText(control->window, reinterpret_cast<const char16_t*>(lParam));
  }
  return SendMessage(control->window, message, wParam, lParam);
}

HFONT gxGetDlgFont(GXPANELDLG* panel) {
  if (!panel) return nullptr;
  return panel->font ? panel->font : gxGetStockFont(32);
}

HFONT gxSetDlgFont(GXPANELDLG* panel, HFONT font) {
  if (!panel) return nullptr;
  HFONT old = panel->font;
  panel->font = font;
  return old;
}

// The frame's menu, accelerator table and help topic, kept for the run.
#include "gxwin/frameui.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"

#include <new>

namespace {

GXMENUOBJ* g_menu = nullptr;
GXMENUOBJ* g_windowMenu = nullptr;
GXACCEL* g_accel = nullptr;
int32_t g_helpTopic = 0;

}  // namespace

void mnSetMenu(GXMENUOBJ* menu, GXMENUOBJ* windowMenu, int32_t /*flags*/) {
  g_menu = menu;
  g_windowMenu = windowMenu;
}

GXMENUOBJ* gxTestOpenMenu(int32_t position) {
  if (!g_menu || position < 0) return nullptr;
  GXMENUOBJ* sub = GetSubMenu(g_menu, position);
  if (!sub) return nullptr;
  const WPARAM menu = reinterpret_cast<WPARAM>(sub);
  if (IsWindow(mnhWndFrame)) SendMessage(mnhWndFrame, WM_INITMENUPOPUP, menu, position);
  if (IsWindow(mnhWndMDIClient)) {
    HWND active(static_cast<uint32_t>(SendMessage(mnhWndMDIClient, WM_MDIGETACTIVE, 0, 0)));
    if (IsWindow(active)) SendMessage(active, WM_INITMENUPOPUP, menu, position);
  }
  return sub;
}

namespace {
GXTESTPOPUP g_lastPopup{};
}  // namespace

uint32_t gxPopupMenu(GXMENUOBJ* menu, int32_t x, int32_t y, HWND owner, uint32_t flags) {
  if (menu && IsWindow(owner)) SendMessage(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
  g_lastPopup = GXTESTPOPUP{g_lastPopup.count + 1, menu, x, y, owner, flags};
  return 0;
}

GXTESTPOPUP gxTestLastPopup() { return g_lastPopup; }

GXMENUOBJ* mnGetMenu(GXMENUOBJ** windowMenu) {
  if (windowMenu) *windowMenu = g_windowMenu;
  return g_menu;
}

void mnSetAccel(GXACCEL* accel) { g_accel = accel; }

namespace {
bool g_dialogThemes = false;
}  // namespace

struct GXACCEL {
  int32_t count = 0;  // no entries: no accelerator resources yet
};

void gxDialogAllowThemes(int32_t allow) { g_dialogThemes = allow != 0; }
int32_t gxDialogThemesAllowed() { return g_dialogThemes ? 1 : 0; }

GXACCEL* gxLoadAccelerators(HINSTANCE, uint32_t) { return new (std::nothrow) GXACCEL(); }
void gxFreeAccelerators(GXACCEL* accel) {
  if (accel == g_accel) g_accel = nullptr;
  delete accel;
}
int32_t gxAcceleratorCount(const GXACCEL* accel) { return accel ? accel->count : 0; }

void mnShowStatusStrip(HWND strip) { mnhCurStatusStrip = IsWindow(strip) ? strip : HWND(); }

namespace {
HWND g_ctrlStrip, g_quikWnd;
}  // namespace

void mnShowCtrlStrip(HWND strip) { g_ctrlStrip = IsWindow(strip) ? strip : HWND(); }
HWND mnGetCtrlStrip() { return IsWindow(g_ctrlStrip) ? g_ctrlStrip : HWND(); }
void mnSetQuikWnd(HWND window) { g_quikWnd = IsWindow(window) ? window : HWND(); }
HWND mnGetQuikWnd() { return IsWindow(g_quikWnd) ? g_quikWnd : HWND(); }

GXACCEL* mnGetAccel() { return g_accel; }

int32_t gxSetHelpTopic(int32_t topic) {
  const int32_t previous = g_helpTopic;
  g_helpTopic = topic;
  return previous;
}

int32_t gxGetHelpTopic() { return g_helpTopic; }

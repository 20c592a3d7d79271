// The frame's menu, accelerator table and help topic, kept for the run.
#include "gxwin/frameui.h"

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

GXMENUOBJ* mnGetMenu(GXMENUOBJ** windowMenu) {
  if (windowMenu) *windowMenu = g_windowMenu;
  return g_menu;
}

void mnSetAccel(GXACCEL* accel) { g_accel = accel; }

GXACCEL* mnGetAccel() { return g_accel; }

int32_t gxSetHelpTopic(int32_t topic) {
  const int32_t previous = g_helpTopic;
  g_helpTopic = topic;
  return previous;
}

int32_t gxGetHelpTopic() { return g_helpTopic; }

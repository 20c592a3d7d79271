// The left panel's style in every document window, as the program options
// set it: tabs that open animated, and one tab open at a time.
#include "gxwin/gdi.h"
#include "gxwin/frameui.h"
#include "gxwin/gxwin.h"
#include "gxwin/mditabs.h"
#include "windows/docwindow.h"

namespace {

constexpr const char16_t* kMainSection = u"BCPlumerix";
constexpr int32_t kLowScreen = 640;

// Without the setting the panel keeps one tab open on a low screen.
int32_t ExclusiveDefault() {
  int32_t height = 0;
  if (HDC screen = gxGetScreenDC()) {
    height = gxGetDeviceCaps(screen, GX_VERTRES);
    gxReleaseDC(HWND(), screen);
  }
  return height > 0 && height < kLowScreen ? 1 : 0;
}

}  // namespace

int32_t winApplyPanelStyle() {
  const int32_t animate = gxGetCfgInt(kMainSection, u"AnimatePanel", 1) ? 1 : 0;
  const int32_t exclusive = gxGetCfgInt(kMainSection, u"ExclusPanel", ExclusiveDefault()) ? 1 : 0;
  for (DOCWINSTR* r = winNextDocWin(nullptr); r; r = winNextDocWin(r)) {
    if (!IsWindow(r->tabHost)) continue;
    gxSetWindowStyleBits(r->tabHost, GXMDI_ANIMATE, animate ? uint32_t{GXMDI_ANIMATE} : 0u);
    SendMessage(r->tabHost, GXMDI_SETONEOPEN, static_cast<WPARAM>(exclusive), 0);
    r->panelsStale = 1;
  }
  return 1;
}

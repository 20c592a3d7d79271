// The themed text label "BCSTATIC": its text and the colour it is drawn in.
#include "gxwin/statictext.h"

namespace {

constexpr char16_t kStaticTextClass[] = u"BCSTATIC";

LRESULT StaticTextProc(HWND w, uint32_t message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      gxSetWindowData(w, 0, GX_STATIC_DEFAULT_COLOR);
      return 0;
    case GX_STM_SETTEXTCOLOR:
      return gxSetWindowData(w, 0, static_cast<intptr_t>(static_cast<uint32_t>(lParam)));
    case GX_STM_GETTEXTCOLOR:
      return gxGetWindowData(w, 0);
    default:
      return DefWindowProc(w, message, wParam, lParam);
  }
}

}  // namespace

BOOL gxRegisterStaticTextClass() {
  if (gxClassExists(kStaticTextClass)) return 1;
  GXWNDCLASS cls{0, StaticTextProc, 1, gxSysRes(), kStaticTextClass};
  return gxRegisterClass(&cls);
}

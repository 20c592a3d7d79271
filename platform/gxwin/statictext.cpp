// The themed text label "BCSTATIC": its text, drawn in the colour it keeps.
#include "gxwin/statictext.h"

#include "stdcontrols.h"

namespace {

// Registers a label window class whose text colour lives in window slot 0. Creation seeds the
// slot, GX_STM_SETTEXTCOLOR replaces it and asks for a repaint, and the paint hands it to
// gxw::PaintStaticText without consulting the parent.
constexpr char16_t kStaticTextClass[] = u"BCSTATIC";

LRESULT StaticTextProc(HWND w, uint32_t message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      gxSetWindowData(w, 0, GX_STATIC_DEFAULT_COLOR);
      return 0;
    case GX_STM_SETTEXTCOLOR: {
      const LRESULT was = gxSetWindowData(w, 0, static_cast<intptr_t>(static_cast<uint32_t>(lParam)));
      InvalidateRect(w, nullptr, 0);
      return was;
    }
    case WM_PAINT:
      gxw::PaintStaticText(w, static_cast<uint32_t>(gxGetWindowData(w, 0)), false);
      return 0;
    case WM_ERASEBKGND:
      // Claiming the background as erased leaves all filling to the paint, which fills nothing
      // behind an empty label.
      return 1;
    case WM_SETTEXT: {
      const LRESULT r = DefWindowProc(w, message, wParam, lParam);
      InvalidateRect(w, nullptr, 0);
      return r;
    }
    case WM_ENABLE:
      InvalidateRect(w, nullptr, 0);
      return 0;
    case GX_STM_GETTEXTCOLOR:
      return gxGetWindowData(w, 0);
    default:
      return DefWindowProc(w, message, wParam, lParam);
  }
}

}  // namespace

// Calling this again is harmless: a class that already exists counts as success.
BOOL gxRegisterStaticTextClass() {
  if (gxClassExists(kStaticTextClass)) return 1;
  GXWNDCLASS cls{0, StaticTextProc, 1, gxSysRes(), kStaticTextClass};
  return gxRegisterClass(&cls);
}

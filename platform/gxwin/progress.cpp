// The progress bar "msctls_progress32" and the plain text control "Static"
// of the headless window library. The bar keeps its range and position for
// callers and tests (nothing is drawn of it); the text control draws its
// window text (stdcontrols.cpp).
#include "gxwin/progress.h"

#include "stdcontrols.h"

namespace {

constexpr char16_t kProgressClass[] = u"msctls_progress32";
constexpr char16_t kStaticClass[] = u"Static";
enum : int32_t { kSlotLow, kSlotHigh, kSlotPos, kSlotCount };

int32_t Clamp(HWND w, int32_t pos) {
  const int32_t low = static_cast<int32_t>(gxGetWindowData(w, kSlotLow));
  const int32_t high = static_cast<int32_t>(gxGetWindowData(w, kSlotHigh));
  if (pos < low) return low;
  if (pos > high) return high;
  return pos;
}

LRESULT ProgressProc(HWND w, uint32_t message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      gxSetWindowData(w, kSlotLow, 0);
      gxSetWindowData(w, kSlotHigh, 100);
      gxSetWindowData(w, kSlotPos, 0);
      return 0;
    case GX_PBM_SETRANGE: {
      // The old range comes back packed as low and high words.
      const LRESULT old = static_cast<LRESULT>((gxGetWindowData(w, kSlotLow) & 0xFFFF) |
                                               ((gxGetWindowData(w, kSlotHigh) & 0xFFFF) << 16));
      gxSetWindowData(w, kSlotLow, static_cast<int16_t>(lParam & 0xFFFF));
      gxSetWindowData(w, kSlotHigh, static_cast<int16_t>((lParam >> 16) & 0xFFFF));
      gxSetWindowData(w, kSlotPos, Clamp(w, static_cast<int32_t>(gxGetWindowData(w, kSlotPos))));
      return old;
    }
    case GX_PBM_SETRANGE32: {
      const LRESULT old = static_cast<LRESULT>((gxGetWindowData(w, kSlotLow) & 0xFFFF) |
                                               ((gxGetWindowData(w, kSlotHigh) & 0xFFFF) << 16));
      gxSetWindowData(w, kSlotLow, static_cast<int32_t>(wParam));
      gxSetWindowData(w, kSlotHigh, static_cast<int32_t>(lParam));
      gxSetWindowData(w, kSlotPos, Clamp(w, static_cast<int32_t>(gxGetWindowData(w, kSlotPos))));
      return old;
    }
    case GX_PBM_SETPOS: {
      const LRESULT old = gxGetWindowData(w, kSlotPos);
      gxSetWindowData(w, kSlotPos, Clamp(w, static_cast<int32_t>(wParam)));
      return old;
    }
    case GX_PBM_GETRANGE:
      return wParam ? gxGetWindowData(w, kSlotLow) : gxGetWindowData(w, kSlotHigh);
    case GX_PBM_GETPOS:
      return gxGetWindowData(w, kSlotPos);
    default:
      return DefWindowProc(w, message, wParam, lParam);
  }
}

}  // namespace

BOOL gxRegisterProgressClasses() {
  if (!gxClassExists(kProgressClass)) {
    GXWNDCLASS cls{0, ProgressProc, kSlotCount, gxSysRes(), kProgressClass};
    if (!gxRegisterClass(&cls)) return 0;
  }
  if (!gxClassExists(kStaticClass)) {
    GXWNDCLASS cls{0, gxw::StaticControlProc, 0, gxSysRes(), kStaticClass};
    if (!gxRegisterClass(&cls)) return 0;
  }
  return 1;
}

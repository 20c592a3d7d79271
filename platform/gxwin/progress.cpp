// The progress bar "msctls_progress32" and the plain text control "Static"
// of the window library. The bar keeps its range and position and draws
// the part done; the text control draws its window text (stdcontrols.cpp).
#include "gxwin/progress.h"

#include "gxwin/gdi.h"
#include "stdcontrols.h"

namespace {

// Implements the bar's window procedure and registers the bar and text classes. The low limit,
// high limit and position live in three per-window slots, so the bar needs no memory of its own.
// Range and position messages pass the position through Clamp before storing it, and Paint turns
// the stored numbers into a filled width. The classes must be registered before a window of either
// is created.
constexpr char16_t kProgressClass[] = u"msctls_progress32";
constexpr char16_t kStaticClass[] = u"Static";
enum : int32_t { kSlotLow, kSlotHigh, kSlotPos, kSlotCount };

// Reads the limits from the slots, so a range change has to store both before calling this. With
// limits 0 and 100, 130 gives 100 and -5 gives 0.
int32_t Clamp(HWND w, int32_t pos) {
  const int32_t low = static_cast<int32_t>(gxGetWindowData(w, kSlotLow));
  const int32_t high = static_cast<int32_t>(gxGetWindowData(w, kSlotHigh));
  if (pos < low) return low;
  if (pos > high) return high;
  return pos;
}

void Fill(HDC dc, const RECT& r, COLORREF colour) {
  // An empty rectangle needs no brush; Paint reaches this when the done part is zero pixels wide.
  if (r.right <= r.left || r.bottom <= r.top) return;
  if (HBRUSH b = gxCreateSolidBrush(colour)) {
    gxFillRect(dc, &r, b);
    gxDeleteBrush(b);
  }
}

// A sunken one-pixel edge round the button face; inside it the part done,
// from the left, in the highlight colour (grey on a disabled bar).
void Paint(HWND w) {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(w, &ps);
  if (!dc) return;
  RECT r{};
  GetClientRect(w, &r);
  Fill(dc, r, gxGetSysColor(GX_COLOR_BTNFACE));
  // In a one-pixel client area the opposite edges would land on the same pixels. The white edges
  // start one pixel in, so the top right and bottom left corners stay grey.
  if (r.right - r.left >= 2 && r.bottom - r.top >= 2) {
    Fill(dc, RECT{r.left, r.top, r.right, r.top + 1}, 0x808080);
    Fill(dc, RECT{r.left, r.top, r.left + 1, r.bottom}, 0x808080);
    Fill(dc, RECT{r.left + 1, r.bottom - 1, r.right, r.bottom}, 0xFFFFFF);
    Fill(dc, RECT{r.right - 1, r.top + 1, r.right, r.bottom}, 0xFFFFFF);
  }
  const RECT inner{r.left + GX_PROGRESS_INSET, r.top + GX_PROGRESS_INSET, r.right - GX_PROGRESS_INSET,
                   r.bottom - GX_PROGRESS_INSET};
  const int64_t low = gxGetWindowData(w, kSlotLow), high = gxGetWindowData(w, kSlotHigh);
  const int64_t pos = gxGetWindowData(w, kSlotPos);
  if (high > low && inner.right > inner.left) {
    const int64_t width = inner.right - inner.left;
    // The 64-bit operands keep the product from overflowing on wide ranges. Limits 50 and 150,
    // position 75 and width 200 give 25 * 200 / 100 = 50 pixels.
    const auto done = static_cast<int32_t>((pos - low) * width / (high - low));
    Fill(dc, RECT{inner.left, inner.top, inner.left + done, inner.bottom},
         gxGetSysColor(IsWindowEnabled(w) ? GX_COLOR_HIGHLIGHT : GX_COLOR_GRAYTEXT));
  }
  EndPaint(w, &ps);
}

LRESULT ProgressProc(HWND w, uint32_t message, WPARAM wParam, LPARAM lParam) {
  // Every change of the range or the position shows.
  if (message == GX_PBM_SETRANGE || message == GX_PBM_SETRANGE32 || message == GX_PBM_SETPOS ||
      message == WM_ENABLE)
    InvalidateRect(w, nullptr, 0);
  switch (message) {
    case WM_PAINT:
      Paint(w);
      return 0;
    case WM_ERASEBKGND:
      // Nonzero reports the background as handled, since Paint fills the whole client area itself.
      return 1;
    case WM_ENABLE:
      return 0;
    case WM_CREATE:
      gxSetWindowData(w, kSlotLow, 0);
      gxSetWindowData(w, kSlotHigh, 100);
      gxSetWindowData(w, kSlotPos, 0);
      return 0;
    case GX_PBM_SETRANGE: {
      // The old range comes back packed as low and high words.
      const LRESULT old = static_cast<LRESULT>((gxGetWindowData(w, kSlotLow) & 0xFFFF) |
                                               ((gxGetWindowData(w, kSlotHigh) & 0xFFFF) << 16));
      // The int16_t cast restores the sign: a low word of 0xFFF6 becomes -10. An lParam of
      // 0x00640000 sets 0 to 100.
      gxSetWindowData(w, kSlotLow, static_cast<int16_t>(lParam & 0xFFFF));
      gxSetWindowData(w, kSlotHigh, static_cast<int16_t>((lParam >> 16) & 0xFFFF));
      gxSetWindowData(w, kSlotPos, Clamp(w, static_cast<int32_t>(gxGetWindowData(w, kSlotPos))));
      return old;
    }
    case GX_PBM_SETRANGE32: {
      const LRESULT old = static_cast<LRESULT>((gxGetWindowData(w, kSlotLow) & 0xFFFF) |
                                               ((gxGetWindowData(w, kSlotHigh) & 0xFFFF) << 16));
      // The new limits are full 32-bit values, one per parameter, though the old range returned
      // keeps just 16 bits of each.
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

// Repeated calls succeed, because a class that already exists is skipped. A failure on the second
// class leaves the first registered.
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

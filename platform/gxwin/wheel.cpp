// Mouse-wheel messages turned into scroll steps.
#include "gxwin/wheel.h"

namespace {

// The part of a notch collected so far, for one window.
struct Pending {
  HWND window;
  int32_t delta;
};
Pending g_pending{};

}  // namespace

int32_t gxProcessMouseWheelScroll(HWND window, WPARAM wParam, LPARAM lParam, int32_t* code) {
  (void)lParam;
  const int32_t delta = static_cast<int16_t>(HIWORD(wParam));
  if (delta == 0) return 0;
  if (g_pending.window != window || (g_pending.delta > 0) != (delta > 0)) g_pending = Pending{window, 0};
  g_pending.delta += delta;
  const int32_t notches = g_pending.delta / GX_WHEEL_DELTA;  // toward zero
  if (notches == 0) return 0;
  g_pending.delta -= notches * GX_WHEEL_DELTA;
  if (code) *code = notches > 0 ? 0 : 1;
  return (notches > 0 ? notches : -notches) * GX_WHEEL_LINES;
}

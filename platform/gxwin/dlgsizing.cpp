// A data-driven dialog sized by its user, and a dialog placed over another
// window (gxwin/dlgsizing.h).
#include "gxwin/dlgsizing.h"

#include <string>

#include "gxwin/dlgwindow.h"
#include "internal.h"

namespace {

// The same 1 to 32767 that gxResizeDialog accepts; it also lets a size fit the 16-bit halves of
// WM_SIZE.
bool InRange(int64_t v) { return v >= 1 && v <= 32767; }

}  // namespace

BOOL gxGetDialogState(HWND dialog, intptr_t* state) {
  gxw::RunningDialog d{};
  // On failure the caller's state is left untouched.
  if (!state || !gxw::FindRunningDialog(dialog, &d)) return 0;
  *state = d.state;
  return 1;
}

// Plays a user's drag in order: a rectangle is proposed, the procedure may change it through
// WM_SIZING, the window takes it, then WM_SIZE reports the client size.
BOOL gxSizeDialogByUser(HWND dialog, int32_t edge, int32_t width, int32_t height) {
  gxw::RunningDialog d{};
  RECT now{};
  // The WMSZ codes run without gaps from WMSZ_LEFT to WMSZ_BOTTOMRIGHT, so two comparisons cover
  // every border and corner.
  if (edge < WMSZ_LEFT || edge > WMSZ_BOTTOMRIGHT || !InRange(width) || !InRange(height) ||
      !gxw::FindRunningDialog(dialog, &d) || !gxGetDialogRect(dialog, &now))
    return 0;
  const std::string name = "dialog " + std::to_string(d.id) + ": ";
  // The sides the dragged border or corner moves; the opposite ones stay.
  const bool left = edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT;
  const bool right = edge == WMSZ_RIGHT || edge == WMSZ_TOPRIGHT || edge == WMSZ_BOTTOMRIGHT;
  const bool top = edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT;
  const bool bottom = edge == WMSZ_BOTTOM || edge == WMSZ_BOTTOMLEFT || edge == WMSZ_BOTTOMRIGHT;
  // For a dialog at 100..300 and width 250, dragging the left border gives 50..300, the right one
  // 100..350. A border that moves no horizontal side ignores width, and likewise for height.
  const int64_t l = left ? int64_t{now.right} - width : now.left, r = right ? int64_t{now.left} + width : now.right;
  const int64_t t = top ? int64_t{now.bottom} - height : now.top, b = bottom ? int64_t{now.top} + height : now.bottom;
  // One bound for each side is enough: sizes are positive, so a moved left or top only goes down
  // from a valid side, and a right or bottom only up.
  if (l < INT32_MIN || t < INT32_MIN || r > INT32_MAX || b > INT32_MAX) return 0;
  RECT proposed{static_cast<int32_t>(l), static_cast<int32_t>(t), static_cast<int32_t>(r), static_cast<int32_t>(b)};
  if (d.proc) d.proc(dialog, WM_SIZING, static_cast<WPARAM>(edge), reinterpret_cast<LPARAM>(&proposed));
  // Measured again because the procedure may have rewritten the rectangle; its return value is not
  // used.
  const int64_t w = int64_t{proposed.right} - proposed.left, h = int64_t{proposed.bottom} - proposed.top;
  // A refused size leaves the window as it was, and no WM_SIZE follows.
  if (!InRange(w) || !InRange(h)) {
    gxw::TraceLine(name + "size " + std::to_string(w) + "x" + std::to_string(h) + " refused");
    return 0;
  }
  if (!gxw::SetDialogWindowRect(dialog, proposed)) return 0;
  gxw::TraceLine(name + "sized to " + std::to_string(w) + "x" + std::to_string(h) + " by edge " +
                 std::to_string(edge));
  // A headless modal dialog has no frame: its client area is its window.
  RECT client{0, 0, static_cast<int32_t>(w), static_cast<int32_t>(h)};
  if (d.window) GetClientRect(d.window, &client);
  // The procedure may have ended the dialog or closed its window meanwhile.
  gxw::RunningDialog still{};
  // Comparing the items makes sure the handle still stands for the same dialog. If not, the notice
  // is skipped but the result is still 1.
  if (d.proc && gxw::FindRunningDialog(dialog, &still) && still.items == d.items) {
    const auto cw = static_cast<uint16_t>(client.right - client.left);
    const auto ch = static_cast<uint16_t>(client.bottom - client.top);
    // Width goes in the low word and height in the high one: 320 by 200 gives 0x00C80140.
    d.proc(dialog, WM_SIZE, SIZE_RESTORED, static_cast<LPARAM>(static_cast<uint32_t>(cw) | (uint32_t{ch} << 16)));
  }
  return 1;
}

BOOL gxCenterDialogOver(HWND dialog, HWND over) {
  RECT mine{}, under{};
  if (!gxGetDialogRect(dialog, &mine) || !over || !GetWindowRect(over, &under)) return 0;
  const int64_t w = int64_t{mine.right} - mine.left, h = int64_t{mine.bottom} - mine.top;
  // Half the spare room goes on each side: over a window at 100..500 a dialog 200 wide starts at
  // 200. A wider dialog makes the difference negative and overhangs both sides: 300 wide over
  // 100..300 starts at 50.
  const int64_t left = under.left + (int64_t{under.right} - under.left - w) / 2;
  const int64_t top = under.top + (int64_t{under.bottom} - under.top - h) / 2;
  if (left < INT32_MIN || top < INT32_MIN || left + w > INT32_MAX || top + h > INT32_MAX) return 0;
  const RECT placed{static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(left + w),
                    static_cast<int32_t>(top + h)};
  return gxw::SetDialogWindowRect(dialog, placed) ? 1 : 0;
}

// The place memory of the modeless insert dialogs.
#include "dialogs/modeless.h"

namespace {

POINT g_places[2] = {{-1, -1}, {-1, -1}};

}  // namespace

POINT dlgModelessPlace(int32_t slot) { return slot >= 0 && slot < 2 ? g_places[slot] : POINT{-1, -1}; }

void dlgPlaceModeless(HWND dialog, int32_t slot, int32_t shown) {
  if (!dialog || slot < 0 || slot >= 2) return;
  RECT own{};
  // Closing must reach this while the window still exists, or its place is not kept.
  if (!GetWindowRect(dialog, &own)) return;
  const int32_t width = own.right - own.left, height = own.bottom - own.top;
  POINT& kept = g_places[slot];
  if (!shown) {
    kept = POINT{own.left, own.top};
    return;
  }
  // Only both coordinates at -1 mean no place: (-1, 40) still counts as kept.
  if (kept.x != -1 || kept.y != -1) {
    MoveWindow(dialog, kept.x, kept.y, width, height, 1);
    return;
  }
  RECT frame{};
  if (!mnhWndFrame || !GetWindowRect(mnhWndFrame, &frame)) return;
  const int32_t x = frame.left + ((frame.right - frame.left) - width) / 2;
  int32_t y = frame.bottom - (10 + height);
  // With the frame's bottom at 300 and a height of 400, y is -110 and becomes 0, so the title bar
  // stays reachable.
  if (y < 0) y = 0;
  MoveWindow(dialog, x, y, width, height, 1);
}

// Controls of a resizable dialog placed again when its size changes (see
// gxwin/dlglayout.h).
#include "gxwin/dlglayout.h"

#include "gxwin/dlgitems.h"

namespace {

// Bits, so a corner is kRight | kBottom; Place zeroes the growth of an axis whose bit is absent.
enum Edges : int32_t { kRight = 1, kBottom = 2 };

// How far the client area's right and bottom edges moved since the start,
// in 64 bits: rectangles come from callers and may be anything.
bool Grown(HWND dialog, const RECT* startClient, const RECT* client, int64_t* dx, int64_t* dy) {
  RECT now{};
  // A caller that already knows the new client rectangle passes it; null asks the window for its
  // present one, and a failure there ends the call with nothing moved.
  if (!client) {
    if (!GetClientRect(dialog, &now)) return false;
    client = &now;
  }
  *dx = int64_t{client->right} - client->left - (int64_t{startClient->right} - startClient->left);
  *dy = int64_t{client->bottom} - client->top - (int64_t{startClient->bottom} - startClient->top);
  return true;
}

// Place reckons in 64 bits and tests each side with this before narrowing it to a RECT's 32 bits.
bool Fits(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

// Works from the start rectangles, not the item's present place, so repeated calls add up no
// drift. With a start client 200 wide, an item at 10..60 and a client now 260 wide, dx is 60: a
// move gives 70..120, an align 10..120.
BOOL Place(HWND dialog, int32_t control, const RECT* startClient, const RECT* startItem, const RECT* client,
           int32_t edges, bool move) {
  // An inverted item is refused, while one of zero width or height passes.
  if (!startClient || !startItem || startItem->right < startItem->left || startItem->bottom < startItem->top)
    return 0;
  int64_t dx = 0, dy = 0;
  if (!Grown(dialog, startClient, client, &dx, &dy)) return 0;
  if (!(edges & kRight)) dx = 0;
  if (!(edges & kBottom)) dy = 0;
  int64_t left = startItem->left, top = startItem->top, right = startItem->right + dx, bottom = startItem->bottom + dy;
  // The right and bottom sides already hold the growth; a move adds it to the left and top too,
  // which keeps the size.
  if (move) {
    left += dx;
    top += dy;
  } else {
    // A shrinking dialog can push the far side past the near one: 10..60 with dx -80 would end at
    // -20, so it stops at 10 with zero width.
    if (right < left) right = left;
    if (bottom < top) bottom = top;
  }
  if (!Fits(left) || !Fits(top) || !Fits(right) || !Fits(bottom)) return 0;
  const RECT placed{static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right),
                    static_cast<int32_t>(bottom)};
  return gxMoveDlgItemEx(dialog, control, &placed, 1);
}

}  // namespace

// The Move functions keep the item's size and its distance to the named edges.
BOOL gxDlgItemMoveRight(HWND dialog, int32_t control, const RECT* startClient, const RECT* startItem,
                        const RECT* client) {
  return Place(dialog, control, startClient, startItem, client, kRight, true);
}
BOOL gxDlgItemMoveBottom(HWND dialog, int32_t control, const RECT* startClient, const RECT* startItem,
                         const RECT* client) {
  return Place(dialog, control, startClient, startItem, client, kBottom, true);
}
BOOL gxDlgItemMoveRightBottom(HWND dialog, int32_t control, const RECT* startClient, const RECT* startItem,
                              const RECT* client) {
  return Place(dialog, control, startClient, startItem, client, kRight | kBottom, true);
}
// The Align functions leave the left and top sides where they started and stretch or shrink the
// item with the named edges.
BOOL gxDlgItemAlignRight(HWND dialog, int32_t control, const RECT* startClient, const RECT* startItem,
                         const RECT* client) {
  return Place(dialog, control, startClient, startItem, client, kRight, false);
}
BOOL gxDlgItemAlignBottom(HWND dialog, int32_t control, const RECT* startClient, const RECT* startItem,
                          const RECT* client) {
  return Place(dialog, control, startClient, startItem, client, kBottom, false);
}
BOOL gxDlgItemAlignRightBottom(HWND dialog, int32_t control, const RECT* startClient, const RECT* startItem,
                               const RECT* client) {
  return Place(dialog, control, startClient, startItem, client, kRight | kBottom, false);
}

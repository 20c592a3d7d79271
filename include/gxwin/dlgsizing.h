// A running data-driven dialog that its user sizes by dragging its border,
// and a dialog placed over another window. A dialog is named as in
// gxwin/dlgwindow.h (the null handle of the innermost modal dialog, or a
// modeless dialog's window).
#pragma once

#include "gxmemman/gxbase.h"

#include <cstdint>

#include "gxwin/gxwin.h"

#ifndef WM_SIZING
#define WM_SIZING 0x0214
#endif
#ifndef SIZE_RESTORED
#define SIZE_RESTORED 0
#endif
// The border or corner the user drags (wParam of WM_SIZING).
enum : int32_t {
  WMSZ_LEFT = 1,
  WMSZ_RIGHT = 2,
  WMSZ_TOP = 3,
  WMSZ_TOPLEFT = 4,
  WMSZ_TOPRIGHT = 5,
  WMSZ_BOTTOM = 6,
  WMSZ_BOTTOMLEFT = 7,
  WMSZ_BOTTOMRIGHT = 8,
};

// The state the dialog's procedure was given (the lParam of its
// WM_INITDIALOG and of its commands), for messages whose lParam is
// something else (WM_SIZE, WM_SIZING). 0 for a handle that names no
// running dialog or a null out.
GXAPI BOOL gxGetDialogState(HWND dialog, intptr_t* state);

// The user drags the dialog's border or corner `edge` (WMSZ_*) until the
// window is width x height (each 1 to 32767): the dragged sides move, the
// others stay (a side border changes the width alone, a top or bottom
// border the height alone). The procedure hears WM_SIZING (wParam the
// edge, lParam the RECT* of the window rectangle proposed, which it may
// change, say to hold a side back), the window takes that rectangle, and
// the procedure hears WM_SIZE (wParam SIZE_RESTORED, lParam the client
// width in the low word and height in the high word; a headless dialog's
// client area is its whole window). 0 for a handle that names no running
// dialog, an unknown edge, a size out of range, or a rectangle the
// procedure left out of range (the window then keeps its size).
// A script step sizes a dialog with `size <width> <height> [edge]`
// (bottom-right corner when no edge is given).
GXAPI BOOL gxSizeDialogByUser(HWND dialog, int32_t edge, int32_t width, int32_t height);

// Moves the dialog window, its size kept, so that its centre lies over the
// centre of another window's rectangle (integer halves of the differences
// of their widths and heights). 0 for a handle that names no running
// dialog or a window `over` that does not exist.
GXAPI BOOL gxCenterDialogOver(HWND dialog, HWND over);

// The progress bar and plain text controls of the headless window library.
#pragma once

#include "gxwin/gxwin.h"

// The progress bar "msctls_progress32" (range 0 to 100 at first; the
// position is kept within the range) and the text control "Static",
// registered by this call (again harmlessly). The bar draws a sunken edge
// round the button face and, GX_PROGRESS_INSET pixels inside the edge, the
// part done from the left in the highlight colour (grey while disabled):
// (position - lower) / (upper - lower) of the width, rounded down; the
// text control draws its text (gxwin/windialog.h).
enum : int32_t { GX_PROGRESS_INSET = 2 };
enum : uint32_t {
  GX_PBM_SETRANGE = 0x0401,    // lParam: low word the lower, high word the upper end; the old range
  GX_PBM_SETPOS = 0x0402,      // wParam: the position; the old position
  GX_PBM_SETRANGE32 = 0x0406,  // wParam the lower, lParam the upper end
  GX_PBM_GETRANGE = 0x0407,    // wParam non-zero: the lower end, else the upper
  GX_PBM_GETPOS = 0x0408,
};
GXAPI BOOL gxRegisterProgressClasses();

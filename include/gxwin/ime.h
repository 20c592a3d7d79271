// The input-method window of the window library: the window whose text an
// input method composes into (null none). The window with the keyboard
// focus that takes typed text sets itself when it gains the focus and
// clears it when it loses it; the composed characters then arrive at it as
// characters, after WM_IME_STARTCOMPOSITION. Setting it returns the
// previous one.
#pragma once

#include "gxwin/gxwin.h"

GXAPI HWND gxSetIMEFocusWnd(HWND window);
GXAPI HWND gxGetIMEFocusWnd();

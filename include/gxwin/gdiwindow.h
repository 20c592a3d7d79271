// Where window contexts draw (ours). Headless a window context (gxGetDC)
// draws nowhere; on a display the window library gives the drawing layer,
// for a window, the image that shows it (its top-level's backing surface)
// and the part of it that is the window's client area, and hears when such
// a context is handed back, so that what it drew is shown.
#pragma once

#include "gxwin/gdi.h"

// The image and the window's client area in it (image pixels); 0 when the
// window is shown on no image.
typedef BOOL (*GXWINDOWSURFACEPROC)(HWND window, HDC* image, RECT* area);
// A window context of the window was handed back.
typedef void (*GXWINDOWDRAWNPROC)(HWND window);
// Null procedures: window contexts draw nowhere again.
GXAPI void gxSetWindowSurfaceProcs(GXWINDOWSURFACEPROC surface, GXWINDOWDRAWNPROC drawn);

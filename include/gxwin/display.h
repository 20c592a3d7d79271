// Where a program's windows show: on the desktop when a display is named
// (DISPLAY or WAYLAND_DISPLAY), else headless (docs/headless.md).
#pragma once

#include "gxwin/gxwin.h"

// Keeps the program headless on a display (as GX_HEADLESS=1 does); called
// before gxInitDll.
GXAPI void gxUseHeadless();
// Whether the desktop shows the windows of this run.
GXAPI BOOL gxOnDisplay();

// The exit code of a run whose display went away while it ran on it (the
// program ends at once, saying so on standard error).
enum : int32_t { GX_EXIT_DISPLAY_LOST = 5 };

// Which window of a top-level the pointer is over: the deepest shown
// child under it, the last painted first, asked first with WM_NCHITTEST
// (lParam the point in the child's client coordinates, x in the low 16
// bits, y in the high ones): a child that answers HTTRANSPARENT lets the
// pointer through to what lies under it (a folder's page that shows its
// siblings through).
#ifndef WM_NCHITTEST
#define WM_NCHITTEST 0x0084
#endif
enum : int32_t { GX_HTTRANSPARENT = -1, GX_HTCLIENT = 1 };

// The window library for a program without an application frame (the
// print manager): the message dispatcher of the calling thread, and the
// desktop driver as gxInitDll would choose it. 1 once started (a headless
// run included); 0 when a display was named but could not be opened (said
// on standard error): the program then runs headless. gxDLLExit ends the
// desktop driver again (the program's windows are gone by then).
GXAPI BOOL gxDLLInit();
GXAPI void gxDLLExit();

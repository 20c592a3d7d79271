// Scroll bars of a window and the warning beep.
#pragma once

#include <cstdint>

#include "gxwin/gxwin.h"

// A window's own scroll bars (bar 0 horizontal, 1 vertical): a range with
// the page its thumb covers, and a position. A new window's bars are empty
// (0, 0, page 0, position 0) and have no range until one is set:
// gxGetScrollRange answers 0 for them. Setting a range keeps the position
// inside it. gxSetScrollPos answers the old position; the getters answer 0
// for a window that is not one (the outputs are left alone) or a bar not 0
// or 1.
#ifndef SB_HORZ
#define SB_HORZ 0
#define SB_VERT 1
#endif
GXAPI BOOL gxSetScrollRange(HWND window, int32_t bar, int32_t minimum, int32_t maximum, int32_t page, BOOL redraw);
GXAPI BOOL gxGetScrollRange(HWND window, int32_t bar, int32_t* minimum, int32_t* maximum, int32_t* page);
GXAPI int32_t gxSetScrollPos(HWND window, int32_t bar, int32_t position, BOOL redraw);
GXAPI int32_t gxGetScrollPos(HWND window, int32_t bar);

// A window created with WS_VSCROLL has its vertical bar along its right
// edge, one with WS_HSCROLL its horizontal bar along the bottom edge, each
// GX_SCROLLBAR_SIZE pixels thick (at 96 dpi); its client area is what they
// leave (with both, the square in the corner belongs to neither). The
// library draws them after the window's own paint: an arrow button at each
// end and, between them, the track with the thumb. The thumb covers the
// page's share of the range plus the page, (page / (maximum - minimum +
// page)) of the track, at least GX_SCROLLBAR_MIN_THUMB pixels (a bar
// without a page has a square thumb), and travels the rest of the track as
// the position goes from the minimum to the maximum. A bar without a range,
// or with an empty one, or of a disabled window, is drawn disabled: grey
// arrows, no thumb, and presses do nothing.
//
// Presses come as WM_NCLBUTTONDOWN with the hit code WM_NCHITTEST gives
// (HTVSCROLL, HTHSCROLL) and the point on the screen. The window then hears
// WM_VSCROLL or WM_HSCROLL (lParam 0) with the code in the low word of
// wParam: an arrow SB_LINEUP or SB_LINEDOWN, the track before or after the
// thumb SB_PAGEUP or SB_PAGEDOWN, repeated while the button is held there
// (first after GX_SCROLL_REPEAT_DELAY ms, then every GX_SCROLL_REPEAT_MS
// ms, on the library's timer); a thumb dragged gives SB_THUMBTRACK with the
// position under the pointer in the high word at each move and
// SB_THUMBPOSITION as it is let go. The window has the capture while the
// button is held, and SB_ENDSCROLL ends every press. The wheel over a
// window with bars (WM_MOUSEWHEEL to the default procedure) gives three
// line steps a notch on the vertical bar (the horizontal one when there is
// no vertical one) and SB_ENDSCROLL.
#ifndef WS_VSCROLL
#define WS_VSCROLL 0x00200000u
#define WS_HSCROLL 0x00100000u
#endif
enum : int32_t { GX_SCROLLBAR_SIZE = 17, GX_SCROLLBAR_MIN_THUMB = 8 };
enum : uint32_t { GX_SCROLL_REPEAT_DELAY = 400, GX_SCROLL_REPEAT_MS = 50 };
#ifndef SB_LINEUP
#define SB_LINEUP 0
#define SB_LINELEFT 0
#define SB_LINEDOWN 1
#define SB_LINERIGHT 1
#define SB_PAGEUP 2
#define SB_PAGELEFT 2
#define SB_PAGEDOWN 3
#define SB_PAGERIGHT 3
#define SB_THUMBPOSITION 4
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_BOTTOM 7
#define SB_ENDSCROLL 8
#endif
#ifndef WM_NCHITTEST
#define WM_NCHITTEST 0x0084
#define WM_NCLBUTTONUP 0x00A2
#define WM_CANCELMODE 0x001F
#endif
// Hit codes of WM_NCHITTEST.
#ifndef HTCLIENT
#define HTNOWHERE 0
#define HTCLIENT 1
#define HTCAPTION 2
#define HTSYSMENU 3
#define HTHSCROLL 6
#define HTVSCROLL 7
#define HTMINBUTTON 8
#define HTMAXBUTTON 9
#define HTLEFT 10
#define HTRIGHT 11
#define HTTOP 12
#define HTTOPLEFT 13
#define HTTOPRIGHT 14
#define HTBOTTOM 15
#define HTBOTTOMLEFT 16
#define HTBOTTOMRIGHT 17
#define HTBORDER 18
#define HTCLOSE 20
#endif

// The warning sound of a message-box type. Headless nothing sounds: the
// beep is counted (gxBeepCount, for tests) and traced as "beep <type>".
GXAPI BOOL MessageBeep(uint32_t type);
GXAPI int32_t gxBeepCount();

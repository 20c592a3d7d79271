// The slider (trackbar) of the headless window library, under two class
// names: "msctls_trackbar32" (vertical with style bit 0x0002) and
// "BCTrackBarClass", the themed one (vertical with style bit 0x0001).
#pragma once

#include "gxwin/gxwin.h"
#include "gxwin/keys.h"

// A slider keeps a range (0 to 100 at first), a position always within it,
// a line size (1) and a page size (a fifth of the range, at least 1, until
// one is set). A horizontal slider runs left to right and a vertical one
// top to bottom, the lower end of the range at the left or top. Keys and
// the mouse move it and tell the parent with WM_HSCROLL or WM_VSCROLL
// (low word of wParam the code below, high word the position for the two
// thumb codes, lParam the slider); positions set by message tell nobody.
// Keys (WM_KEYDOWN): the arrows a line (left and up towards the minimum),
// Page Up and Page Down a page, Home and End the ends of the range; the
// key's release (WM_KEYUP) ends the move (GX_TB_ENDTRACK). The mouse: a
// press on the thumb drags it (GX_TB_THUMBTRACK while it moves,
// GX_TB_THUMBPOSITION where it is let go), a press beside it moves a page
// towards the press; every release ends the move. The channel runs
// GX_TRACKBAR_INSET pixels in from both ends of the client area, the
// range spread evenly over it; the thumb is GX_TRACKBAR_THUMB pixels long.
// A maximum set below the minimum becomes the minimum (and a minimum above
// the maximum raises it). A disabled slider ignores keys and the mouse.
//
// Drawn on the button face: the channel, a sunken groove
// GX_TRACKBAR_CHANNEL pixels wide along the middle from one inset to the
// other; the thumb, a raised button face GX_TRACKBAR_THUMB long and
// GX_TRACKBAR_THUMB_WIDTH across (less when the slider is narrower),
// centred on the position's place, shown held while dragged and flat
// while disabled; a focus rectangle a pixel inside the edge while focused.
enum : int32_t { GX_TRACKBAR_INSET = 8, GX_TRACKBAR_THUMB = 10, GX_TRACKBAR_CHANNEL = 4, GX_TRACKBAR_THUMB_WIDTH = 20 };

enum : uint32_t {
  GX_TBM_GETPOS = 0x0400,
  GX_TBM_GETRANGEMIN = 0x0401,
  GX_TBM_GETRANGEMAX = 0x0402,
  GX_TBM_SETPOS = 0x0405,       // wParam redraw, lParam position (kept within the range)
  GX_TBM_SETRANGE = 0x0406,     // wParam redraw, lParam low word minimum, high word maximum (signed 16-bit)
  GX_TBM_SETRANGEMIN = 0x0407,  // wParam redraw, lParam minimum
  GX_TBM_SETRANGEMAX = 0x0408,  // wParam redraw, lParam maximum
  GX_TBM_SETPAGESIZE = 0x0415,  // lParam size (-1: back to a fifth of the range); the old size
  GX_TBM_GETPAGESIZE = 0x0416,
  GX_TBM_SETLINESIZE = 0x0417,  // lParam size; the old size
  GX_TBM_GETLINESIZE = 0x0418,
  GX_TBM_POSITION = 0x0584,     // the position, as GX_TBM_GETPOS (the themed class's own number)
};

// Notification codes (low word of wParam).
enum : uint32_t {
  GX_TB_LINEUP = 0,
  GX_TB_LINEDOWN = 1,
  GX_TB_PAGEUP = 2,
  GX_TB_PAGEDOWN = 3,
  GX_TB_THUMBPOSITION = 4,
  GX_TB_THUMBTRACK = 5,
  GX_TB_TOP = 6,
  GX_TB_BOTTOM = 7,
  GX_TB_ENDTRACK = 8,
};

GXAPI BOOL gxRegisterTrackbarClasses();

// The spin button "msctls_updown32" of dialogs made from templates
// (registered with gxRegisterStandardControls): two arrow buttons, up over
// down (left and right with UDS_HORZ), that step a position within a range
// and may show it in a buddy window.
//
// It keeps a range (0 to 100 at first; either end may be the greater: the
// up arrow always steps towards the upper end) and a position within it.
// A press of the left button on an arrow steps once and, held there, again
// after GX_SPIN_REPEAT_DELAY ms and then every GX_SPIN_REPEAT_MS ms (on the
// window's timer) until it is let go; the arrow keys (Up and Right step up,
// Down and Left down) step once while the spin button has the focus. Past
// an end the position stops there, or goes round to the other end with
// UDS_WRAP. Each step first asks the parent (WM_NOTIFY, wParam the
// control's id, lParam an NMUPDOWN: code UDN_DELTAPOS, the position and
// the step); a non-zero answer refuses it. Then the position moves, a
// buddy with UDS_SETBUDDYINT shows it as a plain decimal number, and the
// parent hears WM_VSCROLL (WM_HSCROLL with UDS_HORZ): SB_THUMBPOSITION and
// the position (low 16 bits) in wParam, the spin button in lParam; and
// SB_ENDSCROLL as the button or key is let go.
//
// The buddy: UDM_SETBUDDY's window, or with UDS_AUTOBUDDY the sibling made
// just before it. With UDS_ALIGNRIGHT (UDS_ALIGNLEFT) the spin button
// places itself against the buddy's right (left) edge, as tall as it, and
// the buddy gives up that width. With UDS_SETBUDDYINT a step starts from
// the number the buddy's text shows, when it shows one in the range.
//
// Drawn: each arrow a push button face (held while pressed; flat and
// grey while disabled) with its arrow head in the middle.
#pragma once

#include <cstdint>

#include "gxmemman/gxbase.h"
#include "gxwin/gxwin.h"

#ifndef GX_HAVE_NMHDR
#define GX_HAVE_NMHDR
// The head of a WM_NOTIFY record.
struct NMHDR {
  HWND hwndFrom;
  uintptr_t idFrom;
  uint32_t code;
};
#endif
struct NMUPDOWN {
  NMHDR hdr;
  int32_t iPos;    // the position before the step
  int32_t iDelta;  // the step: +1 up, -1 down
};

enum : uint32_t {
  UDS_WRAP = 0x0001,
  UDS_SETBUDDYINT = 0x0002,
  UDS_ALIGNRIGHT = 0x0004,
  UDS_ALIGNLEFT = 0x0008,
  UDS_AUTOBUDDY = 0x0010,
  UDS_ARROWKEYS = 0x0020,
  UDS_HORZ = 0x0040,
};
enum : uint32_t {
  UDM_SETRANGE = 0x0465,    // lParam: low word the upper end, high word the lower
  UDM_GETRANGE = 0x0466,    // the same packing
  UDM_SETPOS = 0x0467,      // lParam the position; answers the old one
  UDM_GETPOS = 0x0468,
  UDM_SETBUDDY = 0x0469,    // wParam the buddy window; answers the old one
  UDM_GETBUDDY = 0x046A,
  UDM_SETRANGE32 = 0x046F,  // wParam the lower end, lParam the upper
  UDM_GETRANGE32 = 0x0470,  // wParam, lParam: int32_t* receiving the lower and upper ends
  UDM_SETPOS32 = 0x0471,
  UDM_GETPOS32 = 0x0472,
};
enum : uint32_t { UDN_DELTAPOS = static_cast<uint32_t>(-722) };
enum : uint32_t { GX_SPIN_REPEAT_DELAY = 400, GX_SPIN_REPEAT_MS = 50 };

// Registers "msctls_updown32" (again harmlessly). 1.
GXAPI BOOL gxRegisterSpinClass();

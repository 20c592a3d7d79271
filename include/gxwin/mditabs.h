// The tab host "BCMDICLIENT" of the headless window library: a container
// whose children are collapsible tabs stacked from its top. Each tab is a
// frame window with a caption bar of GXMDI_CAPTION_HEIGHT pixels and, while
// the tab is open, its content window below the caption. A logo band at the
// bottom of the host turns a click into a command for the host's parent.
// Each caption bar is drawn as a raised bar of the button face (lighter
// under the mouse) with its caption from 8 pixels in, in the UI font, and
// a triangle 8 pixels from its right end that points down while the tab is
// open and right while it is closed; the host fills what the tabs leave
// with the button face and the logo band with the window colour below an
// etched line. A click on a caption gives the host the focus; with it, Up
// and Down (Home, End) move from caption to caption, the current one framed
// by a focus rectangle, and Enter or the space bar opens or closes its tab
// as a click does. The places of the tabs and their states are kept so that
// callers and tests can ask for them.
#pragma once

#include <cstdint>
#include <string>

#include "gxwin/gxwin.h"

// Messages of the tab host.
enum : uint32_t {
  // wParam: a tab's frame window; lParam: const int32_t[2] {minimum,
  // height}. The open tab's content takes the larger of the two. 1 when the
  // frame is a tab of this host, else 0.
  GXMDI_SETTABHEIGHT = 1359,
  // wParam: a tab's frame window; lParam: the theme control of its caption
  // and frame. 1 when the frame is a tab of this host.
  GXMDI_SETTABTHEME = 1361,
  // Sent by the host to its parent when the user opened or closed a tab:
  // wParam low word the open state (1 open, 0 closed), high word the tab's
  // control id.
  GXMDI_TABOPENED = 1362,
};

enum : int32_t {
  GXMDI_CAPTION_HEIGHT = 24,  // a tab's caption bar
  GXMDI_LOGO_HEIGHT = 40,     // the logo band at the host's bottom
};

// Host styles: with GXMDI_ONEOPEN, opening a tab closes every other open
// tab; GXMDI_ANIMATE asks for tabs that open and close animated (nothing
// is drawn headless). The other style bits are kept for callers that ask.
// GXMDI_SETONEOPEN (wParam 1 on, 0 off) switches GXMDI_ONEOPEN of a host
// that exists; tabs already open stay open. 1 for a host, else 0.
enum : uint32_t { GXMDI_ONEOPEN = 0x20, GXMDI_ANIMATE = 0x100 };
enum : uint32_t { GXMDI_SETONEOPEN = 1400 };

// Registers the class "BCMDICLIENT" (and the class of its tab frames). 1.
GXAPI BOOL gxRegisterMdiTabClass();

// Adds a tab at the end of the host: a frame window with the caption, and
// inside it a window of `className` with `style` and control id `id`,
// created with `createData` as its creation parameter. The frame takes the
// same control id, so the content's notifications (WM_COMMAND to its
// parent, the frame) travel on to the host's parent unchanged. Answers the
// content window (its parent is the tab's frame), or null when the host is
// not a tab host, the class is unknown or the content's creation failed
// (no tab is added then).
GXAPI HWND gxCreateNewMdiTab(HWND host, const char16_t* caption, const char16_t* className, BOOL open,
                             uint32_t style, intptr_t id, void* createData);

// Gives the host a logo of a theme control: a click on the logo band sends
// WM_COMMAND with `command` (code 0, lParam the host) to the host's parent.
// A theme control of 0 removes the logo. 1, or 0 for a window that is not
// a tab host.
GXAPI BOOL gxSetMdiLogo(HWND host, intptr_t themeControl, uint32_t command);

// Opens or closes a tab as the user's click on its caption does, telling
// the host's parent (GXMDI_TABOPENED) when the state changed. 1 when the
// frame is a tab of the host.
GXAPI BOOL gxMdiSetTabOpen(HWND host, HWND frame, BOOL open);

// What the host keeps of one tab, laid out for the host's present size:
// the frame's and the content's rectangles in the host's and the frame's
// client coordinates.
struct GXMDITABINFO {
  HWND frame;
  HWND content;
  std::u16string caption;
  BOOL open;
  int32_t minimum;
  int32_t height;  // the content's height while open
  intptr_t theme;
  RECT frameRect;
  RECT contentRect;
};
// The number of tabs (0 for a window that is not a tab host); tab `index`
// in creation order (0 when there is none).
GXAPI int32_t gxMdiTabCount(HWND host);
GXAPI BOOL gxMdiTabInfo(HWND host, int32_t index, GXMDITABINFO* info);
// The logo band in the host's client coordinates and its command; 0 when
// the host has no logo.
GXAPI BOOL gxMdiLogoInfo(HWND host, RECT* rect, intptr_t* themeControl, uint32_t* command);

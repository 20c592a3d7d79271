// The tooltip window "tooltips_class32" of the headless window library.
#pragma once

#include "gxwin/gxwin.h"

// A tooltip window keeps a list of tools, each a rectangle of a window (or
// a whole window, GX_TTF_IDISHWND) with a text, and knows which tool's tip
// is shown. Nothing is drawn: a tip "shows" at once when the mouse moves
// onto an active tool (the mouse messages of the tool's window are relayed
// to it) or when a caller pops it up, and hides when the mouse leaves the
// tool, on GX_TTM_POP or when the tooltips are deactivated.
enum : uint32_t {
  GX_TTF_IDISHWND = 0x0001,  // uId is the tool's window; the tool covers all of it
};

// A tool's texts are kept up to this many characters (the terminator not
// counted); GX_TTM_GETTOOLINFO and GX_TTM_GETTEXT copy at most this many
// plus the terminator into the caller's buffer (GX_TTM_GETTEXT: wParam
// characters when that is smaller).
constexpr int32_t GX_TOOLTIP_TEXT_MAX = 79;

struct GXTOOLINFO {
  uint32_t cbSize;
  uint32_t uFlags;
  HWND hwnd;        // the window that holds the tool
  uintptr_t uId;    // the tool's id, or its window with GX_TTF_IDISHWND
  RECT rect;        // the tool's rectangle in hwnd's client coordinates
  HINSTANCE hinst;
  char16_t* lpszText;  // in: the text; out: a buffer of GX_TOOLTIP_TEXT_MAX + 1
  LPARAM lParam;
};

enum : uint32_t {
  GX_TTM_ACTIVATE = 0x0401,        // wParam non-zero: tips may show; zero hides the shown one
  GX_TTM_RELAYEVENT = 0x0407,      // lParam: a GXTOOLMSG (mouse move, button down or up)
  GX_TTM_GETTOOLCOUNT = 0x040D,
  GX_TTM_POP = 0x041C,             // hides the shown tip
  GX_TTM_POPUP = 0x0422,           // shows the tip of the tool under the last relayed point
  GX_TTM_ADDTOOL = 0x0432,         // lParam GXTOOLINFO*; 1 added, 0 refused (a tool of that window and id exists)
  GX_TTM_DELTOOL = 0x0433,         // lParam GXTOOLINFO* (hwnd and uId)
  GX_TTM_NEWTOOLRECT = 0x0434,     // lParam GXTOOLINFO* (hwnd, uId, rect)
  GX_TTM_GETTOOLINFO = 0x0435,     // lParam GXTOOLINFO* (hwnd, uId in; the rest out); 1 found
  GX_TTM_SETTOOLINFO = 0x0436,     // lParam GXTOOLINFO*: flags, rect, instance, text and value replaced
  GX_TTM_GETTEXT = 0x0438,         // wParam buffer size in characters, lParam GXTOOLINFO*
  GX_TTM_UPDATETIPTEXT = 0x0439,   // lParam GXTOOLINFO* (hwnd, uId, lpszText)
  GX_TTM_ENUMTOOLS = 0x043A,       // wParam index, lParam GXTOOLINFO*; 1 when that tool exists
  GX_TTM_GETCURRENTTOOL = 0x043B,  // lParam GXTOOLINFO* or null; 1 while a tip is shown
};

// A relayed mouse message (GX_TTM_RELAYEVENT): the window it went to, the
// message and the point in that window's client coordinates.
struct GXTOOLMSG {
  HWND hwnd;
  uint32_t message;
  POINT point;
};

GXAPI BOOL gxRegisterTooltipClass();

// The tab control "SysTabControl32" of dialogs and property sheets
// (registered with gxRegisterStandardControls): a row of tabs along its top
// over a raised body where the page of the chosen tab shows.
//
// Each tab is as wide as its label in the UI font plus GX_TAB_PADDING
// pixels (at least GX_TAB_MIN_WIDTH), GX_TAB_HEIGHT pixels tall, the first
// GX_TAB_INDENT pixels in from the left; the chosen tab stands
// GX_TAB_RAISE pixels taller and wider on each side and joins the body
// (no line under it); a focus rectangle frames its label while the control
// has the focus. A press on a tab chooses it; with the focus, Left and
// Right choose the tab beside, Home and End the first and the last. A
// user's choice first asks the parent (WM_NOTIFY, wParam the control's id,
// lParam an NMHDR with code TCN_SELCHANGING; non-zero refuses it) and then
// tells it (TCN_SELCHANGE). TCM_SETCURSEL chooses silently.
#pragma once

#include <cstdint>

#include "gxmemman/gxbase.h"
#include "gxwin/gxwin.h"
#include "gxwin/spin.h"  // NMHDR

struct TCITEM {
  uint32_t mask;  // TCIF_TEXT, TCIF_PARAM
  uint32_t dwState;
  uint32_t dwStateMask;
  char16_t* pszText;
  int32_t cchTextMax;  // TCM_GETITEM: room in pszText
  int32_t iImage;
  LPARAM lParam;
};
enum : uint32_t { TCIF_TEXT = 0x0001, TCIF_PARAM = 0x0008 };
enum : uint32_t {
  TCM_GETITEMCOUNT = 0x1304,
  TCM_DELETEITEM = 0x1308,
  TCM_DELETEALLITEMS = 0x1309,
  TCM_GETITEMRECT = 0x130A,  // wParam the tab, lParam RECT*
  TCM_GETCURSEL = 0x130B,
  TCM_SETCURSEL = 0x130C,    // answers the tab chosen before, -1 for a bad one
  TCM_ADJUSTRECT = 0x1328,   // wParam 0: the body's inside for a control rectangle; 1: the other way
  TCM_GETCURFOCUS = 0x132F,
  TCM_GETITEM = 0x133C,
  TCM_SETITEM = 0x133D,
  TCM_INSERTITEM = 0x133E,   // wParam where, lParam TCITEM*; answers its index, -1 when refused
};
enum : uint32_t { TCN_SELCHANGE = static_cast<uint32_t>(-551), TCN_SELCHANGING = static_cast<uint32_t>(-552) };
enum : int32_t {
  GX_TAB_HEIGHT = 20,
  GX_TAB_PADDING = 12,
  GX_TAB_MIN_WIDTH = 40,
  GX_TAB_INDENT = 2,
  GX_TAB_RAISE = 2,
  GX_TAB_BODY_MARGIN = 4,  // from the body's edge to where a page goes
  GX_TAB_MAX_TABS = 256,
};

// Registers "SysTabControl32" (again harmlessly). 1.
GXAPI BOOL gxRegisterTabControlClass();

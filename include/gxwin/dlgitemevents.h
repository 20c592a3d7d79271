// Events of an owner-drawn item that stands as a list of entries in a
// data-driven dialog (the procedure draws the entries and picks one at a
// click, gxwin/dlgdraw.h): a double click on the item and a key pressed
// while it has the focus, as a real list control reports them to its
// dialog. Scripts give them as "double <item> <value>" (the value a point
// as "set" packs it: x in the low 16 bits, y in the high ones) and
// "key <item> <code>" (a virtual-key code, gxwin/keys.h).
#pragma once

#include <cstdint>

#include "gxwin/dlgdraw.h"

// The procedure gets GXDLG_ITEMEVENT (wParam the item's control id, lParam
// a GXDLGEVENTSTR*):
//  - GXDLG_EVENT_DOUBLECLICK: a double click at point. Its first press
//    comes before it as the item's click (GXDLG_POINTER at the same point),
//    so the entry under the pointer is picked when the event arrives;
//  - GXDLG_EVENT_KEY: the key pressed (key).
// Items of other kinds hear nothing; the action is traced as not done.
#define GXDLG_ITEMEVENT (WM_USER + 111)
enum : int32_t { GXDLG_EVENT_DOUBLECLICK = 90, GXDLG_EVENT_KEY = 92 };

struct GXDLGEVENTSTR {
  GXDLGNOTIFYSTR notify;  // the item, its control, the caller's state and the point
  int32_t event;          // GXDLG_EVENT_*
  int32_t key;            // GXDLG_EVENT_KEY: the virtual-key code
};

// Tips and rectangles of a data-driven dialog's controls. The headless
// model has no windows for a dialog's controls: a dialog keeps the tips of
// its controls with its items (as it keeps their focus, gxwin/dlgfocus.h)
// until they are freed (gxFreeDialogData), and a running dialog answers
// the control messages below for them.
#pragma once

#include "gxmemman/gxbase.h"

#include <cstdint>

#include "gxwin/gxwin.h"

enum : uint32_t {
  // lParam a RECT* (16 bytes: left, top, right, bottom) that receives the
  // control's rectangle (gxGetDlgItemRect); 1 answered.
  GXDLGM_GETRECT = 1207,
  // lParam a const RECT*: the control's new rectangle (gxMoveDlgItemEx,
  // drawn again); 1 placed.
  GXDLGM_SETRECT = 1208,
  // lParam the tip's string id in the application's module (0 takes the
  // tip away); 1 kept.
  GXDLGM_SETTIP = 1250,
};

// Gives a control of the dialog whose `count` items these are a tip: a
// string id of the application's module, 0 for none. A dialog's buttons
// need no item, so any control id above 0 may have one. 0 for null items,
// a count below 1 or a control id below 1.
GXAPI BOOL gxSetGenDlgItemTip(GXGENDIALOGSTR* items, int32_t count, int32_t control, uint32_t stringId);
// The tip's string id of a control (0 when it has none) and its text,
// copied into buffer (size characters with the terminator; cut to fit);
// the text's length, 0 with an empty buffer when the control has no tip.
GXAPI uint32_t gxGetGenDlgItemTip(const GXGENDIALOGSTR* items, int32_t control);
GXAPI int32_t gxGetGenDlgItemTipText(const GXGENDIALOGSTR* items, int32_t control, char16_t* buffer,
                                     int32_t size);

// Sends one of the messages above to a control of a running data-driven
// dialog by the handle its procedure hears (gxwin/dlgitems.h) and answers
// it; 0 for a handle that names no running dialog, a message the controls
// do not answer, a null rectangle, or a rectangle message to a control
// that is no item of the dialog. A list item's rectangle messages are its
// open list's instead (gxwin/dlgwindow.h).
GXAPI LRESULT gxSendGenDlgItemMessage(HWND dialog, int32_t control, uint32_t message, WPARAM wParam,
                                      LPARAM lParam);

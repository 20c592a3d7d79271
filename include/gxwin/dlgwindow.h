// The window of a running data-driven dialog: its opening message, its
// size, commands it posts itself and the open lists of its drop-down
// lists. The headless model keeps these with the dialog's items (as it
// keeps their focus, gxwin/dlgfocus.h) until the items are freed
// (gxFreeDialogData); a dialog is named by the handle its procedure hears
// (gxwin/dlgitems.h: the null handle of the innermost modal dialog, or a
// modeless dialog's window).
#pragma once

#include "gxmemman/gxbase.h"

#include <cstdint>

#include "gxwin/gxwin.h"

#ifndef WM_INITDIALOG
#define WM_INITDIALOG 0x0110
#endif

// A dialog window's size until it is resized: the size of a modeless
// dialog's window as it opens.
enum : int32_t { GX_DIALOG_WIDTH = 420, GX_DIALOG_HEIGHT = 300 };

// Asks that the dialog run over these items send its procedure
// WM_INITDIALOG (wParam 0, lParam the dialog's state) as it opens: after
// its items are shown and its calls on the dialog's handle work, before
// it is first drawn and before any scripted action. Off again with on 0.
// 0 for null items or a count below 1.
GXAPI BOOL gxSetDialogInitHandler(GXGENDIALOGSTR* items, int32_t count, BOOL on);

// The dialog window's rectangle: its top left corner at 0,0 and its size,
// GX_DIALOG_WIDTH x GX_DIALOG_HEIGHT until gxResizeDialog changes it. 0 for
// a handle that names no running dialog.
GXAPI BOOL gxGetDialogRect(HWND dialog, RECT* rect);
// Gives the dialog window a new size (each 1 to 32767 pixels); its
// controls stay where they are. 0 as above or for a size out of range.
GXAPI BOOL gxResizeDialog(HWND dialog, int32_t width, int32_t height);

// Posts the dialog a command of one of its controls: its procedure gets
// WM_COMMAND (the control in the low word, the notification in the high
// word, the state in lParam) once the message it is handling now is
// answered and before the next scripted action, as a real dialog takes a
// posted message from its queue. A modal dialog the command ends ends
// there. 0 for a handle that names no running dialog.
GXAPI BOOL gxPostDlgCommand(HWND dialog, int32_t control, int32_t notification);

// A message to a control of a running dialog. List items (drop-down
// lists) answer the drop-down list's messages for their open list
// (gxwin/droplist.h): GX_DLM_GETLISTRECT fills the RECT* of lParam with the
// open list's rectangle in the control's coordinates (at first the
// control's width and GX_DROPLIST_LIST_HEIGHT below its rectangle, as
// gxGetDlgItemRect gives it) and answers 1; GX_DLM_SETLISTRECT takes a
// rectangle that is not empty and answers 1. A list of entries (kind
// list) keeps a caret item, the entry its user's keys start from:
// GX_DLM_SETCARET makes entry wParam the caret (one outside the entries
// leaves none, -1) and answers the caret it had (-1 none), traced as
// "dialog <id>: item <control> caret <k>"; GX_DLM_GETCARET answers the
// caret.
//
// A list's entries may also be given one by one: GX_DLM_ADDSTRING adds the
// text of lParam (a const char16_t*, copied) after its entries, answers
// the new entry's index (-1 for no text) and traces it as "dialog <id>:
// item <control> entry <k> "<text>""; the item's entries are then the
// dialog's until its items are freed (the caller leaves them alone).
// GX_DLM_GETSELECTION answers the entry chosen (the item's value when it
// names an entry, else -1); GX_DLM_RESETCONTENT takes every entry away
// (none chosen) and answers 1.
//
// Any item keeps how its text shows: GX_DLM_SETTEXTCOLOR (lParam the
// window library's colour value, gxwin/statictext.h) and GX_DLM_SETPICTURE
// (lParam the picture's id, 0 for none) answer the old value and are
// traced ("dialog <id>: item <control> colour 0xff", "... picture 0");
// GX_DLM_GETTEXTCOLOR and GX_DLM_GETPICTURE answer it.
// Every other message, control or item kind answers 0.
enum : uint32_t {
  GX_DLM_ADDSTRING = 1169,
  GX_DLM_SETCARET = 1172,
  GX_DLM_GETCARET = 1173,
  GX_DLM_GETSELECTION = 1177,
  GX_DLM_RESETCONTENT = 1180,
  GX_DLM_SETPICTURE = 1230,
  GX_DLM_SETTEXTCOLOR = 1231,
  GX_DLM_GETTEXTCOLOR = 1232,
  GX_DLM_GETPICTURE = 1233,
};
GXAPI LRESULT gxSendGenDlgItemMessage(HWND dialog, int32_t control, uint32_t message, WPARAM wParam,
                                      LPARAM lParam);

// The standard list box "LISTBOX" and combo box "COMBOBOX" of dialogs made
// from templates (registered with gxRegisterStandardControls), drawn in the
// library's look and operated by the mouse, the keys and the wheel.
//
// A list box shows its entries one below the other on the window colour
// inside a sunken edge, GX_LIST_ROW_HEIGHT pixels a row (with
// LBS_OWNERDRAWFIXED the height its owner answers to WM_MEASUREITEM), the
// chosen entries in the highlight colours and, while it has the focus, a
// focus rectangle round its caret entry. With LBS_OWNERDRAWFIXED the owner
// draws every row shown: WM_DRAWITEM with a DRAWITEMSTRUCT (CtlType
// ODT_LISTBOX, itemAction ODA_DRAWENTIRE, ODS_SELECTED, ODS_FOCUS and
// ODS_DISABLED, the paint context and the row's rectangle in it).
//
// Operation. A single-choice list chooses the entry clicked (dragging with
// the button held follows the pointer); the arrows move the choice by one,
// Page Up and Page Down by the rows shown less one, Home and End to the
// ends; a character typed chooses the next entry whose text begins with
// what was typed (characters typed within GX_LIST_TYPE_MS of each other
// make one prefix, the same letter again goes on to the next such entry).
// LBS_MULTIPLESEL: a click or the space bar turns the entry over and the
// keys move only the caret. LBS_EXTENDEDSEL: a click chooses one entry,
// Shift with a click or a key chooses the run from the anchor, Ctrl with a
// click turns one over. The wheel scrolls three rows a notch and chooses
// nothing. With LBS_NOTIFY the owner hears WM_COMMAND (the control's id,
// LBN_SELCHANGE when a user's act changed the choice, LBN_DBLCLK on a
// double click; lParam the control); messages change the choice silently.
//
// A combo box is a field (the chosen entry's text, or owner-drawn with
// ODS_COMBOBOXEDIT) with an arrow button at its right, GX_COMBO_FIELD_HEIGHT
// pixels high; the height it was made with, less the field, is the room of
// its open list (GX_COMBO_LIST_ROWS rows when that is too little). A click
// on it, F4 or Alt+Down opens the list, a top-level pop-up window just
// below it (above it when the screen has no room below), drawn as a list
// box; the pointer moving over the list and the arrows track an entry, and
// a click on an entry, Enter, F4 or Alt+Up takes it; Escape, a click
// outside the list or the focus going to another control closes it without
// a choice (the focus going to no window, as the desktop activates the
// list's own window, keeps it open).
// Closed, the arrows, Page keys, Home, End, typed characters and the wheel
// change the choice at once. The owner hears CBN_DROPDOWN as the list
// opens; as it closes CBN_SELENDOK (a choice taken) or CBN_SELENDCANCEL,
// then CBN_CLOSEUP, then CBN_SELCHANGE when the choice changed, each with
// the list already gone; CBN_SELCHANGE alone for a change made closed
// (messages change the choice silently).
//
// The editable kinds (CBS_DROPDOWN, and CBS_SIMPLE, whose list opens as a
// drop-down's does) have a text box "Edit" (control id 1001) over their
// field: it takes the focus the combo box is given, and typing, the caret,
// the selection, the mouse and the clipboard work in it as in any text box;
// the combo box's window text is the field's. Choosing an entry puts its
// text in the field, all of it selected; a change the user makes to the
// text tells the owner CBN_EDITUPDATE, then CBN_EDITCHANGE, makes the
// choice the entry of that text (letter case aside; none when no entry has
// it) and moves the open list to the first entry that begins with it (the
// list opened finds it too when nothing is chosen). Up, Down, Page Up,
// Page Down, F4, Alt with a key, Enter, Escape and Tab in the field are the
// list's and the dialog's, the others the text's. WM_SETTEXT, CB_SETCURSEL
// and CB_RESETCONTENT set the field silently.
#pragma once

#include <cstdint>

#include "gxmemman/gxbase.h"
#include "gxwin/ctlstrip.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/dlglist.h"
#include "gxwin/gxwin.h"

#ifndef WM_MEASUREITEM
#define WM_MEASUREITEM 0x002C
#endif

enum : uint32_t { ODT_COMBOBOX = 3 };
enum : uint32_t { ODS_COMBOBOXEDIT = 0x1000 };

enum : int32_t {
  GX_LIST_ROW_HEIGHT = 16,
  GX_LIST_MAX_ENTRIES = 32767,
  GX_LIST_TYPE_MS = 1000,
  GX_COMBO_FIELD_HEIGHT = 22,
  GX_COMBO_LIST_ROWS = 8,
  LB_OKAY = 0,
  LB_ERR = -1,
  LB_ERRSPACE = -2,
  CB_ERR = -1,
  CB_ERRSPACE = -2,
};

// List box styles.
enum : uint32_t {
  LBS_NOTIFY = 0x0001,
  LBS_SORT = 0x0002,
  LBS_MULTIPLESEL = 0x0008,
  LBS_OWNERDRAWFIXED = 0x0010,
  LBS_HASSTRINGS = 0x0040,
  LBS_EXTENDEDSEL = 0x0800,
};
// List box messages. Indexes count from 0; LB_ERR for a bad one.
enum : uint32_t {
  LB_ADDSTRING = 0x0180,     // lParam the text (owner-drawn without LBS_HASSTRINGS: the item's data); answers its index
  LB_INSERTSTRING = 0x0181,  // wParam the index (-1 the end)
  LB_DELETESTRING = 0x0182,  // answers the entries left
  LB_RESETCONTENT = 0x0184,
  LB_SETSEL = 0x0185,        // multiple choice: wParam chosen or not, lParam the index (-1 every entry)
  LB_SETCURSEL = 0x0186,     // single choice: wParam the index (-1 none)
  LB_GETSEL = 0x0187,        // wParam the index: chosen or not
  LB_GETCURSEL = 0x0188,     // single choice: the chosen entry; multiple: the caret
  LB_GETTEXT = 0x0189,       // wParam the index, lParam a buffer large enough (LB_GETTEXTLEN + 1)
  LB_GETTEXTLEN = 0x018A,
  LB_GETCOUNT = 0x018B,
  LB_GETTOPINDEX = 0x018E,
  LB_FINDSTRING = 0x018F,    // wParam the entry before the first looked at (-1 from the start), lParam the prefix
  LB_GETSELCOUNT = 0x0190,
  LB_GETSELITEMS = 0x0191,   // wParam room, lParam int32_t indexes; answers how many written
  LB_SETTOPINDEX = 0x0197,
  LB_GETITEMDATA = 0x0199,
  LB_SETITEMDATA = 0x019A,
  LB_SETCARETINDEX = 0x019E,
  LB_GETCARETINDEX = 0x019F,
  LB_SETITEMHEIGHT = 0x01A0,  // lParam 1 to 255 pixels
  LB_GETITEMHEIGHT = 0x01A1,
  LB_FINDSTRINGEXACT = 0x01A2,
};
enum : uint16_t { LBN_SELCHANGE = 1, LBN_DBLCLK = 2 };

// Combo box styles and messages (as the list box's, for its list).
enum : uint32_t {
  CBS_SIMPLE = 0x0001,
  CBS_DROPDOWN = 0x0002,
  CBS_DROPDOWNLIST = 0x0003,
  CBS_OWNERDRAWFIXED = 0x0010,
  CBS_SORT = 0x0100,
  CBS_HASSTRINGS = 0x0200,
};
enum : uint32_t {
  CB_ADDSTRING = 0x0143,
  CB_DELETESTRING = 0x0144,
  CB_GETCOUNT = 0x0146,
  CB_GETCURSEL = 0x0147,
  CB_GETLBTEXT = 0x0148,
  CB_GETLBTEXTLEN = 0x0149,
  CB_INSERTSTRING = 0x014A,
  CB_RESETCONTENT = 0x014B,
  CB_FINDSTRING = 0x014C,
  CB_SETCURSEL = 0x014E,
  CB_SHOWDROPDOWN = 0x014F,          // wParam open or close (closing takes nothing)
  CB_GETITEMDATA = 0x0150,
  CB_SETITEMDATA = 0x0151,
  CB_GETDROPPEDCONTROLRECT = 0x0152,  // lParam RECT*: the open list's place on the screen
  CB_SETITEMHEIGHT = 0x0153,
  CB_GETITEMHEIGHT = 0x0154,
  CB_GETDROPPEDSTATE = 0x0157,
  // The editable kinds' field (CB_ERR for a drop-down list):
  CB_GETEDITSEL = 0x0140,  // wParam, lParam: uint32_t* start and end or null; low word start, high word end
  CB_LIMITTEXT = 0x0141,   // wParam the most characters the user may type (0: no limit)
  CB_SETEDITSEL = 0x0142,  // lParam low word the start (-1: none), high word the end (-1: the text's end)
  CB_FINDSTRINGEXACT = 0x0158,
};
enum : uint16_t {
  CBN_SELCHANGE = 1,
  CBN_DBLCLK = 2,
  CBN_EDITCHANGE = 5,
  CBN_EDITUPDATE = 6,
  CBN_DROPDOWN = 7,
  CBN_CLOSEUP = 8,
  CBN_SELENDOK = 9,
  CBN_SELENDCANCEL = 10,
};

// Columns (ours): a list box given columns shows a row of headings (raised
// faces GX_LIST_HEADER_HEIGHT tall, each over its column) above its rows,
// and each entry's text split at tabs, one cell a column, each cut to its
// column (the last one to the rest of the row); typed letters find the
// entry by the start of its text, its first cell. A width is in pixels, or
// negative in average characters of the UI font (-4: four characters).
// GX_LBM_SETCOLUMNS: lParam a GXLISTCOLUMNS (copied; null or no columns:
// none again); 1, or 0 for more than GX_LIST_MAX_COLUMNS columns or a
// missing table. GX_LBM_GETCOLUMNWIDTH: wParam the column; its width in
// pixels, -1 for no such column.
struct GXLISTCOLUMNS {
  int32_t count;
  const char16_t* const* headings;
  const int32_t* widths;
};
enum : uint32_t { GX_LBM_SETCOLUMNS = 0x0400 + 1480, GX_LBM_GETCOLUMNWIDTH = 0x0400 + 1481 };
enum : int32_t { GX_LIST_HEADER_HEIGHT = 20, GX_LIST_MAX_COLUMNS = 64 };

// Registers "LISTBOX" and "COMBOBOX" (again harmlessly). 1.
GXAPI BOOL gxRegisterListControls();
// The open list of a combo box (a top-level window), none while closed or
// for a window that is no combo box.
GXAPI HWND gxComboDroppedList(HWND combo);

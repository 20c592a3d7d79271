// The drop-down list control (dialog control kind 3, class "GXDROPLIST"):
// a caption line showing the selected item, and below it, while open, the
// list of items and an optional extra entry. Items are records handed in
// by the owner; each record begins with a pointer to its name (UTF-16,
// zero-terminated), and the control shows that name, copied when the item
// is added. A choice in the open
// list selects the item, closes the list and tells the owner (WM_COMMAND,
// the control's id, notification 24); the extra entry tells it with
// notification 34 and changes nothing.
//
// Open, the window grows in place by the list rectangle (GX_DLM_GETLISTRECT,
// below the caption line); when that would take it past the bottom of its
// parent's client area and the list fits above the caption line, it grows
// upwards instead: the window is raised by the list's height, the list at
// its top and the caption line below, back in its place when the list
// closes (the list rectangle itself is kept as the owner set it). A click
// takes the focus. Keys: closed, F4, Alt+Down, Alt+Up or the space bar
// open the list (other keys are the dialog's, gxDialogKey); open, the
// arrows, Page Up, Page Down, Home and End move the highlight (the
// selected entry when it opens; the pointer moving over the list moves it
// too), Enter, F4 or Alt with an arrow take the highlighted entry as a
// click would, Escape closes the list without a choice and Tab closes it
// and moves on.
#pragma once

#include <cstdint>

#include "gxmemman/gxbase.h"
#include "gxwin/gdi.h"
#include "gxwin/gxwin.h"

inline constexpr const char16_t* GX_DROPLIST_CLASS = u"GXDROPLIST";
// The themed combo box "BCComboBox" is the same control whose items are
// texts: GX_DLM_ADDITEM's lParam is the item's text (copied), not a record.
inline constexpr const char16_t* GX_COMBOBOX_CLASS = u"BCComboBox";

enum : int32_t {
  GX_CTLKIND_DROPLIST = 3,
  GX_DROPLIST_LIST_HEIGHT = 100,  // the open list below the caption line
  GX_DROPLIST_ROW_HEIGHT = 16,    // one entry of the open list
  GX_DROPLIST_MAX_ITEMS = 32767,
};

// Notifications (high word of WM_COMMAND's wParam).
enum : uint16_t { GX_DLN_CHOSEN = 24, GX_DLN_EXTRA = 34 };

// Messages (besides WM_ENABLE, which enables it, and WM_SETTEXT, whose text
// is shown while nothing is selected).
enum : uint32_t {
  GX_DLM_ADDITEM = 1202,      // lParam: the item's record; answers its index, -1 when refused
  GX_DLM_SELECT = 1204,       // wParam: index, or -1 for none; answers the index, -1 when refused
  GX_DLM_GETLISTRECT = 1207,  // lParam: RECT* receiving the open list's rectangle (control coordinates)
  GX_DLM_SETLISTRECT = 1208,  // lParam: const RECT* (not empty); 1 when taken
  GX_DLM_COMMIT = 1209,       // the owner took the choice: the list closes; answers the selection
  GX_DLM_GETSEL = 1210,       // answers the selection, -1 for none
  GX_DLM_RESET = 1211,        // no items, nothing selected, the list closed
  GX_DLM_SUSPEND = 1221,      // wParam 0 suspends drawing, 1 resumes it and redraws
  GX_DLM_CAPTION = 1224,      // lParam: caption format ("%s" the item's name, "%d" the item count)
  GX_DLM_CLOSE = 1225,        // closes the list
  GX_DLM_LABELID = 1460,      // wParam: string id of the property's label
  GX_DLM_EXTRA = 1461,        // lParam: text of the extra entry after the items (empty: none)
};

// Registers the class (done by gxAddDialogControl for it, too). 1.
GXAPI BOOL gxRegisterDropListClass();
// Registers the combo box class. 1.
GXAPI BOOL gxRegisterComboBoxClass();

// What a drop-down list keeps, for callers and tests.
struct GXDROPLISTINFO {
  int32_t count;       // items
  int32_t selection;   // -1 none
  int32_t open;        // the list is shown
  int32_t suspended;   // drawing is suspended
  int32_t labelId;     // from GX_DLM_LABELID
  int32_t captionHeight;
  RECT list;           // the open list, in the control's coordinates
  RECT shown;          // where the open list is drawn in the window (the list rectangle while closed)
};
// FALSE for a window that is not a drop-down list.
GXAPI BOOL gxDropListInfo(HWND window, GXDROPLISTINFO* info);
// The text the caption line shows (the caption format filled with the
// selected item's name and the item count; the window text without a
// selection), the name of item `index`, or the extra entry's text; the
// length copied (at most size - 1), 0 for a bad window, index or buffer.
GXAPI int32_t gxDropListShownText(HWND window, char16_t* out, int32_t size);
GXAPI int32_t gxDropListItemText(HWND window, int32_t index, char16_t* out, int32_t size);
GXAPI int32_t gxDropListExtraText(HWND window, char16_t* out, int32_t size);
// Places a drop-down list in its parent: `full` is the caption line and the
// room of the open list together (the caption line is `full` less
// GX_DROPLIST_LIST_HEIGHT, or all of it when not taller). The window keeps
// the caption line's size while closed. FALSE for a bad window or
// rectangle.
GXAPI BOOL gxPlaceDropList(HWND window, const RECT* full);

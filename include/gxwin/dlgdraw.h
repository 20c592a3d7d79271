// Owner-drawn items of the window library's data-driven dialogs: the item
// is drawn by the dialog's procedure on a context the library gives it,
// and script actions reach the procedure as the change and pointer
// notifications a real dialog would send.
#pragma once

#include <cstdint>

#include "gxmemman/gxbase.h"
#include "gxwin/colortab.h"
#include "gxwin/gdi.h"
#include "gxwin/gxwin.h"

// An item of kind GXDLG_OWNERDRAWN (its width and height in pixels in lower
// and upper) is drawn by the dialog's procedure on a context over an image
// of the item's size at 96 pixels per inch, one logical unit a pixel
// (GX_MM_TEXT, as a window's context). The procedure gets, with lParam a
// GXDLGNOTIFYSTR:
//  - WM_DRAWITEM (wParam the item's index) as the dialog opens and after
//    every scripted action: draw the item into dc within rect;
//  - GXDLG_ITEMCHANGED (wParam the item's index) when a script changed an
//    item's value or text (a real dialog's change notification);
//  - GXDLG_POINTER (wParam the item's control id) when a script sets an
//    owner-drawn item: a click at point (the value's low 16 bits x, its
//    high 16 bits y), whatever the value was before.
// Pressed buttons still come as WM_COMMAND (the control id in the low word,
// the pressed notification 5 in the high word) with the bare state in lParam.
// The context lives until the dialog ends; the procedure never deletes it.
enum : uint16_t { GXDLG_OWNERDRAWN = 64 };
#ifndef WM_DRAWITEM
#define WM_DRAWITEM 0x002B
#endif
#define GXDLG_ITEMCHANGED (WM_USER + 109)
#define GXDLG_POINTER (WM_USER + 110)

struct GXDLGNOTIFYSTR {
  GXGENDIALOGSTR* items;
  int32_t count;
  int32_t item;     // the item's index
  int32_t control;  // its control id
  intptr_t state;   // the caller's state (gxGenDialogBox's last argument)
  HDC dc;           // WM_DRAWITEM: the item's context
  RECT rect;        // WM_DRAWITEM: the item's rectangle (0, 0, width, height)
  POINT point;      // GXDLG_POINTER: the point in the item
};

// A number item with a drop-down list of 16-bit positions (entrySize 2,
// entry n the i16 at entries + 2n bytes, entryCount of them): the index of
// the entry it shows as chosen while its dialog runs (message 1210 to the
// control), -1 for none or for another item. The entry equal to the value
// is chosen as the dialog opens and whenever the procedure changes the
// item's entries; a script's "pick item n" chooses entry n (the value
// becomes its position), "set" (typing a value) keeps the choice.
#define GXDLG_GETLISTINDEX 1210
GXAPI int32_t gxDlgListIndex(const GXGENDIALOGSTR* item);

// For tests: called after every drawing of an owner-drawn item, with the
// item's context (read its pixels; do not keep or delete it). Null: none.
typedef void (*GXDRAWNITEMHOOK)(uint32_t dialog, int32_t item, HDC dc, void* user);
GXAPI void gxTestSetDrawnItemHook(GXDRAWNITEMHOOK hook, void* user);

// The window system's draw-item record: what a control asks its owner to
// draw (lParam of WM_DRAWITEM for controls drawn by their owner).
enum : uint32_t { ODA_DRAWENTIRE = 1, ODA_SELECT = 2, ODA_FOCUS = 4 };
enum : uint32_t { ODS_SELECTED = 1, ODS_GRAYED = 2, ODS_DISABLED = 4, ODS_CHECKED = 8, ODS_FOCUS = 0x10 };
struct DRAWITEMSTRUCT {
  uint32_t CtlType;
  uint32_t CtlID;       // the control's id
  uint32_t itemID;      // the item's id within the control
  uint32_t itemAction;  // ODA_* bits
  uint32_t itemState;   // ODS_* bits
  HWND hwndItem;
  HDC hDC;       // the context to draw into
  RECT rcItem;   // the item's rectangle in that context
  uintptr_t itemData;
};

// The list record of a colour-list item (kind GXDLG_KIND_COLORLIST): the
// library makes one for each such item it loads (the item's colorList) and
// frees it with the items. The caller gives it the colour table the list
// shows (its first count - hidden entries: the last `hidden` ones are kept
// off the list), the procedure that draws an entry (itemID the entry's
// index, rcItem its row; null: rows without a swatch), the callback told
// of a table the user edited through the list, with its user data, and the
// colour chosen as it opens. The item's value is the chosen entry and its
// entry count the entries listed. A script's "pick item n" chooses entry n
// (refused beyond the list), "set" types a value as it stands (the dialog
// checks it), and "edit item" runs the colour editor (gxEditColors) on the
// table: an accepted edit goes to the callback, whose answer becomes the
// list's table (with the edited count, the item's bounds its entries),
// and the table of the dialog's other colour lists that showed the same
// table, and the procedure hears
// that the item changed; without a callback the list cannot be edited. While the
// dialog runs, each colour list is drawn after every action, one row of
// GXDLG_COLORROW pixels an entry on a GXDLG_COLORLISTWIDTH wide image, and
// handed to the colour-list hook (gxTestSetColorListHook).
typedef int32_t (*GXCOLORDRAWPROC)(const DRAWITEMSTRUCT* item, const GXCOLORTAB* table, int32_t count, void* user);
struct GXCOLORLISTSTR {
  GXCOLORTAB* table;
  int32_t count;
  int32_t hidden;
  GXCOLORDRAWPROC draw;
  GXCOLORTABLECHANGEDPROC changed;
  void* user;
  int32_t chosen;
};
enum : int32_t { GXDLG_COLORROW = 16, GXDLG_COLORLISTWIDTH = 120, GXDLG_COLORLISTROWS = 256 };
// For tests: called after every drawing of a colour list, with the list's
// image (read its pixels; do not keep or delete it). Null: none.
GXAPI void gxTestSetColorListHook(GXDRAWNITEMHOOK hook, void* user);

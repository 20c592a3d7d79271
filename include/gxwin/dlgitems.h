// How a data-driven dialog shows some of its items: a list's columns and
// an item's font. The dialog keeps them for an item until its dialog data
// is freed (gxFreeDialogData).
#pragma once

#include "gxmemman/gxbase.h"

#include <cstdint>

#include "gxwin/gxwin.h"

struct GXFONTOBJ;
struct GXDC;

// Gives a list item its columns: `count` headings, each with its width, a
// positive width in pixels, a negative one in average characters of the
// item's font (-4: four characters). The tables are the caller's and must
// outlive the dialog. 0 for a null item or table or a count outside 1..64.
GXAPI BOOL gxListViewSetHeadings(GXGENDIALOGSTR* list, const char16_t* const* headings, const int32_t* widths,
                                 int32_t count);
// The columns a list item was given (0 for none) and their tables.
GXAPI int32_t gxListViewGetColumns(const GXGENDIALOGSTR* list, const char16_t* const** headings,
                                   const int32_t** widths);
// Gives a dialog item a font of the caller's (null: the dialog's own); the
// caller deletes it after the dialog has closed.
GXAPI BOOL gxDlgSetItemFont(GXGENDIALOGSTR* item, GXFONTOBJ* font);
GXAPI GXFONTOBJ* gxDlgGetItemFont(const GXGENDIALOGSTR* item);

// A running data-driven dialog by the handle its procedure hears: a
// modeless dialog's window, or the null handle of the innermost modal
// dialog of this thread. Each answers 0 for a handle that names no running
// dialog (or no control of it).
//
// The title of a dialog: SetWindowTextW gives a modal dialog its title
// (traced as it changes) and a window its text; GetWindowTextW reads it
// back (the length, cut at size - 1).
GXAPI BOOL SetWindowTextW(HWND window, const char16_t* text);
GXAPI int32_t GetWindowTextW(HWND window, char16_t* buffer, int32_t size);
// Checks the button item of control `checked` and clears every other
// button item whose control lies in first..last; items whose value changes
// are marked changed. 0 when `checked` lies outside first..last.
GXAPI BOOL gxCheckRadioButton(HWND dialog, int32_t first, int32_t last, int32_t checked);
// The controls show their items again: list choices follow the items'
// values and, with paint set, every owner-drawn item and list is drawn
// again at once. `all` re-shows every item rather than the changed ones;
// the headless model shows every item either way.
GXAPI BOOL gxSetDialogData(HWND dialog, int32_t all, int32_t paint);
// The procedure of a dialog without logic of its own: OK and Cancel
// (commands of controls 1 and 2) end it, everything else answers 0.
GXAPI LRESULT gxDefDialogProc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam);
// A control's rectangle in the dialog's client area. The headless model
// lays nothing out: an item has the size it is drawn at (an owner-drawn
// item its width and height, an owner-drawn list its entries one below the
// other, a colour list its rows) at 0,0, other items an empty rectangle,
// until gxMoveDlgItemEx places it.
GXAPI BOOL gxGetDlgItemRect(HWND dialog, int32_t control, RECT* rect);
// Gives a control a new rectangle; with repaint it is invalidated whole.
GXAPI BOOL gxMoveDlgItemEx(HWND dialog, int32_t control, const RECT* rect, int32_t repaint);
// Marks part of a control (null: all of it) to be drawn again; a headless
// dialog draws its owner-drawn items after every step, so this tells the
// invalidation hook only.
GXAPI BOOL gxInvalidateDlgItemRect(HWND dialog, int32_t control, const RECT* rect);
// The face of an owner-drawn button in rect: filled in the button-face
// colour (system colour GX_COLOR_BTNFACE) inside a one-pixel edge, white
// on the top and left and dark grey (0x808080) on the bottom and right,
// the other way round while it is pressed (ODS_SELECTED in state); with
// ODS_FOCUS a focus rectangle 3 pixels inside. The owner then paints its
// content over the face. 0 without a context or with an empty rectangle.
GXAPI BOOL gxOwnerDrawButton(GXDC* dc, const RECT* rect, uint32_t state);

// Formats a length of value / scale inches as a fixed-point number in a
// unit with `decimals` places (0 to 6), rounded half away from zero, a '-'
// before a negative one and '.' as the point ("0.100" for 120 at scale
// 1200 with 3 places): GXDIM_NUMBER writes the number alone, the others
// convert it (2.54 cm, 25.4 mm, 72 pt an inch) and write their mark after
// it ('"', " cm", " mm", " pt"). Answers the length, or 0 with an empty
// buffer for a scale below 1, places outside 0..6, an unknown unit or a
// buffer too small for the whole text.
enum : int32_t { GXDIM_NUMBER = 0, GXDIM_INCHES = 1, GXDIM_CENTIMETRES = 2, GXDIM_MILLIMETRES = 3, GXDIM_POINTS = 4 };
GXAPI int32_t gxFormatFixedDim(int64_t value, int32_t scale, int32_t decimals, int32_t unit, char16_t* buffer,
                               int32_t size);

// Tests: told of every rectangle invalidated in a dialog's control.
typedef void (*GXDLGINVALIDATEHOOK)(uint32_t dialog, int32_t control, const RECT* rect, void* user);
GXAPI void gxTestSetDlgInvalidateHook(GXDLGINVALIDATEHOOK hook, void* user);

// Tests: called as a modal data-driven dialog opens, before any scripted
// step, with its items as the dialog shows them.
typedef void (*GXDIALOGSHOWNHOOK)(uint32_t dialog, const GXGENDIALOGSTR* items, int32_t count, void* user);
GXAPI void gxTestSetDialogShownHook(GXDIALOGSHOWNHOOK hook, void* user);

// The description a font was made from; 0 for an unknown handle.
struct GXFONTSPEC;
GXAPI BOOL gxGetFontSpec(GXFONTOBJ* font, GXFONTSPEC* spec);

// A modal data-driven dialog of the headless model has no window: its
// procedure hears it through a null handle. gxGenEndDialog on that handle,
// called from the procedure while the dialog runs, ends the innermost one
// as soon as the procedure returns: gxGenDialogBox gives the result passed,
// and the rest of its scripted step is not run. 0 when no modal dialog runs
// or it was ended already.

// Paints the window and its shown children afresh into dc, pixel (0,0) of
// dc being the window's client top left corner (the caller sizes it); a
// window hosted by a dialog of the headless model shows itself this way
// in the dialog's owner-drawn pane. The flags are unused. 0 for an unknown
// window or no context.
struct GXDC;
GXAPI BOOL PrintWindow(HWND window, GXDC* dc, uint32_t flags);

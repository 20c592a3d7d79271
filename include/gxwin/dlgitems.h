// How a data-driven dialog shows some of its items: a list's columns and
// an item's font. The dialog keeps them for an item until its dialog data
// is freed (gxFreeDialogData).
#pragma once

#include "gxmemman/gxbase.h"

#include <cstdint>

#include "gxwin/gxwin.h"

struct GXFONTOBJ;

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

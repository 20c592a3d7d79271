// The tree-list control "GXHLISTCTL": a dialog control that shows a tree
// list as rows (the items of the tree's top level, and under an item with
// GX_HLIST_OPENED its children, depth-first). The rows are kept so that
// callers and tests can read what the control shows. The control holds a
// reference to the tree it shows, so the items it hands out stay valid
// until it is filled again or destroyed.
//
// Drawn on the window colour inside a sunken edge, GX_HLIST_ROW_HEIGHT
// pixels a row: each row GX_HLIST_INDENT pixels further in a level, an
// item with children showing an expander (a framed square, GX_HLIST_EXPANDER
// across, with a minus, and a plus while shut) in the slot before its text,
// the current row's text on the highlight (framed while the control has the
// focus). Operated: a press in an expander's slot opens or shuts the item,
// elsewhere on a row makes it current, a double click does both; Up, Down,
// Page Up, Page Down, Home and End move the current row, Right opens a
// shut item or goes to an open one's first child, Left shuts an open item
// or goes to the parent; the wheel scrolls three rows a notch. Opening and
// shutting set the item's GX_HLIST_OPENED and show the rows again (of the
// page the control was filled with); the current row stays on its item,
// or moves to the item shut over it. The parent hears WM_COMMAND (the
// control's id, lParam the control): GX_HLN_CURRENT when a user moved the
// current row, GX_HLN_OPENED when an item was opened or shut,
// GX_HLN_DBLCLK on a double click.
#pragma once

#include <cstdint>

#include "gxwin/gxwin.h"

// Messages of the control: select row wParam as the current row (the
// result is the previous current row; a row outside the list leaves none
// current, -1), and ask for the current row (-1 when none).
enum : uint32_t { GX_HLM_SETCURRENT = 1172, GX_HLM_GETCURRENT = 1177 };
enum : uint16_t { GX_HLN_CURRENT = 1, GX_HLN_OPENED = 2, GX_HLN_DBLCLK = 3 };
enum : int32_t { GX_HLIST_ROW_HEIGHT = 16, GX_HLIST_INDENT = 16, GX_HLIST_EXPANDER = 9 };

// Registers the class (once; later calls answer 1).
GXAPI BOOL gxRegisterHListControlClass();
// Fills the control with id controlId among the children of window with
// every row the tree shows (null tree: no row). The current row is kept
// when the new list still has it, else the first row (none when empty).
// The number of rows, or -1 when window has no tree-list control with
// that id.
GXAPI int32_t gxFillHList(GXHLIST* tree, HWND window, int32_t controlId);
// The same, keeping only count rows of the shown list from row first (a
// page of a long list); rows past the end are not there. -1 also for a
// negative first or count.
GXAPI int32_t gxFillHListExt(GXHLIST* tree, HWND window, int32_t controlId, int32_t first, int32_t count);
// The rows a control holds; 0 for a window that is not a tree-list control.
GXAPI int32_t gxHListControlRowCount(HWND control);
// The item of a row and its depth (0 at the tree's top level); null for a
// row outside the list or a window that is not a tree-list control.
GXAPI GXHLISTITEM* gxHListControlRow(HWND control, int32_t row, int32_t* depth);

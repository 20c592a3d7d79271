// The Select Layout dialog: every layout the current design row may take,
// each shown as a live preview of the row's own label redrawn with that
// layout, and the one picked applied to the row with undo.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gxwin/gdi.h"
#include "gxwin/gxwin.h"

struct DOCUMENTSTR;
struct LAYOUTSETSTR;
struct VIEWSTR;

enum : uint32_t { MF_SELECT_LAYOUT_DIALOG = 1209 };
// The dialog's items: the preview list (control 10, drawn by the dialog:
// a click at a point picks the preview under it), zoom in (11), zoom out
// (12), OK (1) and Cancel (2).
enum : int32_t {
  MF_SELECT_LAYOUT_ITEM_LIST = 0,
  MF_SELECT_LAYOUT_ITEM_ZOOM_IN,
  MF_SELECT_LAYOUT_ITEM_ZOOM_OUT,
  MF_SELECT_LAYOUT_ITEM_OK,
  MF_SELECT_LAYOUT_ITEM_CANCEL,
  MF_SELECT_LAYOUT_ITEMS
};

// One entry of the preview list: its key "?k" (its position in the list)
// and its caption (the layout's name).
struct MFLAYOUTITEMSTR {
  std::u16string key;
  std::u16string caption;
  int32_t layout;  // the adaptive design's layout the entry stands for
};

// One run of the dialog.
struct MFSELECTLAYOUTSTR {
  VIEWSTR* view;
  LAYOUTSETSTR* set;
  int32_t temporary;  // the row the previews are drawn from (a copy of the current one)
  int32_t current;    // the row the dialog was opened on
  int32_t zoom;       // percentage of the previews
  int32_t width, height;  // the dialog's outer size
  std::vector<MFLAYOUTITEMSTR> items;
  int32_t selected;  // the picked entry, -1 none
  int32_t accepted;  // OK was taken with an entry picked
  // The client area and the controls' rectangles as the dialog opened
  // (before the remembered size was given to it): when its size changes
  // the controls keep their places against these.
  RECT startClient;
  RECT startRects[MF_SELECT_LAYOUT_ITEMS];
};

// The entries of the list for the view's current row: every layout of the
// block's adaptive design the row admits (its allowed list names it, or the
// list is empty), keyed by position; none when no adaptive design of the
// document offers two layouts, the layout property is not shown, or the
// view shows a side the row lacks. current gets the entry of the row's
// chosen layout (-1 when it is not listed).
std::vector<MFLAYOUTITEMSTR> mfSelectLayoutItems(LAYOUTSETSTR* set, VIEWSTR* view, int32_t* current);
// The next zoom of the previews: in, 25 more below 100 and 50 more from 100
// on, up to 300; out, 25 less up to 100 and 50 less above, down to 50. A
// zoom already at the end stays.
int32_t mfSelectLayoutZoomStep(int32_t zoom, int32_t in);
// Draws entry k's preview into rect: the temporary row takes the entry's
// layout (no undo) and its label page is painted scaled into the rect,
// centred and keeping its shape; the view goes back to the row it showed.
// 0 when the key does not read or nothing could be drawn.
int32_t mfSelectLayoutItem(MFSELECTLAYOUTSTR* run, HDC dc, const RECT* rect, const char16_t* key);
// Applies list position n to the design row at the view's current row of
// the block: n names the row's allowed list's entry n (while the list has
// one), else layout n. With undo a design undo step of the variation kind
// is kept first (over every block when the blocks are linked); with
// dispatch the change goes through the linked-block dispatcher, else it is
// made on the block, row and side alone. 1.
int32_t mfApplyLayoutChoice(LAYOUTSETSTR* set, VIEWSTR* view, int32_t n, int32_t withUndo, int32_t layout,
                            int32_t design, int32_t block, int32_t side, int32_t dispatch);
LRESULT mfSelectLayoutProc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam);
// The dialog opens: its list entries made for the view's current row, its
// controls placed, and the size and zoom the user left it at last time
// given to it (the size centred over the frame window). 1.
int32_t mfSelectLayoutInit(HWND dialog, MFSELECTLAYOUTSTR* run);
// The dialog's size changed: OK and Cancel keep their distance to the
// right and bottom edges, the zoom buttons to the bottom edge, and the
// preview list grows with the dialog. 1.
int32_t mfSelectLayoutSize(HWND dialog, MFSELECTLAYOUTSTR* run);
// OK: with an entry picked the choice is accepted (it is applied to the
// real row once the previews' row is gone) and 1; with none the dialog
// stays open and 0.
int32_t mfSelectLayoutOk(MFSELECTLAYOUTSTR* run);
// The dialog's remembered size and zoom.
void mfSaveSelectLayoutState(const MFSELECTLAYOUTSTR* run);
// The cells of the preview list at a zoom in a list of the given width:
// the rectangle of entry k (its preview and its caption beneath).
RECT mfSelectLayoutCell(int32_t k, int32_t zoom, int32_t listWidth);

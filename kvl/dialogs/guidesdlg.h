// The guides dialogs: the horizontal or the vertical guides of one page
// edited as a list of numbers. The user types a position and adds it,
// deletes the guide at it, or moves the guide chosen in the list to it;
// the whole edit is one undo step (Edit Guides). The canvas and the
// windows reach the dialog as dlgEditGuides, the seam of doc/services.h.
#pragma once

#include <cstdint>

#include "gxwin/gxwin.h"

struct DOCUMENTSTR;
struct VIEWSTR;

// Dialog 2033 edits the horizontal guides, 2034 the vertical ones; both
// take their items from 2033.
enum : uint32_t { DLG_HORZ_GUIDES = 2033, DLG_VERT_GUIDES = 2034 };
// Item 0 (control 10) is the position with the guides as its drop-down
// list; buttons 11 Add, 12 Delete, 13 Change.
enum : int32_t { GDI_POSITION = 0, GDI_COUNT = 1 };
enum : int32_t { DLG_GUIDE_POSITION = 10, DLG_GUIDE_ADD = 11, DLG_GUIDE_DELETE = 12, DLG_GUIDE_CHANGE = 13 };
// "Guide value must be between %s and %s"
enum : uint32_t { DLG_GUIDE_RANGE_MESSAGE = 2120 };
// What dlgCheckGuideValue answers for a value outside the bounds.
enum : int32_t { DLG_GUIDE_REFUSED = 0x7FFFFFFF };

// The dialog's data: the document, the working list (replaced whenever an
// edit moves it), the bounds (design units), then what the procedure
// needs besides: the owner of its messages and the items (a pressed
// button's command carries the data, not the items).
struct GUIDEDLGSTR {
  DOCUMENTSTR* document;
  int16_t* list;
  int32_t lower;
  int32_t upper;
  HWND owner;
  GXGENDIALOGSTR* items;
};

// The guides dialog on the horizontal (horizontal != 0) or vertical guides
// of the master record of the page's format (made when missing), with
// guide (bit 15 ignored) chosen first. 1 when the dialog ran, whatever the
// user chose; 0 when the page record or the undo step cannot be had.
int32_t dlgEditGuidesDialog(VIEWSTR* view, int32_t page, int32_t guide, int32_t horizontal);
// Runs the dialog on a copy of list (a missing list is an empty one) with
// positions limited to lower..upper. The edited list, with the old one
// freed; null when cancelled or out of memory (list as it was).
int16_t* dlgGuideListDialog(HWND owner, DOCUMENTSTR* document, int16_t* list, int32_t preselected, int32_t lower,
                            int32_t upper, int32_t horizontal);
// The dialog's procedure: Add, Delete and Change edit the working list.
LRESULT dlgGuidesProc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam);
// The position of item 0, or DLG_GUIDE_REFUSED after telling the user
// that it lies outside the bounds.
int32_t dlgCheckGuideValue(HWND window, GUIDEDLGSTR* data, GXGENDIALOGSTR* items);

// The text-frame properties dialog (dialog data 2014): position and size,
// text margins and margins, wrap, rotation, vertical alignment, fitting
// with its limits, keyboard navigation, the frame's columns (the column
// page), the border and shade buttons, the shadow offset buttons, and
// Make default, which copies the dialog's values into the document's
// default text-frame attributes. The dialog is data-driven: the items are
// filled from the frame, the window library runs it (headless: from a
// script), and on OK the items are checked and written back.
#pragma once

#include <cstdint>

#include "gxwin/gxwin.h"

struct DOCUMENTSTR;
struct VIEWSTR;
struct OBJECTSTR;

enum : uint32_t {
  TXT_FRAME_DIALOG = 2014,
  TXT_FRAME_DIALOG_ITEMS = 117,
  MSG_OFF_DESIGN = 2598,
  MSG_BAD_TEXT_MARGINS = 2216,
  MSG_MAKE_DEFAULT = 2610,
  // The hints of the text fill, text outline and shadow colour buttons.
  MSG_HINT_TEXT_FILL = 2584,
  MSG_HINT_TEXT_OUTLINE = 2585,
  MSG_HINT_SHADOW_COLOUR = 2586,
};
// Items of the dialog.
enum : int32_t {
  FDI_X = 0, FDI_Y = 1, FDI_WIDTH = 2, FDI_HEIGHT = 3,
  FDI_TEXT_LEFT = 4, FDI_TEXT_RIGHT = 5, FDI_TEXT_TOP = 6, FDI_TEXT_BOTTOM = 7,
  FDI_MARGIN_LEFT = 8, FDI_MARGIN_RIGHT = 9, FDI_MARGIN_TOP = 10, FDI_MARGIN_BOTTOM = 11,
  FDI_WRAP = 12, FDI_REPEAT = 15, FDI_ROTATION = 16, FDI_ROTATION_2 = 30, FDI_VALIGN = 17,
  FDI_WIDTH_FIT = 19, FDI_WIDTH_LIMIT = 20, FDI_HEIGHT_FIT = 21, FDI_HEIGHT_LIMIT = 22,
  FDI_NO_CLICK = 23, FDI_ARROWS = 24, FDI_TAB = 25, FDI_NAV = 26, FDI_MIN_WIDTH = 27, FDI_MIN_HEIGHT = 28,
  FDI_FURTHER_FIT = 31, FDI_FURTHER_FIT_2 = 32, FDI_UNIT5_ENDS_LINE = 34, FDI_PAGE_CHOICE = 35,
  // The column page: its items (those of the section page: columns, gap,
  // height, restart, new page, choice, mirrored, right-aligned column)
  // follow the dialog's own.
  FDI_COLUMN_PAGE = 108,
  // The sample of the text appearance (drawn by the dialog; its text is
  // the sample text).
  FDI_SAMPLE = 100,
  // The rotation control's change (the frame turns about its centre: the
  // place items follow), Make default, and the shadow moved 8 units left,
  // up, down, right.
  FDC_BORDERS = 53, FDC_SHADES = 54, FDC_ROTATION = 56, FDC_MAKE_DEFAULT = 69, FDC_SHADOW_LEFT = 104, FDC_SHADOW_UP = 105, FDC_SHADOW_DOWN = 106,
  FDC_SHADOW_RIGHT = 107,
  // The text appearance: the text fill (its colours may follow the text's
  // colour, and choosing one there sets the text's colour) and the drop
  // shadow's colour.
  FDC_TEXT_FILL = 101, FDC_SHADOW_COLOUR = 103,
  // The text outline: its width and colour in the line dialog, its colour
  // following the text's (mode C) as the dialog's none choice.
  FDC_TEXT_OUTLINE = 102,
  // The character and the paragraph format new frames' text starts with
  // (the document's defaults, changed at once).
  FDC_NEW_TEXT_CHARS = 91, FDC_NEW_TEXT_PARAGRAPH = 92,
  // The column page's button for the line between the columns (the Lines
  // dialog on it).
  FDC_COLUMN_LINES = 214,
};

// The dialog for a frame. 1 when the frame was changed (OK with values
// that pass the checks), 0 otherwise (cancelled, refused, or the frame has
// no store).
int32_t txtFrameProperties(DOCUMENTSTR* document, VIEWSTR* view, OBJECTSTR* frame, int32_t fromCommand);
// The dialog procedure: the rotation's change, the border and shade
// buttons, the shadow buttons and Make default (commands arrive as
// WM_COMMAND with the item in the low word; the dialog's state is the one
// of the dialog being run), and the enabling rules whenever the column
// page, the fitting modes or the repeat check change.
LRESULT txtFrameDialogProc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam);
// The enabling rules of the fitting items and the column count on a
// dialog's items (the column page's items at FDI_COLUMN_PAGE): width
// fitting and the further fitting choice only for a single column without
// repeated fitting, repeated fitting only where nothing fits the width,
// the alignment is top or centre and a multi-column frame does not fit
// its height, and no column count while anything fits.
void txtFrameDialogEnableItems(GXGENDIALOGSTR* items, int32_t anchored);

// The hint (a string id) the dialog gave button item (101 text fill, 102
// text outline, 103 shadow colour) when its controls were shown; 0 none.
uint32_t txtFrameDialogHint(int32_t item);
// When the document's two length units differ, the unit-dependent step
// (the item's unit) of the place, size, margin, limit and minimum items
// scaled by the second over the first.
void txtScaleFrameDialogSteps(const DOCUMENTSTR* document, GXGENDIALOGSTR* items, int32_t count);
// The OK check of the place: whether the content rectangle of items 0 to
// 3, turned by item 16's quarters, meets the design area (the items' place
// counted from origin; both in page units).
int32_t txtValidateFramePlace(const GXGENDIALOGSTR* items, const RECT& area, POINT origin);

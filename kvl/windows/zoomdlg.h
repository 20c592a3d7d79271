// The zoom dialog (2012): "Actual Size" and the zoom steps in a list with
// an edit field; a typed percentage from 30 to 400 is accepted.
#pragma once

#include <cstdint>
#include <string>

#include "gxwin/gxwin.h"

struct LAYOUTSETSTR;
struct VIEWSTR;

// Asks the user for the view's zoom and applies the choice (1), or leaves
// the zoom as it is when cancelled or when the dialog cannot be loaded (0).
// Only the view is used.
int32_t winZoomDialog(LAYOUTSETSTR* set, int32_t page, VIEWSTR* view);
// The dialog's check: OK is accepted for "Actual Size" (list entry 0) or a
// text that starts with an integer from 30 to 400, refused with the error
// box 2072 otherwise (1 accepted, 0 kept open); Cancel is accepted; any
// other command or message is not handled (0). lParam is the dialog's
// state: its items.
LRESULT winZoomDialogCheck(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam);
// The dialog's choices: "Actual Size" (string 1415), then each step of the
// program's zoom table as "<n>%"; empty past the last.
int32_t winZoomChoiceCount();
std::u16string winZoomChoiceText(int32_t index);
// The percentage a zoom text starts with ("150%" gives 150); 0 when it
// starts with no number.
int32_t winZoomTextPercent(const char16_t* text);

// The Print dialog's window: where its controls lie (the layout is ours),
// its two sizes (the whole dialog and the collapsed one, without the
// quantity mode and the design range), and its paper-source list opened
// wider than the control.
#pragma once

#include <cstdint>

#include "gxwin/gxwin.h"

// The dialog's heights as measured when it opens: the whole dialog, the
// collapsed one (less the band from the quantity's bottom to the range's
// bottom) and their difference; expanded 1 while the whole dialog shows.
struct PRNDLGSIZESTR {
  int32_t whole = 0;
  int32_t collapsed = 0;
  int32_t difference = 0;
  int32_t expanded = 1;
};

// Places the dialog's controls where our layout has them and gives the
// window its whole size. 1 when the dialog is running.
int32_t prnLayOutPrintDialog(HWND dialog);
// Measures the heights from the window and the controls as they lie now
// (whole: the window's height; collapsed: less the bottom of the range's
// first design (43) less the bottom of the quantity (12)).
void prnMeasurePrintDialog(HWND dialog, PRNDLGSIZESTR* size);
// Opens the paper-source or quality list (control 20) at 5/4 of the
// width it has. 1 when the list took the new width.
int32_t prnWidenSourceList(HWND dialog);
// Expands (expand 1) or collapses the dialog: collapsing hides the
// quantity mode and the design range and shows the current-design box,
// shrinks the copies group (control 10) by the height difference, moves
// the controls below it up by as much and gives the window the collapsed
// height; expanding does the reverse with the whole height. A dialog
// already of that size is left as it is. The fields follow (field 12 the
// state; field 3 stays hidden while it is disabled).
void prnToggleDialogSize(HWND dialog, PRNDLGSIZESTR* size, GXGENDIALOGSTR* fields, int32_t expand);
// The fields of a size without the window: hidden and shown as above,
// field 12 the state.
void prnShowDialogSizeFields(GXGENDIALOGSTR* fields, int32_t expanded);

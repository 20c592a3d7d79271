// The keyboard focus among the controls of a data-driven dialog. The
// headless model has no windows for a dialog's controls: a dialog keeps
// which of its controls has the focus with its items (as it keeps their
// fonts, gxwin/dlgitems.h) until they are freed (gxFreeDialogData), so a
// wizard's page can be given it as it shows, before its dialog runs.
#pragma once

#include "gxmemman/gxbase.h"

#include <cstdint>

#include "gxwin/gxwin.h"

// Gives the control the focus among the `count` items (the dialog data of
// one dialog), taking it from the control that had it. 0 for null items, a
// count below 1 or a control that no item has.
GXAPI BOOL gxSetGenDlgFocus(GXGENDIALOGSTR* items, int32_t count, int32_t control);
// The control that has the focus among the items, 0 when none was given it.
GXAPI int32_t gxGetGenDlgFocus(const GXGENDIALOGSTR* items);
// The same for a running dialog by the handle its procedure hears (a
// modeless dialog's window, or the null handle of the innermost modal
// one); 0 when no such dialog runs or none of its items is the control.
GXAPI BOOL gxSetDlgItemFocus(HWND dialog, int32_t control);

// Owner-drawn lists of the window library's data-driven dialogs.
#pragma once

#include <cstdint>

#include "gxwin/ctlstrip.h"
#include "gxwin/dlgdraw.h"

enum : uint32_t { ODT_LISTBOX = 2 };

// Owner-drawn lists. A list item (GXDLG_KIND_LIST) with the item flag
// GXDLG_OWNERDRAWFIXED shows entries that the dialog's procedure measures
// and draws, one below the other, on a context over an image
// GXDLG_OWNERLISTWIDTH pixels wide (96 pixels per inch, GX_MM_TEXT). As the
// dialog opens the procedure gets GXDLG_MEASUREITEM (wParam the control id,
// lParam a MEASUREITEMSTRUCT* whose itemHeight it sets, 1 to 256 pixels;
// its answer holds for every entry); then, as the dialog opens and after
// every scripted action, GXDLG_DRAWITEM for each entry (lParam a
// DRAWITEMSTRUCT*: action ODA_DRAWENTIRE; state ODS_SELECTED and ODS_FOCUS
// for the chosen entry, ODS_DISABLED on a disabled item). A list whose
// procedure does not measure its entries shows them GXDLG_COLORROW high.
// The drawn-item hook sees each list's image after it is drawn.
#define GXDLG_OWNERDRAWFIXED 0x10u
enum : uint32_t { GXDLG_DRAWITEM = 1289, GXDLG_MEASUREITEM = 1290 };
enum : int32_t { GXDLG_OWNERLISTWIDTH = 160, GXDLG_OWNERLISTROWS = 256 };

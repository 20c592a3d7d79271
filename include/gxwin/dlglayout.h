// Controls of a resizable dialog placed again when its size changes: each
// keeps what it had at the start against the dialog's client area of the
// start. A control that moves keeps its size and its distance to the right
// edge, the bottom edge or both; a control that is aligned keeps its left
// and top edges and grows with the dialog, its right edge, its bottom edge
// or both keeping their distance to the client area's edges.
//
// Each takes the dialog, the control, the client rectangle and the
// control's rectangle of the start (as gxGetDlgItemRect gave it), and the
// client rectangle now; a null one is the dialog window's own client area
// (GetClientRect). An aligned edge never passes the opposite edge: a
// dialog smaller than at the start leaves the control empty, not inverted.
// The control is placed with gxMoveDlgItemEx and drawn again; 0 when a
// rectangle is missing or the dialog has no such control.
#pragma once

#include "gxmemman/gxbase.h"

#include <cstdint>

#include "gxwin/gxwin.h"

GXAPI BOOL gxDlgItemMoveRight(HWND dialog, int32_t control, const RECT* startClient, const RECT* startItem,
                              const RECT* client);
GXAPI BOOL gxDlgItemMoveBottom(HWND dialog, int32_t control, const RECT* startClient, const RECT* startItem,
                               const RECT* client);
GXAPI BOOL gxDlgItemMoveRightBottom(HWND dialog, int32_t control, const RECT* startClient, const RECT* startItem,
                                    const RECT* client);
GXAPI BOOL gxDlgItemAlignRight(HWND dialog, int32_t control, const RECT* startClient, const RECT* startItem,
                               const RECT* client);
GXAPI BOOL gxDlgItemAlignBottom(HWND dialog, int32_t control, const RECT* startClient, const RECT* startItem,
                                const RECT* client);
GXAPI BOOL gxDlgItemAlignRightBottom(HWND dialog, int32_t control, const RECT* startClient, const RECT* startItem,
                                     const RECT* client);

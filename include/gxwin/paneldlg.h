// Dialogs built in code as panels: a set of controls that live in a window
// someone else owns (a board, a strip), each a control id with its flags,
// its rectangle in that window and, when it was made with a class, a child
// window of its own. A panel is locked while it is used and freed when
// its last lock goes.
#pragma once

#include <cstdint>

#include "gxmemman/gxbase.h"
#include "gxwin/gdi.h"
#include "gxwin/gxwin.h"

// Control flags the library and its callers keep on a control.
enum : uint32_t {
  GXDLGCTRL_DISABLED = 0x08000000u,  // the caller's mark of a control it disabled
};

struct GXDLGCTRL {
  int32_t id;
  uint32_t flags;
  HWND window;  // null for a control drawn by the panel's owner
  RECT rect;    // in the panel window's client coordinates
};

struct GXPANELDLG;

// A panel in `window`, with one lock; null without a window. The second
// form makes room for `capacity` controls (null for a negative capacity);
// its last argument is unused and null.
GXAPI GXPANELDLG* gxCreateDlg(HWND window);
GXAPI GXPANELDLG* gxCreateDlg(HWND window, int32_t capacity, const void* none);
// The panel's flags, kept for its owner (bit 1, value 2: the panel wants
// every message relayed to it first after a tracking panel). 0 without a
// panel; the setter answers the flags before.
GXAPI uint32_t gxGetDlgFlags(GXPANELDLG* panel);
GXAPI uint32_t gxSetDlgFlags(GXPANELDLG* panel, uint32_t flags);
// Whether the panel tracks input: one of its drop-down lists is open.
GXAPI BOOL gxDlgTracking(GXPANELDLG* panel);
// Adds a control: with a class, a visible child window of the panel's
// window (text, style and the id as its control id; GX_DROPLIST_CLASS
// makes a drop-down list, registered on first use); without, only its
// rectangle. Null when the panel is missing, the id is taken or the
// window cannot be made.
GXAPI GXDLGCTRL* gxAddDialogControl(GXPANELDLG* panel, int32_t id, const char16_t* className, uint32_t style,
                                    const RECT* rect, const char16_t* text);
// Moves a control to a new rectangle (a drop-down list: its caption line
// and the room of its open list, gxPlaceDropList). FALSE for a missing
// panel, control or rectangle.
GXAPI BOOL gxMoveDialogItem(GXPANELDLG* panel, GXDLGCTRL* control, const RECT* rect);
// Lets the panel take a message its window received (the window relays
// it): mouse messages at a point of the window (lParam, client
// coordinates) answer the id of the shown control there (0 for none; a
// click outside an open drop-down list closes it); WM_SETFOCUS gives the
// focus to the first enabled control's window (1); WM_KILLFOCUS closes the
// open lists (0). The message's result, when the panel answers, goes
// through `result` (may be null). Any other message: 0.
GXAPI LRESULT gxProcessDlgMessage(GXPANELDLG* panel, uint32_t message, WPARAM wParam, LPARAM lParam,
                                  LRESULT* result);
// Locks: the panel itself (null stays null). Unlocks: the last unlock
// destroys the controls' windows and frees the panel.
GXAPI GXPANELDLG* gxLockDlg(GXPANELDLG* panel);
GXAPI void gxUnlockDlg(GXPANELDLG* panel);
// The panel's window.
GXAPI HWND gxGetDlgWindow(GXPANELDLG* panel);
// The control of an id, or null.
GXAPI GXDLGCTRL* gxGetDlgCtrl(GXPANELDLG* panel, int32_t id);
// Sends a message to a control's window and answers it; 0 for a control
// without a window. As a dialog does for its controls, WM_ENABLE also sets
// the window's enabled state (the control hears it once, from
// EnableWindow when the state changes) and WM_SETTEXT its text.
GXAPI LRESULT gxSendDlgCtrlMessage(GXPANELDLG* panel, GXDLGCTRL* control, uint32_t message, WPARAM wParam,
                                   LPARAM lParam);
// Sends a message to the panel's control with that id, the panel locked
// around it, and answers the control's answer; 0 without a panel or such a
// control. WM_ENABLE goes through the control's disabled mark
// (GXDLGCTRL_DISABLED): the mark follows the request and the message is
// sent only when the state changes (0 when nothing was sent).
GXAPI LRESULT gxSendDlgItemMessage(GXPANELDLG* panel, int32_t id, uint32_t message, WPARAM wParam,
                                   LPARAM lParam);
// The font the panel's items are drawn in: the one set with gxSetDlgFont,
// else the stock font 32. Null without a panel. The panel does not own the
// font; gxSetDlgFont returns the one set before (null for none).
GXAPI HFONT gxGetDlgFont(GXPANELDLG* panel);
GXAPI HFONT gxSetDlgFont(GXPANELDLG* panel, HFONT font);

// The background a panel paints under its controls: a brush (the caller's;
// null for none) over an area of the panel's window (null: the area its
// controls cover). Returns the brush set before.
GXAPI HBRUSH gxSetDlgBackground(GXPANELDLG* panel, HBRUSH brush, const RECT* area);
// Lets the panels of `owner` paint their backgrounds into `dc` under `rect`
// (in the owner's coordinates) for `target` (the owner itself or a window
// below it), clipped to `region` (a RECT, or null for none). Answers how
// many panels painted.
GXAPI int32_t gxSendDlgBackgroundPaint(HWND owner, HWND target, HDC dc, const RECT* rect, void* region);

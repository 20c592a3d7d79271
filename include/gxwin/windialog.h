// Dialogs made of windows from a module's templates, the standard push
// button and check box "BUTTON", and the display area. A dialog window runs
// a dialog procedure of its caller: messages it answers 0 get the library's
// default dialog handling (the close box does nothing on its own; the
// caller's procedure decides what it means).
#pragma once

#include <cstdint>

#include "gxwin/gxwin.h"

#ifndef WM_SHOWWINDOW
#define WM_SHOWWINDOW 0x0018
#endif
#ifndef WM_NOTIFY
#define WM_NOTIFY 0x004E
#endif
#ifndef WM_INITDIALOG
#define WM_INITDIALOG 0x0110
#endif

// One control of a dialog template; positions and sizes in dialog units.
struct GXDLGCONTROL {
  int32_t id;
  const char16_t* className;
  const char16_t* text;
  uint32_t style;
  int32_t x, y, width, height;
};
// A dialog template of a module.
struct GXDLGTEMPLATE {
  uint32_t id;
  const char16_t* caption;
  int32_t width, height;  // dialog units
  const GXDLGCONTROL* controls;
  int32_t count;
};
// Makes a module's dialog templates known (the table must outlive the
// module's dialogs; a later table replaces ids it repeats).
GXAPI void gxRegisterDialogTemplates(HINSTANCE module, const GXDLGTEMPLATE* templates, int32_t count);
GXAPI const GXDLGTEMPLATE* gxFindDialogTemplate(HINSTANCE module, uint32_t id);
// Pixels of dialog units (the dialog font's base units, 6 x 13 at 96 dpi).
GXAPI int32_t gxDialogUnitsX(int32_t units);
GXAPI int32_t gxDialogUnitsY(int32_t units);

// The loop of a modal dialog made of windows pumps with gxDispatch mode 5,
// which here works as mode 3: a headless dialog has no user whose input
// could still arrive, so when nothing is pending its loop takes the next
// scripted act or ends. (gxRunModalDialog below is the loop that waits for
// its user on the desktop.)

// Window slots of a dialog window: the caller's value (the dialog
// procedure keeps its object there) and the result a handler leaves for
// the sender of a notification.
enum : int32_t { GX_DWL_USER = 0, GX_DWL_MSGRESULT = 1 };
// Creates the dialog of template `id` of the module under `parent` (hidden
// unless the style given has WS_VISIBLE), with `proc` as its dialog
// procedure, makes the template's controls, and sends WM_INITDIALOG (wParam
// the first control, the one that takes the focus; lParam `value`). Null
// when the module has no such template or a window cannot be made.
GXAPI HWND gxCreateDialogParam(HINSTANCE module, uint32_t id, HWND parent, WNDPROC proc, LPARAM value,
                               uint32_t style = 0);
// The same from a template of the caller's (it need not outlive the call).
GXAPI HWND gxCreateDialogIndirect(HINSTANCE module, const GXDLGTEMPLATE* dialogTemplate, HWND parent, WNDPROC proc,
                                  LPARAM value, uint32_t style = 0);
// Whether a window is a dialog made by gxCreateDialogParam.
GXAPI BOOL gxIsDialogWindow(HWND window);

// Modal dialogs. gxRunModalDialog shows a dialog and runs the thread's
// message loop, nested, until gxEndDialog ends it: the owner (the top-level
// window the one given lies in, when given and enabled) is disabled
// meanwhile and enabled again after, and every
// message of the thread is dispatched inside, the paints, timers and
// posted input of every window among them; the idle procedure runs when
// nothing waits. A command that opens another modal dialog runs its own
// loop inside this one. The keyboard starts at the dialog's first tab
// stop unless a control of the dialog already has the focus; the owner
// takes it back at the end. The answer is the result given to gxEndDialog;
// IDCANCEL when a quit request arrives (it stays for the main loop) or,
// headless, when nothing could happen any more (no message, no timer but
// the caret's, no idle work: nobody is there to answer). The dialog is
// hidden at the end, not destroyed; -1 for a window that is no dialog or
// one an outer loop runs already.
// gxEndDialog (from the dialog's procedure, a control, a timer, anywhere
// on its thread) hides the dialog and ends its loop with `result`; called
// before the loop starts (in WM_INITDIALOG) it ends the loop at once. 0
// for a window that is no dialog.
// gxDialogBox makes the dialog of template `id` (gxCreateDialogParam) as a
// window of its own (no parent: a top-level on the desktop), centred on
// `owner` (on the screen without one), runs it modal under `owner` and
// destroys it: the result, -1 when it could not be made.
GXAPI intptr_t gxRunModalDialog(HWND dialog, HWND owner);
GXAPI BOOL gxEndDialog(HWND dialog, intptr_t result);
GXAPI intptr_t gxDialogBox(HINSTANCE module, uint32_t id, HWND owner, WNDPROC proc, LPARAM value);

// The standard button "BUTTON" and the text control "Static" (registered
// with gxRegisterStandardControls, again harmlessly), drawn in the
// library's look (gxwin/controlpaint.h): the style's low four bits choose
// the kind, a push button (BS_DEFPUSHBUTTON the dialog's default), a check
// box, a three-state check box, a radio button or a group box.
//
// A click is a press of the left mouse button over it and its release
// still over it (it shows pressed while the pointer stays over it; a
// release elsewhere clicks nothing), a release of the space bar pressed on
// it, or BM_CLICK. A click of a check box of the automatic kind
// (BS_AUTOCHECKBOX, or BS_CHECKBOX made by a dialog whose template asked
// for it) turns its tick over, BS_AUTO3STATE goes on to its next state, an
// automatic radio button is chosen and the others of its group cleared
// (its group: the run of radio buttons among its siblings around it, a new
// one starting at a button with WS_GROUP); then the parent gets WM_COMMAND
// with the id and BN_CLICKED (lParam the button). A group box takes no
// click. BM_GETCHECK answers BST_CHECKED, BST_UNCHECKED or (three-state
// kinds) BST_INDETERMINATE; BM_SETCHECK (wParam the state) sets it and
// answers 0; BM_GETSTATE adds BST_PUSHED and BST_FOCUS; BM_SETSTATE
// (wParam non-zero) shows it pressed. The library's owner-drawn "BCBUTTON"
// answers BM_GETCHECK and BM_SETCHECK the same way.
//
// "Static" shows its window text from the top, left (SS_LEFT), centred
// (SS_CENTER) or right (SS_RIGHT), its mnemonic underlined unless
// SS_NOPREFIX, on the brush and in the text colour its parent answers to
// WM_CTLCOLORSTATIC (0x0138: wParam the context, lParam the control), by
// default on the button face in the window text colour; an empty one
// paints nothing.
enum : uint32_t { BM_GETCHECK = 0x00F0, BM_SETCHECK = 0x00F1, BM_GETSTATE = 0x00F2, BM_SETSTATE = 0x00F3,
                  BM_CLICK = 0x00F5 };
enum : uint32_t { BST_UNCHECKED = 0, BST_CHECKED = 1, BST_INDETERMINATE = 2, BST_PUSHED = 4, BST_FOCUS = 8 };
enum : uint32_t {
  BS_PUSHBUTTON = 0,
  BS_DEFPUSHBUTTON = 1,
  BS_CHECKBOX = 2,
  BS_AUTOCHECKBOX = 3,
  BS_RADIOBUTTON = 4,
  BS_3STATE = 5,
  BS_AUTO3STATE = 6,
  BS_GROUPBOX = 7,
  BS_AUTORADIOBUTTON = 9,
  BS_OWNERDRAW = 11,
};
enum : uint32_t { SS_LEFT = 0, SS_CENTER = 1, SS_RIGHT = 2, SS_NOPREFIX = 0x80 };
#ifndef WS_GROUP
#define WS_GROUP 0x00020000u
#define WS_TABSTOP 0x00010000u
#endif
enum : uint16_t { BN_CLICKED = 0 };
GXAPI BOOL gxRegisterStandardControls();

// A dialog's keyboard, for a key press (WM_KEYDOWN or WM_SYSKEYDOWN, the
// virtual key in wParam) of the dialog or of one of its controls: Tab and
// Shift+Tab move the focus through its controls in order (those with
// WS_TABSTOP, or when none has it every shown and enabled control but the
// labels, a radio group once, at its chosen button); the arrows move a
// radio button's focus to the next or previous button of its group and
// click it; Enter clicks the focused push button, else the default button
// (BS_DEFPUSHBUTTON, else control 1), and Escape clicks control 2 (a
// disabled one takes neither; without the control the dialog gets the
// command IDOK or IDCANCEL, lParam 0); Alt with a letter or digit goes to
// the control whose label has it as its mnemonic, for a label the control
// after it, and clicks a button there. The standard buttons and the dialog
// window run it for the keys they do not take. 1 when the key was the
// dialog's; 0 for a window that is no dialog (gxIsDialogWindow).
GXAPI BOOL gxDialogKey(HWND dialog, uint32_t message, WPARAM key);

// The display area the window is shown on (the whole screen of the
// headless library: 0, 0 to its width and height), in screen coordinates;
// the point, when given, picks the display instead. 0 without an area.
GXAPI BOOL gxGetDisplayRect(HWND window, const POINT* point, RECT* area);
// A window's rectangle in screen coordinates (its rectangle in its parent
// moved by the parent's place on the screen).
GXAPI BOOL gxGetScreenRect(HWND window, RECT* rect);

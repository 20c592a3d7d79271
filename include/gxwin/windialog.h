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
// scripted act or ends.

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
// Whether a window is a dialog made by gxCreateDialogParam.
GXAPI BOOL gxIsDialogWindow(HWND window);

// The standard button "BUTTON" (registered with gxRegisterStandardControls,
// again harmlessly). BM_CLICK clicks it as the mouse does: a check box
// (style BS_CHECKBOX or BS_AUTOCHECKBOX) of the automatic kind turns its
// tick over, then the parent gets WM_COMMAND with the id and BN_CLICKED
// (lParam the button). BM_GETCHECK answers BST_CHECKED or BST_UNCHECKED;
// BM_SETCHECK (wParam the state) sets it and answers 0. The library's
// owner-drawn "BCBUTTON" answers BM_GETCHECK and BM_SETCHECK the same way.
enum : uint32_t { BM_GETCHECK = 0x00F0, BM_SETCHECK = 0x00F1, BM_CLICK = 0x00F5 };
enum : uint32_t { BST_UNCHECKED = 0, BST_CHECKED = 1 };
enum : uint32_t { BS_PUSHBUTTON = 0, BS_CHECKBOX = 2, BS_AUTOCHECKBOX = 3 };
enum : uint16_t { BN_CLICKED = 0 };
GXAPI BOOL gxRegisterStandardControls();

// The display area the window is shown on (the whole screen of the
// headless library: 0, 0 to its width and height), in screen coordinates;
// the point, when given, picks the display instead. 0 without an area.
GXAPI BOOL gxGetDisplayRect(HWND window, const POINT* point, RECT* area);
// A window's rectangle in screen coordinates (its rectangle in its parent
// moved by the parent's place on the screen).
GXAPI BOOL gxGetScreenRect(HWND window, RECT* rect);

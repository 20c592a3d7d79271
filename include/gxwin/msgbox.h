// The message box window: what gxMessageBoxHelp shows on the desktop when
// no script answers it (headless it stays a scripted answer). A top-level
// dialog window of the library (gxwin/windialog.h) with the style's icon,
// drawn by the library, the text and a row of buttons, sized to the text.
//
// Layout, in pixels at 96 dpi: GX_MSGBOX_MARGIN round everything; the icon
// (GX_MSGBOX_ICON square) at the top left, the text beside it (or at the
// margin without an icon), its lines broken at '\n' and between words so
// that none is wider than GX_MSGBOX_TEXT_WIDTH (a word longer than that
// stands alone on its line), centred on the icon's height when shorter;
// the buttons under both, GX_MSGBOX_BUTTON_HEIGHT tall, each as wide as its
// label in the UI font plus 16 (at least GX_MSGBOX_BUTTON_WIDTH),
// GX_MSGBOX_BUTTON_GAP apart, centred. The box is as wide as the widest of
// the text with the icon and the row of buttons, at least
// GX_MSGBOX_MIN_WIDTH, and is placed centred on its owner (on the screen
// without one).
//
// The buttons by the style's low four bits (MB_OK ... MB_RETRYCANCEL) carry
// the answer as their id and the labels of the library's list 60002; the
// default one (MB_DEFBUTTON2, MB_DEFBUTTON3) has the focus and the dark
// frame. The icon by bits 4 to 7: MB_ICONERROR a red disc with a white
// cross, MB_ICONQUESTION a blue disc with a white question mark,
// MB_ICONWARNING a yellow triangle with a black exclamation mark,
// MB_ICONINFORMATION a blue disc with a white "i".
//
// The keyboard is the dialog's: Enter presses the focused button (the
// default one at first), Tab and Shift+Tab move between the buttons,
// Escape answers Cancel where there is a Cancel button and OK in a box
// with only OK (else nothing), Alt with a mnemonic presses its button.
// Any button ends the box with its answer.
#pragma once

#include <cstdint>

#include "gxmemman/gxbase.h"
#include "gxwin/gdi.h"
#include "gxwin/gxwin.h"

#ifndef MB_ICONERROR
#define MB_ICONERROR 0x0010
#define MB_ICONQUESTION 0x0020
#define MB_ICONWARNING 0x0030
#define MB_ICONINFORMATION 0x0040
#endif

enum : int32_t {
  GX_MSGBOX_MARGIN = 12,
  GX_MSGBOX_ICON = 32,
  GX_MSGBOX_TEXT_WIDTH = 400,
  GX_MSGBOX_BUTTON_WIDTH = 75,
  GX_MSGBOX_BUTTON_HEIGHT = 23,
  GX_MSGBOX_BUTTON_GAP = 6,
  GX_MSGBOX_MIN_WIDTH = 180,
  GX_MSGBOX_TEXT_ID = 0xFFFF,  // the text control's id
};

// Makes the box (hidden; gxRunModalDialog shows and runs it). Null without
// a text or when a window cannot be made.
GXAPI HWND gxCreateMessageBoxWindow(HWND owner, const char16_t* text, const char16_t* caption, uint32_t style);
// Makes the box, runs it modal under the owner and destroys it: the answer
// (IDCANCEL when its loop ended without one), 0 when it could not be made.
GXAPI int32_t gxRunMessageBox(HWND owner, const char16_t* text, const char16_t* caption, uint32_t style);
// Draws a box's icon (MB_ICON* of style) with its top left at x, y,
// GX_MSGBOX_ICON square; 0 for a style without an icon.
GXAPI BOOL gxDrawMessageBoxIcon(HDC dc, int32_t x, int32_t y, uint32_t style);

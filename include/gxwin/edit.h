// The single-line text box "Edit" of the headless window library.
#pragma once

#include "gxwin/gxwin.h"
#include "gxwin/keys.h"

// The box keeps its text as the window text, a selection (from its anchor
// to the caret, either way round; GX_EM_SETSEL puts the anchor at the start
// and the caret at the end) and a limit on the length a user may type
// (0x7FFFFFFE at first). Characters typed (WM_CHAR) replace the selection;
// Backspace and Delete remove it or one character; the arrows, Home and
// End move the caret and drop the selection, with Shift held they move the
// caret and select from the anchor. A click puts the caret at the
// character boundary nearest to it (with Shift: selects from the anchor),
// a drag with the button held selects. The clipboard: Ctrl+C or Ctrl+Insert
// (WM_COPY, 0x0301) copies the selection as text, Ctrl+X or Shift+Delete
// (WM_CUT, 0x0300) cuts it, Ctrl+V or Shift+Insert (WM_PASTE, 0x0302) types
// the clipboard's text up to its first line break (tabs as spaces; a number
// box refuses a text with any other character than digits), WM_CLEAR
// (0x0303) removes the selection; Ctrl+A selects the whole text. A change of
// the text by the user, by GX_EM_REPLACESEL or by WM_SETTEXT tells the
// parent WM_COMMAND with GX_EN_CHANGE (low word of wParam the control id,
// lParam the box); typing that the limit refuses tells GX_EN_MAXTEXT and
// changes nothing. A read-only box (GX_ES_READONLY) or a disabled one
// takes no typing. Tab, Enter and Escape type nothing: they are the
// dialog's (gxDialogKey, gxwin/windialog.h), as Alt with a letter is.
//
// The box draws itself: a sunken edge round the window colour (the button
// face when it takes no typing), its text in the UI font
// (gxwin/controlpaint.h) GX_EDIT_TEXT_MARGIN pixels in, centred on the
// height and moved left as far as the caret needs to show, the selection
// in the highlight colours, grey text when disabled. With the focus it owns
// the system caret (1 pixel wide), placed at the caret as it is drawn.
enum : uint32_t {
  GX_ES_CENTER = 0x0001,
  GX_ES_AUTOHSCROLL = 0x0080,
  GX_ES_READONLY = 0x0800,
  GX_ES_NUMBER = 0x2000,  // only the digits 0 to 9 may be typed
};

enum : uint32_t {
  GX_EM_GETSEL = 0x00B0,        // wParam, lParam: uint32_t* start and end or null; low word start, high word end
  GX_EM_SETSEL = 0x00B1,        // wParam start, lParam end; -1 end: the text's end; -1 start: no selection
  GX_EM_GETMODIFY = 0x00B8,
  GX_EM_SETMODIFY = 0x00B9,
  GX_EM_REPLACESEL = 0x00C2,    // lParam text; as much of it as the limit allows
  GX_EM_SETLIMITTEXT = 0x00C5,  // wParam limit (0: the largest)
  GX_EM_SETREADONLY = 0x00CF,
  GX_EM_GETLIMITTEXT = 0x00D5,
};

// Notification codes (high word of wParam).
enum : uint32_t {
  GX_EN_SETFOCUS = 0x0100,
  GX_EN_KILLFOCUS = 0x0200,
  GX_EN_CHANGE = 0x0300,
  GX_EN_MAXTEXT = 0x0501,
};

constexpr uint32_t GX_EDIT_DEFAULT_LIMIT = 0x7FFFFFFE;
constexpr int32_t GX_EDIT_TEXT_MARGIN = 3;

GXAPI BOOL gxRegisterEditClass();
// The length of a window's text in characters (0 for an unknown window).
GXAPI int32_t GetWindowTextLength(HWND window);

// The library's own look of the standard controls: push buttons, check
// boxes, radio buttons, group boxes and text labels, drawn on any context
// (a window's paint context or an image). Every control class of the
// library draws itself with these, on the screen and in a headless paint
// alike, so the picture a test reads is the one a user sees. The library's
// owner-drawn "BCBUTTON" is drawn by its parent (message 1289); in a dialog
// made from a template whose procedure answers 0 there, it takes this look
// by the kind its style says (a push button, the default one, a check box).
#pragma once

#include <cstdint>

#include "gxmemman/gxbase.h"
#include "gxwin/gdi.h"
#include "gxwin/gxwin.h"

// How a control shows: any of these bits.
enum : uint32_t {
  GX_CTLS_DISABLED = 0x01,  // label greyed, the box face flat
  GX_CTLS_PRESSED = 0x02,   // held down by the mouse or the space bar
  GX_CTLS_FOCUSED = 0x04,   // has the keyboard focus: a focus rectangle
  GX_CTLS_DEFAULT = 0x08,   // the dialog's default push button: a dark outer frame
  GX_CTLS_HOT = 0x10,       // the mouse rests on it
  GX_CTLS_CHECKED = 0x20,   // a ticked check box or a chosen radio button
  GX_CTLS_MIXED = 0x40,     // a three-state check box in its third state
  GX_CTLS_NOPREFIX = 0x80,  // '&' in the label is shown as it stands
};
// Label alignment within its rectangle; GX_LABEL_TOP puts the first line
// at the top instead of centring the lines on the height.
enum : uint32_t { GX_LABEL_LEFT = 0, GX_LABEL_CENTRE = 1, GX_LABEL_RIGHT = 2, GX_LABEL_TOP = 4 };
// Sizes in pixels at 96 dpi: the UI font's em height, the square of a check
// box or radio button, the gap between it and its label (each times the
// screen's scale, gxGetScreenScale, on the screen).
enum : int32_t { GX_UI_FONT_HEIGHT = 12, GX_CHECK_BOX_SIZE = 13, GX_CHECK_LABEL_GAP = 5 };

// The font control labels are drawn in: the desktop's plain sans face
// (gxGetUIFace) at GX_UI_FONT_HEIGHT times the screen's scale (in dc's
// units). The caller
// deletes it. Null when no face can be read.
GXAPI HFONT gxCreateUIFont(HDC dc);
// Tests: the face control labels use instead (GX_TEST_FACE, whose measures
// do not depend on the machine); null goes back to the desktop's face.
GXAPI void gxTestSetUIFace(const char16_t* face);

// A label's mnemonic: the character after a single '&' ("&&" stands for an
// '&' itself), upper-cased for ASCII letters; 0 when there is none.
GXAPI char16_t gxLabelMnemonic(const char16_t* label);

// Draws a label in the UI font within rect, centred on the rectangle's
// height and aligned on its width, in `colour` (the library's colour value:
// 0xFE000000 + n system colour n, else 0x00BBGGRR; grey text whenever
// disabled), its mnemonic underlined (unless GX_CTLS_NOPREFIX). Lines
// break at '\n'. With GX_CTLS_FOCUSED a focus rectangle frames the text.
// 0 without a context or with an empty rectangle.
GXAPI BOOL gxDrawControlLabel(HDC dc, const RECT* rect, const char16_t* label, uint32_t align, uint32_t state,
                              uint32_t colour = 0xFE000008u);
// A push button filling rect: the button face inside a raised edge (a flat
// dark frame and a darker face while pressed), a dark outer frame for the
// default button, the label centred (one pixel down and right while
// pressed), a focus rectangle 3 pixels inside when focused.
GXAPI BOOL gxDrawPushButton(HDC dc, const RECT* rect, const char16_t* label, uint32_t state);
// A check box: its square (GX_CHECK_BOX_SIZE, at the left, centred on the
// height: window colour inside a sunken frame, button face when disabled
// or pressed) with a tick when checked or a filled square when mixed, the
// label to its right.
GXAPI BOOL gxDrawCheckBox(HDC dc, const RECT* rect, const char16_t* label, uint32_t state);
// A radio button: a round box where a check box has its square, with a dot
// in its middle when chosen.
GXAPI BOOL gxDrawRadioButton(HDC dc, const RECT* rect, const char16_t* label, uint32_t state);
// A group box: an etched frame from the middle of the label's line down,
// broken at the top left by the label.
GXAPI BOOL gxDrawGroupBox(HDC dc, const RECT* rect, const char16_t* label, uint32_t state);
// Where gxDrawCheckBox and gxDrawRadioButton put the box in rect.
GXAPI RECT gxCheckBoxRect(const RECT* rect);

// The line, box border and shades dialogs: each edits one record of the
// format tables (a line, the four sides of a box, a fill) through a
// data-driven dialog, and answers 1 with the record replaced when
// confirmed, 0 with the record as it was when cancelled or when the
// dialog's template does not load. Lower subsystems reach them through
// the seams dlgLines, dlgCellBorders and dlgShades of doc/services.h.
#pragma once

#include <cstdint>

#include "doc/fmttables.h"
#include "gxwin/gdi.h"
#include "dialogs/borderdlg.h"
#include "win32/wintypes.h"

struct DOCUMENTSTR;
struct DLGFACESTR;

enum : uint32_t { DLG_LINES = 2027, DLG_BOX_BORDERS = 2019, DLG_SHADES = 2031 };

// Items of the Lines dialog (template 2027): the three widths, the eight
// preset widths and the five kinds (owner-drawn choices, controls 16-23
// and 24-28), the sample of the working line (control 30) and the colour.
enum : int32_t {
  LDI_FIRST = 0, LDI_GAP = 1, LDI_SECOND = 2, LDI_PRESET = 3, LDI_KIND = 11, LDI_SAMPLE = 16, LDI_COLOUR = 17,
  LDI_COUNT = 18,
};
// Items of the box border dialog (template 2019): the side preset list,
// the line style list (none, single, double), the colour, the sample
// (control 20, clicked to choose sides) and the eight line presets
// (controls 21-28). Button 18 opens the Lines dialog.
enum : int32_t { BDI_SIDES = 0, BDI_STYLE = 1, BDI_COLOUR = 2, BDI_SAMPLE = 3, BDI_PRESET = 4, BDI_COUNT = 12 };
// Items of the Shades dialog (template 2031): the two colour lists (the
// first with a no-fill entry, -3), the label that goes with the second,
// the style (choices 1-6: solid, blend across, blend down, radiant,
// double blends across and down; buttons 44-49 choose them too), the two
// follow check boxes and the sample (control 38).
enum : int32_t {
  SDI_FIRST = 0, SDI_SECOND = 1, SDI_SECOND_LABEL = 3, SDI_STYLE = 4, SDI_FOLLOW_FIRST = 5, SDI_FOLLOW_SECOND = 6,
  SDI_SAMPLE = 7, SDI_COUNT = 8,
};
// Size of the box border dialog's sample in pixels.
enum : int32_t { DLG_BORDER_SAMPLE_WIDTH = 220, DLG_BORDER_SAMPLE_HEIGHT = 136 };

// The eight preset widths of the line lists: 1, 8, 17, 33, 67, 100, 133,
// 200 design units (17 is one point).
int32_t dlgPresetLineWidth(int32_t n);
// Line kind n (0 none, 1 single, 2 double of equal lines, 3 rising, 4
// falling) written into record: kind, colour 255 and the widths the kind
// uses; widths it does not use are left as they are.
void dlgLineKindPreset(int32_t n, BORDERLINESTR* record);
// Border line preset n (0 none; 1-3 single of 1, 2, 3 points; 4-7 double
// 17/17/17, 33/33/33, 17/33/50, 50/33/17), colour 255, the widths a kind
// does not use 0. Any other n gives kind none with widths 17, 33, 50.
void dlgBorderPreset(int32_t n, BORDERLINESTR* record);
// Same kind and, unless none, the same first width and, for double lines,
// the same gap and second width; colours are not compared.
int32_t dlgSameLine(const BORDERLINESTR* a, const BORDERLINESTR* b);
// Frames rect (inside it, `width` pixels on every side) in dark grey
// (stock brush 5) when selected, else grey (stock brush 3); with focus a
// focus rectangle is drawn over the frame's outer edge (drawn twice it is
// gone again).
void dlgDrawItemFrame(HDC dc, const RECT* rect, int32_t width, int32_t selected, int32_t focus);
// Paints one line sample into rect (pixels, one point of width a pixel):
// "None" for kind none, nothing for a mixed kind, else one or two bars
// (a label after them when given); a chosen sample gets a 2-pixel item
// frame, dark when enabled and grey when not, with the focus rectangle
// when focused; a focused sample not chosen shows the focus rectangle
// alone.
void dlgDrawLineSample(DOCUMENTSTR* document, HDC dc, const RECT* rect, const BORDERLINESTR* line,
                       const char16_t* label, int32_t chosen, int32_t enabled, int32_t focused);

// The border dialogs' sample control: window class "BCWPBDRDLG" of the
// window library, registered once per run with the arrow cursor and one
// window slot (the dialog's state, handed over with message 1142), its
// arrow icons 2115-2118 loaded from the program's module. It paints the
// lines of the chosen border (WM_PAINT, or message 0x0318 into the
// context in wParam), and a left click or double click on a side's band
// chooses that side (with MK_SHIFT in wParam: adds or takes it out), a
// click inside the bordered area without Shift the four box sides; a new
// choice reaches the dialog as command 20 with notification 5. 1 when the
// class is there.
#define DLG_BORDER_SAMPLE_CLASS u"BCWPBDRDLG"
int32_t dlgRegisterBorderSample();

// The Lines dialog on one line; with noKinds the five kinds are off.
int32_t dlgLinesDialog(HWND owner, DOCUMENTSTR* document, BORDERLINESTR* line, int32_t noKinds);
// The box border dialog on the four sides (top, bottom, left, right) and
// the kept word of a cell border box; its shade is not touched.
int32_t dlgCellBordersDialog(HWND owner, DOCUMENTSTR* document, CELLBORDERSTR* box);
// The Shades dialog on a fill, titled with string title (0: the
// template's). With flags (bit 0 the first colour follows colour, bit 1
// the second) the two follow check boxes are offered and the flags come
// back from them.
int32_t dlgShadesDialog(DOCUMENTSTR* document, HWND owner, uint32_t title, SHADESTR* shade, int32_t* flags,
                        int32_t colour);
// The title the last Shades dialog took (empty: the template's), as it
// showed it.
const DLGFACESTR* dlgShadesFace();

// Fills the dialogs' entries of docServices.
void dlgInstallDocServices();

// The properties dialog of a line object: its two end points, its pen
// width (a number, or one of the eight preset widths) and its colour. The
// object properties command reaches it through canvas/objservices.h.
#pragma once

#include <cstdint>

#include "gxwin/gxwin.h"

struct DOCUMENTSTR;
struct OBJECTSTR;
struct VIEWSTR;

enum : uint32_t { DLG_LINE_OBJECT = 2028 };
// Items of dialog 2028: the x and y of the first and of the second end
// point, the pen width (control 14), the colour, the eight preset width
// buttons (controls 17 to 24) and their labels (controls 25 to 32).
enum : int32_t {
  LOI_X1 = 0, LOI_Y1 = 1, LOI_X2 = 2, LOI_Y2 = 3, LOI_WIDTH = 4, LOI_COLOUR = 5, LOI_PRESET = 6, LOI_LABEL = 14,
  LOI_COUNT = 22,
};
enum : int32_t { LOC_WIDTH = 14, LOC_PRESET = 17, LOC_FIRST_LABEL = 25, LOC_LAST_LABEL = 32 };

// The dialog's working state.
struct LINEOBJDLGSTR {
  DOCUMENTSTR* document;
  GXGENDIALOGSTR* items;
  int32_t checkedPreset;  // the preset button shown checked, -1 none
  int32_t focusedPreset;  // the preset button holding the focus, -1 none
};

// The dialog on a line object (type 4). On OK the line takes the pen
// width, the colour and the end points, its rectangle made again around
// them: 1. Cancelled or without the template: 0, the line as it was.
int32_t dlgLineObjectDialog(DOCUMENTSTR* document, VIEWSTR* view, OBJECTSTR* line);
LRESULT dlgLineObjectProc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam);
// Whether preset button n is drawn as chosen for a pen width (0 when
// indeterminate): the width lies within 1 of the preset's.
int32_t dlgLineWidthPresetChosen(int32_t n, int64_t width);
// The numbers of a text rewritten into display units of the document's
// measurement scale: each run of digits, with an optional point and more
// digits, becomes the whole number it gives divided by the scale (num /
// den), rounded half up. The text is read up to 80 units and written up
// to `size` units (at most 100).
void dlgRescaleNumberText(const char16_t* text, char16_t* out, int32_t size, int32_t num, int32_t den);
// The texts of the items whose controls lie from first to last rewritten
// so, when the document's scale is not 1:1.
void dlgRescaleNumberTexts(GXGENDIALOGSTR* items, int32_t count, const DOCUMENTSTR* document, int32_t first,
                           int32_t last);

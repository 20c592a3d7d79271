// The drop-shadow dialog (dialog data 2218): opacity, the second shadow
// value, direction, distance and colour of the shadows of the selected text
// frames, text effects and circular texts (and of such objects inside
// selected groups), and whether they cast one at all. Every change is
// applied to the selection while the dialog is open; Cancel takes all of
// it back, OK leaves it as one undo step.
#pragma once

#include <cstdint>

#include "gxwin/gxwin.h"
#include "win32/wintypes.h"

struct DOCUMENTSTR;
struct TEXTSTORESTR;
struct VIEWSTR;

enum : uint32_t { OBJ_SHADOW_DIALOG = 2218 };

// Items of the dialog: the four number fields, the colour list, the no
// shadow check box, the four sliders and the five labels.
enum : int32_t {
  SDI_OPACITY_FIELD = 0, SDI_VALUE_FIELD = 1, SDI_DISTANCE_FIELD = 2, SDI_ANGLE_FIELD = 3,
  SDI_COLOUR = 4, SDI_NO_SHADOW = 5,
  SDI_OPACITY_SLIDER = 6, SDI_VALUE_SLIDER = 7, SDI_DISTANCE_SLIDER = 8, SDI_ANGLE_SLIDER = 9,
  SDI_FIRST_LABEL = 10,
  SDI_COUNT = 15,
};
// Controls of the dialog.
enum : int32_t {
  SDC_OPACITY_SLIDER = 101, SDC_OPACITY_FIELD = 102, SDC_VALUE_SLIDER = 104, SDC_VALUE_FIELD = 105,
  SDC_DISTANCE_SLIDER = 107, SDC_DISTANCE_FIELD = 108, SDC_ANGLE_SLIDER = 110, SDC_ANGLE_FIELD = 111,
  SDC_COLOUR = 113, SDC_NO_SHADOW = 115,
};

// One slider with its number field: the value (-1 unset: slider at 0, the
// field empty, nothing applied), its range, the two controls, the slider's
// window (none while the dialog runs without windows) and the two items.
struct SHADOWSLIDERSTR {
  int32_t value;
  int32_t minimum, maximum;
  int32_t sliderId, fieldId;
  HWND window;
  int32_t sliderItem, fieldItem;
};
enum : int32_t { SHADOW_OPACITY = 0, SHADOW_VALUE = 1, SHADOW_DISTANCE = 2, SHADOW_ANGLE = 3, SHADOW_SLIDERS = 4 };

// The dialog's working state.
struct SHADOWDLGSTR {
  VIEWSTR* view;
  DOCUMENTSTR* document;
  GXGENDIALOGSTR* items;
  int32_t count;
  SHADOWSLIDERSTR sliders[SHADOW_SLIDERS];
  int32_t colour;    // document colour index, -1 unset
  int32_t noShadow;  // the no shadow box
};

// Runs the dialog on the view's selection: 1 when closed with OK, else 0
// (cancelled, or the dialog data or the undo record could not be had:
// then nothing changed). The text store is the view's current one; the
// dialog works on the selected objects.
int32_t objShadowDialog(TEXTSTORESTR* store, VIEWSTR* view);
// Builds an attribute set from the dialog's values and applies it to the
// selection without an undo record of its own; 1 when a set was applied, 0
// when no value is set.
int32_t objShadowApply(HWND dialog, SHADOWDLGSTR* state);
// The dialog's procedure.
LRESULT objShadowDialogProc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam);

// A shadow offset as distance and direction: the distance rounded half up,
// the angle in degrees of (dx, -dy), 0 <= angle < 360, rounded half up.
void shadowOffsetsToPolar(int32_t dx, int32_t dy, int32_t* distance, int32_t* angle);
// And back: dx = distance cos(angle), dy = -distance sin(angle), each
// rounded half up.
void shadowPolarToOffsets(int32_t distance, int32_t angle, int32_t* dx, int32_t* dy);

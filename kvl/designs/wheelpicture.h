// The design picture dialog (1218): the picture bound to an adaptive
// design's "WheelPicture" field gets another file, shows another square
// part of itself, zooms, changes its transparency or goes back to the
// program's default picture; every change shows at once, Cancel puts the
// picture back.
#pragma once

#include <cstdint>

#include "gxwin/gxwin.h"
#include "gxwin/picture.h"

struct DOCUMENTSTR;
struct LAYOUTSETSTR;
struct PICTURESTR;
struct VIEWSTR;

// The dialog's working record.
struct MFWHEELDLGSTR {
  HWND owner = nullptr;
  PICTURESTR* picture = nullptr;
  VIEWSTR* view = nullptr;
  DOCUMENTSTR* document = nullptr;
  LAYOUTSETSTR* set = nullptr;
  int32_t transparency = 0;  // as the dialog found it
  GXPICSTR kept{};           // the picture record as the dialog found it
  int32_t zoomMinimum = 0;
  int32_t zoomPosition = 0;
  int32_t landscape = 0;  // the picture is wider than high
  int32_t stepDirection = 1;
};

// Items of dialog 1218 (its controls in brackets).
enum : int32_t {
  MF_WHEEL_TRANSPARENCY,  // (108) trackbar 0-255
  MF_WHEEL_ZOOM,          // (112) trackbar zoom minimum-9000
  MF_WHEEL_LAYER,         // (113) check box: drawn in the upper second-layer pass
  MF_WHEEL_DOWN,          // (104)
  MF_WHEEL_RIGHT,         // (105)
  MF_WHEEL_UP,            // (106)
  MF_WHEEL_LEFT,          // (107)
  MF_WHEEL_DEFAULT,       // (111) the default picture
  MF_WHEEL_BROWSE,        // (110) another file
  MF_WHEEL_ITEMS
};
// Item flags the dialog sets: disabled, and changed.
enum : uint32_t { MF_WHEEL_DISABLED = 0x00100000u };

// The picture object of the view's current design bound to the design's
// "WheelPicture" field, or null.
PICTURESTR* mfFindWheelPicture(LAYOUTSETSTR* set, DOCUMENTSTR* document, VIEWSTR* view);
// The dialog for the view's current design; 0.
int32_t mfDesignPictureDialog(HWND owner, LAYOUTSETSTR* set, DOCUMENTSTR* document, VIEWSTR* view);

// The nudge step along an axis whose two crop margins sum to `sum`: 1/15
// of the visible extent with Ctrl held and step direction 1, or with
// neither; 1/60 otherwise; never negative.
int32_t mfWheelNudgeStep(int32_t ctrl, int32_t stepDirection, int32_t sum);
// Moves the visible part by `step` for button 104 (down), 105 (right), 106
// (up) or 107 (left) on crop margins left, top, right, bottom.
void mfWheelNudge(int32_t crop[4], int32_t button, int32_t step);
// Recomputes the zoom minimum, position and landscape flag from the
// picture's size and margins.
void mfWheelZoomRange(MFWHEELDLGSTR* record);
// Takes a zoom trackbar position: the total margin along the longer axis,
// the shorter axis keeping the visible part square.
void mfWheelApplyZoom(MFWHEELDLGSTR* record, int32_t position);
// The largest square at the top-left corner of a picture of that size, as
// crop margins.
void mfWheelSquareCrop(int32_t width, int32_t height, int32_t crop[4]);
// Enables or disables the buttons and trackbars from the picture's state
// and repaints it; 1 when an item's state changed.
int32_t mfWheelUpdateControls(HWND dialog, GXGENDIALOGSTR* items, MFWHEELDLGSTR* record);
// Lets the user choose another picture file; 1 when a new picture loaded.
int32_t mfWheelBrowsePicture(GXGENDIALOGSTR* items, HWND dialog, PICTURESTR* picture, MFWHEELDLGSTR* record);
// Dialog 1218's procedure.
LRESULT mfWheelPictureProc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam);

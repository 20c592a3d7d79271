// The picture properties dialog, the picture change and the missing-picture
// prompt. The canvas reaches them through its picture dialog hooks
// (canvas/picturecreate.h), which dlgInstallDocServices fills.
#pragma once

#include <cstdint>

#include "gxwin/gxwin.h"

struct DOCUMENTSTR;
struct GXPICSTR;
struct OBJECTSTR;
struct VIEWSTR;

// Dialogs and strings of this file.
enum : uint32_t {
  DLG_PICTURE_PROPERTIES = 2013,
  DLG_PICTURE_OPTIONS = 2039,
  DLG_MISSING_PICTURE = 2041,
  DLG_STR_MISSING_PICTURE = 2124,  // "The picture file '%s'"
  DLG_STR_OFF_DESIGN = 2598,
  DLG_STR_PICTURE_MARGINS = 2218,  // "Invalid picture margins"
  DLG_STR_CROP_WIDTH = 2237,       // left and right crop above 99 %
  DLG_STR_CROP_HEIGHT = 2238,      // top and bottom crop above 99 %
};

// Items of the picture properties dialog. Sizes are design units
// (1/1200 inch); positions are shown from the design's origin.
enum : int32_t {
  PPI_X = 0,
  PPI_Y = 1,
  PPI_SCALE_X = 2,  // percent of the natural size
  PPI_SCALE_Y = 3,
  PPI_WIDTH = 4,    // the displayed picture before rotation
  PPI_HEIGHT = 5,
  PPI_KEEP_PROPORTIONS = 6,
  PPI_EMBED = 7,    // saved with the document
  PPI_MARGIN_LEFT = 8,
  PPI_MARGIN_RIGHT = 9,
  PPI_MARGIN_TOP = 10,
  PPI_MARGIN_BOTTOM = 11,
  PPI_COLOUR1 = 12,  // document colour indexes
  PPI_COLOUR2 = 13,
  PPI_WRAP = 14,
  PPI_ROTATION = 15,  // tenths of a degree
  PPI_WRAP_LABEL_A = 21,  // go with the position: off for inline pictures and group members
  PPI_WRAP_LABEL_B = 22,
  PPI_WRAP_LABEL_C = 23,
  PPI_OPTION = 24,
  PPI_ALLOW_LEFT = 25,  // room kept for the frame's lines
  PPI_ALLOW_RIGHT = 26,
  PPI_ALLOW_TOP = 27,
  PPI_ALLOW_BOTTOM = 28,
  PPI_CROP_LEFT = 29,  // hundredths of a percent
  PPI_CROP_RIGHT = 30,
  PPI_CROP_TOP = 31,
  PPI_CROP_BOTTOM = 32,
  PPI_TRANSPARENT = 33,  // a transparent colour
  PPI_RED = 34,
  PPI_GREEN = 35,
  PPI_BLUE = 36,
  PPI_RGB_LABEL_A = 37,
  PPI_RGB_LABEL_B = 38,
  PPI_RGB_LABEL_C = 39,
  PPI_RECOLOUR = 40,  // picture flag 0x8
  PPI_COLOUR1_LABEL = 41,
  PPI_COLOUR2_LABEL = 42,
  PPI_MIRROR_X = 43,
  PPI_MIRROR_Y = 44,
  PPI_TENTHS = 45,  // the picture's value, shown in tenths
  PPI_TENTHS_LABEL = 46,
  PPI_CHOICE = 48,  // remembered while the program runs
  PPI_COUNT = 49,
};
// Buttons and the controls whose notifications the dialog acts on.
enum : int32_t {
  PPC_SCALE_X = 12,
  PPC_SCALE_Y = 13,
  PPC_WIDTH = 14,
  PPC_HEIGHT = 15,
  PPC_KEEP_PROPORTIONS = 16,
  PPC_EMBED = 17,
  PPC_ROTATION = 26,
  PPC_BORDER = 27,
  PPC_OPTIONS = 30,
  PPC_CHANGE = 31,
  PPC_CROP_LEFT = 40,
  PPC_CROP_BOTTOM = 43,
  PPC_TRANSPARENT = 45,
  PPC_RECOLOUR = 52,
};
// Items of the picture options dialog: the picture's two option bytes.
enum : int32_t { POI_FIRST = 0, POI_SECOND = 1, POI_COUNT = 2 };
// Items of the missing-picture prompt; its buttons 10 go on, 11 go on and
// ask no more, 12 choose another file, 13 cancel the reading.
enum : int32_t { MPI_TEXT = 4, MPI_COUNT = 5 };
enum : int32_t { MPC_SKIP = 10, MPC_SKIP_ALL = 11, MPC_BROWSE = 12, MPC_CANCEL = 13 };

// Picture arithmetic (all products rounded half away from zero):
// the pixels left of an axis by the crops of its two edges
// (pixels * (10000 - a - b) / 10000, each crop taken within 0 and 9900),
// the size in design units that a percentage of them shows at a
// resolution, and the percentage a size shows. 0 without pixels or
// resolution.
int32_t dlgCroppedPixelsOf(int32_t pixels, int32_t cropA, int32_t cropB);
int32_t dlgSizeFromScale(int32_t pixels, int32_t resolution, int32_t cropA, int32_t cropB, int32_t percent);
int32_t dlgScaleFromSize(int32_t pixels, int32_t resolution, int32_t cropA, int32_t cropB, int32_t size);
// The reference point of a width x height rectangle turned from one angle
// to another (hundredths of a degree) so that its centre stays.
POINT dlgRotatedCorner(POINT point, int32_t width, int32_t height, int32_t oldAngle, int32_t newAngle);
// The rotation (hundredths) rounded to the nearest quarter turn.
int32_t dlgQuarterTurn(int32_t rotation);
// The picture format of a file: 1 PNG, 2 JPEG, -1 neither or unreadable.
// The file is opened without waiting and must be a regular file.
int32_t dlgPictureFormatOf(const char16_t* path);

// Which items of the dialog may be used, from the picture's format (1 PNG)
// and the recolour and transparent-colour checks; the items whose state
// changes are marked changed.
void dlgPicturePropsEnable(GXGENDIALOGSTR* items, int32_t format);

// The properties dialog of a picture object: 1 when confirmed and applied.
// A picture whose record is flagged to be chosen again (flags 0x20 or
// 0x200) runs the picture change instead; a merge picture showing the
// placeholder for want of a record's file opens the dialog as any other.
int32_t dlgPicturePropertiesDialog(DOCUMENTSTR* document, VIEWSTR* view, OBJECTSTR* picture);
// Another file or a merge field for a picture object: 1 when one was
// chosen (and the picture loaded and refitted), 0 otherwise.
int32_t dlgChangePicture(VIEWSTR* view, OBJECTSTR* picture, GXPICSTR* record);
// The prompt for a picture file that cannot be found while a document is
// read: 0 cancel the reading, 1 go on without it, 2 go on and ask no more,
// 3 another file was chosen (now the record's name).
int32_t dlgMissingPictureDialog(HWND owner, DOCUMENTSTR* document, GXPICSTR* picture);

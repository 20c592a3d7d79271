// Printer calibration: for every printer and paper size used, an offset
// and a scale correction in each direction, a paper bin and feed options,
// kept as a list in the settings section "Calibrate". One entry, the
// current calibration, is loaded for the printer and paper at hand; every
// printed sheet is moved and scaled by it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "printing/printjob.h"

// One calibration entry, fields in their stored order.
struct CALIBRATIONSTR {
  char16_t printer[32];  // the printer's name, at most 31 characters
  int32_t paperWidth;    // 1/1200 inch, 10,200 when not stored
  int32_t paperHeight;   // 1/1200 inch, 13,200 when not stored
  int32_t vOffset;       // 1/40 inch, portrait sense
  int32_t hOffset;       // 1/40 inch, portrait sense
  int32_t vScale;        // parts per 2,000, portrait sense
  int32_t hScale;        // parts per 2,000, portrait sense
  uint8_t paperBin;      // 255: the printer's default bin
  uint8_t feed;          // bits 0-1 the feed choice, bit 2 the check box
  int32_t version;       // 1; 0 an older entry whose offsets and scales count half
};

enum : int32_t {
  PRN_CAL_DEFAULT_COUNT = 6,
  PRN_CAL_DEFAULT_WIDTH = 10200,
  PRN_CAL_DEFAULT_HEIGHT = 13200,
  PRN_CAL_TEXT_CHARS = 255,  // the most characters of a stored entry read
};

// The current calibration (all zero until one is loaded).
CALIBRATIONSTR* prnCurrentCalibration();
// Reads one stored entry text; fields without digits take their defaults
// and an older entry (version 0) is brought to version 1.
CALIBRATIONSTR prnParseCalibration(const char16_t* text);
// The stored text of an entry ("\"name\",v,h,vs,hs,bin,feed,w,h,version").
std::u16string prnFormatCalibration(const CALIBRATIONSTR& entry);
// The stored list without empty names and without repeats (the same name,
// case ignored, and paper size as an earlier entry).
std::vector<CALIBRATIONSTR> prnReadCalibrations();
// Writes the whole list back: its count and one entry a key, from 1.
void prnWriteCalibrations(const std::vector<CALIBRATIONSTR>& list);
// Makes the entry of the current printer and paper size current, moving it
// to the front of the stored list (a new one made when there is none). 0
// when the current printer's name cannot be had (nothing changes then).
int32_t prnChooseCalibration(int32_t paperWidth, int32_t paperHeight);
// Writes the current calibration as the list's first entry, the count
// untouched.
int32_t prnStoreCalibration();

// Makes the calibration of the current printer and the job stock's paper
// size the current calibration. 1 when an entry was loaded.
int32_t prnLoadJobCalibration(LAYOUTSETSTR* set, PRINTSETSTR* settings);
// The same for the paper of a block's stock (its layout's sheet).
int32_t prnLoadBlockCalibration(LAYOUTSETSTR* set, int32_t layout, int32_t block);
// Moves a drawing origin (1/1200 inch) by the current calibration for a
// page of the size and orientation given. 1 when the point was moved.
int32_t prnCalibrationOrigin(POINT* point, int32_t landscape, SIZE page);
// Scales a label position (1/1200 inch) by the current calibration. 1 when
// the point was scaled.
int32_t prnApplyCalibrationScale(POINT* point, int32_t landscape);
// A label's place on a sheet being printed, scaled by the current
// calibration when the job's sheet takes it (PRINTJOBSTR::calibratedSheet):
// the label keeps its size and moves to its scaled top-left corner. 1 when
// the label was moved.
int32_t prnCalibrateLabelRect(PRINTJOBSTR* job, RECT* label);
// The paper bin and feed options of the current calibration (bin 255: the
// printer's default; feed bits 0-1 the feed choice, bit 2 the dialog's
// check box). 1 when a calibration is current.
int32_t prnCalibrationFeed(int32_t* bin, int32_t* feed);

// The feed correction of a sheet (1/1200 inch): the printer's feed offset
// in millimetres placed as the paper bin says. With a calibration bin the
// calibration's feed choice decides (1 centre, 2 edge, others none);
// otherwise, on a printer, the window library's placement code of the bin
// (2 and 6 centre, 3 and 7 edge, 0, 1, 4 and 5 none). Centre gives half
// the offset, edge all of it, none 0; *apply is 0 when the placement code
// is unknown (above 7) and the position is left uncorrected.
int32_t prnFeedCorrection(int32_t feedOffsetMm, int32_t calibrationBin, int32_t calibrationFeed, int32_t printer,
                          int32_t placement, int32_t* apply);

// The Calibrate Printer dialog (data 1025).
enum : uint32_t { PRN_CALIBRATE_DIALOG = 1025 };
enum : int32_t {
  PRN_CAL_H_OFFSET = 0,  // -40..40, 1/40 inch
  PRN_CAL_V_OFFSET = 1,
  PRN_CAL_H_SCALE = 2,  // -1,000..1,000, parts per 2,000
  PRN_CAL_V_SCALE = 3,
  PRN_CAL_FEED = 4,      // the feed choice plus 1 (1-4)
  PRN_CAL_FEED_BOX = 5,  // bit 2 of the feed options
  PRN_CAL_BINS = 8,      // control 22: the paper bins (entry 0 the printer's default)
  PRN_CAL_PRINTERS = 9,  // control 10: the printers
  PRN_CAL_ITEMS = 10,
  PRN_CAL_FEED_TIPS = 10,  // control 26: the link to the paper-feed tips (a later item)
  PRN_CAL_PICTURES = 11,   // 11-13, controls 23-25: the pictures 1203-1205 (owner-drawn)
};
// The dialog's pictures: the horizontal offset, the vertical offset and
// the scale corrections, drawn at 32 x 32 pixels.
enum : uint32_t { PRN_CAL_PICTURE_FIRST = 1203, PRN_CAL_PICTURE_COUNT = 3 };
enum : int32_t { PRN_CAL_PICTURE_CONTROL = 23, PRN_CAL_PICTURE_SIZE = 32 };
enum : int32_t { PRN_CAL_SETUP_BUTTON = 19, PRN_CAL_PRINT_BUTTON = 20 };
// The dialog for a block of a layout; 1 when a calibration was saved, 0
// when cancelled.
int32_t prnCalibrateDialog(HWND owner, LAYOUTSETSTR* set, int32_t layout, int32_t block);

// What a calibration sheet prints: the stock's sheet and parts, the title,
// whether the calibration marks (rulers, cross, instructions) are drawn.
struct PRNCALSHEETSTR {
  int32_t landscape;  // filled in
  SIZE page;          // filled in
  const SHEETLAYOUTSTR* sheet;
  const LABELPARTSTR* items;
  int32_t itemStride;  // bytes from one part's geometry to the next
  char16_t title[257];
  int32_t marks;
};
// Prints one calibration sheet on the current printer: 1 when printed.
int32_t prnPrintCalibrationSheet(PRNCALSHEETSTR* sheet);
// The custom stock editor's test print: the sheet's outlines alone.
int32_t prnPrintTestSheet(const SHEETLAYOUTSTR* sheet, const LABELPARTSTR* items, int32_t stride,
                          const char16_t* title);

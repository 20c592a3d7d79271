// Printer calibration as the print job uses it: the current calibration
// (one entry for the printer and paper at hand) made current when a job
// opens, and the offsets and scale corrections it gives every sheet.
#pragma once

#include <cstdint>

#include "printing/printjob.h"

// Makes the calibration of the current printer and the job stock's paper
// size the current calibration. 1 when an entry was loaded.
int32_t prnLoadJobCalibration(LAYOUTSETSTR* set, PRINTSETSTR* settings);
// Moves a drawing origin (1/1200 inch) by the current calibration for a
// page of the size and orientation given. 1 when the point was moved.
int32_t prnCalibrationOrigin(POINT* point, int32_t landscape, SIZE page);
// Scales a label position (1/1200 inch) by the current calibration. 1 when
// the point was scaled.
int32_t prnApplyCalibrationScale(POINT* point, int32_t landscape);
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

// The Calibrate Printer dialog for a block of a layout; 1 when a
// calibration was saved, 0 when cancelled.
int32_t prnCalibrateDialog(HWND owner, LAYOUTSETSTR* set, int32_t layout, int32_t block);

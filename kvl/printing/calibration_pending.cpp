// Stand-ins for the printer calibration until its dialog and settings are
// built: no calibration is ever current, so nothing moves or scales a
// sheet and no calibration bin is chosen.
#include "printing/calibration.h"

int32_t prnLoadJobCalibration(LAYOUTSETSTR*, PRINTSETSTR*) { return 0; }
int32_t prnCalibrationOrigin(POINT*, int32_t, SIZE) { return 0; }
int32_t prnApplyCalibrationScale(POINT*, int32_t) { return 0; }
int32_t prnCalibrationFeed(int32_t* bin, int32_t* feed) {
  if (bin) *bin = 0;
  if (feed) *feed = 0;
  return 0;
}
int32_t prnCalibrateDialog(HWND, LAYOUTSETSTR*, int32_t, int32_t) { return 0; }

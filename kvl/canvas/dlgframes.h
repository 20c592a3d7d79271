// Selection frames of owner-drawn dialog controls, shared by the dialogs
// of the canvas and of the format dialogs.
#pragma once

#include <cstdint>

#include "gxwin/gxwin.h"

// Invalidates the selection frames of n controls with consecutive ids from
// `first` in a dialog (the null handle: the running modal one): the four
// 2-pixel strips along the top, bottom, left and right edges of each
// control's rectangle, so that a frame is redrawn without its content.
// Answers the number of controls found.
int32_t dlgInvalidateItemFrames(HWND dialog, int32_t first, int32_t n);

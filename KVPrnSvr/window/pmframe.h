// The print manager's window on the desktop: the job list and the job
// button as pmPaintWindow draws them, in a top-level window of the window
// library. It starts hidden; closing or minimising it only hides it again.
// Its message loop is the print manager's main loop on a display.
#pragma once

#include <functional>

#include "core/pmqueue.h"
#include "gxwin/gxwin.h"

namespace pm {

struct PMFRAMEHOST {
  // The queue (null before the first call that needs it).
  std::function<CKVPrintManager*()> manager;
  // The user closed or minimised the window: it is hidden now.
  std::function<void()> hidden;
  // The print manager's own work, run every `tickMs` from the loop: false
  // ends the loop.
  std::function<bool()> tick;
  uint32_t tickMs = 25;
};

// Creates the hidden window. False when it cannot be made.
bool pmCreateFrame(PMFRAMEHOST host);
// The window restored and brought to the front.
void pmShowFrame();
bool pmFrameShown();
// The queue changed: the window is drawn again (sized to the list).
void pmFrameChanged();
// Runs the loop until the tick ends it; the window goes with it.
void pmRunMessageLoop();
// "Do you wish to delete this job from the list", asked over the window
// (Yes or No, the default Yes); true for Yes.
bool pmAskDelete();
// The window itself (0 before pmCreateFrame).
HWND pmFrameWindow();

}  // namespace pm

// The document windows' side of a running print: the print pump that keeps
// the program answering (and hears Cancel) between labels and pages, the
// abort procedure the printer is opened with, and the preparation of a
// drawing context as a view draws on it.
#pragma once

#include <cstdint>

#include "doc/view.h"
#include "gxwin/gdi.h"

namespace win {
// One step of the print pump: with a print-pump hook set, the hook decides
// (it gets the argument; a non-zero answer stops printing at once, 0);
// otherwise the answer is 1 while the cancel flag stays clear, 0 once
// printing was cancelled (a new job clears the flag). Pending messages are
// dispatched (Cancel among them) unless the hook stopped printing.
int32_t PrintPump(int32_t reset);
// The abort procedure handed to the printer: the pump without a reset.
int32_t PrintAbortCallback();
// Prepares a drawing context for the view: window extent from the zoom,
// baseline text alignment (the background is transparent already).
void SetupViewDC(HDC dc, const VIEWSTR* view);
}  // namespace win

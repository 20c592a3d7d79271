// Scripted answers for dialogs that modules build of their own windows.
#pragma once

#include <cstdint>

#include "gxwin/gxwin.h"

// The scripted step queued for a dialog that a module builds of its own
// windows (not a template of items): its actions in order ("press 12",
// "set 3 1", "text 4 ...", "drag 1002 10 10 200 150": a mouse drag over the
// control in its client coordinates; "send 1002 1033 0 0": a message with
// its two parameters sent to the control) and its answer (1 OK, 0 Cancel, -1
// none given). 1 when a step was queued (and is taken); 0 when none was,
// and the dialog then takes its default, OK.
struct GXDLGSCRIPTACTION {
  char16_t verb[8];
  int32_t item;
  int64_t value;
  int32_t points[4];
  char16_t text[261];
};
GXAPI int32_t gxTakeWindowDialogStep(uint32_t id, GXDLGSCRIPTACTION* actions, int32_t capacity, int32_t* count,
                                     int32_t* answer);
// The same for a dialog that runs on without an answer (a progress dialog):
// only a step queued for this very id is taken (not one for any dialog),
// and none queued is no unscripted answer. 1 when a step was taken.
GXAPI int32_t gxTakeOwnDialogStep(uint32_t id, GXDLGSCRIPTACTION* actions, int32_t capacity, int32_t* count,
                                  int32_t* answer);

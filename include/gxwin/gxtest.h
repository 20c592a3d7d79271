// Test and headless-run API of the window library: the answer script, the
// trace and the pump (all ours).
#pragma once

#include "gxmemman/gxbase.h"

#include <string>
#include <vector>

#include "gxwin/gxwin.h"

// Adds a script step, one line in the GX_SCRIPT file syntax:
//   box 2629 -> 1          (message box whose text is string 2629; * = any)
//   dialog 2026: set 13 120; pick 11 1; ok
//   dialog 1055: text 0 /home/u/label.kvd; set 1 1; ok   (an item's text)
// Returns 0 for a line it cannot read.
GXAPI BOOL gxScriptAdd(const char* line);
// Reads steps from a file (blank lines and lines starting with '#' skipped).
GXAPI BOOL gxScriptLoadFile(const char* path);
GXAPI void gxScriptClear();
GXAPI size_t gxScriptPending();
// Unscripted boxes and dialogs answered with their default since the last
// clear (tests run strict by checking this stays 0).
GXAPI int32_t gxScriptUnscripted();

// Trace of slot calls, boxes and dialogs (see kvos/trace.h).
GXAPI void gxTraceCapture(bool on);
GXAPI std::vector<std::string> gxTraceLines();

// Runs everything pending on the calling thread, then one idle call.
GXAPI void gxPump();

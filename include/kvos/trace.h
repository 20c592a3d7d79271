// The trace: one line per event of the platform layers (slot calls, boxes,
// dialogs, stalls, unscripted answers). Switched on for a run with
// GX_TRACE=1 (lines go to standard error) or by tests (lines are kept and
// read back).
#pragma once

#include "kvos/api.h"

#include <string>
#include <vector>

namespace kvos {

// True when tracing is on (GX_TRACE=1 or captured).
KVOSAPI bool TraceOn();
// Writes one line (a trailing line end is not needed).
KVOSAPI void Trace(const std::string& line);

// Test API: keeps every traced line in memory from now on (also when
// GX_TRACE is not set), clearing what was kept.
KVOSAPI void TraceCapture(bool on);
KVOSAPI std::vector<std::string> TraceLines();
KVOSAPI void TraceClear();

}  // namespace kvos

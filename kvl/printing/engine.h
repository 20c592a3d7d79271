// Print-engine output: each page drawn into a bitmap at the engine's
// resolution, saved as an image file and queued; at the end of the job
// every queued page is handed to the engine, copy by copy.
#pragma once

#include <cstdint>

#include "printing/printjob.h"

// Loads the engine module `name` (a plain module name: letters, digits,
// "_" and "-") from the program folder and makes its engine (one
// reference). Null when the name is not plain, the module is missing or it
// makes no engine.
KorvalineBitmapPrintEngine* prnLoadEngine(const char* name);
// Releases the settings' engine and clears it and the add-on name.
void prnReleaseEngine(PRINTSETSTR* settings);
// Hands the custom parameter XML of the job stock to the engine.
void prnApplyCustomParams(PRINTJOBSTR* job);

int32_t prnStartEnginePage(PRINTJOBSTR* job);
int32_t prnEndEnginePage(PRINTJOBSTR* job);
// Runs (run != 0) or discards the queued pages; their image files are
// deleted either way. The result of the last engine call (1 when the queue
// was empty or discarded).
int32_t prnRunEngineItems(PRINTJOBSTR* job, int32_t run);
// Pages queued now.
int32_t prnEngineQueueLength();

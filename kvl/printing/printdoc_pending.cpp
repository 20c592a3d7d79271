// Stand-ins for printing services not built yet: no printer dialog counts
// itself, no print manager or add-on exists and no engine is cached.
#include "printing/printing.h"


namespace {
int32_t g_openPrinterDialogs = 0;
}  // namespace

// The count is kept; no printer dialog exists yet to change it.
void prnSetOpenPrinterDialogs(int32_t count) { g_openPrinterDialogs = count < 0 ? 0 : count; }
int32_t prnOpenPrinterDialogs() { return g_openPrinterDialogs; }
// There is no print manager yet: no job is served.
int32_t prnServePrintManagerJobs(const char16_t*) { return 0; }
// No print add-on can be loaded yet: nothing is detected.
void prnDetectDefaultAddOn() {}
// No engine is ever cached yet: the cache is empty and stays so.
void prnReleaseEngineCache() {}

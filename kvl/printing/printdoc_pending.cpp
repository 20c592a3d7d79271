// Stand-ins until printing exists: nothing is printed, so no print job can
// be running, and the measuring context stays the one without a printer.
#include "printing/printing.h"

int32_t prnPrintDocument(VIEWSTR*, const PRINTREQSTR*, void*) { return 0; }
int32_t prnQueryCloseWhilePrinting(int32_t) { return 1; }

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

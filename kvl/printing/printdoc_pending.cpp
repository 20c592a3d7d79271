// Stand-ins until printing exists: nothing is printed, so no print job can
// be running, and the measuring context stays the one without a printer.
#include "printing/printing.h"

int32_t prnPrintDocument(VIEWSTR*, const PRINTREQSTR*, void*) { return 0; }
int32_t prnQueryCloseWhilePrinting(int32_t) { return 1; }
void prnResetInfoContext(const char16_t*) {}

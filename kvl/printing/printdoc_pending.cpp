// Stand-ins until printing exists: nothing is printed.
#include "printing/printing.h"

int32_t prnPrintDocument(VIEWSTR*, const PRINTREQSTR*, void*) { return 0; }

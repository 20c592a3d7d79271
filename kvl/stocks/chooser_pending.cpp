// Stand-ins until the stock chooser exists: it has no lists and fills no
// request.
#include "stocks/chooser.h"

int32_t stkChooserPrepare(STKCHOOSERSTATE*) { return 0; }
LRESULT stkChooserProc(HWND, uint32_t, WPARAM, LPARAM) { return 0; }
int32_t stkChooserResult(intptr_t, STKCHOOSERSTATE*, NEWDOCREQSTR*, int32_t*) { return -1; }
void stkChooserRelease(STKCHOOSERSTATE*) {}

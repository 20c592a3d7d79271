// Stand-ins for the field dialogs until the format and insert dialogs are
// built: a double click on a field selects it and opens nothing.
#include "doc/fieldservices.h"

int32_t dlgInsertField(DOCUMENTSTR*, VIEWSTR*, int32_t) { return 0; }
int32_t dlgSerialNumberForField(HWND, DOCUMENTSTR*, VIEWSTR*, const GXCHAR*) { return 0; }
int32_t dlgSerialNumbers(HWND, VIEWSTR*, int32_t) { return -1; }

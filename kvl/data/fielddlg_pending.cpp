// Stand-ins for the field and symbol dialogs until the format and insert
// dialogs are built: a double click on a field selects it and opens
// nothing; no dialog opens, so none has a choice to hand over.
#include "doc/fieldservices.h"

int32_t dlgInsertField(DOCUMENTSTR*, VIEWSTR*, int32_t) { return 0; }
int32_t dlgSerialNumberForField(HWND, DOCUMENTSTR*, VIEWSTR*, const GXCHAR*) { return 0; }
int32_t dlgSerialNumbers(HWND, VIEWSTR*, int32_t) { return -1; }
int32_t dlgSerialNumberDialog(HWND, DOCUMENTSTR*, VIEWSTR*, int32_t) { return 0; }
int32_t dlgTextEffectWizard(VIEWSTR*) { return 0; }
int32_t dlgApplyInsertField(VIEWSTR*, LPARAM) { return 0; }
int32_t dlgInsertSymbol(VIEWSTR*, HWND) { return 0; }
int32_t dlgInsertSymbolChar(VIEWSTR*, LPARAM) { return 0; }

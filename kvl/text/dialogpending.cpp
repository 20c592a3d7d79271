// The format dialogs the cell dialog of tables opens, until the format and
// insert dialogs land: each answers cancelled and leaves its record as it
// was, so the cell dialog keeps the borders it collected.
#include "doc/services.h"

int32_t dlgCellBorders(HWND, DOCUMENTSTR*, CELLBORDERSTR*) { return 0; }
int32_t dlgShades(DOCUMENTSTR*, HWND, uint32_t, SHADESTR*, int32_t, int32_t) { return 0; }
int32_t dlgLines(HWND, DOCUMENTSTR*, BORDERLINESTR*, int32_t) { return 0; }

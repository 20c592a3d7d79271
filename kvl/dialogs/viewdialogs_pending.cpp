// Stand-ins until the Lines and Borders dialogs on objects and the
// transparency dialog are built (docs/placeholders.md): no dialog
// opens; 0, as cancelled.
#include "dialogs/viewdialogs.h"

int32_t dlgLinesCommand(VIEWSTR*) { return 0; }
int32_t dlgTransparencyCommand(VIEWSTR*, int32_t) { return 0; }
int32_t dlgBordersCommand(VIEWSTR*) { return 0; }

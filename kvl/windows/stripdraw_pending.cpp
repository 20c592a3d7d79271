// The control strips and the board colour brushes are not built yet
// (docs/placeholders.md): no strip item is drawn here (the strip draws it
// as its default does) and no board brush is made.
#include "windows/stripdraw.h"

int32_t winStripDrawItem(HWND, const DRAWITEMSTRUCT*) { return 0; }

void winCreateBoardBrushes() {}

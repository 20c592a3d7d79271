// The control strips are not built yet (docs/placeholders.md): no strip
// item is drawn here (the strip draws it as its default does).
#include "windows/stripdraw.h"

int32_t winStripDrawItem(HWND, const DRAWITEMSTRUCT*) { return 0; }

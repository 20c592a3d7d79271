// Stand-ins until mail and the design count and safe margins dialogs are
// built (docs/placeholders.md): nothing is sent and no dialog opens; each
// answers 0.
#include "windows/designwin_pending.h"

int32_t winMailDocument(LAYOUTSETSTR*, DOCUMENTSTR*, VIEWSTR*) { return 0; }
int32_t winAddDeleteDesignDialog(HWND, VIEWSTR*, LAYOUTSETSTR*, int32_t) { return 0; }
int32_t winSafeMarginsDialog(HWND, DOCUMENTSTR*, VIEWSTR*) { return 0; }

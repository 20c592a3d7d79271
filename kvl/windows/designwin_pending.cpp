// Stand-ins until mail, the design count and safe margins dialogs and the
// background size and position mode are built (docs/placeholders.md):
// nothing is sent, no dialog opens, the mode does not switch and no file
// becomes a background; each answers 0.
#include "windows/designwin_pending.h"

int32_t winMailDocument(LAYOUTSETSTR*, DOCUMENTSTR*, VIEWSTR*) { return 0; }
int32_t winAddDeleteDesignDialog(HWND, VIEWSTR*, LAYOUTSETSTR*, int32_t) { return 0; }
int32_t winSafeMarginsDialog(HWND, DOCUMENTSTR*, VIEWSTR*) { return 0; }
int32_t winToggleBackgroundMode(HWND, VIEWSTR*, LAYOUTSETSTR*) { return 0; }
int32_t winApplyBackgroundFile(VIEWSTR*, const char16_t*, int32_t) { return 0; }

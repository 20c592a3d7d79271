// Stand-ins until the story-wide selection and the find and replace
// dialogs are built (docs/placeholders.md): nothing is selected or
// searched (no search made yet); 0.
#include "text/viewcmds.h"

int32_t txtSelectAllText(TEXTSTORESTR*, VIEWSTR*) { return 0; }
int32_t txtFindDialogCommand(VIEWSTR*, int32_t, int32_t) { return 0; }
int32_t txtFindNextCommand(VIEWSTR*) { return 0; }
int32_t txtLastFindMode() { return 0; }

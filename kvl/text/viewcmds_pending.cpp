// Stand-ins until the story-wide selection, the find and replace dialogs
// and the caret's sentence steps are built (docs/placeholders.md): nothing
// is selected, searched or moved; 0.
#include "text/viewcmds.h"

int32_t txtSelectAllText(TEXTSTORESTR*, VIEWSTR*) { return 0; }
int32_t txtFindDialogCommand(VIEWSTR*, int32_t, int32_t) { return 0; }
int32_t txtFindNextCommand(VIEWSTR*) { return 0; }
int32_t txtSentenceForward(VIEWSTR*, int32_t) { return 0; }
int32_t txtSentenceBackward(VIEWSTR*, int32_t) { return 0; }

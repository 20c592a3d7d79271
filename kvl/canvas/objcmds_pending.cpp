// Stand-in until pictures inside text are built (docs/placeholders.md):
// nothing is inserted; 0.
#include "canvas/objcmds.h"

int32_t objInsertPictureInText(VIEWSTR*, const char16_t*) { return 0; }

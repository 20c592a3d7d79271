// Stand-ins until OLE objects and pictures inside text are built
// (docs/placeholders.md): nothing is pasted or inserted; 0.
#include "canvas/objcmds.h"

int32_t objPasteSpecialCommand(VIEWSTR*) { return 0; }
int32_t objInsertPictureInText(VIEWSTR*, const char16_t*) { return 0; }
int32_t objInsertOleInText(VIEWSTR*, const void*) { return 0; }

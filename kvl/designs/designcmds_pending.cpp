// Stand-ins for the design, background and clip-art commands whose dialogs
// and libraries are not built yet (docs/placeholders.md): each does
// nothing and answers 0, as a cancelled dialog does.
#include "designs/designcmds.h"

int32_t mfDesignPictureDialog(HWND, LAYOUTSETSTR*, DOCUMENTSTR*, VIEWSTR*) { return 0; }

int32_t artTwainAcquire(DOCUMENTSTR*, LAYOUTSETSTR*, int32_t, int32_t) { return 0; }

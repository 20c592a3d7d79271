// Rendering on demand waits for the designer's clipboard and the window
// library's system clipboard (docs/placeholders.md): nothing is ever
// announced, so nothing is rendered.
#include "text/cliprender.h"

int32_t txtRenderClipboardFormat(uint32_t, int32_t) { return 0; }
int32_t txtPastePictureFromClipboard(DOCUMENTSTR*, VIEWSTR*, int32_t) { return 0; }

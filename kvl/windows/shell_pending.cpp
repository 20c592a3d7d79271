// Stand-ins for the design shell until it is built. Each does the least the
// frame's start and end need: nothing is set up that a later call relies
// on, so nothing is pretended either (see docs/placeholders.md).
#include "windows/shell.h"

// No template preview window is ever created yet, so no class is needed.
int32_t winRegisterPreviewClass(HINSTANCE) { return 1; }
void winSetDocWindowOption(const char16_t*, int32_t) {}

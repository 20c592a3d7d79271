// Stand-ins for the design shell until it is built. Each does the least the
// frame's start and end need: nothing is set up that a later call relies
// on, so nothing is pretended either (see docs/placeholders.md).
#include "windows/shell.h"

void winSetDocWindowOption(const char16_t*, int32_t) {}

// Services of subsystems that are not built yet, with the least behaviour
// their callers here need. Each moves to its owner when that is built.
#include "printing/printing.h"

// Command-line printing is not available yet: nothing is printed.
int32_t prnCommandLinePrintCallback(HINSTANCE, HINSTANCE, int32_t, char16_t**) { return 0; }

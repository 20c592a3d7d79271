// Frame services of the window library: messages to every document-side
// window and whether a web browser can be started.
#pragma once

#include <cstdint>

#include "gxwin/gxwin.h"

// Sends the message to every window below the MDI client whose class the
// running application counts as a document class (its record's class
// test); the number of windows it was sent to.
GXAPI int32_t mnSendToAll(uint32_t message, WPARAM wParam, LPARAM lParam);
// 1 when a program that opens web addresses in the user's browser
// ("xdg-open") is found on the search path. The path is searched again
// when it changed or the program found is gone, so a program installed
// later on an unchanged path is not seen until the next start.
GXAPI int32_t gxIsBrowserAvailable();

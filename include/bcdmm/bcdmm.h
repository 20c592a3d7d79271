// The media manager as the designer starts and stops it.
#pragma once

#include <cstdint>

// Loads the media manager from the program folder and binds its functions;
// 0 leaves the media features off (not an error for the caller).
int32_t bcdmmInit();
// Shuts the media manager down and unloads it.
void bcdmmShutdown();

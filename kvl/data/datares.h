// The designer's resource module, where the playlist and merge code finds
// its string lists by id.
#pragma once

#include "win32/wintypes.h"

HINSTANCE dataResourceModule();

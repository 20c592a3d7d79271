// The document windows' error box: a message box with the text of a string
// id and the title string 2257 "Error".
#pragma once

#include <cstdint>

#include "win32/wintypes.h"

void winErrorBox(HWND owner, uint32_t stringId);

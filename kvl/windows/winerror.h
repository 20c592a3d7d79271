// The document windows' error box: a message box with the text of a string
// id and the title string 2257 "Error".
#pragma once

#include <cstdint>

#include "win32/wintypes.h"

// The box's answer; 0 without a box when the string is missing.
int32_t winErrorBox(HWND owner, uint32_t stringId);

// Fills the store's message and question hooks (store/docui.h) with the
// document windows' error box and the missing-picture question. Called at
// the start of the program, before any document is read.
void winInstallStoreUi();

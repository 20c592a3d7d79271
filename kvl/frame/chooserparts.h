// The new-document chooser's parts: the per-part template settings of the
// current entry's stock, read when the entry changes and saved after OK
// (STKCHOOSERPARTSPROC of stocks/chooser.h).
#pragma once

#include <cstdint>

struct STKCHOOSERSTATE;

void appChooserParts(STKCHOOSERSTATE* state, int32_t command);

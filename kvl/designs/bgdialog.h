// The background properties dialog: its placement buttons (1 as the
// layout says, 2 inset, 3 tiled, 4 centred, 5 covering) and the side's
// placement modes they stand for.
#pragma once

#include <cstdint>

int32_t mfDialogPlacementValue(int32_t mode);
int32_t mfDialogPlacementMode(int32_t value);

// Where the two modeless insert dialogs (Insert Symbol, slot 0; Insert
// Field, slot 1) show: each keeps its left and top edge for the program's
// run, none at first. Without a kept place a dialog is centred across the
// frame window with its bottom 10 pixels above the frame's bottom.
#pragma once

#include <cstdint>

#include "gxwin/gxwin.h"

enum : int32_t { DLG_PLACE_SYMBOL = 0, DLG_PLACE_FIELD = 1 };

// shown 1: places the dialog as it shows; 0: keeps its place as it closes.
void dlgPlaceModeless(HWND dialog, int32_t slot, int32_t shown);
// The kept place of a slot (-1, -1 when none).
POINT dlgModelessPlace(int32_t slot);

// The object dialogs of the view commands: lines of the selected shapes,
// transparency of the selection, the address block.
#pragma once

#include <cstdint>

#include "gxwin/gxwin.h"

struct VIEWSTR;

// 1 on OK (the selection changed), 0 when cancelled.
int32_t dlgLinesCommand(VIEWSTR* view);
// page 0 the fill's transparency, 1 the line's.
int32_t dlgTransparencyCommand(VIEWSTR* view, int32_t page);
int32_t dlgAddressBlock(VIEWSTR* view, HWND owner);
// Borders (521) of the selected objects, or of new objects without a
// selection: 1 on OK, 0 when cancelled.
int32_t dlgBordersCommand(VIEWSTR* view);

// The design drawer the print pass uses (see printing/sheetprint.h).
#pragma once

#include <cstdint>

#include "gxwin/gdi.h"

struct PRINTJOBSTR;

namespace win {

// Draws design `design` of the block on label position `position` of the
// sheet being printed through the adaptive designs' drawing, wrapped in a
// design bitmap for a PDF export. 1 drawn or nothing to draw, 0 failed.
int32_t DrawPrintedDesign(PRINTJOBSTR* job, HDC dc, int32_t block, int32_t position, int32_t design, int32_t side);
// Makes it the print pass's drawer, and ResetViews what printing does for
// the open documents when the measuring context changes.
void InstallPrintDrawer();
// After a new measuring context: the design views' idle procedure is
// installed again, and every open document that keeps no context of its
// own measures on the new one and is formatted again (once, however many
// views it has).
void ResetViews(HDC measuring);

}  // namespace win

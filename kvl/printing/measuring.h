// The measuring context on which all text is measured, and the list of
// installed fonts built with it.
#pragma once

#include <cstdint>

#include "gxwin/gdi.h"

struct DOCFONTSTR;

// The process-wide measuring context: the device-less information context of
// 1200 units per inch (made at first use). Null when it cannot be made.
HDC prnMeasuringContext();
// The installed font list (built once with the measuring context): one
// entry per face with its kind in bits 0-2 of the flag byte and its
// character set in the kind byte, sorted by name without regard to case.
const DOCFONTSTR* prnInstalledFonts(int32_t* count);
// Drops the context and the list (the text engine's font cache is freed
// first); the next use builds them again, for instance after the installed
// fonts changed.
void prnResetMeasuringContext();

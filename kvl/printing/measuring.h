// The measuring context on which all text is measured, and the list of
// installed fonts built with it.
#pragma once

#include <cstdint>

#include "doc/services.h"
#include "gxwin/gdi.h"

struct DOCFONTSTR;

// prnMeasuringContext and prnInstalledFonts are declared with the model's
// services (doc/services.h): the text engine measures with them.
// Drops the context and the list (the text engine's font cache is freed
// first); the next use builds them again, for instance after the installed
// fonts changed.
void prnResetMeasuringContext();

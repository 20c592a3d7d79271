// Stand-in for the adaptive designs' background installation, until the
// backgrounds are built: nothing is installed.
#include "windows/designdefaults.h"

int32_t mfSetBackground(VIEWSTR*, LAYOUTSETSTR*, int32_t, const char16_t*) { return 0; }

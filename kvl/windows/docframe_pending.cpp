// Stand-ins for the document-window calls of the frame whose owners have not
// landed: document bundles. Nothing is opened.
#include "windows/docframe.h"

int32_t winProbeBundleFile(const char16_t*) { return -1; }
int32_t winOpenBundle(const char16_t*, const RECT*) { return 0; }

// Stand-ins for the document-window calls of the frame whose owners have not
// landed: document bundles and design image export. Nothing is opened or
// written.
#include "windows/docframe.h"

int32_t winProbeBundleFile(const char16_t*) { return -1; }
int32_t winOpenBundle(const char16_t*, const RECT*) { return 0; }
int32_t winExportDesignImage(VIEWSTR*, const PRINTREQSTR*) { return 0; }

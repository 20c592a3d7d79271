// Stand-ins until player imports exist: nothing is imported, and a new
// document's playlist step does nothing.
#include "data/plfile.h"

int32_t plImportPlaylist(HWND, PLIMPORTREQSTR*, int32_t) { return 2; }
int32_t plNewDocumentPlaylist(VIEWSTR*, LAYOUTSETSTR*, int32_t, int32_t) { return 0; }

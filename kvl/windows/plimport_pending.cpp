// Stand-ins until the player dialog and the disc import exist
// (docs/placeholders.md): nothing is imported.
#include "data/plfile.h"
#include "windows/plimport.h"

int32_t plImportFromPlayer(HWND, PLIMPORTREQSTR*, int32_t) { return PL_IMPORT_NONE; }
int32_t plImportFromCD(HWND, PLIMPORTREQSTR*) { return PL_IMPORT_NONE; }

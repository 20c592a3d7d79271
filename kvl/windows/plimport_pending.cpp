// Stand-in until the player dialog exists (docs/placeholders.md): nothing
// is imported.
#include "data/plfile.h"
#include "windows/plimport.h"

int32_t plImportFromPlayer(HWND, PLIMPORTREQSTR*, int32_t) { return PL_IMPORT_NONE; }

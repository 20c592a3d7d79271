// Stand-ins until playlist files and player imports exist: nothing is
// loaded or imported.
#include "data/plfile.h"

int32_t plLoadPlaylistFile(VIEWSTR*, const char16_t*) { return 0; }
int32_t plImportPlaylist(HWND, PLIMPORTREQSTR*, int32_t) { return 2; }

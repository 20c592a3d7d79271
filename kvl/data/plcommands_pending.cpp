// Stand-ins for the playlist commands of a design window until the
// playlist dialogs and the media manager's import exist
// (docs/placeholders.md): nothing is chosen or imported, 0.
#include "data/plcommands.h"

int32_t plChooseForDesign(VIEWSTR*, LAYOUTSETSTR*, int32_t, int32_t) { return 0; }
int32_t plImportIntoDesign(HWND, VIEWSTR*, int32_t) { return 0; }
int32_t plPlaylistDialogCommand(VIEWSTR*, LAYOUTSETSTR*) { return 0; }
int32_t plPlaylistManagerCommand(VIEWSTR*, LAYOUTSETSTR*) { return 0; }
int32_t plToggleDesignPlaylist(LAYOUTSETSTR*, DOCUMENTSTR*, VIEWSTR*) { return 0; }
int32_t plPlaylistOptionsDialog(LAYOUTSETSTR*, DOCUMENTSTR*, VIEWSTR*) { return 0; }
int32_t plTogglePlaylistOption(LAYOUTSETSTR*, DOCUMENTSTR*, VIEWSTR*, int32_t) { return 0; }

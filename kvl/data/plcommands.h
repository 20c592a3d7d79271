// The playlist commands of a design window: the design's playlist chosen,
// imported from a player, file, disc or burner, the playlist dialogs and
// the playlist options of the current design. 1 when something changed,
// 0 when cancelled or nothing was done.
#pragma once

#include <cstdint>

#include "gxwin/gxwin.h"

struct DOCUMENTSTR;
struct LAYOUTSETSTR;
struct VIEWSTR;

int32_t plChooseForDesign(VIEWSTR* view, LAYOUTSETSTR* set, int32_t playlist, int32_t ask);
// source: 1 player, 2 file, 3 disc, 6 burner or player.
int32_t plImportIntoDesign(HWND frame, VIEWSTR* view, int32_t source);
int32_t plPlaylistDialogCommand(VIEWSTR* view, LAYOUTSETSTR* set);
int32_t plPlaylistManagerCommand(VIEWSTR* view, LAYOUTSETSTR* set);
int32_t plToggleDesignPlaylist(LAYOUTSETSTR* set, DOCUMENTSTR* document, VIEWSTR* view);
int32_t plPlaylistOptionsDialog(LAYOUTSETSTR* set, DOCUMENTSTR* document, VIEWSTR* view);
// One of the playlist option items 3980-4010.
int32_t plTogglePlaylistOption(LAYOUTSETSTR* set, DOCUMENTSTR* document, VIEWSTR* view, int32_t command);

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
struct GXMENUOBJ;

// Edit Active Playlist (209): the playlist editor for the current design
// row, opened on page (-1 its start page); without confirm the editor has
// no Cancel. The result of showing the values afterwards, 0 when nothing
// was applied.
int32_t plChooseForDesign(VIEWSTR* view, LAYOUTSETSTR* set, int32_t page, int32_t confirm);
// source: 1 player, 2 file, 3 disc, 5 new empty playlist, 6 the user
// chooses (data/plfile.h). 1 when a playlist was stored and shown.
int32_t plImportIntoDesign(HWND frame, VIEWSTR* view, int32_t source);
// The source chooser of an import (dialog 1199): 1 to 4, 0 cancelled, 3
// when the media manager offers nothing at all.
int32_t plChooseImportSource(HWND window, VIEWSTR* view);
// The playlist chooser (212) and the Playlist Manager (213).
int32_t plPlaylistDialogCommand(VIEWSTR* view, LAYOUTSETSTR* set);
int32_t plPlaylistManagerCommand(VIEWSTR* view, LAYOUTSETSTR* set);
// The playlist editor for the current design row (kind -1: the row's, or
// asked); 1 when it ended with a result that was applied.
int32_t plEditPlaylistDialog(VIEWSTR* view, LAYOUTSETSTR* set, int32_t kind, int32_t page, int32_t noCancel);
// Show Playlist Contents (4015) and Set Playlist Contents... (4016).
int32_t plToggleDesignPlaylist(LAYOUTSETSTR* set, DOCUMENTSTR* document, VIEWSTR* view);
int32_t plPlaylistOptionsDialog(LAYOUTSETSTR* set, DOCUMENTSTR* document, VIEWSTR* view);
// One of the playlist option items 3981-4005.
int32_t plTogglePlaylistOption(LAYOUTSETSTR* set, DOCUMENTSTR* document, VIEWSTR* view, int32_t command);
// Items 4015, 4016 and 3980 of a menu about to be shown; the position
// after the item handled (after the option items 3980 made).
int32_t plUpdatePlaylistMenu(VIEWSTR* view, LAYOUTSETSTR* set, GXMENUOBJ* menu, uint32_t command, int32_t position);
// The "Background" section of the document's first playlist, when it is a
// value section with a picture path, made the background of the design.
int32_t plApplyBackgroundSection(VIEWSTR* view);

// Dialogs, strings and menu items of the playlist commands.
enum : uint32_t {
  PL_DLG_SOURCE = 1199,
  PL_DLG_PLAYER = 1183,
  PL_DLG_FILE = 1810,
  PL_DLG_EDITOR = 1127,
  PL_DLG_FILL = 1145,
  PL_DLG_CHOOSER = 1149,
  PL_DLG_MANAGER = 1150,
  PL_DLG_OPTIONS = 1213,
  PL_DLG_DISC = 1206,
  PL_DLG_DISC_DETAILS = 1207,
  PL_DLG_DISC_SOURCES = 1208,
  PL_CMD_OPTION_HEAD = 3980,
  PL_CMD_OPTION_FIRST = 3981,
  PL_CMD_OPTION_LAST = 4005,
  PL_CMD_SHOW_CONTENTS = 4015,
  PL_CMD_SET_CONTENTS = 4016,
};

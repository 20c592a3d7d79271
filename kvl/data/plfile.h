// Playlist files brought into a document, and playlists imported from a
// media-player application.
#pragma once

#include <cstdint>

#include "gxwin/gxwin.h"

struct VIEWSTR;
struct LAYOUTSETSTR;

// Loads the playlist file into the view's document; 1 when loaded.
int32_t plLoadPlaylistFile(VIEWSTR* view, const char16_t* file);

// An import request for plImportPlaylist.
struct PLIMPORTREQSTR {
  int32_t keepFile;              // leave the temporary playlist file to the caller
  char16_t application[261];     // the player application
  char16_t playlistFile[261];    // out: the temporary playlist file
};
// Imports a playlist; 2 when nothing was imported.
int32_t plImportPlaylist(HWND owner, PLIMPORTREQSTR* request, int32_t source);

// The playlist step a new document's request asked for (kind: import, edit
// the active playlist, or a playlist of a source for the current design);
// 1 when a step ran.
int32_t plNewDocumentPlaylist(VIEWSTR* view, LAYOUTSETSTR* layoutSet, int32_t kind, int32_t source);

// Playlist files brought into a document, and playlists imported from a
// media-player application, a playlist file, a disc or made new.
#pragma once

#include <cstdint>

#include "gxwin/gxwin.h"

struct VIEWSTR;
struct LAYOUTSETSTR;
struct PLSECTIONSTR;
struct GXPOOL;

// Loads the playlist file into the view's document; 1 when loaded.
int32_t plLoadPlaylistFile(VIEWSTR* view, const char16_t* file);
// The same with the reason a file could not be loaded (a short English
// text for standard error).
int32_t plLoadPlaylistFileFor(VIEWSTR* view, const char16_t* file, const char** why);

// An import request for plImportPlaylist, zeroed by the caller.
struct PLIMPORTREQSTR {
  VIEWSTR* view;                 // may be null
  GXPOOL* pool;                  // for the sections read; null: the view's document pool
  int32_t keepFile;              // leave the temporary playlist file to the caller
  PLSECTIONSTR* sections;        // out: the playlist read (the caller frees it with plFreeSections)
  int32_t count;
  char16_t application[261];     // the player application (source 7)
  char16_t playlistFile[261];    // out: the temporary playlist file
};

// Import sources.
enum : int32_t {
  PL_SOURCE_NONE = 0,
  PL_SOURCE_PLAYER = 1,
  PL_SOURCE_FILE = 2,
  PL_SOURCE_DISC = 3,
  PL_SOURCE_MP3_DISC = 4,
  PL_SOURCE_NEW = 5,
  PL_SOURCE_ASK = 6,
  PL_SOURCE_NAMED_PLAYER = 7,
};
// Import results: a new empty playlist, imported, cancelled or failed.
enum : int32_t { PL_IMPORT_NEW = 0, PL_IMPORT_DONE = 1, PL_IMPORT_NONE = 2 };

// Imports a playlist; PL_IMPORT_NONE when nothing was imported.
int32_t plImportPlaylist(HWND owner, PLIMPORTREQSTR* request, int32_t source);

// The playlist step a new document's request asked for (step 3: a playlist
// of the kind's way, 4 and 6 the active playlist on its folder or database
// page, 5 asked first); kind is the request's playlist kind.
int32_t plNewDocumentPlaylist(VIEWSTR* view, LAYOUTSETSTR* layoutSet, int32_t step, int32_t kind);

// The steps of a playlist import (data/plfile.h: plImportPlaylist).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gxmemman/stream.h"
#include "gxwin/gxwin.h"

struct MMPLAYLISTSTR;
struct PLIMPORTREQSTR;

// The roots of the computer's CD and DVD drives in the system's order: a
// drive's mount point when its disc is mounted, else its device. The
// environment's KV_DISC_DRIVES, when set, names them instead (devices,
// mount points or disc images, separated by ":").
std::vector<std::u16string> plDiscDriveRoots();
// Fetches every item of a playlist record and writes the playlist as
// playlist text into a new temporary file (path: 261 units). 1 with the
// path; 0 when an item cannot be fetched or the file cannot be written.
int32_t plPlaylistToTempFile(HWND progress, MMPLAYLISTSTR* playlist, const char16_t* name, char16_t* path);
// The playlist file through the media manager (filter -1: any type) into
// the request's temporary file, titled name (null: the file's own title).
// PL_IMPORT_DONE, or PL_IMPORT_NONE after saying that no importer takes it.
int32_t plImportPlaylistFile(HWND window, PLIMPORTREQSTR* request, const char16_t* path, const char16_t* name,
                             int32_t filter);
// Whether a media type's description ("MP3 files (.mp3;.mp2)") names the
// extension (with its dot; compared without case).
bool plMatchesMediaType(const char16_t* description, const std::u16string& extension);
// Writes one line per media file of a folder and of its subfolders two
// levels deep ("folder/name"); the number listed.
int32_t plListMediaFiles(const std::u16string& root, const std::vector<std::u16string>& types, GXFILE out);
// The steps by source.
int32_t plImportFromFileDialog(HWND window, PLIMPORTREQSTR* request);
int32_t plNewEmptyPlaylist(HWND window, PLIMPORTREQSTR* request);
int32_t plImportFromPlayer(HWND window, PLIMPORTREQSTR* request, int32_t source);
// The media manager's notices while the player dialog runs: kind 0 an
// application's playlist tree changed (text its name: the tree is fetched
// again and, for the application shown, shown again with no playlist
// current), kind 1 progress 0 to 1000 (carried in text) in a progress
// window that opens at 0 and closes at 1000. Always 0.
int32_t plMediaManagerCallback(int32_t kind, const char16_t* text, intptr_t user);
int32_t plImportFromCD(HWND window, PLIMPORTREQSTR* request);
int32_t plImportFromMP3Disc(HWND window, PLIMPORTREQSTR* request);

// The designer's binding to the media manager: the forwarders of the
// media manager's 26 functions (include/bcdmm/bcdmm.h, exported by the
// designer under the same names), which answer 0 or null while the media
// manager is not loaded, and the designer's own data playlists, which four
// forwarders serve without the media manager.
#pragma once

#include <cstdint>

#include "bcdmm/bcdmm.h"

// Loads the media manager from path and binds its 26 functions, then
// starts it; 1 when ready, else 0 with nothing bound (a missing function
// or a failed start unloads it again). bcdmmInit binds "bcdmm.so" of the
// program folder.
int32_t plBindMediaManager(const char* path);
// Whether the media manager is bound.
int32_t plMediaManagerBound();

// The kind of a playlist record: an own record's kind when it is not 0;
// 2 (audio) for every other record, null included.
int32_t plPlaylistKind(const MMPLAYLISTSTR* record);

// A data playlist of the entries of a folder (a disc's root): one item per
// entry in the order the listing gives them. Null when the folder holds no
// entry or cannot be read. Progress 0..100 goes to the callback (may be
// null); the track times are not used.
MMPLAYLISTSTR* plBuildFolderPlaylist(const char16_t* folder, const int32_t* times, int32_t count,
                                     IBcdMM5CDDVDCallback* callback);

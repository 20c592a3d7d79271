// The playlist database ("playDB" in the user's program folder), the
// playlist clipboard text and the map of documents saved for a playlist.
#pragma once

#include <cstdint>
#include <string>

#include "data/playlist.h"
#include "gxmemman/stream.h"
#include "gxwin/gxwin.h"

struct DOCUMENTSTR;

// The database as the playlist dialogs hold it.
struct PLAYDBSTR {
  GXPOOL* pool;
  int32_t loaded;
  int32_t refresh;  // the list changed: its tree must be rebuilt
  PLAYLISTSTR* playlists;
  int32_t count;
  int32_t wide;  // the file holds UTF-16 strings
};

// The database file: "UDPM" (UTF-16 strings) or "BDPM" (8-bit strings),
// a u32 playlist count, then the playlists as documents keep them.
enum : uint32_t {
  PL_DB_MAGIC_WIDE = 0x4D504455,    // "UDPM"
  PL_DB_MAGIC_NARROW = 0x4D504442,  // "BDPM"
};

// The database's full path: "playDB" in the user's program folder, or in
// the program folder for the shipped starting copy.
std::u16string plPlaylistDBPath();
std::u16string plShippedPlaylistDBPath();

// The bytes of a database ("UDPM"); 0 when a playlist cannot be written in
// the file's form (more than 65,535 sections, rows, columns or characters).
int32_t plPlaylistDBBytes(PLAYLISTSTR* playlists, int32_t count, std::string* bytes);
// The playlists of a database's bytes, read into the pool; null (count 0)
// for bytes of another kind, a count the bytes cannot hold or bytes that
// end early. *wide tells which form it was.
PLAYLISTSTR* plParsePlaylistDB(const void* bytes, uint32_t size, GXPOOL* pool, int32_t* count, int32_t* wide);

// Writes the database: the new bytes replace "playDB" whole, or the old
// file stays untouched. 1 when written.
int32_t plWritePlaylistDB(PLAYLISTSTR* playlists, int32_t count);
// Reads the database into the record (loaded and refresh set, wide
// cleared first); a user without one starts from the program folder's
// copy, which is copied to the user's folder first. A missing or unusable
// file gives an empty list. The record's earlier list is freed.
void plReadPlaylistDB(PLAYDBSTR* db);

// The clipboard text of a playlist: "Korvaline Playlist:<kind>" CR LF,
// "[PlayListV2]" CR LF, then every section in the model form.
std::u16string plPlaylistClipboardText(const PLAYLISTSTR* playlist);
// Puts the playlist on the clipboard as text (owner: the window); 1 done.
int32_t plPutPlaylistOnClipboard(HWND owner, const PLAYLISTSTR* playlist);
// 1 when the stream's first line names a playlist of the kind; else the
// message "There is no valid playlist on the clipboard" and 0.
int32_t plCheckClipboardHeader(HWND window, DOCUMENTSTR* document, GXFILE stream, int32_t kind);
// Replaces the playlist in *slot by the clipboard's playlist of the same
// kind, completed to the default sections of its kind (document pool).
// 1 when replaced; 0 with nothing changed when the clipboard cannot be
// opened or holds no such playlist (said in a message box).
int32_t plTakePlaylistFromClipboard(HWND window, DOCUMENTSTR* document, PLAYLISTSTR* slot, int32_t kind);

// Remembers, in the settings section "PlaylistMap", which document was
// saved for the playlist its first playlist names in field 6: once with no
// file name and, when the document's layout set keeps the path it was
// created from, once more with that path's file name. An entry with the
// same value and file name (without case) is reused, else the last entry
// with no value, else a new one is added. 1 when the map was updated, 0
// when the document has no such value.
int32_t plRememberPlaylistDocument(DOCUMENTSTR* document);

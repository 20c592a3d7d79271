// Body records of the merge source, the record selection, the playlists
// and the counters (record types 9, 40, 34, 38 and 41 of the document
// body), the playlist kind a playlist name (type 33) marks, and the
// renaming of fields of older playlists.
// Every record is written and read field by field, little-endian. A short
// read shows message 2093 "Error reading file", a failed write message
// 2001 "Write error, Disk Full?".
#pragma once

#include <cstdint>

#include "gxmemman/gxbase.h"
#include "gxmemman/pool.h"
#include "gxmemman/stream.h"

struct DOCUMENTSTR;
struct PLAYLISTSTR;
struct PLSECTIONSTR;

enum : int32_t {
  DOC_COUNTER_RECORD_SIZE = 148,       // per counter in record 38
  DOC_COUNTER_RECORD_SIZE_ANSI = 84,   // the same in an 8-bit body
  DOC_COUNTER_FORMAT_SIZE = 64,        // per counter in record 41
  DOC_COUNTER_FVB_ID = 4097,           // versioned block of the full values
  DOC_COUNTER_FVB_VERSION = 3,
  DOC_SELECTION_MAX = (0xFFFF - 6) / 4,  // record 40 entries that fit its length
};

// The password text stored when the source keeps no password.
inline constexpr char16_t kDocPasswordPrompt[] = u"!*bmdusn*!";

// Merge source (type 9): record size in bytes, 0 on failure; the reader
// (pre-pass) gets the directory length. 1 or 0.
int32_t docWriteMergeSource(DOCUMENTSTR* document, GXFILE stream);
int32_t docReadMergeSource(GXFILE stream, DOCUMENTSTR* document, int32_t size);

// Password scrambling of stored ODBC connection strings, up to the
// terminator. Units 32 to 255 are shifted within 32..255 (';' stored as
// 31); every other unit is stored as unit 1 followed by the unit itself,
// so that every 16-bit unit comes back unchanged. Scrambling may double the
// length: size is the buffer's capacity in units; 0 when it is too small
// (the text is then unchanged). Unscrambling works in place.
int32_t docScramblePassword(GXSTR text, int32_t size);
void docUnscramblePassword(GXSTR text);

// Record selection (type 40): record size in bytes (0 on failure); 1 or 0.
int32_t docWriteMergeSelection(DOCUMENTSTR* document, GXFILE stream);
int32_t docReadMergeSelection(GXFILE stream, DOCUMENTSTR* document);

// The playlist kind a playlist name marks: 2 for a name beginning with
// "BCDAudioPlayList", 1 for "BCDDataPlayList" (ignoring case), else 0.
int32_t docPlaylistKindOfName(GXCSTR name);

// Playlists (type 34): the writer returns the count or -1; the reader
// replaces the document's playlists. docReadPlaylistFields reads count
// playlists into the pool (encoding 1: UTF-16 strings, 0: 8-bit), null on
// failure or for a count of 0; it also serves the playlist database.
int32_t docWritePlaylistRows(GXFILE stream, PLAYLISTSTR* playlists, int32_t count);
int32_t docReadPlaylists(GXFILE stream, DOCUMENTSTR* document, int32_t count);
PLAYLISTSTR* docReadPlaylistFields(GXFILE stream, GXPOOL* pool, int32_t count, int32_t encoding);

// The current name of a column (context: its section's name) or section
// name (no context) of an older playlist, as a new string in the pool:
// empty when no alias names it, the name itself for "~TempFile" and
// "Background". The alias's kind is stored in *kind when that is still 0.
// Null when memory runs out.
GXSTR docMapLegacyFieldName(GXPOOL* pool, GXCSTR sectionName, int32_t* kind, GXCSTR name);
// Completes the sections of an older playlist with the default fields of
// its kind. 1 or 0 (out of memory).
int32_t docAddDefaultPlaylistFields(GXPOOL* pool, int32_t kind, PLSECTIONSTR** sections, int32_t* count);

// Counters (type 38) and their number formats (type 41): the writers return
// the count or -1, the readers 1 or 0.
int32_t docWriteCounters(DOCUMENTSTR* document, GXFILE stream);
int32_t docWriteCounterFormats(DOCUMENTSTR* document, GXFILE stream);
int32_t docReadCounters(DOCUMENTSTR* document, int32_t count, GXFILE stream);
int32_t docReadCounterFormats(DOCUMENTSTR* document, int32_t count, GXFILE stream);

// Services the body calls whose owners have not landed yet: the records of
// the merge source, record selection, playlists and counters, the
// document's OLE container and the save state of its pictures. Each is
// defined in bodypending.cpp with the least behaviour (failure or nothing).
#pragma once

#include <cstdint>

#include "gxmemman/stream.h"

struct DOCUMENTSTR;
struct PLAYLISTSTR;

// Merge source, record selection, playlists and counters.
int32_t docWriteMergeSource(DOCUMENTSTR* document, GXFILE stream);
int32_t docReadMergeSource(GXFILE stream, DOCUMENTSTR* document, int32_t size);
int32_t docWriteMergeSelection(DOCUMENTSTR* document, GXFILE stream);
int32_t docReadMergeSelection(GXFILE stream, DOCUMENTSTR* document);
int32_t docWritePlaylistRows(GXFILE stream, PLAYLISTSTR* playlists, int32_t count);
int32_t docReadPlaylists(GXFILE stream, DOCUMENTSTR* document, int32_t count);
int32_t docWriteCounters(DOCUMENTSTR* document, GXFILE stream);
int32_t docWriteCounterFormats(DOCUMENTSTR* document, GXFILE stream);
int32_t docReadCounters(DOCUMENTSTR* document, int32_t count, GXFILE stream);
int32_t docReadCounterFormats(DOCUMENTSTR* document, int32_t count, GXFILE stream);

// The document's OLE container (null when none could be made) and the save
// state of its pictures.
void* objCreateOleDocument(DOCUMENTSTR* document);
void docClearPictureSaveState(DOCUMENTSTR* document);

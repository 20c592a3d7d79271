// Playlists of the media manager (or the designer's own data playlists)
// written as "PlayListV2" text, the form every import hands its result over
// in (read back by plReadPlaylistText, store/pltext.h).
#pragma once

#include <cstdint>

#include "bcdmm/bcdmm.h"
#include "gxmemman/stream.h"

// Writes the playlist record with its n item records (null entries are
// skipped) to the stream: the marker head, the header sections 3 (name, or
// the record's title when name is null), 7, and for data and audio
// playlists 5, 4 and 2, then 8 (the number of items written) and 1 (the
// kind), the column line and one row per item. UTF-16 little-endian, lines
// ended by a line feed. 1, or 0 when the stream fails.
int32_t plWritePlaylistText(GXFILE stream, const MMPLAYLISTSTR* playlist, const char16_t* name, MMITEMSTR* const* items,
                            int32_t n);
// One row of an item in the columns of its kind (1 data, 2 audio); index -1
// writes the column line instead. Other kinds write nothing. 1, or 0 when
// the stream fails.
int32_t plWriteItemRow(GXFILE stream, const MMITEMSTR* item, int32_t kind, int32_t index);

// Playlists as text ("PlayListV2"): the form every import hands its result
// over in, playlist files given by the user and the playlist clipboard.
//
// The text is UTF-16. A line that begins with "[" opens a section: its
// name, and for a table its column names after a ":" or "," separated by
// commas ("[256:15,11,12]"). A value section's body is its text up to the
// next line that begins with "["; a table's body is one line per row of
// comma-separated values, each either plain or in double quotes ("" for a
// quote inside). A "[PlayListV2]" head marks the current form; text without
// it is read as the older form, whose names are translated and which gains
// the default fields of its kind.
#pragma once

#include <cstdint>

#include "data/playlist.h"
#include "gxmemman/pool.h"
#include "gxmemman/stream.h"

struct VIEWSTR;

// Limits of the reader: longer tokens (names) and row values keep their
// first characters, and text with more sections, columns, rows or values
// keeps the first ones; the rest is dropped.
enum : int32_t {
  PL_TEXT_TOKEN_MAX = 1022,
  PL_TEXT_VALUE_MAX = 4094,
  PL_TEXT_HEADER_MAX = 2045,  // a header value the writer writes whole
  PL_TEXT_QUOTED_MAX = 511,   // characters plQuoteValue produces at most
  // Sections, columns, rows and values of a row kept at most: a document
  // stores these counts in 16 bits, and older text gains a few default
  // sections and columns after reading.
  PL_TEXT_COUNT_MAX = 65000,
};

// Reads playlist text from the stream's position to its end (characters in
// the stream's encoding) and returns a new section array from the pool with
// its count, or null (count 0) when the text holds no section. Never fails
// as a whole: what cannot be stored is dropped and reading goes on.
PLSECTIONSTR* plReadPlaylistText(GXFILE stream, GXPOOL* pool, int32_t* count);
// The same over characters already in memory.
PLSECTIONSTR* plReadPlaylistChars(const char16_t* text, uint32_t length, GXPOOL* pool, int32_t* count);

// Reads a playlist file (a regular file; its encoding is detected from its
// first bytes). Sections named "~TempFile" are removed from the result, and
// when there was one the file is deleted. Null when the file cannot be
// opened or read, with the reason in *why when given (a short English text
// for messages on standard error); a readable file without sections gives
// null and an empty reason.
PLSECTIONSTR* plLoadPlaylistTextFile(VIEWSTR* view, const char16_t* path, GXPOOL* pool, int32_t* count,
                                     const char** why = nullptr);

// Writers: UTF-16 little-endian without a byte-order mark.
//
// Quotes a row value: a double quote, the value with each quote doubled, a
// double quote, at most PL_TEXT_QUOTED_MAX characters between the outer
// quotes (a quote whose doubled form does not fit is dropped). Returns the
// characters written to buffer (capacity includes the terminating zero).
int32_t plQuoteValue(char16_t* buffer, const char16_t* value, int32_t capacity);
// A header section of an import's text: "[n]\n", the value unchanged (cut
// at PL_TEXT_HEADER_MAX characters), "\n\n"; a null value writes nothing.
// 1, or 0 when the stream fails.
int32_t plWriteHeaderSection(GXFILE stream, int32_t number, const char16_t* value);
// A whole playlist model, every section in array order, lines ended by
// CR LF; with marker the "[PlayListV2]" head comes first. Row values are
// quoted without a length limit. 1, or 0 when the stream fails.
int32_t plWritePlaylistSections(GXFILE stream, const PLSECTIONSTR* sections, int32_t n, int32_t marker);

// The playlist column tables: for each playlist kind (0 none bound, 1
// data, 2 audio) the text a design's playlist object starts from and the
// columns that can be chosen in it, from string array 1038 and string 1829
// of the resources, loaded once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gxmemman/gxbase.h"

struct PLAYLISTCOLUMNSTR {
  int32_t field;   // playlist field number
  uint32_t bit;    // its bit in a column mask (0: it has none)
  int32_t insert;  // where the field goes, in characters of the template
  int32_t first;   // the column's first character
  int32_t last;    // its last character (first - 1 for an empty column)
};

struct PLAYLISTCOLSTR {
  uint32_t defaultMask;
  std::u16string text;  // the template without the column marks
  std::vector<PLAYLISTCOLUMNSTR> columns;
};

// The column bit of a playlist field number: 0 gives 2, 1 to 8 none, 9 to
// 38 give 4 shifted left by the number less 9, any other none.
uint32_t mfPlaylistColumnBit(int32_t field);

// Reads one entry of the array: a default column list (decimal field
// numbers between commas; a piece without digits is passed over; each adds
// its bit to the default mask), ";", then the template, in which a column
// is written "[" field ":" before "%" after "]". The marks go and each
// column is recorded where its text stands. A "[" that does not start a
// column so written stays as text. Without ";" the entry is a list only.
PLAYLISTCOLSTR mfParsePlaylistColumns(const GXCHAR* entry);

// Loads the tables once: kind 0 takes string 1829 as its template, mask 255
// and no columns; kinds 1 and 2 take entries 1 and 2 of array 1038. 1 once
// loaded, 0 when the array is missing or has fewer than three entries
// (tried again at the next call).
int32_t mfLoadPlaylistColumns();
// The table of a kind once loaded, else null (also for other kinds).
const PLAYLISTCOLSTR* mfPlaylistColumnTable(int32_t kind);

// The template of a table with the columns of mask: each chosen column's
// field as its short playlist code at its place, the text of every other
// column (and of a column whose field has no bit) removed. A column that
// does not lie inside the template is passed over.
std::u16string mfPlaylistCodesText(const PLAYLISTCOLSTR& table, uint32_t mask);

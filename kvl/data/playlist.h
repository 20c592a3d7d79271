// Playlists: the records that fill the playlist fields of a design, and the
// operations on them that the document store needs (freeing, lookup,
// building from the default field set, copying).
//
// A playlist is an array of sections. A value section holds one text; a
// table section holds column names and rows of values. Every string and
// array of a playlist comes from one memory pool and is freed with vmFree.
#pragma once

#include <cstdint>

#include "gxmemman/gxbase.h"
#include "gxmemman/pool.h"
#include "win32/wintypes.h"

// One table row: its values, one per column (entries may be null; a row may
// hold fewer values than its section has columns).
struct PLROWSTR {
  int32_t count;
  GXSTR* values;
};

// One section: a field number in decimal ("3", "256") or one of the special
// names "~TempFile" and "Background".
struct PLSECTIONSTR {
  GXSTR name;
  int32_t columnCount;  // 0: value section
  GXSTR* columns;       // column names, field numbers in decimal
  int32_t rowCount;     // table sections
  union {
    PLROWSTR* rows;  // table section
    GXSTR value;     // value section; may be null
  };
};

// One playlist.
struct PLAYLISTSTR {
  int32_t sectionCount;
  PLSECTIONSTR* sections;
};

// Playlist kinds: the number held by the value of section "1".
enum : int32_t {
  PL_KIND_NONE = 0,
  PL_KIND_DATA = 1,
  PL_KIND_AUDIO = 2,
};

// Field number of the table section.
enum : int32_t { PL_TABLE_FIELD = 256 };

// String lists of the designer's resource module.
enum : uint32_t {
  PL_LIST_AUDIO_FIELDS = 1018,  // per field number: "label=default"
  PL_LIST_DATA_FIELDS = 1019,
  PL_LIST_DEFAULT_LAYOUT = 1022,  // "n" header sections, "table:n" columns
  PL_LIST_LEGACY_NAMES = 2055,    // "current,alias,alias,..."
};

// Freeing. Each frees what the records own and zeroes them.
void plFreeFieldValueLists(PLROWSTR* rows, int32_t n);
void plFreeSections(PLSECTIONSTR* sections, int32_t n);
void plClearPlaylist(PLAYLISTSTR* playlist);
void plFreePlaylistArray(PLAYLISTSTR* array, int32_t n);

// The section named by the decimal form of a field number (without case;
// the first match), or null.
PLSECTIONSTR* plFindSection(PLSECTIONSTR* sections, int32_t n, int32_t number);
// The table: the first section with columns, or null.
PLSECTIONSTR* plFirstNonEmptySection(PLSECTIONSTR* sections, int32_t n);
// Field numbers 0 and 9 to 15 take their values from a table row.
int32_t plIsRowField(int32_t number);
// The index of the column named by the decimal number (exact), or -1 (also
// for a value section).
int32_t plFindColumn(const PLSECTIONSTR* section, int32_t number);
// The default value of a field for a playlist kind (1 data, 2 audio), or
// null for other kinds, numbers outside the list and fields without one.
GXCSTR plFieldDefault(int32_t kind, int32_t number);

// The section of a field number; when missing, the array grows by one
// section named "%d" of the number with the field's default value for the
// kind. Null when memory runs out (the array is then unchanged).
PLSECTIONSTR* plFindOrAddSection(GXPOOL* pool, PLSECTIONSTR** sections, int32_t* count,
                                 int32_t number, int32_t kind);
// Appends a column name to a section. 1 or 0.
int32_t plAddColumn(GXPOOL* pool, PLSECTIONSTR* section, GXCSTR name);
// Replaces the value of a value section by a copy of the text and returns
// the copy; null when memory runs out or the section is a table.
GXSTR plSetSectionValue(GXPOOL* pool, PLSECTIONSTR* section, GXCSTR text);

// Deep copies; on failure the partial copy is freed and the result is 0 or
// null.
int32_t plCopyRows(GXPOOL* pool, const PLROWSTR* from, int32_t n, PLROWSTR** to);
int32_t plCopySection(GXPOOL* pool, const PLSECTIONSTR* from, PLSECTIONSTR* to);
PLSECTIONSTR* plCopySections(GXPOOL* pool, const PLSECTIONSTR* from, int32_t n);
int32_t plCopyPlaylist(GXPOOL* pool, const PLAYLISTSTR* from, PLAYLISTSTR* to);
PLAYLISTSTR* plCopyPlaylistArray(GXPOOL* pool, const PLAYLISTSTR* array, int32_t n);

// ---------------------------------------------------------------------------
// Playlist kinds.

struct DOCUMENTSTR;
struct VIEWSTR;
struct OBJECTSTR;

// The kind held by section "1" (its decimal value); 0 when the section is
// missing, empty or not a number.
int32_t plSectionsKind(PLSECTIONSTR* sections, int32_t n);
// The kind of the document playlist at index; 0 for an index outside them.
int32_t plDocumentPlaylistKind(DOCUMENTSTR* document, int32_t index);
// The kind of a playlist made without one: audio.
int32_t plAskPlaylistKind(HWND window, VIEWSTR* view);
// The sections of the document playlist at index and their count; for an
// index outside the array (no playlist bound) the sample playlist's: four
// header sections, fields 2 to 5, with the sample texts of string list
// 1037, built on first need and kept for the life of the program. Null
// only when the sample cannot be built.
enum : uint32_t { PL_LIST_SAMPLE = 1037 };
PLSECTIONSTR* plGetDocumentPlaylist(DOCUMENTSTR* document, int32_t index, int32_t* count);
// The playlist index of the design row of the object's cell; -1 when an
// index of the cell is negative or the row does not exist.
int32_t plObjectPlaylistIndex(VIEWSTR* view, OBJECTSTR* object);
// The sections (and their count) of the document playlist bound to the
// object's design row, when index is negative or names that playlist;
// null (count 0) when the row has none of the document's playlists bound
// or index names another.
PLSECTIONSTR* plObjectPlaylist(VIEWSTR* view, OBJECTSTR* object, int32_t* count, int32_t index);
// The kind an object's playlist fields take: in label documents the kind
// of the playlist bound to its design row, else the row's remembered kind
// (audio once asked, when none was chosen); 0 in other documents, for a
// cell that does not exist and without a view. The ...In form takes the
// document itself and, without remember, leaves a row that has chosen no
// kind as it is (the layout and code conversions read the kind without
// changing the document).
int32_t plObjectPlaylistKind(VIEWSTR* view, OBJECTSTR* object);
int32_t plObjectPlaylistKindIn(DOCUMENTSTR* document, OBJECTSTR* object, int32_t remember);
// The kind for the current design row of the document's first view: its
// bound playlist's kind; with none bound and a window given, the row's
// remembered kind (audio once asked); -1 without a layout set, a current
// row, or (with no playlist bound) a window.
int32_t plDesignPlaylistKind(HWND window, DOCUMENTSTR* document);
// What the dialogs' field chooser asks before it offers its playlist page:
// the kind of the playlist bound to the current design row of the
// document's first view, 0 when the row names no playlist of the document
// (no row is asked for a kind), -1 without a layout set or a current row.
// The window is not used.
int32_t plDesignPlaylistIndex(HWND window, DOCUMENTSTR* document);

// ---------------------------------------------------------------------------
// Lookup by name, comparison, display names and sizes.

enum : uint32_t {
  PL_STRING_UNTITLED = 2621,  // "[Untitled]"
  PL_STRING_SIZE_UNIT = 1864,  // "B", then "KB", "MB", "GB"
};

// The section a name stands for: a name of 11 characters or more is never
// found; a name other than "~TempFile" and "Background" whose leading
// number (0 without one) is a row field stands for the table (the first
// table section); any other name is compared without case with the section
// names of the same length, value sections skipped when tableOnly is set.
PLSECTIONSTR* plFindSectionByName(const char16_t* name, int32_t tableOnly, PLSECTIONSTR* sections, int32_t n);
// plFindColumn without case.
int32_t plFindColumnNoCase(int32_t number, const PLSECTIONSTR* section);
// Rows equal value by value (a null value equals null and the empty text).
int32_t plSameRows(const PLROWSTR* a, const PLROWSTR* b, int32_t n);
// Playlists equal section by section: names with case, columns with case,
// rows, and values (null reads as empty). Null playlists count as empty.
int32_t plSamePlaylist(const PLAYLISTSTR* a, const PLAYLISTSTR* b);
// The name a playlist is listed by (at most size-1 characters): for an
// audio playlist with a title, "artist / title" (the artist part only when
// there is one); otherwise the title; "[Untitled]" without a title.
int32_t plDisplayName(const PLAYLISTSTR* playlist, char16_t* buffer, int32_t size);
// A byte count as text ("999 B", "1.46 KB", "146 KB", "1.90 MB"); the
// empty text when it does not fit the capacity. Returns the length.
int32_t plSizeText(uint64_t size, char16_t* buffer, int32_t capacity);

// ---------------------------------------------------------------------------
// Field names, the default field set, rows, ordering and merging.

enum : uint32_t {
  PL_WORDS_AUDIO_DIALOG = 1033,  // header fields, 0xFFFF, column fields
  PL_WORDS_DATA_DIALOG = 1034,
  PL_STRING_OVERWRITE = 2616,        // "A database entry already exists ..."
  PL_STRING_OVERWRITE_TITLE = 2617,  // "Overwrite Playlist"
};

// The name of a field for a kind: the label before "=", or with shortName
// the text after the label's first ":"; null for other kinds and numbers
// outside the list. The text lives as long as the program.
GXCSTR plFieldName(int32_t kind, int32_t number, int32_t shortName);
// The default sections of a kind: one value section per plain entry of the
// default layout (section "1" holds the kind when it is above 0, the others
// the kind's default), then one table whose columns are the entries after
// the colon. Kind 0 gives the layout without values. Null on failure.
PLSECTIONSTR* plLoadFieldDefinitions(DOCUMENTSTR* document, GXPOOL* pool, int32_t kind, int32_t* count);
// The playlist dialog's fields of a kind: the header fields, a 0xFFFF word,
// then the column fields; the column form returns the words after the
// marker. Null (count 0) for other kinds.
const uint16_t* plDialogFieldList(int32_t kind, int32_t* count);
const uint16_t* plDialogColumnList(int32_t kind, int32_t* count);

// A zeroed row inserted before index (appended when index is negative or
// past the end); null for a value section or when memory runs out.
PLROWSTR* plInsertRow(GXPOOL* pool, PLSECTIONSTR* section, int32_t index);
// Frees the row's values and closes the gap; 0 for a value section or an
// index outside the rows.
int32_t plDeleteRow(PLSECTIONSTR* section, int32_t index);
// Fits the row's values to the section's columns (new ones empty), then
// sets the value of the column named by the number (without case) to a
// copy of the text; a number without a column changes nothing. 1 or 0.
int32_t plSetRowValue(GXPOOL* pool, PLSECTIONSTR* section, PLROWSTR* row, int32_t number, GXCSTR text);

// Sorts playlists by display name without case (equal names keep their
// order).
void plSortPlaylists(PLAYLISTSTR* array, int32_t n);
// Inserts a playlist into a list kept in display-name order: before the
// first entry whose name is not below it. An entry of the same name that
// is the same playlist is kept and its index returned; one that differs is
// replaced, after asking when a parent window is given (No: -1). With copy
// a deep copy is stored, else the caller's sections are taken over (the
// record zeroed). -1 for a playlist of fewer than 2 sections or on failure.
int32_t plInsertIntoList(GXPOOL* pool, PLAYLISTSTR* playlist, PLAYLISTSTR** array, int32_t* count, int32_t copy,
                         HWND parent);

// Appends every row of a table to another: columns matched by name without
// case, missing ones appended to the target. 1 or 0.
int32_t plMergeTable(GXPOOL* pool, const PLSECTIONSTR* from, PLSECTIONSTR* to);
// Merges a playlist into another: tables take the rows, value sections are
// replaced (kept with keepValues, unless the target's table has no rows),
// sections the target lacks are appended as copies when they hold
// something. 1 or 0.
int32_t plMergePlaylist(GXPOOL* pool, const PLAYLISTSTR* from, PLAYLISTSTR* to, int32_t keepValues);
// Each playlist as the default sections of its kind (0 for kinds other than
// 1 and 2) with the playlist merged in; a new array of n, or null.
PLAYLISTSTR* plNormalizePlaylists(DOCUMENTSTR* document, GXPOOL* pool, const PLAYLISTSTR* array, int32_t n);

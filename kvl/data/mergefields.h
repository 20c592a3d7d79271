// Merge fields (kind 0) and playlist fields (kind 12) by column: the text
// their elements show and the growing of an element whose text needs more
// room.
//
// Parameter area of both kinds (units from p0, the element's unit 3):
// p0 6, p1 the value buffer's capacity, p2 the merge record the buffer was
// filled for (0x8001: none yet), p3 blank-line flag (low byte) and option
// byte (high byte), p4 the column, p5 0, then the value buffer.
#pragma once

#include <cstdint>

#include "gxmemman/gxbase.h"

struct DOCUMENTSTR;
struct PARAGRAPHSTR;

// The merge bits of the document's flags (DOCUMENTSTR::flags, stored with
// the document: DOCF_FIELDS_100 and DOCF_FIELD_NAMES).
enum : uint16_t {
  MRG_FLAG_SHOW_VALUES = 0x100,  // merge fields show record values, not field names
  MRG_FLAG_FIRST_NAMES = 0x200,  // the source's first record holds the field names
};

enum : GXCHAR { MRG_FIELD_NO_RECORD = 0x8001 };

// Fills the value buffer of the merge field at offset `at` of the
// paragraph for record r (r <= 0: the field list's display entry, in
// braces unless values are shown; r >= 1: the open merge source's current
// value of the column) and answers the buffer, which may have moved with
// the paragraph's text when the element grew. Null for an element that is
// not a sound merge or playlist field.
GXCHAR* mrgColumnFieldText(DOCUMENTSTR* document, PARAGRAPHSTR* paragraph, uint32_t at, int32_t record);

// Fills a playlist field's buffer with its braced name: "#" for a negative
// field number, "Playlist<n>" past the names. Unless forced a buffer that
// holds text stays.
GXCHAR* plColumnFieldText(DOCUMENTSTR* document, PARAGRAPHSTR* paragraph, uint32_t at, const GXCSTR* names,
                          int32_t count, int32_t force);

// The field names of a playlist kind (1 data, 2 audio; below 1 the audio
// names when there is no design row to ask), loaded once and kept; null
// for other kinds.
const GXCSTR* plFieldNames(DOCUMENTSTR* document, int32_t* count, int32_t kind);

// Frees a string list of `count` entries and the list itself.
void mrgFreeStringList(GXSTR* list, int32_t count);

// Display Merge Record (commands 504 and 4070), dialog 2169: item 0 the box
// that shows record values instead of field names, item 1 the record shown
// (1 to the source's record count; 0 and disabled while the box is off).
// Confirmed, the undo store is cleared and, when the box or the record
// changed, the document's show-values flag and preview record are set and
// its field list is rebuilt; the view is repainted. A record number outside
// the records is refused with message 2246 and changes nothing. 1 when
// confirmed and applied.
enum : uint32_t { MRG_DISPLAY_RECORD_DIALOG = 2169, MRG_RECORD_RANGE_STRING = 2246 };
int32_t mrgDisplayRecordDialog(HWND owner, DOCUMENTSTR* document, struct VIEWSTR* view);

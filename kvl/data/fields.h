// Field elements in paragraph text: the element layout of each kind, the
// builders that make new elements, and the value operations the line
// breaker calls (declared in doc/services.h) with their helpers.
//
// An element with a parameter area of L units takes L + 6 units: 3, L,
// kind, the L parameter units, 255, L, 3. Every value buffer is a cache of
// the text last shown; its text ends at its first zero unit.
#pragma once

#include <cstdint>

#include "gxmemman/dates.h"
#include "gxmemman/gxbase.h"
#include "win32/wintypes.h"

struct DOCUMENTSTR;
struct PARAGRAPHSTR;
struct PICDATESTR;
struct PICTIMESTR;
struct TEXTRUNSTR;

// Field kinds (unit 2 of an element).
enum : GXCHAR {
  MRG_FIELD_MERGE = 0,
  MRG_FIELD_PAGE = 1,
  MRG_FIELD_DATETIME = 2,
  MRG_FIELD_COUNTER = 3,
  MRG_FIELD_NUMBER = 4,
  MRG_FIELD_FILENAME = 5,
  MRG_FIELD_USERINFO = 6,
  MRG_FIELD_PLAYLIST = 12,
};

// Parameter-area lengths (L) of the fixed kinds.
enum : int32_t {
  MRG_PAGE_PARAMS = 22,
  MRG_COUNTER_PARAMS = 64,
  MRG_NUMBER_PARAMS = 52,
  MRG_FILENAME_PARAMS = 257,
  MRG_DATETIME_EXTRA = 66,   // plus the length of the format text
  MRG_DATETIME_VALUE = 40,   // units of a date or time value
  MRG_DATETIME_NAME = 20,    // units that take the field's name while codes are shown
};

// Types of a date or time element.
enum : int32_t { MRG_DATE = 0, MRG_TIME = 1, MRG_PRINT_DATE = 2, MRG_PRINT_TIME = 3 };

// Run flags of a text run that shows a field value.
enum : uint16_t { MRG_RUN_FIELD = 0x6000 };

// Element builders: each writes the whole element (L + 6 units) into
// buffer when it holds capacity units and returns its length; 0 when it
// does not fit or an argument is out of range. Value buffers are zero.
int32_t mrgMakePageElement(GXCHAR* buffer, int32_t capacity, int32_t variant, int32_t style);
// time: seconds since 1 January 1970. The format text is cut so that the
// element stays within 65,535 units.
int32_t mrgMakeDateTimeElement(GXCHAR* buffer, int32_t capacity, GXCSTR format, int32_t type, uint32_t time);
// The counter name is cut to 31 characters.
int32_t mrgMakeCounterElement(GXCHAR* buffer, int32_t capacity, GXCSTR name);
int32_t mrgMakeNumberElement(GXCHAR* buffer, int32_t capacity, int32_t style);
int32_t mrgMakeFileNameElement(GXCHAR* buffer, int32_t capacity, int32_t fullPath);
// item: the user-information item; valueCapacity: units of its value (1 to 1,000).
int32_t mrgMakeUserInfoElement(GXCHAR* buffer, int32_t capacity, int32_t item, int32_t valueCapacity);

// The clock the date and time fields read (the time now as a file time).
// Null restores the system clock. Tests set a fixed one.
typedef void (*MRGCLOCK)(GXFILETIME* now);
void mrgSetFieldClock(MRGCLOCK clock);
// The time now from that clock.
void mrgFieldNow(GXFILETIME* now);

// Local time of a time value (seconds since 1970): hour, minute, second and
// month, day, years since 1900 and weekday (0 Sunday). A time that cannot
// be converted gives 00:00:00 on 1 January 1980 (weekday 1).
void mrgSplitTime(int64_t time, PICTIMESTR* timeOut, PICDATESTR* dateOut);

// Sets the units of a value buffer to zero up to its first zero unit.
void mrgClearValueText(GXCHAR* buffer);
// The display name of a field while codes are shown: entry index of string
// list 2019 copied into buffer (size units); the buffer stays empty when
// the list cannot be loaded.
void mrgFieldDisplayName(GXCHAR* buffer, int32_t size, int32_t index);

// The unit index of the element whose value the run shows, and its length
// L + 6 when length is given; -1 when the run's text does not lead to an
// element's trailer.
int32_t mrgFieldElementOfRun(const PARAGRAPHSTR* paragraph, const TEXTRUNSTR* run, int32_t* length);

struct VIEWSTR;
// Selects the whole element whose value the run shows: both ends in the
// run's paragraph, from the element's first unit to just after its
// trailer, with the view's selection display removed while it changes.
// Returns 0.
int32_t mrgSelectFieldElement(VIEWSTR* view, PARAGRAPHSTR* paragraph, const TEXTRUNSTR* run);
// A double click on a text run: 0 when the run shows no field value (or is
// an object's piece). Otherwise the element is selected and opened by its
// kind: the Insert Field dialog for merge, date and time, automatic number,
// file name, user information and playlist fields; for a counter field the
// serial-number dialog when it names the global counter, else the counters
// dialog on its counter; a page number is only selected. Then 1.
int32_t mrgFieldDoubleClick(VIEWSTR* view, PARAGRAPHSTR* paragraph, const TEXTRUNSTR* run);
// The field element the view's text selection covers exactly (editing text,
// a text range within one paragraph from an element's first unit to just
// after its trailer; a kind the Insert Field dialog edits: merge, date and
// time, counter, automatic number, file name, user information, playlist),
// or null.
GXCHAR* mrgSelectedFieldElement(VIEWSTR* view);

// The user-information item lists (string lists 2020 keys, 2021 names,
// 2022 capacities). The number of items kept in the settings; -1 when the
// lists cannot be loaded.
// Where the layout goes on after an empty field whose line may be dropped:
// from `after` (the position after the element) past the blanks and tabs
// that follow in the paragraph; when that reaches the paragraph's end (its
// length or its end unit) and the empty-line flag is 0, the flag becomes 1.
// `after` itself when it does not lie in the paragraph's text.
GXCHAR* mrgPassBlankLine(PARAGRAPHSTR* paragraph, GXCHAR* after, int32_t* emptyLine);

int32_t mrgUserInfoItemCount();
// The field-kind lists (the user-information items): string lists 2020
// (keys) and 2021 (names) of `module` and the integers of list 2022 (each
// read as "%d" into a table of its count from the global pool). The count
// of list 2022 is the number of items, which the other two lists must
// hold. 1 when loaded; 0 with nothing kept when a list is missing or short,
// the count is 0 or above MRG_FIELD_KINDS_MAX, or the table cannot be made.
// Loaded again, the lists held before are freed first.
enum : int32_t { MRG_FIELD_KINDS_MAX = 4096 };
int32_t mrgLoadFieldKindLists(HINSTANCE module);
// The integer table and its count (loaded on first use); null, 0 when the
// lists cannot be loaded.
const int32_t* mrgFieldKindTable(int32_t* count);
// Frees the lists and the table; the next use loads them again.
void objFreeFieldKindLists();
// Frees the three item lists and clears them; the next use loads them
// again (at shutdown, and when loading fails part-way).
void mrgFreeUserInfoLists();
// The value of a user-information item into buffer (size units): a kept
// item from the settings (section "UserInfo"; its name when absent), a
// derived item from item 0 (the first: its leading word; the next: the rest).
void mrgUserInfoValue(int32_t item, GXCHAR* buffer, int32_t size);
// 1 when an item has a value of its own: a kept item whose setting is not
// empty, a derived item whose part of item 0's setting is not empty; 0
// otherwise (an item that names none of them too).
int32_t mrgUserInfoFilled(int32_t item);

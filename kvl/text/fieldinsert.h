// The field insert operations: each builds a field element and puts it at
// the caret of a view's editing store through the text engine (replacing
// any selection), then sets its document mark. 1 on success, 0 when the
// element cannot be built or inserted (nothing changes then). Callers
// handle undo, except the date and time commands, which are one undo step.
#pragma once

#include <cstdint>

#include "gxmemman/gxbase.h"
#include "win32/wintypes.h"

struct DOCUMENTSTR;
struct VIEWSTR;

int32_t mrgInsertPageField(VIEWSTR* view, int32_t variant, int32_t style);
// time now; type 0 date, 1 time, 2 print date, 3 print time.
int32_t mrgInsertDateTimeField(VIEWSTR* view, GXCSTR format, int32_t type);
// A null name takes the name of the document's first counter; a document
// without counters gets no counter field (0).
int32_t mrgInsertCounterField(VIEWSTR* view, GXCSTR name);
int32_t mrgInsertNumberField(VIEWSTR* view, int32_t style);
int32_t mrgInsertFileNameField(DOCUMENTSTR* document, VIEWSTR* view, int32_t fullPath);
// item: the user-information item; capacity: units of its value.
int32_t mrgInsertUserInfoField(DOCUMENTSTR* document, VIEWSTR* view, int32_t item, int32_t capacity);
// A merge field (kind 0) or playlist field (kind 12) of a column with a
// value buffer of `capacity` units (1 to 1,000), the blank-line flag and
// the option byte; a playlist field gives its option byte to every playlist
// field of its paragraph. While the document shows playlist values instead
// of fields, a playlist field is not inserted (0): the user is asked to
// show the fields first (plConfirmShowFields).
int32_t mrgInsertIndexedField(VIEWSTR* view, int32_t column, int32_t capacity, int32_t blankLine, int32_t playlist,
                              int32_t option);
// A merge field of a column at the view's caret, as wide as the document's
// merge source shows that column (at least 24 units; 80 without a source).
// 1 when inserted.
int32_t mrgInsertColumnField(DOCUMENTSTR* document, VIEWSTR* view, int32_t column);

// The option byte of every playlist field of the paragraph (low two bits
// set: rows repeat within the paragraph instead of whole paragraphs).
struct PARAGRAPHSTR;
void plSetFieldOptions(PARAGRAPHSTR* paragraph, int32_t value);

// Asked before a playlist field goes into a document that shows playlist
// values: Yes (string 2614, titled 2615) switches the document to field
// codes as one undo step and answers 1; No answers 0.
enum : uint32_t { PL_CONFIRM_SHOW_STRING = 2614, PL_CONFIRM_SHOW_TITLE = 2615 };
int32_t plConfirmShowFields(HWND window, VIEWSTR* view);

// View commands 420 and 421: a date field (the locale's long date, string
// 2369) or a time field (the picture of "AutoCmds"/"DateTime", "H:MM AM"
// when unset) at the caret, as one undo step of kind 51. Nothing happens
// when the view edits no text or the undo step cannot begin.
int32_t mrgInsertDateField(DOCUMENTSTR* document, VIEWSTR* view);
int32_t mrgInsertTimeField(DOCUMENTSTR* document, VIEWSTR* view);

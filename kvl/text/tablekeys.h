// Keys of a table being edited: Tab and the arrows move the caret from
// cell to cell, Shift with an arrow at the edge of a cell's text starts a
// cell range and then moves its end, a key without Shift ends a range, and
// an arrow that cannot leave the last (or first) cell of an inline table
// moves the caret into the text around it.
#pragma once

#include <cstdint>

struct DOCUMENTSTR;
struct OBJECTSTR;
struct VIEWSTR;

// The key word of a view's key message: the virtual key in the low byte,
// then Shift, Ctrl and Alt.
enum : int32_t { TBL_KEY_SHIFT = 0x100, TBL_KEY_CTRL = 0x200, TBL_KEY_ALT = 0x400 };

// A key of the view while it edits a table (its current object is the
// table and it has a current grid): 1 when the table took the key, 0 when
// the view's own handling should have it.
int32_t txtTableKey(DOCUMENTSTR* document, VIEWSTR* view, OBJECTSTR* table, int32_t keyWord);
// Keys while a cell range is selected: without Shift the range ends and
// the caret goes into its anchor cell; Shift with an arrow moves the
// range's end (never wrapping across rows); Shift with a page key changes
// nothing. Always 1.
int32_t txtCellSelectionKey(VIEWSTR* view, int32_t keyWord);
// Puts the caret into the text before (kinds up and left) or after (down
// and right) an inline table. 1 when it moved; 0 for a free table.
int32_t txtLeaveTableByKey(DOCUMENTSTR* document, VIEWSTR* view, OBJECTSTR* table, int32_t kind);

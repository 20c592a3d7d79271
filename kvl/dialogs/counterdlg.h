// The serial-number counter dialogs: the serial-number dialog of the
// document's global counter (2200, with its insert command), the counters
// dialog that edits every counter of the document (2036) with its New
// Counter name dialog (2211), and the checks both run before storing.
#pragma once

#include <cstdint>

#include "data/counters.h"
#include "gxwin/gxwin.h"

struct DOCUMENTSTR;
struct VIEWSTR;

enum : uint32_t {
  DLG_SERIAL_NUMBER = 2200,
  DLG_COUNTERS = 2036,
  DLG_NEW_COUNTER = 2211,
  DLG_CONFIRM_SERIAL_EDIT = 1220,
};

// Items of both dialogs (2200 holds items 0-5, 9 and 10 as texts and
// checks; 2036 holds 0-3 as 64-bit numbers and adds the lists 7 and 8).
enum : int32_t {
  CTI_CURRENT = 0,  // control 10
  CTI_START = 1,    // control 12
  CTI_STEP = 2,     // control 14
  CTI_END = 3,      // control 16
  CTI_RESTART = 4,  // control 18, flag bit 0
  CTI_PAD = 5,      // control 19, flag bit 1
  CTI_CHOSEN = 7,   // control 24: the counter shown (2036 only)
  CTI_TRIGGER = 8,  // the counter that steps this one; 0 no link (2036 only)
  CTI_FORMAT = 9,   // control 27
  CTI_SAMPLE = 10,
  CTI_COUNT = 11,
};
enum : int32_t { DLG_COUNTER_NEW_BUTTON = 26 };

// Messages of the serial-number dialog's OK check (the title is 1771 too).
enum : uint32_t {
  DLG_SERIAL_DIGITS = 1771,
  DLG_SERIAL_BETWEEN = 1772,
  DLG_SERIAL_START_END = 1773,
  DLG_SERIAL_STEP_ZERO = 1774,
  DLG_SERIAL_STEP_END = 1775,
};
// Messages of the counters dialog (titled 2633) and the New Counter dialog
// (titled 2639).
enum : uint32_t {
  DLG_COUNTER_TITLE = 2633,
  DLG_COUNTER_START_END = 2634,
  DLG_COUNTER_BELOW_START = 2635,
  DLG_COUNTER_ABOVE_END = 2636,
  DLG_COUNTER_STEP_ZERO = 2637,
  DLG_COUNTER_STEP_END = 2638,
  DLG_NEW_COUNTER_TITLE = 2639,
  DLG_NEW_COUNTER_EMPTY = 2640,
  DLG_NEW_COUNTER_TAKEN = 2641,
  DLG_COUNTER_SAVE_ASK = 2642,
};

// The serial-number dialog's OK check over its four value texts: the
// message to show (0 when every check passes) and the item to focus.
// Texts that are not made of digits only give DLG_SERIAL_DIGITS; empty
// texts pass and count as 0.
uint32_t dlgCheckSerialNumberTexts(const GXGENDIALOGSTR* items, int32_t* focus);
// The serial-number dialog on the document's global counter (insert 0),
// or its insert command (insert 1: a counter field naming the global
// counter at the caret, one undo step). 1 when the counter was changed or
// the field inserted; 0 when cancelled or nothing could be done.
int32_t dlgSerialNumberDialog(HWND owner, DOCUMENTSTR* document, VIEWSTR* view, int32_t insert);
// The serial-number dialog when the counter field element (unit 3 first)
// names the global counter: 1 after it ran, else 0.
int32_t dlgSerialNumberForFieldDialog(HWND owner, DOCUMENTSTR* document, VIEWSTR* view, const GXCHAR* element);

// The counters dialog's state: the document, the counter shown, whether
// any counter was stored, and (for the procedure) the view, the items and
// the name lists of items 7 and 8 (from the document's pool).
struct COUNTERDLGSTR {
  DOCUMENTSTR* document;
  int32_t shown;
  int32_t changed;
  VIEWSTR* view;
  GXGENDIALOGSTR* items;
  GXCSTR* names;
  GXCSTR* triggers;
  GXCHAR sample[MRG_COUNTER_TEXT];
};
// Shows counter `index` in the items (all marked changed).
void dlgShowCounter(COUNTERDLGSTR* state, int32_t index);
// The counters dialog's storing check: the message that refuses the items
// (0 when they may be stored).
uint32_t dlgCheckCounterValues(const GXGENDIALOGSTR* items);
// Stores the items into the counter chosen in item 7 after the check
// (which reports a refusal to the user); 1 when stored.
int32_t dlgApplyCounter(COUNTERDLGSTR* state);
// The counters dialog on counter `index` of the view's document: the index
// of the counter shown when confirmed, else -1.
int32_t dlgSerialNumbersDialog(HWND owner, VIEWSTR* view, int32_t index);
LRESULT dlgCountersProc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam);

// The question (1220) before text holding a counter field is typed over or
// deleted: 1 when the user confirmed (also 0 when it cannot be asked).
int32_t dlgConfirmSerialFieldEdit(HWND owner);
// Whether the text from (first, from) up to (last, to) holds a counter
// field element; a null last scans to the chain's end.
struct PARAGRAPHSTR;
int32_t dlgFindCounterField(const PARAGRAPHSTR* first, uint32_t from, const PARAGRAPHSTR* last, uint32_t to);
// Asked before typing: the view's selected range (an empty one passes),
// or the unit at the caret, is checked for a counter field, and then the
// user is asked. 0 when the edit must not go ahead. A null view: the
// caller found a counter field; only the question is asked.
int32_t dlgCheckSerialNumberEditDialog(VIEWSTR* view);
// Asked before selected objects are deleted: a text frame holding a
// counter field sets the found flag and asks. 0 when the deletion must
// not go ahead.
struct OBJECTSTR;
int32_t dlgCheckSerialNumberSel(VIEWSTR* view, OBJECTSTR* object, int32_t* found);

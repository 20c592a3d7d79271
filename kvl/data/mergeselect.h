// Select Merge Records: the rows of a document's merge source with a check
// box each, the choice kept as the document's record selection (only the
// listed records, or all but them).
#pragma once

#include <cstdint>

#include "data/merge.h"
#include "win32/wintypes.h"

struct DOCUMENTSTR;
struct VIEWSTR;

// Rows the dialog shows at most; later records keep the stored mode's
// state (printed when leaving out, left out when only listed).
constexpr int32_t MRG_SELECT_MAX_ROWS = 4096;
constexpr uint32_t MRG_SELECT_DIALOG = 2215;

// The state of one run of the dialog. Row i stands for record index
// i + names (names: 1 when the first record holds the field names).
struct MRGSELECTSTR {
  DOCUMENTSTR* document;
  MERGESRCSTR* source;
  int32_t ownSource;  // opened by the dialog, closed at its end
  int32_t columns;    // field count + 1: cell 0 is the check box's, empty
  int32_t rowCount;
  GXSTR** rows;       // rowCount arrays of columns texts
  GXSTR* headings;    // columns texts: empty, then the field names
  int32_t mode;       // 1: the list names the ticked rows; 0: the unticked ones
  int32_t listCount;
  int32_t* list;      // record indexes, no duplicates
  int32_t names;
  int32_t filling;    // set while the program sets check boxes
  uint8_t* ticked;    // rowCount check boxes
};

// The document's source opened for it (no owner), or null when it has no
// source text or the source is marked missing.
MERGESRCSTR* mrgOpenDocumentSource(DOCUMENTSTR* document);

// Loads the document's stored choice and reads the rows of the source
// (every record once, in order, at most MRG_SELECT_MAX_ROWS). 0 when
// memory runs out.
int32_t mrgSelectBegin(MRGSELECTSTR* state, DOCUMENTSTR* document, MERGESRCSTR* source);
// Frees the rows and the chosen list (the source is the caller's).
void mrgSelectEnd(MRGSELECTSTR* state);
// The check state of row i under the chosen mode and list.
int32_t mrgSelectRowTicked(const MRGSELECTSTR* state, int32_t row);
// Sets every check box from the chosen mode and list.
void mrgSelectRefresh(MRGSELECTSTR* state);
// Select all (command 201: leave out nothing) and select none (202: list
// nothing); both refresh the check boxes.
void mrgSelectAll(MRGSELECTSTR* state);
void mrgSelectNone(MRGSELECTSTR* state);
// OK is enabled while at least one row is ticked.
int32_t mrgSelectOkEnabled(const MRGSELECTSTR* state);
// Rebuilds the chosen list from the check boxes (OK): in leave-out mode
// with names the header record is always listed.
int32_t mrgSelectCollect(MRGSELECTSTR* state);
// Stores the chosen mode and list in the document (its pool) and marks it
// changed. 0 when memory runs out.
int32_t mrgSelectStore(MRGSELECTSTR* state);

// The dialog on the view's document: its open merge source, or its own;
// each row a check box item. 1 when the user confirmed (with a row ticked)
// and the choice was stored in the document.
int32_t mrgSelectRecordsDialog(VIEWSTR* view, HWND owner);

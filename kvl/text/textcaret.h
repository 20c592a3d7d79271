// The caret and the text selection of a view: movements by key with or
// without extending the selection, collapsing a range, word selection,
// locating the ends in their lines, and the system caret's place and size.
#pragma once

#include <cstdint>

#include "doc/textstore.h"
#include "win32/wintypes.h"

struct VIEWSTR;
struct SELENDSTR;

// The movements of the caret end (the table of key movements). Each
// answers 1 when the caret moved.
enum TXTMOVEKIND : int32_t {
  TXTM_RIGHT,
  TXTM_LEFT,
  TXTM_DOWN,
  TXTM_UP,
  TXTM_HOME,
  TXTM_END,
  TXTM_NEXT_WORD,
  TXTM_PREV_WORD,
  TXTM_NEXT_PARAGRAPH,
  TXTM_PREV_PARAGRAPH,
  TXTM_STORY_START,
  TXTM_STORY_END,
  TXTM_NEXT_SENTENCE,
  TXTM_PREV_SENTENCE,
  TXTM_WORD_END,
  TXTM_WORD_START,
};
int32_t txtMoveCommand(VIEWSTR* view, TXTMOVEKIND kind, int32_t extend);

// Ends a text range at its start or end; with show the caret is located
// and shown.
void txtCollapseSelection(VIEWSTR* view, int32_t toEnd, int32_t show);
// Selects the word at the caret: the caret at its start, the anchor at its
// end.
int32_t txtSelectWord(VIEWSTR* view);
// Locates an end (SELEND_CARET or SELEND_ANCHOR) in the line its position
// names, so that an end at the end of one line and one at the start of
// the next, both at the same offset, keep their own places. 1 located.
int32_t txtLocateEndInLine(TEXTSTORESTR* store, VIEWSTR* view, int32_t end);

// The system caret: its rectangle in window pixels (0 when empty), shown
// at the caret end when the view has the focus, its caret switch is on,
// nothing is selected and the end is located; removed.
int32_t txtCaretRect(VIEWSTR* view, TEXTSTORESTR* store, const SELENDSTR* end, RECT* out);
void txtShowCaret(VIEWSTR* view);
void txtDestroyCaret(VIEWSTR* view);

// Mouse selection of text. Points are design units of the page; the main
// story is hit-tested in its layout entry `page`, a frame's or cell's story
// in the caret end's entry. Mouse key flag 4 is Shift.
// A press places the caret at the point and starts a drag selection (mode
// 1 with equal ends), or with Shift extends the selection to the point; a
// press beside all text ends the drag and switches the view to the object
// tool (5). 1 when text was hit.
int32_t txtMouseDownInText(VIEWSTR* view, int32_t x, int32_t y, int32_t page, int32_t keyFlags);
// During a drag the caret end follows the point (in the line-selection
// tool, whole lines); without one the tool follows the point: 4 in the
// zone left of the lines, else 1.
int32_t txtMouseMoveInText(TEXTSTORESTR* store, VIEWSTR* view, int32_t x, int32_t y, int32_t page, int32_t hit);
// Ends a drag; a drag over nothing collapses to the caret.
void txtMouseUpInText(TEXTSTORESTR* store, VIEWSTR* view);
// Selects the line under a point: anchor at its start, caret at the next
// line's start (the end of the story's last line).
int32_t txtSelectLineAtPoint(TEXTSTORESTR* store, VIEWSTR* view, int32_t x, int32_t y, int32_t page);

// The caret and the text selection of a view: movements by key with or
// without extending the selection, collapsing a range, word selection,
// locating the ends in their lines, and the system caret's place and size.
#pragma once

#include <cstdint>

#include "doc/textstore.h"
#include "win32/wintypes.h"

struct DOCUMENTSTR;
struct VIEWSTR;
struct SELENDSTR;

// The movements of the caret end (the table of key movements). Each
// answers 1 when the caret moved. Without extending, Ctrl+Home at the very
// start of a frame's or a cell's story goes to the main story's start (not
// in label documents) and Ctrl+End at the end of such a story's last
// paragraph to the main story's end.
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
  // Page Down and Page Up: the caret one window height down or up at its
  // goal x and its goal height in the window (the middle of its line when
  // first taken), then the view scrolled by a window; Ctrl+Page Up and
  // Ctrl+Page Down: the top left and the bottom left of the window. The
  // point may fall in another text frame or in the main story, which the
  // caret then enters; extending, a point outside the caret's own story
  // takes the caret to that story's end or start. Nothing without a window.
  TXTM_PAGE_DOWN,
  TXTM_PAGE_UP,
  TXTM_WINDOW_TOP,
  TXTM_WINDOW_BOTTOM,
};
// The movement command of a key (the table of movements): a text range
// is collapsed first where the movement says so, then the caret moves.
int32_t txtMoveCommand(VIEWSTR* view, TXTMOVEKIND kind, int32_t extend);
// The movement engine: the caret end goes where the primitive (a movement
// of the table, applied to the caret end's position) takes it; extending,
// the range grows or shrinks with the highlight following. Flags
// TXTMF_*; entry the direction an inline table or frame on the new line
// is entered from (TXTDIR_*, 0 none). 1 when the caret moved.
enum : int32_t { TXTMF_GOAL = 1, TXTMF_AT_GOAL = 2, TXTMF_RESET_HEIGHT = 4, TXTMF_SHOW = 8 };
int32_t txtMoveCaret(VIEWSTR* view, int32_t extend, TXTMOVEKIND primitive, int32_t flags, int32_t entry);
// Enters the inline table or text frame of the caret end's line from a
// direction (TXTDIR_*): a table at the row the line shows (the row before
// it when moving right), its first cell or, moving left, its last; a frame
// at the end of its story when moving up or left, else at its start. The object becomes the view's current
// object; 0 when the line holds no such object or it cannot be entered.
int32_t txtEnterInlineObject(VIEWSTR* view, int32_t code);

// The menu commands that move the caret by sentences: past the next full
// stop and the blanks after it, or back to the start of the sentence; the
// odd ones extend the selection. 1 when the caret moved; 0 for any other
// command.
enum : int32_t {
  TXTCMD_NEXT_SENTENCE = 400,
  TXTCMD_NEXT_SENTENCE_EXTEND = 401,
  TXTCMD_PREV_SENTENCE = 402,
  TXTCMD_PREV_SENTENCE_EXTEND = 403,
};
int32_t txtCaretCommand(VIEWSTR* view, int32_t command);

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
// Scrolls the view so that the caret's line (with the whole-window flag, a
// window's height from it) is visible; flag: lay the main story out to the
// new place first. Nothing without a window.
void txtScrollCaretIntoView(VIEWSTR* view, int32_t flag, int32_t wholeWindow);
void txtDestroyCaret(VIEWSTR* view);

// What lies under a point of page `page` (design units of the page):
// TXTPT_OBJECTS the text frames and tables among the page's objects
// (groups walked; only objects of the view's design and block that the
// designs' rules let the user edit; content rectangles, left and top edges
// inside); TXTPT_NEAREST with them, the frame or table nearest by the
// vertical distance to its top when none is hit; TXTPT_MASTER then the
// objects of the page's master page, unless the document's second flag
// word (viewFlags) has 0x8; TXTPT_MAIN the main story at the page, except
// in documents whose first flag word has 0x4.
// TXTPT_PICTURES with the page's or master page's objects: a picture or
// text effect whose turned outline holds the point is answered as soon as
// the walk meets it.
enum : int32_t { TXTPT_MAIN = 1, TXTPT_MASTER = 2, TXTPT_OBJECTS = 4, TXTPT_PICTURES = 0x10, TXTPT_NEAREST = 0x8000 };
struct PAGESTR;
struct OBJECTSTR;
OBJECTSTR* txtTextObjectAtPoint(DOCUMENTSTR* document, VIEWSTR* view, PAGESTR* page, int32_t x, int32_t y,
                                int32_t pictures, int32_t nearest);
OBJECTSTR* txtTextObjectUnderPoint(VIEWSTR* view, int32_t x, int32_t y, int32_t page, int32_t flags);
// The store under the point with the position hit in it (entry: the layout
// entry it was hit in), or null. A hit on an inline frame whose content
// holds the point goes on into the frame's story, one on an inline table
// into the cell whose rectangle holds it (the view's current cell), as
// deep as they nest; flags exactly TXTPT_MAIN stop at the first store.
TEXTSTORESTR* txtStoreAtPoint(DOCUMENTSTR* document, VIEWSTR* view, TEXTPOSSTR* out, int32_t x, int32_t y,
                              int32_t page, int32_t flags, int32_t* entry);
// Frames whose text scrolls inside them (width or height fit value 4, the
// text clipped to the content): the frame's text area (its layout entry)
// moves so that the selection end `which` stays inside the content: 120
// units inside the left or right edge it passed, its line's top or bottom
// on the content's edge, the area never uncovering the edge it moves away
// from. 1 when the area moved.
int32_t txtKeepCaretInFrame(VIEWSTR* view, OBJECTSTR* frame, int32_t which);
// Moves the frame's text area to the origin `point` (by it, with
// relative), has the window painted again and shows the caret; 0 when
// nothing moved.
int32_t txtScrollFrameText(VIEWSTR* view, OBJECTSTR* frame, POINT point, int32_t relative);
// Activates the store under the point and puts the caret end at the hit,
// located. 1 when text was found.
int32_t txtPlaceCaretAtPoint(VIEWSTR* view, int32_t x, int32_t y, int32_t page, int32_t flags);
// The layout entry a point of page `page` is tested against for the
// store: the page itself for the main story, the caret's own entry for a
// frame's or a cell's story (0 when the caret has none).
int32_t txtHitLayoutEntry(TEXTSTORESTR* store, VIEWSTR* view, int32_t page);
// A cell's rectangle in its table (cell: its index in the grid's cells,
// row by row). 0 for an index outside the grid.
struct TABLEGRIDSTR;
int32_t txtCellRect(const TABLEGRIDSTR* grid, int32_t cell, RECT* out);
// The same for a point of the view's window (device units; the page is
// the one under y). 0 as well when the point maps to no page.
int32_t txtPlaceCaretAtDevicePoint(VIEWSTR* view, int32_t x, int32_t y, int32_t flags);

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
// zone left of the lines, else 1, and so does the pointer's shape: the
// tool's cursor outside the text tool; in it the vertical text cursor
// (2114) over text turned by a quarter turn, the object cursor (2216) over
// a picture or a text effect (and over no text object in a label
// document), else the text cursor (2214).
int32_t txtMouseMoveInText(TEXTSTORESTR* store, VIEWSTR* view, int32_t x, int32_t y, int32_t page, int32_t hit);
// Ends a drag; a drag over nothing collapses to the caret.
void txtMouseUpInText(TEXTSTORESTR* store, VIEWSTR* view);
// A drag that leaves the window scrolls it: while a button drag in the text
// is tracked, the view's window runs the timer TXT_DRAG_TIMER, and its
// window procedure calls txtDragTimer on each WM_TIMER of it; when the last
// pointer point lies outside the window the view scrolls (vertically by the
// pointer's distance, horizontally by 16 pixels) and the selection follows
// the point. txtAutoScrollDrag does one such scroll for a point in window
// pixels: only with the view's auto-scroll flag; in a text tool with no
// whole object selected and a free frame or table being edited only on the
// sides where its area reaches past the window. The exclusive-or feedback
// of the drag (a rubber band, a new object's outline) is taken away before
// the scroll and drawn again after it. Both answer 1 when the view
// scrolled.
enum : uint32_t { TXT_DRAG_TIMER = 104, TXT_DRAG_TIMER_MS = 50 };
int32_t txtAutoScrollDrag(DOCUMENTSTR* document, VIEWSTR* view, int32_t x, int32_t y);
int32_t txtDragTimer(VIEWSTR* view);
// Selects the line under a point: anchor at its start, caret at the next
// line's start (the end of the story's last line).
int32_t txtSelectLineAtPoint(TEXTSTORESTR* store, VIEWSTR* view, int32_t x, int32_t y, int32_t page);

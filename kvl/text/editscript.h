// The text engine's part of the design view's keyboard handling, and
// scripted editing sessions: a list of key events run against a view of a
// document, with dumps of the story's text and the selection, so that
// each editing behaviour reads as a short script.
#pragma once

#include <cstdint>
#include <string>

#include "gxmemman/gxbase.h"

struct VIEWSTR;
struct TEXTSTORESTR;

// Virtual keys the text engine handles.
enum : int32_t {
  TXTVK_BACK = 0x08,
  TXTVK_TAB = 0x09,
  TXTVK_RETURN = 0x0D,
  TXTVK_SPACE = 0x20,
  TXTVK_PRIOR = 0x21,
  TXTVK_NEXT = 0x22,
  TXTVK_END = 0x23,
  TXTVK_HOME = 0x24,
  TXTVK_LEFT = 0x25,
  TXTVK_UP = 0x26,
  TXTVK_RIGHT = 0x27,
  TXTVK_DOWN = 0x28,
  TXTVK_INSERT = 0x2D,
  TXTVK_DELETE = 0x2E,
  TXTVK_SUBTRACT = 0x6D,
  TXTVK_MINUS = 0xBD,
};

// A key pressed in the view's current store: 1 when the text engine took
// it. A character arriving for a key: typed when the view edits text (the
// text tool, no cell or object selection) and no drag is tracked.
int32_t txtHandleKey(VIEWSTR* view, int32_t key, int32_t shift, int32_t ctrl);
// The caret moves of the arrows, Home and End, Page Up and Page Down (Ctrl
// for the larger steps, Shift extending the selection): 1 when the caret
// moved, 0 when it could not (at the edge of the text in that direction)
// or when the view edits no text.
int32_t txtCaretMoveKey(VIEWSTR* view, int32_t key, int32_t shift, int32_t ctrl);
int32_t txtHandleChar(VIEWSTR* view, GXCHAR character);
// An input-method composition starts: a selected range is deleted first
// and the store laid out up to the caret, so that the composed characters
// (which arrive as characters) take its place. 1 when a range was deleted.
int32_t txtStartComposition(VIEWSTR* view);
// The virtual key of a key name of the scripts' key command (left, right,
// ..., minus); -1 for a name it does not know.
int32_t txtScriptKey(const std::string& name);

// Runs a script against the view (its document and current store set up,
// the caret placed). One command a line ('#' starts a comment):
//   type TEXT            each character of TEXT (UTF-8; \t tab, \n line
//                        break unit, \\ backslash, \uXXXX any unit)
//   key [shift+][ctrl+]NAME [N]   NAME: left right up down home end pgup
//                        pgdn back del enter tab space insert minus; N times
//   press X Y | move X Y | release   the left button at a point (design
//                        units from the top left of the area the story is
//                        hit-tested in: page N of the main story, the
//                        caret's area of a frame's or cell's)
//   click X Y | shift-click X Y | dblclick X Y   press and release (Shift;
//                        a double click selects the word)
//   hover X Y            the pointer over a point with no button
//   lines X Y            a click in the line-selection tool
//   page N               the page the main story's points fall on
//   command N            a menu command of the view: the table commands
//                        (590 insert table, 611 insert rows, 612 insert
//                        columns), the character and paragraph formatting
//                        commands (510 bold, 422 numbering, 425 outdent
//                        ...), else the caret's (400-403: sentences)
//   size TEXT | font TEXT   the format strip's size box (points) or
//                        font-name box committed with TEXT
//   compose TEXT         an input-method composition of TEXT (as type)
//   undo | redo          the newest undo step
//   layout               lays the store out to the end
//   dump                 appends the story and the selection to out
// Answers 1, or 0 with a message in out at the first bad line.
int32_t txtRunEditScript(VIEWSTR* view, const std::string& script, std::string* out);
// The dump: one line "text: " with the paragraphs between '|' (control
// elements shown as {f} format, {o} object, {F} field, {-} optional
// hyphen, \t, \n), then "sel: mode M caret P:O anchor P:O" (paragraph
// number and offset), then "caret: x X y Y" of the located caret end;
// while a search's hit in a text effect or circular text stands, then
// "hit: TYPE text S at A-B" (the object's type name, which of its texts,
// the units found).
std::string txtDumpEditState(VIEWSTR* view);

// The store's invariants an edit must keep: a non-empty chain linked both
// ways, every text terminated at its length with its control elements
// whole, line records within their text, and both selection ends in the
// chain at an element boundary within their paragraph; every layout entry
// names a paragraph of the chain (or none), and each paragraph counts at
// least the entries that name it. 1, or 0 with the first broken one in why.
int32_t txtCheckEditInvariants(VIEWSTR* view, std::string* why);

// Replays a list of two-byte events against the view, checking the
// invariants after each: byte 0 mod 8 is the kind (0-2 a key, the second
// byte picking left right up down home end back del enter insert space tab
// minus by its value mod 13, bit 4 Shift, bit 5 Ctrl; 3-4 a typed character
// of a b space . tab line-break optional-hyphen no-break-space Z 1; 5 a
// paste of 250 x (second byte) + 1 units; 6 undo; 7 layout to the end). An
// odd last byte is ignored. 1, or 0 with the event and the broken
// invariant in why.
int32_t txtRunEventBytes(VIEWSTR* view, const uint8_t* data, size_t size, std::string* why);

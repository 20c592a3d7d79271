// Text frames fitted to their text, vertical alignment of a frame's text,
// new frames made from a rectangle, and moving between frames with Tab,
// Shift+Tab and the arrow keys.
//
// Fitting flags: the frame's width-mode byte holds the width fitting (bits
// 0-2: 0 none, 1 keep the left edge, 2 the centre, 3 the right edge; 4 and
// above none) and its height-mode byte the height fitting in bits 0-2 and
// the navigation flags (FRAMEH_*). attrWords are the navigation number,
// width limit, minimum width, height limit and minimum height.
#pragma once

#include <cstdint>

#include "win32/wintypes.h"

struct DOCUMENTSTR;
struct OBJECTSTR;
struct TEXTFRAMESTR;
struct TEXTSTORESTR;
struct VIEWSTR;

enum : uint8_t {
  FRAMEH_NO_CLICK = 0x08,  // clicks of the text tool do not enter the text
  FRAMEH_ARROWS = 0x10,    // the arrow keys move to neighbouring frames
  FRAMEH_TAB = 0x20,       // Tab and Shift+Tab move to the next and previous frame
  FRAMEH_REPEAT = 0x80,
};
enum : int32_t { FRAMEW_NAV = 0, FRAMEW_WIDTH_LIMIT = 1, FRAMEW_MIN_WIDTH = 2, FRAMEW_HEIGHT_LIMIT = 3,
                 FRAMEW_MIN_HEIGHT = 4 };
// Directions of a move between frames.
enum : int32_t { FRAMEDIR_UP = 1, FRAMEDIR_DOWN = 2, FRAMEDIR_LEFT = 3, FRAMEDIR_RIGHT = 4, FRAMEDIR_NEXT = 5,
                 FRAMEDIR_PREVIOUS = 6 };

// A new frame on no page: the rectangle (left, top, right, bottom) gives
// its place; right <= left asks for width fitting with the width limit
// left - right, bottom <= top for height fitting with the height limit
// top - bottom (such a frame starts 1200 x 1200). The document's default
// frame attributes give its border, fill and limits; its text margins are
// the given ones plus the widths of the border lines on their sides. The
// first paragraph takes paraFormat (0 when the document has no such
// format). Laid out and fitted. Null when memory fails.
TEXTFRAMESTR* txtCreateFrameObject(DOCUMENTSTR* document, VIEWSTR* view, const RECT* rect, const int16_t* insets,
                                   const int16_t* margins, int32_t page, uint32_t objectFlags, uint16_t fitting,
                                   int32_t paraFormat = 0);

// The extra advance (16.16) that spreads the lines over free height.
int32_t txtVerticalJustifyAdvance(TEXTSTORESTR* store, int32_t free);
// Every line's right limit becomes width; lines are aligned again.
void txtSetLineLimits(TEXTSTORESTR* store, int32_t width);
// Width fitting, then height fitting or vertical alignment. 1 or 0.
int32_t txtFitFrameToText(VIEWSTR* view, TEXTSTORESTR* store, TEXTFRAMESTR* frame, int32_t entry,
                          int32_t textHeight);
// Vertical centring of a frame's text: the top margin of the frame's
// entry set so that the text sits in the middle of the free height, laid
// out again until it holds. 1, or 0 for a frame without a laid-out store.
int32_t txtCentreFrameText(VIEWSTR* view, TEXTFRAMESTR* frame);
// Height fitting alone; 1 when the frame changed.
int32_t txtFitFrameHeight(VIEWSTR* view, TEXTSTORESTR* store, TEXTFRAMESTR* frame, int32_t entry);
// Layout finished a frame's store: the frame is fitted (not while the
// store is busy with a fitting of its own). 1, 0 when the fitting failed.
int32_t txtFrameLayoutDone(TEXTSTORESTR* store, VIEWSTR* view);

// The frame to move to from current in a direction among the objects of
// list (climbing into groups and out of them); null when none.
OBJECTSTR* txtFindAdjacentFrame(DOCUMENTSTR* document, VIEWSTR* view, OBJECTSTR* list, OBJECTSTR* current,
                                OBJECTSTR* reference, int32_t direction);
// The object list that holds an object: its group's members for a group
// member, else its page's list; null when the object is on no page.
OBJECTSTR* txtObjectListOf(DOCUMENTSTR* document, OBJECTSTR* object);
// The page list that holds the object or its outermost group.
OBJECTSTR* txtTopObjectListOf(DOCUMENTSTR* document, OBJECTSTR* object);
// The first (forward directions) or last object of a list in navigation
// order, entering groups; null when none takes part in the direction.
OBJECTSTR* txtFirstLastInOrder(DOCUMENTSTR* document, VIEWSTR* view, OBJECTSTR* list, OBJECTSTR* reference,
                               int32_t direction);
// Moves the caret into the frame found in the direction among the frame's
// own list (a group member's fellow members first); Tab and Shift+Tab wrap
// around the page; 1 when moved.
int32_t txtMoveToAdjacentFrame(DOCUMENTSTR* document, VIEWSTR* view, TEXTFRAMESTR* frame, int32_t direction);
// The messages of the view's current text frame, asked before the view's
// own handler while the view edits the frame's text in a text tool (modes
// 1-4). Message 1125 (the key word in bits 16-26 of second: the virtual
// key, Shift 0x100, Ctrl 0x200, Alt 0x400): in a frame with Tab
// navigation Tab and Shift+Tab move to the next and previous frame and
// Ctrl+Tab is given to the view as a typed tab; the arrows go to the view
// first and, when it could not move the caret and Shift is not held, to
// the neighbouring frame of a frame with arrow navigation. WM_CHAR: the
// tab character after a Tab key of a frame with Tab navigation is not
// typed. Above 0xFFFF when handled; 0 leaves the message to the view.
uint32_t txtFrameKeyHook(DOCUMENTSTR* document, VIEWSTR* view, TEXTFRAMESTR* frame, uint32_t message, WPARAM first,
                         LPARAM second);

// The mouse, key and character handling of a design view: device points
// turned into design units of the page under the mouse, and each press,
// move, release and key handed by the view's tool mode to the text engine
// (text selection and typing) or to the design canvas (object selection,
// moving and sizing).
#pragma once

#include <cstdint>

#include "gxwin/gxwin.h"

struct DOCUMENTSTR;
struct TEXTSTORESTR;
struct VIEWSTR;

// Mouse key bits (the usual key word of mouse messages).
enum : uint32_t { WIN_MK_SHIFT = 0x0004, WIN_MK_CONTROL = 0x0008 };
// Key word of message 1125: the virtual key in the low byte, then Shift,
// Ctrl and Alt.
enum : int32_t { WIN_KEY_SHIFT = 0x100, WIN_KEY_CTRL = 0x200, WIN_KEY_ALT = 0x400 };

// WM_MOUSEMOVE (moved 1) or the idle procedure's repeat of the last point
// during a drag (moved 0). x, y are device pixels of the view window.
uint32_t winViewMouseMove(DOCUMENTSTR* document, TEXTSTORESTR* store, VIEWSTR* view, int32_t x, int32_t y,
                          uint32_t keys, int32_t moved);
// WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN: the
// point in lParam.
uint32_t winViewButtonDown(VIEWSTR* view, uint32_t keys, LPARAM lParam);
uint32_t winViewButtonUp(VIEWSTR* view, uint32_t keys, LPARAM lParam);
uint32_t winViewDoubleClick(VIEWSTR* view, uint32_t keys, LPARAM lParam);
uint32_t winViewRightButton(VIEWSTR* view, uint32_t keys, LPARAM lParam);
// Whether a device point of the view lies in the current selection, by
// the selection mode: with a text range (1) or an object chosen as a whole
// in the text tools (3), the text position under it lies in the current
// store between the two ends (both included); with a cell range (2), the
// cell under it belongs to the current grid and lies in the range; with a
// caret (0) never.
int32_t winPointInSelection(VIEWSTR* view, int32_t x, int32_t y);
// Whether a point of a page (design units) lies over text: a frame's or a
// table cell's, or inside the box of a line of the main story.
int32_t winPointOverText(VIEWSTR* view, int32_t x, int32_t y, int32_t page);
// The object a press at a point of a page (design units) goes to in the
// text tools: 2 the object selected as a whole when it is hit (with Ctrl
// and without Shift the object beneath it, when there is one); 1 an object
// under the point (text frames and tables near their edges only) when the
// point is off the text, several objects are selected, or Shift adds to a
// whole-object selection; 0 none.
struct OBJECTSTR;
int32_t winHitObjectForMouse(VIEWSTR* view, int32_t x, int32_t y, int32_t page, OBJECTSTR** object, uint32_t keys);
// The same for a device point of the view's window.
int32_t winHitObjectAt(VIEWSTR* view, int32_t x, int32_t y, OBJECTSTR** object);
// The context menus at a point of the view window: the text pop-up, and
// the object pop-up for the given object (null: the object under the point
// is selected first, added with Shift), "Object" unless the selection is
// a text frame or table ("Object Ibeam" in the text tools, "Object Arrow"
// otherwise). They open on the frame window with right-button tracking.
struct OBJECTSTR;
void winTextContextMenu(VIEWSTR* view, POINT client);
void winObjectContextMenu(VIEWSTR* view, POINT client, uint32_t keys, OBJECTSTR* object);
// The release of a drawing tool (modes 6-9, 11-15, 20, 22) at a device
// point: ends the drag that the press began, returns the view to the tool
// family it came from (unless drawing tools are kept), and makes the
// object of the tool from the dragged rectangle. 1 when an object was
// made; 0 without a drag (tracking idle), for an empty rectangle, or for a
// tool whose object is not made here.
int32_t winCreateObjectFromDrag(DOCUMENTSTR* document, VIEWSTR* view, int32_t x, int32_t y, int32_t tool);
// The arrow keys of the object modes. winEnterObjectText: an inline object
// selected as a whole goes back to the text, which takes the key; 1 when
// it did. winMoveObjectsByKey: the selected objects move one pixel of the
// view (ten with Shift) in the arrow's direction, the step cut so that
// none passes the current design's bounds less two pixels; 1 when they
// moved.
int32_t winEnterObjectText(VIEWSTR* view, int32_t keyWord);
int32_t winMoveObjectsByKey(VIEWSTR* view, int32_t keyWord);
// The double click of the text tool at a device point, after its first
// press placed the caret: a field on the caret's line (or, left of a
// wrapped line's start, on the line before it in the same layout entry)
// opens as a field, an object carried by that line opens its properties,
// else the word at the caret is selected. 1 when handled; 1 without
// effect when a text frame is selected and the point lies outside it; 0
// when the caret has no line.
int32_t winTextDoubleClick(VIEWSTR* view, int32_t deviceX, int32_t deviceY);
// The properties of the object that a line of a paragraph carries at its
// first character, when the point (relative to the line's layout entry)
// lies on it; the text is laid out again from the caret when they changed.
// 1 when the point lay on the object.
struct PARAGRAPHSTR;
int32_t winInlineObjectDoubleClick(VIEWSTR* view, PARAGRAPHSTR* paragraph, int32_t line, int32_t x, int32_t y);
// Message 1125 with its key word; WM_CHAR with its character.
uint32_t winViewKey(VIEWSTR* view, int32_t keyWord);
// The keys of the text tools (every key with Alt is ignored; Shift extends
// the selection with the caret moves; Insert switches the typing mode) and
// of the object tools (arrows move the selection or re-enter the text of an
// inline object, Page Up and Down and Ctrl+Home and End scroll, Delete
// deletes the selected objects in the pointer, crop and rotation tools).
// The caret moves answer the text engine's result, Ctrl+Tab 1, the rest 0.
uint32_t winTextKey(TEXTSTORESTR* store, VIEWSTR* view, int32_t keyWord);
uint32_t winObjectKey(VIEWSTR* view, int32_t keyWord);
uint32_t winTypeCharMessage(TEXTSTORESTR* store, VIEWSTR* view, uint32_t character);

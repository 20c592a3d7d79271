// The switch of a view's tool mode with what follows it (capture, cursor,
// rulers, status prompt), the status prompt of a tool mode, and document
// window titles.
#pragma once

#include <cstdint>

#include "gxwin/gxwin.h"

struct VIEWSTR;
struct OBJECTSTR;
struct TEXTSTORESTR;

// Tool modes named here: 1-4 the text tool and its sub-modes, 5 the
// pointer, 9 zoom to area, 16 and 17 the group tools.
enum : int32_t { WIN_TOOL_TEXT = 1, WIN_TOOL_POINTER = 5, WIN_TOOL_ZOOM_AREA = 9 };
inline bool winIsTextMode(int32_t mode) { return mode >= 1 && mode <= 4; }

// Switches the view's tool mode; with `capture` the view window takes the
// mouse. A refused mode (the adaptive design's text check) leaves mode,
// capture and cursor as they were.
void winSetToolMode(VIEWSTR* view, int32_t mode, int32_t capture);
// The object that owns a text store: a frame's story its frame, a cell's
// text its outermost table; null for the main story.
OBJECTSTR* winSelectionObject(TEXTSTORESTR* store);
// The status text of the view's tool mode (string ids 2417-2427, 2581), or
// none for an inactive view or a mode without one.
void winToolPrompt(VIEWSTR* view);
// 1 when the transparency tool may be chosen: the view is in a
// pointer-like mode (5, 10, 16, 17, 18, 21), or in a text mode with objects
// selected, and exactly one object is selected, a picture that is not
// linked to a file outside the document (winIsPlainPicture); else 0.
int32_t winCanSetTransparency(VIEWSTR* view);
// The status string id of a tool mode; 0 for none.
uint32_t winToolPromptId(int32_t mode);
// 1 when the mouse cursor lies inside the window's client area.
int32_t winCursorInWindow(HWND window);

// Puts a view back to its starting state: the text tool with a caret in
// the main story, nothing selected, full size (zoom 1200, fixed), the
// first page current, the position limits and scroll margins open, the
// initial scroll position; the view's context at 1200 by 1200 and both
// rulers at full size.
void winResetView(VIEWSTR* view);

// A document window's title into buffer (at most capacity units with the
// terminator): "<file title> (<kind>)" for a path, "Untitled <n> (<kind>)"
// without one; the part in parentheses and its blank are left out when the
// kind's string (at most 40 characters) does not exist.
void winFormatDocTitle(const char16_t* path, char16_t* buffer, int32_t capacity, uint32_t kindId, int32_t number);

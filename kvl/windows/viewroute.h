// The design view window ("BCPXCHILD") and the view route it shares with
// the child view of plain page windows: messages go to the document-level
// handlers first, then to the generic view handler.
#pragma once

#include <cstdint>

#include "gxwin/gxwin.h"

struct DOCUMENTSTR;
struct VIEWSTR;

// Route results: a non-zero high half means handled, the low 16 bits being
// the result; a zero high half passes the message to the default procedure.
inline uint32_t winRouteHandled(uint32_t result) { return 0x10000u | (result & 0xFFFFu); }

uint32_t winViewRouteMessage(DOCUMENTSTR* document, VIEWSTR* view, uint32_t message, WPARAM wParam, LPARAM lParam);
uint32_t winViewMessage(DOCUMENTSTR* document, VIEWSTR* view, uint32_t message, WPARAM wParam, LPARAM lParam);

// The selection display: drawn (show 1) or removed (0), each at most once
// (the view remembers what is drawn): the caret, the inverted text range,
// or the selection marks of the current page, by tool and selection mode.
void winShowSelection(VIEWSTR* view, int32_t show);
// Marks the view active; post size 0 sets the frame's menus and strips up
// for it, 1 posts WM_SIZE (0, 0) to its window instead; then shows the
// selection.
void winActivateView(VIEWSTR* view, int32_t postSize);
// In a text mode: switches between editing the current frame's text and
// selecting it as a whole.
void winToggleObjectSelect(VIEWSTR* view);

// Window procedures of the view frame ("KVE_BCPX") and the design view.
LRESULT winViewFrameProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam);
LRESULT winViewWindowProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam);
// The view frame's children: the design view and both rulers. 1 or 0.
int32_t winCreateViewChildren(HWND frame, struct DOCWINSTR* record);
// Lays the view frame out in the board's design frame. 0.
int32_t winLayoutViewFrame(HWND frame);
// Repaints the whole design view of a view.
void winInvalidateView(VIEWSTR* view);

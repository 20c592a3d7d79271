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

// The mouse, key and character handling of a view, filled in by its owner
// (the editing of a design view). An empty entry leaves the message
// unhandled: the default procedure answers it.
struct WINVIEWINPUT {
  uint32_t (*mouseMove)(VIEWSTR* view, int32_t x, int32_t y, uint32_t keys);
  uint32_t (*buttonDown)(VIEWSTR* view, int32_t x, int32_t y, uint32_t keys);
  uint32_t (*buttonUp)(VIEWSTR* view, int32_t x, int32_t y, uint32_t keys);
  uint32_t (*doubleClick)(VIEWSTR* view, int32_t x, int32_t y, uint32_t keys);
  uint32_t (*rightButton)(VIEWSTR* view, int32_t x, int32_t y, uint32_t keys);
  uint32_t (*key)(VIEWSTR* view, int32_t keyWord);
  uint32_t (*typeChar)(VIEWSTR* view, uint32_t code);
};
void winSetViewInput(const WINVIEWINPUT* input);

// Window procedures of the view frame ("KVE_BCPX") and the design view.
LRESULT winViewFrameProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam);
LRESULT winViewWindowProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam);
// The view frame's children: the design view and both rulers. 1 or 0.
int32_t winCreateViewChildren(HWND frame, struct DOCWINSTR* record);
// Lays the view frame out in the board's design frame. 0.
int32_t winLayoutViewFrame(HWND frame);
// Repaints the whole design view of a view.
void winInvalidateView(VIEWSTR* view);

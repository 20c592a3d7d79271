// The two command dispatchers of a design view: the document's commands
// (closing, the window kind, commands carried on under another id) first,
// then the view's own (tools, scrolling by page, the queries).
#pragma once

#include <cstdint>

#include "gxwin/gdi.h"
#include "gxwin/gxwin.h"

struct DOCUMENTSTR;
struct DOCWINSTR;
struct VIEWSTR;

// Answers of the document dispatcher.
enum : int32_t {
  WIN_DOCCMD_DECLINED = -1,  // routed on down the view route
  WIN_DOCCMD_HANDLED = 0,    // *windowResult is the message result
  WIN_DOCCMD_RELEASED = 1,   // handled; the view's context was released here
  WIN_DOCCMD_REROUTE = 2,    // routed on as command *windowResult
};

int32_t winDocCommand(HDC dc, DOCWINSTR* record, DOCUMENTSTR* document, VIEWSTR* view, uint32_t id, uint32_t code,
                      LPARAM control, int32_t* windowResult);
// The view's commands; the answer is the message result (1 for the window
// kind query 333, the document for 416, else 0). Unknown ids do nothing.
intptr_t winViewCommand(VIEWSTR* view, uint32_t id, uint32_t code, LPARAM control);
// The command id of a WM_COMMAND's wParam replaced, its code kept.
WPARAM winReplaceCommand(WPARAM wParam, uint32_t id);
// The commands a design view carries out while its board is minimised.
bool winCommandAllowedMinimised(uint32_t id);
// The view's default zoom (command 404): the whole page unless the view is
// already fitted to the page, then the program's default percentage.
int32_t viewDefaultZoom(VIEWSTR* view);
// Command 617: the table whose cells the view edits selected as a whole
// object (the pointer tool). 1 when it is the view's current object
// afterwards; 0 without a table being edited.
int32_t txtSelectCurrentTable(VIEWSTR* view);

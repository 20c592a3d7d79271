// View device contexts, shared by reference count, and the plain page
// window: an MDI child of class "BCWP" holding a child view window of
// class "BCWPCHILD" and the two rulers, without board or panels.
#pragma once

#include <cstdint>

#include "gxwin/gdi.h"
#include "gxwin/gxwin.h"

struct VIEWSTR;

// The view's context with one more reference: the window's context got (and
// set up) when no reference is held, the design shell's band context for a
// view without a window; null for a view without a document or when no
// context can be had (no reference is taken then).
HDC winGetViewDC(VIEWSTR* view);
// Gives one reference back; the last one of a view with a window releases
// its context. Nothing for a view that holds none.
void winReleaseViewDC(VIEWSTR* view);
// The view of a child view window with one context reference taken; null
// when the window has none or no context can be had.
VIEWSTR* winGetWindowView(HWND window);

// Classes "BCWP" (3 slots: child view, horizontal and vertical ruler) and
// "BCWPCHILD" (1 slot: the view). 1.
int32_t winRegisterPageClasses(HINSTANCE instance);
int32_t winCreatePageChildren(HWND page, VIEWSTR* view, const char16_t* childClass);
// The page window's procedure switches to the program's resources around
// its message handler, which lays out the rulers and the child view, hands
// the view's messages on to it and closes through it; every other message
// goes to the default MDI child procedure.
LRESULT winPageWindowProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam);
LRESULT winPageWindowMessage(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam);
LRESULT winPageChildProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam);
// gxwin's count of open documents: plain page windows and design views
// each count from their creation to their destruction.
int32_t winOpenDocuments();
// A design view's window counts its document (1 on creation, -1 on
// destruction); the count never goes below 0.
void winCountOpenDocument(int32_t delta);

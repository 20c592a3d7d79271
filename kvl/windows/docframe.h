// What the frame asks of the document windows when it opens and creates
// documents: a new document window, finding or activating the window that
// already shows a file, the bundle files, and the few view calls the frame
// makes on a fresh window.
#pragma once

#include <cstdint>

#include "gxwin/gxwin.h"

struct VIEWSTR;
struct NEWDOCREQSTR;
struct PRINTREQSTR;

// Creates a document window inside the MDI client in `rect`: from the file
// (null: none), from the request (null: none), `templateFlag` non-zero
// opens the file as a new untitled document (8: as the new-document request
// says). The window, or null when it could not be made.
HWND winNewDocWindow(const RECT* rect, const char16_t* file, const NEWDOCREQSTR* request, int32_t templateFlag);
// The document window showing the file (kind 2: the file it saves to), or
// null.
HWND winFindOpenDocument(const char16_t* file, int32_t kind);
// Activates the window showing the file; that window, or null.
HWND winActivateOpenDocument(const char16_t* file);
// 35 when the file is a document bundle, else -1.
int32_t winProbeBundleFile(const char16_t* file);
// Opens the documents of a bundle in `rect`; 1 when one opened.
int32_t winOpenBundle(const char16_t* file, const RECT* rect);
// The view of a document window (null for another window).
VIEWSTR* winWindowView(HWND window);
// Makes the view's document untitled and gives it a title.
void winMakeUntitled(VIEWSTR* view);
void winSetDocTitle(VIEWSTR* view, const char16_t* title);
// Writes a picture of the view's design as the print request says (file,
// type, resolution, size, stock); 1 when written.
int32_t winExportDesignImage(VIEWSTR* view, const PRINTREQSTR* request);

// What the frame asks of the document windows when it opens and creates
// documents: a new document window, finding or activating the window that
// already shows a file, the bundle files, and the few view calls the frame
// makes on a fresh window.
#pragma once

#include <string>

#include <cstdint>

#include "gxwin/gxwin.h"

struct VIEWSTR;
struct NEWDOCREQSTR;
struct PRINTREQSTR;

// Options of winNewDocWindow.
enum : uint32_t {
  WIN_NEW_UNTITLED_COPY = 0x1,  // the file opens as a new untitled document
  WIN_NEW_PRINT_VIEW = 0x2,     // a view for printing: no frame bounds, no focus
  WIN_NEW_QUICK_START = 0x4,    // the layout set starts in quick start, no selection tool
  WIN_NEW_QUICK_DEFAULTS = 0x8  // the chosen stocks become their blocks' quick-start defaults
};
// Creates a document window (a board window, MDI child of the frame's
// client) in `rect` (null: the client's whole area): the file is loaded
// into it (null: none), else a new design is set up from the request, one
// layout per requested stock. `options` are WIN_NEW_*; `minimized` non-zero
// creates the window minimised. The window, or null when it could not be
// made (too many design windows, no memory, or the file or a layout failed:
// the window is gone again then).
HWND winNewDocWindow(const RECT* rect, const char16_t* file, const NEWDOCREQSTR* request, int32_t options,
                     int32_t minimized = 0);
// The document window showing the file (kind 2: the file it saves to; the
// same file is the same device and inode, or the same name when it does not
// exist), or null.
HWND winFindOpenDocument(const char16_t* file, int32_t kind);
// Activates the window showing the file; that window, or null.
HWND winActivateOpenDocument(const char16_t* file);
// 35 when the file is a document bundle, else -1.
int32_t winProbeBundleFile(const char16_t* file);
// Opens the documents of a bundle in `rect`; 1 when one opened.
int32_t winOpenBundle(const char16_t* file, const RECT* rect);
// The view of a document window (null for another window).
VIEWSTR* winWindowView(HWND window);
// Makes the view's document untitled: no path, the next untitled number
// and the untitled title.
void winMakeUntitled(VIEWSTR* view);
// Titles the view's document window "<name> (<kind>)": the document's
// name (its file name, or "Untitled <n>") and the kind text (null: "Design").
void winSetDocTitle(VIEWSTR* view, const char16_t* kind);
// Writes a picture of the view's design as the print request says (file,
// type, resolution, size, stock); 1 when written, else 0 with what was
// wrong in `why` (when given): a selection the document does not have, an
// image too large, a file that may not be replaced or cannot be written.
int32_t winExportDesignImage(VIEWSTR* view, const PRINTREQSTR* request, std::string* why = nullptr);

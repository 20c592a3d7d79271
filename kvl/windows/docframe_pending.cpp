// Stand-ins for the document-window calls of the frame until document
// windows exist: no window is made, found or opened.
#include "windows/docframe.h"

HWND winNewDocWindow(const RECT*, const char16_t*, const NEWDOCREQSTR*, int32_t) { return HWND(); }
HWND winFindOpenDocument(const char16_t*, int32_t) { return HWND(); }
HWND winActivateOpenDocument(const char16_t*) { return HWND(); }
int32_t winProbeBundleFile(const char16_t*) { return -1; }
int32_t winOpenBundle(const char16_t*, const RECT*) { return 0; }
VIEWSTR* winWindowView(HWND) { return nullptr; }
void winMakeUntitled(VIEWSTR*) {}
void winSetDocTitle(VIEWSTR*, const char16_t*) {}
int32_t winExportDesignImage(VIEWSTR*, const PRINTREQSTR*) { return 0; }

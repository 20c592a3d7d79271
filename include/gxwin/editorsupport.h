// Small window-library calls the picture editor stands on: the program
// folder, the paint bracket, the theme's colours, the free function of
// list items made in the library's memory, and the texts of a hosted
// page's elements found by id.
#pragma once

#include <cstdint>

#include "gxmemman/gxbase.h"
#include "gxwin/gdi.h"
#include "gxwin/gxwin.h"

// The program folder (gxProgPath: the executable's folder, ending in a
// separator) written into buffer (size units with the terminator); its
// length, or 0 with an empty buffer when it does not fit. The capacity is
// given: the folder's length is the machine's, not the caller's.
GXAPI int32_t gxGetProgPath(char16_t* buffer, int32_t size);

// Begins painting a window: BeginPaint's context and update area, null
// (nothing to paint) for a null record or a window that is not there. The
// bracket is closed with EndPaint.
GXAPI HDC gxBeginPaint(HWND window, PAINTSTRUCT* paint);

// The theme's system colour `index` for the window (the window follows
// its theme, gxThemeInheret). The default theme keeps the system's
// colours: gxGetSysColor(index), 0 for an index it does not know.
GXAPI COLORREF gxThemeGetSysColor(HWND window, int32_t index);

// A colour of the theme by colour id for a theme control in a state;
// GX_THEME_NO_COLOR when the theme has no such colour (the caller keeps
// its own). The default theme's colours hold for every control and state.
constexpr COLORREF GX_THEME_NO_COLOR = 0xFFFFFFFFu;
enum : int32_t {
  GX_THEMECOLOR_PANEL = 3802,  // the background of side panels (picture editor)
};
GXAPI COLORREF gxThemeGetColorEx(HWND window, intptr_t control, int32_t state, int32_t id);

// The delete function of lists whose entries are blocks of the library's
// memory (vmAlloc): frees one entry; null is ignored.
GXAPI void gxPicToolFreeListItem(void* item);

// A hosted page's elements by id (gxGetHTMLDocument gives the document).
// gxHTMLEnumElementIDs hands the id of every element that has one, in
// document order, to proc until it answers 0, and answers how many it
// handed; -1 when it cannot run (no document, the page is gone, no proc).
// The page may be changed from proc.
struct GXHTMLDOCUMENT;
typedef BOOL (*GXHTMLIDPROC)(GXHTMLDOCUMENT* document, const char16_t* id, void* user);
GXAPI int32_t gxHTMLEnumElementIDs(GXHTMLDOCUMENT* document, GXHTMLIDPROC proc, void* user);
// The first element with the id (case counts) gets the text as its whole
// content, taken as text, never as markup. 1 when set; 0 for no element,
// no document or a page that is gone.
GXAPI BOOL gxHTMLSetElementText(GXHTMLDOCUMENT* document, const char16_t* id, const char16_t* text);
// A button's text: an INPUT element's value, a BUTTON element's content.
// 0 for any other element and as gxHTMLSetElementText.
GXAPI BOOL gxHTMLSetButtonText(GXHTMLDOCUMENT* document, const char16_t* id, const char16_t* text);

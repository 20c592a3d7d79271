// Documents and views in memory: a new document with its defaults and its
// three pools, renewing and freeing it, views with their program-wide list,
// and the master-page records of a page.
#pragma once

#include <cstdint>

#include "doc/services.h"
#include "windows/docwin.h"

// A page rectangle of eight 16-bit values: two zeros, width, height, then
// the left, top, right and bottom margins.
struct WINPAGEDEF {
  int16_t x;
  int16_t y;
  int16_t width;
  int16_t height;
  int16_t left;
  int16_t top;
  int16_t right;
  int16_t bottom;
};

// winInitDocument flags.
enum : uint32_t { WIN_INIT_KEEP_PATH = 0x2 };

// A zero-filled document from the global pool with the defaults of a new
// document (untitled number: the untitled counter plus 1, not advanced).
// Null when memory or a default fails; nothing is left allocated then.
DOCUMENTSTR* winNewDocument(const WINPAGEDEF* page);
// Clears the record and fills the new-document defaults; page null means
// 10,200 by 13,200 with margins of 1,200. WIN_INIT_KEEP_PATH keeps the path.
// 1, or 0 with the record cleared again when a step fails.
int32_t winInitDocument(DOCUMENTSTR* document, const WINPAGEDEF* page, int32_t number,
                        uint32_t flags);
// Frees everything the record owns and zeroes it, keeping its first view
// and its path.
void winClearDocument(DOCUMENTSTR* document);
// Releases the picture of every record of the document's picture list
// (gxFreePicture: a temporary copy is deleted), each once even when the
// list's links come back on themselves; a released record no longer owns
// its copy, so releasing again deletes nothing. The records stay in the
// pools. Returns 1.
int32_t winFreeDocPictures(DOCUMENTSTR* document);
// winClearDocument, then frees the record. 1, or 0 for null.
int32_t winFreeDocument(DOCUMENTSTR* document);
// The format, main and small pool; 0 with none left behind when one fails.
int32_t winCreateDocPools(DOCUMENTSTR* document);
// Called after a document was loaded or attached; returns 1.
int32_t winOnDocumentLoaded(DOCUMENTSTR* document, VIEWSTR* view);

// Pools of a document by role.
inline GXPOOL* winFormatPool(const DOCUMENTSTR* d) { return d->pools[DOCPOOL_FORMAT]; }
inline GXPOOL* winMainPool(const DOCUMENTSTR* d) { return d->pools[DOCPOOL_MAIN]; }
inline GXPOOL* winSmallPool(const DOCUMENTSTR* d) { return d->pools[DOCPOOL_SMALL]; }

// A zero-filled view from the global pool, placed first in the document's
// list and in the program-wide list; null on failure.
VIEWSTR* winNewView(HWND window, DOCUMENTSTR* document);
// Releases a held context, unlinks the view and frees it. Returns 1.
int32_t winFreeView(VIEWSTR* view);
// Places the scroll origin of a new view from its window and the first
// page format.
void winSetInitialScroll(VIEWSTR* view);
// Head of the program-wide list of views (linked through VIEWSTR::next).
VIEWSTR* winFirstView();

// winGetPageRecord is declared with the model's services (doc/services.h).
// Creates the master-page records of the page's page format on first use
// (two for facing pages) from the main pool. 0 when memory is exhausted or
// the page has no page format.
int32_t winEnsurePageGuides(DOCUMENTSTR* document, int32_t page);

// A page format's rectangle as eight 16-bit values, and back.
struct PAGEFMTSTR;
void winPageFormatToDef(const PAGEFMTSTR* format, WINPAGEDEF* def);
void winPageDefToFormat(const WINPAGEDEF* def, PAGEFMTSTR* format);

// Program-wide values new documents and views start from.
// The untitled counter: 0 at start, only grows.
int32_t winUntitledCounter();
// Advances the untitled counter and answers its new value: the number of a
// new untitled document (numbers of closed documents are not reused).
int32_t winNextUntitledNumber();
// The view flags new views start with.
uint16_t winViewFlags();
void winSetViewFlags(uint16_t flags);
// The default tab step of new documents (design units): setting "DEFTAB"
// of section "WPDEFDIM", 600 when unset.
int32_t winDefaultTabStep();
// One screen pixel in design units, horizontally and vertically.
int32_t winPixelDx();
int32_t winPixelDy();
// The board background brush of all views, the menus of label documents
// and the program's accelerator table (null while the window library has
// none).
GXBRUSHOBJ* winBoardBrush();
GXMENUOBJ* winLabelDocumentMenu();
GXMENUOBJ* winLabelWindowMenu();
// The frame hands over the menus it loaded (null when it frees them).
void winSetLabelMenus(GXMENUOBJ* menu, GXMENUOBJ* windowMenu);
// The program's accelerator table, which every new document takes (the
// frame loads it at start and hands it over; null before that).
GXACCEL* winProgramAccelerators();
void winSetProgramAccelerators(GXACCEL* table);

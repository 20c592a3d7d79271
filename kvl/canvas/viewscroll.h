// Scrolling a design view: by scroll-bar codes and so that a rectangle of a
// text store's layout entry comes into view. The view's scroll position is
// kept inside the continuous layout of its pages.
#pragma once

#include <cstdint>

#include "win32/wintypes.h"

// The scroll-bar codes (VIEWSB_*) and these declarations are in
// doc/services.h too, for the text engine.
#include "doc/services.h"

struct DOCUMENTSTR;
struct TEXTSTORESTR;
struct VIEWSTR;

// Further vertical codes of viewVScroll: the top and the bottom of the
// document.
enum : int32_t { VIEWSB_TOP = 6, VIEWSB_BOTTOM = 7 };

// The view's client height in design units (0 without a window).
int32_t viewClientHeightUnits(const VIEWSTR* view);
// Moves the vertical position: 200 units a line, the client height a page,
// the whole way up or down, or by value; kept between 0 and the content height less the client
// height. The window is invalidated and the caret placed again. 1 when the
// position changed.
int32_t viewVScroll(VIEWSTR* view, int32_t code, int32_t value, int32_t layoutFirst);
// The horizontal position: 1200 units a line, the client width a page, or
// by value; kept between 0 and the widest page less the client width.
int32_t viewHScroll(DOCUMENTSTR* document, VIEWSTR* view, int32_t code, int32_t value);
// Scrolls so that the rectangle (x, y, width, height) of the store's layout
// entry is visible: vertically as mode says (1 its top at the window's
// top when it must move, 2 its bottom at the window's bottom when above,
// else the least move), horizontally by whole steps of 300 units' worth of
// pixels rounded up to 8 pixels. maxHeight (when not 0) limits the height
// taken as the window's. 1 when the position changed.
int32_t viewScrollRectIntoView(TEXTSTORESTR* store, VIEWSTR* view, int32_t entry, int32_t x, int32_t y,
                               int32_t width, int32_t height, int32_t maxHeight, int32_t mode, int32_t flags);
// Turns n points of a layout entry of the store into page coordinates:
// the store's quarter turns ((x, y) to (-y, x), (-x, -y) or (y, -x)), then
// the entry's area left and top. Nothing for an entry the store lacks.
void viewStorePointsToPage(const TEXTSTORESTR* store, int32_t entry, POINT* points, int32_t n);
// Moves the view to (x, y) held inside its scroll limits (then moved by
// the centring offsets a label view keeps) and, unless flags has 2, above
// the end of the content; a move shorter than the window's height lands
// on the start of the screen pixel it falls in and moves the band repaint's
// progress with the picture, a longer one ends it at the window's bottom;
// sets the scroll bars' positions and places the
// caret again; with flags 1 the pages in the window are laid out first and
// the window is painted at once. 1 when the position changed, else 0.
int32_t viewScrollTo(VIEWSTR* view, int32_t x, int32_t y, int32_t flags);
// The top of the document (x 0, y the page gap) and its end (x 0, the
// content less the window's height).
void viewScrollHome(VIEWSTR* view);
// Scrolls the window's picture (ScrollWindow) when dx or dy is not 0; in
// the tools above 22 the document's view hook hears of it before (request
// 1, value 1) and after (request 1, value 0). 1 when the window scrolled.
int32_t viewScrollWindow(VIEWSTR* view, HWND window, int32_t dx, int32_t dy, const RECT* rect, const RECT* clip);
void viewScrollEnd(VIEWSTR* view);
// The page at the top of the window: the first whose top plus its
// layout-area height is not above the scroll position, else the last page
// (0 without pages).
int32_t viewTopPageIndex(const VIEWSTR* view);
// Tells the vertical ruler where that page stands: its top relative to
// the scroll position with its layout-area height (ruler command 14, no
// gap), and its index (command 19).
void viewUpdateVRulerOrigin(VIEWSTR* view);
// Recomputes the view frame's scroll bars from the pages, the window's size
// and the view's limits: horizontally in design units (minimum x up to the
// widest page less the window, the window's width a page), vertically in
// thousandths of the content; with the view's flag 0x40 an axis that fits
// gets no range. Then holds the horizontal position inside its range. Does
// nothing for a view without a window or one that only shows. This is the
// scroll-range service the document windows install.
void viewUpdateScrollBars(VIEWSTR* view);

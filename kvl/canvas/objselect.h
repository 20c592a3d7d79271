// Object selection of a view (the selected bits, the current object and the
// selection count), select all, rubber-band selection, alignment of the
// selection, and snapping of positions to the grid and to guides.
#pragma once

#include <cstdint>

#include "doc/objects.h"
#include "doc/view.h"
#include "win32/wintypes.h"

// "No mark" / "no guide found".
constexpr int32_t kNoSnap = 0x7FFFFFFF;

// Rubber-band key bits.
enum : int32_t { SEL_KEY_SHIFT = 0x0004, SEL_KEY_CTRL = 0x0008 };

// The first object of the view's current list and how many objects to
// visit (INT32_MAX: the whole list); null without a current list.
OBJECTSTR* viewFirstObject(VIEWSTR* view, int32_t* count);
// The union of the rectangles of the first count objects of a list (all of
// them, or only the selected ones); empty: left = top = 0x7FFFFFFF,
// right = bottom = 0x80000000. 1.
int32_t objGetListBounds(OBJECTSTR* first, int32_t count, int32_t all, RECT* rect);
int32_t viewSelectionBounds(VIEWSTR* view, RECT* rect);

// Selects (toggles) object, adding it to the selection when bit 0 of add
// is set and the rules allow it; null deselects everything. The other bits
// are a caller's mode (the design cells select in mode 6 or 0) and do not
// add. 1.
int32_t viewSelectObject(VIEWSTR* view, OBJECTSTR* object, int32_t add);

// The rulers' selection marks: the horizontal ruler marks left and right,
// the vertical one top and bottom; 0x7FFFFFFF is no mark. For page >= 0
// the view's context is set up for the page first (0 when it cannot be);
// for page >= -1 the values are design units turned into device units on
// the view's context, below -1 they are device units already. 1.
int32_t viewSetRulerMarks(VIEWSTR* view, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t page);
// In the object tools with a current object the rulers mark the
// selection's bounds on its page; otherwise they show no marks.
void viewUpdateRulerSelectionMarks(VIEWSTR* view);
// Selects (on) or deselects every object of the current list. 1.
int32_t viewSelectAll(VIEWSTR* view, int32_t on);
// The first selected object of the current list becomes current.
void viewPickCurrentObject(VIEWSTR* view);
// After a selection change: the selected objects whose handle kind changed
// (two selected show none, one shows its own) have their marks drawn
// again; the blink timer runs while a page's objects are selected.
void viewRefreshChangedMarks(VIEWSTR* view);
// Rubber-band selection over rect on the view's current page; keys carry
// SEL_KEY_SHIFT and SEL_KEY_CTRL. 1.
int32_t viewSelectInRect(VIEWSTR* view, const RECT* rect, int32_t keys);
// Alignment commands: 0 left, 1 centres horizontally, 2 centre on the
// design horizontally, 3 right, 4 top, 5 centres vertically, 6 centre on
// the design vertically, 7 bottom. 1, or 0 when nothing was moved.
int32_t viewAlignSelection(VIEWSTR* view, int32_t kind);
// The current design cell's rectangle (origin and size less the allowance).
int32_t viewDesignRect(const DOCUMENTSTR* document, RECT* rect);
// The range an object's x and y may take on a page of the view (limits:
// left, top, right, bottom): the page's area, narrowed to where at least
// part of an object of the object's size (0 x 0 for null) still meets the
// design cell. origin, when given, gets the design cell's origin, which the
// property dialogs show positions from. 1, or 0 for a page that is not
// laid out (limits and origin zeroed). keepCell is accepted for callers
// that already brought the design cell up to date; the cell is read as
// the document keeps it.
int32_t objGetPositionLimits(VIEWSTR* view, const OBJECTSTR* object, int16_t limits[4], int32_t origin[2],
                             int32_t page, int32_t keepCell);

// The guide snap distance in design units on the context (a 96 dpi screen
// at 100 % without one).
int32_t viewSnapDistance(HDC dc, const DOCUMENTSTR* document, int32_t vertical);
// Grid snapping of one coordinate (unchanged with grid snapping off).
int32_t snapToGridX(const DOCUMENTSTR* document, int32_t x);
int32_t snapToGridY(const DOCUMENTSTR* document, int32_t y);
// The nearest vertical (horizontal) guide within the snap distance, as a
// page coordinate, or kNoSnap.
int32_t snapToGuideX(HDC dc, int32_t x, DOCUMENTSTR* document, int32_t page);
int32_t snapToGuideY(HDC dc, int32_t y, DOCUMENTSTR* document, int32_t page);
// Snaps an object's near edge, far edge or centre to a guide, else its
// near edge to the grid; width (height) 0 snaps a single edge.
int32_t snapX(HDC dc, DOCUMENTSTR* document, int32_t page, int32_t x, int32_t width);
int32_t snapY(HDC dc, DOCUMENTSTR* document, int32_t page, int32_t y, int32_t height);

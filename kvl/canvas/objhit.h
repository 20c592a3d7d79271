// Geometry and hit testing of design objects: zones of a rectangle, rotated
// rectangles, handles, the part of an object under a point with its cursor
// and status text, and the object under a point with cycling through
// stacked objects.
#pragma once

#include <cstdint>

#include "win32/wintypes.h"

struct DOCUMENTSTR;
struct OBJECTSTR;
struct VIEWSTR;

// Hit parts.
enum : int32_t {
  HIT_MISS = 0,
  HIT_INLINE_BODY = -1,
  HIT_BODY = 1,
  HIT_HANDLE_FIRST = 2,   // 2 to 9: top-left clockwise to left edge
  HIT_HANDLE_LAST = 9,
  HIT_WRAP_FIRST = 11,    // 11 to 18: wrap-margin handles
  HIT_WRAP_LAST = 18,
  HIT_ROTATE = 21,
};

void objGetOuterRect(const OBJECTSTR* object, RECT* rect);
// The unrotated content rectangle and the angle (hundredths of a degree).
// With inStore an inline object's rectangle is moved by the origin of the
// store whose text holds it, into the coordinates of the page.
int32_t objGetRotationBox(const OBJECTSTR* object, RECT* rect, int32_t inStore = 0);
// Wrap mode 3: content grown by the margins, pivot its content corner and
// the angle; otherwise the outer rectangle, pivot (x, y) and angle 0;
// inStore as above (the pivot moves with the rectangle).
int32_t objGetHitBox(const OBJECTSTR* object, RECT* rect, POINT* pivot, int32_t inStore = 0);
// The zone of a point against the object's content rectangle turned by
// angle about its top-left corner (the caret placement in turned frames).
int32_t objZoneOfPoint(const OBJECTSTR* object, int32_t x, int32_t y, int32_t tx, int32_t ty, int32_t angle);

int32_t objZone(int32_t x, int32_t y, const RECT* rect, int32_t tx, int32_t ty);
int32_t objZoneRotated(const RECT* rect, POINT pivot, int32_t x, int32_t y, int32_t tx, int32_t ty,
                       int32_t angle);
// Handles of w x h on the content corners and edge midpoints (2 to 9), the
// point turned back by the object's angle; 0 when none is hit.
int32_t objHitHandles(const OBJECTSTR* object, int32_t x, int32_t y, int32_t w, int32_t h);
// The part of an object under a point, tolerances in design units (8
// pixels) and handles of hs x hs (10 pixels); showWrap as the "ShowWrap"
// setting.
int32_t objHitTestRotated(const OBJECTSTR* object, int32_t x, int32_t y, int32_t tol, int32_t hs,
                          int32_t showWrap, int32_t textOnly);
// The handle part pointing the same way on screen for the object's angle,
// with the cursor resource and status text id of the part (cursor 0: the
// tool's cursor).
int32_t objPartCursor(const OBJECTSTR* object, int32_t part, int32_t* cursor, int32_t* status);
// ---------------------------------------------------------------------------
// Hit testing against a view: tolerances in screen pixels are design units
// on the view's context (the windows' resolution at the view's zoom without
// one).

// Design units of a number of screen pixels, at least 1.
int32_t objViewPixels(const VIEWSTR* view, int32_t pixels, int32_t vertical);
// A line: 0 miss, 1 on the line, 2 near its first end, 6 near its second.
int32_t objHitLine(VIEWSTR* view, OBJECTSTR* line, int32_t x, int32_t y);
// The part of an object under a point: the rotation knob of a selected
// object whose marks have one, the handles, then the body or the
// wrap-margin handles ("ShowWrap"); in the crop tool only pictures have
// resize handles.
int32_t objHitTestRotated(DOCUMENTSTR* document, VIEWSTR* view, OBJECTSTR* object, int32_t x, int32_t y,
                          int32_t textOnly);
// A text effect's outline (the cells of its bent characters, where the
// painter lays them, and those of the shadow copy), kept with the effect
// while its text box keeps its size: objEffectOutlineHit answers 1 when the
// point of the page lies on it, objEffectShapeInRect when the outline lies
// in or crosses the rectangle (touching counts). Both answer 1 for an
// effect that is hit on its whole box: a filled frame, no text, an empty
// box, or one whose text cannot be laid out (it is painted as a box).
int32_t objEffectOutlineHit(VIEWSTR* view, OBJECTSTR* effect, int32_t x, int32_t y);
int32_t objEffectShapeInRect(VIEWSTR* view, OBJECTSTR* effect, const RECT* rect);
// objHitTestRotated, or the line and circular-text tests of those types.
int32_t objHitTest(DOCUMENTSTR* document, VIEWSTR* view, OBJECTSTR* object, int32_t x, int32_t y,
                   int32_t textOnly);
// Shows the cursor and status text of a part (objPartCursor; the crop
// tool's own on a picture); returns the part.
int32_t objSetPartCursor(VIEWSTR* view, OBJECTSTR* object, int32_t part);
int32_t objSetHitCursor(VIEWSTR* view, OBJECTSTR* object, int32_t part, int32_t x, int32_t y);
int32_t objHitTestWithCursor(DOCUMENTSTR* document, VIEWSTR* view, OBJECTSTR* object, int32_t x, int32_t y,
                             int32_t textOnly);
// Whether a point hits an object: a group where one of its members is
// hit; a type in edgeTypes (bit t for type t), whose inside belongs to its
// text, only on or outside its content border within 3 pixels; any other
// object where its part under the point is not a miss.
int32_t objHitPoint(VIEWSTR* view, OBJECTSTR* object, int32_t x, int32_t y, uint32_t edgeTypes);
// The first object of a list, front to back, of the view's design, block
// and layout that the view may select and that the point hits; with after,
// the first such object behind it, or the front-most hit of the list when
// none lies behind it (repeated clicks step through stacked objects). With
// intoGroups a hit group gives its last member in chain order that is hit
// (the group when none is); a wrapped-round result is given as it is.
OBJECTSTR* objHitList(VIEWSTR* view, OBJECTSTR* first, int32_t x, int32_t y, int32_t intoGroups,
                      uint32_t edgeTypes, OBJECTSTR* after);
// A page's own objects (into groups in the group tools), then its master
// objects when the page shows them and the document does not hide them.
OBJECTSTR* objHitPage(DOCUMENTSTR* document, VIEWSTR* view, int32_t page, int32_t x, int32_t y,
                      uint32_t edgeTypes, OBJECTSTR* after);
// The first hit among the objects floating in a layout entry.
struct TEXTSTORESTR;
OBJECTSTR* objHitEntryList(VIEWSTR* view, TEXTSTORESTR* store, int32_t entry, int32_t x, int32_t y);
// The floating objects of the entry, else the inline object at the text
// position under the point; null for a table or when the object's outer
// rectangle (edges included) does not hold the point.
OBJECTSTR* objOrTextHit(TEXTSTORESTR* store, VIEWSTR* view, int32_t entry, int32_t x, int32_t y);
// The object under a point of a page: the view's current object first,
// then the text being edited, then the page (with cycle, the object
// behind the current one).
OBJECTSTR* objUnderPoint(VIEWSTR* view, int32_t x, int32_t y, int32_t page, uint32_t edgeTypes, int32_t cycle);
// The same for a device point of the view's window, without cycling.
OBJECTSTR* objUnderMouse(VIEWSTR* view, int32_t x, int32_t y, uint32_t edgeTypes);
// Rectangles that touch (edges included).
int32_t rectsTouch(const RECT* a, const RECT* b);
// Rotation: a text frame's angle also sets its store's quarter turns;
// pictures keep 16 bits; a text effect drops its cached outline. The outer
// rectangle is not recomputed.
void objSetFrameRotation(OBJECTSTR* frame, int32_t angle);
void objSetRotation(OBJECTSTR* object, int32_t angle);
// Places a rotatable object whose unrotated content rectangle is given,
// turned by its angle about centre: the outer rectangle, the content offset
// and size; the wrap outline is dropped.
void objSetRotatedRect(OBJECTSTR* object, const RECT* content, POINT centre);
// A new outer rectangle with the content kept: the margins take the
// difference (never below 0).
void objSetOuterRect(OBJECTSTR* object, const RECT* rect);
// For the store of an inline frame or of a cell of an inline table, adds
// the holding store's first entry's left and top; 1 when moved.
int32_t objAddStoreOrigin(TEXTSTORESTR* store, int32_t* x, int32_t* y);
// Turns a rectangle about a pivot by quarter turns (1 to 3).
void objTurnRect(RECT* rect, POINT pivot, int32_t quarter);

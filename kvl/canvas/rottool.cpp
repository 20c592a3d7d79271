// The rotation tool: see rottool.h.
#include "canvas/rottool.h"

#include "canvas/objects.h"
#include "canvas/objhit.h"
#include "canvas/objselect.h"
#include "canvas/objtrack.h"
#include "canvas/paint.h"
#include "doc/document.h"
#include "doc/objects.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxwin/gxwin.h"

namespace {

// Lets the mouse turn or move objects by feeding the pointer tools' drag machine. rotToolDownAt
// finds the object and part under the press through rotToolHit, records them in the shared drag
// state and starts the drag; rotToolMoveAt and rotToolUpAt then read that state to choose between
// hovering, forwarding to the pointer handlers and going idle. A single selected circular text
// skips all this and goes straight to the pointer handlers.
constexpr int8_t kToolSelect = 5;
constexpr int32_t kToolCursorRotatable = 18, kToolCursorOther = 19;
constexpr int32_t kRotatePart = 21;

bool OneCircularText(const VIEWSTR* view) {
  return view->selectedCount == 1 && view->currentObject && view->currentObject->type == OBJ_CIRCTEXT;
}

void ShowCursor(uint32_t id, int32_t toolEntry) {
  // A cursor id of 0 means no special cursor, and the tool cursor table's entry is shown instead.
  if (id) gxSetCursor(gxLoadCursor(gxGetAppRes(), id));
  else gxSetCursor(winToolCursor(toolEntry));
}

}  // namespace

int32_t rotToolRotatable(const OBJECTSTR* o) {
  // Group members are refused whatever their type, so a picture inside a group does not turn
  // alone.
  if (!o || (o->flags & OF_GROUP_MEMBER)) return 0;
  switch (o->type) {
    case OBJ_TEXTFRAME: case OBJ_PICTURE: case OBJ_TEXTEFFECT: case OBJ_BARCODE: case OBJ_CIRCTEXT:
      return 1;
    default:
      return 0;
  }
}

int32_t rotToolHit(DOCUMENTSTR* d, VIEWSTR* view, OBJECTSTR* o, int32_t x, int32_t y, uint32_t* cursorId) {
  int32_t part = 0;
  uint32_t status = ROT_STATUS_OTHER, cursor = 0;
  int32_t fallback = kToolCursorOther;
  if (rotToolRotatable(o)) {
    part = objHitTestRotated(d, view, o, x, y, 0);
    status = ROT_STATUS_ROTATABLE;
    fallback = kToolCursorRotatable;
  }
  if (part == HIT_BODY) {
    // Corners have the even parts 2 to 8; other parts except the body fall through to 0.
    cursor = ROT_CURSOR_MOVE;
  } else if (part == 2 || part == 4 || part == 6 || part == 8) {
    // The corner's cursor points the way the corner lies on screen: each
    // 45 degrees of the object's angle (rounded) turns it one step on.
    const int32_t a = objGetRotation(o);
    // Angles are in hundredths of a degree. At 9000 the rounding gives 11250 / 4500 = 2 steps, so
    // part 4 gets index 4 and cursor 2141, against 2139 unturned. The mask wraps past the last
    // cursor: part 8 at 9000 gives 8, which becomes 0.
    const int32_t index = a ? ((part + (a + 2250) / 4500 - 2) & 7) : part - 2;
    cursor = ROT_CURSOR_FIRST + static_cast<uint32_t>(index);
    status = ROT_STATUS_CORNER;
  } else {
    part = 0;
  }
  ShowCursor(cursor, fallback);
  if (cursorId) *cursorId = cursor;
  winSetStatusText(status);
  return part;
}

int32_t rotToolDownAt(VIEWSTR* view, int32_t x, int32_t y, int32_t page, int32_t keys) {
  if (!view || !view->document) return 0;
  if (OneCircularText(view)) return viewPointerDownAt(view, x, y, page, keys);
  DOCUMENTSTR* d = view->document;
  DRAGSTATESTR* g = viewDragState();
  g->view = view;
  g->trackingKind = TRACK_PRESSED;
  g->page = page;
  g->pressX = x;
  g->pressY = y;
  g->part = 0;
  // A page without a record cannot be pressed, so the tracking state set above is taken back.
  if (!objPageRecord(d, page)) {
    g->trackingKind = TRACK_IDLE;
    return 0;
  }
  int32_t part = 0;
  OBJECTSTR* target = nullptr;
  OBJECTSTR* current = view->currentObject;
  // The current object has first claim on the press, so its corners can be caught even where
  // another object lies over them.
  if (view->selectedCount <= 1 && current && current->page == page) {
    part = rotToolHit(d, view, current, x, y);
    if (part) target = current;
  }
  if (!part) {
    // The floating and inline objects of the main flow at the page, then
    // the page's own lists.
    OBJECTSTR* found = nullptr;
    // The page must be within the main text's layout entries before the text's objects are
    // searched.
    if (d->mainText && d->mainText->layout && page < d->mainText->entryCount)
      found = objOrTextHit(d->mainText, view, page, x, y);
    if (!found) found = objHitPage(d, view, page, x, y, 0, nullptr);
    if (found) part = rotToolHit(d, view, found, x, y);
    // With nothing found this passes null, leaving no object selected before the press goes to the
    // pointer tool.
    viewSelectObject(view, found, 0);
    target = found;
  }
  if (!target) {
    view->toolMode = kToolSelect;
    return viewPointerDownAt(view, x, y, page, keys);
  }
  // Kept in the shared state because the move and release handlers test it for a body drag.
  g->part = part;
  dragStart(view, target, page, x, y, part == HIT_BODY ? DRAG_MOVE : kRotatePart, keys);
  return part;
}

void rotToolMoveAt(VIEWSTR* view, int32_t x, int32_t y, int32_t keys) {
  if (!view || !view->document) return;
  DRAGSTATESTR* g = viewDragState();
  if (OneCircularText(view) || (g->view == view && g->trackingKind == TRACK_OBJECT)) {
    viewPointerMoveAt(view, x, y, keys);
    return;
  }
  if (g->trackingKind == TRACK_IDLE || g->view != view) {
    // Hovering: the current object's corners on its page.
    OBJECTSTR* o = view->currentObject;
    // Only a single selected object on the view's current page is tested for corners; otherwise
    // the plain tool cursor shows.
    if (view->selectedCount == 1 && o && o->page == view->currentPage) rotToolHit(view->document, view, o, x, y);
    else ShowCursor(0, kToolCursorOther);
    return;
  }
  // The press is this view's own but no object is tracked yet: only a body press is passed on.
  if (g->part == HIT_BODY) viewPointerMoveAt(view, x, y, keys);
}

void rotToolUpAt(VIEWSTR* view, int32_t x, int32_t y, int32_t keys) {
  if (!view || !view->document) return;
  DRAGSTATESTR* g = viewDragState();
  if (OneCircularText(view) || g->part == HIT_BODY) {
    viewPointerUpAt(view, x, y, keys);
    return;
  }
  // A turned frame's outline drawn during the drag goes with a repaint.
  if (view->currentObject && view->currentObject->type == OBJ_TEXTFRAME)
    viewInvalidateObject(view, view->currentObject);
  // Without a tracked object there is nothing to finish, so the state just returns to idle.
  if (g->view == view && g->trackingKind == TRACK_OBJECT) viewPointerUpAt(view, x, y, keys);
  else g->trackingKind = TRACK_IDLE;
}

#include "canvas/objtrack.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "canvas/guides.h"
#include "canvas/objects.h"
#include "canvas/objhit.h"
#include "canvas/objselect.h"
#include "canvas/objservices.h"
#include "canvas/paint.h"
#include "canvas/piccache.h"
#include "canvas/piccrop.h"
#include "doc/document.h"
#include "doc/objtypes.h"
#include "doc/services.h"
#include "doc/textstore.h"
#include "gxmemman/pool.h"
#include "gxwin/gdi.h"
#include "gxwin/gxwin.h"
#include "gxwin/picture.h"
#include "text/layout.h"
#include "text/textenter.h"
#include "text/textstore.h"

namespace {

constexpr int32_t kUndoMoveObjects = 29;
constexpr int32_t kUndoResizeObject = 33;
constexpr int32_t kThresholdPx = 3;
constexpr int32_t kWalkLimit = 1000000;
// Document flag word (DOCUMENTSTR::viewFlags): presses do not hit guides.
constexpr uint16_t kNoGuideHits = 0x0010;
constexpr uint16_t kNoMasterHits = 0x0008;
constexpr int32_t kToolSelect = 5, kToolCrop = 10, kToolGroup = 16;

DRAGSTATESTR g_drag{};
TRACKSTR g_track{};
// Whether the XOR strip of a guide drag is on the screen.
bool g_guideShown = false;
// Whether the XOR outline of a rubber band is on the screen.
bool g_bandShown = false;
// The pressed-moved flag and the pointer's offset from the press, while a
// press has not started a drag.
bool g_pressedMoved = false;
int32_t g_pressedDx = 0, g_pressedDy = 0;

// Draws (or, drawn twice, erases) the strip of the guide being dragged.
void ToggleGuideStrip(VIEWSTR* view) {
  if (!view->dc) return;
  viewDrawGuideDrag(view->dc);
  g_guideShown = !g_guideShown;
}

// Draws (or, drawn twice, erases) the rubber band from the start point to
// the current one.
void ToggleBand(VIEWSTR* view) {
  if (!view->dc) return;
  const RECT r{g_track.startX, g_track.startY, g_track.currentX, g_track.currentY};
  xorDragRect(view->dc, &r);
  g_bandShown = !g_bandShown;
}

// The rulers show where a dragged guide is: the one across it marks the
// guide's place, the other shows no marks.
void ShowGuideOnRulers(VIEWSTR* view) {
  constexpr int32_t none = 0x7FFFFFFF;
  if (g_drag.trackingKind == TRACK_HORZ_GUIDE) viewSetRulerMarks(view, none, g_drag.dragRect[1], none, none, -1);
  else viewSetRulerMarks(view, g_drag.dragRect[0], none, none, none, -1);
}

int32_t ClampI32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Points far outside any page are brought back into the range in which
// the geometry below cannot overflow.
constexpr int32_t kCoordLimit = 0x3FFFFFFF;
int32_t ClampPoint(int32_t v) { return std::clamp(v, -kCoordLimit, kCoordLimit); }

void FreeMoveList() {
  vmFree(g_track.moveList);
  g_track.moveList = nullptr;
  g_track.moveCount = 0;
}

// The picture shown by a picture object (its second picture when it has
// one, as the painter shows it).
GXPICSTR* ShownPicture(OBJECTSTR* o) {
  if (!o || o->type != OBJ_PICTURE) return nullptr;
  auto* p = static_cast<PICTURESTR*>(o);
  return p->secondPicture ? p->secondPicture : p->picture;
}

// Largest preview of a resize or crop drag, in pixels.
constexpr int32_t kPreviewPixels = 640;

// Move start: the selection's bounds and each selected object's place.
void StartMove(VIEWSTR* view) {
  viewSelectionBounds(view, &g_track.startBounds);
  FreeMoveList();
  g_track.dx = g_track.dy = 0;
  const int32_t want = view->selectedCount;
  if (want <= 0) return;
  auto* list = static_cast<TRACKMOVESTR*>(vmAlloc(static_cast<uint32_t>(want) * sizeof(TRACKMOVESTR), 0));
  if (!list) return;  // a move that cannot start moves nothing
  int32_t count = 0;
  OBJECTSTR* o = viewFirstObject(view, &count);
  int32_t n = 0, guard = 0;
  for (; o && count > 0 && n < want && guard < kWalkLimit; o = o->next, --count, ++guard)
    if (o->state & OS_SELECTED) list[n++] = TRACKMOVESTR{o->x, o->y, o};
  g_track.moveList = list;
  g_track.moveCount = n;
}

// The move list's objects placed at their start + (dx, dy).
void PlaceMoved(VIEWSTR* view, int32_t dx, int32_t dy) {
  DOCUMENTSTR* d = view->document;
  for (int32_t i = 0; i < g_track.moveCount; ++i) {
    TRACKMOVESTR& m = g_track.moveList[i];
    if (!m.object) continue;
    viewInvalidateObject(view, m.object);
    m.object->x = ClampI32(int64_t{m.x} + dx);
    m.object->y = ClampI32(int64_t{m.y} + dy);
    // A fitting frame keeps the top-left corner the move gave it: its
    // fitting keeps the left and top edges while it is laid out.
    TEXTFRAMESTR* f = m.object->type == OBJ_TEXTFRAME ? static_cast<TEXTFRAMESTR*>(m.object) : nullptr;
    const uint8_t widthMode = f ? f->widthMode : 0, heightMode = f ? f->heightMode : 0;
    if (f && (widthMode & 7)) f->widthMode = static_cast<uint8_t>((widthMode & ~7) | 1);
    if (f && (heightMode & 7)) f->heightMode = static_cast<uint8_t>((heightMode & ~7) | 1);
    objRelayout(d, m.object, m.object->page, 0, 1, 0, 1);
    if (f) {
      f->widthMode = widthMode;
      f->heightMode = heightMode;
    }
  }
}

// The pointer of a move is kept inside the view's window; a view without
// one keeps it inside the current design cell, when one is set.
void KeepPointerIn(VIEWSTR* view, int32_t* x, int32_t* y) {
  DOCUMENTSTR* d = view->document;
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  if (view->window) {
    RECT client{};
    GetClientRect(view->window, &client);
    left = client.left, top = client.top, right = client.right, bottom = client.bottom;
    if (!winDeviceToLogical(d->mainText, view, g_track.page, &left, &top) ||
        !winDeviceToLogical(d->mainText, view, g_track.page, &right, &bottom))
      return;
  } else if (d->cellExtent[0] > 0 && d->cellExtent[1] > 0) {
    left = d->cellOriginLessOffset[0];
    top = d->cellOriginLessOffset[1];
    right = ClampI32(int64_t{d->cellOrigin[0]} + d->cellExtent[0]);
    bottom = ClampI32(int64_t{d->cellOrigin[1]} + d->cellExtent[1]);
  } else {
    return;
  }
  if (right >= left) *x = std::clamp(*x, left, right);
  if (bottom >= top) *y = std::clamp(*y, top, bottom);
}

// Move step: the start bounds moved by the pointer's offset are snapped as
// one box, so the objects keep their places relative to each other.
void MoveStep(VIEWSTR* view, int32_t x, int32_t y) {
  if (g_track.moveCount == 0) return;
  DOCUMENTSTR* d = view->document;
  KeepPointerIn(view, &x, &y);
  const RECT& b = g_track.startBounds;
  const int64_t dx0 = int64_t{x} - g_track.startX, dy0 = int64_t{y} - g_track.startY;
  const int32_t left = ClampI32(b.left + dx0), top = ClampI32(b.top + dy0);
  const int32_t sx = snapX(view->dc, d, g_track.page, left, b.right - b.left);
  const int32_t sy = snapY(view->dc, d, g_track.page, top, b.bottom - b.top);
  const int32_t dx = ClampI32(int64_t{sx} - b.left), dy = ClampI32(int64_t{sy} - b.top);
  if (dx == g_track.dx && dy == g_track.dy) return;
  g_track.dx = dx;
  g_track.dy = dy;
  PlaceMoved(view, dx, dy);
  d->modified = 1;
}

// The insets of the types that have them (the space between the content
// rectangle and the text, image, bent text or bars).
int16_t* InsetsOf(OBJECTSTR* o) {
  switch (o ? o->type : 0) {
    case OBJ_TEXTFRAME: return static_cast<TEXTFRAMESTR*>(o)->insets;
    case OBJ_PICTURE: return static_cast<PICTURESTR*>(o)->insets;
    case OBJ_TEXTEFFECT: return static_cast<TEXTEFFECTSTR*>(o)->insets;
    case OBJ_OLE: return static_cast<OLEOBJSTR*>(o)->insets;
    case OBJ_BARCODE: return static_cast<BARCODESTR*>(o)->insets;
    default: return nullptr;
  }
}

// a * b / c rounded (c > 0), for sizes and proportions.
int64_t ScaleRounded(int64_t a, int64_t b, int64_t c) { return c > 0 ? (a * b + c / 2) / c : a; }

}  // namespace

void objKeepProportions(RECT* r, int32_t kind, int64_t dx, int64_t dy, int32_t aspectW, int32_t aspectH) {
  if (!r || aspectW <= 0 || aspectH <= 0 || kind < 2 || kind > 9) return;
  const int64_t w = int64_t{r->right} - r->left, h = int64_t{r->bottom} - r->top;
  // The height that goes with the width and the width that goes with the
  // height, never below one unit.
  const int32_t hw = ClampI32(std::max<int64_t>(1, ScaleRounded(w, aspectH, aspectW)));
  const int32_t wh = ClampI32(std::max<int64_t>(1, ScaleRounded(h, aspectW, aspectH)));
  switch (kind) {
    case 2: case 4: case 6: case 8:
      if (std::llabs(dx) > std::llabs(dy)) {
        if (kind == 2 || kind == 4) r->top = ClampI32(int64_t{r->bottom} - hw);
        else r->bottom = ClampI32(int64_t{r->top} + hw);
      } else {
        if (kind == 2 || kind == 8) r->left = ClampI32(int64_t{r->right} - wh);
        else r->right = ClampI32(int64_t{r->left} + wh);
      }
      break;
    case 3: case 7: r->right = ClampI32(int64_t{r->left} + wh); break;
    default: r->bottom = ClampI32(int64_t{r->top} + hw); break;
  }
}

namespace {

// The proportions a resize keeps, or {0, 0}: a picture marked to keep
// them (flag 0x8000) those of its shown part in a plain resize; rectangles,
// ellipses and groups square while Shift is held.
void ResizeAspect(const OBJECTSTR* o, int32_t keys, int32_t* aw, int32_t* ah) {
  *aw = *ah = 0;
  if (o->type == OBJ_PICTURE && (o->flags & OF_TYPE_8000) && g_track.subMode == TRACK_SUB_RESIZE) {
    const auto* p = static_cast<const PICTURESTR*>(o);
    const GXPICSTR* pic = p->picture;
    if (!pic) return;
    const int64_t keptW = 10000 - int64_t{pic->crop[0]} - pic->crop[2];
    const int64_t keptH = 10000 - int64_t{pic->crop[1]} - pic->crop[3];
    *aw = ClampI32(ScaleRounded(pic->naturalWidth, keptW, 10000));
    *ah = ClampI32(ScaleRounded(pic->naturalHeight, keptH, 10000));
    if (*aw <= 0 || *ah <= 0) *aw = *ah = 0;
  } else if ((keys & TRACK_KEY_SHIFT) &&
             (o->type == OBJ_RECTANGLE || o->type == OBJ_ELLIPSE || o->type == OBJ_GROUP)) {
    *aw = *ah = 1;
  }
}

// Inner margins: the rectangle is taken around the fixed inner rectangle;
// each inset is the distance between them, and an edge that would cross
// the inner rectangle stops on it.
void TakeInsets(OBJECTSTR* o, RECT* r) {
  int16_t* in = InsetsOf(o);
  if (!in) return;
  const RECT& inner = g_track.innerRect;
  if (r->left > inner.left) r->left = inner.left;
  if (r->top > inner.top) r->top = inner.top;
  if (r->right < inner.right) r->right = inner.right;
  if (r->bottom < inner.bottom) r->bottom = inner.bottom;
  const int64_t v[4] = {int64_t{inner.left} - r->left, int64_t{inner.top} - r->top, int64_t{r->right} - inner.right,
                        int64_t{r->bottom} - inner.bottom};
  for (int32_t i = 0; i < 4; ++i) in[i] = static_cast<int16_t>(std::clamp<int64_t>(v[i], 0, 0x7FFF));
  // An inset that could not take the whole distance leaves the edge at it.
  r->left = ClampI32(int64_t{inner.left} - in[0]);
  r->top = ClampI32(int64_t{inner.top} - in[1]);
  r->right = ClampI32(int64_t{inner.right} + in[2]);
  r->bottom = ClampI32(int64_t{inner.bottom} + in[3]);
}

// Resize step: the pressed handle's edges follow the snapped pointer; the
// rectangle keeps at least one unit and never turns inside out.
// Crop step: the pressed handle's edges of the shown part follow the
// pointer (turned back into the picture's own frame, not snapped), stop on
// the whole image, and the crops follow. The picture is laid out again
// when the drag ends.
void CropStep(VIEWSTR* view, int32_t x, int32_t y) {
  OBJECTSTR* o = g_track.object;
  const RECT start = g_track.startRect;
  const POINT pivot{start.left, start.top};
  POINT pts[2] = {{g_track.startX, g_track.startY}, {x, y}};
  const int32_t angle = static_cast<PICTURESTR*>(o)->rotation;
  if (angle % 36000) objRotatePoints(pivot, pts, 2, -angle);
  const int64_t dx = int64_t{pts[1].x} - pts[0].x, dy = int64_t{pts[1].y} - pts[0].y;
  RECT r = start;
  const int32_t k = g_track.kind;
  if (k == 2 || k == 8 || k == 9) r.left = ClampI32(std::min<int64_t>(start.left + dx, int64_t{r.right} - 1));
  if (k == 4 || k == 5 || k == 6) r.right = ClampI32(std::max<int64_t>(start.right + dx, int64_t{r.left} + 1));
  if (k == 2 || k == 3 || k == 4) r.top = ClampI32(std::min<int64_t>(start.top + dy, int64_t{r.bottom} - 1));
  if (k == 6 || k == 7 || k == 8) r.bottom = ClampI32(std::max<int64_t>(start.bottom + dy, int64_t{r.top} + 1));
  if (!objCropToFull(o, &g_track.innerRect, &r)) return;
  RECT now{};
  objGetRotationBox(o, &now);
  if (now.left == r.left && now.top == r.top && now.right == r.right && now.bottom == r.bottom) return;
  viewInvalidateObject(view, o);
  objSetRotatedRect(o, &r, pivot);
  viewInvalidateObject(view, o);
  view->document->modified = 1;
}

void ResizeStep(VIEWSTR* view, int32_t x, int32_t y, int32_t keys) {
  OBJECTSTR* o = g_track.object;
  if (!o) return;
  if (g_track.subMode == TRACK_SUB_CROP) {
    CropStep(view, x, y);
    return;
  }
  DOCUMENTSTR* d = view->document;
  // The start rectangle is the object's unrotated content: the pointer's
  // offset is taken in the object's own frame, turned back about the
  // content's first corner, which stays the pivot of the placed content.
  const RECT start = g_track.startRect;
  const POINT pivot{start.left, start.top};
  const int32_t angle = objGetRotation(o);
  POINT pts[2] = {{g_track.startX, g_track.startY}, {x, y}};
  if (angle % 36000) objRotatePoints(pivot, pts, 2, -angle);
  const int64_t dx = int64_t{pts[1].x} - pts[0].x, dy = int64_t{pts[1].y} - pts[0].y;
  // Each moving edge takes the offset, snapped on its own in a plain resize
  // of an object that is not turned; it never passes the fixed edge.
  const bool snap = angle % 36000 == 0 && g_track.subMode == TRACK_SUB_RESIZE;
  auto edgeX = [&](int32_t from) {
    const int32_t v = ClampI32(from + dx);
    return snap ? snapX(view->dc, d, g_track.page, v, 0) : v;
  };
  auto edgeY = [&](int32_t from) {
    const int32_t v = ClampI32(from + dy);
    return snap ? snapY(view->dc, d, g_track.page, v, 0) : v;
  };
  RECT r = start;
  const int32_t k = g_track.kind;
  const bool leftEdge = k == 2 || k == 8 || k == 9, rightEdge = k == 4 || k == 5 || k == 6;
  const bool topEdge = k == 2 || k == 3 || k == 4, bottomEdge = k == 6 || k == 7 || k == 8;
  if (leftEdge) r.left = std::min(edgeX(start.left), ClampI32(int64_t{r.right} - 1));
  if (rightEdge) r.right = std::max(edgeX(start.right), ClampI32(int64_t{r.left} + 1));
  if (topEdge) r.top = std::min(edgeY(start.top), ClampI32(int64_t{r.bottom} - 1));
  if (bottomEdge) r.bottom = std::max(edgeY(start.bottom), ClampI32(int64_t{r.top} + 1));
  int32_t aspectW = 0, aspectH = 0;
  ResizeAspect(o, keys, &aspectW, &aspectH);
  objKeepProportions(&r, k, dx, dy, aspectW, aspectH);
  if (g_track.subMode == TRACK_SUB_INSETS) TakeInsets(o, &r);
  RECT now{};
  objGetRotationBox(o, &now);
  if (now.left == r.left && now.top == r.top && now.right == r.right && now.bottom == r.bottom) return;
  viewInvalidateObject(view, o);
  objSetRotatedRect(o, &r, pivot);
  // The content takes its new size at once: a text frame's text is placed
  // and laid out in it again (a picture follows at the release).
  if (o->type == OBJ_PICTURE) viewInvalidateObject(view, o);
  else objRelayout(d, o, o->page, 1, 1, 0, 1);
  d->modified = 1;
}

bool IsPointerTool(const VIEWSTR* view) {
  return view->toolMode == kToolSelect || view->toolMode == kToolCrop || view->toolMode == kToolGroup;
}

}  // namespace

int32_t viewHitGuideList(DOCUMENTSTR* d, VIEWSTR* view, PAGESTR* record, int32_t page, int32_t x, int32_t y) {
  if (!d || !view || !record || page != d->cellPage) return 0;
  const int64_t rx = int64_t{x} - d->cellOrigin[0], ry = int64_t{y} - d->cellOrigin[1];
  if (rx > d->cellExtent[0] || ry > d->cellExtent[1] || rx < INT32_MIN || ry < INT32_MIN) return 0;
  // The snap distance in pixels is the reach, in design units of each axis.
  const int32_t tolY = viewSnapDistance(view->dc, d, 1), tolX = viewSnapDistance(view->dc, d, 0);
  int32_t i = guideHitIndex(record->horizontalGuides, static_cast<int32_t>(ry), tolY);
  if (i >= 0) {
    g_drag.value = i;
    g_drag.dragRect[0] = d->cellOriginLessOffset[0];
    g_drag.dragRect[2] = ClampI32(int64_t{d->cellOrigin[0]} + d->cellExtent[0]);
    g_drag.dragRect[1] = g_drag.dragRect[3] = 0;
    return HIT_HORZ_GUIDE;
  }
  i = guideHitIndex(record->verticalGuides, static_cast<int32_t>(rx), tolX);
  if (i >= 0) {
    g_drag.value = i;
    g_drag.dragRect[1] = d->cellOriginLessOffset[1];
    g_drag.dragRect[3] = ClampI32(int64_t{d->cellOrigin[1]} + d->cellExtent[1]);
    g_drag.dragRect[0] = g_drag.dragRect[2] = 0;
    return HIT_VERT_GUIDE;
  }
  return 0;
}

int32_t viewHitGuide(DOCUMENTSTR* d, VIEWSTR* view, int32_t page, int32_t x, int32_t y) {
  if (!d || !view) return 0;
  PAGESTR* own = objPageRecord(d, page);
  if (!own) return 0;
  int32_t hit = viewHitGuideList(d, view, own, page, x, y);
  if (!hit && !(d->viewFlags & kNoMasterHits)) {
    hit = viewHitGuideList(d, view, winGetPageRecord(d, page, 0), page, x, y);
    if (hit) g_drag.value |= 0x8000;
  }
  return hit;
}

DRAGSTATESTR* viewDragState() { return &g_drag; }
TRACKSTR* viewTrackState() { return &g_track; }

int32_t viewPressedMoved(int32_t* dx, int32_t* dy) {
  if (dx) *dx = g_pressedDx;
  if (dy) *dy = g_pressedDy;
  return g_pressedMoved ? 1 : 0;
}

void viewResetTracking() {
  FreeMoveList();
  objFreeTrackPreview();
  g_pressedMoved = false;
  g_pressedDx = g_pressedDy = 0;
  g_guideShown = false;
  g_bandShown = false;
  g_track = TRACKSTR{};
  g_drag = DRAGSTATESTR{};
}

void viewDropFromDrag(const OBJECTSTR* object) {
  if (!object) return;
  // Whether the tracked object is the one leaving, or one of its group's
  // members.
  auto within = [object](const OBJECTSTR* inner) {
    for (int32_t depth = 0; inner && depth <= OBJ_MAX_NESTING; ++depth) {
      if (inner == object) return true;
      inner = (inner->flags & OF_GROUP_MEMBER) ? inner->previous : nullptr;
    }
    return false;
  };
  for (int32_t i = 0; i < g_track.moveCount;) {
    if (g_track.moveList && within(g_track.moveList[i].object)) {
      g_track.moveList[i] = g_track.moveList[g_track.moveCount - 1];
      --g_track.moveCount;
    } else {
      ++i;
    }
  }
  if (g_track.object && within(g_track.object)) {
    objFreeTrackPreview();
    g_track.object = nullptr;
    g_track.moved = 0;
    if (g_drag.trackingKind == TRACK_OBJECT) g_drag.trackingKind = TRACK_IDLE;
  }
}

int32_t viewDragHoldsObjects() { return g_track.moveCount > 0 || g_track.object ? 1 : 0; }

int32_t viewDragKind(VIEWSTR* view) {
  return view && g_drag.view == view ? g_drag.trackingKind : 0;
}

int32_t viewLastMouseDown(VIEWSTR* view, int32_t* hitPart, int32_t* x, int32_t* y, int32_t* page, int32_t* guide) {
  if (!view || g_drag.view != view) return 0;
  if (hitPart) *hitPart = g_drag.part;
  if (x) *x = g_drag.pressX;
  if (y) *y = g_drag.pressY;
  if (page) *page = g_drag.page;
  if (guide) *guide = g_drag.value;
  return 1;
}

int32_t viewDragThreshold(const VIEWSTR* view, int32_t vertical) {
  // One pixel at 1200 units an inch and zoom 1200 is one design unit.
  int32_t ppi = 96;
  if (view && view->dc) {
    const int32_t units = vertical ? gxDdyToLdy(view->dc, 1200) : gxDdxToLdx(view->dc, 1200);
    if (units != 0) return std::max(1, kThresholdPx * std::abs(units) / 1200);
  }
  const int32_t zoom = view && view->zoom > 0 ? view->zoom : 1200;
  return std::max(1, kThresholdPx * zoom / ppi);
}

void dragStart(VIEWSTR* view, OBJECTSTR* object, int32_t page, int32_t x, int32_t y, int32_t part, int32_t keys) {
  objFreeTrackPreview();
  g_drag.trackingKind = TRACK_OBJECT;
  g_track.kind = part;
  g_track.object = object;
  g_track.moved = 0;
  g_track.page = page;
  g_track.startX = x;
  g_track.startY = y;
  if (!object) {
    g_track.kind = DRAG_RUBBER_BAND;
    g_track.currentX = x;
    g_track.currentY = y;
    g_track.startRect = RECT{x, y, x, y};
    return;
  }
  // A circular text that turns by its ring is turned and sized by a press
  // on its body rather than moved.
  const bool ring = object->type == OBJ_CIRCTEXT && (object->flags & OF_TYPE_8000);
  if (view->selectedCount > 1 || (part == DRAG_MOVE && !ring)) {
    g_track.kind = DRAG_MOVE;
    StartMove(view);
    return;
  }
  g_track.subMode = TRACK_SUB_RESIZE;
  if (object->type == OBJ_CIRCTEXT) {
    // Its rings and the ends of its arc (handles 3, 7, 9 and 5), its start
    // angle (21), or both rings together from the body (22).
    if (part == DRAG_MOVE) g_track.kind = 22;
    const int32_t k = g_track.kind;
    if ((k != 3 && k != 5 && k != 7 && k != 9 && k != 21 && k != 22) || !dragStartRing(view, object))
      g_track.kind = 0;
    return;
  }
  if (part >= 2 && part <= 9 && object->type == OBJ_LINE) {
    if (!dragStartLineEnd(view, object, part)) g_track.kind = 0;
    return;
  }
  if (part >= 2 && part <= 9 && object->type == OBJ_PICTURE &&
      ((keys & TRACK_KEY_CTRL) || view->toolMode == kToolCrop)) {
    // A crop: the shown part of the image changes inside the whole image,
    // whose rectangle stays fixed for the drag.
    RECT shown{};
    objGetRotationBox(object, &shown);
    if (objPictureFullRect(object, &shown, &g_track.innerRect)) {
      g_track.startRect = shown;
      g_track.subMode = TRACK_SUB_CROP;
      if (!docUndoObjectCopies(view, kUndoResizeObject)) {
        g_track.kind = 0;
        return;
      }
      object->trackingDisplay = 2;
      // The crops change during the drag: the preview holds the whole
      // image, so that what was cropped away shows as it comes back.
      if (const GXPICSTR* shownPicture = ShownPicture(object)) {
        GXPICSTR whole = *shownPicture;
        whole.crop[0] = whole.crop[1] = whole.crop[2] = whole.crop[3] = 0;
        objMakeTrackPreview(&whole, kPreviewPixels);
      }
      return;
    }
  }
  if (part >= 2 && part <= 9) {
    // The unrotated content rectangle (the outer rectangle less the margins
    // for types without one of their own).
    objGetRotationBox(object, &g_track.startRect);
    // A resize records its undo before it changes anything.
    if (!docUndoObjectCopies(view, kUndoResizeObject)) {
      g_track.kind = 0;
      return;
    }
    // With Shift the insets change around the inner rectangle, which stays.
    if ((keys & TRACK_KEY_SHIFT) && InsetsOf(object)) {
      const int16_t* in = InsetsOf(object);
      const RECT& r = g_track.startRect;
      g_track.innerRect = RECT{r.left + in[0], r.top + in[1], r.right - in[2], r.bottom - in[3]};
      g_track.subMode = TRACK_SUB_INSETS;
    }
    // A picture is painted from a preview of itself while it is resized
    // (not while its insets change with Shift).
    if (object->type == OBJ_PICTURE && !(keys & TRACK_KEY_SHIFT)) {
      object->trackingDisplay = 2;
      objMakeTrackPreview(ShownPicture(object), kPreviewPixels);
    }
    return;
  }
  if (part >= 11 && part <= 18) {
    if (!dragStartWrap(view, object)) g_track.kind = 0;
    return;
  }
  if (part == 21) {
    if (!dragStartRotate(view, object)) g_track.kind = 0;
    return;
  }
  g_track.kind = 0;  // nothing else is dragged
}

namespace {

// An object in the text: the range from its reference to the next text
// position of its holding paragraph becomes the view's text selection, so
// that text commands act on it. Nothing when the paragraph is no longer in
// its store or does not refer to the object.
void SelectInlinePlace(VIEWSTR* view, OBJECTSTR* o) {
  TEXTSTORESTR* store = o->holdingStore;
  PARAGRAPHSTR* p = o->holdingParagraph;
  if (!store || !p || !p->text) return;
  int32_t guard = 0;
  PARAGRAPHSTR* q = store->first;
  while (q && q != p && guard++ < kWalkLimit) q = q->next;
  if (q != p) return;
  for (uint32_t i = 0; i + TC_OBJECT_UNITS <= p->length;) {
    const uint32_t n = txtElementLength(p->text, i, p->length);
    if (p->text[i] == TC_OBJECT && objInlineObject(view->document, p->text + i) == o) {
      const TEXTPOSSTR from{p, p->sequence, static_cast<uint16_t>(i), 0, 0, 0, 0};
      const uint32_t next = i + (n ? n : static_cast<uint32_t>(TC_OBJECT_UNITS));
      const TEXTPOSSTR to{p, p->sequence, static_cast<uint16_t>(next), 0, 0, 0, 0};
      txtSetSelection(store, view, &to, &from, 1);
      return;
    }
    i += n ? n : 1;
  }
}

}  // namespace

int32_t objPointerDown(VIEWSTR* view, OBJECTSTR* o, int32_t x, int32_t y, int32_t page, int32_t keys) {
  if (!view || !o) return 0;
  DOCUMENTSTR* d = view->document;
  if (o->page != page) {
    viewSelectObject(view, nullptr, 0);
    o->page = page;
  }
  int32_t part = (o->flags & OF_INLINE) ? -1 : 1;
  if ((o->state & OS_SELECTED) && view->selectedCount <= 1 && (!(view->toolMode >= 1 && view->toolMode <= 4) ||
                                                              view->selectionMode == 3)) {
    const int32_t hit = objHitTest(d, view, o, x, y, 0);
    if (hit > 0) part = hit;
  }
  const bool shift = (keys & TRACK_KEY_SHIFT) != 0, ctrl = (keys & TRACK_KEY_CTRL) != 0;
  if (!shift || ctrl) {
    if (o->flags & OF_INLINE) SelectInlinePlace(view, o);
    viewSelectObject(view, o, 0);
  } else if (part == 1) {
    viewSelectObject(view, o, 1);
    if (view->selectedCount == 0) {
      g_drag.trackingKind = TRACK_IDLE;
      return part;
    }
  }
  g_drag.part = part;
  // The cursor and status text of the part pressed.
  objSetHitCursor(view, o, part, x, y);
  if (view->currentObject && part > 0) dragStart(view, view->currentObject, page, x, y, part, keys);
  return part;
}

int32_t viewPointerDownAt(VIEWSTR* view, int32_t x, int32_t y, int32_t page, int32_t keys) {
  if (!view || !view->document) return 0;
  x = ClampPoint(x);
  y = ClampPoint(y);
  // A press left over from a drag that never saw its release starts afresh.
  g_drag.view = view;
  g_drag.trackingKind = TRACK_PRESSED;
  g_drag.page = page;
  g_drag.pressX = x;
  g_drag.pressY = y;
  g_drag.part = 0;
  g_track.moved = 0;
  g_guideShown = false;
  g_pressedMoved = false;
  g_pressedDx = g_pressedDy = 0;
  if (!objPageRecord(view->document, page)) {
    g_drag.trackingKind = TRACK_IDLE;  // not on a page: nothing to press
    return 0;
  }
  const bool shift = (keys & TRACK_KEY_SHIFT) != 0, ctrl = (keys & TRACK_KEY_CTRL) != 0;
  OBJECTSTR* o = objUnderPoint(view, x, y, page, 0, ctrl && !shift ? 1 : 0);
  if (o) {
    if (view->toolMode == kToolCrop && o->type != OBJ_PICTURE) view->toolMode = kToolSelect;
    return objPointerDown(view, o, x, y, page, keys);
  }
  // Off an object the crop tool (and any tool but the pointers) hands over
  // to the pointer tool.
  if (view->toolMode == kToolCrop || !IsPointerTool(view)) view->toolMode = kToolSelect;
  if (!shift) {
    viewSelectObject(view, nullptr, 0);
    if (!(view->document->viewFlags & kNoGuideHits)) {
      const int32_t hit = viewHitGuide(view->document, view, page, x, y);
      if (hit) {
        g_drag.part = hit;
        return hit;
      }
    }
  }
  view->currentPage = page;
  dragStart(view, nullptr, page, x, y, 0, keys);
  return 0;
}

void trackMoveAt(VIEWSTR* view, int32_t x, int32_t y, int32_t keys) {
  if (!view || !view->document || g_drag.view != view || g_drag.trackingKind != TRACK_OBJECT) return;
  x = ClampPoint(x);
  y = ClampPoint(y);
  DOCUMENTSTR* d = view->document;
  if (!g_track.moved) {
    if (std::llabs(int64_t{x} - g_track.startX) < viewDragThreshold(view, 0) &&
        std::llabs(int64_t{y} - g_track.startY) < viewDragThreshold(view, 1))
      return;
    g_track.moved = 1;
  }
  if (g_track.kind == DRAG_RUBBER_BAND && !g_track.object) {
    // The old band is erased and the new one drawn.
    if (g_bandShown) ToggleBand(view);
    g_track.currentX = x;
    g_track.currentY = y;
    ToggleBand(view);
    return;
  }
  const int32_t before = d->modified;
  d->modified = 0;
  if (g_track.kind == DRAG_MOVE) {
    MoveStep(view, x, y);
  } else if (g_track.object && g_track.object->type == OBJ_CIRCTEXT &&
             (g_track.kind == 21 || g_track.kind == 22 || (g_track.kind >= 2 && g_track.kind <= 9))) {
    // The turn, then the rings.
    int32_t changed = 0;
    if (g_track.kind == 21 || g_track.kind == 22) changed |= dragStepRingTurn(view, x, y);
    if (g_track.kind != 21) changed |= dragStepRing(view, x, y);
    if (changed) d->modified = 1;
  } else if (g_track.kind >= 2 && g_track.kind <= 9 && g_track.object && g_track.object->type == OBJ_LINE) {
    if (dragStepLineEnd(view, x, y, keys)) d->modified = 1;
  } else if (g_track.kind >= 2 && g_track.kind <= 9) {
    if (g_track.object && g_track.object->type == OBJ_TEXTFRAME) {
      // A handle that changes the frame's width ends its width fitting;
      // one that changes its height ends its height fitting.
      auto* f = static_cast<TEXTFRAMESTR*>(g_track.object);
      if (g_track.kind != 3 && g_track.kind != 7) f->widthMode = static_cast<uint8_t>(f->widthMode & ~7);
      if (g_track.kind != 5 && g_track.kind != 9) f->heightMode = static_cast<uint8_t>(f->heightMode & ~7);
    }
    ResizeStep(view, x, y, keys);
  } else if (g_track.kind >= 11 && g_track.kind <= 18) {
    if (dragStepWrap(view, x, y)) d->modified = 1;
  } else if (g_track.kind == 21) {
    if (dragStepRotate(view, x, y)) d->modified = 1;
  } else {
    g_drag.trackingKind = TRACK_IDLE;
  }
  // A step that changed something shows the selection's new bounds on
  // the rulers.
  if (d->modified) viewUpdateRulerSelectionMarks(view);
  d->modified = d->modified || before;
}

void viewPointerMoveAt(VIEWSTR* view, int32_t x, int32_t y, int32_t keys) {
  if (!view || !view->document || g_drag.view != view) return;
  x = ClampPoint(x);
  y = ClampPoint(y);
  g_drag.keyFlags = keys;
  DOCUMENTSTR* d = view->document;
  switch (g_drag.trackingKind) {
    case TRACK_PRESSED:
      if (g_drag.part == HIT_HORZ_GUIDE) {
        g_drag.trackingKind = TRACK_HORZ_GUIDE;
      } else if (g_drag.part == HIT_VERT_GUIDE) {
        g_drag.trackingKind = TRACK_VERT_GUIDE;
      } else {
        if (g_drag.part < 0) return;
        // Below the drag threshold on both axes the pointer counts as not
        // moved, until it first reaches the threshold.
        const int64_t dx = int64_t{x} - g_drag.pressX, dy = int64_t{y} - g_drag.pressY;
        if (!g_pressedMoved && std::llabs(dx) < viewDragThreshold(view, 0) && std::llabs(dy) < viewDragThreshold(view, 1)) {
          g_pressedDx = g_pressedDy = 0;
          return;
        }
        g_pressedMoved = true;
        g_pressedDx = ClampI32(dx);
        g_pressedDy = ClampI32(dy);
        return;
      }
      g_guideShown = false;
      [[fallthrough]];
    case TRACK_HORZ_GUIDE:
    case TRACK_VERT_GUIDE:
      // The strip is erased, moved to the snapped pointer and drawn again.
      if (g_guideShown) ToggleGuideStrip(view);
      if (g_drag.trackingKind == TRACK_HORZ_GUIDE) g_drag.dragRect[1] = g_drag.dragRect[3] = snapToGridY(d, y);
      else g_drag.dragRect[0] = g_drag.dragRect[2] = snapToGridX(d, x);
      ToggleGuideStrip(view);
      ShowGuideOnRulers(view);
      return;
    case TRACK_OBJECT:
      trackMoveAt(view, x, y, keys);
      return;
    default:
      return;
  }
}

namespace {

// Ends an object drag: a move records its undo with the offset it made; a
// rubber band selects.
void TrackEndImpl(VIEWSTR* view, int32_t x, int32_t y, int32_t keys) {
  DOCUMENTSTR* d = view->document;
  if (g_bandShown) ToggleBand(view);
  if (g_track.object) g_track.object->trackingDisplay = 0;
  if (g_track.moved) {
    if (g_track.kind == DRAG_MOVE) {
      if (g_track.dx || g_track.dy) {
        // The undo is recorded with the objects where the drag put them:
        // undoing moves them back by the offset.
        if (!docUndoSelectionEx(view, kUndoMoveObjects, g_track.dx, g_track.dy)) {
          PlaceMoved(view, 0, 0);  // no undo possible: the move is taken back
        }
      }
    } else if (g_track.kind == DRAG_RUBBER_BAND && !g_track.object) {
      RECT r{g_track.startX, g_track.startY, x, y};
      view->currentPage = g_track.page;
      viewSelectInRect(view, &r, keys);
    } else if (g_track.object && ((g_track.kind >= 2 && g_track.kind <= 9) ||
                                  (g_track.kind >= 11 && g_track.kind <= 18) || g_track.kind == 21 ||
                                  g_track.kind == 22)) {
      objRelayout(d, g_track.object, g_track.page, 1, 1, 1, 1);
    }
  } else if (g_track.object) {
    viewInvalidateObject(view, g_track.object);
  }
  // A picture shown from its preview is painted from its own file again.
  if (g_track.preview && g_track.object) viewInvalidateObject(view, g_track.object);
  g_track.dx = g_track.dy = 0;
  objFreeTrackPreview();
}

// A guide drag ends where the pointer was released, snapped to the grid;
// released outside the window or the design cell, the guide is deleted.
void GuideEnd(VIEWSTR* view, int32_t x, int32_t y) {
  DOCUMENTSTR* d = view->document;
  if (g_guideShown) ToggleGuideStrip(view);
  if (g_drag.trackingKind == TRACK_HORZ_GUIDE)
    viewMoveHorzGuide(d, view, g_drag.page, g_drag.value, snapToGridY(d, y));
  else
    viewMoveVertGuide(d, view, g_drag.page, g_drag.value, snapToGridX(d, x));
}

}  // namespace

void trackEnd(VIEWSTR* view, int32_t x, int32_t y, int32_t keys) {
  if (!view || !view->document || g_drag.view != view) return;
  TrackEndImpl(view, ClampPoint(x), ClampPoint(y), keys);
}

void viewPointerUpAt(VIEWSTR* view, int32_t x, int32_t y, int32_t keys) {
  if (!view || !view->document || g_drag.view != view) return;
  x = ClampPoint(x);
  y = ClampPoint(y);
  if (view->selectedCount <= 1 && view->currentObject) view->currentObject->trackingDisplay = 0;
  switch (g_drag.trackingKind) {
    case TRACK_HORZ_GUIDE:
    case TRACK_VERT_GUIDE:
      GuideEnd(view, x, y);
      break;
    case TRACK_OBJECT:
      trackEnd(view, x, y, keys);
      break;
    default:
      break;
  }
  g_drag.trackingKind = TRACK_IDLE;
  viewUpdateRulerSelectionMarks(view);
}

void viewCancelTracking(VIEWSTR* view) {
  if (!view || g_drag.view != view) return;
  if (g_drag.trackingKind == TRACK_OBJECT) {
    // Ends as a release where the pointer last was; a rubber band selects
    // nothing it has not shown.
    if (g_track.kind == DRAG_RUBBER_BAND && !g_track.object) g_track.moved = 0;
    trackEnd(view, g_track.currentX, g_track.currentY, 0);
  } else if ((g_drag.trackingKind == TRACK_HORZ_GUIDE || g_drag.trackingKind == TRACK_VERT_GUIDE) && g_guideShown) {
    ToggleGuideStrip(view);  // the guide stays where it was
  } else if (g_drag.trackingKind == TRACK_PRESSED) {
    viewCreateDragEnd(view, nullptr, nullptr);  // a new object's outline goes; nothing is made
  }
  g_drag.trackingKind = TRACK_IDLE;
}

int32_t viewDrawTrackFeedback(VIEWSTR* view, HDC dc) {
  if (!view || !dc || !view->document || g_drag.view != view) return 0;
  const bool band = g_drag.trackingKind == TRACK_OBJECT && g_track.kind == DRAG_RUBBER_BAND && !g_track.object &&
                    g_bandShown;
  const bool create = g_drag.trackingKind == TRACK_PRESSED;
  if (!band && !create) return 0;
  int32_t drawn = 0;
  gxSaveDC(dc);
  if (viewSetupPageDC(nullptr, view, band ? g_track.page : g_drag.page, dc)) {
    if (band) {
      const RECT r{g_track.startX, g_track.startY, g_track.currentX, g_track.currentY};
      xorDragRect(dc, &r);
      drawn = 1;
    } else {
      drawn = viewDrawCreateFeedback(view, dc);
    }
  }
  gxRestoreDC(dc, -1);
  return drawn;
}

void viewRedrawTrackFeedback(VIEWSTR* view) {
  if (!view || g_drag.view != view) return;
  HDC dc = view->dc;
  bool got = false;
  if (!dc && view->window) {
    dc = gxGetDC(view->window);
    got = dc != nullptr;
  }
  if (!dc) return;
  viewDrawTrackFeedback(view, dc);
  if (got) gxReleaseDC(view->window, dc);
}

void viewDrawGuideDrag(HDC dc) {
  // A guide dragged on the page, or a new one dragged out of a ruler (a
  // press that holds a guide part).
  const bool fromRuler = g_drag.trackingKind == TRACK_PRESSED &&
                         (g_drag.part == HIT_HORZ_GUIDE || g_drag.part == HIT_VERT_GUIDE);
  if (!dc || (g_drag.trackingKind != TRACK_HORZ_GUIDE && g_drag.trackingKind != TRACK_VERT_GUIDE && !fromRuler))
    return;
  const bool horizontal =
      g_drag.trackingKind == TRACK_HORZ_GUIDE || (fromRuler && g_drag.part == HIT_HORZ_GUIDE);
  const int32_t px = std::max(1, gxDdxToLdx(dc, 1)), py = std::max(1, gxDdyToLdy(dc, 1));
  RECT r{g_drag.dragRect[0], g_drag.dragRect[1], g_drag.dragRect[2], g_drag.dragRect[3]};
  if (horizontal) r.bottom = ClampI32(int64_t{r.top} + py);
  else r.right = ClampI32(int64_t{r.left} + px);
  if (r.right > r.left && r.bottom > r.top) gxInvertRect(dc, &r);
}

namespace {

bool ToDesign(VIEWSTR* view, int32_t page, int32_t* x, int32_t* y) {
  return view && view->document && winDeviceToLogical(view->document->mainText, view, page, x, y) != 0;
}

}  // namespace

int32_t viewPointerDown(VIEWSTR* view, int32_t deviceX, int32_t deviceY, int32_t page, int32_t keys) {
  int32_t x = deviceX, y = deviceY;
  if (!ToDesign(view, page, &x, &y)) return 0;
  g_drag.deviceX = deviceX;
  g_drag.deviceY = deviceY;
  return viewPointerDownAt(view, x, y, page, keys);
}

namespace {

// The pointer resting over the view's current page, no button held: the
// current object's part under it gives cursor and status text; with
// several objects selected, a selected object under it shows the move
// cursor, anywhere else the tool's cursor and the select prompt.
void PointerHover(VIEWSTR* view, int32_t deviceX, int32_t deviceY) {
  int32_t x = deviceX, y = deviceY;
  if (!ToDesign(view, view->currentPage, &x, &y)) return;
  DOCUMENTSTR* d = view->document;
  if (view->selectedCount <= 1) {
    OBJECTSTR* o = view->currentObject;
    if (!o) {
      // A text tool shows the pointer's arrow here.
      gxSetCursor(winToolCursor(view->toolMode >= 1 && view->toolMode <= 4 ? 5 : view->toolMode));
    } else if (o->page != view->currentPage) {
      objSetHitCursor(view, o, HIT_MISS, x, y);
    } else {
      objHitTestWithCursor(d, view, o, x, y, 0);
    }
    return;
  }
  int32_t count = 0;
  OBJECTSTR* o = viewFirstObject(view, &count);
  for (int32_t i = 0; o && i < count; ++i, o = o->next)
    if ((o->state & OS_SELECTED) && o->page == view->currentPage && objHitTest(d, view, o, x, y, 0) != HIT_MISS) {
      objSetPartCursor(view, o, HIT_BODY);
      return;
    }
  objSetPartCursor(view, nullptr, HIT_MISS);
}

}  // namespace

void viewPointerMove(VIEWSTR* view, int32_t deviceX, int32_t deviceY, int32_t keys) {
  if (view && view->document && g_drag.trackingKind == TRACK_IDLE) {
    PointerHover(view, deviceX, deviceY);
    return;
  }
  int32_t x = deviceX, y = deviceY;
  if (!ToDesign(view, g_drag.page, &x, &y)) return;
  g_drag.deviceX = deviceX;
  g_drag.deviceY = deviceY;
  viewPointerMoveAt(view, x, y, keys);
}

void viewPointerUp(VIEWSTR* view, int32_t deviceX, int32_t deviceY, int32_t keys) {
  int32_t x = deviceX, y = deviceY;
  if (!ToDesign(view, g_drag.page, &x, &y)) {
    viewCancelTracking(view);
    return;
  }
  viewPointerUpAt(view, x, y, keys);
}

void trackMove(VIEWSTR* view, int32_t deviceX, int32_t deviceY, int32_t keys) {
  int32_t x = deviceX, y = deviceY;
  if (!ToDesign(view, g_drag.page, &x, &y)) return;
  g_drag.deviceX = deviceX;
  g_drag.deviceY = deviceY;
  g_drag.keyFlags = keys;
  trackMoveAt(view, x, y, keys);
}

int32_t viewCreateDragStart(DOCUMENTSTR* document, VIEWSTR* view, int32_t deviceX, int32_t deviceY) {
  if (!document || !view || view->document != document) return 0;
  const int32_t page = txtPageFromViewY(view, deviceY);
  int32_t x = deviceX, y = deviceY;
  if (!ToDesign(view, page, &x, &y)) return 0;
  g_drag.deviceX = deviceX;
  g_drag.deviceY = deviceY;
  return viewCreateDragStartAt(view, x, y, page, view->toolMode);
}

void viewCreateDragMove(DOCUMENTSTR* document, VIEWSTR* view, int32_t deviceX, int32_t deviceY, int32_t keys,
                        int32_t tool) {
  if (!document || !view || view->document != document || g_drag.view != view) return;
  int32_t x = deviceX, y = deviceY;
  if (!ToDesign(view, g_drag.page, &x, &y)) return;
  viewCreateDragMoveAt(view, x, y, keys, tool);
  g_drag.deviceX = deviceX;
  g_drag.deviceY = deviceY;
}

int32_t objMoveSelectionBy(VIEWSTR* view, int32_t dx, int32_t dy, int32_t kind) {
  if (!view || !view->document) return 0;
  if (!docUndoSelectionEx(view, kind, dx, dy)) return 0;
  DOCUMENTSTR* d = view->document;
  int32_t count = 0;
  OBJECTSTR* o = viewFirstObject(view, &count);
  int32_t guard = 0;
  for (; o && count > 0 && guard < kWalkLimit; o = o->next, --count, ++guard) {
    if (!(o->state & OS_SELECTED)) continue;
    mfUndoSnapshotBefore(view, o);
    viewInvalidateObject(view, o);
    o->x = ClampI32(int64_t{o->x} + dx);
    o->y = ClampI32(int64_t{o->y} + dy);
    objRelayout(d, o, o->page, 0, 1, 1, 1);
    mfUndoSnapshotAfter(view, o);
  }
  d->modified = 1;
  return 1;
}

void objConstrainLine(int32_t* dx, int32_t* dy) {
  if (!dx || !dy) return;
  const int64_t ax = std::llabs(int64_t{*dx}), ay = std::llabs(int64_t{*dy});
  const int64_t big = std::max(ax, ay), small = std::min(ax, ay);
  if (big == 0) return;
  // The percentage rounded half up, as the signed mul-div rounds it (kept
  // to 64 bits: offsets across the whole coordinate range do not wrap).
  const int64_t percent = (small * 100 + big / 2) / big;
  const int64_t keep = percent <= 60 ? 0 : big;
  const int32_t value = static_cast<int32_t>(std::min<int64_t>(keep, INT32_MAX));
  if (ax >= ay) *dy = *dy < 0 ? -value : value;
  else *dx = *dx < 0 ? -value : value;
}

GXPICPREVIEW* objMakeTrackPreview(const GXPICSTR* record, int32_t maxPixels) {
  objFreeTrackPreview();
  if (record) g_track.preview = gxPicLoad(record, maxPixels);
  return g_track.preview;
}

void objFreeTrackPreview() {
  gxPicFree(g_track.preview);
  g_track.preview = nullptr;
}

int32_t objPaintPicturePreview(HDC dc, OBJECTSTR* picture, const GXPICSTR* record, const RECT* rect) {
  if (!dc || !picture || picture->type != OBJ_PICTURE || !record || !rect) return 0;
  const auto* p = static_cast<const PICTURESTR*>(picture);
  const RECT inner{rect->left + p->insets[0], rect->top + p->insets[1], rect->right - p->insets[2],
                   rect->bottom - p->insets[3]};
  if (inner.right <= inner.left || inner.bottom <= inner.top) return 1;  // no room: nothing to show
  if (g_track.preview && gxPicPaint(dc, g_track.preview, record, &inner)) return 1;
  // The picture's own image, as the painter draws it.
  ObjPicturePaintScope scope(g_drag.view ? g_drag.view->document : nullptr);
  return gxPaintPicture(dc, record, inner.left, inner.top, inner.right - inner.left, inner.bottom - inner.top);
}

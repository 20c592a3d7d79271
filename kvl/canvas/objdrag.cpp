// Drags of the mouse machine that change one object or draw a new one:
// the end points of a line, wrap margins, rotation with its XOR outline,
// resizing to a given rectangle, and the rectangle of a new object drawn
// with a tool.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "canvas/circtext.h"
#include "canvas/guides.h"
#include "canvas/objects.h"
#include "canvas/objhit.h"
#include "canvas/objselect.h"
#include "canvas/objservices.h"
#include "canvas/objtrack.h"
#include "canvas/piccrop.h"
#include "canvas/paint.h"
#include "canvas/shapecreate.h"
#include "doc/document.h"
#include "doc/objtypes.h"
#include "doc/services.h"
#include "doc/textstore.h"
#include "gxwin/gdi.h"
#include "gxwin/gxwin.h"
#include "text/layout.h"

namespace {

constexpr int32_t kUndoResizeObject = 33;
constexpr int32_t kToolZoom = 9, kToolLine = 11, kToolRect = 12, kToolEllipse = 14, kToolSelect = 5;
constexpr int32_t kStockDragPen = 22;
// Points are kept within this range so that the geometry below cannot
// overflow 32 bits.
constexpr int32_t kCoordLimit = 0x3FFFFFFF;

int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }
int32_t ClampPoint(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, -kCoordLimit, kCoordLimit)); }

int32_t Normalise(int64_t a) {
  a %= 36000;
  if (a < 0) a += 36000;
  return static_cast<int32_t>(a);
}


// The moving edges of a handle or wrap-handle kind take the offset (2 and
// 11 top left, clockwise to 9 and 18 the left edge); an object's rectangle
// never turns inside out.
RECT DragRect(const RECT& start, int32_t kind, int32_t dx, int32_t dy) {
  RECT r = start;
  const int32_t k = kind >= 11 && kind <= 18 ? kind - 9 : kind;
  const bool left = k == 2 || k == 8 || k == 9, right = k == 4 || k == 5 || k == 6;
  const bool top = k == 2 || k == 3 || k == 4, bottom = k == 6 || k == 7 || k == 8;
  if (left) r.left = ClampPoint(int64_t{r.left} + dx);
  if (right) r.right = ClampPoint(int64_t{r.right} + dx);
  if (top) r.top = ClampPoint(int64_t{r.top} + dy);
  if (bottom) r.bottom = ClampPoint(int64_t{r.bottom} + dy);
  if (r.right < r.left) {
    if (left) r.left = r.right - 1;
    else r.right = r.left + 1;
  }
  if (r.bottom < r.top) {
    if (top) r.top = r.bottom - 1;
    else r.bottom = r.top + 1;
  }
  return r;
}

int16_t* InsetsOf(OBJECTSTR* o) {
  switch (o->type) {
    case OBJ_TEXTFRAME: return static_cast<TEXTFRAMESTR*>(o)->insets;
    case OBJ_PICTURE: return static_cast<PICTURESTR*>(o)->insets;
    case OBJ_OLE: return static_cast<OLEOBJSTR*>(o)->insets;
    case OBJ_BARCODE: return static_cast<BARCODESTR*>(o)->insets;
    default: return nullptr;
  }
}

// The change of a rectangle taken from the insets: when the new rectangle
// shares an edge with the content, every other edge that moves in shrinks
// its inset by as much (stopping where the inset reaches 0) and one that
// moves out grows it.
void TakeFromInsets(int16_t* insets, const RECT& content, RECT* r) {
  if (r->left != content.left && r->top != content.top && r->right != content.right &&
      r->bottom != content.bottom)
    return;
  // Inwards is +1 for the left and top edges, -1 for the right and bottom.
  int32_t* edges[4] = {reinterpret_cast<int32_t*>(&r->left), reinterpret_cast<int32_t*>(&r->top),
                       reinterpret_cast<int32_t*>(&r->right), reinterpret_cast<int32_t*>(&r->bottom)};
  const int32_t old[4] = {content.left, content.top, content.right, content.bottom};
  const int32_t inward[4] = {1, 1, -1, -1};
  for (int32_t k = 0; k < 4; ++k) {
    const int64_t in = (int64_t{*edges[k]} - old[k]) * inward[k];
    if (in == 0) continue;
    int64_t inset = int64_t{insets[k]} - in;
    if (inset < 0) {
      *edges[k] = Clamp32(old[k] + int64_t{insets[k]} * inward[k]);
      inset = 0;
    }
    insets[k] = static_cast<int16_t>(std::min<int64_t>(inset, 0x7FFF));
  }
}

int32_t ContentWidth(const OBJECTSTR* o) { return o->width - o->marginLeft - o->marginRight; }
int32_t ContentHeight(const OBJECTSTR* o) { return o->height - o->marginTop - o->marginBottom; }

// The rotation outline of a text frame or barcode during a rotation drag:
// the w x h content centred on the drag's centre, turned by the current
// angle, as a closed polygon.
bool RotationOutline(POINT points[5]) {
  const TRACKSTR* t = viewTrackState();
  const DRAGSTATESTR* g = viewDragState();
  const OBJECTSTR* o = t->object;
  if (!o || (o->type != OBJ_TEXTFRAME && o->type != OBJ_BARCODE)) return false;
  RECT box{};
  objGetRotationBox(o, &box);
  const int32_t w = box.right - box.left, h = box.bottom - box.top;
  const POINT c{g->centreX, g->centreY};
  points[0] = POINT{c.x - w / 2, c.y - h / 2};
  points[1] = POINT{points[0].x + w, points[0].y};
  points[2] = POINT{points[0].x + w, points[0].y + h};
  points[3] = POINT{points[0].x, points[0].y + h};
  objRotatePoints(c, points, 4, t->currentAngle);
  points[4] = points[0];
  return true;
}

// Invalidates the area of the rotation outline (its bounds, one pixel more
// to the right and bottom) so that the page painter draws it again.
void InvalidateRotationOutline(VIEWSTR* view) {
  POINT pts[5];
  if (!view || !view->window || !RotationOutline(pts)) return;
  RECT r{pts[0].x, pts[0].y, pts[0].x, pts[0].y};
  for (const POINT& p : pts) {
    r.left = std::min(r.left, p.x);
    r.top = std::min(r.top, p.y);
    r.right = std::max(r.right, p.x);
    r.bottom = std::max(r.bottom, p.y);
  }
  viewInvalidateDesignRect(view, viewTrackState()->page, &r);
}

}  // namespace

int32_t objPointAngle(int64_t dy, int64_t dx) {
  if (dx == 0 && dy == 0) return 0;
  const double a = std::atan2(static_cast<double>(dy), static_cast<double>(dx)) * 18000.0 / 3.14159265358979323846;
  return Normalise(static_cast<int64_t>(std::lround(a)));
}

int32_t objRotatable(const OBJECTSTR* o) {
  if (!o || (o->flags & (OF_GROUP_MEMBER | OF_INLINE))) return 0;
  return o->type == OBJ_TEXTFRAME || o->type == OBJ_PICTURE || o->type == OBJ_TEXTEFFECT || o->type == OBJ_BARCODE;
}

int32_t objHasWrapHandles(const OBJECTSTR* o) {
  if (!o || (o->flags & OF_INLINE)) return 0;
  switch (o->type) {
    case OBJ_TEXTFRAME: case OBJ_TABLE: case OBJ_PICTURE: case OBJ_RECTANGLE: case OBJ_ELLIPSE:
    case OBJ_GROUP: case OBJ_TEXTEFFECT: case OBJ_OLE: case OBJ_BARCODE:
      return 1;
    default:
      return 0;
  }
}

// ---------------------------------------------------------------------------
// Line ends

int32_t dragStartLineEnd(VIEWSTR* view, OBJECTSTR* line, int32_t part) {
  if (!view || !line || line->type != OBJ_LINE) return 0;
  if (!docUndoObjectCopies(view, kUndoResizeObject)) return 0;
  TRACKSTR* t = viewTrackState();
  POINT ends[2];
  objGetLineEndpoints(line, ends);
  // (left, top) is the fixed end, (right, bottom) the dragged one; a press
  // on the first end point drags that one.
  if (part == HIT_HANDLE_FIRST) std::swap(ends[0], ends[1]);
  t->startRect = RECT{ends[0].x, ends[0].y, ends[1].x, ends[1].y};
  t->subMode = TRACK_SUB_RESIZE;
  return 1;
}

int32_t dragStepLineEnd(VIEWSTR* view, int32_t x, int32_t y, int32_t keys) {
  TRACKSTR* t = viewTrackState();
  OBJECTSTR* o = t->object;
  if (!view || !o || o->type != OBJ_LINE) return 0;
  const POINT fixed{t->startRect.left, t->startRect.top};
  POINT end{ClampPoint(int64_t{t->startRect.right} + (int64_t{x} - t->startX)),
            ClampPoint(int64_t{t->startRect.bottom} + (int64_t{y} - t->startY))};
  if ((keys & TRACK_KEY_SHIFT) && (end.x != fixed.x || end.y != fixed.y)) {
    // The direction from the dragged end to the fixed end goes into the
    // nearest of eight octants.
    const int32_t a = objPointAngle(int64_t{fixed.y} - end.y, int64_t{fixed.x} - end.x);
    const int32_t octant = ((a + 2250) / 4500) % 8;
    const int64_t run = int64_t{fixed.x} - end.x;
    if (octant == 0 || octant == 4) end.y = fixed.y;
    else if (octant == 2 || octant == 6) end.x = fixed.x;
    else if (octant == 1 || octant == 5) end.y = ClampPoint(fixed.y - run);
    else end.y = ClampPoint(fixed.y + run);
  }
  POINT now[2];
  objGetLineEndpoints(o, now);
  viewInvalidateObject(view, o);
  // The line keeps its direction: a drag of the first end point moves the
  // line's first point.
  const POINT placed[2] = {t->kind == HIT_HANDLE_FIRST ? end : fixed, t->kind == HIT_HANDLE_FIRST ? fixed : end};
  objSetLineEndpoints(o, placed);
  POINT after[2];
  objGetLineEndpoints(o, after);
  return after[0].x != now[0].x || after[0].y != now[0].y || after[1].x != now[1].x || after[1].y != now[1].y;
}

// ---------------------------------------------------------------------------
// Wrap margins

int32_t dragStartWrap(VIEWSTR* view, OBJECTSTR* o) {
  if (!view || !objHasWrapHandles(o)) return 0;
  if (!docUndoObjectCopies(view, kUndoResizeObject)) return 0;
  TRACKSTR* t = viewTrackState();
  RECT r{};
  if ((o->flags & OF_WRAP_MASK) == 3) {
    // The unrotated content grown by the margins.
    objGetRotationBox(o, &r);
    r.left -= o->marginLeft;
    r.top -= o->marginTop;
    r.right += o->marginRight;
    r.bottom += o->marginBottom;
  } else {
    objGetOuterRect(o, &r);
  }
  t->startRect = r;
  t->subMode = TRACK_SUB_WRAP;
  return 1;
}

int32_t dragStepWrap(VIEWSTR* view, int32_t x, int32_t y) {
  TRACKSTR* t = viewTrackState();
  OBJECTSTR* o = t->object;
  if (!view || !o) return 0;
  const RECT r = DragRect(t->startRect, t->kind, Clamp32(int64_t{x} - t->startX), Clamp32(int64_t{y} - t->startY));
  const int32_t before[6] = {o->x, o->y, o->marginLeft, o->marginTop, o->marginRight, o->marginBottom};
  viewInvalidateObject(view, o);
  objSetOuterRect(o, &r);
  const int32_t after[6] = {o->x, o->y, o->marginLeft, o->marginTop, o->marginRight, o->marginBottom};
  if (std::equal(before, before + 6, after)) return 0;
  objRelayout(view->document, o, o->page, 1, 1, 0, 1);
  return 1;
}

// ---------------------------------------------------------------------------
// Rotation

int32_t dragStartRotate(VIEWSTR* view, OBJECTSTR* o) {
  if (!view || !objRotatable(o)) return 0;
  if (!docUndoObjectCopies(view, kUndoResizeObject)) return 0;
  TRACKSTR* t = viewTrackState();
  DRAGSTATESTR* g = viewDragState();
  RECT box{};
  const int32_t angle = objGetRotationBox(o, &box);
  // The middle of the unrotated content, turned with it about its corner.
  POINT c{Clamp32((int64_t{box.left} + box.right) / 2), Clamp32((int64_t{box.top} + box.bottom) / 2)};
  objRotatePoints(POINT{box.left, box.top}, &c, 1, angle);
  g->centreX = c.x;
  g->centreY = c.y;
  t->objectStartAngle = angle;
  t->currentAngle = angle;
  t->pointerStartAngle = objPointAngle(int64_t{t->startY} - c.y, int64_t{t->startX} - c.x);
  if (o->type == OBJ_PICTURE || o->type == OBJ_TEXTEFFECT) o->trackingDisplay |= OT_ROTATED;
  if (o->type == OBJ_PICTURE) {
    // The turning picture is painted from a preview as large as its
    // content shows on the screen.
    auto* p = static_cast<PICTURESTR*>(o);
    const int64_t w = int64_t{box.right} - box.left, h = int64_t{box.bottom} - box.top;
    int64_t side = std::max(w, h);
    if (view->dc) {
      side = std::max(std::abs(int64_t{gxLdxToDdx(view->dc, Clamp32(w))}), std::abs(int64_t{gxLdyToDdy(view->dc, Clamp32(h))}));
    } else if (view->zoom > 0) {
      side = side * 96 / view->zoom;
    }
    objMakeTrackPreview(p->secondPicture ? p->secondPicture : p->picture,
                        static_cast<int32_t>(std::clamp<int64_t>(side, 1, 0x7FFF)));
  }
  return 1;
}

int32_t dragStepRotate(VIEWSTR* view, int32_t x, int32_t y) {
  TRACKSTR* t = viewTrackState();
  const DRAGSTATESTR* g = viewDragState();
  OBJECTSTR* o = t->object;
  if (!view || !objRotatable(o)) return 0;
  const int32_t pointer = objPointAngle(int64_t{y} - g->centreY, int64_t{x} - g->centreX);
  const int32_t a = Normalise(int64_t{pointer} + t->objectStartAngle - t->pointerStartAngle);
  RECT box{};
  const int32_t old = objGetRotationBox(o, &box);
  const int32_t w = box.right - box.left, h = box.bottom - box.top;
  const POINT c{g->centreX, g->centreY};
  const RECT content{Clamp32(int64_t{c.x} - w / 2), Clamp32(int64_t{c.y} - h / 2), 0, 0};
  const RECT placed{content.left, content.top, Clamp32(int64_t{content.left} + w), Clamp32(int64_t{content.top} + h)};
  if (o->type == OBJ_PICTURE || o->type == OBJ_TEXTEFFECT) {
    if (a == old) return 0;
    viewInvalidateObject(view, o);
    objSetRotation(o, a);
    objSetRotatedRect(o, &placed, c);
    t->currentAngle = a;
    return 1;
  }
  // Text frames and barcodes turn by quarter turns (45 degrees rounding
  // up); the free outline follows the pointer.
  InvalidateRotationOutline(view);
  const int32_t q = ((a + 4500) / 9000 * 9000) % 36000;
  int32_t changed = 0;
  if (q != old) {
    viewInvalidateObject(view, o);
    if (o->type == OBJ_TEXTFRAME) objSetFrameRotation(o, q);
    else objSetRotation(o, q);
    objSetRotatedRect(o, &placed, c);
    objRelayout(view->document, o, o->page, 1, 1, 0, 1);
    txtReformatObject(view, o, 1);
    changed = 1;
  }
  changed |= t->currentAngle != a;
  t->currentAngle = a;
  InvalidateRotationOutline(view);
  return changed;
}

// ---------------------------------------------------------------------------
// Circular text: rings, the ends of the text's arc, the start angle

namespace {

constexpr int32_t kFullTurn = 36000;
// The inner ring stays this far inside the outer diameter, the outer ring
// this far outside the inner radius; a ring sized from its body keeps an
// inside diameter of at least this.
constexpr int32_t kInnerGap = 300, kOuterGap = 150, kLeastInside = 6;

CIRCTEXTSTR* AsCircText(OBJECTSTR* o) { return o && o->type == OBJ_CIRCTEXT ? static_cast<CIRCTEXTSTR*>(o) : nullptr; }

POINT BoxCentre(const RECT& r) {
  return POINT{Clamp32((int64_t{r.left} + r.right) / 2), Clamp32((int64_t{r.top} + r.bottom) / 2)};
}

double Distance(int64_t dx, int64_t dy) { return std::hypot(static_cast<double>(dx), static_cast<double>(dy)); }

// The square of side 2 x radius about the centre, the radius kept so that
// the square stays within the coordinates.
RECT RingSquare(POINT c, int64_t radius) {
  radius = std::clamp<int64_t>(radius, 1, kCoordLimit / 2);
  return RECT{ClampPoint(c.x - radius), ClampPoint(c.y - radius), ClampPoint(c.x + radius), ClampPoint(c.y + radius)};
}

}  // namespace

int32_t dragStartRing(VIEWSTR* view, OBJECTSTR* o) {
  CIRCTEXTSTR* c = AsCircText(o);
  if (!view || !c) return 0;
  if (!docUndoObjectCopies(view, kUndoResizeObject)) return 0;
  TRACKSTR* t = viewTrackState();
  DRAGSTATESTR* g = viewDragState();
  RECT box{};
  objGetRotationBox(o, &box);
  CIRCFIELDS f;
  objGetCircFields(c, &f);
  t->startRect = box;
  t->subMode = TRACK_SUB_RESIZE;
  t->startInside = f.inside;
  t->startExtent = f.arcExtent > 0 ? f.arcExtent : kFullTurn;
  t->objectStartAngle = f.startAngle;
  const POINT centre = BoxCentre(box);
  g->centreX = centre.x;
  g->centreY = centre.y;
  t->pointerStartAngle = objPointAngle(int64_t{t->startY} - centre.y, int64_t{t->startX} - centre.x);
  t->currentAngle = t->pointerStartAngle;
  // Drawn plainly while it is dragged; turning shows as 4, sizing as 2;
  // its first draft drawing measures the glyphs the drag then reuses.
  o->trackingDisplay = ((t->kind == 21 || t->kind == 22) ? 4 : 2) | OT_FIRST_DRAFT;
  return 1;
}

int32_t dragStepRingTurn(VIEWSTR* view, int32_t x, int32_t y) {
  TRACKSTR* t = viewTrackState();
  const DRAGSTATESTR* g = viewDragState();
  CIRCTEXTSTR* c = AsCircText(t->object);
  if (!view || !c) return 0;
  const int32_t pointer = objPointAngle(int64_t{y} - g->centreY, int64_t{x} - g->centreX);
  const int32_t a = Normalise(int64_t{pointer} + t->objectStartAngle - t->pointerStartAngle);
  CIRCFIELDS f;
  objGetCircFields(c, &f);
  if (f.startAngle == a) return 0;
  viewInvalidateObject(view, c);
  f.startAngle = a;
  objSetCircFields(c, &f);
  viewInvalidateObject(view, c);
  return 1;
}

int32_t dragStepRing(VIEWSTR* view, int32_t x, int32_t y) {
  TRACKSTR* t = viewTrackState();
  const DRAGSTATESTR* g = viewDragState();
  CIRCTEXTSTR* c = AsCircText(t->object);
  if (!view || !c) return 0;
  const RECT& start = t->startRect;
  const POINT centre{g->centreX, g->centreY};
  const int64_t diameter = int64_t{start.right} - start.left;
  // How far the pointer has gone out from the centre since the press.
  const double r0 = Distance(int64_t{t->startX} - centre.x, int64_t{t->startY} - centre.y);
  const double r1 = Distance(int64_t{x} - centre.x, int64_t{y} - centre.y);
  const int64_t along = std::llround(r1 - r0);
  CIRCFIELDS f;
  objGetCircFields(c, &f);
  const CIRCFIELDS before = f;
  RECT now{};
  objGetRotationBox(c, &now);
  RECT box = now;
  switch (t->kind) {
    case 7: {  // the inner ring
      const int64_t inside = std::min<int64_t>(int64_t{t->startInside} + 2 * along, diameter - kInnerGap);
      f.inside = static_cast<int32_t>(std::clamp<int64_t>(inside, 0, 32767));
      break;
    }
    case 3: {  // the outer ring, kept outside the inner one
      const int64_t radius = std::max<int64_t>(diameter / 2 + along, int64_t{f.inside} / 2 + kOuterGap);
      box = RingSquare(centre, radius);
      break;
    }
    case 22: {  // the ring from its body: the band between the rings kept
      const int64_t band = diameter - t->startInside;
      int64_t radius = diameter / 2 + along;
      int64_t inside = 2 * radius - band;
      if (inside < kLeastInside) {
        radius = band / 2;
        inside = kLeastInside;
      }
      f.inside = static_cast<int32_t>(std::clamp<int64_t>(inside, 0, 32767));
      box = RingSquare(centre, radius);
      break;
    }
    case 9:
    case 5: {  // an end of the text's arc; the other end stays
      int64_t turned = objPointAngle(int64_t{y} - centre.y, int64_t{x} - centre.x);
      while (turned - t->currentAngle > kFullTurn / 2) turned -= kFullTurn;
      while (turned - t->currentAngle < -kFullTurn / 2) turned += kFullTurn;
      const int64_t l = turned - t->pointerStartAngle;
      const int64_t was = t->startExtent;
      const int64_t extent = std::clamp<int64_t>(t->kind == 9 ? was - l : was + l, 1, kFullTurn);
      const bool reversed = (f.flags & CIRC_REVERSED) != 0;
      const int32_t alignment = f.alignment <= 0 ? 0 : f.alignment == 1 ? 1 : 2;
      int64_t angle = t->objectStartAngle;
      if (t->kind == 9) {
        if (alignment == 1) angle += (was - extent) / 2;
        else if ((alignment == 0) != reversed) angle += was - extent;
      } else {
        if (alignment == 1) angle -= (was - extent) / 2;
        else if ((alignment == 0) == reversed) angle += extent - was;
      }
      f.arcExtent = static_cast<int32_t>(extent);  // 36000 is kept as 0, the full circle
      f.startAngle = Normalise(angle);
      t->currentAngle = Clamp32(turned);
      break;
    }
    default:
      return 0;
  }
  CIRCFIELDS stored;
  objSetCircFields(c, &f);
  objGetCircFields(c, &stored);
  const bool fieldsChanged = stored.inside != before.inside || stored.arcExtent != before.arcExtent ||
                             stored.startAngle != before.startAngle;
  const bool boxChanged = box.left != now.left || box.top != now.top || box.right != now.right ||
                          box.bottom != now.bottom;
  if (!fieldsChanged && !boxChanged) return 0;
  viewInvalidateObject(view, c);
  if (boxChanged) objSetRotatedRect(c, &box, POINT{box.left, box.top});
  viewInvalidateObject(view, c);
  return 1;
}

void viewDrawRotateFeedback(VIEWSTR* view, int32_t page, HDC dc) {
  const TRACKSTR* t = viewTrackState();
  if (!view || !dc || viewDragKind(view) != TRACK_OBJECT || (t->kind != 21 && t->kind != 22) || t->page != page)
    return;
  if (t->currentAngle % 9000 == 0) return;
  POINT pts[5];
  if (!RotationOutline(pts)) return;
  gxSetWriteMode(dc, 3);
  HPEN old = gxSelectPen(dc, gxGetStockPen(kStockDragPen));
  gxPolygon(dc, pts, 5);
  gxSelectPen(dc, old);
  gxSetWriteMode(dc, 0);
}

// ---------------------------------------------------------------------------
// Resizing to a rectangle

int32_t objResizeTo(DOCUMENTSTR* d, OBJECTSTR* o, POINT pivot, const RECT* rect, int32_t keys, int32_t reformat) {
  if (!d || !o || !rect) return 1;
  const bool shift = (keys & TRACK_KEY_SHIFT) != 0, ctrl = (keys & TRACK_KEY_CTRL) != 0;
  bool sizeChanged = false;
  if (o->type == OBJ_LINE) {
    const POINT ends[2] = {{rect->left, rect->top}, {rect->right, rect->bottom}};
    objSetLineEndpoints(o, ends);
  } else {
    objDropWrapOutline(o);
    RECT r = *rect;
    if (ctrl && !shift && o->type == OBJ_PICTURE) {
      // A new crop of the picture's image, the rectangle corrected to what
      // it shows; a picture that cannot be cropped stays as it is.
      if (!objCropPicture(d, o, &r)) return 1;
    }
    const int32_t w0 = ContentWidth(o), h0 = ContentHeight(o);
    if (r.right < r.left) std::swap(r.left, r.right);
    if (r.bottom < r.top) std::swap(r.top, r.bottom);
    if (shift) {
      if (int16_t* insets = InsetsOf(o)) {
        RECT content{};
        objGetRotationBox(o, &content);
        TakeFromInsets(insets, content, &r);
      }
    }
    if (r.right - r.left < 1) r.right = r.left + 1;
    if (r.bottom - r.top < 1) r.bottom = r.top + 1;
    objSetRotatedRect(o, &r, pivot);
    sizeChanged = ContentWidth(o) != w0 || ContentHeight(o) != h0;
  }
  objRelayout(d, o, o->page, sizeChanged ? 1 : 0, 1, 1, 0);
  if ((o->flags & OF_INLINE) && o->holdingParagraph) o->holdingParagraph->flags |= PF_CHANGED_B;
  if (reformat) txtReformatObject(winDocumentView(d), o, 1);
  return 1;
}

// ---------------------------------------------------------------------------
// The XOR outline and new objects' rectangles

void xorDragRect(HDC dc, const RECT* rect) {
  if (!dc || !rect) return;
  RECT r{std::min(rect->left, rect->right), std::min(rect->top, rect->bottom), std::max(rect->left, rect->right),
         std::max(rect->top, rect->bottom)};
  const int32_t px = std::max(1, gxDdxToLdx(dc, 1)), py = std::max(1, gxDdyToLdy(dc, 1));
  if (r.right == r.left || r.bottom == r.top) {
    const RECT line{r.left, r.top, r.right + px, r.bottom + py};
    gxInvertRect(dc, &line);
    return;
  }
  // The frame one pixel thick, its four sides inverted without overlap, so
  // that every pixel of it is inverted once (the window library's frame
  // fill does not draw in XOR mode).
  const RECT sides[4] = {{r.left, r.top, r.right + px, r.top + py},
                         {r.left, r.bottom, r.right + px, r.bottom + py},
                         {r.left, r.top + py, r.left + px, r.bottom},
                         {r.right, r.top + py, r.right + px, r.bottom}};
  for (const RECT& side : sides)
    if (side.right > side.left && side.bottom > side.top) gxInvertRect(dc, &side);
}

namespace {

// The feedback of a new object's drag: a line for the line tool, the
// outline of the rectangle for the others.
void DrawCreateFeedbackOn(HDC dc, int32_t tool) {
  const DRAGSTATESTR* g = viewDragState();
  if (!dc) return;
  if (tool == kToolLine) {
    objDrawXorLine(dc, POINT{g->dragRect[0], g->dragRect[1]}, POINT{g->dragRect[2], g->dragRect[3]});
  } else {
    const RECT r{g->dragRect[0], g->dragRect[1], g->dragRect[2], g->dragRect[3]};
    xorDragRect(dc, &r);
  }
}

void DrawCreateFeedback(VIEWSTR* view, int32_t tool) { DrawCreateFeedbackOn(view->dc, tool); }

int32_t g_createTool = 0;

}  // namespace

int32_t viewDrawCreateFeedback(VIEWSTR* view, HDC dc) {
  const DRAGSTATESTR* g = viewDragState();
  if (!view || !dc || g->view != view || g->trackingKind != TRACK_PRESSED || g_createTool == 0 ||
      view->toolMode != g_createTool)
    return 0;
  DrawCreateFeedbackOn(dc, g_createTool);
  return 1;
}

int32_t viewCreateDragStartAt(VIEWSTR* view, int32_t x, int32_t y, int32_t page, int32_t tool) {
  if (!view || !view->document) return 0;
  DOCUMENTSTR* d = view->document;
  DRAGSTATESTR* g = viewDragState();
  g->view = view;
  g->trackingKind = TRACK_IDLE;
  g_createTool = 0;
  // The area a new object may take: the whole 16-bit range for the zoom
  // tool, otherwise where an object of no size may stand on the page: the
  // page, within the design cell where there is one.
  int32_t left = -0x8000, top = -0x8000, right = 0x7FFF, bottom = 0x7FFF;
  if (tool != kToolZoom) {
    int16_t limits[4] = {};
    if (!objPageRecord(d, page) || !objGetPositionLimits(view, nullptr, limits, nullptr, page, 0) ||
        limits[2] <= limits[0] || limits[3] <= limits[1]) {
      view->toolMode = kToolSelect;
      return 0;
    }
    left = limits[0];
    top = limits[1];
    right = limits[2];
    bottom = limits[3];
  }
  if (x < left || x >= right || y < top || y >= bottom) {
    view->toolMode = kToolSelect;
    return 0;
  }
  g->trackingKind = TRACK_PRESSED;
  g->page = page;
  g->pressX = x;
  g->pressY = y;
  g->part = 0;
  g->allowedLeft = left;
  g->allowedTop = top;
  g->allowedRight = right;
  g->allowedBottom = bottom;
  const int32_t sx = snapX(view->dc, d, page, x, 0), sy = snapY(view->dc, d, page, y, 0);
  g->dragRect[0] = g->dragRect[2] = std::clamp(sx, left, right);
  g->dragRect[1] = g->dragRect[3] = std::clamp(sy, top, bottom);
  g_createTool = tool;
  // The outline of the empty rectangle, so that the first move erases what
  // is on the screen.
  DrawCreateFeedback(view, tool);
  return 1;
}

void viewCreateDragMoveAt(VIEWSTR* view, int32_t x, int32_t y, int32_t keys, int32_t tool) {
  DRAGSTATESTR* g = viewDragState();
  if (!view || !view->document || g->view != view || g->trackingKind != TRACK_PRESSED || g_createTool == 0) return;
  DOCUMENTSTR* d = view->document;
  x = ClampPoint(x);
  y = ClampPoint(y);
  int32_t px = snapX(view->dc, d, g->page, x, 0), py = snapY(view->dc, d, g->page, y, 0);
  if (keys & TRACK_KEY_SHIFT) {
    int32_t dx = Clamp32(int64_t{px} - g->dragRect[0]), dy = Clamp32(int64_t{py} - g->dragRect[1]);
    if (tool == kToolLine) {
      objConstrainLine(&dx, &dy);
    } else if (tool >= kToolRect && tool <= kToolEllipse) {
      // A square: the height as large as the width, towards the pointer.
      const int32_t size = dx == INT32_MIN ? INT32_MAX : std::abs(dx);
      dy = dy < 0 ? -size : size;
    }
    px = ClampPoint(int64_t{g->dragRect[0]} + dx);
    py = ClampPoint(int64_t{g->dragRect[1]} + dy);
  }
  px = std::clamp(px, g->allowedLeft, g->allowedRight);
  py = std::clamp(py, g->allowedTop, g->allowedBottom);
  if (px == g->dragRect[2] && py == g->dragRect[3]) return;
  DrawCreateFeedback(view, tool);
  g->dragRect[2] = px;
  g->dragRect[3] = py;
  DrawCreateFeedback(view, tool);
}

int32_t viewCreateDragEnd(VIEWSTR* view, RECT* rect, int32_t* page) {
  DRAGSTATESTR* g = viewDragState();
  if (!view || g->view != view || g->trackingKind != TRACK_PRESSED || g_createTool == 0) return 0;
  // Erased on the context set up for the drag's page: the drag may end
  // after a message that left the context mapped for another page.
  if (view->dc) {
    gxSaveDC(view->dc);
    if (viewSetupPageDC(nullptr, view, g->page, view->dc)) DrawCreateFeedbackOn(view->dc, g_createTool);
    gxRestoreDC(view->dc, -1);
  }
  if (rect) *rect = RECT{g->dragRect[0], g->dragRect[1], g->dragRect[2], g->dragRect[3]};
  if (page) *page = g->page;
  g->trackingKind = TRACK_IDLE;
  g_createTool = 0;
  return 1;
}

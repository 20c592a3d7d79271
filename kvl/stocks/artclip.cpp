// Label shapes from artwork: the outline records of a block walked into a
// closed polygon.
#include "stocks/artclip.h"

#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "doc/objects.h"
#include "doc/services.h"
#include "gxmemman/arith.h"

#include "gxmemman/stream.h"
#include "stocks/layoutgeom.h"
#include "stocks/stocks.h"

namespace {

// Turns the line and arc records of an artwork block into closed polygons, and uses these for clip
// regions, for painting around a die-cut label and for outline objects. Each function starts a
// walk over the block, steps through the records that pass its filters, and ends the walk before
// it returns. The walk runs in an unrotated frame, and the points are turned afterwards by plain
// arithmetic, so no device context is rotated here. Path building shares one running point count
// between calls: a count of zero means that no path is open, and callers reset it to drop a path.
constexpr int32_t kOutlineCapacity = 512;

// Appends p; false when the polygon is full.
bool Append(POINT* points, int32_t* count, int32_t capacity, POINT p) {
  if (*count >= capacity) return false;
  points[(*count)++] = p;
  return true;
}

}  // namespace

// Maps by reflecting offsets from the target's edges, without trigonometry. With a target of
// (0,0)-(100,200) and angle 90 the unrotated area is 200 wide and 100 high: its corner (0,0) lands
// at (100,0), the top right, and (200,100) lands at (0,200), the bottom left. Another angle, or a
// null target, returns the point unchanged.
POINT stkRotateArtPoint(POINT p, const RECT* t, int32_t angle) {
  if (!t) return p;
  switch (angle) {
    case 90: return POINT{t->right + t->top - p.y, p.x + t->top - t->left};
    case 180: return POINT{t->right + t->left - p.x, t->bottom + t->top - p.y};
    case 270: return POINT{p.y + t->left - t->top, t->bottom + t->left - p.x};
    default: return p;
  }
}

// Extends the path left in points by earlier calls, so the caller must pass the same buffer and
// count for successive records. Record corners are turned first and the arc is then computed in
// turned coordinates.
int32_t stkArtPathPoints(const ARTWALKSTR* w, int32_t* count, POINT* points, int32_t capacity) {
  if (!w || !count || !points || capacity <= 0) return -1;
  const POINT a = stkRotateArtPoint(POINT{w->rect.left, w->rect.top}, &w->target, w->angle);
  const POINT b = stkRotateArtPoint(POINT{w->rect.right, w->rect.bottom}, &w->target, w->angle);
  const POINT start = a;
  // A start within one unit of the last point continues the path, and the old point stands for
  // both. A larger gap discards the open path and begins a new one at this start.
  if (*count <= 0 || stkPointsApart(points[*count - 1].x, start.x, points[*count - 1].y, start.y)) {
    *count = 0;
    // Reaching capacity counts as failure even though the last point still fitted, so a path that
    // succeeds has at most capacity - 1 points and leaves one slot free.
    if (!Append(points, count, capacity, start) || *count >= capacity) return -1;
  }
  POINT end = b;
  if (w->kind == STK_ART_ARC_BOX) {
    // An arc with too little data, or below with a quadrant outside 0 to 3, adds no end point but
    // does not end the path.
    if (w->dataBytes < STK_ART_ARC_DATA_BYTES) return 1;
    gxle::Reader r(w->data, w->dataBytes);
    STKARTARC arc{};
    stkArtArcFields(r, arc);
    // A quarter turn changes a vertical chord into a horizontal one, so the quadrant has to turn
    // along with the corners.
    const int32_t q = stkRotateQuadrant(arc.quadrant, w->angle);
    if (q < 0 || q > 3) return 1;
    const int64_t L = a.x, T = a.y, R = b.x, B = b.y;
    int64_t cx = 0, cy = 0, radius = 0;
    bool overY = true, negate = false;
    if (q == 0 || q == 3) {
      // Chord on the start's column, bulging to the other corner's.
      const int64_t half = (B - T) / 2, bulge = std::llabs(R - L);
      // A circle's diameter follows from half the chord and the bulge. For corners (0,0) and
      // (20,80), half is 40 and bulge 20, so D is (1600 + 400) / 20 = 100, the radius 50 and the
      // centre (-30,40). At the chord's ends x is -30 + 30 = 0, in the middle -30 + 50 = 20. A
      // zero bulge gives radius 0 and a straight line, without dividing by zero.
      const int64_t D = bulge ? (half * half + bulge * bulge) / bulge : 0;
      radius = D / 2;
      cy = (T + B) >> 1;
      cx = R - L >= 0 ? (2 * R - D) >> 1 : (2 * R + D) >> 1;
      // The arc ends at the far end of its chord, not at the record's opposite corner, which only
      // tells how far the arc bulges.
      end = POINT{a.x, b.y};
      negate = R - L < 0;
    } else {
      // Chord on the start's row.
      const int64_t half = (R - L) / 2, bulge = std::llabs(B - T);
      const int64_t D = bulge ? (half * half + bulge * bulge) / bulge : 0;
      radius = D / 2;
      cx = (L + R) >> 1;
      cy = B - T >= 0 ? (2 * B - D) >> 1 : (2 * B + D) >> 1;
      end = POINT{b.x, a.y};
      overY = false;
      // The square root below is positive, so an arc that bulges towards smaller coordinates needs
      // its sign turned.
      negate = B - T < 0;
    }
    const int64_t s = overY ? start.y - cy : start.x - cx;
    const int64_t e = overY ? end.y - cy : end.x - cx;
    int64_t step = (e - s) / 50;
    // A span under 50 units divides to zero, and a zero step might never reach the end. One unit
    // in the direction of travel is used instead.
    if (step == 0) step = e >= s ? 1 : -1;
    // Both chord ends are left out here: the start is already in the path and the end is appended
    // or matched below. A span of 80 gives a step of 1 and 79 points between them.
    for (int64_t v = s + step; step > 0 ? v < e : v > e; v += step) {
      // A point beyond the radius (an inconsistent record) lies on the
      // centre line, as the drawing puts it.
      const double sq = static_cast<double>(radius) * radius - static_cast<double>(v) * v;
      int64_t other = sq > 0 ? static_cast<int64_t>(std::sqrt(sq)) : 0;
      if (negate) other = -other;
      const POINT p = overY ? POINT{static_cast<int32_t>(cx + other), static_cast<int32_t>(cy + v)}
                            : POINT{static_cast<int32_t>(cx + v), static_cast<int32_t>(cy + other)};
      if (!Append(points, count, capacity, p) || *count >= capacity) return -1;
    }
  }
  // Closing needs exact equality with the first point, unlike the one-unit tolerance for joining.
  // The repeated point is not stored, so four lines around a rectangle give four points.
  if (*count > 1 && end.x == points[0].x && end.y == points[0].y) return 0;
  if (!Append(points, count, capacity, end) || *count >= capacity) return -1;
  return 1;
}

// Collects each candidate path in a local buffer and copies it out only once it closes, so the
// caller's points stay untouched when the result is 0.
int32_t stkArtOutlinePoints(const LABELARTREFSTR* ref, int32_t side, int32_t outline, int32_t role, const RECT* rect,
                            SIZE extent, POINT* points, int32_t angle) {
  if (!ref || !rect || !points) return 0;
  ARTWALKSTR w{};
  w.ref = *ref;
  w.role = role;
  w.overlay = -1;
  w.side = side;
  w.outline = outline;
  w.angle = angle;
  w.rotate = 0;
  w.target = *rect;
  w.extentX = extent.cx;
  w.extentY = extent.cy;
  // Beginning the walk computes width and height, exchanged at 90 and 270 degrees, and sets the
  // area to the target. The area can therefore be replaced only after this call, and must be
  // before the first record is mapped.
  if (stkArtWalkBegin(&w)) return 0;
  // The walk is laid out in the unrotated frame at the target's corner.
  w.area = RECT{rect->left, rect->top, rect->left + w.width, rect->top + w.height};
  // Matches the 512 entries that callers provide. Since a full buffer is refused, at most 511
  // points are ever copied out.
  POINT path[kOutlineCapacity];
  int32_t count = 0, found = 0;
  while (stkArtWalkNext(&w)) {
    // Here a record of another kind ends the search, whereas stkArtPolygon drops the open path and
    // looks further.
    if (w.kind != STK_ART_LINE && w.kind != STK_ART_ARC_BOX) break;
    const int32_t r = stkArtPathPoints(&w, &count, path, kOutlineCapacity);
    if (r < 0) {
      count = 0;  // too many points: this path is dropped, the walk goes on
    } else if (r == 0 && count > 0) {
      for (int32_t i = 0; i < count; ++i) points[i] = path[i];
      found = count;
      break;
    }
  }
  stkArtWalkEnd(&w);
  return found;
}

int32_t stkArtClipPolygon(const LABELARTREFSTR* ref, POINT* points, const RECT* rect, SIZE extent, int32_t angle) {
  if (!ref || !points || !rect) return 0;
  // The data lookup takes a non-const reference record, so it works on a copy and the caller's
  // record stays as it was.
  LABELARTREFSTR copy = *ref;
  const auto* data = static_cast<const uint8_t*>(copy.data ? copy.data : stkGetArtData(&copy, 0));
  if (!data) return 0;
  STKARTHEAD head{};
  gxle::Reader r(data, STK_ART_HEAD_BYTES);
  stkArtHeadFields(r, head);
  // The block flag is tested before any record is walked, so blocks without shape records cost
  // only a header read.
  if (!(head.flags & STK_ART_LABEL_SHAPE)) return 0;
  return stkArtOutlinePoints(ref, 0, STK_ART_OUTLINE_SHAPE, -1, rect, extent, points, angle);
}

// ---------------------------------------------------------------------------
// Clips, polygons and the label's clip region.

namespace {

// A walk in the unrotated frame at the target's top-left corner (width and
// height exchanged at 90 and 270 degrees); false when there is nothing.
bool BeginFlatWalk(ARTWALKSTR* w, const LABELARTREFSTR* ref, const RECT* rect, SIZE extent, int32_t role,
                   int32_t overlay, int32_t side, int32_t outline, int32_t angle) {
  *w = ARTWALKSTR{};
  // The cleared walk has no device context and no rotate flag, so beginning and ending it touch no
  // rotation state.
  w->ref = *ref;
  w->role = role;
  w->overlay = overlay;
  w->side = side;
  w->outline = outline;
  w->angle = angle;
  w->target = *rect;
  w->extentX = extent.cx;
  w->extentY = extent.cy;
  // When this fails the caller returns at once and does not end the walk.
  if (stkArtWalkBegin(w)) return false;
  w->area = RECT{rect->left, rect->top, rect->left + w->width, rect->top + w->height};
  return true;
}

// The record's rectangle with both corners turned by the walk's angle,
// ordered.
RECT TurnedRect(const ARTWALKSTR& w) {
  // Turning swaps which corner is the upper left. With a target of (0,0)-(100,200) at 90 degrees,
  // (10,20)-(60,50) turns into (80,10) and (50,60), ordered to (50,10)-(80,60).
  const POINT a = stkRotateArtPoint(POINT{w.rect.left, w.rect.top}, &w.target, w.angle);
  const POINT b = stkRotateArtPoint(POINT{w.rect.right, w.rect.bottom}, &w.target, w.angle);
  return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

}  // namespace

// Applies records in block order, so without remove a later filled shape can add back an area that
// an earlier opaque picture took out.
int32_t stkClipToArt(const LABELARTREFSTR* ref, HDC dc, const RECT* rect, SIZE extent, int32_t role,
                     int32_t overlay, int32_t side, int32_t remove, int32_t angle) {
  if (!ref || !dc || !rect) return 1;
  ARTWALKSTR w;
  if (!BeginFlatWalk(&w, ref, rect, extent, role, overlay, side, -1, angle)) return 1;
  int32_t result = 1;
  while (stkArtWalkNext(&w)) {
    if (w.kind < STK_ART_PICTURE || w.kind > STK_ART_LABEL_PICTURE) {
      result = 0;
      break;
    }
    if (w.kind == STK_ART_PICTURE) {
      GXPICSTR pic{};
      // A picture that cannot be located, or below cannot be loaded, leaves the clip as it is.
      if (!stkArtLocatePicture(w, &pic)) continue;
      const bool loaded = gxLoadPicture(nullptr, &pic) == 0;
      // An opaque picture hides what lies below, whichever way the clip
      // changes.
      if (loaded && !gxIsPictureTransparent(nullptr, &pic)) {
        const RECT r = TurnedRect(w);
        gxExcludeClipRect(dc, r.left, r.top, r.right, r.bottom);
      }
      gxFreePicture(&pic);
      continue;
    }
    // Lines, arcs, texts and label pictures pass without changing the clip.
    if (w.kind != STK_ART_RECTANGLE && w.kind != STK_ART_ELLIPSE) continue;
    if (w.dataBytes < STK_ART_SHAPE_DATA_BYTES) continue;
    STKARTSHAPE s{};
    gxle::Reader r(w.data, w.dataBytes);
    stkArtShapeFields(r, s);
    if (s.fill[0] == 1) continue;  // no fill: the shape hides nothing
    const RECT turned = TurnedRect(w);
    POINT corners[2] = {{turned.left, turned.top}, {turned.right, turned.bottom}};
    // The regions are built from device units, so the corners are converted first. The picture's
    // rectangle above is passed on in the walk's own coordinates.
    gxLPtoDP(dc, corners, 2);
    HRGN region = w.kind == STK_ART_RECTANGLE
                      ? gxCreateRectRgn(corners[0].x, corners[0].y, corners[1].x, corners[1].y)
                      : gxCreateEllipticRgn(corners[0].x, corners[0].y, corners[1].x, corners[1].y);
    if (!region) continue;
    gxExtSelectClipRgn(dc, region, remove ? GX_RGN_DIFF : GX_RGN_OR);
    // The region belongs to this loop and is freed before the next record makes another.
    gxDeleteRgn(region);
  }
  stkArtWalkEnd(&w);
  return result;
}

// Stops at the first path that closes or overflows. The count is cleared at entry and after every
// result but 0, so a partial path is never reported, although its points may remain in the buffer.
int32_t stkArtPolygon(const LABELARTREFSTR* ref, const RECT* rect, SIZE extent, int32_t role, int32_t overlay,
                      int32_t side, int32_t angle, int32_t outline, POINT* points, int32_t* count, int32_t capacity) {
  if (!count) return 1;
  *count = 0;
  if (!ref || !rect || !points || capacity <= 0) return 1;
  ARTWALKSTR w;
  if (!BeginFlatWalk(&w, ref, rect, extent, role, overlay, side, outline, angle)) return 1;
  int32_t result = 1;
  while (stkArtWalkNext(&w)) {
    if (w.kind != STK_ART_LINE && w.kind != STK_ART_ARC_BOX) {
      *count = 0;  // another kind breaks the path; a later line starts again
      if (w.kind < STK_ART_PICTURE || w.kind > STK_ART_LABEL_PICTURE) break;
      continue;
    }
    const int32_t r = stkArtPathPoints(&w, count, points, capacity);
    if (r < 0) {
      result = -1;
      break;
    }
    if (r == 0 && *count > 0) {
      result = 0;
      break;
    }
  }
  stkArtWalkEnd(&w);
  if (result != 0) *count = 0;
  return result;
}

HRGN stkArtPolygonRegion(const LABELARTREFSTR* ref, HDC dc, const RECT* rect, SIZE extent, int32_t role,
                         int32_t overlay, int32_t side, int32_t angle) {
  if (!dc) return nullptr;
  std::vector<POINT> points(1024);
  int32_t count = 0;
  // Fewer than three points enclose no area, so such a path gives no region, like a path that did
  // not close.
  if (stkArtPolygon(ref, rect, extent, role, overlay, side, angle, STK_ART_OUTLINE_SHAPE, points.data(), &count,
                    1024) != 0 ||
      count < 3)
    return nullptr;
  gxLPtoDP(dc, points.data(), count);
  return gxCreatePolygonRgn(points.data(), count, GX_WINDING);
}

// Chooses one base region and then cuts the hole from it. A shape that is missing or has under
// three points falls back to the rectangle.
HRGN stkLabelClipRegion(const LABELARTREFSTR* ref, const RECT* rect, SIZE extent, int32_t disc, int32_t angle,
                        int32_t noPolygon, int32_t hole) {
  if (!rect) return nullptr;
  HRGN region = nullptr;
  // With noPolygon set even a disc takes the other branch and gets its plain rectangle.
  if (disc && !noPolygon) {
    region = gxCreateEllipticRgnIndirect(rect);
  } else {
    POINT points[kOutlineCapacity];
    const int32_t n = !noPolygon && ref ? stkArtClipPolygon(ref, points, rect, extent, angle) : 0;
    region = n >= 3 ? gxCreatePolygonRgn(points, n, GX_ALTERNATE) : gxCreateRectRgnIndirect(rect);
  }
  if (region && hole > 0 && extent.cx > 0) {
    // One diameter, scaled from the width, serves both directions, so the hole is a circle. A hole
    // of 500 on an extent of 3000 and a rect 300 wide gives 50, starting 125 from the left edge.
    // The centre is summed in 64 bits so that large coordinates do not overflow.
    const int32_t d = gxSMulDiv(hole, rect->right - rect->left, extent.cx);
    const int32_t left = static_cast<int32_t>((int64_t{rect->left} + rect->right - d) / 2);
    const int32_t top = static_cast<int32_t>((int64_t{rect->top} + rect->bottom - d) / 2);
    HRGN circle = gxCreateEllipticRgn(left, top, left + d, top + d);
    if (circle) {
      // The circle is only an operand and is deleted after use. If it could not be made, the
      // region is returned without a hole.
      gxCombineRgn(region, region, circle, GX_RGN_DIFF);
      gxDeleteRgn(circle);
    }
  }
  return region;
}

HRGN stkLabelClipRegion2(const LABELARTREFSTR* ref, const RECT* rect, SIZE extent, int32_t disc, int32_t angle,
                         int32_t noPolygon) {
  return stkLabelClipRegion(ref, rect, extent, disc, angle, noPolygon, 0);
}

int32_t stkDrawLabelOutline(HDC dc, const LABELARTREFSTR* ref, const RECT* rect, SIZE extent, int32_t disc,
                            int32_t angle) {
  if (!dc || !rect) return 0;
  // Entries 0 to 3 hold the grown rectangle and the label's shape starts at entry 4, as the
  // polygon call expects the figures one after the other.
  std::vector<POINT> points(4 + 512);
  points[0] = POINT{rect->left - 1, rect->top - 1};
  points[1] = POINT{rect->right + 1, rect->top - 1};
  points[2] = POINT{rect->right + 1, rect->bottom + 1};
  points[3] = POINT{rect->left - 1, rect->bottom + 1};
  int32_t inner = 0;
  if (disc) {
    inner = gxGetCirclePolygon(rect, points.data() + 4, 508);
    if (inner > 0) --inner;  // without the point that repeats the first
  } else if (ref) {
    POINT shape[kOutlineCapacity];
    inner = stkArtClipPolygon(ref, shape, rect, extent, angle);
    // A closed path of four lines has four points and is left alone here, so a plain quadrilateral
    // gets no painting around it.
    if (inner < 5) return 0;
    if (shape[inner - 1].x == shape[0].x && shape[inner - 1].y == shape[0].y) --inner;
    inner = std::min(inner, 508);
    for (int32_t i = 0; i < inner; ++i) points[4 + static_cast<size_t>(i)] = shape[i];
  }
  if (inner < 3) return 0;
  const int32_t counts[2] = {4, inner};
  gxPolyPolygon(dc, points.data(), counts, 2, gxGetStockBrush(4));
  return 0;
}

// ---------------------------------------------------------------------------
// Outline objects.

namespace {

constexpr int32_t kPolygonCapacity = 1024;

OBJECTSTR* Tail(OBJECTSTR* list) {
  OBJECTSTR* tail = list;
  // The step limit ends the search even if the chain loops back on itself.
  for (int32_t n = 0; tail && tail->next && n < 0x10000; ++n) tail = tail->next;
  return tail;
}

}  // namespace

// Makes outlines in record order and passes the current last object to mfNewOutline each time.
// There is no turn: the walk runs at angle 0, where turning a rectangle only orders its corners.
OBJECTSTR* stkArtToOutlines(const LABELARTREFSTR* ref, GXPOOL* pool, int32_t side, int32_t outline, int32_t role,
                            const RECT* rect, SIZE extent, OBJECTSTR* list, int32_t inset, int32_t margin) {
  if (!ref || !pool || !rect) return list;
  ARTWALKSTR w;
  if (!BeginFlatWalk(&w, ref, rect, extent, role, -1, side, outline, 0)) return list;
  OBJECTSTR* head = list;
  OBJECTSTR* tail = Tail(list);
  // Keeps the head of an existing chain and sets it only when the chain was empty. A failed
  // creation changes neither end.
  auto add = [&](OBJECTSTR* made) {
    if (!made) return;
    if (!head) head = made;
    tail = made;
  };
  // The extra entry leaves room for repeating the first point behind a closed path.
  std::vector<POINT> points(kPolygonCapacity + 1);
  int32_t count = 0;
  while (stkArtWalkNext(&w)) {
    // Outlines made before a record of an unknown kind stay in the chain.
    if (w.kind < STK_ART_PICTURE || w.kind > STK_ART_LABEL_PICTURE) break;
    if (w.kind == STK_ART_RECTANGLE || w.kind == STK_ART_ELLIPSE) {
      const RECT r = TurnedRect(w);
      add(mfNewOutline(pool, tail, &r, w.kind == STK_ART_ELLIPSE ? 1 : 0, inset, nullptr, 0, margin));
      // A shape between two lines breaks the open path, just as the other kinds do below.
      count = 0;
      continue;
    }
    if (w.kind != STK_ART_LINE && w.kind != STK_ART_ARC_BOX) {
      count = 0;
      continue;
    }
    const int32_t r = stkArtPathPoints(&w, &count, points.data(), kPolygonCapacity);
    if (r < 0) {
      count = 0;
    } else if (r == 0) {
      if (count > 0) {
        // The closed path with its first point again at its end.
        points[static_cast<size_t>(count)] = points[0];
        add(mfNewOutline(pool, tail, nullptr, 0, inset, points.data(), count + 1, margin));
      }
      // Clearing the count lets the next line start a new path, so one block can yield several
      // outlines.
      count = 0;
    }
  }
  stkArtWalkEnd(&w);
  return head;
}

OBJECTSTR* stkAddHoleOutline(GXPOOL* pool, const RECT* rect, SIZE extent, OBJECTSTR* list, int32_t holeSize,
                             int32_t margin) {
  if (!pool || !rect || holeSize <= 0 || extent.cx <= 0 || extent.cy <= 0) return list;
  // Width and height scale separately, so the hole follows any stretch of the rectangle. A hole of
  // 500 with extent 3000 by 2000 in a rect of 300 by 400 becomes 50 by 100, placed at (125,150).
  const int32_t w = gxSMulDiv(holeSize, rect->right - rect->left, extent.cx);
  const int32_t h = gxSMulDiv(holeSize, rect->bottom - rect->top, extent.cy);
  if (w <= 0 || h <= 0) return list;
  const int32_t left = static_cast<int32_t>((int64_t{rect->left} + rect->right - w) / 2);
  const int32_t top = static_cast<int32_t>((int64_t{rect->top} + rect->bottom - h) / 2);
  const RECT hole{left, top, left + w, top + h};
  OBJECTSTR* made = mfNewOutline(pool, Tail(list), &hole, 1, 0, nullptr, 0, margin);
  return list ? list : made;
}

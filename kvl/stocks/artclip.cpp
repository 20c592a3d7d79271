// Label shapes from artwork: the outline records of a block walked into a
// closed polygon.
#include "stocks/artclip.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "gxmemman/stream.h"
#include "stocks/layoutgeom.h"
#include "stocks/stocks.h"

namespace {

constexpr int32_t kOutlineCapacity = 512;

// Appends p; false when the polygon is full.
bool Append(POINT* points, int32_t* count, int32_t capacity, POINT p) {
  if (*count >= capacity) return false;
  points[(*count)++] = p;
  return true;
}

}  // namespace

POINT stkRotateArtPoint(POINT p, const RECT* t, int32_t angle) {
  if (!t) return p;
  switch (angle) {
    case 90: return POINT{t->right + t->top - p.y, p.x + t->top - t->left};
    case 180: return POINT{t->right + t->left - p.x, t->bottom + t->top - p.y};
    case 270: return POINT{p.y + t->left - t->top, t->bottom + t->left - p.x};
    default: return p;
  }
}

int32_t stkArtPathPoints(const ARTWALKSTR* w, int32_t* count, POINT* points, int32_t capacity) {
  if (!w || !count || !points || capacity <= 0) return -1;
  const POINT a = stkRotateArtPoint(POINT{w->rect.left, w->rect.top}, &w->target, w->angle);
  const POINT b = stkRotateArtPoint(POINT{w->rect.right, w->rect.bottom}, &w->target, w->angle);
  const POINT start = a;
  if (*count <= 0 || stkPointsApart(points[*count - 1].x, start.x, points[*count - 1].y, start.y)) {
    *count = 0;
    if (!Append(points, count, capacity, start) || *count >= capacity) return -1;
  }
  POINT end = b;
  if (w->kind == STK_ART_ARC_BOX) {
    if (w->dataBytes < STK_ART_ARC_DATA_BYTES) return 1;
    gxle::Reader r(w->data, w->dataBytes);
    STKARTARC arc{};
    stkArtArcFields(r, arc);
    const int32_t q = stkRotateQuadrant(arc.quadrant, w->angle);
    if (q < 0 || q > 3) return 1;
    const int64_t L = a.x, T = a.y, R = b.x, B = b.y;
    int64_t cx = 0, cy = 0, radius = 0;
    bool overY = true, negate = false;
    if (q == 0 || q == 3) {
      // Chord on the start's column, bulging to the other corner's.
      const int64_t half = (B - T) / 2, bulge = std::llabs(R - L);
      const int64_t D = bulge ? (half * half + bulge * bulge) / bulge : 0;
      radius = D / 2;
      cy = (T + B) >> 1;
      cx = R - L >= 0 ? (2 * R - D) >> 1 : (2 * R + D) >> 1;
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
      negate = B - T < 0;
    }
    const int64_t s = overY ? start.y - cy : start.x - cx;
    const int64_t e = overY ? end.y - cy : end.x - cx;
    int64_t step = (e - s) / 50;
    if (step == 0) step = e >= s ? 1 : -1;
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
  if (*count > 1 && end.x == points[0].x && end.y == points[0].y) return 0;
  if (!Append(points, count, capacity, end) || *count >= capacity) return -1;
  return 1;
}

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
  if (stkArtWalkBegin(&w)) return 0;
  // The walk is laid out in the unrotated frame at the target's corner.
  w.area = RECT{rect->left, rect->top, rect->left + w.width, rect->top + w.height};
  POINT path[kOutlineCapacity];
  int32_t count = 0, found = 0;
  while (stkArtWalkNext(&w)) {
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
  LABELARTREFSTR copy = *ref;
  const auto* data = static_cast<const uint8_t*>(copy.data ? copy.data : stkGetArtData(&copy, 0));
  if (!data) return 0;
  STKARTHEAD head{};
  gxle::Reader r(data, STK_ART_HEAD_BYTES);
  stkArtHeadFields(r, head);
  if (!(head.flags & STK_ART_LABEL_SHAPE)) return 0;
  return stkArtOutlinePoints(ref, 0, STK_ART_OUTLINE_SHAPE, -1, rect, extent, points, angle);
}

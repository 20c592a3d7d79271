// Wrapping lines around objects: free stretches of a line band, the band
// approximations of ellipses and polygons, and the extent of inline objects.
#include <climits>
#include <algorithm>
#include <cmath>
#include <vector>

#include "doc/canvasservices.h"
#include "doc/document.h"
#include "doc/masterpages.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/services.h"
#include "gxmemman/arith.h"
#include "gxmemman/pool.h"
#include "text/layout.h"
#include "text/layoutint.h"

namespace {
constexpr int32_t kBandHeight = 60;
constexpr int32_t kNoHint = 0x7FFFFFFF;
constexpr uint32_t kFrameWrapsPage = 0x8000;

TXTWRAPSHAPE* NewShape(GXPOOL* pool, int32_t count) {
  const uint32_t bytes = static_cast<uint32_t>(sizeof(TXTWRAPSHAPE) + sizeof(TXTBAND) * (count > 0 ? count - 1 : 0));
  auto* s = static_cast<TXTWRAPSHAPE*>(vpAlloc(pool, bytes));
  if (s) s->count = count;
  return s;
}
}  // namespace

int32_t txtCutStretch(TXTSTRETCH* s, int32_t index, int32_t count, int32_t bl, int32_t bt, int32_t br,
                      int32_t bb, int32_t* hint) {
  (void)bt;
  const int32_t l = s[index].left, r = s[index].right;
  if (br < l || r < bl) return count;
  if (bl > l) {
    if (br < r && count < TXT_MAX_STRETCHES) {
      for (int32_t k = count; k > index + 1; --k) s[k] = s[k - 1];
      s[index] = {l, bl};
      s[index + 1] = {br, r};
      ++count;
    } else {
      s[index].right = bl;
    }
  } else if (br < r) {
    s[index].left = br;
  } else {
    for (int32_t k = index; k + 1 < count; ++k) s[k] = s[k + 1];
    --count;
  }
  if (bb < *hint) *hint = bb;
  return count;
}

TXTWRAPSHAPE* txtEllipseBands(GXPOOL* pool, int32_t h, int32_t width, int32_t height) {
  const int32_t e = height / 2;
  if (h <= 0 || e < h || width <= 0) return nullptr;
  const int32_t k = e / h;
  TXTWRAPSHAPE* s = NewShape(pool, 2 * (k + 1));
  if (!s) return nullptr;
  s->bounds = {0, 0, width, height};
  const int32_t w = width / 2;
  for (int32_t i = 0; i <= k; ++i) {
    const int32_t o = static_cast<int32_t>(gxUMulDiv(static_cast<uint32_t>(e), static_cast<uint32_t>(k + 1 - i),
                                                     static_cast<uint32_t>(k + 1)));
    const int32_t t = static_cast<int32_t>(gxUMulDiv(static_cast<uint32_t>(e), static_cast<uint32_t>(k - i),
                                                     static_cast<uint32_t>(k + 1)));
    const double q = static_cast<double>(t) / e;
    const int32_t a = static_cast<int32_t>(w * std::sqrt(1.0 - q * q));
    s->bands[2 * i] = {w - a, e - o, w + a, e - t};
    s->bands[2 * i + 1] = {w - a, e + t, w + a, e + o};
  }
  return s;
}

void txtEdgeXAtY(POINT p, POINT q, int32_t y, int32_t* min, int32_t* max) {
  if (p.y == q.y) {
    // A horizontal edge at y counts with both ends.
    if (p.y == y) {
      for (int32_t v : {static_cast<int32_t>(p.x), static_cast<int32_t>(q.x)}) {
        if (v < *min) *min = v;
        if (v > *max) *max = v;
      }
    }
    return;
  }
  const int32_t lo = p.y < q.y ? p.y : q.y, hi = p.y < q.y ? q.y : p.y;
  if (y < lo || y > hi) return;
  const int32_t x = p.x + gxSMulDiv(y - p.y, q.x - p.x, q.y - p.y);
  if (x < *min) *min = x;
  if (x > *max) *max = x;
}

void txtPolygonXRange(const POINT* pts, int32_t n, int32_t y, int32_t* min, int32_t* max) {
  for (int32_t i = 0; i < n; ++i) txtEdgeXAtY(pts[i], pts[(i + 1) % n], y, min, max);
}

int32_t txtPolygonBounds(const POINT* pts, int32_t n, RECT* bounds) {
  if (!pts || n < 1 || !bounds) return 0;
  int32_t l = INT_MAX, t = INT_MAX, r = INT_MIN, b = INT_MIN;
  for (int32_t i = 0; i < n; ++i) {
    if (pts[i].x < l) l = pts[i].x;
    if (pts[i].x > r) r = pts[i].x;
    if (pts[i].y < t) t = pts[i].y;
    if (pts[i].y > b) b = pts[i].y;
  }
  *bounds = RECT{l, t, r, b};
  return 1;
}

TXTWRAPSHAPE* txtPolygonBands(GXPOOL* pool, int32_t h, const POINT* pts, int32_t n) {
  if (!pts || n < 2 || h <= 0) return nullptr;
  RECT bounds;
  txtPolygonBounds(pts, n, &bounds);
  const int32_t l = bounds.left, t = bounds.top, r = bounds.right, b = bounds.bottom;
  const int32_t height = b - t;
  if (height < h) return nullptr;
  const int32_t k = height / h;
  TXTWRAPSHAPE* s = NewShape(pool, k + 1);
  if (!s) return nullptr;
  s->bounds = {l, t, r, b};
  for (int32_t i = 0; i <= k; ++i) {
    const int32_t y0 = t + static_cast<int32_t>(gxUMulDiv(static_cast<uint32_t>(height), static_cast<uint32_t>(i),
                                                          static_cast<uint32_t>(k + 1)));
    const int32_t y1 = t + static_cast<int32_t>(gxUMulDiv(static_cast<uint32_t>(height), static_cast<uint32_t>(i + 1),
                                                          static_cast<uint32_t>(k + 1)));
    int32_t mn = 0x7FFFFFFF, mx = -0x7FFFFFFF;
    txtPolygonXRange(pts, n, y0, &mn, &mx);
    txtPolygonXRange(pts, n, y1, &mn, &mx);
    if (mn > mx) mn = mx = l;
    s->bands[i] = {mn, y0, mx, y1};
  }
  return s;
}

namespace {

// The bands outside a shape of bounds (0..w, 0..h), given per band row the
// part of the row that lies inside (inside[i].left > inside[i].right when
// none does): the rows above and below the shape, and left and right of
// what lies inside each row, out to reach.
TXTWRAPSHAPE* OutsideBands(GXPOOL* pool, const RECT& box, const std::vector<TXTBAND>& inside, int32_t reach) {
  const int32_t n = static_cast<int32_t>(inside.size());
  TXTWRAPSHAPE* s = NewShape(pool, 2 * n + 2);
  if (!s) return nullptr;
  const int32_t outL = box.left - reach, outR = box.right + reach;
  int32_t k = 0;
  s->bands[k++] = {outL, box.top - reach, outR, box.top};
  for (const TXTBAND& row : inside) {
    if (row.left > row.right) {
      s->bands[k++] = {outL, row.top, outR, row.bottom};
      continue;
    }
    s->bands[k++] = {outL, row.top, row.left, row.bottom};
    s->bands[k++] = {row.right, row.top, outR, row.bottom};
  }
  s->bands[k++] = {outL, box.bottom, outR, box.bottom + reach};
  s->count = k;
  s->bounds = {outL, box.top - reach, outR, box.bottom + reach};
  return s;
}

}  // namespace

TXTWRAPSHAPE* txtEllipseWrapBands(GXPOOL* pool, int32_t inset, int32_t h, const RECT* rect, int32_t reach) {
  if (!rect || h <= 0) return nullptr;
  const int32_t width = rect->right - rect->left, height = rect->bottom - rect->top;
  if (width <= 0 || height < h || reach < 0) return nullptr;
  if (!inset) {
    TXTWRAPSHAPE* s = txtEllipseBands(pool, h, width, height);
    if (!s) return nullptr;
    for (int32_t i = 0; i < s->count; ++i) {
      s->bands[i].left += rect->left;
      s->bands[i].right += rect->left;
      s->bands[i].top += rect->top;
      s->bands[i].bottom += rect->top;
    }
    s->bounds = {rect->left, rect->top, rect->right, rect->bottom};
    return s;
  }
  // Inside each row only what the ellipse holds over the whole row: its
  // width at the row's edge farthest from the centre.
  const double cx = rect->left + width / 2.0, cy = rect->top + height / 2.0;
  const double a = width / 2.0, b = height / 2.0;
  const int32_t rows = static_cast<int32_t>((int64_t{height} + h - 1) / h);
  std::vector<TXTBAND> inside;
  inside.reserve(static_cast<size_t>(rows));
  for (int32_t i = 0; i < rows; ++i) {
    const int32_t y0 = rect->top + i * h, y1 = std::min(rect->top + (i + 1) * h, rect->bottom);
    const double d = std::max(std::fabs(y0 - cy), std::fabs(y1 - cy)) / b;
    const double half = d < 1.0 ? a * std::sqrt(1.0 - d * d) : -1.0;
    if (half <= 0) {
      inside.push_back({1, y0, 0, y1});
      continue;
    }
    inside.push_back({static_cast<int32_t>(std::ceil(cx - half)), y0, static_cast<int32_t>(std::floor(cx + half)), y1});
  }
  return OutsideBands(pool, *rect, inside, reach);
}

TXTWRAPSHAPE* txtPolygonWrapBands(GXPOOL* pool, int32_t inset, int32_t h, const POINT* pts, int32_t n,
                                  int32_t reach) {
  if (!pts || n < 3 || h <= 0 || reach < 0) return nullptr;
  if (!inset) return txtPolygonBands(pool, h, pts, n);
  RECT box;
  txtPolygonBounds(pts, n, &box);
  const int32_t height = box.bottom - box.top;
  if (height < h || box.right <= box.left) return nullptr;
  // Inside each row what the polygon holds at both of its edges; a row
  // that is cut off at either edge holds nothing.
  const int32_t rows = static_cast<int32_t>((int64_t{height} + h - 1) / h);
  std::vector<TXTBAND> inside;
  inside.reserve(static_cast<size_t>(rows));
  for (int32_t i = 0; i < rows; ++i) {
    const int32_t y0 = box.top + i * h, y1 = std::min(box.top + (i + 1) * h, box.bottom);
    int32_t l0 = 0x7FFFFFFF, r0 = -0x7FFFFFFF, l1 = 0x7FFFFFFF, r1 = -0x7FFFFFFF;
    txtPolygonXRange(pts, n, y0, &l0, &r0);
    txtPolygonXRange(pts, n, y1, &l1, &r1);
    if (l0 > r0 || l1 > r1) {
      inside.push_back({1, y0, 0, y1});
      continue;
    }
    inside.push_back({std::max(l0, l1), y0, std::min(r0, r1), y1});
  }
  return OutsideBands(pool, box, inside, reach);
}

TXTWRAPSHAPE* txtRotatedRectBands(GXPOOL* pool, const OBJECTSTR* o, int32_t x, int32_t y, int32_t width,
                                  int32_t height, int32_t angle) {
  // The closed outline of the content grown by the margins, turned about
  // the content's top-left corner; all relative to the object's position.
  POINT pts[5] = {{x - o->marginLeft, y - o->marginTop},
                  {x + width + o->marginRight, y - o->marginTop},
                  {x + width + o->marginRight, y + height + o->marginBottom},
                  {x - o->marginLeft, y + height + o->marginBottom},
                  {x - o->marginLeft, y - o->marginTop}};
  for (POINT& p : pts) {
    p.x -= x;
    p.y -= y;
  }
  const int32_t a = angle % 36000;
  gxComputeRotPoints(pts, 5, static_cast<uint32_t>(a < 0 ? a + 36000 : a));
  for (POINT& p : pts) {
    p.x += x;
    p.y += y;
  }
  return txtPolygonBands(pool, kBandHeight, pts, 5);
}

namespace {

bool CarriesWrapShape(const OBJECTSTR* o) {
  switch (o->type) {
    case OBJ_TEXTFRAME: case OBJ_TABLE: case OBJ_PICTURE: case OBJ_RECTANGLE: case OBJ_ELLIPSE:
    case OBJ_GROUP: case OBJ_TEXTEFFECT: case OBJ_OLE: case OBJ_BARCODE: case OBJ_CIRCTEXT:
      return true;
    default:
      return false;
  }
}

const TXTWRAPSHAPE* ShapeOf(DOCUMENTSTR* document, OBJECTSTR* o, int32_t depth);

// The union of the members' shapes (their rectangles when they have none),
// each moved by the member's offset from the group.
TXTWRAPSHAPE* GroupBands(DOCUMENTSTR* document, GROUPSTR* g, int32_t depth) {
  int32_t total = 0;
  int32_t n = 0;
  for (OBJECTSTR* m = g->firstMember; m && n < 0x10000; m = m->next, ++n) {
    if (!CarriesWrapShape(m)) continue;
    const TXTWRAPSHAPE* ms = ShapeOf(document, m, depth + 1);
    total += ms ? ms->count : 1;
    if (total > 0x100000) return nullptr;
  }
  if (total == 0) return nullptr;
  TXTWRAPSHAPE* s = NewShape(document->pools[0], total);
  if (!s) return nullptr;
  int32_t k = 0;
  n = 0;
  for (OBJECTSTR* m = g->firstMember; m && n < 0x10000 && k < total; m = m->next, ++n) {
    if (!CarriesWrapShape(m)) continue;
    const TXTWRAPSHAPE* ms = ShapeOf(document, m, depth + 1);
    const int32_t dx = m->x - g->x, dy = m->y - g->y;
    if (!ms) {
      s->bands[k++] = {dx, dy, dx + m->width, dy + m->height};
      continue;
    }
    for (int32_t i = 0; i < ms->count && k < total; ++i) {
      const TXTBAND& b = ms->bands[i];
      s->bands[k++] = {dx + b.left, dy + b.top, dx + b.right, dy + b.bottom};
    }
  }
  s->count = k;
  s->bounds = {0, 0, g->width, g->height};
  return s;
}

const TXTWRAPSHAPE* ShapeOf(DOCUMENTSTR* document, OBJECTSTR* o, int32_t depth) {
  if (o->wrapOutline) return static_cast<const TXTWRAPSHAPE*>(o->wrapOutline);
  if ((o->flags & OF_WRAP_MASK) != 3 || depth > 32) return nullptr;
  TXTWRAPSHAPE* s = nullptr;
  switch (o->type) {
    case OBJ_ELLIPSE: {
      const int32_t w = o->width - o->marginLeft - o->marginRight;
      const int32_t h = o->height - o->marginTop - o->marginBottom;
      s = txtEllipseBands(document->pools[0], kBandHeight, w, h);
      if (!s) return nullptr;
      // Bands relative to the outer rectangle.
      for (int32_t i = 0; i < s->count; ++i) {
        s->bands[i].left += o->marginLeft;
        s->bands[i].right += o->marginLeft;
        s->bands[i].top += o->marginTop;
        s->bands[i].bottom += o->marginTop;
      }
      s->bounds = {0, 0, o->width, o->height};
      break;
    }
    case OBJ_TEXTEFFECT: {
      auto* e = static_cast<TEXTEFFECTSTR*>(o);
      if (e->rotation % 9000 == 0) return nullptr;
      s = txtRotatedRectBands(document->pools[0], o, e->content.x, e->content.y, e->content.width,
                              e->content.height, e->rotation);
      break;
    }
    case OBJ_PICTURE: {
      // A picture's content is its outer rectangle less its margins.
      auto* pic = static_cast<PICTURESTR*>(o);
      if (pic->rotation % 9000 == 0) return nullptr;
      s = txtRotatedRectBands(document->pools[0], o, o->marginLeft, o->marginTop,
                              o->width - o->marginLeft - o->marginRight, o->height - o->marginTop - o->marginBottom,
                              pic->rotation);
      break;
    }
    case OBJ_GROUP:
      s = GroupBands(document, static_cast<GROUPSTR*>(o), depth);
      break;
    default:
      return nullptr;
  }
  if (s) o->wrapOutline = s;  // kept with the object until it changes
  return s;
}

}  // namespace

const TXTWRAPSHAPE* txtWrapShape(DOCUMENTSTR* document, OBJECTSTR* o) { return ShapeOf(document, o, 0); }

void txtSetupWrap(TEXTSTORESTR* store) {
  TXTWRAPOBSTACLESSTR* w = txtWrapObstacles();
  for (auto& l : w->lists) l = nullptr;
  w->owner = nullptr;
  const LAYOUTENTRYSTR& e = store->layout[txtLayoutState()->entry];
  w->lists[WRAP_FLOATING] = e.floating;
  OBJECTSTR* owner = txtStoreOwner(store);
  DOCUMENTSTR* d = store->document;
  // The page whose objects the text flows around: a frame's page when the
  // frame wraps around them, the entry's own page for the main flow.
  int32_t page = -1;
  if (owner && (store->flags & TS_KIND) == TS_KIND_CELL) {
    // A cell's text: its table is the owner, whose own objects and page
    // are no obstacles; only the floating objects of the cell count.
    w->owner = owner;
    w->originX = w->originY = 0;
    w->rotation = 0;
  } else if (owner) {
    w->owner = owner;
    if (owner->flags & kFrameWrapsPage) {
      // The frame's unrotated content origin and its rotation; text is laid
      // out unturned, so obstacles are turned back into the frame.
      auto* f = static_cast<TEXTFRAMESTR*>(owner);
      w->originX = owner->x + f->content.x;
      w->originY = owner->y + f->content.y;
      w->rotation = f->rotation;
      page = owner->page;
    }
    // A frame without the flag keeps the origin and rotation of the
    // previous area, unless the label's shape is an obstacle: the outline
    // is placed on the frame's page, so its lines are measured from the
    // frame's own content origin.
    if (d) mfLabelShapeOutline(d, nullptr, store);
    if (w->lists[WRAP_LABEL_OUTLINE] && !(owner->flags & kFrameWrapsPage) && owner->type == OBJ_TEXTFRAME) {
      auto* f = static_cast<TEXTFRAMESTR*>(owner);
      w->originX = owner->x + f->content.x;
      w->originY = owner->y + f->content.y;
      w->rotation = f->rotation;
    }
  } else {
    w->originX = w->originY = 0;
    w->rotation = 0;
    if ((store->flags & TS_KIND) == TS_KIND_MAIN) page = txtLayoutState()->entry;
  }
  if (d && d->pages && page >= 0 && page < d->pageCount) {
    const bool masterStore = (store->flags & TS_MASTER_FRAME) != 0;
    if (!masterStore) w->lists[WRAP_PAGE] = d->pages[page].firstObject;
    // The master page's objects: a master text wraps around them on every
    // page; the main flow only from the format's first master page on.
    if (masterStore || docPageShowsMaster(d, page))
      if (PAGESTR* master = winGetPageRecord(d, page, 0)) w->lists[WRAP_MASTER] = master->firstObject;
  }
}

namespace {

int32_t CutByObject(DOCUMENTSTR* d, TXTSTRETCH* s, int32_t count, OBJECTSTR* o, int32_t lineLeft, int32_t lineRight,
                    int32_t top, int32_t bottom, int32_t* hint, bool outline) {
  const TXTWRAPOBSTACLESSTR* w = txtWrapObstacles();
  const TXTWRAPSHAPE* shape = txtWrapShape(d, o);
  TXTBAND one{0, 0, o->width, o->height};
  const TXTBAND* bands = shape ? shape->bands : &one;
  const int32_t n = shape ? shape->count : 1;
  const TXTBAND bounds = shape ? shape->bounds : one;
  int32_t quarter = (w->rotation / 9000) % 4;
  if (quarter < 0) quarter += 4;
  // In 64 bits, then kept within 32: an object placed far off (any 32-bit
  // place a document may hold) stays far off instead of running over.
  auto place = [&](const TXTBAND& band, int32_t* l, int32_t* t, int32_t* r, int32_t* b) {
    int64_t L = int64_t{o->x} + band.left, T = int64_t{o->y} + band.top;
    int64_t R = int64_t{o->x} + band.right, B = int64_t{o->y} + band.bottom;
    const int64_t px = w->originX, py = w->originY;
    // Quarter turns (1 to 3) about the pivot, the way a turned store sees
    // the page.
    switch (quarter) {
      case 1: {
        const int64_t l1 = px + T - py, t1 = py + px - R, r1 = l1 + (B - T), b1 = px + py - L;
        L = l1, T = t1, R = r1, B = b1;
        break;
      }
      case 2: {
        const int64_t l1 = 2 * px - R, t1 = 2 * py - B, r1 = 2 * px - L, b1 = 2 * py - T;
        L = l1, T = t1, R = r1, B = b1;
        break;
      }
      case 3: {
        const int64_t l1 = px + py - B, t1 = py + L - px, r1 = l1 + (B - T), b1 = R + py - px;
        L = l1, T = t1, R = r1, B = b1;
        break;
      }
      default:
        break;
    }
    auto keep = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    *l = keep(L - px);
    *r = keep(R - px);
    *t = keep(T - py);
    *b = keep(B - py);
  };
  int32_t bl, bt, br, bb;
  place(bounds, &bl, &bt, &br, &bb);
  if (bb <= top || bt >= bottom) return count;
  const bool block = (o->flags & OF_WRAP_MASK) == 1;
  int32_t local = *hint;
  for (int32_t k = 0; k < n; ++k) {
    // Unturned, a band's top and bottom alone tell whether it meets the
    // line: most of an outline's bands lie above or below it.
    if (quarter == 0) {
      const int64_t t = int64_t{o->y} + bands[k].top - w->originY, b = int64_t{o->y} + bands[k].bottom - w->originY;
      if (std::clamp<int64_t>(b, INT32_MIN, INT32_MAX) <= top || std::clamp<int64_t>(t, INT32_MIN, INT32_MAX) >= bottom)
        continue;
    }
    place(bands[k], &bl, &bt, &br, &bb);
    if (bb <= top || bt >= bottom) continue;
    if (block) {
      if (br >= lineLeft && bl < lineRight) {
        if (bb < *hint) *hint = bb;
        return 0;
      }
      continue;
    }
    for (int32_t c = count - 1; c >= 0; --c) count = txtCutStretch(s, c, count, bl, bt, br, bb, &local);
  }
  // The label's outline lowers the hint only when it leaves no room.
  if (!outline || count == 0) *hint = local;
  return count;
}

bool WrapsOwnerText(DOCUMENTSTR* document, const OBJECTSTR* o, const OBJECTSTR* owner) {
  if (!mfObjectMayMove(document, o)) return false;
  return !owner || (o->design == owner->design && o->block == owner->block && o->layout == owner->layout);
}

// Cuts by every object of a list, going into groups (each member counts
// by itself after its group).
int32_t CutByList(TEXTSTORESTR* store, TXTSTRETCH* s, int32_t count, OBJECTSTR* first, int32_t left, int32_t right,
                  int32_t top, int32_t bottom, int32_t* hint, bool outline, int32_t depth) {
  const TXTWRAPOBSTACLESSTR* w = txtWrapObstacles();
  int32_t n = 0;
  for (OBJECTSTR* o = first; o && count > 0 && n < 0x100000; o = o->next, ++n) {
    if (o == w->owner) continue;
    // The label's outline always counts; any other object only when the
    // adaptive designs let it take part and it belongs to the owner's
    // design, block and layout (a page holds the objects of every design).
    if (!outline && !WrapsOwnerText(store->document, o, w->owner)) continue;
    if ((o->flags & OF_WRAP_MASK) != 0 || (outline && o->type == 0))
      count = CutByObject(store->document, s, count, o, left, right, top, bottom, hint,
                          outline || o->type == 0);
    if (o->type == OBJ_GROUP && depth < 32)
      count = CutByList(store, s, count, static_cast<GROUPSTR*>(o)->firstMember, left, right, top, bottom, hint,
                        outline, depth + 1);
  }
  return count;
}

}  // namespace

int32_t txtWrapStretches(TEXTSTORESTR* store, TXTSTRETCH* out, int32_t* y, int32_t height, int32_t* hintOut,
                         int32_t left, int32_t right, int32_t leftIndent) {
  int32_t hint = kNoHint;
  for (int32_t round = 0; round < 100000; ++round) {
    int32_t count = 1;
    out[0] = {left, right};
    hint = kNoHint;
    const int32_t top = *y, bottom = *y + (height > 0 ? height : 1);
    const TXTWRAPOBSTACLESSTR* w = txtWrapObstacles();
    for (int32_t l = 0; l < WRAP_LIST_COUNT && count > 0; ++l)
      count = CutByList(store, out, count, w->lists[l], left, right, top, bottom, &hint, l == WRAP_LABEL_OUTLINE, 0);
    while (count > 0 && out[count - 1].right <= out[count - 1].left) --count;
    while (count > 0 && out[0].right - out[0].left <= leftIndent) {
      for (int32_t k = 0; k + 1 < count; ++k) out[k] = out[k + 1];
      --count;
    }
    if (count > 0) {
      *hintOut = hint;
      return count;
    }
    if (hint == kNoHint || hint <= *y) break;
    *y = hint;
  }
  out[0] = {left, right};
  *hintOut = kNoHint;
  return 1;
}

void txtInlineExtent(DOCUMENTSTR* d, PARAGRAPHSTR* p, uint32_t offset, TXTINLINEEXTENT* out) {
  *out = TXTINLINEEXTENT{};
  out->kind = 9;  // an element that does not resolve takes no room
  int32_t w = 0, h = 0, kind = 9;
  const int32_t type = viaCanvas::objInlineExtent(d, p->text + offset, &w, &h, &kind);
  if (type <= 0) return;
  out->width = w > 0 ? w : 0;
  out->height = h > 0 ? h : 0;
  out->kind = kind;
  // A floating object is placed beside or below the line; its piece only
  // anchors it and takes no room in the line.
  if (kind == 15) out->width = out->height = 0;
  out->isTable = type == OBJ_TABLE;
}

// Geometry and hit testing of design objects.
#include <algorithm>
#include "canvas/objhit.h"

#include "canvas/objtypes.h"
#include "canvas/objects.h"
#include "doc/tablegrid.h"
#include "doc/textstore.h"
#include "gxmemman/arith.h"
#include "gxmemman/pool.h"
#include "text/tablelayout.h"

namespace {

// The row is the Band of y and the column the Band of x. The centre gives 1, and the ring around
// it runs clockwise from the top left corner, 2, to the left edge, 9. objHitHandles numbers its
// boxes in the same order, so both tests yield the same part numbers. Every outermost cell is 0, a
// miss.
const int8_t kZones[5][5] = {
    {0, 0, 0, 0, 0}, {0, 2, 3, 4, 0}, {0, 9, 1, 5, 0}, {0, 8, 7, 6, 0}, {0, 0, 0, 0, 0},
};

// Places v on one axis against lo..hi with a tolerance t outside the range. lo belongs to the
// inside, hi does not. With lo 100, hi 200 and t 10: 89 gives 0, 90 to 99 give 1, 100 to 199 give
// 2, 200 to 209 give 3, and 210 gives 4.
int32_t Band(int32_t v, int32_t lo, int32_t hi, int32_t t) {
  if (v < lo - t) return 0;
  if (v < lo) return 1;
  if (v < hi) return 2;
  if (v < hi + t) return 3;
  return 4;
}

uint32_t Angle(int32_t a) {
  int32_t m = a % 36000;
  // The remainder keeps the sign of the dividend, so -9000 stays -9000 here and becomes 27000. The
  // result is in 0..35999, which makes the cast to unsigned harmless.
  if (m < 0) m += 36000;
  return static_cast<uint32_t>(m);
}

// Turns a point back by the angle about the pivot.
void TurnBack(POINT pivot, int32_t angle, int32_t* x, int32_t* y) {
  if (!angle) return;
  // Sine and cosine are scaled by 16384, hence the divisor below. This is the inverse of Turn: at
  // 9000 the offset (0, 10) goes back to (10, 0).
  const int32_t c = gxCos(Angle(angle)), s = gxSin(Angle(angle));
  // A point far from the pivot (a press far off the page, a pivot at the
  // coordinate limit) is turned in 64 bits and held to the coordinate range.
  const auto fit = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  const int32_t dx = fit(int64_t{*x} - pivot.x), dy = fit(int64_t{*y} - pivot.y);
  *x = fit(int64_t{gxSMulDiv(dx, c, 16384)} + gxSMulDiv(dy, s, 16384) + pivot.x);
  *y = fit(int64_t{gxSMulDiv(dy, c, 16384)} - gxSMulDiv(dx, s, 16384) + pivot.y);
}

// The origin of the store that holds an inline object: its first area's
// left and top.
POINT StoreShift(const OBJECTSTR* o) {
  // Without an inline flag, a holding store or a layout entry the shift is zero, so callers may
  // add it without checking the object first.
  if (!(o->flags & OF_INLINE) || !o->holdingStore || !o->holdingStore->layout || o->holdingStore->entryCount == 0)
    return POINT{0, 0};
  const LAYOUTENTRYSTR& e = o->holdingStore->layout[0];
  return POINT{e.left, e.top};
}

void Shift(RECT* r, POINT d) {
  r->left += d.x;
  r->right += d.x;
  r->top += d.y;
  r->bottom += d.y;
}

}  // namespace

void objGetOuterRect(const OBJECTSTR* o, RECT* r) {
  *r = RECT{o->x, o->y, o->x + o->width, o->y + o->height};
}

namespace {

// Fills r with the content rectangle as it lies before turning and returns the angle that goes
// with it. The turn is about the top left corner of r, so callers turn the tested point back about
// that corner instead of turning the rectangle. Types without a rotation return 0.
int32_t RotationBox(const OBJECTSTR* o, RECT* r) {
  const OBJROTRECT* c = nullptr;
  int32_t angle = 0;
  switch (o->type) {
    case OBJ_TEXTFRAME:
      c = &static_cast<const TEXTFRAMESTR*>(o)->content;
      angle = static_cast<const TEXTFRAMESTR*>(o)->rotation;
      break;
    case OBJ_TEXTEFFECT:
      c = &static_cast<const TEXTEFFECTSTR*>(o)->content;
      angle = static_cast<const TEXTEFFECTSTR*>(o)->rotation;
      break;
    case OBJ_BARCODE:
      c = &static_cast<const BARCODESTR*>(o)->content;
      angle = static_cast<const BARCODESTR*>(o)->rotation;
      break;
    case OBJ_PICTURE: {
      // A picture keeps its placement in its own fields.
      const auto* p = static_cast<const PICTURESTR*>(o);
      angle = p->rotation;
      // A picture without a size leaves c null and so takes the margin-based rectangle at the end,
      // but still returns its own angle.
      if (p->pictureWidth > 0 && p->pictureHeight > 0) {
        *r = RECT{o->x + p->pictureX, o->y + p->pictureY, o->x + p->pictureX + p->pictureWidth,
                  o->y + p->pictureY + p->pictureHeight};
        return angle;
      }
      break;
    }
    default:
      break;
  }
  // Content offsets are relative to the outer rectangle's corner. An empty content rectangle falls
  // through to the outer rectangle less its margins.
  if (c && c->width > 0 && c->height > 0) {
    *r = RECT{o->x + c->x, o->y + c->y, o->x + c->x + c->width, o->y + c->y + c->height};
    return angle;
  }
  *r = RECT{o->x + o->marginLeft, o->y + o->marginTop, o->x + o->width - o->marginRight,
            o->y + o->height - o->marginBottom};
  return angle;
}

}  // namespace

int32_t objGetRotationBox(const OBJECTSTR* o, RECT* r, int32_t inStore) {
  const int32_t angle = RotationBox(o, r);
  if (inStore) Shift(r, StoreShift(o));
  return angle;
}

// With wrap value 3 the margins turn together with the content, so the box is the content grown by
// the margins and carries the angle. For the other wrap values the box is the upright outer
// rectangle and the angle returned is 0.
int32_t objGetHitBox(const OBJECTSTR* o, RECT* r, POINT* pivot, int32_t inStore) {
  int32_t angle = 0;
  if ((o->flags & OF_WRAP_MASK) == 3) {
    angle = RotationBox(o, r);
    *pivot = POINT{r->left, r->top};
    // The pivot had to be taken before the box grows: with content at (100, 100) and margins of 10
    // the box starts at (90, 90), but the turn stays about (100, 100).
    r->left -= o->marginLeft;
    r->top -= o->marginTop;
    r->right += o->marginRight;
    r->bottom += o->marginBottom;
  } else {
    objGetOuterRect(o, r);
    *pivot = POINT{o->x, o->y};
  }
  // Box and pivot move by the same amount; shifting only one would turn the point about the wrong
  // place.
  if (inStore) {
    const POINT d = StoreShift(o);
    Shift(r, d);
    pivot->x += d.x;
    pivot->y += d.y;
  }
  return angle;
}

// Uses the angle passed in, not the one stored in the object, and adds no store origin, so for an
// inline object the point has to be relative to its store.
int32_t objZoneOfPoint(const OBJECTSTR* o, int32_t x, int32_t y, int32_t tx, int32_t ty, int32_t angle) {
  RECT r;
  RotationBox(o, &r);
  return objZoneRotated(&r, POINT{r.left, r.top}, x, y, tx, ty, angle);
}

// For the rectangle 0, 0, 100, 100 and a tolerance of 5, the point (-3, 50) has row band 2 and
// column band 1, which gives 9, the left edge.
int32_t objZone(int32_t x, int32_t y, const RECT* r, int32_t tx, int32_t ty) {
  return kZones[Band(y, r->top, r->bottom, ty)][Band(x, r->left, r->right, tx)];
}

int32_t objZoneRotated(const RECT* r, POINT pivot, int32_t x, int32_t y, int32_t tx, int32_t ty, int32_t angle) {
  TurnBack(pivot, angle, &x, &y);
  return objZone(x, y, r, tx, ty);
}

// Tests eight boxes of w by h centred on the corners and edge middles, after turning the point
// back into the unturned rectangle. Returns 2 to 9, or 0 when no box holds the point.
int32_t objHitHandles(const OBJECTSTR* o, int32_t x, int32_t y, int32_t w, int32_t h) {
  RECT r;
  const int32_t angle = objGetRotationBox(o, &r, 1);
  TurnBack(POINT{r.left, r.top}, angle, &x, &y);
  const int32_t mx = (r.left + r.right) / 2, my = (r.top + r.bottom) / 2;
  const POINT centres[8] = {{r.left, r.top},  {mx, r.top},       {r.right, r.top}, {r.right, my},
                            {r.right, r.bottom}, {mx, r.bottom}, {r.left, r.bottom}, {r.left, my}};
  int32_t part = 0;
  for (int32_t i = 0; i < 8; ++i) {
    const int32_t l = centres[i].x - w / 2, t = centres[i].y - h / 2;
    // The borders of a box do not count: with w 6 and a centre at 100, x hits from 98 to 102. When
    // a flat object makes boxes coincide, the left middle, 9, beats the top left corner, 2.
    if (x > l && x < l + w && y > t && y < t + h) part = i + 2;  // a later box wins
  }
  return part;
}

// Handle boxes are tried first and win over the edge zones. The inline and group rules at the end
// then apply to whatever part was found, handles included.
int32_t objHitTestRotated(const OBJECTSTR* o, int32_t x, int32_t y, int32_t tol, int32_t hs, int32_t showWrap,
                          int32_t textOnly) {
  int32_t part = objHitHandles(o, x, y, hs, hs);
  if (!part) {
    if (textOnly) {
      RECT r;
      objGetRotationBox(o, &r, 1);
      const bool inside = x > r.left && x < r.right && y > r.top && y < r.bottom;
      // Gives 0 strictly inside the content of a text frame or table and 1 for every other point,
      // even one outside the object.
      part = ((o->type == OBJ_TEXTFRAME || o->type == OBJ_TABLE) && inside) ? 0 : 1;
    } else {
      if (showWrap) {
        RECT r;
        POINT pivot;
        const int32_t angle = objGetHitBox(o, &r, &pivot, 1);
        part = objZoneRotated(&r, pivot, x, y, tol, tol, angle);
      }
      // With the wrap box shown, the content is tested only when the point lies in the body of the
      // wrap box. A miss of the wrap box stays 0, and a hit on its edge is moved into the wrap
      // range below, keeping its place in the clockwise order.
      if (!showWrap || part == HIT_BODY) {
        RECT r;
        const int32_t angle = objGetRotationBox(o, &r, 1);
        part = objZoneRotated(&r, POINT{r.left, r.top}, x, y, tol, tol, angle);
      } else if (part >= HIT_HANDLE_FIRST && part <= HIT_HANDLE_LAST) {
        part += HIT_WRAP_FIRST - HIT_HANDLE_FIRST;
      }
    }
  }
  // An inline table reports no part at all, not even a handle. Other inline objects keep their
  // handles, and only the body gets a code of its own.
  if (o->flags & OF_INLINE) {
    if (o->type == OBJ_TABLE) return 0;
    if (part == HIT_BODY) return HIT_INLINE_BODY;
  }
  // A group offers no content handles here: a hit on one counts as the body. Wrap parts stay as
  // they are.
  if (o->type == OBJ_GROUP && part >= HIT_HANDLE_FIRST && part <= HIT_HANDLE_LAST) part = HIT_BODY;
  return part;
}

// Picks the cursor and status numbers for a part as it appears on screen after turning. A null
// object is taken as unturned.
int32_t objPartCursor(const OBJECTSTR* o, int32_t part, int32_t* cursor, int32_t* status) {
  RECT r;
  const int32_t angle = o ? objGetRotationBox(o, &r) : 0;
  // Rounds the angle to the nearest eighth of a turn: 9000 gives 2. The mask brings the top end
  // round again, as 34000 gives 8 and so 0.
  const int32_t octant = static_cast<int32_t>(((Angle(angle) + 2250) / 4500) & 7);
  int32_t p = part;
  // Moves the part clockwise by the octant: the top handle, 3, on an object turned by 9000 becomes
  // (3 + 2 - 2) % 8 + 2 = 5, the right handle. Wrap parts are moved only for wrap value 3, since
  // otherwise the wrap box is upright.
  if (p >= HIT_HANDLE_FIRST && p <= HIT_HANDLE_LAST) p = ((p + octant - 2) % 8) + 2;
  else if (o && (o->flags & OF_WRAP_MASK) == 3 && p >= HIT_WRAP_FIRST && p <= HIT_WRAP_LAST)
    p = ((p + octant - 11) % 8) + 11;
  // Four cursors serve eight handles because opposite ones share a direction: parts 2 and 6 both
  // take index 0.
  static const int32_t kHandleCursors[4] = {2096, 2093, 2095, 2094};
  static const int32_t kWrapCursors[4] = {2101, 2098, 2100, 2099};
  *cursor = 0;
  *status = 2417;
  // A part that no branch takes keeps cursor 0 and status 2417.
  if (p == HIT_BODY) {
    *cursor = 2097;
    *status = 2429;
  } else if (p >= HIT_HANDLE_FIRST && p <= HIT_HANDLE_LAST) {
    *cursor = kHandleCursors[(p - HIT_HANDLE_FIRST) % 4];
    *status = 2430;
  } else if (p >= HIT_WRAP_FIRST && p <= HIT_WRAP_LAST) {
    *cursor = kWrapCursors[(p - HIT_WRAP_FIRST) % 4];
    *status = 2431;
  } else if (p == HIT_ROTATE || p == 22) {
    *cursor = 2136;
    *status = 2428;
  }
  // The caller gets back the part it passed; the turned number p serves only to choose the cursor.
  return part;
}

// Edges count, so rectangles that only share a border touch: a right edge at 100 meets a left edge
// at 100.
int32_t rectsTouch(const RECT* a, const RECT* b) {
  return !(a->right < b->left || b->right < a->left || a->bottom < b->top || b->bottom < a->top);
}

// Turns by quarters in the same direction as TurnBack, so quarter 1 undoes an angle of 9000: about
// (0, 0) the rectangle 0, 0, 40, 10 becomes 0, -40, 10, 0. Values other than 1, 2 and 3 leave it
// unchanged.
void objTurnRect(RECT* r, POINT pv, int32_t quarter) {
  // The old edges are needed after r has been partly overwritten.
  const RECT o = *r;
  const int32_t height = o.bottom - o.top;
  switch (quarter) {
    case 1:
      r->left = pv.x + o.top - pv.y;
      r->top = pv.y + pv.x - o.right;
      r->right = r->left + height;
      r->bottom = pv.x + pv.y - o.left;
      break;
    case 2:
      *r = RECT{2 * pv.x - o.right, 2 * pv.y - o.bottom, 2 * pv.x - o.left, 2 * pv.y - o.top};
      break;
    case 3:
      r->left = pv.x + pv.y - o.bottom;
      r->top = pv.y + o.left - pv.x;
      r->right = r->left + height;
      r->bottom = o.right + pv.y - pv.x;
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------
// Rotation and placing rotated objects

namespace {

// The content rectangle field of the rotatable types, or null.
OBJROTRECT* ContentOf(OBJECTSTR* o) {
  switch (o->type) {
    case OBJ_TEXTFRAME: return &static_cast<TEXTFRAMESTR*>(o)->content;
    case OBJ_TEXTEFFECT: return &static_cast<TEXTEFFECTSTR*>(o)->content;
    case OBJ_BARCODE: return &static_cast<BARCODESTR*>(o)->content;
    default: return nullptr;
  }
}

// The content rectangle (offset and size) of a rotatable type, pictures
// included (they keep it in their placement fields); false for other types
// and for a picture that has no placement yet.
bool GetContent(const OBJECTSTR* o, OBJROTRECT* out) {
  if (o->type == OBJ_PICTURE) {
    const auto* p = static_cast<const PICTURESTR*>(o);
    if (p->pictureWidth <= 0 || p->pictureHeight <= 0) return false;
    *out = OBJROTRECT{p->pictureX, p->pictureY, p->pictureWidth, p->pictureHeight};
    return true;
  }
  // The cast only lets the const object share ContentOf; the field is read, not written.
  const OBJROTRECT* c = ContentOf(const_cast<OBJECTSTR*>(o));
  if (!c) return false;
  *out = *c;
  return true;
}

// Stores the content rectangle of a rotatable type; other types keep only
// their outer rectangle.
void SetContent(OBJECTSTR* o, const OBJROTRECT& c) {
  if (o->type == OBJ_PICTURE) {
    auto* p = static_cast<PICTURESTR*>(o);
    p->pictureX = c.x;
    p->pictureY = c.y;
    p->pictureWidth = c.width;
    p->pictureHeight = c.height;
  } else if (OBJROTRECT* field = ContentOf(o)) {
    *field = c;
  }
}

int32_t AngleOf(const OBJECTSTR* o) {
  switch (o->type) {
    case OBJ_TEXTFRAME: return static_cast<const TEXTFRAMESTR*>(o)->rotation;
    case OBJ_TEXTEFFECT: return static_cast<const TEXTEFFECTSTR*>(o)->rotation;
    case OBJ_BARCODE: return static_cast<const BARCODESTR*>(o)->rotation;
    case OBJ_PICTURE: return static_cast<const PICTURESTR*>(o)->rotation;
    default: return 0;
  }
}

// Turns a point about a centre by the angle (x turning towards y).
POINT Turn(POINT p, POINT c, int32_t angle) {
  // gxRotPoint turns about the origin, so the point is made relative to the centre first and moved
  // back afterwards.
  POINT d{p.x - c.x, p.y - c.y};
  gxRotPoint(&d, Angle(angle));
  return POINT{d.x + c.x, d.y + c.y};
}

// Holds a margin to 0..32767, the range its 16-bit field can store as a distance: -5 becomes 0 and
// 40000 becomes 32767.
int16_t Margin(int64_t v) { return static_cast<int16_t>(v < 0 ? 0 : v > 0x7FFF ? 0x7FFF : v); }

}  // namespace

// The frame must be a text frame, as the cast is not checked. The exact angle stays in the frame,
// while its store keeps only whole quarter turns.
void objSetFrameRotation(OBJECTSTR* frame, int32_t angle) {
  auto* f = static_cast<TEXTFRAMESTR*>(frame);
  f->rotation = angle;
  if (!f->store) return;
  // The division drops the part below a quarter, so 10000 gives 1. -9000 gives -1, which becomes
  // 3.
  int32_t q = (angle / 9000) % 4;
  if (q < 0) q += 4;
  // The old turn bits are cleared before the quarter goes in from bit 8 up; quarter 0 leaves them
  // clear.
  f->store->flags = (f->store->flags & ~TS_TURN) | (q >= 1 && q <= 3 ? static_cast<uint32_t>(q) << 8 : 0u);
}

// Stores the angle only; the rectangles stay as they were. objSetRotatedRect reads the stored
// angle, so the angle has to be set before that call.
void objSetRotation(OBJECTSTR* o, int32_t angle) {
  switch (o->type) {
    case OBJ_TEXTFRAME:
      objSetFrameRotation(o, angle);
      break;
    case OBJ_PICTURE:
      static_cast<PICTURESTR*>(o)->rotation = static_cast<int16_t>(angle);
      break;
    case OBJ_TEXTEFFECT: {
      auto* e = static_cast<TEXTEFFECTSTR*>(o);
      e->rotation = angle;
      vmFree(e->boundsCache);  // made again at the next hit test
      e->boundsCache = nullptr;
      break;
    }
    case OBJ_BARCODE:
      static_cast<BARCODESTR*>(o)->rotation = angle;
      break;
    default:
      break;
  }
}

// Takes the content before turning and places it turned about the centre by the object's stored
// angle. Only its top left corner is moved; width and height stay unturned, because the rest of
// the code turns the content about that corner.
void objSetRotatedRect(OBJECTSTR* o, const RECT* content, POINT centre) {
  const int32_t a = AngleOf(o);
  const POINT p = Turn(POINT{content->left, content->top}, centre, a);
  const int32_t w = content->right - content->left, h = content->bottom - content->top;
  RECT box{};
  // Decides whether margins turn too. Take content 0, 0, 100, 40 turned by 9000 about (0, 0) with
  // only a left margin of 10: for wrap value 3 the margin ends up at the top and the box is -40,
  // -10, 0, 100; otherwise it stays at the left and the box is -50, 0, 0, 100.
  if (a % 36000 != 0 && (o->flags & OF_WRAP_MASK) == 3) {
    // The content grown by the margins, turned as a closed outline.
    const POINT corners[4] = {{content->left - o->marginLeft, content->top - o->marginTop},
                              {content->right + o->marginRight, content->top - o->marginTop},
                              {content->right + o->marginRight, content->bottom + o->marginBottom},
                              {content->left - o->marginLeft, content->bottom + o->marginBottom}};
    POINT turned[4];
    for (int32_t i = 0; i < 4; ++i) turned[i] = Turn(corners[i], centre, a);
    gxComputeBoundRectPoints(&box, turned, 4, nullptr);
  } else {
    gxComputeRotRect(p.x, p.y, w, h, Angle(a), &box);
    box.left -= o->marginLeft;
    box.top -= o->marginTop;
    box.right += o->marginRight;
    box.bottom += o->marginBottom;
  }
  o->x = box.left;
  o->y = box.top;
  o->width = box.right - box.left;
  o->height = box.bottom - box.top;
  // The offsets are relative to the new outer corner, so x and y have to be stored first.
  SetContent(o, OBJROTRECT{p.x - o->x, p.y - o->y, w, h});
  if (o->type == OBJ_TEXTFRAME) static_cast<TEXTFRAMESTR*>(o)->fitStartSize = 0x7FFFFFFF;
  objDropWrapOutline(o);
}

// Gives the object a new outer rectangle by changing its margins; the content keeps its size and
// place.
void objSetOuterRect(OBJECTSTR* o, const RECT* r) {
  OBJROTRECT cr{};
  const bool hasContent = GetContent(o, &cr);
  const OBJROTRECT* c = hasContent ? &cr : nullptr;
  // Here r is taken as the unturned rectangle around the unturned content. The margins follow from
  // it, and objSetRotatedRect then works out the real outer box. Turning about the content's own
  // corner keeps that corner where it is.
  if (c && AngleOf(o) % 36000 != 0 && (o->flags & OF_WRAP_MASK) == 3) {
    const RECT content{o->x + c->x, o->y + c->y, o->x + c->x + c->width, o->y + c->y + c->height};
    o->marginLeft = Margin(static_cast<int64_t>(content.left) - r->left);
    o->marginTop = Margin(static_cast<int64_t>(content.top) - r->top);
    o->marginRight = Margin(static_cast<int64_t>(r->right) - content.right);
    o->marginBottom = Margin(static_cast<int64_t>(r->bottom) - content.bottom);
    objSetRotatedRect(o, &content, POINT{content.left, content.top});
    return;
  }
  // Each edge moves its margin; an edge never crosses the content.
  int64_t dl = static_cast<int64_t>(o->x) - r->left;
  // Positive amounts move an edge outwards. With a margin of 10 an inward move of 25 is cut to 10,
  // so the edge stops at the content.
  if (o->marginLeft + dl < 0) dl = -o->marginLeft;
  int64_t dt = static_cast<int64_t>(o->y) - r->top;
  if (o->marginTop + dt < 0) dt = -o->marginTop;
  int64_t dr = static_cast<int64_t>(r->right) - (static_cast<int64_t>(o->x) + o->width);
  if (o->marginRight + dr < 0) dr = -o->marginRight;
  int64_t db = static_cast<int64_t>(r->bottom) - (static_cast<int64_t>(o->y) + o->height);
  if (o->marginBottom + db < 0) db = -o->marginBottom;
  o->marginLeft = Margin(o->marginLeft + dl);
  o->marginTop = Margin(o->marginTop + dt);
  o->marginRight = Margin(o->marginRight + dr);
  o->marginBottom = Margin(o->marginBottom + db);
  // Moving the left edge from 100 to 80 gives dl 20: x becomes 80, while width, left margin and
  // content offset each grow by 20, so the content does not move.
  o->x = static_cast<int32_t>(o->x - dl);
  o->y = static_cast<int32_t>(o->y - dt);
  o->width = static_cast<int32_t>(o->width + dl + dr);
  o->height = static_cast<int32_t>(o->height + dt + db);
  // The content keeps its place on the page.
  if (c) SetContent(o, OBJROTRECT{static_cast<int32_t>(cr.x + dl), static_cast<int32_t>(cr.y + dt), cr.width, cr.height});
}

int32_t objAddStoreOrigin(TEXTSTORESTR* store, int32_t* x, int32_t* y) { return txtStoreOrigin(store, x, y); }

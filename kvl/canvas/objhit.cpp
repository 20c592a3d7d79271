// Geometry and hit testing of design objects.
#include "canvas/objhit.h"

#include "canvas/objtypes.h"
#include "gxmemman/arith.h"

namespace {

const int8_t kZones[5][5] = {
    {0, 0, 0, 0, 0}, {0, 2, 3, 4, 0}, {0, 9, 1, 5, 0}, {0, 8, 7, 6, 0}, {0, 0, 0, 0, 0},
};

int32_t Band(int32_t v, int32_t lo, int32_t hi, int32_t t) {
  if (v < lo - t) return 0;
  if (v < lo) return 1;
  if (v < hi) return 2;
  if (v < hi + t) return 3;
  return 4;
}

uint32_t Angle(int32_t a) {
  int32_t m = a % 36000;
  if (m < 0) m += 36000;
  return static_cast<uint32_t>(m);
}

// Turns a point back by the angle about the pivot.
void TurnBack(POINT pivot, int32_t angle, int32_t* x, int32_t* y) {
  if (!angle) return;
  const int32_t c = gxCos(Angle(angle)), s = gxSin(Angle(angle));
  const int32_t dx = *x - pivot.x, dy = *y - pivot.y;
  *x = gxSMulDiv(dx, c, 16384) + gxSMulDiv(dy, s, 16384) + pivot.x;
  *y = gxSMulDiv(dy, c, 16384) - gxSMulDiv(dx, s, 16384) + pivot.y;
}

}  // namespace

void objGetOuterRect(const OBJECTSTR* o, RECT* r) {
  *r = RECT{o->x, o->y, o->x + o->width, o->y + o->height};
}

int32_t objGetRotationBox(const OBJECTSTR* o, RECT* r) {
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
    default:
      break;
  }
  if (c && c->width > 0 && c->height > 0) {
    *r = RECT{o->x + c->x, o->y + c->y, o->x + c->x + c->width, o->y + c->y + c->height};
    return angle;
  }
  *r = RECT{o->x + o->marginLeft, o->y + o->marginTop, o->x + o->width - o->marginRight,
            o->y + o->height - o->marginBottom};
  return angle;
}

int32_t objGetHitBox(const OBJECTSTR* o, RECT* r, POINT* pivot) {
  if ((o->flags & OF_WRAP_MASK) == 3) {
    const int32_t angle = objGetRotationBox(o, r);
    *pivot = POINT{r->left, r->top};
    r->left -= o->marginLeft;
    r->top -= o->marginTop;
    r->right += o->marginRight;
    r->bottom += o->marginBottom;
    return angle;
  }
  objGetOuterRect(o, r);
  *pivot = POINT{o->x, o->y};
  return 0;
}

int32_t objZone(int32_t x, int32_t y, const RECT* r, int32_t tx, int32_t ty) {
  return kZones[Band(y, r->top, r->bottom, ty)][Band(x, r->left, r->right, tx)];
}

int32_t objZoneRotated(const RECT* r, POINT pivot, int32_t x, int32_t y, int32_t tx, int32_t ty, int32_t angle) {
  TurnBack(pivot, angle, &x, &y);
  return objZone(x, y, r, tx, ty);
}

int32_t objHitHandles(const OBJECTSTR* o, int32_t x, int32_t y, int32_t w, int32_t h) {
  RECT r;
  const int32_t angle = objGetRotationBox(o, &r);
  TurnBack(POINT{r.left, r.top}, angle, &x, &y);
  const int32_t mx = (r.left + r.right) / 2, my = (r.top + r.bottom) / 2;
  const POINT centres[8] = {{r.left, r.top},  {mx, r.top},       {r.right, r.top}, {r.right, my},
                            {r.right, r.bottom}, {mx, r.bottom}, {r.left, r.bottom}, {r.left, my}};
  int32_t part = 0;
  for (int32_t i = 0; i < 8; ++i) {
    const int32_t l = centres[i].x - w / 2, t = centres[i].y - h / 2;
    if (x > l && x < l + w && y > t && y < t + h) part = i + 2;  // a later box wins
  }
  return part;
}

int32_t objHitTestRotated(const OBJECTSTR* o, int32_t x, int32_t y, int32_t tol, int32_t hs, int32_t showWrap,
                          int32_t textOnly) {
  int32_t part = objHitHandles(o, x, y, hs, hs);
  if (!part) {
    if (textOnly) {
      RECT r;
      objGetRotationBox(o, &r);
      const bool inside = x > r.left && x < r.right && y > r.top && y < r.bottom;
      part = ((o->type == OBJ_TEXTFRAME || o->type == OBJ_TABLE) && inside) ? 0 : 1;
    } else {
      if (showWrap) {
        RECT r;
        POINT pivot;
        const int32_t angle = objGetHitBox(o, &r, &pivot);
        part = objZoneRotated(&r, pivot, x, y, tol, tol, angle);
      }
      if (!showWrap || part == HIT_BODY) {
        RECT r;
        const int32_t angle = objGetRotationBox(o, &r);
        part = objZoneRotated(&r, POINT{r.left, r.top}, x, y, tol, tol, angle);
      } else if (part >= HIT_HANDLE_FIRST && part <= HIT_HANDLE_LAST) {
        part += HIT_WRAP_FIRST - HIT_HANDLE_FIRST;
      }
    }
  }
  if (o->flags & OF_INLINE) {
    if (o->type == OBJ_TABLE) return 0;
    if (part == HIT_BODY) return HIT_INLINE_BODY;
  }
  if (o->type == OBJ_GROUP && part >= HIT_HANDLE_FIRST && part <= HIT_HANDLE_LAST) part = HIT_BODY;
  return part;
}

int32_t objPartCursor(const OBJECTSTR* o, int32_t part, int32_t* cursor, int32_t* status) {
  RECT r;
  const int32_t angle = o ? objGetRotationBox(o, &r) : 0;
  const int32_t octant = static_cast<int32_t>(((Angle(angle) + 2250) / 4500) & 7);
  int32_t p = part;
  if (p >= HIT_HANDLE_FIRST && p <= HIT_HANDLE_LAST) p = ((p + octant - 2) % 8) + 2;
  else if (o && (o->flags & OF_WRAP_MASK) == 3 && p >= HIT_WRAP_FIRST && p <= HIT_WRAP_LAST)
    p = ((p + octant - 11) % 8) + 11;
  static const int32_t kHandleCursors[4] = {2096, 2093, 2095, 2094};
  static const int32_t kWrapCursors[4] = {2101, 2098, 2100, 2099};
  *cursor = 0;
  *status = 2417;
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
  return part;
}

OBJECTSTR* objHitList(OBJECTSTR* first, int32_t x, int32_t y, int32_t tol, int32_t hs, OBJECTSTR* after) {
  OBJECTSTR* firstHit = nullptr;
  bool behind = after == nullptr;
  for (OBJECTSTR* o = first; o; o = o->next) {
    const bool hit = objHitTestRotated(o, x, y, tol, hs, 0, 0) != 0;
    if (hit && !firstHit) firstHit = o;
    if (hit && behind) return o;
    if (o == after) behind = true;
  }
  return firstHit;
}

int32_t rectsTouch(const RECT* a, const RECT* b) {
  return !(a->right < b->left || b->right < a->left || a->bottom < b->top || b->bottom < a->top);
}

void objTurnRect(RECT* r, POINT pv, int32_t quarter) {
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

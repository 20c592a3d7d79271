// Cropping pictures: the visible part of a picture's image as four
// fractions of the image in 1/10000 (left, top, right, bottom, the image's
// own sides: a mirrored picture shows its left crop on the right), the
// whole image's rectangle on the page that a crop implies, and a new
// content rectangle taken as a new crop.
#include "canvas/piccrop.h"

#include <algorithm>
#include <cstdint>

#include "canvas/objhit.h"
#include "canvas/objtrack.h"
#include "canvas/paint.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "gxwin/picture.h"

namespace {

constexpr int64_t kWhole = 10000;
// At least 1 % of the image stays visible in each direction.
constexpr int64_t kMostCropped = 9900;

constexpr uint16_t kMirrorX = 0x10, kMirrorY = 0x20;

int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// a * b / c rounded, for non-negative a and b and positive c.
int64_t MulDiv(int64_t a, int64_t b, int64_t c) { return (a * b + c / 2) / c; }

// The crops of one direction as the page shows them: a mirrored picture's
// sides swap.
void PageCrops(const GXPICSTR* pic, bool vertical, int64_t* lo, int64_t* hi) {
  const int i = vertical ? 1 : 0;
  *lo = std::clamp<int64_t>(pic->crop[i], 0, kWhole);
  *hi = std::clamp<int64_t>(pic->crop[i + 2], 0, kWhole);
  if (pic->displayFlags & (vertical ? kMirrorY : kMirrorX)) std::swap(*lo, *hi);
}

void SetPageCrops(GXPICSTR* pic, bool vertical, int64_t lo, int64_t hi) {
  if (pic->displayFlags & (vertical ? kMirrorY : kMirrorX)) std::swap(lo, hi);
  const int i = vertical ? 1 : 0;
  pic->crop[i] = static_cast<int32_t>(lo);
  pic->crop[i + 2] = static_cast<int32_t>(hi);
}

// One direction of the whole image: [x0, x1) from the shown span [c0, c1)
// and its crops; false when the crops leave nothing shown.
bool FullSpan(int64_t c0, int64_t c1, int64_t lo, int64_t hi, int64_t* x0, int64_t* x1) {
  const int64_t kept = kWhole - lo - hi;
  if (kept <= 0 || c1 <= c0) return false;
  const int64_t full = MulDiv(c1 - c0, kWhole, kept);
  *x0 = c0 - MulDiv(full, lo, kWhole);
  *x1 = c1 + MulDiv(full, hi, kWhole);
  return *x1 > *x0;
}

// The span [r0, r1) taken as the new shown part of [x0, x1): each edge
// outside the image stops on it, the crops follow, and at least 1 % stays.
void CropSpan(int64_t x0, int64_t x1, int64_t* r0, int64_t* r1, int64_t* lo, int64_t* hi) {
  const int64_t full = x1 - x0;
  if (*r0 > x0) {
    *lo = std::min(kWhole, MulDiv(*r0 - x0, kWhole, full));
  } else {
    *lo = 0;
    *r0 = x0;
  }
  if (*r1 < x1) {
    *hi = std::min(kWhole, MulDiv(x1 - *r1, kWhole, full));
  } else {
    *hi = 0;
    *r1 = x1;
  }
  if (*lo > kMostCropped - *hi) {
    *hi = kMostCropped - *lo;
    if (*hi < 0) {
      *hi = 0;
      *lo = kMostCropped;
    }
  }
  if (*r1 <= *r0) *r1 = *r0 + 1;
}

// objRotateRectQuarter: a rectangle turned by k quarter turns about the
// origin.
RECT TurnQuarter(const RECT& r, int32_t k) {
  switch (k) {
    case 1: return RECT{r.top, -r.right, r.bottom, -r.left};
    case 2: return RECT{-r.right, -r.bottom, -r.left, -r.top};
    case 3: return RECT{-r.bottom, r.left, -r.top, r.right};
    default: return r;
  }
}

GXPICSTR* PictureOf(OBJECTSTR* o) {
  if (!o || o->type != OBJ_PICTURE) return nullptr;
  return static_cast<PICTURESTR*>(o)->picture;
}

}  // namespace

int32_t objPictureFullRect(const OBJECTSTR* o, const RECT* shown, RECT* full) {
  if (!o || o->type != OBJ_PICTURE || !shown || !full) return 0;
  return objImageFullRect(static_cast<const PICTURESTR*>(o)->picture, shown, full);
}

int32_t objImageFullRect(const GXPICSTR* pic, const RECT* shown, RECT* full) {
  if (!shown || !full) return 0;
  if (!pic) {
    *full = *shown;
    return 1;
  }
  int64_t l = 0, r = 0, t = 0, b = 0, x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  PageCrops(pic, false, &l, &r);
  PageCrops(pic, true, &t, &b);
  if (!FullSpan(shown->left, shown->right, l, r, &x0, &x1) || !FullSpan(shown->top, shown->bottom, t, b, &y0, &y1))
    return 0;
  *full = RECT{Clamp32(x0), Clamp32(y0), Clamp32(x1), Clamp32(y1)};
  return 1;
}

int32_t objCropToFull(OBJECTSTR* o, const RECT* full, RECT* rect) {
  GXPICSTR* pic = PictureOf(o);
  if (!pic || !full || !rect || full->right <= full->left || full->bottom <= full->top) return 0;
  int64_t r0 = std::min(rect->left, rect->right), r1 = std::max(rect->left, rect->right);
  int64_t s0 = std::min(rect->top, rect->bottom), s1 = std::max(rect->top, rect->bottom);
  int64_t l = 0, r = 0, t = 0, b = 0;
  CropSpan(full->left, full->right, &r0, &r1, &l, &r);
  CropSpan(full->top, full->bottom, &s0, &s1, &t, &b);
  SetPageCrops(pic, false, l, r);
  SetPageCrops(pic, true, t, b);
  *rect = RECT{Clamp32(r0), Clamp32(s0), Clamp32(r1), Clamp32(s1)};
  return 1;
}

int32_t objCropPicture(DOCUMENTSTR*, OBJECTSTR* o, RECT* rect) {
  if (!PictureOf(o) || !rect) return 0;
  const int32_t angle = ((static_cast<PICTURESTR*>(o)->rotation % 36000) + 36000) % 36000;
  RECT c{}, r = *rect;
  int32_t k = 0;
  if (angle % 9000 != 0) {
    // A free angle: the unturned content, moved so that the edges the drag
    // kept stay where they are.
    objGetRotationBox(o, &c);
    if (c.left != r.left) {
      const int32_t w = c.right - c.left;
      c.right = r.right;
      c.left = r.right - w;
    }
    if (c.top != r.top) {
      const int32_t h = c.bottom - c.top;
      c.bottom = r.bottom;
      c.top = r.bottom - h;
    }
  } else {
    // Quarter turns: the rectangle arrives with its turned first corner
    // first; both go into the image's own orientation.
    k = angle / 9000;
    objGetRect(o, &c, 0);
    const int32_t w = r.right - r.left, h = r.bottom - r.top;
    switch (k) {
      case 1: r = RECT{r.left - h, r.top, r.left, r.top + w}; break;
      case 2: r = RECT{r.left - w, r.top - h, r.left, r.top}; break;
      case 3: r = RECT{r.left, r.top - w, r.left + h, r.top}; break;
      default: break;
    }
    c = TurnQuarter(c, k);
    r = TurnQuarter(r, k);
  }
  // A rectangle that keeps none of the content's edges is a move.
  if (r.left != c.left && r.top != c.top && r.right != c.right && r.bottom != c.bottom) return 1;
  RECT full{};
  if (!objPictureFullRect(o, &c, &full)) return 0;
  if (!objCropToFull(o, &full, &r)) return 0;
  if (k) {
    r = TurnQuarter(r, (4 - k) % 4);
    const int32_t w = r.right - r.left, h = r.bottom - r.top;
    switch (k) {
      case 1: r = RECT{r.right, r.top, r.right + h, r.top + w}; break;
      case 2: r = RECT{r.right, r.bottom, r.right + w, r.bottom + h}; break;
      case 3: r = RECT{r.left, r.bottom, r.left + h, r.bottom + w}; break;
      default: break;
    }
  }
  *rect = r;
  return 1;
}

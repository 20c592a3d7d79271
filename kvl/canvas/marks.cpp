// Selection marks: the dotted outline of selected objects, sizing handles,
// the rotation knob and the rotation marks of the rotate tool, the red
// line over a selected line, and the rotation of points they share with
// the geometry.
#include <algorithm>
#include <cstdlib>

#include "canvas/objects.h"
#include "canvas/objservices.h"
#include "canvas/paint.h"
#include "gxmemman/arith.h"

namespace {

int32_t g_blinkPhase = 0;

constexpr int32_t kHandlePx = 8;
constexpr int32_t kKnobPx = 12;
constexpr int32_t kKnobDistancePx = 32;

HPEN RedPen() {
  static HPEN p = gxCreatePen(0, 0, 0x0000FF);
  return p;
}

void Polyline(HDC dc, const POINT* pts, int32_t n) {
  gxMoveTo(dc, pts[0].x, pts[0].y, nullptr);
  for (int32_t i = 1; i < n; ++i) gxLineTo(dc, pts[i].x, pts[i].y);
}

// The dotted outline in the blink phase's colours: the background colour
// solid, the ink dotted over it.
void DottedOutline(HDC dc, const POINT* pts, int32_t n) {
  const COLORREF ink = g_blinkPhase ? 0xFFFFFF : 0x000000;
  const COLORREF paper = g_blinkPhase ? 0x000000 : 0xFFFFFF;
  HPEN back = gxCreatePen(0, 0, paper);
  HPEN dots = gxCreatePen(2, 0, ink);
  HPEN old = gxSelectPen(dc, back);
  Polyline(dc, pts, n);
  gxSelectPen(dc, dots);
  Polyline(dc, pts, n);
  gxSelectPen(dc, old);
  gxDeletePen(back);
  gxDeletePen(dots);
}

POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// The reference points of handles 0 to 7: corners and side middles,
// clockwise from the top-left.
POINT HandlePoint(const RECT& r, int32_t i) {
  const int32_t mx = (r.left + r.right) / 2, my = (r.top + r.bottom) / 2;
  const POINT pts[8] = {{r.left, r.top},     {mx, r.top},    {r.right, r.top}, {r.right, my},
                        {r.right, r.bottom}, {mx, r.bottom}, {r.left, r.bottom}, {r.left, my}};
  return pts[i & 7];
}

}  // namespace

int32_t viewBlinkPhase() { return g_blinkPhase; }
void viewSetBlinkPhase(int32_t phase) { g_blinkPhase = phase ? 1 : 0; }

void objRotatePoints(POINT c, POINT* pts, int32_t count, int32_t angle) {
  if (!pts || count <= 0) return;
  int64_t a = angle;
  if (a < 0) a += (-a / 36000 + 1) * 36000;
  a %= 36000;
  if (a == 0) return;
  const int32_t cs = gxCos(static_cast<uint32_t>(a)), sn = gxSin(static_cast<uint32_t>(a));
  for (int32_t i = 0; i < count; ++i) {
    const int32_t dx = pts[i].x - c.x, dy = pts[i].y - c.y;
    pts[i].x = c.x + gxSMulDiv(dx, cs, 16384) - gxSMulDiv(dy, sn, 16384);
    pts[i].y = c.y + gxSMulDiv(dx, sn, 16384) + gxSMulDiv(dy, cs, 16384);
  }
}

void objRectCorners(const RECT* r, POINT out[5]) {
  out[0] = POINT{r->left, r->top};
  out[1] = POINT{r->right, r->top};
  out[2] = POINT{r->right, r->bottom};
  out[3] = POINT{r->left, r->bottom};
  out[4] = out[0];
}

int32_t objHandleKind(VIEWSTR* view, const OBJECTSTR* o) {
  if (!o) return 0;
  if (view && view->selectedCount >= 2) return 0;
  const int32_t mode = view ? view->toolMode : 0;
  const uint8_t t = o->type;
  const bool turns = t == OBJ_TEXTFRAME || t == OBJ_PICTURE || t == OBJ_TEXTEFFECT || t == OBJ_BARCODE;
  if (mode == 18) return (turns || t == OBJ_CIRCTEXT) ? 3 : 0;
  if (mode == 10) return (t == OBJ_PICTURE || t == OBJ_CIRCTEXT) ? 2 : 0;
  if (t == OBJ_LINE) return 0;
  if (turns) return 1;
  return 2;
}

void objRotationKnob(HDC dc, const RECT* r, POINT* centre, int32_t* size, int32_t atEdge) {
  const int32_t hw = dc ? std::abs(gxDdxToLdx(dc, kHandlePx)) : 8;
  const int32_t my = (r->top + r->bottom) / 2;
  if (atEdge) *centre = POINT{r->right, my};
  else *centre = POINT{r->right + hw * kKnobDistancePx / kHandlePx, my};
  if (size) *size = hw * kKnobPx / kHandlePx;
}

void viewDrawObjectMarks(VIEWSTR* view, OBJECTSTR* o, HDC dc, int32_t memberPass, int32_t ownerFrame, int32_t draw) {
  if (!o || !dc) return;
  if (view && (view->optionFlags & 0x200)) return;
  if (o->type == OBJ_TABLE && (o->flags & OF_INLINE)) return;
  if (!draw) {
    viewInvalidateObject(view, o);
    return;
  }
  if (o->type == OBJ_LINE) {
    POINT pts[2];
    objGetLineEndpoints(o, pts);
    HPEN old = gxSelectPen(dc, RedPen());
    gxMoveTo(dc, pts[0].x, pts[0].y, nullptr);
    gxLineTo(dc, pts[1].x, pts[1].y);
    gxSelectPen(dc, old);
    return;
  }
  if (view && (view->optionFlags & 0x100)) return;
  RECT r;
  objGetRotationRect(o, &r);
  const int32_t angle = objGetRotation(o);
  const POINT centre = Centre(r);
  const int32_t px = std::abs(gxDdxToLdx(dc, 1)), py = std::abs(gxDdyToLdy(dc, 1));
  RECT grown{r.left - px, r.top - py, r.right + px, r.bottom + py};
  POINT outline[5];
  objRectCorners(&grown, outline);
  objRotatePoints(centre, outline, 5, angle);
  DottedOutline(dc, outline, 5);
  if (memberPass || o->type == OBJ_GROUP) {
    o->marksShown = 0;
    return;
  }
  const int32_t kind = objHandleKind(view, o);
  o->marksShown = kind;
  const int32_t w = std::abs(gxDdxToLdx(dc, kHandlePx)), h = std::abs(gxDdyToLdy(dc, kHandlePx));
  if (ownerFrame && angle % 9000 == 0) {
    // The hatched frame of the object whose text is being edited.
    GXLOGBRUSH lb{2, 0x7F7F7F, 3, 0};
    HBRUSH hatch = gxCreateBrushIndirect(&lb);
    RECT f{r.left - w / 4, r.top - h / 4, r.right + w / 4, r.bottom + h / 4};
    gxFrame(dc, &f, w / 2, h / 2, hatch);
    gxDeleteBrush(hatch);
  }
  if (kind == 0) return;
  HPEN oldPen = gxSelectPen(dc, gxGetStockPen(21));
  HBRUSH oldBrush = gxSelectBrush(dc, gxGetStockBrush(4));
  if (kind == 1) {
    POINT edge, knob;
    int32_t size = 0;
    objRotationKnob(dc, &r, &edge, nullptr, 1);
    objRotationKnob(dc, &r, &knob, &size, 0);
    POINT line[2] = {edge, knob};
    objRotatePoints(centre, line, 2, angle);
    Polyline(dc, line, 2);
    gxEllipse(dc, line[1].x - size / 2, line[1].y - size / 2, line[1].x + size / 2, line[1].y + size / 2);
  }
  const int32_t count = kind == 3 ? 4 : 8;
  for (int32_t k = 0; k < count; ++k) {
    const int32_t i = kind == 3 ? k * 2 : k;
    POINT p = HandlePoint(r, i);
    if (kind == 3) {
      // Rotation marks: a round mark half a handle outside the corner.
      p.x += (i == 0 || i == 6) ? -w / 2 : w / 2;
      p.y += (i == 0 || i == 2) ? -h / 2 : h / 2;
      objRotatePoints(centre, &p, 1, angle);
      gxEllipse(dc, p.x - w / 2, p.y - h / 2, p.x + w / 2, p.y + h / 2);
      continue;
    }
    RECT sq{p.x - w / 2, p.y - h / 2, p.x + w / 2, p.y + h / 2};
    POINT poly[5];
    objRectCorners(&sq, poly);
    objRotatePoints(centre, poly, 5, angle);
    gxPolygon(dc, poly, 4);
  }
  gxSelectPen(dc, oldPen);
  gxSelectBrush(dc, oldBrush);
}

int32_t viewDrawSelectionMarks(DOCUMENTSTR* d, VIEWSTR* view, int32_t page, HDC dc, int32_t, int32_t draw) {
  if (!d || !view) return 0;
  PAGESTR* record = objPageRecord(d, page);
  if (!record) return 0;
  int32_t guard = 0;
  for (OBJECTSTR* o = record->firstObject; o && guard < 1000000; o = o->next, ++guard) {
    if (o->state & OS_SELECTED) viewDrawObjectMarks(view, o, dc, 0, 0, draw);
  }
  return 0;
}

// Selection marks: the dotted outline of selected objects, sizing handles,
// the rotation knob and the rotation icons of the rotate tool, the red line
// over a selected line, the anchor marks of group members, the wrap
// outlines, the frame of the object whose text is edited, the blink step,
// and the rotation of points they share with the geometry.
//
// Marks are drawn straight into the view's context in exclusive-or, so that
// drawing them again takes them away without a repaint; the paint draws
// them last, over everything else of the page. Two kinds of marks are
// drawn opaque and taken away by invalidating their device area instead:
// the hatched frame of the object whose text is edited and the anchor
// marks of the relation tool, whose colours an inversion cannot give.
#include <algorithm>
#include <cstdlib>

#include "canvas/circtext.h"
#include "canvas/objects.h"
#include "canvas/objhit.h"
#include "canvas/objservices.h"
#include "canvas/objtrack.h"
#include "canvas/paint.h"
#include "doc/services.h"
#include "gxmemman/arith.h"
#include "gxwin/gxwin.h"

namespace {

int32_t g_blinkPhase = 0;

constexpr int32_t kHandlePx = 8;
constexpr int32_t kKnobPx = 12;
constexpr int32_t kKnobDistancePx = 32;

// One-pixel pens of the marks, made once for the run.
HPEN OnePixelPen(COLORREF colour) {
  static HPEN red = gxCreatePen(0, 0, 0x0000FF);
  static HPEN white = gxCreatePen(0, 0, 0xFFFFFF);
  static HPEN teal = gxCreatePen(0, 0, 0x7F7F00);
  return colour == 0x0000FF ? red : colour == 0xFFFFFF ? white : teal;
}
HPEN RedPen() { return OnePixelPen(0x0000FF); }

// Hot offsets (pixels) of the eight rotation icons, one per direction.
constexpr POINT kIconHot[8] = {{3, 3}, {7, 2}, {8, 3}, {5, 7}, {8, 8}, {7, 5}, {3, 8}, {2, 7}};
constexpr int32_t kIconPx = 11;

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

// The dotted outline in exclusive-or: along a rectangle every other pixel
// inverted, counted from its top-left corner in blink phase 0 and the
// pixels between them in phase 1; a turned outline inverted whole.
void XorDottedOutline(HDC dc, const POINT* pts) {
  bool square = true;
  for (int32_t i = 0; i < 4; ++i) square = square && (pts[i].x == pts[i + 1].x || pts[i].y == pts[i + 1].y);
  if (!square) {
    const int32_t mode = gxSetWriteMode(dc, 3);
    Polyline(dc, pts, 5);
    gxSetWriteMode(dc, mode);
    return;
  }
  POINT d[4] = {pts[0], pts[1], pts[2], pts[3]};
  gxLPtoDP(dc, d, 4);
  RECT box{d[0].x, d[0].y, d[0].x, d[0].y};
  for (const POINT& p : d) {
    box.left = std::min(box.left, p.x);
    box.top = std::min(box.top, p.y);
    box.right = std::max(box.right, p.x);
    box.bottom = std::max(box.bottom, p.y);
  }
  // The polyline's pixels: both end columns and rows included.
  ++box.right;
  ++box.bottom;
  gxSaveDC(dc);
  gxSetMapMode(dc, GX_MM_TEXT);
  gxRotateDC(dc, 0, 0, 0, nullptr);
  gxSetWindowOrg(dc, 0, 0, nullptr);
  gxSetViewportOrg(dc, 0, 0, nullptr);
  if (g_blinkPhase) {
    // The whole border once, without overlap, then the dots back.
    const RECT sides[4] = {{box.left, box.top, box.right, box.top + 1},
                           {box.left, box.bottom - 1, box.right, box.bottom},
                           {box.left, box.top + 1, box.left + 1, box.bottom - 1},
                           {box.right - 1, box.top + 1, box.right, box.bottom - 1}};
    for (int32_t i = 0; i < 4; ++i) {
      if (i == 1 && box.bottom - 1 == box.top) continue;
      if (i == 3 && box.right - 1 == box.left) continue;
      if (sides[i].right > sides[i].left && sides[i].bottom > sides[i].top) gxInvertRect(dc, &sides[i]);
    }
  }
  gxDrawFocusRect(dc, &box);
  gxRestoreDC(dc, -1);
}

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

namespace {

// The device box of logical points, grown by the pixels given; empty boxes
// stay empty.
RECT DeviceBox(HDC dc, const POINT* pts, int32_t n, int32_t grow, int32_t growRightBottom = 0) {
  POINT d[16];
  n = std::min(n, 16);
  std::copy(pts, pts + n, d);
  gxLPtoDP(dc, d, n);
  RECT r{d[0].x, d[0].y, d[0].x, d[0].y};
  for (int32_t i = 1; i < n; ++i) {
    r.left = std::min(r.left, d[i].x);
    r.top = std::min(r.top, d[i].y);
    r.right = std::max(r.right, d[i].x);
    r.bottom = std::max(r.bottom, d[i].y);
  }
  return RECT{r.left - grow, r.top - grow, r.right + grow + growRightBottom, r.bottom + grow + growRightBottom};
}

void InvalidateBox(VIEWSTR* view, const RECT& box) {
  if (view && view->window) InvalidateRect(view->window, &box, 1);
}

// Everything one object's marks need: its marks rectangle, angle, the
// point the object turns about and the handle size in logical units of the
// context.
struct Marks {
  VIEWSTR* view;
  HDC dc;
  RECT r;
  int32_t angle;
  POINT pivot;
  int32_t w, h;
  int32_t draw;
  int32_t inverted;  // drawn in exclusive-or: erasing draws the same again
};

// The rotation icon at a corner handle (0, 2, 4, 6): its index and its
// top-left in logical units.
POINT IconOrigin(const Marks& m, int32_t handle, int32_t* index) {
  POINT p = HandlePoint(m.r, handle);
  p.x += (handle == 0 || handle == 6) ? -m.w / 2 : m.w / 2;
  p.y += (handle == 0 || handle == 2) ? -m.h / 2 : m.h / 2;
  objRotatePoints(m.pivot, &p, 1, m.angle);
  *index = objRotationIconIndex(handle, m.angle);
  gxLPtoDP(m.dc, &p, 1);
  p.x -= kIconHot[*index].x;
  p.y -= kIconHot[*index].y;
  gxDPtoLP(m.dc, &p, 1);
  return p;
}

// A rotation icon: a curved arrow turning clockwise, drawn for direction
// index (0 the top-left corner, then clockwise in steps of 45 degrees).
void DrawRotationIcon(HDC dc, POINT origin, int32_t index) {
  POINT dev = origin;
  gxLPtoDP(dc, &dev, 1);
  gxSaveDC(dc);
  gxSetMapMode(dc, GX_MM_TEXT);
  gxRotateDC(dc, 0, 0, 0, nullptr);
  gxSetWindowOrg(dc, 0, 0, nullptr);
  gxSetViewportOrg(dc, 0, 0, nullptr);
  // The arrow of the top-left icon, turned by the index about the icon's
  // centre.
  POINT shaft[4] = {{2, 8}, {2, 4}, {4, 2}, {8, 2}};
  POINT head[3] = {{8, 0}, {10, 2}, {8, 4}};
  const POINT c{5, 5};
  objRotatePoints(c, shaft, 4, index * 4500);
  objRotatePoints(c, head, 3, index * 4500);
  for (POINT& p : shaft) p = POINT{p.x + dev.x, p.y + dev.y};
  for (POINT& p : head) p = POINT{p.x + dev.x, p.y + dev.y};
  HPEN old = gxSelectPen(dc, gxGetStockPen(21));
  HBRUSH oldBrush = gxSelectBrush(dc, gxGetStockBrush(16));
  Polyline(dc, shaft, 4);
  gxPolygon(dc, head, 3);
  gxSelectBrush(dc, oldBrush);
  gxSelectPen(dc, old);
  gxRestoreDC(dc, -1);
}

// Handles of one kind: 1 handles 0 to 8 (8 the knob), 2 handles 0 to 7,
// 3 rotation icons at the corners. Inverted marks draw (and so erase) the
// same handles either way.
void Handles(Marks m, int32_t kind) {
  if (kind < 1 || kind > 3) return;
  if (m.inverted) m.draw = 1;
  if (kind == 3) {
    for (int32_t i = 0; i < 8; i += 2) {
      int32_t index = 0;
      const POINT o = IconOrigin(m, i, &index);
      if (m.draw) {
        DrawRotationIcon(m.dc, o, index);
      } else {
        POINT d = o;
        gxLPtoDP(m.dc, &d, 1);
        InvalidateBox(m.view, RECT{d.x, d.y, d.x + kIconPx, d.y + kIconPx});
      }
    }
    return;
  }
  for (int32_t i = 0; i < 8; ++i) {
    const POINT p = HandlePoint(m.r, i);
    RECT sq{p.x - m.w / 2, p.y - m.h / 2, p.x + m.w / 2, p.y + m.h / 2};
    POINT poly[5];
    objRectCorners(&sq, poly);
    objRotatePoints(m.pivot, poly, 5, m.angle);
    if (m.draw) gxPolygon(m.dc, poly, 4);
    else InvalidateBox(m.view, DeviceBox(m.dc, poly, 4, 0, 2));
  }
  if (kind == 1) {
    POINT knob;
    int32_t size = 0;
    objRotationKnob(m.dc, &m.r, &knob, &size, 0);
    objRotatePoints(m.pivot, &knob, 1, m.angle);
    if (m.draw) {
      gxEllipse(m.dc, knob.x - size / 2, knob.y - size / 2, knob.x + size / 2, knob.y + size / 2);
    } else {
      POINT box[2] = {{knob.x - size / 2, knob.y - size / 2}, {knob.x + size / 2, knob.y + size / 2}};
      InvalidateBox(m.view, DeviceBox(m.dc, box, 2, 1));
    }
  }
}

// Outline and handles of one object (handles unless it is a group), with
// the hatched frame of the object whose text is edited.
void OutlineAndHandles(Marks& m, OBJECTSTR* o, int32_t withHandles, int32_t ownerFrame) {
  const int32_t px = std::abs(gxDdxToLdx(m.dc, 1)), py = std::abs(gxDdyToLdy(m.dc, 1));
  RECT grown{m.r.left - px, m.r.top - py, m.r.right + px, m.r.bottom + py};
  POINT outline[5];
  objRectCorners(&grown, outline);
  objRotatePoints(m.pivot, outline, 5, m.angle);
  if (m.inverted) {
    // Erasing inverts what was drawn: the handles of the kind last drawn.
    const int32_t kind = !withHandles ? 0 : m.draw ? objHandleKind(m.view, o) : o->marksShown;
    if (m.draw) o->marksShown = kind;
    XorDottedOutline(m.dc, outline);
    const int32_t mode = gxSetWriteMode(m.dc, 3);
    HPEN oldPen = gxSelectPen(m.dc, gxGetStockPen(21));
    HBRUSH oldBrush = gxSelectBrush(m.dc, gxGetStockBrush(4));
    if (kind == 1) {
      POINT line[2];
      objRotationKnob(m.dc, &m.r, &line[0], nullptr, 1);
      objRotationKnob(m.dc, &m.r, &line[1], nullptr, 0);
      objRotatePoints(m.pivot, line, 2, m.angle);
      Polyline(m.dc, line, 2);
    }
    Handles(m, kind);
    gxSelectPen(m.dc, oldPen);
    gxSelectBrush(m.dc, oldBrush);
    gxSetWriteMode(m.dc, mode);
    return;
  }
  const int32_t kind = withHandles ? objHandleKind(m.view, o) : 0;
  const int32_t previous = o->marksShown;
  o->marksShown = kind;
  if (m.draw) {
    DottedOutline(m.dc, outline, 5);
    if (kind == 1) {
      POINT line[2];
      objRotationKnob(m.dc, &m.r, &line[0], nullptr, 1);
      objRotationKnob(m.dc, &m.r, &line[1], nullptr, 0);
      objRotatePoints(m.pivot, line, 2, m.angle);
      HPEN old = gxSelectPen(m.dc, gxGetStockPen(21));
      Polyline(m.dc, line, 2);
      gxSelectPen(m.dc, old);
    }
    if (ownerFrame && m.angle % 9000 == 0) {
      // A hatched frame half a handle wide centred on the rectangle, turned
      // with the object about its top-left corner.
      RECT f = m.r;
      const int32_t q = (((m.angle / 9000) % 4) + 4) % 4;
      if (q & 1) f = RECT{f.left, f.top, f.left + (m.r.bottom - m.r.top), f.top + (m.r.right - m.r.left)};
      POINT corner[2] = {{f.left, f.top}, {f.right, f.bottom}};
      objRotatePoints(POINT{m.r.left, m.r.top}, corner, 2, q * 9000);
      f = RECT{std::min(corner[0].x, corner[1].x), std::min(corner[0].y, corner[1].y),
               std::max(corner[0].x, corner[1].x), std::max(corner[0].y, corner[1].y)};
      GXLOGBRUSH lb{2, 0x7F7F7F, 3, 0};
      HBRUSH hatch = gxCreateBrushIndirect(&lb);
      RECT frame{f.left - m.w / 4, f.top - m.h / 4, f.right + m.w / 4, f.bottom + m.h / 4};
      gxFrame(m.dc, &frame, std::max(1, m.w / 2), std::max(1, m.h / 2), hatch);
      gxDeleteBrush(hatch);
    }
  } else {
    // The four sides as strips one handle wide, and the knob's line.
    for (int32_t i = 0; i < 4; ++i) InvalidateBox(m.view, DeviceBox(m.dc, &outline[i], 2, kHandlePx / 2 + 1));
    if (kind == 1 || previous == 1) {
      POINT line[2];
      objRotationKnob(m.dc, &m.r, &line[0], nullptr, 1);
      objRotationKnob(m.dc, &m.r, &line[1], nullptr, 0);
      objRotatePoints(m.pivot, line, 2, m.angle);
      InvalidateBox(m.view, DeviceBox(m.dc, line, 2, 1));
    }
  }
  HPEN oldPen = gxSelectPen(m.dc, gxGetStockPen(21));
  HBRUSH oldBrush = gxSelectBrush(m.dc, gxGetStockBrush(4));
  Handles(m, kind);
  if (!m.draw && previous != kind) Handles(m, previous);
  gxSelectPen(m.dc, oldPen);
  gxSelectBrush(m.dc, oldBrush);
}

// The anchor marks of a group member in the relation tool: the pressed
// part (bits 1-3 of the state byte) emphasised in red, the reference part
// (bits 4-6) in teal; a middle line not emphasised is white and its area
// invalidated.
void AnchorMarks(const Marks& m, const OBJECTSTR* o) {
  RECT r;
  objGetOuterRect(o, &r);
  const int32_t mx = (r.left + r.right) / 2, my = (r.top + r.bottom) / 2;
  // The right and bottom lines on the member's last pixel column and row.
  r.right -= std::max(1, std::abs(gxDdxToLdx(m.dc, 1)));
  r.bottom -= std::max(1, std::abs(gxDdyToLdy(m.dc, 1)));
  const int32_t codes[2] = {(o->state >> 1) & 7, (o->state >> 4) & 7};
  for (int32_t k = 0; k < 2; ++k) {
    const int32_t code = codes[k];
    if (code == 0 || code > 6) continue;
    const bool emphasised = k == 0;
    POINT line[2];
    switch (code) {
      case 1: line[0] = {r.left, r.top}; line[1] = {r.left, r.bottom}; break;
      case 2: line[0] = {r.left, r.top}; line[1] = {r.right, r.top}; break;
      case 3: line[0] = {r.right, r.top}; line[1] = {r.right, r.bottom}; break;
      case 4: line[0] = {r.left, r.bottom}; line[1] = {r.right, r.bottom}; break;
      case 5: line[0] = {r.left, my}; line[1] = {r.right, my}; break;
      default: line[0] = {mx, r.top}; line[1] = {mx, r.bottom}; break;
    }
    const bool middle = code >= 5;
    const COLORREF colour = emphasised ? 0x0000FF : middle ? 0xFFFFFF : 0x7F7F00;
    HPEN old = gxSelectPen(m.dc, OnePixelPen(colour));
    Polyline(m.dc, line, 2);
    gxSelectPen(m.dc, old);
    if (middle && !emphasised) InvalidateBox(m.view, DeviceBox(m.dc, line, 2, 1));
  }
}

// "ShowWrap" of the main settings section: wrap outlines are shown.
bool ShowWrap() { return gxGetCfgInt(appSettingsKey, u"ShowWrap", 0) != 0; }

// The outermost object owning a store: its owner followed up through its
// groups.
OBJECTSTR* OutermostOwner(TEXTSTORESTR* store) {
  OBJECTSTR* o = store ? txtStoreOwner(store) : nullptr;
  for (int32_t depth = 0; o && (o->flags & OF_GROUP_MEMBER) && o->previous && depth < OBJ_MAX_NESTING; ++depth)
    o = o->previous;
  return o;
}

// The view's window context: the one it holds, else one got for the call.
HDC ViewDC(VIEWSTR* view, bool* got) {
  *got = false;
  if (view->dc) return view->dc;
  if (!view->window) return nullptr;
  HDC dc = gxGetDC(view->window);
  *got = dc != nullptr;
  return dc;
}

}  // namespace

int32_t objRotationIconIndex(int32_t handle, int32_t angle) {
  // The angle taken as the points turn (-9000 as 27000).
  const int32_t a = ((angle % 36000) + 36000) % 36000;
  return (((handle + (a + 2250) / 4500) % 8) + 8) % 8;
}

void viewDrawObjectMarks(VIEWSTR* view, OBJECTSTR* o, HDC dc, int32_t memberPass, int32_t ownerFrame, int32_t draw) {
  if (!o || !dc) return;
  // With a text tool and one object selected, the outermost owner of the
  // text being edited shows the hatched frame.
  if (view && view->toolMode >= 1 && view->toolMode <= 4 && view->selectionMode == 3 && view->selectedCount <= 1 &&
      view->editStore && OutermostOwner(view->editStore) == o)
    ownerFrame = 1;
  if (view && (view->optionFlags & 0x200)) return;
  if (o->type == OBJ_TABLE && (o->flags & OF_INLINE)) return;
  const bool member = (o->flags & OF_GROUP_MEMBER) != 0;
  const bool anchors = member && !memberPass && view && view->toolMode == 17;
  const bool inverted = !ownerFrame && !anchors;
  gxSaveDC(dc);
  if (o->type == OBJ_LINE) {
    // A line over the line, inverted: drawn again, it is gone.
    POINT pts[2];
    objGetLineEndpoints(o, pts);
    gxSelectPen(dc, RedPen());
    gxSetWriteMode(dc, 3);
    gxMoveTo(dc, pts[0].x, pts[0].y, nullptr);
    gxLineTo(dc, pts[1].x, pts[1].y);
    gxRestoreDC(dc, -1);
    return;
  }
  if (view && (view->optionFlags & 0x100)) {
    gxRestoreDC(dc, -1);
    return;
  }
  if (o->type == OBJ_CIRCTEXT) {
    // Inverted marks are taken away by drawing what was drawn again.
    objDrawCircTextMarks(view, o, dc, draw ? 1 : inverted ? 2 : 0);
    gxRestoreDC(dc, -1);
    return;
  }
  Marks m{view, dc, {}, 0, {}, 0, 0, draw, inverted ? 1 : 0};
  if ((draw || inverted) && !member && !(o->flags & OF_INLINE) && ShowWrap()) {
    RECT wr;
    POINT pivot;
    const int32_t angle = objGetHitBox(o, &wr, &pivot);
    POINT outline[5];
    objRectCorners(&wr, outline);
    objRotatePoints(pivot, outline, 5, angle);
    if (inverted) XorDottedOutline(dc, outline);
    else DottedOutline(dc, outline, 5);
  }
  objGetRotationRect(o, &m.r);
  m.angle = objGetRotation(o);
  // A rotated object is drawn turned about its content's top-left corner
  // and hit tested the same way: its marks turn about that corner too, so
  // that every handle lies where a click finds it.
  m.pivot = POINT{m.r.left, m.r.top};
  m.w = std::max(1, std::abs(gxDdxToLdx(dc, kHandlePx)));
  m.h = std::max(1, std::abs(gxDdyToLdy(dc, kHandlePx)));
  if (member && !memberPass && view && view->toolMode == 17) AnchorMarks(m, o);
  else OutlineAndHandles(m, o, !memberPass && o->type != OBJ_GROUP, ownerFrame);
  gxRestoreDC(dc, -1);
}

int32_t viewDrawSelectionMarks(DOCUMENTSTR* d, VIEWSTR* view, int32_t page, HDC dc, int32_t, int32_t draw) {
  if (!d || !view) return 0;
  PAGESTR* record = objPageRecord(d, page);
  if (!record) return 0;
  int32_t guard = 0;
  for (OBJECTSTR* o = record->firstObject; o && guard < 1000000; o = o->next, ++guard) {
    if (o->flags & OF_GROUP_MEMBER) viewDrawObjectMarks(view, o, dc, 1, 0, draw);
    else if (o->state & OS_SELECTED) viewDrawObjectMarks(view, o, dc, 0, 0, draw);
  }
  return 0;
}

int32_t viewMarksMode(const VIEWSTR* view) {
  if (!view) return 0;
  const int32_t mode = view->toolMode;
  if (mode == 5 || mode == 10 || mode == 16 || mode == 17 || mode == 18 || mode == 21) return 1;
  return mode >= 1 && mode <= 4 && view->selectionMode == 3 ? 1 : 0;
}

int32_t viewMarksShown(VIEWSTR* view) {
  return viewMarksMode(view) && winSelectionShown(view) && !(view->optionFlags & 0x200) ? 1 : 0;
}

void viewClipToPageMarks(VIEWSTR* view, int32_t page, HDC dc) {
  if (!view || !view->document || !dc) return;
  RECT area{};
  viewGetLayoutEntryRect(view->document->mainText, page, &area);
  const int32_t px = std::max(1, std::abs(gxDdxToLdx(dc, 1))), py = std::max(1, std::abs(gxDdyToLdy(dc, 1)));
  gxIntersectClipRect(dc, -px, -py, area.right - area.left, area.bottom - area.top);
}

void viewDrawPageSelectionMarks(VIEWSTR* view, int32_t draw) {
  if (!view || !view->document || view->currentPage < 0 || (view->optionFlags & 0x200) || !viewMarksMode(view))
    return;
  bool got = false;
  HDC dc = ViewDC(view, &got);
  if (!dc) return;
  gxSaveDC(dc);
  if (viewSetupPageDC(nullptr, view, view->currentPage, dc)) {
    viewClipToPageMarks(view, view->currentPage, dc);
    viewDrawSelectionMarks(view->document, view, view->currentPage, dc, 0, draw);
  }
  gxRestoreDC(dc, -1);
  if (got) gxReleaseDC(view->window, dc);
}

void viewDrawObjectSelectionMarks(VIEWSTR* view, OBJECTSTR* o, int32_t on) {
  if (!view || !o || !view->document || !viewMarksShown(view)) return;
  // Only the marks a paint draws: the current page's own objects.
  if (o->page != view->currentPage || (o->flags & (OF_INLINE | OF_GROUP_MEMBER | OF_MASTER))) return;
  bool got = false;
  HDC dc = ViewDC(view, &got);
  if (!dc) return;
  gxSaveDC(dc);
  if (viewSetupPageDC(nullptr, view, o->page, dc)) {
    viewClipToPageMarks(view, o->page, dc);
    viewDrawObjectMarks(view, o, dc, 0, 0, on);
  }
  gxRestoreDC(dc, -1);
  if (got) gxReleaseDC(view->window, dc);
}

// The selection display is the view's: shown while the view is active.
int32_t winSelectionShown(VIEWSTR* view) { return view && view->selectionShown ? 1 : 0; }

int32_t viewDrawStoreOwnerHandles(VIEWSTR* view, TEXTSTORESTR* store, HDC dc, int32_t setup, int32_t draw) {
  OBJECTSTR* o = OutermostOwner(store);
  if (!o || !dc) return 0;
  gxSaveDC(dc);
  if (setup && !viewSetupPageDC(nullptr, view, o->page, dc)) {
    gxRestoreDC(dc, -1);
    return 0;
  }
  viewDrawObjectMarks(view, o, dc, 0, 1, draw);
  gxRestoreDC(dc, -1);
  return 1;
}

namespace {

// The area of an object on a page invalidated through the view's window
// context.
void InvalidateObjectAreaIn(VIEWSTR* view, OBJECTSTR* o, HDC dc) {
  gxSaveDC(dc);
  TEXTSTORESTR* store = (o->flags & OF_INLINE) ? o->holdingStore : nullptr;
  const int32_t entry = store ? 0 : o->page;
  if (viewSetupPageDC(store, view, entry, dc)) {
    // The repaint takes the marks with it: a selected object's area reaches
    // as far as its knob, turned with it, and its handles.
    RECT r;
    objGetOuterRect(o, &r);
    POINT box[6] = {{r.left, r.top}, {r.right, r.bottom}};
    int32_t n = 2, grow = 4;
    if (o->state & OS_SELECTED) {
      RECT turned;
      objGetRotationRect(o, &turned);
      POINT corners[5];
      objRectCorners(&turned, corners);
      objRotatePoints(POINT{turned.left, turned.top}, corners, 4, objGetRotation(o));
      for (int32_t i = 0; i < 4; ++i) box[n++] = corners[i];
      grow = kKnobDistancePx + kKnobPx + kHandlePx;
    }
    InvalidateBox(view, DeviceBox(dc, box, n, grow));
  }
  gxRestoreDC(dc, -1);
}

// viewInvalidateObject for an object on a page of a view with a window.
// Kept out of line: the test that nothing is to be marked costs next to
// nothing then.
[[gnu::noinline]] void InvalidateObjectArea(VIEWSTR* view, OBJECTSTR* o) {
  bool got = false;
  HDC dc = ViewDC(view, &got);
  if (!dc) return;
  InvalidateObjectAreaIn(view, o, dc);
  if (got) gxReleaseDC(view->window, dc);
}

}  // namespace

void viewInvalidateObject(VIEWSTR* view, OBJECTSTR* o) {
  if (!view || !o || o->page < 0 || !view->window) return;
  InvalidateObjectArea(view, o);
}

void viewInvalidateObjects(VIEWSTR* view, OBJECTSTR* const* objects, int32_t n) {
  if (!view || !objects || n <= 0 || !view->window) return;
  bool got = false;
  HDC dc = ViewDC(view, &got);
  if (!dc) return;
  for (int32_t i = 0; i < n; ++i)
    if (objects[i] && objects[i]->page >= 0) InvalidateObjectAreaIn(view, objects[i], dc);
  if (got) gxReleaseDC(view->window, dc);
}

void viewInvalidateDesignRect(VIEWSTR* view, int32_t page, const RECT* rect) {
  if (!view || !rect || page < 0 || !view->window) return;
  bool got = false;
  HDC dc = ViewDC(view, &got);
  if (!dc) return;
  gxSaveDC(dc);
  if (viewSetupPageDC(nullptr, view, page, dc)) {
    POINT box[2] = {{rect->left, rect->top}, {rect->right, rect->bottom}};
    InvalidateBox(view, DeviceBox(dc, box, 2, 1));
  }
  gxRestoreDC(dc, -1);
  if (got) gxReleaseDC(view->window, dc);
}

void viewInvalidateEffectMarks(HWND window, HDC dc, const RECT* rect) {
  if (!window || !rect) return;
  POINT box[2] = {{rect->left, rect->top}, {rect->right, rect->bottom}};
  if (dc) gxLPtoDP(dc, box, 2);
  // The handles reach half a handle past the rectangle and the knob a
  // knob's distance plus half its size past the right edge.
  const int32_t l = std::min(box[0].x, box[1].x), r = std::max(box[0].x, box[1].x);
  const int32_t t = std::min(box[0].y, box[1].y), b = std::max(box[0].y, box[1].y);
  RECT area{l - kHandlePx, t - kHandlePx, r + kKnobDistancePx + kKnobPx, b + kHandlePx};
  InvalidateRect(window, &area, 1);
}

void viewBlinkSelection(VIEWSTR* view) {
  if (!view || !view->document) return;
  // The outline is taken away in the old phase and drawn in the new one,
  // at once: no repaint.
  const bool shown = viewMarksShown(view) != 0;
  if (shown) viewDrawPageSelectionMarks(view, 0);
  g_blinkPhase ^= 1;
  if (shown) viewDrawPageSelectionMarks(view, 1);
}

void viewInvertTextRange(HDC dc, TEXTSTORESTR* store, VIEWSTR* view, int32_t entry, const TEXTPOSSTR* a,
                         const TEXTPOSSTR* b) {
  if (!dc || !store || !store->layout || entry < -(0x7FFF + 2)) return;
  if (entry >= 0) {
    viewInvertEntryTextRange(dc, store, view, entry, a, b);
    return;
  }
  const bool mainFlow = (store->flags & TS_KIND) == TS_KIND_MAIN;
  if (entry == -1) {
    for (int32_t i = 0; i < store->entryCount; ++i) {
      const int32_t where = viewPageVisibility(store, view, i);
      if (where == 3) break;
      if (where != 2) continue;
      gxSaveDC(dc);
      if (viewSetupPageDC(store, view, i, dc)) viewInvertEntryTextRange(dc, store, view, i, a, b);
      gxRestoreDC(dc, -1);
    }
    return;
  }
  const int32_t page = -entry - 2;
  // A cell's text stands on the page at its entry's own place, as the keys
  // invert it (entry -1 above): only the entries on this page.
  if ((store->flags & TS_KIND) == TS_KIND_CELL) {
    for (int32_t i = 0; i < store->entryCount; ++i) {
      if (store->layout[i].number != page) continue;
      gxSaveDC(dc);
      if (viewSetupPageDC(store, view, i, dc)) viewInvertEntryTextRange(dc, store, view, i, a, b);
      gxRestoreDC(dc, -1);
    }
    return;
  }
  OBJECTSTR* frame = mainFlow ? nullptr : txtStoreOwner(store);
  if (mainFlow) {
    if (page < store->entryCount) viewInvertEntryTextRange(dc, store, view, page, a, b);
    return;
  }
  if (!frame || frame->type != OBJ_TEXTFRAME || frame->page != page) return;
  RECT box;
  const int32_t angle = objGetRotationBox(frame, &box);
  for (int32_t i = 0; i < store->entryCount; ++i) {
    // The entry's area inside the frame, turned with the frame about its
    // content corner; the context is put back after each entry.
    GXROTATEPARAMS old{};
    gxGetDCRotateParams(dc, &old);
    // Drawn from the content corner, as the frame's text is drawn.
    const int32_t ox = box.left, oy = box.top;
    if (angle % 36000) {
      if (old.angle % 36000) gxRotateDCEx(dc, angle, nullptr);
      else gxRotateDC(dc, angle, ox, oy, nullptr);
    }
    POINT org{};
    gxOffsetWindowOrg(dc, -ox, -oy, &org);
    viewInvertEntryTextRange(dc, store, view, i, a, b);
    gxSetWindowOrg(dc, org.x, org.y, nullptr);
    gxSetDCRotateParams(dc, &old);
  }
}

// Drawing of text frames, pictures, lines, rectangles and ellipses into a
// context mapped for the object's page, with their transparency layers,
// rotation, borders and fill.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "canvas/objhit.h"
#include "canvas/paint.h"
#include "canvas/shapecreate.h"
#include "canvas/piccache.h"
#include "canvas/piccrop.h"
#include "canvas/picturecreate.h"
#include "canvas/objservices.h"
#include "canvas/objtrack.h"
#include "canvas/textfx.h"
#include "canvas/turnabout.h"
#include "doc/services.h"
#include "doc/messages.h"
#include "gxmemman/path.h"
#include "gxwin/gxwin.h"
#include "gxwin/picture.h"

int32_t objFastPictures = 0;

namespace {

// Texts of the picture message, and the answer that goes on.
constexpr uint32_t kPrintPictureText = 2249, kPreviewPictureText = 2366;
constexpr uint32_t kYesNoWarning = 20, kOkStop = 16;
constexpr int32_t kIdYes = 6;

// Turns the context by angle about the logical point (x, y) on top of the
// turn it already has, and returns the logical shift to add to the window
// origin. Inside a turned object the point shows where the outer turn puts
// it: the rotation origin moves there and the drawing shifts by the same
// amount, so that the outer turn followed by the inner one is one turn by
// the sum of the angles about the moved origin.
POINT TurnAbout(HDC dc, int32_t angle, int32_t x, int32_t y) {
  GXROTATEPARAMS old{};
  gxGetDCRotateParams(dc, &old);
  const int32_t inner = angle % 36000, outer = old.angle % 36000;
  if (outer == 0) {
    if (inner) gxRotateDC(dc, inner, x, y, nullptr);
    return POINT{0, 0};
  }
  POINT at{x, y};
  gxLPtoDP(dc, &at, 1);
  constexpr double kRadiansPerUnit = 3.14159265358979323846 / 18000.0;
  const double c = std::cos(outer * kRadiansPerUnit), sn = std::sin(outer * kRadiansPerUnit);
  const double dx = double(at.x) - old.originX, dy = double(at.y) - old.originY;
  const double moved[2] = {old.originX + dx * c - dy * sn, old.originY + dx * sn + dy * c};
  const int32_t mx = static_cast<int32_t>(std::lround(std::clamp(moved[0], -1e9, 1e9)));
  const int32_t my = static_cast<int32_t>(std::lround(std::clamp(moved[1], -1e9, 1e9)));
  // Move the origin from the outer one to where the point shows, then turn.
  gxOffsetRotateOrg(dc, gxDdxToLdx(dc, mx - old.originX), gxDdyToLdy(dc, my - old.originY));
  gxRotateDCEx(dc, inner, nullptr);
  return POINT{gxDdxToLdx(dc, mx - at.x), gxDdyToLdy(dc, my - at.y)};
}

}  // namespace

POINT objTurnAbout(HDC dc, int32_t angle, int32_t x, int32_t y) { return TurnAbout(dc, angle, x, y); }

namespace {

HBRUSH SilverBrush() {
  static HBRUSH b = gxCreateSolidBrush(0xC0C0C0);
  return b;
}

// Opens a layer of the mode when the transparency is set.
struct Layer {
  HDC dc;
  BOOL made = FALSE;
  int32_t t;
  Layer(HDC d, const RECT* r, int32_t transparency, int32_t mode) : dc(d), t(transparency) {
    if (t) dc = gxBeginCosmeticDC(d, r, mode, &made);
  }
  HDC Close() {
    if (made) {
      GXCOSMETICDCEX rec{};
      rec.alpha = objTransparencyAlpha(t);
      dc = gxEndCosmeticDCEx(dc, &rec);
      made = FALSE;
    }
    return dc;
  }
  ~Layer() { Close(); }
};

// The three-dimensional border: eight rectangles around the content in
// device pixels, filled with the window library's stock brushes.
void Draw3DBorder(HDC dc, const RECT& content) {
  POINT p[2] = {{content.left, content.top}, {content.right, content.bottom}};
  gxLPtoDP(dc, p, 2);
  const int32_t x0 = p[0].x, y0 = p[0].y, x1 = p[1].x, y1 = p[1].y;
  struct Part {
    int32_t l, t, r, b, brush;
  } parts[8] = {
      {x0 - 2, y0 - 2, x1 + 2, y0, 11},     {x0 - 2, y0 - 1, x0, y1 + 2, 11},
      {x0 - 1, y0 - 1, x1 + 1, y0 + 1, 16}, {x0 - 1, y0, x0 + 1, y1 + 1, 16},
      {x0 - 1, y1, x1 + 1, y1 + 2, 9},      {x1, y0 - 1, x1 + 2, y1 + 2, 9},
      {x0 - 2, y1 + 1, x1 + 2, y1 + 3, 12}, {x1 + 1, y0 - 2, x1 + 3, y1 + 3, 12},
  };
  for (const Part& part : parts) {
    POINT q[2] = {{part.l, part.t}, {part.r, part.b}};
    gxDPtoLP(dc, q, 2);
    RECT r{q[0].x, q[0].y, q[1].x, q[1].y};
    gxFillRect(dc, &r, gxGetStockBrush(part.brush));
  }
}

}  // namespace

int32_t objGetRotation(const OBJECTSTR* o) {
  if (!o) return 0;
  if (o->type == OBJ_PICTURE) return static_cast<const PICTURESTR*>(o)->rotation;
  RECT r;
  return objGetRotationBox(o, &r);
}

void objGetRotationRect(const OBJECTSTR* o, RECT* r) {
  if (!o || !r) return;
  if (o->type == OBJ_PICTURE) {
    const auto* p = static_cast<const PICTURESTR*>(o);
    if (p->pictureWidth > 0 && p->pictureHeight > 0) {
      *r = RECT{o->x + p->pictureX, o->y + p->pictureY, o->x + p->pictureX + p->pictureWidth,
                o->y + p->pictureY + p->pictureHeight};
      return;
    }
    objGetRect(o, r, 0);
    return;
  }
  objGetRotationBox(o, r);
}

void objSnapRectMin1Px(HDC dc, RECT* r) {
  POINT p[2] = {{r->left, r->top}, {r->right, r->bottom}};
  gxLPtoDP(dc, p, 2);
  if (p[1].x - p[0].x < 1) p[1].x = p[0].x + 1;
  if (p[1].y - p[0].y < 1) p[1].y = p[0].y + 1;
  gxDPtoLP(dc, p, 2);
  *r = RECT{p[0].x, p[0].y, p[1].x, p[1].y};
}

// ---------------------------------------------------------------------------
// Text frames

int32_t objDrawFrameBackground(DOCUMENTSTR* d, OBJECTSTR* frame, VIEWSTR* view, HDC dc, int32_t print) {
  auto* f = static_cast<TEXTFRAMESTR*>(frame);
  RECT content;
  objGetRect(frame, &content, 0);
  if (!print && view && (view->optionFlags & VIEWF_FRAME_BOUNDS_A)) {
    // The outline style is the top two bits of the 16-bit fitting word
    // (width-mode byte low, height-mode byte high): bits 6-7 of the height
    // mode.
    const int32_t style = (f->heightMode >> 6) & 3;
    if (style == 0) {
      const int32_t px = std::abs(gxDdxToLdx(dc, 1)), py = std::abs(gxDdyToLdy(dc, 1));
      RECT outside{content.left - px, content.top - py, content.right + px, content.bottom + py};
      gxFrame(dc, &outside, px, py, SilverBrush());
    } else if (style == 2) {
      Draw3DBorder(dc, content);
    }
  }
  objDrawBox(d, dc, content.left, content.top, content.right, content.bottom, f->border.sides, &f->border.shade,
             print);
  return 1;
}

int32_t objDrawTextFrame(DOCUMENTSTR* d, VIEWSTR* view, OBJECTSTR* frame, int32_t page, HDC dc, DRAWFLAGS flags) {
  auto* f = static_cast<TEXTFRAMESTR*>(frame);
  const int32_t print = (flags & DF_PRINT) ? 1 : 0;
  RECT content;
  objGetRect(frame, &content, 0);
  const int32_t tFrame = static_cast<int16_t>(f->wordA), tText = static_cast<int16_t>(f->wordB);
  BOOL frameMade = FALSE, textMade = FALSE;
  HDC target = dc;
  if (tFrame || tText) target = gxBeginCosmeticDC(dc, &content, 3, &frameMade);
  // The background and borders stay upright; only the text turns.
  objDrawFrameBackground(d, frame, view, target, print);
  if (frameMade) target = gxBeginCosmeticDC(target, &content, tText >= 0 ? 6 : 9, &textMade);
  int32_t result = PAINT_DONE;
  TEXTSTORESTR* store = f->store;
  if (store && store->layout && f->entry >= 0 && f->entry < store->entryCount) {
    RECT box;
    const int32_t angle = objGetRotationBox(frame, &box);
    // The entry's lines stand in its own coordinates, which start at the
    // content corner: a placed frame's entry holds that corner itself,
    // one not placed since it was read or made holds 0. Either way the
    // text is drawn from the content corner, never from the corner plus
    // the entry's position (that would put a placed frame's text twice
    // its distance from the page's origin).
    int32_t ox = box.left, oy = box.top;
    if ((frame->flags & OF_INLINE) && frame->holdingStore && frame->holdingStore->layout &&
        frame->holdingStore->entryCount > 0) {
      ox += frame->holdingStore->layout[0].left;
      oy += frame->holdingStore->layout[0].top;
    }
    // The frame's text appearance (fill, outline, shadow) applies to its
    // text only; the brushes turn with the frame.
    objSelectFrameTextEffect(target, d, frame);
    GXROTATEPARAMS old{};
    gxGetDCRotateParams(target, &old);
    const POINT shift = TurnAbout(target, angle, ox, oy);
    POINT org{};
    gxOffsetWindowOrg(target, -ox - shift.x, -oy - shift.y, &org);
    result = txtDrawLayoutEntry(store, view, page, f->entry, target, (frame->flags & OF_TYPE_8000) ? 1 : 0, frame,
                                flags);
    gxSetWindowOrg(target, org.x, org.y, nullptr);
    objSelectFrameTextEffect(target, d, nullptr);
    gxSetDCRotateParams(target, &old);
  }
  GXCOSMETICDCEX rec{};
  if (textMade) {
    rec.alpha = objTransparencyAlpha(tText);
    target = gxEndCosmeticDCEx(target, &rec);
  }
  if (frameMade) {
    rec.alpha = objTransparencyAlpha(tFrame);
    gxEndCosmeticDCEx(target, &rec);
  }
  return result;
}

// ---------------------------------------------------------------------------
// Pictures

int32_t objReportPictureMemory(HWND owner, const GXPICSTR* picture, int32_t printing) {
  // The texts are read into buffers of 120 and 80 characters and formatted
  // into one of 633, as the message always was.
  GXCHAR format[120] = {}, title[80] = {}, name[GX_MAX_PATH] = {};
  gxLoadString(nullptr, printing ? kPrintPictureText : kPreviewPictureText, format, 120);
  gxLoadString(nullptr, DOC_MSG_ERROR_TITLE, title, 80);
  if (picture) gxGetFileName(picture->fileName, name);
  std::u16string text = format;
  const size_t at = text.find(u"%s");
  if (at != std::u16string::npos) text.replace(at, 2, name);
  if (text.size() > 632) text.resize(632);
  const int32_t answer =
      gxMessageBoxHelp(owner, text.c_str(), title, printing ? kYesNoWarning : kOkStop, 0);
  return answer == kIdYes ? 1 : 0;
}

int32_t objDrawPicture(DOCUMENTSTR* d, OBJECTSTR* object, VIEWSTR* view, HDC dc, int32_t print) {
  auto* p = static_cast<PICTURESTR*>(object);
  GXPICSTR* pic = p->secondPicture ? p->secondPicture : p->picture;
  RECT content;
  objGetRotationRect(object, &content);
  RECT outer;
  objGetRect(object, &outer, 1);
  bool elliptic = false;
  if (object->options & OPT_ELLIPTIC_PICTURE) {
    gxSaveDC(dc);
    gxIntersectClipEllipse(dc, &outer);
    elliptic = true;
    if (pic) pic->displayFlags |= 0x1000;
  } else if (pic) {
    pic->displayFlags &= static_cast<uint16_t>(~0x1000);
  }
  Layer layer(dc, &outer, static_cast<int16_t>(p->wordA), 3);
  HDC target = layer.dc;
  GXROTATEPARAMS old{};
  gxGetDCRotateParams(target, &old);
  // The picture turns about its content's top-left corner on top of the
  // turn the context already has (a picture inside a turned frame keeps the
  // frame's turn); the window origin takes the shift that goes with it.
  const POINT shift = TurnAbout(target, p->rotation, content.left, content.top);
  POINT keptOrg{};
  gxOffsetWindowOrg(target, -shift.x, -shift.y, &keptOrg);
  const int16_t keptAngle = p->rotation;
  p->rotation = 0;
  int32_t result = PAINT_DONE;
  const bool loaded = pic && pic->loaded;
  // A picture that failed on screen, or a merge picture's placeholder, is
  // not printed (no borders either).
  const bool skip = print && pic && ((loaded && p->screenFailed) || (pic->displayFlags & 0x200));
  if (skip) {
  } else if (!print && d && (d->viewFlags & 0x0008)) {
    gxFillRect(target, &content, SilverBrush());
  } else if (print && d && (d->viewFlags & 0x0020)) {
    // Pictures were dropped for the rest of this print job.
  } else {
    const int32_t l = p->insets[0], t = p->insets[1], r = p->insets[2], b = p->insets[3];
    if (p->colour2 != 254 && (l || t || r || b)) {
      HBRUSH bg = objGetSolidBrush(d, p->colour2, print);
      gxFillRect(target, &content, bg);
    }
    if (pic && !(!print && p->screenFailed)) {
      GXPICSTR copy = *pic;
      mfFillColour(view, object, &copy);
      if (object->trackingDisplay & 0x46) copy.displayFlags |= 0x400;
      if (objFastPictures) copy.displayFlags |= 0x2000;
      if (!gxIsPseudoPrintDC(target)) copy.displayFlags |= 0x800;
      // Insets that leave no room inside the content show no picture: that
      // is not a failure (the picture is not marked failed, printing does
      // not ask), and the background and sides are still drawn.
      const int64_t innerWidth = int64_t{content.right} - content.left - l - r;
      const int64_t innerHeight = int64_t{content.bottom} - content.top - t - b;
      bool painted = innerWidth <= 0 || innerHeight <= 0;
      // The preview is that of the picture the drag changes; marks left on
      // another picture (a drag ended with its view's window) do not make
      // it paint from a preview of something else.
      const TRACKSTR* track = viewTrackState();
      if (!painted && !print && (object->trackingDisplay & 0x46) && track->preview && track->object == object) {
        // Dragged: the preview made for it.
        painted = objPaintPicturePreview(target, object, &copy, &content) != 0;
      } else if (!painted) {
        // Decoded once and kept: bands and repaints paint the kept image.
        ObjPicturePaintScope scope(d);
        painted = gxPaintPicture(target, &copy, content.left + l, content.top + t,
                                 static_cast<int32_t>(std::min<int64_t>(innerWidth, INT32_MAX)),
                                 static_cast<int32_t>(std::min<int64_t>(innerHeight, INT32_MAX))) != 0;
      }
      if (!painted) {
        // A linked picture whose file went or is damaged since it was
        // chosen is said once for each file (a merge picture says its own).
        if (!p->mergeName || !p->mergeName[0]) objNoteUnreadPicture(pic);
        if (!print) {
          p->screenFailed = 1;
        } else {
          // Printing asks about the picture only while the progress dialog
          // holds no answer yet (a Cancel there already ends the job); the
          // dialog's window owns the question.
          HWND progress = HWND();
          if (prnProgressState(&progress) == 0) {
            if (objReportPictureMemory(progress ? progress : (view ? view->window : HWND()), pic, 1)) {
              if (d) d->viewFlags |= 0x0020;
            } else {
              result = PAINT_FAILED;
            }
          }
        }
      }
    }
    if (result == PAINT_DONE)
      objDrawBox(d, target, content.left, content.top, content.right, content.bottom, p->border.sides, nullptr,
                 print);
  }
  p->rotation = keptAngle;
  gxSetWindowOrg(target, keptOrg.x, keptOrg.y, nullptr);
  gxSetDCRotateParams(target, &old);
  layer.Close();
  if (elliptic) gxRestoreDC(dc, -1);
  return result;
}

// ---------------------------------------------------------------------------
// Lines

void objGetLineEndpoints(const OBJECTSTR* o, POINT pts[2]) {
  const auto* l = static_cast<const LINEOBJSTR*>(o);
  const int32_t pen = l->word, w = pen / 2;
  pts[0] = POINT{o->x + w, o->y + w};
  pts[1] = POINT{o->x + o->width - pen + w, o->y + o->height - pen + w};
  if (o->flags & OF_TYPE_8000) std::swap(pts[0].x, pts[1].x);
  if (o->flags & OF_TYPE_2000) std::swap(pts[0].y, pts[1].y);
}

void objSetLineEndpoints(OBJECTSTR* o, const POINT points[2]) {
  if (!o || !points) return;
  const int32_t w = static_cast<const LINEOBJSTR*>(o)->word;
  POINT a = points[0], b = points[1];
  o->flags &= ~static_cast<uint32_t>(OF_TYPE_8000 | OF_TYPE_2000);
  if (a.x > b.x) {
    std::swap(a.x, b.x);
    o->flags |= OF_TYPE_8000;
  }
  if (a.y > b.y) {
    std::swap(a.y, b.y);
    o->flags |= OF_TYPE_2000;
  }
  auto clamp = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  o->x = clamp(int64_t{a.x} - w / 2);
  o->y = clamp(int64_t{a.y} - w / 2);
  o->width = clamp(int64_t{b.x} - a.x + w);
  o->height = clamp(int64_t{b.y} - a.y + w);
}

void objDrawLine(DOCUMENTSTR* d, OBJECTSTR* o, VIEWSTR*, HDC dc, int32_t print) {
  const auto* l = static_cast<const LINEOBJSTR*>(o);
  HPEN pen = objGetPen(d, l->word, l->colour, print);
  if (!pen) return;
  POINT pts[2];
  objGetLineEndpoints(o, pts);
  HPEN old = gxSelectPen(dc, pen);
  gxMoveTo(dc, pts[0].x, pts[0].y, nullptr);
  gxLineTo(dc, pts[1].x, pts[1].y);
  gxSelectPen(dc, old);
}

void objDrawXorLine(HDC dc, POINT a, POINT b) {
  HPEN old = gxSelectPen(dc, gxGetStockPen(22));
  gxSetWriteMode(dc, 3);
  gxMoveTo(dc, a.x, a.y, nullptr);
  gxLineTo(dc, b.x, b.y);
  gxSetWriteMode(dc, 0);
  gxSelectPen(dc, old);
}

// ---------------------------------------------------------------------------
// Rectangles and ellipses

int32_t objDrawRectFrame(DOCUMENTSTR* d, HDC dc, const RECT* rect, int32_t colour, const BORDERLINESTR* line,
                          const SHADESTR* fill, int32_t print) {
  if (!rect) return 0;
  if (fill) objFillSpecRect(d, dc, rect, fill, 0, print);
  if (!line || (line->kind != 1 && line->kind != 2)) return 1;
  HBRUSH brush = objGetSolidBrush(d, colour, print);
  if (!brush) return 0;
  RECT r = *rect;
  objSnapRectMin1Px(dc, &r);
  if (!gxFrame(dc, &r, line->width[0], line->width[0], brush)) return 0;
  if (line->kind == 2) {
    const int32_t in = line->width[0] + line->width[1];
    RECT inner{rect->left + in, rect->top + in, rect->right - in, rect->bottom - in};
    if (inner.right > inner.left && inner.bottom > inner.top) {
      objSnapRectMin1Px(dc, &inner);
      if (!gxFrame(dc, &inner, line->width[2], line->width[2], brush)) return 0;
    }
  }
  return 1;
}

namespace {

// A rounded rectangle (rx > 0) or an ellipse with a line record and a fill.
int32_t DrawRoundShape(DOCUMENTSTR* d, HDC dc, const RECT* rect, int32_t rx, int32_t ry, bool ellipse, int32_t colour,
                       const BORDERLINESTR* line, const SHADESTR* fill, int32_t print) {
  if (!rect) return 0;
  auto shape = [&](const RECT& r) {
    return ellipse ? gxEllipse(dc, r.left, r.top, r.right, r.bottom)
                   : gxRoundRect(dc, r.left, r.top, r.right, r.bottom, rx, ry);
  };
  HBRUSH brush = fill ? objGetFillBrush(d, fill, 0, print) : nullptr;
  const bool drawn = line && (line->kind == 1 || line->kind == 2);
  HPEN oldPen = nullptr;
  HBRUSH oldBrush = nullptr;
  int32_t ok = 1;
  if (!drawn) {
    if (!brush) return 1;
    oldPen = gxSelectPen(dc, gxGetStockPen(26));
    oldBrush = gxSelectBrush(dc, brush);
    ok = shape(*rect) ? 1 : 0;
  } else {
    oldPen = gxSelectPen(dc, objGetPen(d, line->width[0], colour, print));
    oldBrush = gxSelectBrush(dc, brush);
    ok = shape(*rect) ? 1 : 0;
    if (ok && line->kind == 2) {
      const int32_t in = line->width[0] + line->width[1];
      RECT inner{rect->left + in, rect->top + in, rect->right - in, rect->bottom - in};
      if (inner.right > inner.left && inner.bottom > inner.top) {
        gxSelectPen(dc, objGetPen(d, line->width[2], colour, print));
        gxSelectBrush(dc, nullptr);
        ok = shape(inner) ? 1 : 0;
      }
    }
  }
  gxSelectPen(dc, oldPen);
  gxSelectBrush(dc, oldBrush);
  return ok;
}

int32_t DrawShape(DOCUMENTSTR* d, OBJECTSTR* o, VIEWSTR* view, HDC dc, int32_t print, bool ellipse) {
  auto* s = static_cast<SHAPEOBJSTR*>(o);
  RECT r;
  objGetRect(o, &r, 0);
  Layer layer(dc, &r, static_cast<int16_t>(s->wordA), 3);
  objSnapRectMin1Px(layer.dc, &r);
  // Generated objects take the colours of the current design side.
  const BORDERLINESTR line = s->outline;
  SHADESTR fill = s->fill;
  mfSideColourPair(view, o, &fill);
  int32_t ok;
  if (ellipse) ok = objDrawEllipseShape(d, layer.dc, &r, line.color, &line, &fill, print);
  else if (s->radiusX > 0 || s->radiusY > 0)
    ok = objDrawRoundRect(d, layer.dc, &r, s->radiusX, s->radiusY, line.color, &line, &fill, print);
  else ok = objDrawRectFrame(d, layer.dc, &r, line.color, &line, &fill, print);
  layer.Close();
  return ok;
}

}  // namespace

int32_t objDrawRoundRect(DOCUMENTSTR* d, HDC dc, const RECT* rect, int32_t rx, int32_t ry, int32_t colour,
                               const BORDERLINESTR* line, const SHADESTR* fill, int32_t print) {
  return DrawRoundShape(d, dc, rect, rx, ry, false, colour, line, fill, print);
}

int32_t objDrawEllipseShape(DOCUMENTSTR* d, HDC dc, const RECT* rect, int32_t colour, const BORDERLINESTR* line,
                             const SHADESTR* fill, int32_t print) {
  return DrawRoundShape(d, dc, rect, 0, 0, true, colour, line, fill, print);
}

int32_t objDrawRectangle(DOCUMENTSTR* d, OBJECTSTR* o, VIEWSTR* view, HDC dc, int32_t print) {
  return DrawShape(d, o, view, dc, print, false);
}

int32_t objDrawEllipse(DOCUMENTSTR* d, OBJECTSTR* o, VIEWSTR* view, HDC dc, int32_t print) {
  return DrawShape(d, o, view, dc, print, true);
}

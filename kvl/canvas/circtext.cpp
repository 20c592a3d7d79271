// Circular text: the record's slots, creation, painting along the ring,
// the handles with their hit test and cursors, and character changes.
#include "canvas/circtext.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "canvas/objects.h"
#include "canvas/objhit.h"
#include "canvas/objselect.h"
#include "canvas/objservices.h"
#include "canvas/objtypes.h"
#include "canvas/paint.h"
#include "canvas/textfx.h"
#include "canvas/turnabout.h"
#include "doc/document.h"
#include "doc/fmtservices.h"
#include "doc/objcharfmt.h"
#include "doc/services.h"
#include "doc/textfx.h"
#include "doc/view.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "gxwin/gdiarc.h"
#include "gxwin/gdiclip.h"
#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"
#include "text/charfmt.h"
#include "text/charsel.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRadiansPerUnit = kPi / 18000.0;  // hundredths of a degree
constexpr int32_t kFull = 36000;
constexpr GXCHAR kLineBreak = 5;     // the text engine's paragraph code
constexpr uint32_t kSampleText = 2563;
constexpr int32_t kHandlePx = 8;
constexpr int32_t kRotateIconPx = 16;  // icon 1159
// Draw-state bits of the header: the object in a drag or live preview, and
// the object not drawn at all.
constexpr int32_t kDrawDraft = 0x46, kDrawHidden = 0x100;
constexpr uint32_t kStatusSelect = 2417, kStatusMove = 2429, kStatusSize = 2430, kStatusRotate = 2428;
constexpr uint32_t kCursorMove = 2097, kCursorVertical = 2093, kCursorRising = 2095, kCursorHorizontal = 2094,
                   kCursorFalling = 2096, kCursorRotate = 2136;
// Points of a circle drawn as a polygon.
constexpr int32_t kRingPoints = 96;

int32_t Wrap(int64_t a) {
  a %= kFull;
  if (a < 0) a += kFull;
  return static_cast<int32_t>(a);
}

// A point on a circle at angle a (hundredths of a degree clockwise from
// the top), truncated toward zero.
POINT OnCircle(int32_t cx, int32_t cy, double radius, double a) {
  const double r = a * kRadiansPerUnit;
  return POINT{static_cast<int32_t>(cx + std::sin(r) * radius), static_cast<int32_t>(cy - std::cos(r) * radius)};
}

const CHARFMTSTR* FormatOf(const DOCUMENTSTR* d, const CIRCTEXTSTR* c) {
  if (!d || !d->charFormats.entries || c->charFormat >= d->charFormats.count) return nullptr;
  return &d->charFormats.entries[c->charFormat];
}

// The lines of a text: code 5 (and, in texts that came from elsewhere,
// CR and LF) ends a line.
std::vector<std::u16string> Lines(const GXCHAR* text) {
  std::vector<std::u16string> lines(1);
  if (!text) return lines;
  for (const GXCHAR* p = text; *p; ++p) {
    if (*p == kLineBreak || *p == u'\n' || *p == u'\r') {
      if (*p == u'\r' && p[1] == u'\n') ++p;
      lines.emplace_back();
    } else {
      lines.back().push_back(*p);
    }
  }
  return lines;
}

// The text drawn: field codes replaced by their values where the field
// expansion answers, else the stored text as it stands.
std::u16string Expanded(DOCUMENTSTR* d, OBJECTSTR* o, const GXCHAR* text) {
  if (!text) return std::u16string();
  if (GXCHAR* e = objExpandFields(d, o, text, 0)) {
    std::u16string s(e);
    vmFree(e);
    return s;
  }
  return std::u16string(text);
}

int32_t Advance(HDC dc, GXCHAR u) {
  const int32_t w = gxGetCharWidth(dc, nullptr, u);
  return w < 0 ? 0 : w;
}

// The angles (hundredths of a degree along the arc, from the line's first
// edge) of the centres of a line's characters and the line's whole span.
struct Run {
  std::vector<double> centres;
  std::vector<int32_t> advances;
  double span = 0;
};

// The glyph advances of a line in the font selected into dc.
std::vector<int32_t> Advances(HDC dc, const std::u16string& line) {
  std::vector<int32_t> advances;
  advances.reserve(line.size());
  for (GXCHAR u : line) advances.push_back(Advance(dc, u));
  return advances;
}

// Draft drawings (a ring being dragged) reuse the advances measured by the
// drag's first draft drawing, known by the document, the text's format and
// the line; the first-draft marker forgets them all, so a format changed
// in place since the last drag is measured again.
struct DraftLine {
  const DOCUMENTSTR* document;
  int32_t format;
  std::u16string line;
  std::vector<int32_t> advances;
};
constexpr size_t kDraftLines = 32;
thread_local std::vector<DraftLine> t_draftLines;

const std::vector<int32_t>& DraftAdvances(HDC dc, const GXCIRCTEXT& r, const std::u16string& line) {
  for (const DraftLine& l : t_draftLines)
    if (l.document == r.document && l.format == r.charFormat && l.line == line) return l.advances;
  if (t_draftLines.size() >= kDraftLines) t_draftLines.erase(t_draftLines.begin());
  t_draftLines.push_back(DraftLine{r.document, r.charFormat, line, Advances(dc, line)});
  return t_draftLines.back().advances;
}

Run Measure(std::vector<int32_t> advances, double radius, double fullSpan) {
  Run run;
  run.advances = std::move(advances);
  if (run.advances.empty() || radius <= 0) return run;
  double width = 0;
  for (int32_t a : run.advances) width += a;
  if (width <= 0) return run;
  // Along the arc the advance is its length on the baseline's circle; a
  // line spread over the whole ring takes equal shares of it instead.
  const double scale = fullSpan > 0 ? fullSpan / width : 18000.0 / (kPi * radius);
  double at = 0;
  for (int32_t a : run.advances) {
    run.centres.push_back((at + a / 2.0) * scale);
    at += a;
  }
  run.span = at * scale;
  return run;
}

Run Measure(HDC dc, const std::u16string& line, double radius, double fullSpan) {
  return Measure(Advances(dc, line), radius, fullSpan);
}

// Draws one line: characters turned about the centre so that each stands
// on the baseline's circle; outward lines read clockwise with their tops
// away from the centre, reversed lines read anticlockwise with their tops
// toward it.
void DrawLine(HDC dc, const CIRCRING& ring, const std::u16string& line, const Run& run, double first,
              double baseline, bool reversed) {
  // Each glyph turns about the ring's centre on top of whatever turn the
  // context already has (a printed sheet may be turned as a whole).
  GXROTATEPARAMS outer{};
  gxGetDCRotateParams(dc, &outer);
  for (size_t i = 0; i < line.size() && i < run.centres.size(); ++i) {
    const double theta = reversed ? first - run.centres[i] : first + run.centres[i];
    const int32_t turn = Wrap(std::llround(reversed ? theta + 18000 : theta));
    const POINT shift = objTurnAbout(dc, turn, ring.cx, ring.cy);
    POINT org{};
    gxOffsetWindowOrg(dc, -shift.x, -shift.y, &org);
    const int32_t w = i < run.advances.size() ? run.advances[i] : Advance(dc, line[i]);
    const int32_t y = reversed ? ring.cy + static_cast<int32_t>(baseline) : ring.cy - static_cast<int32_t>(baseline);
    gxExtTextOut(dc, ring.cx - w / 2, y, 0, nullptr, &line[i], 1, nullptr);
    gxSetWindowOrg(dc, org.x, org.y, nullptr);
    gxSetDCRotateParams(dc, &outer);
  }
}

// The first edge of a line that spans `span` with the alignment about the
// anchor angle, in the reading direction.
double FirstEdge(double anchor, double span, int32_t alignment, bool reversed) {
  const double shift = alignment == 0 ? 0 : alignment == 1 ? span / 2 : span;
  return reversed ? anchor + shift : anchor - shift;
}

// The annulus between two circles (or the band of an arc) as one polygon:
// the outer circle one way, the inner one back.
std::vector<POINT> Annulus(const CIRCRING& ring, double from, double extent) {
  std::vector<POINT> pts;
  const int32_t n = std::max<int32_t>(8, static_cast<int32_t>(kRingPoints * extent / kFull));
  for (int32_t i = 0; i <= n; ++i) pts.push_back(OnCircle(ring.cx, ring.cy, ring.outer, from + extent * i / n));
  for (int32_t i = n; i >= 0; --i) pts.push_back(OnCircle(ring.cx, ring.cy, ring.inner, from + extent * i / n));
  return pts;
}

// The text arc of the first line (where a ring without a background is
// hit and a band background is drawn): its first edge and span, measured
// on dc.
bool TextArc(const GXCIRCTEXT& r, HDC dc, double* from, double* span) {
  const CIRCFIELDS& f = r.fields;
  if (f.layoutMode != 0) {
    *from = 0;
    *span = kFull;
    return true;
  }
  if (!dc || !r.document || !txtSelectScreenFont(r.document, r.charFormat, dc, false)) return false;
  GXTEXTMETRIC tm{};
  gxGetTextMetric(dc, &tm);
  const bool reversed = (f.flags & CIRC_REVERSED) != 0;
  const double baseline =
      reversed ? r.ring.outer - r.insetBottom - tm.height + tm.ascent : r.ring.outer - r.insetTop - tm.ascent;
  const std::vector<std::u16string> lines = Lines(r.text.c_str());
  Run run = Measure(dc, lines[0], baseline, 0);
  double s = run.span;
  if (f.arcExtent > 0 && s > f.arcExtent) s = f.arcExtent;
  const double edge = FirstEdge(f.startAngle, s, f.alignment, reversed);
  *from = reversed ? edge - s : edge;
  *span = s;
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Fields

void objGetCircFields(const CIRCTEXTSTR* c, CIRCFIELDS* out) {
  *out = CIRCFIELDS{};
  if (!c) return;
  out->layoutMode = c->valueA;
  out->alignment = c->settings[0];
  out->inside = c->settings[1];
  out->flags = static_cast<uint16_t>(c->settings[2]);
  out->arcExtent = static_cast<uint16_t>(c->settings[3]) % kFull;
  out->startAngle = static_cast<uint16_t>(c->settings[4]) % kFull;
  out->transparency[0] = c->settings[5];
  out->transparency[1] = c->settings[6];
}

void objSetCircFields(CIRCTEXTSTR* c, const CIRCFIELDS* in) {
  if (!c || !in) return;
  c->valueA = in->layoutMode;
  c->settings[0] = static_cast<int16_t>(in->alignment);
  c->settings[1] = static_cast<int16_t>(std::clamp(in->inside, 0, 32767));
  c->settings[2] = static_cast<int16_t>(in->flags & 0xFFFF);
  c->settings[3] = static_cast<int16_t>(static_cast<uint16_t>(Wrap(in->arcExtent)));
  c->settings[4] = static_cast<int16_t>(static_cast<uint16_t>(Wrap(in->startAngle)));
  c->settings[5] = static_cast<int16_t>(in->transparency[0]);
  c->settings[6] = static_cast<int16_t>(in->transparency[1]);
}

void objCircRing(const CIRCTEXTSTR* c, CIRCRING* ring) {
  CIRCFIELDS f;
  objGetCircFields(c, &f);
  // The ring fills the square inside the margins; a box that is not
  // square (from an older file) centres it along its longer side.
  // In 64 bits: a box read from a file may lie anywhere in 32 bits.
  const int64_t w = std::max<int64_t>(0, int64_t{c->width} - c->marginLeft - c->marginRight);
  const int64_t h = std::max<int64_t>(0, int64_t{c->height} - c->marginTop - c->marginBottom);
  const int64_t outside = std::min(w, h);
  auto fit = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2)); };
  ring->cx = fit(int64_t{c->x} + c->marginLeft + w / 2);
  ring->cy = fit(int64_t{c->y} + c->marginTop + h / 2);
  ring->outer = fit(outside / 2);
  ring->inner = std::clamp(f.inside / 2, 0, ring->outer);
}

// ---------------------------------------------------------------------------
// Creating

CIRCTEXTSTR* objCreateCircText(VIEWSTR* view, const RECT* rect, int32_t page) {
  if (!view || !view->document || !rect) return nullptr;
  DOCUMENTSTR* d = view->document;
  if (!d->charFormats.entries || d->charFormats.count < 1) return nullptr;
  auto* c = static_cast<CIRCTEXTSTR*>(objAllocate(d, OBJ_CIRCTEXT));
  if (!c) return nullptr;
  GXCHAR sample[129] = {};
  gxLoadString(gxGetAppRes(), kSampleText, sample, 129);
  const std::u16string text = sample[0] ? sample : u"Sample";
  c->text = static_cast<GXCHAR*>(vpAlloc(d->pools[0], (text.size() + 1) * sizeof(GXCHAR)));
  if (!c->text) {
    vmFree(c);
    return nullptr;
  }
  std::memcpy(c->text, text.c_str(), (text.size() + 1) * sizeof(GXCHAR));
  // The rectangle made square: the shorter side, centred along the longer.
  const int32_t w = rect->right - rect->left, h = rect->bottom - rect->top;
  const int32_t side = std::max(0, std::min(w, h));
  RECT square{rect->left + (w - side) / 2, rect->top + (h - side) / 2, 0, 0};
  square.right = square.left + side;
  square.bottom = square.top + side;
  objInitHeader(OBJ_CIRCTEXT, c, &square, page, 0, nullptr);
  c->flags &= ~uint32_t{OF_WRAP_MASK};
  c->design = view->design;
  c->block = view->block;
  c->layout = view->layout;
  c->flags |= 0x8000;
  CHARFMTSTR format = d->charFormats.entries[0];
  format.size = static_cast<int16_t>(std::clamp(side / 20, 64, 32767));
  const int32_t index = txtAddCharFormat(d, &format, -1);
  if (index < 0) {
    objFree(d, c);
    return nullptr;
  }
  c->charFormat = static_cast<uint16_t>(index);
  CIRCFIELDS f{};
  f.alignment = 1;
  f.inside = side - 3 * format.size;
  if (f.inside < 0) f.inside = side / 2;
  objSetCircFields(c, &f);
  // A new object's appearance: solid glyphs in colour 0 with the default
  // shadow shade, as every new frame starts; one default border line and
  // the default (empty) background.
  FRAMEATTRSTR& a = c->attrs;
  a = FRAMEATTRSTR{};
  a.flags = 1;
  a.shade1 = SHADESTR{0, 1, 100, 100, 0, 7};
  a.shade2 = SHADESTR{0, 0, 100, 100, 0, 7};
  a.values[2] = 17;
  a.values[3] = 17;
  a.trailing[0] = 17;
  a.trailing[1] = 128;
  winInitLineSpecs(&c->line, 1);
  winInitShadeSpec(&c->shade);
  return c;
}

int32_t objInsertCircText(VIEWSTR* view, CIRCTEXTSTR* c, int32_t page) {
  if (!view || !view->document || !c) return 0;
  if (!objLinkToPage(view->document, c, nullptr, page, 0)) return 0;
  viewInvalidateObject(view, c);
  viewSelectObject(view, c, 0);
  objReflowAround(view->document, c);
  return 1;
}

// ---------------------------------------------------------------------------
// Painting

void objFillCircTextRecord(DOCUMENTSTR* d, const CIRCTEXTSTR* c, int32_t draw, int32_t print, GXCIRCTEXT* r) {
  *r = GXCIRCTEXT{};
  objGetCircFields(c, &r->fields);
  objCircRing(c, &r->ring);
  r->document = d;
  r->charFormat = c->charFormat;
  r->shade = c->shade;
  r->line = c->line;
  r->insetTop = c->insets[1];
  r->insetBottom = c->insets[3];
  if (d)
    r->text = Expanded(d, const_cast<CIRCTEXTSTR*>(c), c->text);
  else if (c->text)
    r->text = c->text;
  r->secondText = c->secondText;
  if (draw) {
    r->print = print;
    // While it is dragged or previewed the text is drawn plainly.
    r->draft = !print && (c->trackingDisplay & kDrawDraft) != 0;
    objTextFxFromRecord(&c->attrs, &r->appearance);
  } else if ((c->state & OS_SELECTED) && !r->shade.kind) {
    // A selected ring is hit anywhere between its circles.
    r->shade = SHADESTR{0, 1, 100, 100, 0, 0};
  }
}

int32_t gxPaintCircText(HDC dc, const GXCIRCTEXT* r, const RECT* boxIn, int32_t alphaText, int32_t alphaBack) {
  if (!dc || !r || !boxIn || r->ring.outer <= 0) return 0;
  DOCUMENTSTR* d = r->document;
  const CIRCFIELDS& f = r->fields;
  const CIRCRING& ring = r->ring;
  const RECT box = *boxIn;
  const int32_t print = r->print;
  GXROTATEPARAMS turn{};
  gxGetDCRotateParams(dc, &turn);
  // The background and border under one layer, the text under another.
  HDC target = dc;
  BOOL backMade = FALSE;
  if (alphaBack != 255) target = gxBeginCosmeticDC(dc, &box, 3, &backMade);
  double from = 0, span = kFull;
  const bool band = f.layoutMode == 0 && (f.flags & CIRC_BAND) && f.arcExtent != 0;
  if (band && !TextArc(*r, target, &from, &span)) from = 0, span = kFull;
  if (HBRUSH brush = r->shade.kind ? objGetFillBrush(d, &r->shade, 0, print) : nullptr) {
    if (span < kFull) {
      const std::vector<POINT> pts = Annulus(ring, from, span);
      HPEN oldPen = gxSelectPen(target, gxGetStockPen(26));
      HBRUSH oldBrush = gxSelectBrush(target, brush);
      gxPolygon(target, pts.data(), static_cast<int32_t>(pts.size()));
      gxSelectBrush(target, oldBrush);
      gxSelectPen(target, oldPen);
    } else {
      // The whole ring: the two circles filled as one shape, the inner one
      // cutting the hole (one polygon would leave a seam where it joins).
      std::vector<POINT> pts;
      for (int32_t i = 0; i < kRingPoints; ++i)
        pts.push_back(OnCircle(ring.cx, ring.cy, ring.outer, double(kFull) * i / kRingPoints));
      const int32_t inner = ring.inner > 0 ? kRingPoints : 0;
      for (int32_t i = 0; i < inner; ++i)
        pts.push_back(OnCircle(ring.cx, ring.cy, ring.inner, double(kFull) * i / kRingPoints));
      const int32_t counts[2] = {kRingPoints, inner};
      gxPolyPolygon(target, pts.data(), counts, inner ? 2 : 1, brush);
    }
  }
  if (r->line.kind && r->line.width[0]) {
    HPEN oldPen = gxSelectPen(target, objGetPen(d, r->line.width[0], r->line.color, print));
    HBRUSH oldBrush = gxSelectBrush(target, nullptr);
    if (band && span < kFull) {
      const std::vector<POINT> pts = Annulus(ring, from, span);
      gxPolygon(target, pts.data(), static_cast<int32_t>(pts.size()));
    } else {
      gxEllipse(target, box.left, box.top, box.right, box.bottom);
      if (ring.inner > 0)
        gxEllipse(target, ring.cx - ring.inner, ring.cy - ring.inner, ring.cx + ring.inner, ring.cy + ring.inner);
    }
    gxSelectBrush(target, oldBrush);
    gxSelectPen(target, oldPen);
  }
  if (backMade) {
    GXCOSMETICDCEX rec{};
    rec.alpha = alphaBack;
    target = gxEndCosmeticDCEx(target, &rec);
  }
  BOOL textMade = FALSE;
  if (alphaText != 255) target = gxBeginCosmeticDC(target, &box, 3, &textMade);
  const CHARFMTSTR* format =
      d && d->charFormats.entries && r->charFormat >= 0 && r->charFormat < d->charFormats.count
          ? &d->charFormats.entries[r->charFormat]
          : nullptr;
  if (format && txtSelectScreenFont(d, r->charFormat, target, false)) {
    GXTEXTMETRIC tm{};
    gxGetTextMetric(target, &tm);
    objSetTextColour(d, target, format->color, print);
    gxSetTextAlign(target, 24);
    TEXTFXSTR fx = r->appearance;
    if (r->draft && r->firstDraft == CIRC_FIRST_DRAFT) t_draftLines.clear();
    if (r->draft) {
      // A fill that is not solid becomes solid black; no shadow, no outline.
      if (fx.textFill.kind != 1) fx.textFill = SHADESTR{0, 1, 100, 100, 0, 0};
      fx.shadowFill.kind = 0;
      fx.outlineWidth = 0;
    }
    objSelectTextEffectDoc(target, d, &fx, &box);
    const int32_t lineHeight = std::max<int32_t>(1, tm.height);
    const bool reversed = f.layoutMode == 0 && (f.flags & CIRC_REVERSED);
    auto drawText = [&](const std::u16string& text, double anchor, bool back, int32_t alignment) {
      const std::vector<std::u16string> lines = Lines(text.c_str());
      for (size_t k = 0; k < lines.size(); ++k) {
        // Outward lines hang from the outer edge inward; reversed ones
        // stand on it, their first line nearest the edge.
        const double baseline = back ? ring.outer - r->insetBottom - (tm.height - tm.ascent) - double(k) * lineHeight
                                     : ring.outer - r->insetTop - tm.ascent - double(k) * lineHeight;
        // Further lines stop at the inner circle; the first is drawn even
        // when the text is taller than the band.
        if (k > 0 && baseline <= ring.inner) break;
        if (baseline <= 0) break;
        const double whole = f.layoutMode != 0 ? kFull : 0;
        Run run = r->draft ? Measure(DraftAdvances(target, *r, lines[k]), baseline, whole)
                           : Measure(target, lines[k], baseline, whole);
        if (f.layoutMode == 0 && f.arcExtent > 0 && run.span > f.arcExtent) {
          // Too long for its arc: squeezed into it.
          const double s = f.arcExtent / run.span;
          for (double& x : run.centres) x *= s;
          run.span = f.arcExtent;
        }
        DrawLine(target, ring, lines[k], run, FirstEdge(anchor, run.span, f.layoutMode ? 0 : alignment, back),
                 baseline, back);
      }
    };
    drawText(r->text, f.startAngle, reversed, f.alignment);
    // The second text faces the first across the ring, read the other way.
    if (r->secondText && *r->secondText && f.layoutMode != 2)
      drawText(r->secondText, f.startAngle + 18000, !reversed, 1);
    gxSetDCRotateParams(target, &turn);
    objSelectTextEffectDoc(target, d, nullptr, nullptr);
    gxSetTextEffect(target, nullptr);
    gxSetTextAlign(target, 0);
  }
  if (textMade) {
    GXCOSMETICDCEX rec{};
    rec.alpha = alphaText;
    gxEndCosmeticDCEx(target, &rec);
  }
  gxSetDCRotateParams(dc, &turn);
  return 1;
}

const void* objCircTextWrapOutline(DOCUMENTSTR*, const OBJECTSTR*) { return nullptr; }

int32_t objDrawCircText(DOCUMENTSTR* d, VIEWSTR*, OBJECTSTR* o, HDC dc, uint32_t flags) {
  if (!d || !o || !dc) return 0;
  auto* c = static_cast<CIRCTEXTSTR*>(o);
  // A circular text hidden while it is tracked is not drawn.
  if (o->trackingDisplay & kDrawHidden) return 0;
  GXCIRCTEXT record;
  objFillCircTextRecord(d, c, 1, (flags & DF_PRINT) ? 1 : 0, &record);
  if (record.draft && (o->trackingDisplay & OT_FIRST_DRAFT)) {
    // The drag's first draft drawing.
    record.firstDraft = CIRC_FIRST_DRAFT;
    o->trackingDisplay &= ~OT_FIRST_DRAFT;
  }
  const CIRCRING& ring = record.ring;
  if (ring.outer <= 0) return 0;
  const RECT box{ring.cx - ring.outer, ring.cy - ring.outer, ring.cx + ring.outer, ring.cy + ring.outer};
  // A layer only where there is transparency to show.
  auto alpha = [](int32_t value) { return value ? objTransparencyAlpha(value) : 255; };
  gxPaintCircText(dc, &record, &box, alpha(record.fields.transparency[1]), alpha(record.fields.transparency[0]));
  return 0;
}

// ---------------------------------------------------------------------------
// Hit testing, handles and cursors

int32_t gxCircTextObjHit(HDC dc, const GXCIRCTEXT* r, const RECT*, POINT point) {
  if (!r) return 0;
  const CIRCRING& ring = r->ring;
  const double dx = double(point.x) - ring.cx, dy = double(point.y) - ring.cy;
  const double distance = std::sqrt(dx * dx + dy * dy);
  if (distance > ring.outer || distance < ring.inner) return 0;
  if (r->shade.kind) return 1;
  double from = 0, span = kFull;
  if (!TextArc(*r, dc, &from, &span)) return 1;
  // The point's angle, clockwise from the top, within the text's arc.
  const double a = std::atan2(dx, -dy) / kRadiansPerUnit;
  const double into = std::fmod(std::fmod(a - from, kFull) + kFull, kFull);
  return into <= span ? 1 : 0;
}

int32_t objHitCircTextBody(VIEWSTR* view, OBJECTSTR* o, int32_t x, int32_t y) {
  if (!o || o->type != OBJ_CIRCTEXT) return 0;
  auto* c = static_cast<CIRCTEXTSTR*>(o);
  GXCIRCTEXT record;
  objFillCircTextRecord(view ? view->document : nullptr, c, 0, 0, &record);
  const RECT box{record.ring.cx - record.ring.outer, record.ring.cy - record.ring.outer,
                 record.ring.cx + record.ring.outer, record.ring.cy + record.ring.outer};
  return gxCircTextObjHit(view ? view->dc : nullptr, &record, &box, POINT{x, y});
}

namespace {

// The angle of a point seen from the centre, clockwise from the top, in
// hundredths of a degree from the arc's start, 0 to kFull.
double IntoArc(double dx, double dy, double from) {
  const double a = std::atan2(dx, -dy) / kRadiansPerUnit;
  return std::fmod(std::fmod(a - from, kFull) + kFull, kFull);
}

// Whether the closed segment a-b meets the closed rectangle (clipped
// against it, Liang-Barsky).
bool SegmentMeetsRect(double ax, double ay, double bx, double by, const RECT& r) {
  double t0 = 0, t1 = 1;
  const double dx = bx - ax, dy = by - ay;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {ax - r.left, r.right - ax, ay - r.top, r.bottom - ay};
  for (int32_t i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  return true;
}

// Whether the part of the ring between the radii that lies within span
// of from (clockwise from the top) meets the closed rectangle.
bool RingPartMeetsRect(const CIRCRING& ring, double inner, double outer, double from, double span, const RECT& r) {
  const double cx = ring.cx, cy = ring.cy;
  // Distances from the centre to the nearest and farthest points of the
  // rectangle: the whole ring meets it when some distance between lies
  // within the radii.
  const double nx = std::max({double(r.left) - cx, 0.0, cx - r.right});
  const double ny = std::max({double(r.top) - cy, 0.0, cy - r.bottom});
  const double fx = std::max(std::fabs(r.left - cx), std::fabs(r.right - cx));
  const double fy = std::max(std::fabs(r.top - cy), std::fabs(r.bottom - cy));
  if (std::hypot(nx, ny) > outer || std::hypot(fx, fy) < inner) return false;
  if (span >= kFull) return true;
  // A corner of the rectangle within the part.
  const double corners[4][2] = {{double(r.left), double(r.top)}, {double(r.right), double(r.top)},
                                {double(r.right), double(r.bottom)}, {double(r.left), double(r.bottom)}};
  for (const auto& c : corners) {
    const double d = std::hypot(c[0] - cx, c[1] - cy);
    if (d >= inner && d <= outer && IntoArc(c[0] - cx, c[1] - cy, from) <= span) return true;
  }
  // One of the part's two straight ends across the rectangle.
  for (double a : {from, from + span}) {
    const double s = std::sin(a * kRadiansPerUnit), c = -std::cos(a * kRadiansPerUnit);
    if (SegmentMeetsRect(cx + inner * s, cy + inner * c, cx + outer * s, cy + outer * c, r)) return true;
  }
  // One of its two arcs across an edge of the rectangle.
  for (double radius : {inner, outer}) {
    if (radius <= 0) continue;
    for (int32_t e = 0; e < 4; ++e) {
      const double ax = corners[e][0] - cx, ay = corners[e][1] - cy;
      const double dx = corners[(e + 1) % 4][0] - corners[e][0], dy = corners[(e + 1) % 4][1] - corners[e][1];
      const double qa = dx * dx + dy * dy, qb = 2 * (ax * dx + ay * dy), qc = ax * ax + ay * ay - radius * radius;
      const double disc = qb * qb - 4 * qa * qc;
      if (qa == 0 || disc < 0) continue;
      for (double sign : {-1.0, 1.0}) {
        const double t = (-qb + sign * std::sqrt(disc)) / (2 * qa);
        if (t >= 0 && t <= 1 && IntoArc(ax + t * dx, ay + t * dy, from) <= span) return true;
      }
    }
  }
  return false;
}

}  // namespace

int32_t objCircTextRingInRect(VIEWSTR* view, OBJECTSTR* o, const RECT* rect) {
  if (!o || o->type != OBJ_CIRCTEXT || !rect) return 0;
  auto* c = static_cast<CIRCTEXTSTR*>(o);
  RECT r = *rect;
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  CIRCRING ring;
  objCircRing(c, &ring);
  double from = 0, span = kFull;
  if (!(c->state & OS_SELECTED) && !c->shade.kind) {
    // As the body's hit test: only where the text runs.
    DOCUMENTSTR* d = view ? view->document : nullptr;
    GXCIRCTEXT record;
    objFillCircTextRecord(d, c, 0, 0, &record);
    if (d && !TextArc(record, view->dc, &from, &span)) span = kFull;
  }
  return RingPartMeetsRect(ring, ring.inner, ring.outer, from, span, r) ? 1 : 0;
}

int32_t objCircTextHandles(VIEWSTR* view, const CIRCTEXTSTR* c, CIRCHANDLESTR* handles, HDC dc) {
  if (!c || !handles) return 0;
  if (!dc && view) dc = view->dc;
  const int32_t b = dc ? std::abs(gxDdxToLdx(dc, kHandlePx)) : objViewPixels(view, kHandlePx, 0);
  const int32_t h = dc ? std::abs(gxDdyToLdy(dc, kHandlePx)) : objViewPixels(view, kHandlePx, 1);
  const int32_t icon = dc ? std::abs(gxDdxToLdx(dc, kRotateIconPx)) : objViewPixels(view, kRotateIconPx, 0);
  CIRCFIELDS f;
  objGetCircFields(c, &f);
  CIRCRING ring;
  objCircRing(c, &ring);
  const int32_t cx = ring.cx, cy = ring.cy;
  const double outer = ring.outer, inner = f.inside / 2.0;
  const int32_t e = f.arcExtent ? f.arcExtent : kFull;
  const bool backed = c->line.kind != 0 || c->shade.kind != 0;
  const int32_t g = (f.arcExtent == 0 || f.layoutMode != 0 || (!(f.flags & CIRC_BAND) && backed)) ? kFull : e;
  // The handles stand round the text as it is drawn: a stored alignment
  // other than 0 and 1 ends the text at the start angle.
  const int32_t alignment = objGetOwnAlignment(c);
  int32_t d = f.startAngle;
  if (alignment == 0) d = Wrap(int64_t{d} + e / 2);
  else if (alignment == 2) d = Wrap(int64_t{d} - e / 2);
  if (f.layoutMode == 0 && (f.flags & CIRC_REVERSED)) {
    if (alignment == 0) d = Wrap(int64_t{d} + kFull - e);
    else if (alignment == 2) d = Wrap(int64_t{d} - (kFull - e));
  }
  int32_t n = 0;
  // A square at the point on the circle at angle a: its corners as they
  // stand at the top of the circle (x0..x1 across, y0..y1 relative to the
  // point), turned by the angle about the point.
  auto add = [&](int32_t kind, double radius, int32_t a, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                 int32_t turnBy) {
    if (n >= CIRC_MAX_HANDLES) return;
    CIRCHANDLESTR& s = handles[n++];
    s.kind = kind;
    s.anchor = OnCircle(cx, cy, radius, a);
    const POINT p = s.anchor;
    s.points[0] = POINT{p.x + x0, p.y + y0};
    s.points[1] = POINT{p.x + x1, p.y + y0};
    s.points[2] = POINT{p.x + x1, p.y + y1};
    s.points[3] = POINT{p.x + x0, p.y + y1};
    s.points[4] = s.points[0];
    objRotatePoints(p, s.points, 5, turnBy);
  };
  auto outerAt = [&](int32_t a) { add(3, outer, a, -b / 2, -h, b - b / 2, 0, a); };
  auto innerAt = [&](int32_t a) { add(7, inner, a, -b / 2, 0, b - b / 2, h, a); };
  outerAt(d);
  if (g > 20000) outerAt(Wrap(int64_t{d} + 9000)), outerAt(Wrap(int64_t{d} - 9000));
  if (f.layoutMode != 0 || (g == kFull && e < 31500)) outerAt(Wrap(int64_t{d} + 18000));
  innerAt(d);
  if (g > 20000) innerAt(Wrap(int64_t{d} + 9000)), innerAt(Wrap(int64_t{d} - 9000));
  if (f.layoutMode != 0 || (g == kFull && e < 27000)) innerAt(Wrap(int64_t{d} + 18000));
  if (f.layoutMode == 0) {
    const double middle = (2.0 * ring.outer + f.inside) / 4.0;
    const int32_t start = Wrap(int64_t{d} - e / 2), end = Wrap(int64_t{d} + e / 2);
    add(9, middle, start, 0, -h / 2, b, h - h / 2, start);
    add(5, middle, end, -b, -h / 2, 0, h - h / 2, end);
  }
  const int32_t spread = g <= 18000 ? g / 4 : 4500;
  auto rotateAt = [&](int32_t a) { add(21, outer, a, -icon / 2, -icon / 2, icon - icon / 2, icon - icon / 2, 0); };
  rotateAt(Wrap(int64_t{d} + spread));
  rotateAt(Wrap(int64_t{d} - spread));
  if (g > 29000) rotateAt(Wrap(int64_t{d} + 13500)), rotateAt(Wrap(int64_t{d} - 13500));
  return n;
}

namespace {

// Crossing-number test of a closed polygon; points on the edge count.
bool InPolygon(const POINT* p, int32_t n, int32_t x, int32_t y) {
  bool inside = false;
  for (int32_t i = 0, j = n - 1; i < n; j = i++) {
    const int64_t xi = p[i].x, yi = p[i].y, xj = p[j].x, yj = p[j].y;
    // On the edge.
    const int64_t cross = (xj - xi) * (int64_t{y} - yi) - (yj - yi) * (int64_t{x} - xi);
    if (cross == 0 && x >= std::min(xi, xj) && x <= std::max(xi, xj) && y >= std::min(yi, yj) &&
        y <= std::max(yi, yj))
      return true;
    if ((yi > y) != (yj > y)) {
      const double at = double(xj - xi) * double(y - yi) / double(yj - yi) + double(xi);
      if (x < at) inside = !inside;
    }
  }
  return inside;
}

}  // namespace

int32_t objHitCircTextHandles(DOCUMENTSTR*, VIEWSTR* view, OBJECTSTR* o, int32_t x, int32_t y) {
  if (!o || o->type != OBJ_CIRCTEXT) return 0;
  auto* c = static_cast<CIRCTEXTSTR*>(o);
  if (c->state & OS_SELECTED) {
    CIRCHANDLESTR handles[CIRC_MAX_HANDLES];
    const int32_t n = objCircTextHandles(view, c, handles, nullptr);
    for (int32_t i = 0; i < n; ++i)
      if (InPolygon(handles[i].points, 4, x, y)) return handles[i].kind;
  }
  return objHitCircTextBody(view, o, x, y);
}

void objDrawCircTextMarks(VIEWSTR* view, OBJECTSTR* o, HDC dc, int32_t show) {
  if (!o || o->type != OBJ_CIRCTEXT || !dc) return;
  auto* c = static_cast<CIRCTEXTSTR*>(o);
  CIRCRING ring;
  objCircRing(c, &ring);
  if (!show) {
    if (!view || !view->window) return;
    POINT box[2] = {{ring.cx - ring.outer, ring.cy - ring.outer}, {ring.cx + ring.outer, ring.cy + ring.outer}};
    gxLPtoDP(dc, box, 2);
    const RECT r{std::min(box[0].x, box[1].x) - 10, std::min(box[0].y, box[1].y) - 10,
                 std::max(box[0].x, box[1].x) + 10, std::max(box[0].y, box[1].y) + 10};
    InvalidateRect(view->window, &r, 1);
    return;
  }
  CIRCFIELDS f;
  objGetCircFields(c, &f);
  const int32_t e = f.arcExtent ? f.arcExtent : kFull;
  const bool backed = c->line.kind != 0 || c->shade.kind != 0;
  const bool ringShown = f.layoutMode != 0 || (!(f.flags & CIRC_BAND) && backed);
  // Drawn again to take them away: the handles as they were drawn.
  const bool handles = show == 2 ? o->marksShown == 2 : !view || view->selectedCount <= 1;
  if (show == 1) o->marksShown = handles ? 2 : 1;
  gxSaveDC(dc);
  const int32_t mode = gxSetWriteMode(dc, 3);
  HPEN oldPen = gxSelectPen(dc, gxGetStockPen(21));
  HBRUSH oldBrush = gxSelectBrush(dc, gxGetStockBrush(18));
  // Closed outlines as one shape each, so that every pixel is inverted
  // once.
  auto outline = [dc](const std::vector<POINT>& pts) { gxPolygon(dc, pts.data(), static_cast<int32_t>(pts.size())); };
  auto circle = [&](int32_t radius) {
    std::vector<POINT> pts;
    for (int32_t i = 0; i < kRingPoints; ++i) pts.push_back(OnCircle(ring.cx, ring.cy, radius, double(kFull) * i / kRingPoints));
    outline(pts);
  };
  if (ringShown) {
    circle(ring.outer);
    if (ring.inner > 0) circle(ring.inner);
    if (f.layoutMode == 0) {
      const int32_t k = f.alignment == 0 ? 0 : f.alignment == 1 ? e / 2 : e;
      const int32_t a = Wrap(int64_t{f.startAngle} - k);
      auto radial = [&](int32_t angle) {
        const POINT line[2] = {OnCircle(ring.cx, ring.cy, ring.outer, angle), OnCircle(ring.cx, ring.cy, ring.inner, angle)};
        gxMoveTo(dc, line[0].x, line[0].y, nullptr);
        gxLineTo(dc, line[1].x, line[1].y);
      };
      radial(a);
      if (f.arcExtent) radial(Wrap(int64_t{a} + e));
    }
  } else {
    // The band of the text's arc, from its start s over the extent.
    int32_t back = 0;
    if (f.alignment == 0) back = (f.flags & CIRC_REVERSED) ? e - kFull : 0;
    else if (f.alignment == 1) back = e / 2;
    else back = (f.flags & CIRC_REVERSED) ? 0 : e;
    const int32_t s = Wrap(int64_t{f.startAngle} - back);
    // Up to 64 points of the outer arc, the inner arc back in the rest of
    // 128, closed on the first point.
    constexpr int32_t kBandPoints = 128, kOuterPoints = 64;
    std::vector<POINT> band(kBandPoints);
    int32_t n = gxGetArcPoly(band.data(), kOuterPoints, ring.cx, ring.cy, ring.outer, s, e);
    n += gxGetArcPoly(band.data() + n, kBandPoints - n - 1, ring.cx, ring.cy, ring.inner, s + e, -e);
    band[static_cast<size_t>(n++)] = band[0];
    band.resize(static_cast<size_t>(n));
    outline(band);
  }
  if (handles) {
    CIRCHANDLESTR h[CIRC_MAX_HANDLES];
    const int32_t n = objCircTextHandles(view, c, h, dc);
    for (int32_t i = 0; i < n; ++i) {
      // The rotation handles as rings (this build has no icon for them),
      // the others as filled squares.
      if (h[i].kind == 21) {
        const int32_t l = std::min(h[i].points[0].x, h[i].points[2].x), t = std::min(h[i].points[0].y, h[i].points[2].y);
        const int32_t r = std::max(h[i].points[0].x, h[i].points[2].x), b = std::max(h[i].points[0].y, h[i].points[2].y);
        gxEllipse(dc, l, t, r, b);
      } else {
        HBRUSH filled = gxSelectBrush(dc, gxGetStockBrush(4));
        gxPolygon(dc, h[i].points, 4);
        gxSelectBrush(dc, filled);
      }
    }
  }
  gxSelectBrush(dc, oldBrush);
  gxSelectPen(dc, oldPen);
  gxSetWriteMode(dc, mode);
  gxRestoreDC(dc, -1);
}

int32_t objCircTextCursor(VIEWSTR* view, OBJECTSTR* o, int32_t kind, int32_t x, int32_t y) {
  uint32_t cursor = 0, status = kStatusSelect;
  if (kind == 1) {
    cursor = kCursorMove;
    status = kStatusMove;
  } else if (kind == 3 || kind == 5 || kind == 7 || kind == 9) {
    // The pointer's 45-degree sector about the centre (0 up), turned by
    // one for the rings' and arc ends' own directions.
    const double cx = o ? o->x + o->width / 2.0 : x, cy = o ? o->y + o->height / 2.0 : y;
    const int32_t k = static_cast<int32_t>(std::floor(std::atan2(double(x) - cx, cy - y) * 4 / kPi + 0.5));
    const int32_t step = (((kind == 3 || kind == 7) ? k + 1 : k - 1) % 8 + 8) % 8;
    static const uint32_t kBySector[4] = {kCursorFalling, kCursorVertical, kCursorRising, kCursorHorizontal};
    cursor = kBySector[step % 4];
    status = kStatusSize;
  } else if (kind == 21 || kind == 22) {
    cursor = kCursorRotate;
    status = kStatusRotate;
  }
  if (cursor) {
    gxSetCursor(gxLoadCursor(gxGetAppRes(), cursor));
  } else {
    int32_t tool = view ? view->toolMode : 5;
    if (tool == 1) tool = 5;  // the text tool shows the select tool's arrow over objects
    gxSetCursor(winToolCursor(tool));
  }
  winSetStatusText(status);
  return kind;
}

// ---------------------------------------------------------------------------
// Character formats

int32_t objApplyCharChangeToCircText(VIEWSTR* view, OBJECTSTR* o, const CHARFMTSTR* change) {
  if (!view || !view->document || !o || o->type != OBJ_CIRCTEXT || !change) return 0;
  DOCUMENTSTR* d = view->document;
  auto* c = static_cast<CIRCTEXTSTR*>(o);
  // Never underline, strike-out or raised and lowered text on a ring.
  CHARFMTSTR copy = *change;
  copy.mixed |= CFM_UNDERLINE | CFM_STRIKE;
  copy.superSize = 255;
  copy.offset = 127;
  const int32_t index = dlgApplyCharChange(d, &copy, c->charFormat);
  if (index < 0) return 0;
  c->charFormat = static_cast<uint16_t>(index);
  if (change->color != 255) {
    const CHARFMTSTR* f = FormatOf(d, c);
    c->attrs.shade1 = SHADESTR{c->attrs.shade1.reserved, 1, 100, 0, f ? f->color : change->color, 7};
  }
  viewInvalidateObject(view, o);
  return 1;
}

int32_t objGetCircTextCharFormat(DOCUMENTSTR* d, OBJECTSTR* o, CHARFMTSTR* out, int32_t asSummary) {
  if (!o || o->type != OBJ_CIRCTEXT || !out) return 0;
  const CHARFMTSTR* f = FormatOf(d, static_cast<CIRCTEXTSTR*>(o));
  if (!f) return 0;
  if (asSummary) txtMergeCharFormat(f, out);
  else *out = *f;
  return 1;
}

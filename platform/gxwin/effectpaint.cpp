// Painting of text effects: the text is laid out once at a reference
// height along the bend of its envelope, the outline of the laid-out
// glyph cells is fitted into the box, and each character is drawn on its
// own, turned and sized where the bend puts it.
#include "gxwin/effects.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "gxmemman/arith.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int32_t kReferenceHeight = 1000;  // logical units of the layout pass
constexpr int32_t kAlignBaseline = 24;

// What the envelope asks for.
struct Shape {
  bool any = false;  // an entry of a kind other than 0
  uint8_t bend = GX_BEND_FLAT;
  double amount = 0;
  int32_t alignment = 1;
  int32_t spacing = 0;  // design units
  int32_t size = 0;     // design units, 0: fit
};

Shape ShapeOf(const GXENVELOPE* entries, int32_t count) {
  Shape s;
  bool aligned = false;
  for (int32_t i = 0; i < count; ++i) {
    const GXENVELOPE& e = entries[i];
    const uint8_t kind = gxEnvKind(e);
    if (kind == 0) continue;
    s.any = true;
    if (!aligned) {
      s.alignment = std::min(gxEnvFlags(e) & 7, 2);
      aligned = true;
    }
    switch (kind) {
      case GX_ENV_BEND:
        s.bend = gxEnvBend(e);
        // The entry's value adds to the bend its file gives.
        s.amount = double(gxEnvAmount(e)) + std::clamp(gxEnvValue(e), -3600, 3600);
        break;
      case GX_ENV_SPACING:
        s.spacing = std::clamp(gxEnvValue(e), -2000, 20000);
        break;
      case GX_ENV_SIZE:
      case GX_ENV_SIZE2:
        if (s.size == 0) s.size = std::clamp(gxEnvValue(e), 0, 65535);
        break;
      default:
        break;
    }
  }
  return s;
}

// One character placed by the layout pass: the middle of its baseline,
// its turn (radians, clockwise on the device) and its height scale.
struct Glyph {
  GXCHAR code;
  double advance;  // at the reference height
  double x = 0, y = 0;
  double turn = 0;
  double scale = 1;
};

// Places the characters along the bend; the advances are those at the
// reference height, the spacing in the same units.
void Lay(std::vector<Glyph>& glyphs, const Shape& s, double spacing) {
  double length = 0;
  for (size_t i = 0; i < glyphs.size(); ++i) length += glyphs[i].advance + (i ? spacing : 0);
  if (length <= 0) length = 1;
  const double degrees = std::clamp(s.amount, -359.0, 359.0);
  double at = 0;
  for (size_t i = 0; i < glyphs.size(); ++i) {
    Glyph& g = glyphs[i];
    if (i) at += spacing;
    const double mid = at + g.advance / 2 - length / 2;  // from the middle of the line
    at += g.advance;
    switch (s.bend) {
      case GX_BEND_ARCH:
      case GX_BEND_VALLEY:
      case GX_BEND_CIRCLE:
      case GX_BEND_BUTTON: {
        const double arc = std::max(1.0, std::fabs(degrees)) * kPi / 180;
        const double radius = length / arc;
        const double phi = mid / radius;
        const double up = s.bend == GX_BEND_VALLEY ? -1 : 1;
        g.x = radius * std::sin(phi);
        g.y = up * radius * (1 - std::cos(phi));
        g.turn = up * phi;
        break;
      }
      case GX_BEND_ANGLED: {
        const double a = -degrees * kPi / 180;
        g.x = mid * std::cos(a);
        g.y = mid * std::sin(a);
        g.turn = a;
        break;
      }
      case GX_BEND_PERSPECTIVE:
        g.x = mid;
        g.scale = std::clamp(1 - degrees / 100 * (mid / length + 0.5), 0.05, 4.0);
        break;
      case GX_BEND_WAVE: {
        const double height = kReferenceHeight * degrees / 100;
        const double w = 2 * kPi / length;
        g.x = mid;
        g.y = -height / 2 * std::sin(w * (mid + length / 2));
        g.turn = std::atan(-height / 2 * w * std::cos(w * (mid + length / 2)));
        break;
      }
      default:
        g.x = mid;
        break;
    }
  }
  if (s.bend == GX_BEND_PERSPECTIVE) {
    // Advances shrink with the characters: the line is laid again.
    double total = 0;
    for (size_t i = 0; i < glyphs.size(); ++i) total += (glyphs[i].advance + (i ? spacing : 0)) * glyphs[i].scale;
    double x = -total / 2;
    for (size_t i = 0; i < glyphs.size(); ++i) {
      if (i) x += spacing * glyphs[i].scale;
      glyphs[i].x = x + glyphs[i].advance * glyphs[i].scale / 2;
      x += glyphs[i].advance * glyphs[i].scale;
    }
  }
}

struct Bounds {
  double left = 1e300, top = 1e300, right = -1e300, bottom = -1e300;
  void Add(double x, double y) {
    left = std::min(left, x);
    right = std::max(right, x);
    top = std::min(top, y);
    bottom = std::max(bottom, y);
  }
};

// The cells of the laid-out characters: from the baseline up by the
// ascent, down by the descent, turned with the character.
Bounds CellBounds(const std::vector<Glyph>& glyphs, double ascent, double descent) {
  Bounds b;
  for (const Glyph& g : glyphs) {
    const double c = std::cos(g.turn), sn = std::sin(g.turn);
    const double half = g.advance * g.scale / 2;
    const double corners[4][2] = {{-half, -ascent * g.scale}, {half, -ascent * g.scale}, {half, descent * g.scale},
                                  {-half, descent * g.scale}};
    for (const auto& p : corners) b.Add(g.x + p[0] * c - p[1] * sn, g.y + p[0] * sn + p[1] * c);
  }
  return b;
}

// Turns the context by angle about (x, y) on top of the turn it already
// has, and returns the logical shift to add to the window origin so that
// the point shows where the outer turn puts it.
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
  const double c = std::cos(outer * kPi / 18000), sn = std::sin(outer * kPi / 18000);
  const double dx = double(at.x) - old.originX, dy = double(at.y) - old.originY;
  const int32_t mx = static_cast<int32_t>(std::lround(std::clamp(old.originX + dx * c - dy * sn, -1e9, 1e9)));
  const int32_t my = static_cast<int32_t>(std::lround(std::clamp(old.originY + dx * sn + dy * c, -1e9, 1e9)));
  gxOffsetRotateOrg(dc, gxDdxToLdx(dc, mx - old.originX), gxDdyToLdy(dc, my - old.originY));
  gxRotateDCEx(dc, inner, nullptr);
  return POINT{gxDdxToLdx(dc, mx - at.x), gxDdyToLdy(dc, my - at.y)};
}

HFONT MakeFont(HDC dc, const GXEFFECT* e, int32_t height) {
  GXFONTSPEC spec{};
  spec.height = static_cast<uint16_t>(std::clamp(height, 1, 65535));
  spec.style = static_cast<uint16_t>(e->style & (GX_FS_WEIGHT | GX_FS_ITALIC | GX_FS_KIND));
  spec.kind = static_cast<uint8_t>(e->charSet == 2 ? GX_CS_SYMBOL : GX_CS_TEXT);
  for (int i = 0; i < GX_FACE_UNITS - 1 && e->font[i]; ++i) spec.face[i] = e->font[i];
  return gxCreateFont(dc, &spec);
}

// Opens a transparency layer over the box when the alpha is not opaque.
struct Layer {
  HDC dc;
  BOOL made = FALSE;
  uint32_t alpha;
  Layer(HDC d, const RECT& box, int32_t a) : dc(d), alpha(static_cast<uint32_t>(std::clamp(a, 0, 255))) {
    if (alpha < 255) dc = gxBeginCosmeticDC(d, &box, 3, &made);
  }
  ~Layer() {
    if (made) {
      GXCOSMETICDCEX record{};
      record.alpha = alpha;
      gxEndCosmeticDCEx(dc, &record);
    }
  }
};


// The characters of the record laid along its envelope and fitted into a
// box of width x height logical units of dc whose top-left corner is
// (x, y): each glyph's baseline middle lands at (ox + g.x * k, oy + g.y *
// k), its size at the reference height times k times its scale.
struct Laid {
  std::vector<Glyph> glyphs;
  double ascent = 0, descent = 0;
  double k = 0, ox = 0, oy = 0;
};

// false when the record cannot be drawn at all (no font, no envelope, an
// empty box); an empty text or a fit to nothing leaves no glyphs or k = 0.
bool LayEffect(HDC dc, const GXEFFECT* e, int32_t x, int32_t y, int32_t width, int32_t height, Laid* out) {
  if (!dc || !e || width <= 0 || height <= 0 || !e->font || !e->envelope || e->envelopeCount <= 0 ||
      e->envelopeCount > GX_EFFECT_MAX_ENVELOPE)
    return false;
  const Shape shape = ShapeOf(e->envelope, e->envelopeCount);
  // An envelope none of whose entries bends, spaces or sizes lays the
  // text straight, fitted to the box.
  HFONT reference = MakeFont(dc, e, kReferenceHeight);
  if (!reference) return false;
  HFONT oldFont = gxSelectFont(dc, reference);
  GXTEXTMETRIC tm{};
  gxGetTextMetric(dc, &tm);
  // Line breaks are laid as blanks: an effect is one line.
  std::vector<Glyph>& glyphs = out->glyphs;
  glyphs.clear();
  for (const GXCHAR* p = e->text; p && *p && glyphs.size() < 4096; ++p) {
    const GXCHAR code = (*p == u'\r' || *p == u'\n' || *p == u'\t') ? u' ' : *p;
    const int32_t w = gxGetCharWidth(dc, reference, code);
    glyphs.push_back(Glyph{code, double(std::max(0, w))});
  }
  gxSelectFont(dc, oldFont);
  gxDeleteFont(reference);
  out->k = 0;
  if (glyphs.empty()) return true;

  out->ascent = tm.ascent ? tm.ascent : kReferenceHeight * 0.8;
  out->descent = tm.descent;
  // The spacing is in design units: in the layout pass it is scaled with
  // the characters once their size is known, so it is laid at the size
  // asked for or, when fitting, at the box's height.
  const double sizeGuess = shape.size > 0 ? shape.size : height;
  Lay(glyphs, shape, shape.spacing * kReferenceHeight / std::max(1.0, sizeGuess));
  const Bounds b = CellBounds(glyphs, out->ascent, out->descent);
  const double bw = std::max(1.0, b.right - b.left), bh = std::max(1.0, b.bottom - b.top);
  double k = std::min(width / bw, height / bh);
  if (shape.size > 0) k = std::min(k, double(shape.size) / kReferenceHeight);
  if (!(k > 0)) return true;
  // Aligned within the box across, centred down.
  const double used = bw * k;
  const double left = shape.alignment == 0 ? x : shape.alignment == 2 ? x + width - used : x + (width - used) / 2;
  out->k = k;
  out->ox = left - b.left * k;
  out->oy = y + (height - bh * k) / 2 - b.top * k;
  return true;
}

}  // namespace

int32_t gxPaintEffect(HDC dc, int32_t x, int32_t y, int32_t width, int32_t height, GXEFFECT* e) {
  Laid laid;
  if (!LayEffect(dc, e, x, y, width, height, &laid)) return 0;
  e->result = 0;
  const RECT box{x, y, x + width, y + height};
  if (e->backFill) {
    Layer back(dc, box, e->backAlpha ? e->backAlpha : 255);
    gxFillRect(back.dc, &box, e->backFill);
  }
  const std::vector<Glyph>& glyphs = laid.glyphs;
  if (glyphs.empty() || !(laid.k > 0)) return 1;
  const double k = laid.k, ox = laid.ox, oy = laid.oy;

  Layer text(dc, box, e->textAlphaOn ? e->textAlpha : 255);
  HDC target = text.dc;
  GXTEXTEFFECT fx{};
  // The glyphs take the fill brush's own colours: an effect has no runs
  // whose colour the fill could follow.
  fx.flags = e->textFill ? 1u | GX_TFX_BRUSH_COLOURS : 0u;
  fx.fill = e->textFill;
  fx.outline = e->outline;
  fx.shadow = e->shadowFill;
  fx.shadowDx = e->shadowDx;
  fx.shadowDy = e->shadowDy;
  fx.left = box.left;
  fx.top = box.top;
  fx.right = box.right;
  fx.bottom = box.bottom;
  fx.shadowValue = e->shadowValue;
  fx.shadowOpacity = e->shadowOpacity;
  const bool plain = !e->textFill && !e->outline && !e->shadowFill;
  if (!plain) gxSetTextEffect(target, &fx);
  gxSetTextColor(target, 0);
  const int32_t oldAlign = gxSetTextAlign(target, kAlignBaseline);
  GXROTATEPARAMS outer{};
  gxGetDCRotateParams(target, &outer);
  int32_t drawn = 0;
  std::vector<POINT> baseline;
  for (const Glyph& g : glyphs) {
    const int32_t px = static_cast<int32_t>(std::lround(std::clamp(ox + g.x * k, -1e9, 1e9)));
    const int32_t py = static_cast<int32_t>(std::lround(std::clamp(oy + g.y * k, -1e9, 1e9)));
    baseline.push_back(POINT{px, py});
    const int32_t size = static_cast<int32_t>(std::lround(kReferenceHeight * k * g.scale));
    if (size < 1 || g.code == u' ') continue;
    HFONT font = MakeFont(target, e, size);
    if (!font) continue;
    HFONT previous = gxSelectFont(target, font);
    const int32_t turn = static_cast<int32_t>(std::lround(g.turn * 18000 / kPi)) % 36000;
    const POINT shift = TurnAbout(target, turn, px, py);
    POINT org{};
    gxOffsetWindowOrg(target, -shift.x, -shift.y, &org);
    const int32_t advance = std::max(0, gxGetCharWidth(target, font, g.code));
    if (gxExtTextOut(target, px - advance / 2, py, 0, nullptr, &g.code, 1, nullptr)) ++drawn;
    gxSetWindowOrg(target, org.x, org.y, nullptr);
    gxSetDCRotateParams(target, &outer);
    gxSelectFont(target, previous);
    gxDeleteFont(font);
  }
  if (!plain) gxSetTextEffect(target, nullptr);
  gxSetTextAlign(target, oldAlign);
  if (e->line && baseline.size() > 1) {
    HPEN old = gxSelectPen(target, e->line);
    gxMoveTo(target, baseline[0].x, baseline[0].y, nullptr);
    for (size_t i = 1; i < baseline.size(); ++i) gxLineTo(target, baseline[i].x, baseline[i].y);
    gxSelectPen(target, old);
  }
  e->result = drawn;
  return 1;
}

int32_t gxGetEffectBounds(HDC dc, int32_t width, int32_t height, const GXEFFECT* e, POINT* points, int32_t maxPoints,
                          int32_t* counts, int32_t maxPolygons, POINT* shadow) {
  if (shadow) *shadow = POINT{0, 0};
  Laid laid;
  if (!LayEffect(dc, e, 0, 0, width, height, &laid) || laid.glyphs.empty() || !(laid.k > 0)) return 0;
  if (shadow && e->shadowFill) *shadow = POINT{e->shadowDx, e->shadowDy};
  const double k = laid.k;
  int32_t polygons = 0;
  for (const Glyph& g : laid.glyphs) {
    if (g.code == u' ' || kReferenceHeight * k * g.scale < 0.5) continue;
    // The character's cell as the painter turns it about the middle of its
    // baseline.
    const double c = std::cos(g.turn), sn = std::sin(g.turn);
    const double half = g.advance * g.scale / 2;
    const double up = laid.ascent * g.scale, down = laid.descent * g.scale;
    const double corners[4][2] = {{-half, -up}, {half, -up}, {half, down}, {-half, down}};
    if (counts && polygons < maxPolygons) counts[polygons] = 4;
    for (int32_t i = 0; i < 4; ++i) {
      const double px = laid.ox + (g.x + corners[i][0] * c - corners[i][1] * sn) * k;
      const double py = laid.oy + (g.y + corners[i][0] * sn + corners[i][1] * c) * k;
      const int64_t at = int64_t{polygons} * 4 + i;
      if (points && at < maxPoints)
        points[at] = POINT{static_cast<int32_t>(std::lround(std::clamp(px, -1e9, 1e9))),
                           static_cast<int32_t>(std::lround(std::clamp(py, -1e9, 1e9)))};
    }
    ++polygons;
  }
  return polygons;
}

namespace {

// Twice the signed area of the triangle a, b, p: which side of a->b p lies on.
int64_t Side(POINT a, POINT b, POINT p) {
  return (int64_t{b.x} - a.x) * (int64_t{p.y} - a.y) - (int64_t{b.y} - a.y) * (int64_t{p.x} - a.x);
}

bool OnSegment(POINT a, POINT b, POINT p) {
  return Side(a, b, p) == 0 && std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
         p.y <= std::max(a.y, b.y);
}

// Closed segments a-b and c-d meet.
bool SegmentsMeet(POINT a, POINT b, POINT c, POINT d) {
  const int64_t d1 = Side(c, d, a), d2 = Side(c, d, b), d3 = Side(a, b, c), d4 = Side(a, b, d);
  if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
  return OnSegment(c, d, a) || OnSegment(c, d, b) || OnSegment(a, b, c) || OnSegment(a, b, d);
}

// The point inside one closed polygon (even-odd) or on its outline.
bool InPolygon(const POINT* p, int32_t n, POINT q) {
  bool inside = false;
  for (int32_t i = 0, j = n - 1; i < n; j = i++) {
    if (OnSegment(p[j], p[i], q)) return true;
    if ((p[i].y > q.y) != (p[j].y > q.y)) {
      // Where the edge crosses the point's row, compared without division.
      const int64_t lhs = (int64_t{q.x} - p[i].x) * (int64_t{p[j].y} - p[i].y);
      const int64_t rhs = (int64_t{p[j].x} - p[i].x) * (int64_t{q.y} - p[i].y);
      if ((p[j].y > p[i].y) ? lhs < rhs : lhs > rhs) inside = !inside;
    }
  }
  return inside;
}

}  // namespace

int32_t gxPointInPolyPolygon(const POINT* points, const int32_t* counts, int32_t polygons, int32_t x, int32_t y) {
  if (!points || !counts || polygons <= 0) return 0;
  const POINT q{x, y};
  int64_t at = 0;
  for (int32_t i = 0; i < polygons; ++i) {
    const int32_t n = counts[i];
    if (n <= 0) continue;
    if (n >= 2 ? InPolygon(points + at, n, q) : (points[at].x == x && points[at].y == y)) return 1;
    at += n;
  }
  return 0;
}

int32_t gxPolyPolygonInRect(const POINT* points, const int32_t* counts, int32_t polygons, const RECT* rect) {
  if (!points || !counts || !rect || polygons <= 0) return 0;
  const RECT r{std::min(rect->left, rect->right), std::min(rect->top, rect->bottom), std::max(rect->left, rect->right),
               std::max(rect->top, rect->bottom)};
  const POINT corners[4] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
  int64_t at = 0;
  for (int32_t i = 0; i < polygons; ++i) {
    const int32_t n = counts[i];
    if (n <= 0) continue;
    const POINT* p = points + at;
    at += n;
    // A corner of the polygon in the rectangle, a corner of the rectangle
    // in the polygon, or two outlines crossing.
    for (int32_t j = 0; j < n; ++j)
      if (p[j].x >= r.left && p[j].x <= r.right && p[j].y >= r.top && p[j].y <= r.bottom) return 1;
    if (n < 2) continue;
    for (const POINT& c : corners)
      if (InPolygon(p, n, c)) return 1;
    for (int32_t j = 0, k = n - 1; j < n; k = j++)
      for (int32_t e = 0; e < 4; ++e)
        if (SegmentsMeet(p[k], p[j], corners[e], corners[(e + 1) % 4])) return 1;
  }
  return 0;
}

namespace {
// The four corners of a rectangle turned about its top-left corner.
void TurnedCorners(const RECT* rect, uint32_t angle, POINT* out) {
  const int32_t left = std::min(rect->left, rect->right), top = std::min(rect->top, rect->bottom);
  const RECT local{0, 0, std::max(rect->left, rect->right) - left, std::max(rect->top, rect->bottom) - top};
  gxComputeRotRectPoints(&local, out, angle % 36000);
  for (int32_t i = 0; i < 4; ++i) {
    out[i].x += left;
    out[i].y += top;
  }
}
// Whether the projections of the two quadrilaterals on the normal of edge
// (a, b) leave a gap or only touch.
bool Separates(const POINT& a, const POINT& b, const POINT* p, const POINT* q) {
  const int64_t nx = -(int64_t{b.y} - a.y), ny = int64_t{b.x} - a.x;
  int64_t pMin = INT64_MAX, pMax = INT64_MIN, qMin = INT64_MAX, qMax = INT64_MIN;
  for (int32_t i = 0; i < 4; ++i) {
    const int64_t u = nx * p[i].x + ny * p[i].y, v = nx * q[i].x + ny * q[i].y;
    pMin = std::min(pMin, u), pMax = std::max(pMax, u);
    qMin = std::min(qMin, v), qMax = std::max(qMax, v);
  }
  return pMax <= qMin || qMax <= pMin;
}
}  // namespace

int32_t gxRectRectIntersect(const RECT* first, uint32_t firstAngle, const RECT* second, uint32_t secondAngle) {
  if (!first || !second) return 0;
  POINT p[4], q[4];
  TurnedCorners(first, firstAngle, p);
  TurnedCorners(second, secondAngle, q);
  // Two convex outlines are apart exactly when an edge normal of one of
  // them separates their projections.
  for (int32_t i = 0; i < 4; ++i) {
    if (Separates(p[i], p[(i + 1) % 4], p, q)) return 0;
    if (Separates(q[i], q[(i + 1) % 4], p, q)) return 0;
  }
  return 1;
}

// Border lines, boxes and shading: single and double lines drawn inside
// the rectangle they belong to, at least one device pixel thick, with the
// strokes of double lines mitred where the sides of a box meet.
#include <algorithm>
#include <cstdlib>

#include "canvas/paint.h"

namespace {

// Paints borders as filled rectangles. objDrawBox fills the shade, then sends each drawn side to
// the horizontal or vertical routine. That routine asks objBorderJoins how far its two strokes
// must be shortened or lengthened at the corners, snaps its position to a device pixel and fills
// one band per stroke. The order of the neighbouring sides and the flag bits have to match between
// caller and joins, or the corners of double lines no longer meet.
bool Drawn(const BORDERLINESTR* l) { return l && (l->kind == 1 || l->kind == 2); }
bool Double(const BORDERLINESTR* l) { return l && l->kind == 2; }

// Snaps a logical coordinate to the device pixel it maps to.
int32_t SnapY(HDC dc, int32_t y) {
  // The trip to device units and back rounds to a whole pixel, so strokes placed from the result
  // keep even gaps.
  POINT p{0, y};
  gxLPtoDP(dc, &p, 1);
  gxDPtoLP(dc, &p, 1);
  return p.y;
}
int32_t SnapX(HDC dc, int32_t x) {
  POINT p{x, 0};
  gxLPtoDP(dc, &p, 1);
  gxDPtoLP(dc, &p, 1);
  return p.x;
}

void FillBand(HDC dc, int32_t l, int32_t t, int32_t r, int32_t b, HBRUSH brush) {
  // Corner offsets can use up a short line entirely; such an empty or reversed band is dropped
  // here.
  if (r <= l || b <= t) return;
  RECT rc{l, t, r, b};
  gxFillRect(dc, &rc, brush);
}

}  // namespace

void objFillSpecRect(DOCUMENTSTR* document, HDC dc, const RECT* rect, const SHADESTR* fill,
                     int32_t patternSet, int32_t print) {
  if (!rect || !fill) return;
  HBRUSH brush = objGetFillBrush(document, fill, patternSet, print);
  if (brush) gxFillRect(dc, rect, brush);
}

// The nominal width in logical units. Drawn strokes can come out thicker, because objMin1Px raises
// each to at least a pixel.
int32_t objBorderWidth(const BORDERLINESTR* line) {
  if (!line) return 0;
  if (line->kind == 1) return line->width[0];
  if (line->kind == 2) return line->width[0] + line->width[1] + line->width[2];
  return 0;
}

// vertical names the direction of the line, so its thickness is measured across, in x. If a pixel
// is 15 units, a width of 4 rounds to 0 pixels, is raised to 1 and returns 15.
int32_t objMin1Px(HDC dc, int32_t width, int32_t vertical) {
  // Widths are unsigned 16-bit fields: anything else counts as 0.
  width = std::clamp(width, 0, 0xFFFF);
  if (vertical) {
    // The absolute value is taken because a mapping mode with a reversed axis gives negative
    // extents.
    const int32_t px = std::max(1, std::abs(gxLdxToDdx(dc, width)));
    return std::abs(gxDdxToLdx(dc, px));
  }
  const int32_t px = std::max(1, std::abs(gxLdyToDdy(dc, width)));
  return std::abs(gxDdyToLdy(dc, px));
}

// Computes start and end offsets for two strokes: out[0] and out[2] for one, out[1] and out[3] for
// the other. a and b are the neighbours at the start, c and d those at the end. Negative end
// offsets shorten a stroke, positive ones lengthen it.
void objBorderJoins(HDC dc, const BORDERLINESTR* a, const BORDERLINESTR* b, const BORDERLINESTR* c,
                    const BORDERLINESTR* d, uint32_t flags, int32_t vertical, int32_t out[4]) {
  auto w1 = [&](const BORDERLINESTR* x) { return objMin1Px(dc, x->width[0], vertical); };
  auto w2 = [&](const BORDERLINESTR* x) { return objMin1Px(dc, x->width[2], vertical); };
  auto gap = [](const BORDERLINESTR* x) { return static_cast<int32_t>(x->width[1]); };
  // Moves the start past the neighbour's first stroke and gap, to where its second stroke begins:
  // widths 20, 30, 10 give 50 if pixel rounding changes nothing.
  const int32_t s1 = Double(a) ? w1(a) + gap(a) : 0;
  const int32_t s2 = Double(b) ? w1(b) + gap(b) : 0;
  int32_t e1 = 0, e2 = 0;
  if (!Drawn(c)) {
    if (d && !(flags & 0x10)) e1 = w1(d) + (Double(d) ? gap(d) + w2(d) : 0);
  } else if (!(flags & 0x08)) {
    e1 = w1(c);
  } else {
    // Stops at the near edge of the neighbour's second stroke: with widths 20, 30, 10 this is -(10
    // + 30) = -40.
    e1 = Double(c) ? -(w2(c) + gap(c)) : 0;
  }
  if (!Drawn(d)) {
    if (Drawn(c) && !(flags & 0x08)) e2 = w1(c) + (Double(c) ? gap(c) + w2(c) : 0);
  } else if (flags & 0x10) {
    e2 = Double(d) ? -(w2(d) + gap(d)) : 0;
  } else {
    e2 = w1(d);
  }
  out[0] = s1;
  out[1] = s2;
  out[2] = e1;
  out[3] = e2;
}

// Flag 0x01 builds the line upwards from y instead of downwards, which keeps a bottom border
// inside its box. The width[0] stroke is then the upper one in both cases.
void objDrawHLine(HDC dc, int32_t x1, int32_t x2, int32_t y, const BORDERLINESTR* line,
                  const BORDERLINESTR* a, const BORDERLINESTR* b, const BORDERLINESTR* c,
                  const BORDERLINESTR* d, uint32_t flags, HBRUSH brush) {
  if (!Drawn(line) || !brush) return;
  int32_t j[4];
  objBorderJoins(dc, a, b, c, d, flags, 1, j);
  const int32_t s1 = j[0], s2 = j[1], e1 = j[2], e2 = j[3];
  y = SnapY(dc, y);
  const int32_t w1 = objMin1Px(dc, line->width[0], 0);
  const bool up = flags & 0x01;
  if (line->kind == 2) {
    const int32_t w2 = objMin1Px(dc, line->width[2], 0);
    const int32_t g = line->width[1];
    if (!up) {
      FillBand(dc, x1 + s1, y, x2 + e1, y + w1, brush);
      // Snapped again, since the gap is in logical units and need not end on a pixel.
      const int32_t y2 = SnapY(dc, y + w1 + g);
      FillBand(dc, x1 + s2, y2, x2 + e2, y2 + w2, brush);
    } else {
      FillBand(dc, x1 + s2, y - w2, x2 + e2, y, brush);
      const int32_t y1 = SnapY(dc, y - w2 - g);
      FillBand(dc, x1 + s1, y1 - w1, x2 + e1, y1, brush);
    }
    return;
  }
  // A single line has one stroke for two offsets: it follows them when they agree and otherwise
  // keeps the given end point.
  const int32_t start = x1 + (s1 == s2 ? s1 : 0);
  const int32_t end = x2 + (e1 == e2 ? e1 : 0);
  if (!up) FillBand(dc, start, y, end, y + w1, brush);
  else FillBand(dc, start, y - w1, end, y, brush);
}

void objDrawVLine(HDC dc, int32_t x, int32_t y1, int32_t y2, const BORDERLINESTR* line,
                  const BORDERLINESTR* p1, const BORDERLINESTR* p2, const BORDERLINESTR* p3,
                  const BORDERLINESTR* p4, uint32_t flags, HBRUSH brush) {
  if (!Drawn(line) || !brush) return;
  // The vertical flag bits in the joins' terms.
  uint32_t f = flags & 0x01;
  if (flags & 0x02) f |= 0x04;
  if (flags & 0x04) f |= 0x10;
  if (flags & 0x08) f |= 0x02;
  if (flags & 0x10) f |= 0x08;
  int32_t j[4];
  // The last 0 measures the neighbours as horizontal lines, by their height. They go in as p3, p1,
  // p4, p2, so the results come back in swapped pairs.
  objBorderJoins(dc, p3, p1, p4, p2, f, 0, j);
  // The second-width stroke takes the first pair, the first-width stroke
  // the second.
  const int32_t s1 = j[1], s2 = j[0], e1 = j[3], e2 = j[2];
  x = SnapX(dc, x);
  const int32_t w1 = objMin1Px(dc, line->width[0], 1);
  const bool left = flags & 0x01;
  if (line->kind == 2) {
    const int32_t w2 = objMin1Px(dc, line->width[2], 1);
    const int32_t g = line->width[1];
    if (left) {
      FillBand(dc, x - w2, y1 + s2, x, y2 + e2, brush);
      const int32_t xa = SnapX(dc, x - w2 - g);
      FillBand(dc, xa - w1, y1 + s1, xa, y2 + e1, brush);
    } else {
      FillBand(dc, x, y1 + s1, x + w1, y2 + e1, brush);
      const int32_t xb = SnapX(dc, x + w1 + g);
      FillBand(dc, xb, y1 + s2, xb + w2, y2 + e2, brush);
    }
    return;
  }
  // The same rule as for horizontal lines: unequal offsets leave the end where it is.
  const int32_t start = y1 + (s1 == s2 ? s1 : 0);
  const int32_t end = y2 + (e1 == e2 ? e1 : 0);
  if (!left) FillBand(dc, x, start, x + w1, end, brush);
  else FillBand(dc, x - w1, start, x, end, brush);
}

// sides holds top, bottom, left and right in that order. The shade goes first so that the lines
// lie on top of it.
void objDrawBox(DOCUMENTSTR* document, HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                const BORDERLINESTR* sides, const SHADESTR* shade, int32_t print) {
  if (shade) {
    RECT r{left, top, right, bottom};
    objFillSpecRect(document, dc, &r, shade, 0, print);
  }
  if (!sides) return;
  const BORDERLINESTR* t = &sides[0];
  const BORDERLINESTR* b = &sides[1];
  const BORDERLINESTR* l = &sides[2];
  const BORDERLINESTR* r = &sides[3];
  auto brush = [&](const BORDERLINESTR* line) { return objGetSolidBrush(document, line->color, print); };
  // The outer stroke runs the full width while the inner one is cut by l and r. Hence the sides
  // are passed in the second pair here, but in the first pair for the bottom, whose inner stroke
  // is width[0].
  if (Drawn(t)) objDrawHLine(dc, left, right, top, t, nullptr, l, nullptr, r, 0x10, brush(t));
  if (Drawn(b)) objDrawHLine(dc, left, right, bottom, b, l, nullptr, r, nullptr, 0x01 | 0x08, brush(b));
  if (Drawn(l)) objDrawVLine(dc, left, top, bottom, l, nullptr, nullptr, t, b, 0x10, brush(l));
  if (Drawn(r)) objDrawVLine(dc, right, top, bottom, r, t, b, nullptr, nullptr, 0x01 | 0x04, brush(r));
}

// Drawing on cairo: image and PDF contexts, pens, brushes, shapes, clip,
// rotation, transparency layers, exclusive-or marks, text and images.
//
// Coordinates are mapped to device pixels with the context's integer
// mapping first (so a drawn edge lies on the pixel that gxLPtoDP names) and
// then handed to cairo, whose matrix carries only the rotation (and, for
// PDF contexts, the scale from device units to points).
#include <fcntl.h>
#include <unistd.h>

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "gdi_internal.h"
#include "kvos/fileio.h"
#include "gxwin/gdiarc.h"
#include "gxwin/gdiclip.h"
#include "gxwin/gdipattern.h"
#include "gxwin/imagebounds.h"
#include "gxwin/imagedecode.h"
#include "kvos/utf.h"

using namespace kvgdi;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int32_t kMaxSide = 32767;

std::unordered_set<HPEN>& Pens() {
  static auto* s = new std::unordered_set<HPEN>;
  return *s;
}
std::unordered_set<HBRUSH>& Brushes() {
  static auto* s = new std::unordered_set<HBRUSH>;
  return *s;
}

bool IsPen(HPEN p) { return p && Pens().count(p) != 0; }
bool IsBrush(HBRUSH b) { return b && Brushes().count(b) != 0; }

HPEN StockPen(int32_t n) {
  static std::map<int32_t, HPEN>* pens = nullptr;
  if (!pens) {
    pens = new std::map<int32_t, HPEN>;
    auto make = [&](int32_t number, int32_t style, int32_t width, COLORREF c) {
      auto* p = new GXPENOBJ{style, width, c, true};
      Pens().insert(p);
      (*pens)[number] = p;
    };
    make(20, 0, 0, 0xFFFFFF);
    make(21, 0, 0, 0);
    make(22, 0, 0, 0);
    make(26, 5, 0, 0);
    make(27, 0, 1, 0);
  }
  auto it = pens->find(n);
  return it == pens->end() ? nullptr : it->second;
}

HBRUSH StockBrush(int32_t n) {
  static std::map<int32_t, HBRUSH>* brushes = nullptr;
  if (!brushes) {
    brushes = new std::map<int32_t, HBRUSH>;
    auto make = [&](int32_t number, uint32_t style, COLORREF c) {
      auto* b = new GXBRUSHOBJ{GXLOGBRUSH{style, c, 0, 0}, true};
      Brushes().insert(b);
      (*brushes)[number] = b;
    };
    make(1, 0, 0);
    make(3, 0, 0xA0A0A0);
    make(4, 0, 0xFFFFFF);
    make(5, 0, 0x808080);
    make(7, 0, 0xABABAB);
    make(8, 0, GX_SYSCOLOR(GX_COLOR_WINDOW));
    make(9, 0, 0xC0C0C0);
    make(11, 0, 0x808080);
    make(12, 0, 0xFFFFFF);
    make(16, 0, 0);
    make(17, 0, 0);
    make(18, 1, 0);
    make(39, 0, GX_SYSCOLOR(GX_COLOR_HIGHLIGHT));
  }
  auto it = brushes->find(n);
  return it == brushes->end() ? nullptr : it->second;
}

// System colours: the default theme's values, fixed so that drawing never
// depends on the machine (tests may stand for another theme).
constexpr int32_t kSysColors = 31;
const COLORREF kDefaultSysColors[kSysColors] = {
    0xC8C8C8,  // 0 scroll bar
    0x000000,  // 1 desktop
    0xD1B499,  // 2 active caption
    0xDBCDBF,  // 3 inactive caption
    0xF0F0F0,  // 4 menu
    0xFFFFFF,  // 5 window
    0x646464,  // 6 window frame
    0x000000,  // 7 menu text
    0x000000,  // 8 window text
    0x000000,  // 9 caption text
    0xB4B4B4,  // 10 active border
    0xFCF7F4,  // 11 inactive border
    0xABABAB,  // 12 application workspace
    0xD77800,  // 13 highlight
    0xFFFFFF,  // 14 highlight text
    0xF0F0F0,  // 15 button face
    0xA0A0A0,  // 16 button shadow
    0x6D6D6D,  // 17 grey text
    0x000000,  // 18 button text
    0x000000,  // 19 inactive caption text
    0xFFFFFF,  // 20 button highlight
    0x696969,  // 21 dark 3-D shadow
    0xE3E3E3,  // 22 3-D light
    0x000000,  // 23 tip text
    0xE1FFFF,  // 24 tip background
    0x000000,  // 25 (not used)
    0xCC6600,  // 26 hot-track
    0xEAD1B9,  // 27 active caption gradient
    0xF2E4D7,  // 28 inactive caption gradient
    0xFF9933,  // 29 menu highlight
    0xF0F0F0,  // 30 menu bar
};
std::atomic<uint32_t>* SysColors() {
  static auto* table = [] {
    auto* t = new std::atomic<uint32_t>[kSysColors];
    for (int32_t i = 0; i < kSysColors; ++i) t[i].store(kDefaultSysColors[i]);
    return t;
  }();
  return table;
}

// A colour as kept by a pen, brush or context: 0x00BBGGRR, or a system
// colour, resolved only when drawn.
COLORREF Kept(COLORREF c) { return (c & 0xFF000000u) == 0xFE000000u ? c : c & 0xFFFFFF; }

// A colour as drawn: a system colour 0xFE000000 + n becomes the system
// colour's value (black for an index past the table).
COLORREF Resolve(COLORREF c) {
  if ((c & 0xFF000000u) != 0xFE000000u) return c & 0xFFFFFF;
  const uint32_t n = c & 0xFFFFFF;
  return n < static_cast<uint32_t>(kSysColors) ? SysColors()[n].load() : 0;
}

double R(COLORREF c) { return (Resolve(c) & 0xFF) / 255.0; }
double G(COLORREF c) { return ((Resolve(c) >> 8) & 0xFF) / 255.0; }
double B(COLORREF c) { return ((Resolve(c) >> 16) & 0xFF) / 255.0; }

// The colour a over b at percent, per channel, rounded to nearest.
COLORREF Blend(COLORREF a, COLORREF b, uint32_t percent) {
  a = Resolve(a);
  b = Resolve(b);
  COLORREF out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
    out |= ((ca * percent + cb * (100 - percent) + 50) / 100) << shift;
  }
  return out;
}

bool Drawable(HDC dc) { return IsDC(dc) && dc->cr; }

// Device coordinates of a logical point (integer mapping).
int32_t DX(const GXDC* dc, int32_t x) {
  return ToDevice(x, dc->windowOrgX, dc->windowExtX, dc->viewportOrgX, dc->viewportExtX);
}
int32_t DY(const GXDC* dc, int32_t y) {
  return ToDevice(y, dc->windowOrgY, dc->windowExtY, dc->viewportOrgY, dc->viewportExtY);
}
// Fractional device coordinates, for glyph positions.
double FX(const GXDC* dc, int64_t x) {
  return double(x - dc->windowOrgX) * dc->viewportExtX / dc->windowExtX + dc->viewportOrgX;
}
double FY(const GXDC* dc, int64_t y) {
  return double(y - dc->windowOrgY) * dc->viewportExtY / dc->windowExtY + dc->viewportOrgY;
}
double ScaleX(const GXDC* dc) { return std::fabs(double(dc->viewportExtX) / dc->windowExtX); }
double ScaleY(const GXDC* dc) { return std::fabs(double(dc->viewportExtY) / dc->windowExtY); }

// A logical rectangle as a device box, ordered (left < right when not
// empty).
struct Box {
  int32_t l, t, r, b;
  bool Empty() const { return r <= l || b <= t; }
};
Box DeviceBox(const GXDC* dc, int32_t l, int32_t t, int32_t r, int32_t b) {
  Box x{DX(dc, l), DY(dc, t), DX(dc, r), DY(dc, b)};
  if (x.l > x.r) std::swap(x.l, x.r);
  if (x.t > x.b) std::swap(x.t, x.b);
  return x;
}

double BaseScale(const GXDC* dc) { return dc->kind == 4 ? 72.0 / dc->logPixelsX : 1.0; }

// The cairo matrix of the context: base scale, then the rotation about its
// device origin.
void ApplyMatrix(GXDC* dc) {
  cairo_identity_matrix(dc->cr);
  const double s = BaseScale(dc);
  if (s != 1.0) cairo_scale(dc->cr, s, s);
  if (dc->rotation.angle % 36000 != 0) {
    const double ox = dc->rotation.originX, oy = dc->rotation.originY;
    cairo_translate(dc->cr, ox, oy);
    cairo_rotate(dc->cr, dc->rotation.angle * kPi / 18000.0);
    cairo_translate(dc->cr, -ox, -oy);
  }
}

// Pixel width of a pen: at least one device pixel.
double PenPixels(const GXDC* dc, const GXPENOBJ* pen) {
  const double w = std::max<int64_t>(0, pen->width) * ScaleX(dc);
  return std::max(1.0, std::round(w));
}

const GXPENOBJ* PenOf(GXDC* dc) { return dc->pen ? dc->pen : StockPen(22); }

void SetDash(GXDC* dc, int32_t style, double width) {
  const double u = std::max(1.0, width);
  switch (style) {
    case 1: { const double d[] = {6 * u, 2 * u}; cairo_set_dash(dc->cr, d, 2, 0); break; }
    case 2: { const double d[] = {u, u}; cairo_set_dash(dc->cr, d, 2, 0); break; }
    case 3: { const double d[] = {6 * u, 2 * u, u, 2 * u}; cairo_set_dash(dc->cr, d, 4, 0); break; }
    case 4: { const double d[] = {6 * u, 2 * u, u, 2 * u, u, 2 * u}; cairo_set_dash(dc->cr, d, 6, 0); break; }
    default: cairo_set_dash(dc->cr, nullptr, 0, 0); break;
  }
}

// 8 x 8 ink masks of the hatches (rows, bit 7 leftmost).
const uint8_t kHatch[6][8] = {
    {0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00},  // horizontal
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08},  // vertical
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // forward diagonal
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // backward diagonal
    {0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08, 0x08},  // cross
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // diagonal cross
};

// Pattern p (0-25) of the pattern brushes: dot screens of rising density,
// then the hatches at two spacings, then bricks and weaves.
void PatternRows(uint32_t p, uint8_t rows[8]) {
  static const uint8_t kScreens[8][8] = {
      {0x80, 0, 0, 0, 0x08, 0, 0, 0},
      {0x88, 0, 0x22, 0, 0x88, 0, 0x22, 0},
      {0x88, 0x22, 0x88, 0x22, 0x88, 0x22, 0x88, 0x22},
      {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55},
      {0xAA, 0xFF, 0x55, 0xFF, 0xAA, 0xFF, 0x55, 0xFF},
      {0xEE, 0xBB, 0xEE, 0xBB, 0xEE, 0xBB, 0xEE, 0xBB},
      {0xFE, 0xFF, 0xEF, 0xFF, 0xFE, 0xFF, 0xEF, 0xFF},
      {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
  };
  static const uint8_t kOthers[6][8] = {
      {0xFF, 0x80, 0x80, 0x80, 0xFF, 0x08, 0x08, 0x08},  // bricks
      {0xF0, 0xF0, 0xF0, 0xF0, 0x0F, 0x0F, 0x0F, 0x0F},  // checks
      {0x11, 0x22, 0x44, 0x88, 0x11, 0x22, 0x44, 0x88},  // fine diagonal
      {0x88, 0x44, 0x22, 0x11, 0x88, 0x44, 0x22, 0x11},
      {0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00},  // fine horizontal
      {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA},  // fine vertical
  };
  p %= 26;
  if (p < 8) {
    std::memcpy(rows, kScreens[p], 8);
  } else if (p < 14) {
    std::memcpy(rows, kHatch[p - 8], 8);
  } else if (p < 20) {
    // The hatches at twice the spacing.
    for (int i = 0; i < 8; ++i) rows[i] = kHatch[p - 14][i] & ((i % 2) ? 0x00 : 0xFF);
    // Masking every other row leaves nothing of the horizontal hatch: it
    // keeps every other pixel of its line instead.
    if (p == 14) rows[3] = 0xAA;
    if (p == 15) std::memcpy(rows, kHatch[1], 8);
  } else {
    std::memcpy(rows, kOthers[p - 20], 8);
  }
}

cairo_pattern_t* MaskPattern(const uint8_t rows[8], COLORREF ink, bool background, COLORREF paper) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
  cairo_surface_flush(s);
  uint8_t* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  auto argb = [](COLORREF c) {
    return 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
  };
  for (int y = 0; y < 8; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
    for (int x = 0; x < 8; ++x) {
      const bool on = (rows[y] >> (7 - x)) & 1;
      row[x] = on ? argb(ink) : (background ? argb(paper) : 0u);
    }
  }
  cairo_surface_mark_dirty(s);
  cairo_pattern_t* p = cairo_pattern_create_for_surface(s);
  cairo_surface_destroy(s);
  cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
  cairo_pattern_set_filter(p, CAIRO_FILTER_NEAREST);
  return p;
}

// Sets the brush as cairo's source for a shape whose device bounds are
// given (blends spread over them). False for a hollow brush.
bool SetBrushSource(GXDC* dc, const GXBRUSHOBJ* brush, double l, double t, double r, double b) {
  if (!brush) return false;
  const GXLOGBRUSH& lb = brush->log;
  cairo_t* cr = dc->cr;
  switch (lb.style) {
    case 0:
      cairo_set_source_rgb(cr, R(lb.colour), G(lb.colour), B(lb.colour));
      return true;
    case 1:
      return false;
    case 2:
    case 3: {
      uint8_t rows[8];
      if (lb.style == 2) std::memcpy(rows, kHatch[lb.param % 6], 8);
      else if (brush->ownRows) std::memcpy(rows, brush->rows, 8);
      else PatternRows(lb.param, rows);
      cairo_pattern_t* p = MaskPattern(rows, lb.colour, lb.style == 3, lb.colour2);
      cairo_set_source(cr, p);
      cairo_pattern_destroy(p);
      return true;
    }
    case 6: {
      const COLORREF c = Blend(lb.colour, lb.colour2, std::min<uint32_t>(lb.param, 100));
      cairo_set_source_rgb(cr, R(c), G(c), B(c));
      return true;
    }
    default: {
      if (lb.style < 8 || lb.style > 22) return false;
      const int kind = (lb.style - 8) % 5;
      COLORREF c0 = lb.colour, c1 = lb.colour2;
      if ((lb.style - 8) / 5 == 1) std::swap(c0, c1);
      cairo_pattern_t* p = nullptr;
      switch (kind) {
        case 0: p = cairo_pattern_create_linear(l, t, r, t); break;
        case 1: p = cairo_pattern_create_linear(l, t, l, b); break;
        case 2: p = cairo_pattern_create_linear(l, t, r, b); break;
        case 3: p = cairo_pattern_create_linear(r, t, l, b); break;
        default: {
          const double cx = (l + r) / 2, cy = (t + b) / 2;
          p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, std::max(1.0, std::hypot(r - l, b - t) / 2));
          break;
        }
      }
      cairo_pattern_add_color_stop_rgb(p, 0, R(c0), G(c0), B(c0));
      cairo_pattern_add_color_stop_rgb(p, 1, R(c1), G(c1), B(c1));
      if (dc->brushAngle % 36000) {
        // The blend turns with the brush angle about the shape's centre.
        const double cx = (l + r) / 2, cy = (t + b) / 2;
        cairo_matrix_t pm;
        cairo_matrix_init_translate(&pm, cx, cy);
        cairo_matrix_rotate(&pm, -(dc->brushAngle % 36000) * M_PI / 18000.0);
        cairo_matrix_translate(&pm, -cx, -cy);
        cairo_pattern_set_matrix(p, &pm);
      }
      cairo_set_source(cr, p);
      cairo_pattern_destroy(p);
      return true;
    }
  }
}

// ---------------------------------------------------------------------------
// Exclusive-or drawing: the shape is rendered into an 8-bit mask under the
// context's matrix and clip rectangles, and the covered pixels of the image
// are inverted in place.

template <typename PathFn>
void XorShape(GXDC* dc, PathFn&& path, bool stroke, double lineWidth) {
  if (dc->kind != 3 || !dc->surface || dc->layers > 0) return;
  const int w = cairo_image_surface_get_width(dc->surface);
  const int h = cairo_image_surface_get_height(dc->surface);
  cairo_matrix_t mat;
  cairo_get_matrix(dc->cr, &mat);
  // The device box the shape can touch (a pixel of margin for the
  // rasteriser), so that the mask and the inversion cover only that box
  // rather than the whole image: marks are drawn this way many at a time.
  int x0 = 0, y0 = 0, x1 = w, y1 = h;
  {
    cairo_surface_t* probe = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* p = cairo_create(probe);
    cairo_set_matrix(p, &mat);
    path(p);
    double l = 0, t = 0, r = 0, b = 0;
    if (stroke) {
      cairo_set_line_width(p, lineWidth);
      cairo_set_line_cap(p, CAIRO_LINE_CAP_BUTT);
      cairo_identity_matrix(p);
      cairo_stroke_extents(p, &l, &t, &r, &b);
      // The line width is in user units: the extents taken under the
      // identity count it as device pixels, so grow by the scaled width.
      const double sx = std::hypot(mat.xx, mat.yx), sy = std::hypot(mat.xy, mat.yy);
      const double grow = lineWidth * std::max({1.0, sx, sy});
      l -= grow;
      t -= grow;
      r += grow;
      b += grow;
    } else {
      cairo_identity_matrix(p);
      cairo_fill_extents(p, &l, &t, &r, &b);
    }
    cairo_destroy(p);
    cairo_surface_destroy(probe);
    if (r >= l && b >= t && std::isfinite(l) && std::isfinite(t) && std::isfinite(r) && std::isfinite(b)) {
      x0 = std::clamp(static_cast<int>(std::floor(l)) - 2, 0, w);
      y0 = std::clamp(static_cast<int>(std::floor(t)) - 2, 0, h);
      x1 = std::clamp(static_cast<int>(std::ceil(r)) + 2, 0, w);
      y1 = std::clamp(static_cast<int>(std::ceil(b)) + 2, 0, h);
    }
  }
  if (x1 <= x0 || y1 <= y0) return;
  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, x1 - x0, y1 - y0);
  cairo_t* m = cairo_create(mask);
  cairo_translate(m, -x0, -y0);
  // The clip of the context, as device rectangles when it can be had so.
  cairo_save(dc->cr);
  cairo_identity_matrix(dc->cr);
  cairo_rectangle_list_t* clips = cairo_copy_clip_rectangle_list(dc->cr);
  cairo_restore(dc->cr);
  if (clips->status == CAIRO_STATUS_SUCCESS) {
    for (int i = 0; i < clips->num_rectangles; ++i) {
      const auto& c = clips->rectangles[i];
      cairo_rectangle(m, c.x, c.y, c.width, c.height);
    }
    cairo_clip(m);
  }
  cairo_rectangle_list_destroy(clips);
  cairo_matrix_t shifted = mat;
  shifted.x0 -= x0;
  shifted.y0 -= y0;
  cairo_set_matrix(m, &shifted);
  cairo_set_antialias(m, CAIRO_ANTIALIAS_NONE);
  path(m);
  if (stroke) {
    cairo_set_line_width(m, lineWidth);
    cairo_set_line_cap(m, CAIRO_LINE_CAP_BUTT);
    cairo_stroke(m);
  } else {
    cairo_fill(m);
  }
  cairo_destroy(m);
  cairo_surface_flush(mask);
  cairo_surface_flush(dc->surface);
  const uint8_t* md = cairo_image_surface_get_data(mask);
  const int ms = cairo_image_surface_get_stride(mask);
  uint8_t* d = cairo_image_surface_get_data(dc->surface);
  const int ds = cairo_image_surface_get_stride(dc->surface);
  for (int y = y0; y < y1; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(d + y * ds);
    const uint8_t* mrow = md + (y - y0) * ms;
    for (int x = x0; x < x1; ++x) {
      if (mrow[x - x0] >= 128) row[x] ^= 0x00FFFFFFu;
    }
  }
  cairo_surface_mark_dirty(dc->surface);
  cairo_surface_destroy(mask);
}

// ---------------------------------------------------------------------------
// Lines and outlines

// A device line with the pen: axis-parallel lines are filled as pixel
// rectangles (the last point excluded), others stroked with flat ends.
void DeviceLine(GXDC* dc, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  const GXPENOBJ* pen = PenOf(dc);
  if (pen->style == 5) return;
  const double w = PenPixels(dc, pen);
  const int32_t iw = static_cast<int32_t>(w);
  cairo_t* cr = dc->cr;
  auto path = [&](cairo_t* c) {
    if (y0 == y1 || x0 == x1) {
      if (y0 == y1) {
        const int32_t a = std::min(x0, x1) + (x1 < x0 ? 1 : 0);
        const int32_t b = std::max(x0, x1) + (x1 < x0 ? 1 : 0);
        cairo_rectangle(c, a, y0 - iw / 2, b - a, iw);
      } else {
        const int32_t a = std::min(y0, y1) + (y1 < y0 ? 1 : 0);
        const int32_t b = std::max(y0, y1) + (y1 < y0 ? 1 : 0);
        cairo_rectangle(c, x0 - iw / 2, a, iw, b - a);
      }
    } else {
      const double off = (iw % 2) ? 0.5 : 0.0;
      cairo_move_to(c, x0 + off, y0 + off);
      cairo_line_to(c, x1 + off, y1 + off);
    }
  };
  const bool axis = (y0 == y1 || x0 == x1);
  if (dc->writeMode == 3) {
    XorShape(dc, path, !axis, w);
    return;
  }
  ReachClips(dc, std::min(x0, x1) - w, std::min(y0, y1) - w, std::max(x0, x1) + w, std::max(y0, y1) + w);
  cairo_save(cr);
  cairo_set_source_rgb(cr, R(pen->colour), G(pen->colour), B(pen->colour));
  if (axis && pen->style == 0) {
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    path(cr);
    FillPath(dc);
  } else {
    const double off = (iw % 2) ? 0.5 : 0.0;
    if (axis) {
      // Dashes along a pixel row or column: the stroke runs over the same
      // pixels as a solid line (first point in, last point out) so that
      // dashes begin and end on pixel edges, without antialiasing.
      cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
      if (y0 == y1) {
        const int32_t shift = x1 < x0 ? 1 : 0;
        cairo_move_to(cr, x0 + shift, y0 + off);
        cairo_line_to(cr, x1 + shift, y1 + off);
      } else {
        const int32_t shift = y1 < y0 ? 1 : 0;
        cairo_move_to(cr, x0 + off, y0 + shift);
        cairo_line_to(cr, x1 + off, y1 + shift);
      }
    } else {
      cairo_move_to(cr, x0 + off, y0 + off);
      cairo_line_to(cr, x1 + off, y1 + off);
    }
    cairo_set_line_width(cr, w);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    SetDash(dc, pen->style, w);
    StrokePath(dc);
  }
  cairo_restore(cr);
}

// Fills the current path of the shape with the brush and strokes it with
// the pen; path draws the outline for a given inset (half the pen width).
template <typename PathFn>
BOOL FillAndStroke(GXDC* dc, const Box& box, PathFn&& path) {
  const GXPENOBJ* pen = PenOf(dc);
  const GXBRUSHOBJ* brush = dc->brush;
  const double w = pen->style == 5 ? 0.0 : PenPixels(dc, pen);
  cairo_t* cr = dc->cr;
  if (dc->writeMode == 3) {
    XorShape(dc, [&](cairo_t* c) { path(c, w / 2); }, w > 0, std::max(1.0, w));
    return TRUE;
  }
  ReachClips(dc, box.l - w, box.t - w, box.r + w, box.b + w);
  cairo_save(cr);
  if (brush && SetBrushSource(dc, brush, box.l, box.t, box.r, box.b)) {
    path(cr, w > 0 ? w / 2 : 0.0);
    FillPath(dc);
  }
  if (w > 0) {
    cairo_set_source_rgb(cr, R(pen->colour), G(pen->colour), B(pen->colour));
    path(cr, w / 2);
    cairo_set_line_width(cr, w);
    SetDash(dc, pen->style, w);
    StrokePath(dc);
  }
  cairo_restore(cr);
  return cairo_status(cr) == CAIRO_STATUS_SUCCESS;
}

// ---------------------------------------------------------------------------
// Text

cairo_font_face_t* FaceOfFile(int file) {
  static auto* faces = new std::unordered_map<int, cairo_font_face_t*>;
  auto it = faces->find(file);
  if (it != faces->end()) return it->second;
  FaceFile& ff = Faces().files[file];
  if (!ff.face && !LoadFace(ff)) return nullptr;
  cairo_font_face_t* face = cairo_ft_font_face_create_for_ft_face(ff.face, 0);
  if (cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS) {
    cairo_font_face_destroy(face);
    return nullptr;
  }
  (*faces)[file] = face;
  return face;
}

bool IsLower(uint32_t c) { return UpperCase(c) != c; }

// Integer boxes of an opaque solid colour filled straight into the pixels
// of an image target, as cairo's fill without antialiasing would light
// them: each pixel inside a box and inside the clip takes the colour.
// Only where that is exact: drawing OVER with an opaque solid source, a
// user space that is the device's up to a whole-pixel shift, an ARGB32
// image target and a clip of whole-pixel rectangles. Anything else answers
// false and leaves the pixels alone, for the caller to fill the path.
// (Building a path of one rectangle per glyph and rasterising it costs
// more than the pixels it lights on a line of small glyphs.)
struct PixelBox {
  double l, t, w, h;
};

// std::round (halves away from zero, the sign of a zero kept) without the
// library's call, for the many coordinates of a line's glyph boxes.
double RoundHalfAway(double v) {
  if (!(std::fabs(v) < 4503599627370496.0)) return std::round(v);  // 2^52 and beyond, NaN
  const double t = static_cast<double>(static_cast<int64_t>(v));  // exact: v truncated
  const double f = v - t;                                          // exact
  const double r = f >= 0.5 ? t + 1 : f <= -0.5 ? t - 1 : t;
  return std::copysign(r, v);
}

// Whether v is a whole number of magnitude under 1e9 (truncating such a
// value gives it back only when it is whole).
bool IsWhole(double v) { return std::fabs(v) < 1e9 && v == static_cast<double>(static_cast<int64_t>(v)); }

bool FillBoxesDirect(cairo_t* cr, const std::vector<PixelBox>& boxes) {
  if (boxes.empty()) return true;
  if (cairo_get_operator(cr) != CAIRO_OPERATOR_OVER) return false;
  cairo_pattern_t* source = cairo_get_source(cr);
  if (cairo_pattern_get_type(source) != CAIRO_PATTERN_TYPE_SOLID) return false;
  double red = 0, green = 0, blue = 0, alpha = 0;
  if (cairo_pattern_get_rgba(source, &red, &green, &blue, &alpha) != CAIRO_STATUS_SUCCESS || alpha != 1.0) return false;
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  if (m.xx != 1.0 || m.yy != 1.0 || m.xy != 0.0 || m.yx != 0.0 || !IsWhole(m.x0) || !IsWhole(m.y0)) return false;
  cairo_surface_t* target = cairo_get_group_target(cr);
  if (!target || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(target) != CAIRO_FORMAT_ARGB32)
    return false;
  double offX = 0, offY = 0;
  cairo_surface_get_device_offset(target, &offX, &offY);
  if (!IsWhole(offX) || !IsWhole(offY)) return false;
  for (const PixelBox& b : boxes)
    if (!IsWhole(b.l) || !IsWhole(b.t) || !IsWhole(b.w) || !IsWhole(b.h)) return false;
  cairo_rectangle_list_t* clip = cairo_copy_clip_rectangle_list(cr);
  if (!clip) return false;
  bool whole = clip->status == CAIRO_STATUS_SUCCESS;
  for (int i = 0; whole && i < clip->num_rectangles; ++i) {
    const cairo_rectangle_t& c = clip->rectangles[i];
    whole = IsWhole(c.x) && IsWhole(c.y) && IsWhole(c.width) && IsWhole(c.height);
  }
  if (!whole) {
    cairo_rectangle_list_destroy(clip);
    return false;
  }
  uint8_t* data = cairo_image_surface_get_data(target);
  const int64_t width = cairo_image_surface_get_width(target), height = cairo_image_surface_get_height(target);
  const int64_t stride = cairo_image_surface_get_stride(target);
  if (!data) {
    cairo_rectangle_list_destroy(clip);
    return false;
  }
  // The colour as cairo stores it: 16 bits a channel, then the top 8.
  auto channel = [](double v) { return static_cast<uint32_t>(static_cast<uint16_t>(v * 65535.0 + 0.5) >> 8); };
  const uint32_t pixel = 0xFF000000u | channel(red) << 16 | channel(green) << 8 | channel(blue);
  // User space to pixels: the matrix's shift, then the target's offset.
  const int64_t sx = static_cast<int64_t>(m.x0 + offX), sy = static_cast<int64_t>(m.y0 + offY);
  int64_t dirtyL = INT64_MAX, dirtyT = INT64_MAX, dirtyR = INT64_MIN, dirtyB = INT64_MIN;
  for (int i = 0; i < clip->num_rectangles; ++i) {
    const cairo_rectangle_t& c = clip->rectangles[i];
    const int64_t cl = std::max<int64_t>(0, static_cast<int64_t>(c.x) + sx);
    const int64_t ct = std::max<int64_t>(0, static_cast<int64_t>(c.y) + sy);
    const int64_t cr2 = std::min<int64_t>(width, static_cast<int64_t>(c.x + c.width) + sx);
    const int64_t cb = std::min<int64_t>(height, static_cast<int64_t>(c.y + c.height) + sy);
    if (cr2 <= cl || cb <= ct) continue;
    for (const PixelBox& b : boxes) {
      const int64_t l = std::max<int64_t>(cl, static_cast<int64_t>(b.l) + sx);
      const int64_t t = std::max<int64_t>(ct, static_cast<int64_t>(b.t) + sy);
      const int64_t r = std::min<int64_t>(cr2, static_cast<int64_t>(b.l + b.w) + sx);
      const int64_t bt = std::min<int64_t>(cb, static_cast<int64_t>(b.t + b.h) + sy);
      if (r <= l || bt <= t) continue;
      for (int64_t y = t; y < bt; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(data + y * stride);
        std::fill(row + l, row + r, pixel);
      }
      dirtyL = std::min(dirtyL, l);
      dirtyT = std::min(dirtyT, t);
      dirtyR = std::max(dirtyR, r);
      dirtyB = std::max(dirtyB, bt);
    }
  }
  cairo_rectangle_list_destroy(clip);
  if (dirtyR > dirtyL && dirtyB > dirtyT)
    cairo_surface_mark_dirty_rectangle(target, static_cast<int>(dirtyL - offX), static_cast<int>(dirtyT - offY),
                                       static_cast<int>(dirtyR - dirtyL), static_cast<int>(dirtyB - dirtyT));
  return true;
}

}  // namespace

namespace kvgdi {

namespace {

// One bitmap's pixels kept from the last bitmap context deleted, for the
// next one of the same size: an export or a label bitmap made again and
// again would otherwise take fresh memory from the system each time and
// fault in every page of it. Bitmaps above the limit are not kept, so at
// most that much lies idle. Guarded by the library's lock.
constexpr int64_t kSpareBitmapBytes = int64_t{16} << 20;
cairo_surface_t* g_spareBitmap = nullptr;

// Keeps the surface of a bitmap context being deleted when nothing else
// holds it; false when it is not kept.
bool KeepSpareBitmap(cairo_surface_t* s) {
  if (cairo_surface_get_type(s) != CAIRO_SURFACE_TYPE_IMAGE || cairo_surface_get_reference_count(s) != 1 ||
      cairo_surface_status(s) != CAIRO_STATUS_SUCCESS || cairo_image_surface_get_format(s) != CAIRO_FORMAT_ARGB32)
    return false;
  if (int64_t{cairo_image_surface_get_stride(s)} * cairo_image_surface_get_height(s) > kSpareBitmapBytes) return false;
  cairo_surface_flush(s);
  if (g_spareBitmap) cairo_surface_destroy(g_spareBitmap);
  g_spareBitmap = s;
  return true;
}

// The kept surface when it has the size, else a new one.
cairo_surface_t* NewBitmapSurface(int32_t width, int32_t height) {
  HoldLargeBuffersInHeap();
  cairo_surface_t* s = g_spareBitmap;
  if (s && cairo_image_surface_get_width(s) == width && cairo_image_surface_get_height(s) == height) {
    g_spareBitmap = nullptr;
    cairo_surface_set_device_offset(s, 0, 0);
    cairo_surface_mark_dirty(s);
    return s;
  }
  return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
}

}  // namespace

void ReleaseDrawing(GXDC* dc) {
  // A bitmap context of gxGetDIBDC (not a page of a printer that writes
  // images).
  const bool bitmap = dc->kind == 3 && !dc->job;
  if (dc->job) DropPrintJob(dc);
  DropStamps(dc);
  if (dc->cr) {
    cairo_destroy(dc->cr);
    dc->cr = nullptr;
  }
  if (dc->surface && bitmap && KeepSpareBitmap(dc->surface)) {
    dc->surface = nullptr;
    return;
  }
  if (dc->surface) {
    cairo_surface_finish(dc->surface);
    cairo_surface_destroy(dc->surface);
    dc->surface = nullptr;
  }
}

}  // namespace kvgdi

// ---------------------------------------------------------------------------
// Contexts

namespace kvgdi {

HDC NewDrawingDC(cairo_surface_t* surface, int kind, int32_t width, int32_t height, int32_t dpi) {
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  auto* dc = new GXDC;
  dc->kind = kind;
  dc->surface = surface;
  dc->cr = cairo_create(surface);
  dc->logPixelsX = dc->logPixelsY = dpi;
  dc->horzRes = width;
  dc->vertRes = height;
  dc->viewportExtX = dc->viewportExtY = dpi;
  dc->font = StockFont();
  ApplyMatrix(dc);
  Contexts().insert(dc);
  return dc;
}

void ResetMatrix(GXDC* dc) { ApplyMatrix(dc); }

}  // namespace kvgdi

HDC gxGetDIBDC(int32_t width, int32_t height) {
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return nullptr;
  std::lock_guard<std::mutex> lock(Lock());
  cairo_surface_t* s = NewBitmapSurface(width, height);
  HDC dc = NewDrawingDC(s, 3, width, height, GX_SCREEN_DPI);
  if (dc) {
    cairo_set_source_rgb(dc->cr, 1, 1, 1);
    cairo_paint(dc->cr);
  }
  return dc;
}

HDC gxCreatePdfDC(const char* path, double widthPt, double heightPt, int32_t dpi) {
  if (!path || !(widthPt >= 1 && widthPt <= 14400) || !(heightPt >= 1 && heightPt <= 14400) ||
      dpi < 1 || dpi > 9600)
    return nullptr;
  std::lock_guard<std::mutex> lock(Lock());
  cairo_surface_t* s = cairo_pdf_surface_create(path, widthPt, heightPt);
  return NewDrawingDC(s, 4, static_cast<int32_t>(widthPt * dpi / 72),
                      static_cast<int32_t>(heightPt * dpi / 72), dpi);
}

BOOL gxSetDCLogPixels(HDC dc, int32_t x, int32_t y) {
  if (x < 1 || y < 1 || x > 9600 || y > 9600) return FALSE;
  std::lock_guard<std::mutex> lock(Lock());
  if (!IsDC(dc)) return FALSE;
  if (dc->kind == 4) return FALSE;  // a PDF page keeps the resolution it was made with
  dc->logPixelsX = x;
  dc->logPixelsY = y;
  dc->mapMode = GX_MM_ANISOTROPIC;
  dc->windowOrgX = dc->windowOrgY = dc->viewportOrgX = dc->viewportOrgY = 0;
  dc->windowExtX = dc->windowExtY = GX_MEASURE_DPI;
  dc->viewportExtX = x;
  dc->viewportExtY = y;
  return TRUE;
}

BOOL gxSetPseudoPrintDC(HDC dc, BOOL on) {
  std::lock_guard<std::mutex> lock(Lock());
  if (!IsDC(dc)) return FALSE;
  dc->pseudoPrint = on != 0;
  return TRUE;
}

BOOL gxIsPseudoPrintDC(HDC dc) {
  std::lock_guard<std::mutex> lock(Lock());
  return IsDC(dc) && dc->pseudoPrint;
}

BOOL gxIsPrinterDC(HDC dc) {
  std::lock_guard<std::mutex> lock(Lock());
  return IsDC(dc) && (dc->pseudoPrint || dc->kind == 4 || dc->job);
}

COLORREF gxGetPixel(HDC dc, int32_t x, int32_t y) {
  std::lock_guard<std::mutex> lock(Lock());
  if (!IsDC(dc) || dc->kind != 3 || !dc->surface) return 0xFFFFFFFF;
  const int w = cairo_image_surface_get_width(dc->surface);
  const int h = cairo_image_surface_get_height(dc->surface);
  if (x < 0 || y < 0 || x >= w || y >= h) return 0xFFFFFFFF;
  cairo_surface_flush(dc->surface);
  const uint8_t* d = cairo_image_surface_get_data(dc->surface);
  const uint32_t p = *reinterpret_cast<const uint32_t*>(d + y * cairo_image_surface_get_stride(dc->surface) + x * 4);
  return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16);
}

namespace {

cairo_status_t WriteFile(void* closure, const unsigned char* data, unsigned int length) {
  return fwrite(data, 1, length, static_cast<FILE*>(closure)) == length ? CAIRO_STATUS_SUCCESS
                                                                          : CAIRO_STATUS_WRITE_ERROR;
}

}  // namespace

BOOL gxSaveDCToPng(HDC dc, const char* path) {
  if (!path) return FALSE;
  std::lock_guard<std::mutex> lock(Lock());
  if (!IsDC(dc) || dc->kind != 3 || !dc->surface) return FALSE;
  cairo_surface_flush(dc->surface);
  // The picture is written only into a regular file named without a link:
  // the open never waits on a FIFO, and never writes through a link into
  // the file it points at.
  const int fd = kvos::OpenRegularFile(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW);
  if (fd < 0) return FALSE;
  FILE* f = kvos::OpenWriteStream(fd, "wb");
  if (!f) {
    ::close(fd);
    return FALSE;
  }
  const cairo_status_t st = cairo_surface_write_to_png_stream(dc->surface, WriteFile, f);
  const bool closed = fclose(f) == 0;
  return st == CAIRO_STATUS_SUCCESS && closed;
}

const uint8_t* gxGetDCImage(HDC dc, int32_t* width, int32_t* height, int32_t* stride) {
  std::lock_guard<std::mutex> lock(Lock());
  if (!IsDC(dc) || dc->kind != 3 || !dc->surface) return nullptr;
  cairo_surface_flush(dc->surface);
  if (width) *width = cairo_image_surface_get_width(dc->surface);
  if (height) *height = cairo_image_surface_get_height(dc->surface);
  if (stride) *stride = cairo_image_surface_get_stride(dc->surface);
  return cairo_image_surface_get_data(dc->surface);
}

// ---------------------------------------------------------------------------
// Pens and brushes

HPEN gxCreatePen(int32_t style, int32_t width, COLORREF colour) {
  if (style < 0 || style > 5) return nullptr;
  std::lock_guard<std::mutex> lock(Lock());
  auto* p = new GXPENOBJ{style, std::max(0, width), Kept(colour), false};
  Pens().insert(p);
  return p;
}

BOOL gxDeletePen(HPEN pen) {
  std::lock_guard<std::mutex> lock(Lock());
  if (!IsPen(pen)) return FALSE;
  if (pen->stock) return TRUE;
  for (HDC dc : Contexts()) {
    if (dc->pen == pen) dc->pen = nullptr;
    for (auto& s : dc->saved)
      if (s.pen == pen) s.pen = nullptr;
  }
  Pens().erase(pen);
  delete pen;
  return TRUE;
}

HPEN gxGetStockPen(int32_t number) {
  std::lock_guard<std::mutex> lock(Lock());
  return StockPen(number);
}

HPEN gxSelectPen(HDC dc, HPEN pen) {
  std::lock_guard<std::mutex> lock(Lock());
  if (!IsDC(dc) || (pen && !IsPen(pen))) return nullptr;
  HPEN prev = dc->pen;
  dc->pen = pen;
  return prev;
}

HBRUSH gxCreateBrushIndirect(const GXLOGBRUSH* brush) {
  if (!brush) return nullptr;
  const uint32_t s = brush->style;
  if (!(s <= 3 || s == 6 || (s >= 8 && s <= 22))) return nullptr;
  std::lock_guard<std::mutex> lock(Lock());
  auto* b = new GXBRUSHOBJ{*brush, false};
  b->log.colour = Kept(b->log.colour);
  b->log.colour2 = Kept(b->log.colour2);
  Brushes().insert(b);
  return b;
}

BOOL gxRecreateBrushIndirect(HBRUSH brush, const GXLOGBRUSH* log) {
  if (!log) return FALSE;
  const uint32_t s = log->style;
  if (!(s <= 3 || s == 6 || (s >= 8 && s <= 22))) return FALSE;
  std::lock_guard<std::mutex> lock(Lock());
  if (!IsBrush(brush) || brush->stock) return FALSE;
  brush->log = *log;
  brush->ownRows = false;  // the description names the pattern from now on
  brush->log.colour = Kept(brush->log.colour);
  brush->log.colour2 = Kept(brush->log.colour2);
  return TRUE;
}

HBRUSH gxCreatePatternBrushRows(const uint8_t rows[8], COLORREF ink, COLORREF paper) {
  if (!rows) return nullptr;
  std::lock_guard<std::mutex> lock(Lock());
  auto* b = new GXBRUSHOBJ{GXLOGBRUSH{3, Kept(ink), GX_OWN_PATTERN, Kept(paper)}, false};
  b->ownRows = true;
  std::memcpy(b->rows, rows, 8);
  Brushes().insert(b);
  return b;
}

HBRUSH gxCreateSolidBrush(COLORREF colour) {
  const GXLOGBRUSH lb{0, colour, 0, 0};
  return gxCreateBrushIndirect(&lb);
}

BOOL gxDeleteBrush(HBRUSH brush) {
  std::lock_guard<std::mutex> lock(Lock());
  if (!IsBrush(brush)) return FALSE;
  if (brush->stock) return TRUE;
  for (HDC dc : Contexts()) {
    if (dc->brush == brush) dc->brush = nullptr;
    for (auto& s : dc->saved)
      if (s.brush == brush) s.brush = nullptr;
  }
  Brushes().erase(brush);
  delete brush;
  return TRUE;
}

HBRUSH gxGetStockBrush(int32_t number) {
  std::lock_guard<std::mutex> lock(Lock());
  return StockBrush(number);
}

HBRUSH gxSelectBrush(HDC dc, HBRUSH brush) {
  std::lock_guard<std::mutex> lock(Lock());
  if (!IsDC(dc) || (brush && !IsBrush(brush))) return nullptr;
  HBRUSH prev = dc->brush;
  dc->brush = brush;
  return prev;
}

int32_t gxSetWriteMode(HDC dc, int32_t mode) {
  std::lock_guard<std::mutex> lock(Lock());
  if (!IsDC(dc)) return -1;
  const int32_t prev = dc->writeMode;
  dc->writeMode = mode == 3 ? 3 : 0;
  return prev;
}

// ---------------------------------------------------------------------------
// Shapes

BOOL gxMoveTo(HDC dc, int32_t x, int32_t y, POINT* old) {
  std::lock_guard<std::mutex> lock(Lock());
  if (!IsDC(dc)) return FALSE;
  if (old) *old = dc->current;
  dc->current = POINT{x, y};
  return TRUE;
}

BOOL gxLineTo(HDC dc, int32_t x, int32_t y) {
  std::lock_guard<std::mutex> lock(Lock());
  if (!Drawable(dc)) return FALSE;
  DeviceLine(dc, DX(dc, dc->current.x), DY(dc, dc->current.y), DX(dc, x), DY(dc, y));
  dc->current = POINT{x, y};
  return TRUE;
}

BOOL gxFillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  if (!rect) return FALSE;
  std::lock_guard<std::mutex> lock(Lock());
  if (!Drawable(dc) || !IsBrush(brush)) return FALSE;
  const Box b = DeviceBox(dc, rect->left, rect->top, rect->right, rect->bottom);
  if (b.Empty()) return TRUE;
  cairo_t* cr = dc->cr;
  ReachClips(dc, b.l, b.t, b.r, b.b);
  cairo_save(cr);
  if (SetBrushSource(dc, brush, b.l, b.t, b.r, b.b)) {
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_rectangle(cr, b.l, b.t, b.r - b.l, b.b - b.t);
    FillPath(dc);
  }
  cairo_restore(cr);
  return TRUE;
}

BOOL gxFrame(HDC dc, const RECT* rect, int32_t widthX, int32_t widthY, HBRUSH brush) {
  if (!rect) return FALSE;
  std::lock_guard<std::mutex> lock(Lock());
  if (!Drawable(dc) || !IsBrush(brush)) return FALSE;
  const Box b = DeviceBox(dc, rect->left, rect->top, rect->right, rect->bottom);
  if (b.Empty()) return TRUE;
  const int32_t wx = std::max<int32_t>(1, static_cast<int32_t>(std::lround(std::max(0, widthX) * ScaleX(dc))));
  const int32_t wy = std::max<int32_t>(1, static_cast<int32_t>(std::lround(std::max(0, widthY) * ScaleY(dc))));
  // The band between the outer rectangle and the inner one.
  auto band = [&](cairo_t* c) {
    cairo_set_fill_rule(c, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_rectangle(c, b.l, b.t, b.r - b.l, b.b - b.t);
    const int32_t il = b.l + wx, ir = b.r - wx, it = b.t + wy, ib = b.b - wy;
    if (il < ir && it < ib) cairo_rectangle(c, il, it, ir - il, ib - it);
  };
  if (dc->writeMode == 3) {
    // Inverting: the band's pixels are inverted whatever the brush, so a
    // second frame on the same place gives the pixels back.
    XorShape(dc, band, false, 1.0);
    return TRUE;
  }
  cairo_t* cr = dc->cr;
  ReachClips(dc, b.l, b.t, b.r, b.b);
  cairo_save(cr);
  if (SetBrushSource(dc, brush, b.l, b.t, b.r, b.b)) {
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    band(cr);
    FillPath(dc);
  }
  cairo_restore(cr);
  return TRUE;
}

BOOL gxRectangle(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  std::lock_guard<std::mutex> lock(Lock());
  if (!Drawable(dc)) return FALSE;
  const Box b = DeviceBox(dc, left, top, right, bottom);
  if (b.Empty()) return TRUE;
  // The outline lies inside the rectangle, so the shape covers exactly the
  // rectangle's pixels.
  return FillAndStroke(dc, b, [&](cairo_t* c, double in) {
    const double l = b.l + in, t = b.t + in, r = b.r - in, bt = b.b - in;
    cairo_rectangle(c, l, t, std::max(0.0, r - l), std::max(0.0, bt - t));
  });
}

BOOL gxEllipse(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  std::lock_guard<std::mutex> lock(Lock());
  if (!Drawable(dc)) return FALSE;
  const Box b = DeviceBox(dc, left, top, right, bottom);
  if (b.Empty()) return TRUE;
  return FillAndStroke(dc, b, [&](cairo_t* c, double in) {
    const double rx = std::max(0.5, (b.r - b.l) / 2.0 - in), ry = std::max(0.5, (b.b - b.t) / 2.0 - in);
    cairo_save(c);
    cairo_translate(c, (b.l + b.r) / 2.0, (b.t + b.b) / 2.0);
    cairo_scale(c, rx, ry);
    cairo_new_sub_path(c);
    cairo_arc(c, 0, 0, 1, 0, 2 * kPi);
    cairo_close_path(c);
    cairo_restore(c);
  });
}

BOOL gxRoundRect(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t radiusX,
                 int32_t radiusY) {
  std::lock_guard<std::mutex> lock(Lock());
  if (!Drawable(dc)) return FALSE;
  const Box b = DeviceBox(dc, left, top, right, bottom);
  if (b.Empty()) return TRUE;
  const double rx0 = std::fabs(radiusX * ScaleX(dc)), ry0 = std::fabs(radiusY * ScaleY(dc));
  return FillAndStroke(dc, b, [&](cairo_t* c, double in) {
    const double l = b.l + in, t = b.t + in, r = b.r - in, bt = b.b - in;
    const double rx = std::min(rx0, std::max(0.0, (r - l) / 2)), ry = std::min(ry0, std::max(0.0, (bt - t) / 2));
    if (rx < 0.5 || ry < 0.5) {
      cairo_rectangle(c, l, t, std::max(0.0, r - l), std::max(0.0, bt - t));
      return;
    }
    auto corner = [&](double cx, double cy, double a0) {
      cairo_save(c);
      cairo_translate(c, cx, cy);
      cairo_scale(c, rx, ry);
      cairo_arc(c, 0, 0, 1, a0, a0 + kPi / 2);
      cairo_restore(c);
    };
    cairo_new_sub_path(c);
    corner(r - rx, t + ry, -kPi / 2);
    corner(r - rx, bt - ry, 0);
    corner(l + rx, bt - ry, kPi / 2);
    corner(l + rx, t + ry, kPi);
    cairo_close_path(c);
  });
}

int32_t gxGetArcPoly(POINT* points, int32_t max, int32_t cx, int32_t cy, int32_t r, int32_t from, int32_t extent) {
  if (!points || max < 2) return 0;
  constexpr double kRadiansPerUnit = 3.14159265358979323846 / 18000.0;
  for (int32_t i = 0; i < max; ++i) {
    const double a = (from + static_cast<double>(extent) * i / (max - 1)) * kRadiansPerUnit;
    points[i] = POINT{static_cast<int32_t>(cx + std::sin(a) * r), static_cast<int32_t>(cy - std::cos(a) * r)};
  }
  return max;
}

BOOL gxPolygon(HDC dc, const POINT* points, int32_t count) {
  if (!points || count < 2) return FALSE;
  std::lock_guard<std::mutex> lock(Lock());
  if (!Drawable(dc)) return FALSE;
  std::vector<std::pair<int32_t, int32_t>> d(static_cast<size_t>(count));
  Box box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (int32_t i = 0; i < count; ++i) {
    d[i] = {DX(dc, points[i].x), DY(dc, points[i].y)};
    box.l = std::min(box.l, d[i].first);
    box.r = std::max(box.r, d[i].first);
    box.t = std::min(box.t, d[i].second);
    box.b = std::max(box.b, d[i].second);
  }
  return FillAndStroke(dc, box, [&](cairo_t* c, double) {
    cairo_new_sub_path(c);
    for (const auto& p : d) cairo_line_to(c, p.first + 0.5, p.second + 0.5);
    cairo_close_path(c);
  });
}

BOOL gxPolyPolygon(HDC dc, const POINT* points, const int32_t* counts, int32_t polygons, HBRUSH brush) {
  if (!points || !counts || polygons <= 0) return FALSE;
  std::lock_guard<std::mutex> lock(Lock());
  if (!Drawable(dc)) return FALSE;
  if (brush && !IsBrush(brush)) return FALSE;
  cairo_t* cr = dc->cr;
  Box box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  cairo_new_path(cr);
  int64_t at = 0;
  for (int32_t k = 0; k < polygons; ++k) {
    if (counts[k] < 0) return FALSE;
    cairo_new_sub_path(cr);
    for (int32_t i = 0; i < counts[k]; ++i, ++at) {
      const int32_t x = DX(dc, points[at].x), y = DY(dc, points[at].y);
      box.l = std::min(box.l, x);
      box.r = std::max(box.r, x);
      box.t = std::min(box.t, y);
      box.b = std::max(box.b, y);
      cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
  }
  if (box.Empty()) {
    cairo_new_path(cr);
    return TRUE;
  }
  // The path stays on the context across the level's group, if one starts.
  ReachClips(dc, box.l, box.t, box.r, box.b);
  if (!SetBrushSource(dc, brush, box.l, box.t, box.r, box.b)) {
    cairo_new_path(cr);
    return TRUE;
  }
  const cairo_fill_rule_t rule = cairo_get_fill_rule(cr);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  FillPath(dc);
  cairo_set_fill_rule(cr, rule);
  return TRUE;
}

BOOL gxFillBars(HDC dc, const RECT* bars, int32_t count, HBRUSH brush) {
  if (!bars || count < 0) return FALSE;
  std::lock_guard<std::mutex> lock(Lock());
  if (!Drawable(dc) || !IsBrush(brush)) return FALSE;
  std::vector<Box> boxes;
  boxes.reserve(static_cast<size_t>(count));
  Box all{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (int32_t i = 0; i < count; ++i) {
    const Box b = DeviceBox(dc, bars[i].left, bars[i].top, bars[i].right, bars[i].bottom);
    if (b.Empty()) continue;
    boxes.push_back(b);
    all = Box{std::min(all.l, b.l), std::min(all.t, b.t), std::max(all.r, b.r), std::max(all.b, b.b)};
  }
  if (boxes.empty()) return TRUE;
  cairo_t* cr = dc->cr;
  ReachClips(dc, all.l, all.t, all.r, all.b);
  cairo_save(cr);
  if (!SetBrushSource(dc, brush, all.l, all.t, all.r, all.b)) {
    cairo_restore(cr);
    return TRUE;
  }
  cairo_new_path(cr);
  if (cairo_surface_get_type(cairo_get_target(cr)) == CAIRO_SURFACE_TYPE_IMAGE) {
    // Pixels: every bar on whole pixels, without edge blending.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    for (const Box& b : boxes) cairo_rectangle(cr, b.l, b.t, b.r - b.l, b.b - b.t);
    FillPath(dc);
  } else {
    // A page description: the bars that share their top and bottom as one
    // line across their middle, as thick as they are high, dashed: each
    // bar an on length, each gap an off length (two numbers a bar), with
    // flat ends that stop at the bars' edges.
    std::sort(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) {
      return a.t != b.t ? a.t < b.t : a.b != b.b ? a.b < b.b : a.l < b.l;
    });
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    std::vector<double> dashes;
    for (size_t i = 0; i < boxes.size();) {
      const int32_t top = boxes[i].t, bottom = boxes[i].b;
      const int32_t from = boxes[i].l;
      int32_t right = boxes[i].r;
      dashes.assign(1, double(right) - from);
      for (++i; i < boxes.size() && boxes[i].t == top && boxes[i].b == bottom; ++i) {
        if (boxes[i].l <= right) {  // touching or overlapping: one longer bar
          dashes.back() += std::max(0, boxes[i].r - right);
        } else {
          dashes.push_back(double(boxes[i].l) - right);
          dashes.push_back(double(boxes[i].r) - boxes[i].l);
        }
        right = std::max(right, boxes[i].r);
      }
      dashes.push_back(1.0);  // the gap after the last bar
      const double y = (int64_t{top} + bottom) / 2.0;
      cairo_move_to(cr, from, y);
      cairo_line_to(cr, right, y);
      cairo_set_line_width(cr, bottom - top);
      cairo_set_dash(cr, dashes.data(), static_cast<int>(dashes.size()), 0);
      StrokePath(dc);
    }
  }
  cairo_restore(cr);
  return TRUE;
}

BOOL gxInvertRect(HDC dc, const RECT* rect) {
  if (!rect) return FALSE;
  std::lock_guard<std::mutex> lock(Lock());
  if (!Drawable(dc)) return FALSE;
  const Box b = DeviceBox(dc, rect->left, rect->top, rect->right, rect->bottom);
  if (b.Empty()) return TRUE;
  XorShape(dc, [&](cairo_t* c) { cairo_rectangle(c, b.l, b.t, b.r - b.l, b.b - b.t); }, false, 0);
  return TRUE;
}

BOOL gxDrawFocusRect(HDC dc, const RECT* rect) {
  if (!rect) return FALSE;
  std::lock_guard<std::mutex> lock(Lock());
  if (!Drawable(dc)) return FALSE;
  const Box b = DeviceBox(dc, rect->left, rect->top, rect->right, rect->bottom);
  if (b.Empty()) return TRUE;
  // Every other pixel of the one-pixel border, counted from the top left
  // corner, each pixel once (a second drawing inverts the same pixels back).
  XorShape(
      dc,
      [&](cairo_t* c) {
        auto dot = [&](int32_t x, int32_t y) {
          if (((x - b.l) + (y - b.t)) % 2 == 0) cairo_rectangle(c, x, y, 1, 1);
        };
        for (int32_t x = b.l; x < b.r; ++x) {
          dot(x, b.t);
          if (b.b - 1 > b.t) dot(x, b.b - 1);
        }
        for (int32_t y = b.t + 1; y < b.b - 1; ++y) {
          dot(b.l, y);
          if (b.r - 1 > b.l) dot(b.r - 1, y);
        }
      },
      false, 0);
  return TRUE;
}

COLORREF gxGetSysColor(int32_t index) {
  if (index < 0 || index >= kSysColors) return 0;
  return SysColors()[index].load();
}

COLORREF gxSetSysColor(int32_t index, COLORREF colour) {
  if (index < 0 || index >= kSysColors) return 0;
  return SysColors()[index].exchange(colour & 0xFFFFFF);
}

void gxResetSysColors() {
  for (int32_t i = 0; i < kSysColors; ++i) SysColors()[i].store(kDefaultSysColors[i]);
}

// ---------------------------------------------------------------------------
// State, clip and rotation

int32_t gxSaveDC(HDC dc) {
  std::lock_guard<std::mutex> lock(Lock());
  if (!IsDC(dc)) return 0;
  dc->saved.push_back(GXDCSTATE{dc->mapMode, dc->windowOrgX, dc->windowOrgY, dc->windowExtX,
                                dc->windowExtY, dc->viewportOrgX, dc->viewportOrgY,
                                dc->viewportExtX, dc->viewportExtY, dc->font, dc->pen, dc->brush,
                                dc->textColour, dc->textAlign, dc->writeMode, dc->rotation,
                                dc->current, dc->textFx, dc->brushAngle});
  std::copy(dc->innerClip, dc->innerClip + 4, dc->saved.back().innerClip);
  if (dc->cr) cairo_save(dc->cr);
  return static_cast<int32_t>(dc->saved.size());
}

BOOL gxRestoreDC(HDC dc, int32_t level) {
  std::lock_guard<std::mutex> lock(Lock());
  if (!IsDC(dc) || dc->saved.empty()) return FALSE;
  const int32_t n = static_cast<int32_t>(dc->saved.size());
  if (level < 0) level = n + 1 + level;
  if (level < 1 || level > n) return FALSE;
  while (static_cast<int32_t>(dc->saved.size()) >= level) {
    const GXDCSTATE s = dc->saved.back();
    dc->saved.pop_back();
    dc->mapMode = s.mapMode;
    dc->windowOrgX = s.windowOrgX;
    dc->windowOrgY = s.windowOrgY;
    dc->windowExtX = s.windowExtX;
    dc->windowExtY = s.windowExtY;
    dc->viewportOrgX = s.viewportOrgX;
    dc->viewportOrgY = s.viewportOrgY;
    dc->viewportExtX = s.viewportExtX;
    dc->viewportExtY = s.viewportExtY;
    dc->font = (s.font && IsFont(s.font)) ? s.font : StockFont();
    dc->pen = s.pen;
    dc->brush = s.brush;
    dc->textColour = s.textColour;
    dc->textAlign = s.textAlign;
    dc->writeMode = s.writeMode;
    dc->rotation = s.rotation;
    dc->current = s.current;
    dc->textFx = s.textFx;
    dc->brushAngle = s.brushAngle;
    EndCairoLevel(dc, s);
    std::copy(s.innerClip, s.innerClip + 4, dc->innerClip);
  }
  if (dc->cr) ApplyMatrix(dc);
  return TRUE;
}

BOOL gxIntersectClipRect(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  std::lock_guard<std::mutex> lock(Lock());
  if (!Drawable(dc)) return FALSE;
  const Box b = DeviceBox(dc, left, top, right, bottom);
  cairo_rectangle(dc->cr, b.l, b.t, std::max(0, b.r - b.l), std::max(0, b.b - b.t));
  cairo_clip(dc->cr);
  NarrowInnerClip(dc, b.l, b.t, std::max(b.l, b.r), std::max(b.t, b.b));
  return TRUE;
}

namespace {

// The ellipse inscribed in a device box, as a closed sub-path.
void EllipsePath(cairo_t* cr, const Box& b) {
  cairo_save(cr);
  cairo_translate(cr, (b.l + b.r) / 2.0, (b.t + b.b) / 2.0);
  cairo_scale(cr, (b.r - b.l) / 2.0, (b.b - b.t) / 2.0);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
  cairo_restore(cr);
}

// Takes a box or the ellipse in it out of the clip: everything but the shape
// is the clip's bounds (grown to hold the box) and the shape, even-odd.
void ExcludeFromClip(GXDC* dc, const Box& b, bool ellipse) {
  cairo_t* cr = dc->cr;
  double x0, y0, x1, y1;
  cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
  x0 = std::min(x0, double(b.l)) - 1;
  y0 = std::min(y0, double(b.t)) - 1;
  x1 = std::max(x1, double(b.r)) + 1;
  y1 = std::max(y1, double(b.b)) + 1;
  cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
  if (ellipse)
    EllipsePath(cr, b);
  else
    cairo_rectangle(cr, b.l, b.t, b.r - b.l, b.b - b.t);
  // What lies beside the shape's box and inside the clip before stays so.
  const std::vector<double> before(dc->innerClip, dc->innerClip + 4);
  ClipPath(dc, true);
  std::copy(before.begin(), before.end(), dc->innerClip);
  ExcludeFromInnerClip(dc, b.l, b.t, b.r, b.b);
}

}  // namespace

BOOL gxExcludeClipRect(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  std::lock_guard<std::mutex> lock(Lock());
  if (!Drawable(dc)) return FALSE;
  const Box b = DeviceBox(dc, left, top, right, bottom);
  if (b.Empty()) return TRUE;
  ExcludeFromClip(dc, b, false);
  return TRUE;
}

BOOL gxIntersectClipEllipse(HDC dc, const RECT* rect) {
  if (!rect) return FALSE;
  std::lock_guard<std::mutex> lock(Lock());
  if (!Drawable(dc)) return FALSE;
  const Box b = DeviceBox(dc, rect->left, rect->top, rect->right, rect->bottom);
  cairo_t* cr = dc->cr;
  if (b.Empty())
    cairo_rectangle(cr, 0, 0, 0, 0);
  else
    EllipsePath(cr, b);
  ClipPath(dc, false);
  return TRUE;
}

BOOL gxIntersectClipPolygon(HDC dc, const POINT* points, int32_t count) {
  if (!points || count < 0) return FALSE;
  std::lock_guard<std::mutex> lock(Lock());
  if (!Drawable(dc)) return FALSE;
  cairo_t* cr = dc->cr;
  cairo_new_path(cr);
  if (count < 3) {
    cairo_rectangle(cr, 0, 0, 0, 0);
    ClipPath(dc, false);
  } else {
    for (int32_t i = 0; i < count; ++i) cairo_line_to(cr, DX(dc, points[i].x), DY(dc, points[i].y));
    cairo_close_path(cr);
    ClipPath(dc, true);
  }
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  return TRUE;
}

BOOL gxExcludeClipEllipse(HDC dc, const RECT* rect) {
  if (!rect) return FALSE;
  std::lock_guard<std::mutex> lock(Lock());
  if (!Drawable(dc)) return FALSE;
  const Box b = DeviceBox(dc, rect->left, rect->top, rect->right, rect->bottom);
  if (b.Empty()) return TRUE;
  ExcludeFromClip(dc, b, true);
  return TRUE;
}

BOOL gxRectVisible(HDC dc, const RECT* rect) {
  if (!rect) return FALSE;
  std::lock_guard<std::mutex> lock(Lock());
  if (!Drawable(dc)) return FALSE;
  const Box b = DeviceBox(dc, rect->left, rect->top, rect->right, rect->bottom);
  cairo_t* cr = dc->cr;
  // The device box under the rotation.
  double xs[4] = {double(b.l), double(b.r), double(b.r), double(b.l)};
  double ys[4] = {double(b.t), double(b.t), double(b.b), double(b.b)};
  double l = 1e18, t = 1e18, r = -1e18, bt = -1e18;
  for (int i = 0; i < 4; ++i) {
    cairo_user_to_device(cr, &xs[i], &ys[i]);
    l = std::min(l, xs[i]);
    r = std::max(r, xs[i]);
    t = std::min(t, ys[i]);
    bt = std::max(bt, ys[i]);
  }
  cairo_save(cr);
  cairo_identity_matrix(cr);
  double x0, y0, x1, y1;
  cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
  cairo_restore(cr);
  if (dc->kind == 3) {
    x0 = std::max(x0, 0.0);
    y0 = std::max(y0, 0.0);
    x1 = std::min(x1, double(cairo_image_surface_get_width(dc->surface)));
    y1 = std::min(y1, double(cairo_image_surface_get_height(dc->surface)));
  }
  if (!(r > x0 && l < x1 && bt > y0 && t < y1)) return FALSE;
  // A clip made of rectangles (the usual case): the box must meet one.
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(cr);
  cairo_restore(cr);
  bool visible = true;
  if (list->status == CAIRO_STATUS_SUCCESS) {
    visible = false;
    for (int i = 0; i < list->num_rectangles && !visible; ++i) {
      const auto& c = list->rectangles[i];
      visible = r > c.x && l < c.x + c.width && bt > c.y && t < c.y + c.height;
    }
  }
  cairo_rectangle_list_destroy(list);
  return visible ? TRUE : FALSE;
}

BOOL gxGetClipBox(HDC dc, RECT* rect) {
  if (!rect) return FALSE;
  std::lock_guard<std::mutex> lock(Lock());
  if (!Drawable(dc)) return FALSE;
  double x0, y0, x1, y1;
  cairo_clip_extents(dc->cr, &x0, &y0, &x1, &y1);
  if (dc->kind == 3) {
    x0 = std::max(x0, 0.0);
    y0 = std::max(y0, 0.0);
    x1 = std::min(x1, double(cairo_image_surface_get_width(dc->surface)));
    y1 = std::min(y1, double(cairo_image_surface_get_height(dc->surface)));
  }
  auto lx = [&](double d) {
    return ToLogical(static_cast<int32_t>(std::floor(d)), dc->windowOrgX, dc->windowExtX, dc->viewportOrgX, dc->viewportExtX);
  };
  auto ly = [&](double d) {
    return ToLogical(static_cast<int32_t>(std::floor(d)), dc->windowOrgY, dc->windowExtY, dc->viewportOrgY, dc->viewportExtY);
  };
  int32_t l = lx(x0), r = lx(std::ceil(x1)), t = ly(y0), b = ly(std::ceil(y1));
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  *rect = RECT{l, t, r, b};
  return TRUE;
}

BOOL gxRotateDC(HDC dc, int32_t angle, int32_t x, int32_t y, GXROTATEPARAMS* old) {
  std::lock_guard<std::mutex> lock(Lock());
  if (!IsDC(dc)) return FALSE;
  if (old) *old = dc->rotation;
  dc->rotation = GXROTATEPARAMS{angle % 36000, DX(dc, x), DY(dc, y)};
  if (dc->cr) ApplyMatrix(dc);
  return TRUE;
}

BOOL gxRotateDCEx(HDC dc, int32_t angle, GXROTATEPARAMS* old) {
  std::lock_guard<std::mutex> lock(Lock());
  if (!IsDC(dc)) return FALSE;
  if (old) *old = dc->rotation;
  dc->rotation.angle = static_cast<int32_t>((int64_t{dc->rotation.angle} + angle) % 36000);
  if (dc->cr) ApplyMatrix(dc);
  return TRUE;
}

BOOL gxSetDCRotateParams(HDC dc, const GXROTATEPARAMS* params) {
  if (!params) return FALSE;
  std::lock_guard<std::mutex> lock(Lock());
  if (!IsDC(dc)) return FALSE;
  dc->rotation = *params;
  dc->rotation.angle %= 36000;
  if (dc->cr) ApplyMatrix(dc);
  return TRUE;
}

BOOL gxGetDCRotateParams(HDC dc, GXROTATEPARAMS* params) {
  if (!params) return FALSE;
  std::lock_guard<std::mutex> lock(Lock());
  if (!IsDC(dc)) return FALSE;
  *params = dc->rotation;
  return TRUE;
}

BOOL gxOffsetRotateOrg(HDC dc, int32_t dx, int32_t dy) {
  std::lock_guard<std::mutex> lock(Lock());
  if (!IsDC(dc)) return FALSE;
  const int32_t ddx = DX(dc, dx) - DX(dc, 0), ddy = DY(dc, dy) - DY(dc, 0);
  dc->rotation.originX += ddx;
  dc->rotation.originY += ddy;
  if (dc->cr) ApplyMatrix(dc);
  return TRUE;
}

// ---------------------------------------------------------------------------
// Layers

HDC gxBeginCosmeticDC(HDC dc, const RECT* rect, int32_t mode, BOOL* made) {
  if (made) *made = FALSE;
  std::lock_guard<std::mutex> lock(Lock());
  if (!IsDC(dc)) return nullptr;
  if (!dc->cr) return dc;
  // A printed label's layer (mode 4) is closed opaque: on a printer's PDF
  // surface the label is drawn straight onto the page, which looks the
  // same. A layer there would be a group the surface keeps a record of
  // until the job ends, so a job's memory would grow with its labels.
  if (mode == 4 && dc->kind == 4) return dc;
  cairo_save(dc->cr);
  if (rect) {
    // The layer covers the rectangle and whatever a turn about one of its
    // corners can reach, not the whole surface: a group as large as the
    // page for each transparent object would dominate the paint.
    const Box b = DeviceBox(dc, rect->left, rect->top, rect->right, rect->bottom);
    const double reach = std::ceil(std::hypot(double(b.r) - b.l, double(b.b) - b.t)) + 2;
    cairo_rectangle(dc->cr, b.l - reach, b.t - reach, (b.r - b.l) + 2 * reach, (b.b - b.t) + 2 * reach);
    cairo_clip(dc->cr);
  }
  dc->layerInnerClips.emplace_back(dc->innerClip, dc->innerClip + 4);
  ForgetInnerClip(dc);
  cairo_push_group(dc->cr);
  ++dc->layers;
  if (made) *made = TRUE;
  return dc;
}

namespace {

// How a closed layer meets what lies below, by the record's first word: the
// kind of the label block whose designs the board draws into the layer.
// 0 (and any word not listed) lays the layer over the drawing below.
//   1 a label of a coloured stock: the paper keeps its colour whether or
//     not designs are blended, so the design is ink on that paper: each
//     channel multiplied, white ink leaves the paper as it is;
//   2 a medium whose colour shows only when designs are blended into it:
//     the design keeps its lightness and takes the medium's hue and
//     saturation, a preview in the medium's one tone;
//   3 a label without a fill of its own: the design only darkens what
//     shows through it (each channel the darker), its light parts vanish;
//   4 the reverse, marks that only lighten the medium below (each
//     channel screened).
cairo_operator_t LayerOperator(uint32_t mode) {
  switch (mode) {
    case 1: return CAIRO_OPERATOR_MULTIPLY;
    case 2: return CAIRO_OPERATOR_HSL_LUMINOSITY;
    case 3: return CAIRO_OPERATOR_DARKEN;
    case 4: return CAIRO_OPERATOR_SCREEN;
    default: return CAIRO_OPERATOR_OVER;
  }
}

}  // namespace

HDC gxEndCosmeticDCEx(HDC dc, const GXCOSMETICDCEX* record) {
  std::lock_guard<std::mutex> lock(Lock());
  if (!IsDC(dc)) return nullptr;
  if (!dc->cr || dc->layers <= 0) return dc;
  --dc->layers;
  cairo_pop_group_to_source(dc->cr);
  const uint32_t alpha = record ? std::min<uint32_t>(record->alpha, 255) : 255;
  cairo_save(dc->cr);
  cairo_identity_matrix(dc->cr);
  cairo_set_operator(dc->cr, LayerOperator(record ? record->reserved[0] : 0));
  cairo_paint_with_alpha(dc->cr, alpha / 255.0);
  cairo_restore(dc->cr);
  cairo_restore(dc->cr);  // the layer's bounds
  if (!dc->layerInnerClips.empty()) {
    std::copy(dc->layerInnerClips.back().begin(), dc->layerInnerClips.back().end(), dc->innerClip);
    dc->layerInnerClips.pop_back();
  }
  return dc;
}

// ---------------------------------------------------------------------------
// Text

COLORREF gxSetTextColor(HDC dc, COLORREF colour) {
  std::lock_guard<std::mutex> lock(Lock());
  if (!IsDC(dc)) return 0xFFFFFFFF;
  const COLORREF prev = dc->textColour;
  dc->textColour = Kept(colour);
  return prev;
}

int32_t gxSetTextAlign(HDC dc, int32_t align) {
  std::lock_guard<std::mutex> lock(Lock());
  if (!IsDC(dc)) return -1;
  const int32_t prev = dc->textAlign;
  dc->textAlign = align;
  return prev;
}

BOOL gxExtTextOut(HDC dc, int32_t x, int32_t y, uint32_t options, const RECT* rect, GXCSTR text,
                  int32_t count, const int32_t* dx) {
  if (!text && count != 0) return FALSE;
  std::lock_guard<std::mutex> lock(Lock());
  if (!Drawable(dc)) return FALSE;
  GXFONTOBJ* font = dc->font ? dc->font : StockFont();
  if (!font) return FALSE;
  const size_t n = count < 0 ? kvos::U16Len(text) : static_cast<size_t>(count);
  // Codes with their logical advances.
  struct Unit {
    uint32_t code;
    int64_t x;      // logical offset from the start
    int32_t adv;
  };
  std::vector<Unit> units;
  units.reserve(n);
  int64_t pos = 0;
  int32_t blanks = 0;
  for (size_t i = 0; i < n; ++i) {
    uint32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
      ++i;
    }
    const int32_t a = dx ? dx[i] : CharWidth(font, c);
    units.push_back(Unit{c, pos, a});
    pos += a;
    if (c == 32) ++blanks;
  }
  const int64_t total = pos;
  // Justified output: the blanks take the room up to the rectangle's right.
  if ((options & 0x4000) && rect && blanks > 0) {
    const int64_t extra = int64_t{rect->right} - x - total;
    if (extra > 0) {
      const int64_t step = (extra << 16) / blanks;
      int64_t acc = 0;
      int64_t shift = 0;
      for (auto& u : units) {
        u.x += shift;
        if (u.code == 32) {
          acc += step;
          const int64_t whole = acc >> 16;
          acc -= whole << 16;
          shift += whole;
        }
      }
    }
  }
  const GXTEXTMETRIC& m = font->metric;
  int64_t ox = x;
  if ((dc->textAlign & 6) == 6) ox -= total / 2;
  const double sy = ScaleY(dc);
  const double yDir = (double(dc->viewportExtY) / dc->windowExtY) < 0 ? -1.0 : 1.0;
  double baseline = FY(dc, y);
  if ((dc->textAlign & 24) != 24) baseline += m.ascent * sy;  // y names the cell's top
  (void)yDir;
  cairo_t* cr = dc->cr;
  cairo_save(cr);
  const double innerBefore[4] = {dc->innerClip[0], dc->innerClip[1], dc->innerClip[2], dc->innerClip[3]};
  if ((options & 4) && rect) {
    const Box b = DeviceBox(dc, rect->left, rect->top, rect->right, rect->bottom);
    cairo_rectangle(cr, b.l, b.t, std::max(0, b.r - b.l), std::max(0, b.b - b.t));
    cairo_clip(cr);
    NarrowInnerClip(dc, b.l, b.t, std::max(b.l, b.r), std::max(b.t, b.b));
  }
  const bool caps = (font->spec.style & GX_FS_CAPS) != 0 || font->spec.smallCaps != 0;
  const double fullSize = font->height * sy;
  const double smallSize = font->capsHeight * sy;
  const double widthScale = font->widthPct / 100.0;
  // The glyphs of the run, offset by (offX, offY) device pixels: filled in
  // the current source, or added to the path when asPath is set.
  auto glyphs = [&](double offX, double offY, bool asPath, bool stroked = false) {
    if (font->testFont) {
      // Boxes of ink: 1/10 to 9/10 of the advance, baseline up to 7/10 of
      // the ascent.
      cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
      // A box wholly outside the clip's extents lights no pixel: a band
      // repaint clips long lines to a strip, and the boxes it clips away
      // are left out of the path instead of being filled into nothing.
      // (A stroked path reaches past its boxes: it keeps them all.)
      double cx0 = 0, cy0 = 0, cx1 = 0, cy1 = 0;
      if (!stroked) cairo_clip_extents(cr, &cx0, &cy0, &cx1, &cy1);
      std::vector<PixelBox> boxes;
      boxes.reserve(units.size());
      // The tops and heights of the boxes, the same for every capital and
      // for every small capital of the run.
      struct Rows {
        double top, height;
      };
      auto rows = [&](bool small) {
        const double asc = (small ? MulDivRound(font->capsHeight, 4, 5) : m.ascent) * sy;
        const double top = RoundHalfAway(baseline - asc * 7 / 10);
        return Rows{top, std::max(1.0, RoundHalfAway(baseline) - top)};
      };
      const Rows full = rows(false);
      const Rows smallRows = font->spec.smallCaps ? rows(true) : full;
      for (const auto& u : units) {
        if (u.code == 32 || u.code < 32) continue;
        const bool small = font->spec.smallCaps && IsLower(u.code);
        const double l = RoundHalfAway(FX(dc, ox + u.x + u.adv / 10));
        const double r = RoundHalfAway(FX(dc, ox + u.x + u.adv * 9 / 10));
        const double top = small ? smallRows.top : full.top;
        const double bx = std::min(l, r) + offX, by = top + offY;
        const double bw = std::max(1.0, std::fabs(r - l)), bh = small ? smallRows.height : full.height;
        if (!stroked && (bx >= cx1 || bx + bw <= cx0 || by >= cy1 || by + bh <= cy0)) continue;
        boxes.push_back(PixelBox{bx, by, bw, bh});
      }
      if (!asPath && FillBoxesDirect(cr, boxes)) return;
      for (const PixelBox& b : boxes) cairo_rectangle(cr, b.l, b.t, b.w, b.h);
      if (!asPath) FillPath(dc);
    } else if (font->file >= 0) {
      FaceFile& ff = Faces().files[font->file];
      cairo_font_face_t* face = FaceOfFile(font->file);
      if (!face || !ff.face) return;
      cairo_set_font_face(cr, face);
      cairo_font_options_t* fo = cairo_font_options_create();
      cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
      cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
      cairo_font_options_set_antialias(fo, CAIRO_ANTIALIAS_GRAY);
      cairo_set_font_options(cr, fo);
      cairo_font_options_destroy(fo);
      double lastSize = -1;
      int lastFile = font->file;  // the face set on the context
      std::vector<cairo_glyph_t> run;
      auto flush = [&]() {
        if (run.empty()) return;
        if (asPath) {
          cairo_glyph_path(cr, run.data(), static_cast<int>(run.size()));
        } else {
          ShowGlyphs(dc, run.data(), static_cast<int>(run.size()));
        }
        run.clear();
      };
      for (const auto& u : units) {
        if (u.code < 32) continue;
        uint32_t code = u.code;
        bool small = false;
        if (caps && IsLower(code)) {
          small = font->spec.smallCaps != 0;
          code = UpperCase(code);
        }
        const double size = small ? smallSize : fullSize;
        if (size != lastSize) {
          flush();
          cairo_matrix_t fm;
          cairo_matrix_init_scale(&fm, size * widthScale, size);
          cairo_set_font_matrix(cr, &fm);
          lastSize = size;
        }
        // A code the chosen face lacks is drawn in the face that holds it
        // (the document keeps naming the chosen one).
        int drawn = font->file;
        uint32_t gi = FaceGlyph(ff, code);
        if (!gi) {
          const int other = FallbackFile(font->file, code);
          if (other >= 0 && other != font->file) {
            if (cairo_font_face_t* otherFace = FaceOfFile(other)) {
              drawn = other;
              gi = FaceGlyph(Faces().files[other], code);
              if (drawn != lastFile) {
                flush();
                cairo_set_font_face(cr, otherFace);
                lastFile = drawn;
              }
            }
          }
        }
        if (drawn != lastFile) {
          flush();
          cairo_set_font_face(cr, face);
          lastFile = drawn;
        }
        run.push_back(cairo_glyph_t{gi, FX(dc, ox + u.x) + offX, baseline + offY});
      }
      flush();
    }
  };
  const GXTEXTFXSTATE& fx = dc->textFx;
  if (!fx.on) {
    cairo_set_source_rgb(cr, R(dc->textColour), G(dc->textColour), B(dc->textColour));
    glyphs(0, 0, false);
  } else {
    // Blends spread over the effect's bounds (the text's own extent when
    // the bounds are empty).
    Box area{fx.bounds.left, fx.bounds.top, fx.bounds.right, fx.bounds.bottom};
    if (area.Empty()) {
      area.l = static_cast<int32_t>(std::floor(FX(dc, ox)));
      area.r = static_cast<int32_t>(std::ceil(FX(dc, ox + total)));
      area.t = static_cast<int32_t>(std::floor(baseline - m.ascent * sy));
      area.b = static_cast<int32_t>(std::ceil(baseline + m.descent * sy));
      if (area.r < area.l) std::swap(area.l, area.r);
    }
    if (fx.hasShadow && fx.opacity > 0) {
      cairo_push_group(cr);
      if (SetBrushSource(dc, &fx.shadow, area.l, area.t, area.r, area.b)) {
        glyphs(fx.dx * ScaleX(dc), fx.dy * ScaleY(dc), true);
        FillPath(dc);
      }
      cairo_pop_group_to_source(cr);
      cairo_paint_with_alpha(cr, std::min(255, fx.opacity) / 255.0);
    }
    if ((fx.flags & 1) && fx.hasFill) {
      // Flag bits 0 and 1 link the fill's first and second colour to the
      // text's: those colours are the run's text colour, not the brush's,
      // unless the fill keeps the brush's colours.
      GXBRUSHOBJ fill = fx.fill;
      const bool linked = !(fx.flags & GX_TFX_BRUSH_COLOURS);
      if (linked && (fx.flags & 1)) fill.log.colour = dc->textColour;
      if (linked && (fx.flags & 2)) fill.log.colour2 = dc->textColour;
      if (SetBrushSource(dc, &fill, area.l, area.t, area.r, area.b)) {
        glyphs(0, 0, true);
        FillPath(dc);
      }
    } else if (!fx.hasOutline) {
      cairo_set_source_rgb(cr, R(dc->textColour), G(dc->textColour), B(dc->textColour));
      glyphs(0, 0, false);
    }
    if (fx.hasOutline && fx.outline.style != 5) {
      const COLORREF c = fx.outline.colour;
      cairo_set_source_rgb(cr, R(c), G(c), B(c));
      cairo_set_line_width(cr, std::max(1.0, std::max(0, fx.outline.width) * ScaleX(dc)));
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
      glyphs(0, 0, true, true);
      StrokePath(dc);
    }
    cairo_set_source_rgb(cr, R(dc->textColour), G(dc->textColour), B(dc->textColour));
  }
  // Underline and strike-out from the face's metrics (the test face: an
  // underline of 1/14 of the height at half the descent).
  const uint16_t style = font->spec.style;
  if ((style & (GX_FS_UNDERLINE | GX_FS_DOUBLE | GX_FS_STRIKE)) && !units.empty()) {
    double thick = std::max(1.0, std::round(font->height * sy / 14));
    double under = std::max(1.0, m.descent * sy / 2);
    if (!font->testFont && font->file >= 0 && Faces().files[font->file].face) {
      FT_Face f = Faces().files[font->file].face;
      if (f->units_per_EM > 0 && f->underline_thickness > 0) {
        thick = std::max(1.0, std::round(double(f->underline_thickness) * fullSize / f->units_per_EM));
        under = std::max(1.0, -double(f->underline_position) * fullSize / f->units_per_EM);
      }
    }
    const double l = FX(dc, ox), r = FX(dc, ox + units.back().x + units.back().adv);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    auto bar = [&](double top) {
      cairo_rectangle(cr, std::round(std::min(l, r)), std::round(top), std::max(1.0, std::round(std::fabs(r - l))), thick);
    };
    if (style & GX_FS_UNDERLINE || style & GX_FS_DOUBLE) {
      bar(baseline + under - thick / 2);
      if (style & GX_FS_DOUBLE) bar(baseline + under + thick * 1.5);
    }
    if (style & GX_FS_STRIKE) bar(baseline - m.ascent * sy * 0.3);
    FillPath(dc);
  }
  cairo_restore(cr);
  std::copy(innerBefore, innerBefore + 4, dc->innerClip);
  return TRUE;
}

// ---------------------------------------------------------------------------
// Images

namespace {

BOOL PaintSurface(GXDC* dc, cairo_surface_t* image, int32_t width, int32_t height, const RECT* rect,
                  uint32_t mirror) {
  const Box b = DeviceBox(dc, rect->left, rect->top, rect->right, rect->bottom);
  if (b.Empty() || width < 1 || height < 1) return TRUE;
  cairo_t* cr = dc->cr;
  ReachClips(dc, b.l, b.t, b.r, b.b);
  cairo_save(cr);
  cairo_rectangle(cr, b.l, b.t, b.r - b.l, b.b - b.t);
  cairo_clip(cr);
  cairo_translate(cr, b.l, b.t);
  double sx = double(b.r - b.l) / width, sy = double(b.b - b.t) / height;
  if (mirror & 0x10) {
    cairo_translate(cr, b.r - b.l, 0);
    sx = -sx;
  }
  if (mirror & 0x20) {
    cairo_translate(cr, 0, b.b - b.t);
    sy = -sy;
  }
  cairo_scale(cr, sx, sy);
  cairo_set_source_surface(cr, image, 0, 0);
  // A draft (0x80) takes the nearest pixel: quick, and plainly a draft.
  cairo_pattern_set_filter(cairo_get_source(cr), (mirror & 0x80) ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
  // Pixels: the edges are padded so that scaling blends no transparency in.
  // A PDF page places the image itself, exactly over the rectangle; a padded
  // source there would be a new image for every placement, embedded again
  // and recorded by the surface until the job ends.
  cairo_pattern_set_extend(cairo_get_source(cr), dc->kind == 4 ? CAIRO_EXTEND_NONE : CAIRO_EXTEND_PAD);
  PaintSource(dc, 1);
  cairo_restore(cr);
  return TRUE;
}

// Whether gxDrawImage may paint the caller's pixels without copying them:
// onto an image, which composites at once and keeps nothing of its source
// (a PDF page or a recording holds its sources until it is finished, so it
// gets a copy), from rows that are whole pixels apart and do not overlap
// the image drawn on. A copy also costs as much as the paint itself: the
// window's band repaint draws a band image on every keystroke.
// Whether every pixel of the image is opaque. Such pixels painted as an
// image without alpha come out the same, and the copy of an opaque image
// is a plain copy of its rows instead of a blend of every pixel.
bool Opaque(const uint8_t* argb, int32_t width, int32_t height, int32_t stride) {
  using Quad = uint32_t __attribute__((vector_size(16)));
  constexpr uint32_t kAlpha = 0xFF000000u;
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* row = argb + size_t(y) * size_t(stride);
    Quad all[4] = {{kAlpha, kAlpha, kAlpha, kAlpha}, {kAlpha, kAlpha, kAlpha, kAlpha},
                   {kAlpha, kAlpha, kAlpha, kAlpha}, {kAlpha, kAlpha, kAlpha, kAlpha}};
    int32_t x = 0;
    for (; x + 16 <= width; x += 16) {
      Quad q[4];
      std::memcpy(q, row + size_t(x) * 4, sizeof q);
      for (int k = 0; k < 4; ++k) all[k] &= q[k];
    }
    for (; x + 4 <= width; x += 4) {
      Quad q;
      std::memcpy(&q, row + size_t(x) * 4, sizeof q);
      all[0] &= q;
    }
    const Quad both = all[0] & all[1] & all[2] & all[3];
    uint32_t rest = both[0] & both[1] & both[2] & both[3];
    for (; x < width; ++x) {
      uint32_t p;
      std::memcpy(&p, row + size_t(x) * 4, sizeof p);
      rest &= p;
    }
    if ((rest & kAlpha) != kAlpha) return false;
  }
  return true;
}

// Whether the image lands on the context's pixels one for one: unscaled,
// unmirrored and unturned, shifted by whole pixels.
bool CopiedOneForOne(GXDC* dc, const RECT* rect, int32_t width, int32_t height, uint32_t mirror) {
  if (mirror & 0x30) return false;
  const Box b = DeviceBox(dc, rect->left, rect->top, rect->right, rect->bottom);
  if (b.r - b.l != width || b.b - b.t != height) return false;
  cairo_matrix_t m;
  cairo_get_matrix(dc->cr, &m);
  return m.xx == 1.0 && m.yy == 1.0 && m.xy == 0.0 && m.yx == 0.0 && IsWhole(m.x0) && IsWhole(m.y0);
}

bool ReadsImageInPlace(GXDC* dc, const uint8_t* argb, int32_t height, int32_t stride) {
  if (stride % 4 != 0 || reinterpret_cast<uintptr_t>(argb) % 4 != 0) return false;
  cairo_surface_t* target = cairo_get_group_target(dc->cr);
  if (!target || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE) return false;
  const uint8_t* data = cairo_image_surface_get_data(target);
  if (!data) return false;
  const auto lo = reinterpret_cast<uintptr_t>(data);
  const uintptr_t hi = lo + static_cast<uintptr_t>(cairo_image_surface_get_stride(target)) *
                                static_cast<uintptr_t>(cairo_image_surface_get_height(target));
  const auto from = reinterpret_cast<uintptr_t>(argb);
  const uintptr_t to = from + static_cast<uintptr_t>(stride) * static_cast<uintptr_t>(height);
  return to <= lo || from >= hi;
}

}  // namespace

BOOL gxDrawImage(HDC dc, const uint8_t* argb, int32_t width, int32_t height, int32_t stride,
                 const RECT* rect, uint32_t mirror) {
  if (!argb || !rect || width < 1 || height < 1 || width > kMaxSide || height > kMaxSide ||
      stride < width * 4)
    return FALSE;
  std::lock_guard<std::mutex> lock(Lock());
  if (!Drawable(dc)) return FALSE;
  if (ReadsImageInPlace(dc, argb, height, stride)) {
    // An image is composited at once: the pixels are read where they lie.
    // Finished before it is let go, the wrapper keeps no hold on them.
    // Opaque pixels copied one for one are read as pixels without alpha:
    // the same colours, copied instead of blended.
    const cairo_format_t format = CopiedOneForOne(dc, rect, width, height, mirror) && Opaque(argb, width, height, stride)
                                      ? CAIRO_FORMAT_RGB24
                                      : CAIRO_FORMAT_ARGB32;
    cairo_surface_t* s =
        cairo_image_surface_create_for_data(const_cast<uint8_t*>(argb), format, width, height, stride);
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
      const BOOL ok = PaintSurface(dc, s, width, height, rect, mirror);
      cairo_surface_finish(s);
      cairo_surface_destroy(s);
      return ok;
    }
    cairo_surface_destroy(s);
  }
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return FALSE;
  }
  uint8_t* d = cairo_image_surface_get_data(s);
  const int ds = cairo_image_surface_get_stride(s);
  for (int32_t y = 0; y < height; ++y) std::memcpy(d + y * ds, argb + size_t(y) * stride, size_t(width) * 4);
  cairo_surface_mark_dirty(s);
  const BOOL ok = PaintSurface(dc, s, width, height, rect, mirror);
  cairo_surface_destroy(s);
  return ok;
}

namespace {

// Picture file bytes (gxwin/imagedecode.h) as an image surface that owns
// the decoded pixels; null when they do not decode or claim more pixels
// than allowed.
cairo_surface_t* DecodeFile(const uint8_t* bytes, uint32_t length) {
  if (!bytes || length < 8) return nullptr;
  int32_t w = 0, h = 0;
  uint32_t* pixels = gxDecodeImagePixels(bytes, length, GX_IMGFMT_NONE, 1, nullptr, &w, &h);
  if (!pixels) return nullptr;
  if (w > kMaxSide || h > kMaxSide) {
    free(pixels);
    return nullptr;
  }
  static cairo_user_data_key_t kPixels;
  cairo_surface_t* s = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels),
                                                           CAIRO_FORMAT_ARGB32, w, h, w * 4);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_set_user_data(s, &kPixels, pixels, free) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    free(pixels);
    return nullptr;
  }
  return s;
}

}  // namespace

namespace {

// The last image files drawn, decoded, by their bytes. A label's artwork is
// drawn again on every label of a job: decoded once, it is one image to a
// PDF page's surface (one id, embedded once), where a fresh decoding each
// time would be embedded again for every label and leave the surface a
// record of each until the job ends. Bounded in entries and bytes; guarded
// by the library's lock.
struct DecodedFile {
  std::string bytes;  // the file's bytes, compared whole
  cairo_surface_t* surface = nullptr;
  uint64_t used = 0;
};
constexpr size_t kDecodedFiles = 8;
constexpr size_t kDecodedBytes = size_t{48} << 20;
std::vector<DecodedFile>& DecodedFiles() {
  static auto* files = new std::vector<DecodedFile>;
  return *files;
}
uint64_t g_decodedUse = 0, g_decodedId = 0;

size_t DecodedSize(const DecodedFile& f) {
  return f.bytes.size() + static_cast<size_t>(cairo_image_surface_get_stride(f.surface)) *
                              static_cast<size_t>(cairo_image_surface_get_height(f.surface));
}

// The decoded image of the bytes (a reference the caller releases), from
// the cache or decoded now and kept; null when they do not decode.
cairo_surface_t* DecodeFileCached(const uint8_t* bytes, uint32_t length) {
  std::vector<DecodedFile>& files = DecodedFiles();
  for (DecodedFile& f : files) {
    if (f.bytes.size() == length && std::memcmp(f.bytes.data(), bytes, length) == 0) {
      f.used = ++g_decodedUse;
      return cairo_surface_reference(f.surface);
    }
  }
  cairo_surface_t* s = DecodeFile(bytes, length);
  if (!s) return nullptr;
  DecodedFile entry;
  try {
    entry.bytes.assign(reinterpret_cast<const char*>(bytes), length);
  } catch (...) {
    return s;  // drawn without being kept
  }
  const std::string id = "kvgdi-image-" + std::to_string(++g_decodedId);
  if (auto* tag = static_cast<unsigned char*>(malloc(id.size()))) {
    memcpy(tag, id.data(), id.size());
    cairo_surface_set_mime_data(s, CAIRO_MIME_TYPE_UNIQUE_ID, tag, id.size(), free, tag);
  }
  entry.surface = cairo_surface_reference(s);
  entry.used = ++g_decodedUse;
  if (DecodedSize(entry) > kDecodedBytes) {
    cairo_surface_destroy(entry.surface);
    return s;
  }
  // The least recently drawn go first, until the new one fits.
  size_t total = DecodedSize(entry);
  for (const DecodedFile& f : files) total += DecodedSize(f);
  while (!files.empty() && (files.size() >= kDecodedFiles || total > kDecodedBytes)) {
    auto oldest = std::min_element(files.begin(), files.end(),
                                   [](const DecodedFile& a, const DecodedFile& b) { return a.used < b.used; });
    total -= DecodedSize(*oldest);
    cairo_surface_destroy(oldest->surface);
    files.erase(oldest);
  }
  try {
    files.push_back(std::move(entry));
  } catch (...) {
    cairo_surface_destroy(entry.surface);
  }
  return s;
}

}  // namespace

BOOL gxDrawImageFile(HDC dc, const uint8_t* bytes, uint32_t length, const RECT* rect, uint32_t mirror) {
  if (!bytes || !rect || length < 8) return FALSE;
  std::lock_guard<std::mutex> lock(Lock());
  if (!Drawable(dc)) return FALSE;
  cairo_surface_t* s = DecodeFileCached(bytes, length);
  if (!s) return FALSE;
  const BOOL ok = PaintSurface(dc, s, cairo_image_surface_get_width(s), cairo_image_surface_get_height(s), rect, mirror);
  cairo_surface_destroy(s);
  return ok;
}

GXIMAGE* gxDecodeImage(const uint8_t* bytes, uint32_t length) {
  cairo_surface_t* s = DecodeFile(bytes, length);
  if (!s) return nullptr;
  auto* image = new (std::nothrow) GXIMAGE{s};
  if (!image) cairo_surface_destroy(s);
  return image;
}

uint64_t gxImageBytes(const GXIMAGE* image) {
  if (!image) return 0;
  return static_cast<uint64_t>(cairo_image_surface_get_stride(image->surface)) *
         static_cast<uint64_t>(cairo_image_surface_get_height(image->surface));
}

BOOL gxImageSize(const GXIMAGE* image, int32_t* width, int32_t* height) {
  if (width) *width = 0;
  if (height) *height = 0;
  if (!image) return FALSE;
  if (width) *width = cairo_image_surface_get_width(image->surface);
  if (height) *height = cairo_image_surface_get_height(image->surface);
  return TRUE;
}

BOOL gxDrawDecodedImage(HDC dc, const GXIMAGE* image, const RECT* rect, uint32_t mirror) {
  if (!image || !rect) return FALSE;
  std::lock_guard<std::mutex> lock(Lock());
  if (!Drawable(dc)) return FALSE;
  cairo_surface_t* s = image->surface;
  return PaintSurface(dc, s, cairo_image_surface_get_width(s), cairo_image_surface_get_height(s), rect, mirror);
}

uint32_t gxClearImageColour(GXIMAGE* image, uint32_t colour) {
  if (!image) return 0;
  cairo_surface_t* s = image->surface;
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  if (!data) return 0;
  const int32_t width = cairo_image_surface_get_width(s), height = cairo_image_surface_get_height(s);
  const int32_t stride = cairo_image_surface_get_stride(s);
  // Pixels are premultiplied 0xAARRGGBB; the colour is compared with each
  // pixel's unblended value, so a half-clear pixel of the colour goes too.
  const uint32_t r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
  uint32_t cleared = 0;
  for (int32_t y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * static_cast<size_t>(stride));
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t p = row[x];
      const uint32_t a = p >> 24;
      if (a == 0) continue;
      const auto unblend = [a](uint32_t v) { return (v * 255 + a / 2) / a; };
      if (unblend((p >> 16) & 0xFF) == r && unblend((p >> 8) & 0xFF) == g && unblend(p & 0xFF) == b) {
        row[x] = 0;
        ++cleared;
      }
    }
  }
  cairo_surface_mark_dirty(s);
  return cleared;
}

void gxFreeImage(GXIMAGE* image) {
  if (!image) return;
  cairo_surface_destroy(image->surface);
  delete image;
}

// ---------------------------------------------------------------------------
// Text effects and the brush angle

BOOL gxSetTextEffect(HDC dc, const GXTEXTEFFECT* effect) {
  std::lock_guard<std::mutex> lock(Lock());
  if (!IsDC(dc)) return FALSE;
  GXTEXTFXSTATE fx;
  if (effect) {
    fx.on = true;
    fx.flags = effect->flags;
    // Handles are copied by value so the caller's caches may drop them.
    if (effect->fill && IsBrush(effect->fill)) {
      fx.hasFill = true;
      fx.fill = *effect->fill;
    }
    if (effect->shadow && IsBrush(effect->shadow)) {
      fx.hasShadow = true;
      fx.shadow = *effect->shadow;
    }
    if (effect->outline && IsPen(effect->outline)) {
      fx.hasOutline = true;
      fx.outline = *effect->outline;
    }
    fx.dx = effect->shadowDx;
    fx.dy = effect->shadowDy;
    // The bounds are kept in device pixels of the mapping in force now, so
    // a later change of window origin (text drawn relative to its frame)
    // leaves the blends where the frame is.
    const Box b = DeviceBox(dc, effect->left, effect->top, effect->right, effect->bottom);
    fx.bounds = RECT{b.l, b.t, b.r, b.b};
    fx.opacity = std::clamp(effect->shadowOpacity, 0, 255);
  }
  dc->textFx = fx;
  return TRUE;
}

int32_t gxIncBrushAngle(HDC dc, int32_t angle) {
  std::lock_guard<std::mutex> lock(Lock());
  if (!IsDC(dc)) return -1;
  const int32_t old = dc->brushAngle;
  dc->brushAngle = static_cast<int32_t>((int64_t{old} + angle) % 36000);
  return old;
}

BOOL gxRotateBrushes(HDC dc, int32_t angle) {
  std::lock_guard<std::mutex> lock(Lock());
  if (!IsDC(dc)) return FALSE;
  dc->brushAngle = angle % 36000;
  return TRUE;
}

void kvgdi::ApplyContextMatrix(GXDC* dc, bool bare) {
  if (!dc || !dc->cr) return;
  if (!bare) {
    ApplyMatrix(dc);
    return;
  }
  cairo_identity_matrix(dc->cr);
  const double s = BaseScale(dc);
  if (s != 1.0) cairo_scale(dc->cr, s, s);
}

// The rulers' pictures: the bevels and bands, the ticks of the unit with
// the unit numbers, and on the horizontal ruler the tab stops, the
// default-tab marks and the indent markers (text tools) or the selection's
// edges (object tools). Everything is painted from the ruler's values, so
// a repaint of any part of it shows what a full one would.
#include "canvas/rulerpaint.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "doc/fmttables.h"
#include "gxmemman/arith.h"

namespace {

constexpr int32_t kHorzHeight = 25, kVertWidth = 23;
// Stock brushes of the window library: the window colour, light grey,
// dark grey, white and black.
enum : int32_t { kWindow = 8, kLight = 9, kDark = 11, kWhite = 12, kBlack = 16 };

HFONT g_fonts[2] = {};
HICON g_tabIcons[RULER_TAB_ICONS] = {};

void Fill(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t brush) {
  if (left >= right || top >= bottom) return;
  const RECT r{left, top, right, bottom};
  gxFillRect(dc, &r, gxGetStockBrush(brush));
}

int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, -0x3FFFFFFF, 0x3FFFFFFF)); }

// Design units to pixels at the ruler's zoom.
int32_t Px(const RULERSTATE* s, int64_t units) {
  return gxSMulDiv(Clamp32(units), s->ppi > 0 ? s->ppi : GX_SCREEN_DPI, s->zoom > 0 ? s->zoom : 1200);
}
int64_t Units(const RULERSTATE* s, int64_t pixels) {
  return pixels * (s->zoom > 0 ? s->zoom : 1200) / (s->ppi > 0 ? s->ppi : GX_SCREEN_DPI);
}

// Ticks run in 32.32 fixed point: a unit is 1200 design units (inch) or
// 60000 / 127 (centimetre).
constexpr int64_t kOne = int64_t{1} << 32;
int64_t TickStep(const RULERSTATE* s) {
  const int64_t n = std::max(1, s->ticks.subdivisions);
  return s->metric ? 60000 * kOne / (127 * n) : 1200 * kOne / n;
}

// How a tick at an index looks: its height, or a number instead.
struct Tick {
  int32_t height;  // 0: no line
  int32_t number;  // > 0: the unit's number is written instead
};
Tick TickAt(const RULERSTATE* s, int64_t index) {
  const int64_t n = std::max(1, s->ticks.subdivisions);
  const int64_t sub = std::llabs(index % n);
  Tick t{s->ticks.heights[sub & 31], 0};
  if (sub != 0) return t;
  const int64_t unit = index / n;
  if (unit % std::max(1, s->ticks.labelStep) != 0) t.height /= 2;
  else if (unit != 0) t = Tick{0, static_cast<int32_t>(std::min<int64_t>(std::llabs(unit), 99999))};
  return t;
}

// Rows (horizontal) or columns (vertical) a tick line covers.
void TickSpan(int32_t height, int32_t across, int32_t* from, int32_t* to) {
  if (height >= 9) {
    *from = 6;
    *to = 18;
    return;
  }
  const int32_t even = height + (height & 1);
  *from = across == kHorzHeight ? (kHorzHeight - even) / 2 : (kVertWidth - even) / 2 + 1;
  *to = *from + even;
}

void Number(int32_t value, GXCHAR* out) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%d", value);
  int32_t i = 0;
  for (; digits[i]; ++i) out[i] = static_cast<GXCHAR>(digits[i]);
  out[i] = 0;
}

// The indent markers, nine pixels wide, outlined in black and filled with
// the face (white for a value that differs across the selection).
void UpTriangle(HDC dc, int32_t x, int32_t y, int32_t face) {
  for (int32_t r = 0; r < 5; ++r) {
    Fill(dc, x + 4 - r, y + r, x + 5 + r, y + r + 1, kBlack);
    if (r > 0 && r < 4) Fill(dc, x + 5 - r, y + r, x + 4 + r, y + r + 1, face);
  }
}
void DownTriangle(HDC dc, int32_t x, int32_t y, int32_t face) {
  for (int32_t r = 0; r < 5; ++r) {
    Fill(dc, x + r, y + r, x + 9 - r, y + r + 1, kBlack);
    if (r > 0 && r < 4) Fill(dc, x + r + 1, y + r, x + 8 - r, y + r + 1, face);
  }
}
void IndentBox(HDC dc, int32_t x, int32_t y, int32_t face) {
  Fill(dc, x, y, x + 9, y + 4, kBlack);
  Fill(dc, x + 1, y + 1, x + 8, y + 3, face);
}

void TabMark(HDC dc, int32_t x, int32_t kind, int32_t dotted) {
  if (HICON icon = rulerTabIcon(kind, dotted)) {
    gxDrawIcon(dc, x - 3, 12, icon);
    return;
  }
  // Without the shell's icons: a stem over a foot.
  Fill(dc, x, 12, x + 1, 16, kBlack);
  Fill(dc, x - 3, 16, x + 4, 18, kBlack);
}

}  // namespace

void rulerSetShellObjects(HFONT horizontal, HFONT vertical, const HICON* tabIcons) {
  g_fonts[0] = horizontal;
  g_fonts[1] = vertical;
  for (int32_t i = 0; i < RULER_TAB_ICONS; ++i) g_tabIcons[i] = tabIcons ? tabIcons[i] : nullptr;
}

HFONT rulerFont(int32_t vertical) { return g_fonts[vertical ? 1 : 0]; }

HICON rulerTabIcon(int32_t kind, int32_t dotted) { return g_tabIcons[(kind & 3) + (dotted ? 4 : 0)]; }

void rulerTickTable(int32_t zoom, int32_t ppi, int32_t metric, RULERTICKS* out) {
  if (!out) return;
  *out = RULERTICKS{};
  if (zoom <= 0) zoom = 1200;
  if (ppi <= 0) ppi = GX_SCREEN_DPI;
  auto px = [&](int32_t d) { return gxSMulDiv(d, ppi, zoom); };
  out->labelStep = 1;
  if (metric) {
    int32_t n = 1;
    if (px(47) > 5) n = 10;
    else if (px(94) > 5) n = 5;
    else if (px(236) > 8) n = 2;
    else out->labelStep = 2;
    out->subdivisions = n;
    std::fill(out->heights, out->heights + 32, uint8_t{1});
    out->heights[0] = 8;
    if (n % 2 == 0) out->heights[n / 2] = 3;
    return;
  }
  int32_t n = 32;
  while (n > 1 && px(1200 / n) <= 5) n /= 2;
  out->subdivisions = n;
  uint32_t h[32];
  std::fill(h, h + 32, 1u);
  int32_t levels = 0;
  for (int32_t d = n; d >= 1; d /= 2, ++levels)
    for (int32_t i = 0; i < n; i += d) h[i] *= 2;
  const int32_t shift = std::max(0, levels - 4);
  for (int32_t i = 0; i < 32; ++i) out->heights[i] = static_cast<uint8_t>(std::max(1u, h[i] >> shift));
}

void rulerDrawHorzMark(HDC dc, int32_t x) {
  const RECT r{x, 0, x + 1, 24};
  gxInvertRect(dc, &r);
}

void rulerDrawVertMark(HDC dc, int32_t y) {
  const RECT r{0, y, 21, y + 1};
  gxInvertRect(dc, &r);
}

void rulerHorzPaint(HWND ruler, const RULERSTATE* s, const RULERDRAGTAB* dragged) {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(ruler, &ps);
  if (!dc) return;
  RECT client{};
  GetClientRect(ruler, &client);
  RECT clip = ps.rcPaint;
  if (clip.right <= clip.left) clip = client;
  const int32_t cl = clip.left, cr = clip.right;
  // 1. The bevel.
  Fill(dc, cl, 0, cr, 1, kDark);
  Fill(dc, cl, 1, cr, 2, kWhite);
  Fill(dc, cl, 2, cr, 4, kLight);
  Fill(dc, cl, 20, cr, 24, kLight);
  Fill(dc, cl, 24, cr, 25, kBlack);
  Fill(dc, cl, 4, cr, 5, kDark);
  Fill(dc, cl, 19, cr, 20, kWhite);
  // 2. The grey band, and in a text tool the text's width in white.
  Fill(dc, cl, 6, cr, 18, kLight);
  Fill(dc, cl, 5, cr, 6, kWhite);
  Fill(dc, cl, 18, cr, 19, kDark);
  const bool text = !s->objectMode;
  const int32_t bandLeft = s->origin, bandRight = s->origin + Px(s, s->textWidth);
  if (text) {
    Fill(dc, std::max(cl, bandLeft), 6, std::min(cr, bandRight), 18, kWindow);
    Fill(dc, std::max(cl, bandLeft), 5, std::min(cr, bandRight), 6, kBlack);
    Fill(dc, std::max(cl, bandLeft), 18, std::min(cr, bandRight), 19, kLight);
    Fill(dc, bandLeft, 6, bandLeft + 1, 19, kBlack);
    Fill(dc, bandRight, 6, bandRight + 2, 18, kDark);
  }
  // 3. The ticks, from the first at or left of the update area.
  HFONT font = rulerFont(0);
  HFONT oldFont = font ? gxSelectFont(dc, font) : nullptr;
  gxSetTextAlign(dc, 0);
  gxSetTextColor(dc, 0);
  const int64_t step = TickStep(s);
  int64_t pos = int64_t{text ? 0 : s->objectZero} * kOne + kOne / 2;
  int64_t index = 0;
  const int64_t leftUnits = Units(s, int64_t{cl} - s->origin) - 1;
  for (int32_t guard = 0; (pos >> 32) > leftUnits && guard < 100000; ++guard) {
    pos -= step;
    --index;
  }
  for (int32_t guard = 0; guard < 100000; ++guard) {
    const int32_t x = s->origin + Px(s, pos >> 32);
    if (x > cr) break;
    const bool edge = text && (x == bandLeft || x == bandRight || x == bandRight + 1);
    const Tick t = TickAt(s, index);
    if (!edge && t.number > 0) {
      GXCHAR digits[16];
      Number(t.number, digits);
      SIZE extent{};
      gxGetTextExtent(dc, digits, -1, &extent);
      gxExtTextOut(dc, x + 1 - extent.cx / 2, (kHorzHeight - extent.cy) / 2 - 1, 0, nullptr, digits, -1, nullptr);
    } else if (!edge && t.height > 0) {
      int32_t from = 0, to = 0;
      TickSpan(t.height, kHorzHeight, &from, &to);
      Fill(dc, x, from, x + 1, to, kBlack);
    }
    if (pos > INT64_MAX - step) break;
    pos += step;
    ++index;
  }
  if (font) gxSelectFont(dc, oldFont);
  if (text) {
    // 4. The tab stops, and the default stops after the last one up to the
    // right indent.
    const TABLISTSTR* tabs = s->tabs;
    int64_t last = s->left;
    for (int32_t i = 0; tabs && tabs->stops && i < tabs->count; ++i) {
      const TABSTOPSTR& stop = tabs->stops[i];
      TabMark(dc, s->origin + Px(s, stop.position), stop.kind & 3, (stop.kind & 0x04) != 0);
      last = std::max<int64_t>(last, stop.position);
    }
    if (dragged && dragged->x >= 0) TabMark(dc, dragged->x, dragged->kind, 0);
    if (tabs && tabs->defaultDistance > 0 && tabs->defaultDistance != 0x8000) {
      const int64_t d = tabs->defaultDistance;
      const int64_t rightPos = int64_t{s->textWidth} - s->right;
      int64_t q = last < 0 ? (last + 1) / d * d : (last / d + 1) * d;
      for (int32_t guard = 0; q < rightPos && guard < 10000; ++guard, q += d) {
        const int32_t x = s->origin + Px(s, q);
        if (x > cr) break;
        Fill(dc, x, 19, x + 1, 23, kDark);
      }
    }
    // 5. The indent markers.
    const int32_t leftX = s->origin + Px(s, s->left);
    const int32_t firstX = s->origin + Px(s, int64_t{s->left} + s->first);
    const int32_t rightX = s->origin + Px(s, int64_t{s->textWidth} - s->right);
    UpTriangle(dc, leftX - 4, 12, s->leftMixed ? kWhite : kLight);
    IndentBox(dc, leftX - 4, 17, s->leftMixed ? kWhite : kLight);
    DownTriangle(dc, firstX - 4, 3, s->firstMixed ? kWhite : kLight);
    UpTriangle(dc, rightX - 5, 12, s->rightMixed ? kWhite : kLight);
  } else {
    // 6. The selection's edges.
    for (int32_t m : s->marks)
      if (m != RULER_NO_MARK) rulerDrawHorzMark(dc, m + s->originShift);
  }
  EndPaint(ruler, &ps);
}

void rulerVertPaint(HWND ruler, const RULERSTATE* s) {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(ruler, &ps);
  if (!dc) return;
  RECT client{};
  GetClientRect(ruler, &client);
  RECT clip = ps.rcPaint;
  if (clip.bottom <= clip.top) clip = client;
  const int32_t top = std::max<int32_t>(clip.top, s->topOffset), bottom = clip.bottom;
  // The bevel, mirroring the horizontal ruler's.
  Fill(dc, 0, top, 1, bottom, kDark);
  Fill(dc, 1, top, 2, bottom, kWhite);
  Fill(dc, 2, top, 4, bottom, kLight);
  Fill(dc, 20, top, 22, bottom, kLight);
  Fill(dc, 22, top, 23, bottom, kBlack);
  Fill(dc, 4, top, 5, bottom, kDark);
  Fill(dc, 19, top, 20, bottom, kWhite);
  Fill(dc, 6, top, 18, bottom, kLight);
  Fill(dc, 5, top, 6, bottom, kWhite);
  Fill(dc, 18, top, 19, bottom, kDark);
  // The corner above the top offset has a bevel of its own.
  if (clip.top < static_cast<int32_t>(s->topOffset)) {
    const int32_t h = static_cast<int32_t>(s->topOffset);
    Fill(dc, 0, 0, kVertWidth, h, kLight);
    Fill(dc, 0, 0, kVertWidth, 1, kWhite);
    Fill(dc, 0, 0, 1, h, kWhite);
    Fill(dc, 0, h - 1, kVertWidth, h, kDark);
    Fill(dc, kVertWidth - 1, 0, kVertWidth, h, kBlack);
  }
  // The ticks of the design page, from its top down to its height.
  if (s->designPage >= s->topPage) {
    HFONT font = rulerFont(1);
    HFONT oldFont = font ? gxSelectFont(dc, font) : nullptr;
    gxSetTextAlign(dc, 0);
    gxSetTextColor(dc, 0);
    const int32_t rowZero = static_cast<int32_t>(s->topOffset) + 1;
    const int64_t pageTop =
        int64_t{s->origin} + int64_t{s->designPage - s->topPage} * (int64_t{s->pageHeight} + s->pageGap);
    const int64_t step = TickStep(s);
    int64_t pos = (pageTop + s->objectZero) * kOne + kOne / 2;
    int64_t index = 0;
    const int64_t topUnits = Units(s, int64_t{clip.top} - rowZero) - 1;
    for (int32_t guard = 0; guard < 100000; ++guard) {
      const int64_t before = pos - step;
      if ((before >> 32) < pageTop || (pos >> 32) <= topUnits) break;
      pos = before;
      --index;
    }
    for (int32_t guard = 0; guard < 100000; ++guard) {
      const int64_t at = pos >> 32;
      if (at - pageTop > s->pageHeight) break;
      const int32_t y = rowZero + Px(s, at);
      if (y > bottom) break;
      const Tick t = TickAt(s, index);
      if (at >= pageTop && y >= static_cast<int32_t>(s->topOffset)) {
        if (t.number > 0) {
          GXCHAR digits[16];
          Number(t.number, digits);
          SIZE extent{};
          gxGetTextExtent(dc, digits, -1, &extent);
          // The number stands on its side, read from below, centred on
          // its tick.
          const int32_t f = (kVertWidth - extent.cy) / 2 + 1, g = y + extent.cx / 2;
          GXROTATEPARAMS old{};
          gxRotateDC(dc, 27000, f, g, &old);
          gxExtTextOut(dc, f, g, 0, nullptr, digits, -1, nullptr);
          gxSetDCRotateParams(dc, &old);
        } else if (t.height > 0) {
          int32_t from = 0, to = 0;
          TickSpan(t.height, kVertWidth, &from, &to);
          Fill(dc, from, y, to, y + 1, kBlack);
        }
      }
      if (pos > INT64_MAX - step) break;
      pos += step;
      ++index;
    }
    if (font) gxSelectFont(dc, oldFont);
  }
  if (s->objectMode)
    for (int32_t m : s->marks)
      if (m != RULER_NO_MARK) rulerDrawVertMark(dc, m + static_cast<int32_t>(s->topOffset));
  EndPaint(ruler, &ps);
}

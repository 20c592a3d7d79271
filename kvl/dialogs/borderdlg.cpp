// The border dialogs: the four sides of a cell border box, or the five
// lines of a paragraph border with its distances and extent, chosen in a
// clickable sample and given a line preset, a style, a colour or a line
// from the Lines dialog.
#include <algorithm>
#include <cstring>
#include <string>

#include "canvas/paint.h"
#include "dialogs/chardlg.h"
#include "dialogs/colortable.h"
#include "dialogs/dlgitems.h"
#include "dialogs/linedlgs.h"
#include "doc/document.h"
#include "gxmemman/arith.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/dlgres.h"
#include "gxwin/gxwin.h"
#include "gxwin/icon.h"

namespace {

constexpr uint16_t kMixed16 = 0x8000;
// The range message ("%s" twice for the bounds), its title "Error", and a
// message box with an OK button and the stop icon.
constexpr uint32_t MSG_BORDER_RANGE = 2123;
constexpr uint32_t kErrorTitle = 2257;
constexpr uint32_t kStopBox = 0x10;
constexpr uint8_t kMixed8 = 255;
constexpr uint8_t kKindMixed = 3;
// Slots of the working lines: between, top, bottom, left, right; side bit
// (4 - slot) belongs to slot.
enum : int32_t { kBetween = 0, kTop = 1, kBottom = 2, kLeft = 3, kRight = 4 };
constexpr uint32_t kSideMask[8] = {15, 8, 4, 2, 1, 12, 3, 16};
// Controls: the Lines button, the sample and the first line preset.
constexpr int32_t kLinesButton = 18, kSampleControl = 20, kFirstPresetControl = 21;

using dlgitems::Enable;
using dlgitems::Indeterminate;
using dlgitems::ShowValue;

uint32_t SideBit(int32_t slot) { return 1u << (4 - slot); }

// The working state of the dialog and its sample.
struct BORDERDLGSTR {
  DOCUMENTSTR* document;
  int32_t cellMode;
  uint32_t mask;
  BORDERLINESTR lines[5];
  uint16_t word;
  BORDERLINESTR working;
  int32_t preset;  // the checked line preset, -1 none
  // Paragraph dialog: the four distances (left, top, right, bottom; 0x8000
  // mixed) and the extent choice (1 to 3; 0 mixed) as the items show them.
  uint16_t distances[4];
  uint8_t extent;
  // The dialog's items, and the sample control that shows the lines and
  // takes the clicks that choose the sides.
  GXGENDIALOGSTR* items;
  HWND sample;
};

// A double line on the bottom and right sides is kept with its widths
// exchanged, so that the working line reads as on the top and left.
BORDERLINESTR Mirrored(const BORDERLINESTR& l, int32_t slot) {
  BORDERLINESTR m = l;
  if ((slot == kBottom || slot == kRight) && l.kind == 2) std::swap(m.width[0], m.width[2]);
  return m;
}

void FoldMixed(BORDERLINESTR* into, const BORDERLINESTR& line) {
  if (into->kind != line.kind) into->kind = kKindMixed;
  if (into->color != line.color) into->color = kMixed8;
  for (int32_t i = 0; i < 3; ++i)
    if (into->width[i] != line.width[i]) into->width[i] = kMixed16;
}

// The working line written into every chosen side: colour unless mixed,
// kind unless mixed, each width unless mixed.
void dlgApplyLineToSides(BORDERDLGSTR* s) {
  for (int32_t slot = 0; slot < 5; ++slot) {
    if (!(s->mask & SideBit(slot))) continue;
    BORDERLINESTR w = Mirrored(s->working, slot);
    BORDERLINESTR& l = s->lines[slot];
    if (w.color != kMixed8) l.color = w.color;
    if (w.kind != kKindMixed) l.kind = w.kind;
    for (int32_t i = 0; i < 3; ++i)
      if (w.width[i] != kMixed16) l.width[i] = w.width[i];
  }
}

void dlgBordersSync(BORDERDLGSTR* s, GXGENDIALOGSTR* items) {
  const bool any = s->mask != 0;
  for (int32_t i = 0; i < 8; ++i) Enable(&items[BDI_PRESET + i], any);
  int32_t preset = -1;
  if (s->mask == 16) preset = 7;
  else if (!(s->mask & 16))
    for (int32_t p = 0; p < 8; ++p)
      if (kSideMask[p] == s->mask) preset = p;
  ShowValue(&items[BDI_SIDES], preset, preset < 0);
  s->working = BORDERLINESTR{kKindMixed, kMixed8, {kMixed16, kMixed16, kMixed16}};
  bool first = true;
  for (int32_t slot = 0; slot < 5; ++slot) {
    if (!(s->mask & SideBit(slot))) continue;
    const BORDERLINESTR m = Mirrored(s->lines[slot], slot);
    if (first) s->working = m;
    else FoldMixed(&s->working, m);
    first = false;
  }
  ShowValue(&items[BDI_COLOUR], s->working.color, s->working.color == kMixed8);
  ShowValue(&items[BDI_STYLE], s->working.kind, s->working.kind > 2);
  s->preset = -1;
  for (int32_t p = 0; p < 8 && s->preset < 0; ++p) {
    BORDERLINESTR b{};
    dlgBorderPreset(p, &b);
    if (dlgSameLine(&b, &s->working)) s->preset = p;
  }
  for (int32_t p = 0; p < 8; ++p) items[BDI_PRESET + p].value = p == s->preset ? 1 : 0;
}

void ChoosePreset(BORDERDLGSTR* s, GXGENDIALOGSTR* items, int32_t n) {
  const uint8_t colour = s->working.color;
  dlgBorderPreset(n, &s->working);
  s->working.color = colour;
  dlgApplyLineToSides(s);
  dlgBordersSync(s, items);
}

// The sample's geometry in pixels: the bordered area, each side's outer
// edge (its total width in points further out) and, in the paragraph
// dialog, the page outline and the zone between the two paragraphs.
struct SampleGeometry {
  RECT area;
  int32_t outer[5];
  RECT page;
  int32_t betweenTop, betweenBottom;
};
int32_t Points(uint16_t w) { return w == kMixed16 ? 0 : gxSMulDiv(w, 72, 1200); }
int32_t LinePoints(const BORDERLINESTR& l) {
  const auto pt = [](uint16_t w) { return w == kMixed16 ? 2 : gxSMulDiv(w, 72, 1200); };
  if (l.kind == 1) return pt(l.width[0]);
  if (l.kind == 2) return pt(l.width[0]) + pt(l.width[1]) + pt(l.width[2]);
  if (l.kind == kKindMixed) return pt(l.width[0]);
  return 0;
}
// The text bars of the paragraph sample: six a paragraph, 4 pixels high
// every 7 pixels.
constexpr int32_t kBarLengths[6] = {10, 12, 6, 9, 12, 35};
constexpr int32_t kParagraphHeight = 5 * 7 + 4;
SampleGeometry Geometry(const BORDERDLGSTR* s, const RECT& client) {
  SampleGeometry g{};
  if (s->cellMode) {
    g.area = RECT{client.left + 36, client.top + 36, client.right - 37, client.top + 100};
  } else {
    g.page = RECT{client.left + 21, client.top + 21, client.right - 22, client.bottom - 22};
    int32_t between = LinePoints(s->lines[kBetween]);
    if (s->lines[kBetween].kind == 0) between = 0;
    if (between) between += Points(s->distances[1]) + Points(s->distances[3]);
    g.betweenTop = g.page.top + 8 + kParagraphHeight;
    g.betweenBottom = g.betweenTop + between + 3;
    g.area = RECT{g.page.left, g.page.top + 8, g.page.right, g.betweenBottom + kParagraphHeight};
    if (s->extent == 2) g.area.left += 15, g.area.right -= 15;
    else if (s->extent == 3) g.area.left += 15, g.area.right -= 21;
    g.area.left -= Points(s->distances[0]);
    g.area.top -= Points(s->distances[1]);
    g.area.right += Points(s->distances[2]);
    g.area.bottom += Points(s->distances[3]);
  }
  g.outer[kTop] = g.area.top - LinePoints(s->lines[kTop]);
  g.outer[kBottom] = g.area.bottom + LinePoints(s->lines[kBottom]);
  g.outer[kLeft] = g.area.left - LinePoints(s->lines[kLeft]);
  g.outer[kRight] = g.area.right + LinePoints(s->lines[kRight]);
  return g;
}

// Bars of one side line, one point a pixel, from the outer edge inwards;
// mixed lines in light grey.
void PaintSide(BORDERDLGSTR* s, HDC dc, const SampleGeometry& g, int32_t slot) {
  const BORDERLINESTR& l = s->lines[slot];
  if (l.kind == 0) return;
  const bool mixed = l.kind == kKindMixed || l.width[0] == kMixed16 ||
                     (l.kind == 2 && (l.width[1] == kMixed16 || l.width[2] == kMixed16));
  HBRUSH brush = mixed ? gxGetStockBrush(9) : l.color == kMixed8 ? gxGetStockBrush(16)
                                                                   : objGetSolidBrush(s->document, l.color, 0);
  if (!brush) brush = gxGetStockBrush(16);
  const auto pt = [](uint16_t w) { return w == kMixed16 ? 2 : std::max(gxSMulDiv(w, 72, 1200), w ? 1 : 0); };
  // Widths from the outside in (a mirrored side keeps them exchanged).
  int32_t bands[3] = {pt(l.width[0]), l.kind == 2 ? pt(l.width[1]) : 0, l.kind == 2 ? pt(l.width[2]) : 0};
  const bool vertical = slot == kLeft || slot == kRight;
  const bool inward = slot == kTop || slot == kLeft || slot == kBetween;  // outer edge at the smaller coordinate
  int32_t at = slot == kBetween ? (g.betweenTop + g.betweenBottom) / 2 - LinePoints(l) / 2 : g.outer[slot];
  const RECT& a = g.area;
  for (int32_t b = 0; b < 3; ++b) {
    const int32_t from = inward ? at : at - bands[b];
    const int32_t to = inward ? at + bands[b] : at;
    if (b != 1 && bands[b] > 0) {
      RECT r = vertical ? RECT{from, g.outer[kTop], to, g.outer[kBottom]} : RECT{g.outer[kLeft], from, g.outer[kRight], to};
      if (slot == kBetween) r.left = a.left, r.right = a.right;
      if (vertical) r.top = std::min<int32_t>(r.top, a.top), r.bottom = std::max<int32_t>(r.bottom, a.bottom);
      gxFillRect(dc, &r, brush);
    }
    at = inward ? to : from;
  }
}

// The arrows: icons 2115 (pointing left), 2116 (right), 2117 (up) and
// 2118 (down) of the program's module, loaded when the sample class is
// registered.
enum : int32_t { kArrowLeft = 0, kArrowRight = 1, kArrowUp = 2, kArrowDown = 3 };
// The class background: colour index 6, the window colour.
constexpr uint32_t kSampleBackground = 6;
constexpr uint32_t kFirstArrowIcon = 2115;
HICON g_arrows[4];
HICON ArrowIcon(int32_t n) { return g_arrows[n]; }

// The library's stock brushes of the sample: its background, its frame
// and shadow, and the page outline and text bars of the paragraph sample.
constexpr int32_t kBackgroundBrush = 4, kFrameBrush = 5, kOutlineBrush = 1;

void PaintSample(BORDERDLGSTR* s, HDC dc, const RECT& client) {
  gxFillRect(dc, &client, gxGetStockBrush(kBackgroundBrush));
  gxFrame(dc, &client, 1, 1, gxGetStockBrush(kFrameBrush));
  RECT shadowRight{client.right - 2, client.top + 1, client.right, client.bottom};
  RECT shadowBottom{client.left + 1, client.bottom - 2, client.right, client.bottom};
  gxFillRect(dc, &shadowRight, gxGetStockBrush(kFrameBrush));
  gxFillRect(dc, &shadowBottom, gxGetStockBrush(kFrameBrush));
  const SampleGeometry g = Geometry(s, client);
  if (!s->cellMode) {
    // The page and the two paragraphs' text bars.
    gxFrame(dc, &g.page, 1, 1, gxGetStockBrush(kOutlineBrush));
    for (int32_t para = 0; para < 2; ++para) {
      const int32_t top = para == 0 ? g.page.top + 8 : g.betweenBottom;
      for (int32_t k = 0; k < 6; ++k) {
        RECT bar{g.page.left + (k == 0 ? 30 : 15), top + 7 * k, g.page.right - 15 - kBarLengths[k], top + 7 * k + 4};
        if (bar.right > bar.left) gxFillRect(dc, &bar, gxGetStockBrush(kOutlineBrush));
      }
    }
  }
  // The guide one pixel outside the area (and across the between zone
  // while it has no line).
  HBRUSH guide = gxCreateSolidBrush(0x00007F);
  RECT frame{g.area.left - 1, g.area.top - 1, g.area.right + 1, g.area.bottom + 1};
  if (guide) {
    gxFrame(dc, &frame, 1, 1, guide);
    if (!s->cellMode && s->lines[kBetween].kind == 0) {
      const int32_t y = (g.betweenTop + g.betweenBottom) / 2;
      RECT across{g.area.left, y, g.area.right, y + 1};
      gxFillRect(dc, &across, guide);
    }
    gxDeleteBrush(guide);
  }
  for (int32_t slot : {kTop, kBottom, kLeft, kRight}) PaintSide(s, dc, g, slot);
  if (!s->cellMode) PaintSide(s, dc, g, kBetween);
  // Each chosen side gets an arrow at both of its ends: above and below
  // a vertical line, left and right of a horizontal one.
  for (int32_t slot : {kBetween, kTop, kBottom, kLeft, kRight}) {
    if (!(s->mask & SideBit(slot)) || (s->cellMode && slot == kBetween)) continue;
    if (slot == kLeft || slot == kRight) {
      const int32_t x = slot == kLeft ? (g.outer[kLeft] + g.area.left) / 2 : (g.area.right + g.outer[kRight]) / 2;
      gxDrawIcon(dc, x - 4, g.outer[kTop] - 9, ArrowIcon(kArrowDown));
      gxDrawIcon(dc, x - 4, g.outer[kBottom] + 5, ArrowIcon(kArrowUp));
    } else {
      const int32_t y = slot == kBetween ? (g.betweenTop + g.betweenBottom) / 2
                        : slot == kTop   ? (g.outer[kTop] + g.area.top) / 2
                                         : (g.area.bottom + g.outer[kBottom]) / 2;
      gxDrawIcon(dc, g.outer[kLeft] - 9, y - 4, ArrowIcon(kArrowRight));
      gxDrawIcon(dc, g.outer[kRight] + 5, y - 4, ArrowIcon(kArrowLeft));
    }
  }
}

// A click at (x, y): the side whose band it falls in is toggled (after
// clearing the choice unless Shift is held); inside the area without
// Shift, the four box sides. True when the choice changed.
bool Click(BORDERDLGSTR* s, const RECT& client, int32_t x, int32_t y, bool shift) {
  const uint32_t before = s->mask;
  if (!shift) s->mask = 0;
  const SampleGeometry g = Geometry(s, client);
  const RECT& a = g.area;
  const auto near = [](int32_t v, int32_t lo, int32_t hi) { return v >= lo - 2 && v <= hi + 2; };
  if (near(x, g.outer[kLeft], a.left)) s->mask ^= SideBit(kLeft);
  else if (near(x, a.right, g.outer[kRight])) s->mask ^= SideBit(kRight);
  else if (near(y, g.outer[kTop], a.top)) s->mask ^= SideBit(kTop);
  else if (!s->cellMode && y >= g.betweenTop && y < g.betweenBottom) s->mask ^= SideBit(kBetween);
  else if (near(y, a.bottom, g.outer[kBottom])) s->mask ^= SideBit(kBottom);
  else if (!shift && x >= a.left && x < a.right && y >= a.top && y < a.bottom) s->mask = 15;
  return s->mask != before;
}

// The first distance or extent item whose value lies outside its item's
// bounds, -1 when all are within them (or indeterminate).
int32_t FirstOutOfRange(const GXGENDIALOGSTR* items) {
  for (int32_t i = PBI_DISTANCE; i <= PBI_EXTENT; ++i) {
    const GXGENDIALOGSTR& it = items[i];
    if (!Indeterminate(it) && (it.value < it.lower || it.value > it.upper)) return i;
  }
  return -1;
}

// The range message of an item, its two bounds in place of the "%s"
// marks (the extent list counts its choices from 1), in a stop box.
void ShowRangeError(HWND owner, const GXGENDIALOGSTR& it, bool extent) {
  char16_t pattern[128] = {};
  gxLoadString(gxGetAppRes(), MSG_BORDER_RANGE, pattern, 128);
  const auto number = [](int64_t v) {
    const std::string t = std::to_string(v);
    return std::u16string(t.begin(), t.end());
  };
  const std::u16string bounds[2] = {number(it.lower + (extent ? 1 : 0)), number(it.upper + (extent ? 1 : 0))};
  std::u16string text;
  int32_t next = 0;
  for (int32_t i = 0; pattern[i]; ++i) {
    if (pattern[i] == u'%' && pattern[i + 1] == u's' && next < 2) {
      text += bounds[next++];
      ++i;
    } else {
      text += pattern[i];
    }
  }
  gxMessageBoxHelp(owner, text.c_str(), GXMAKEINTRESOURCE(kErrorTitle), kStopBox, 0);
}

// A distance item: 0x8000 while indeterminate, else held to 0..32767.
uint16_t ReadDistance(const GXGENDIALOGSTR& it) {
  if (Indeterminate(it)) return kMixed16;
  return static_cast<uint16_t>(std::clamp<int64_t>(it.value, 0, 0x7FFF));
}
// The extent item shows the choice less 1; indeterminate is 0 (mixed).
uint8_t ReadExtent(const GXGENDIALOGSTR& it) {
  if (Indeterminate(it)) return 0;
  return static_cast<uint8_t>(std::clamp<int64_t>(it.value, 0, 2) + 1);
}

LRESULT dlgBordersProc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam);

// The sample control's messages: the state handed over, painting, and
// clicks choosing the sides.
constexpr uint32_t kSetSampleState = 1142;
constexpr uint32_t kPrintClient = 0x0318;  // paint into the context in wParam
constexpr WPARAM kShiftDown = 0x0004;
constexpr uint32_t kSetCursor = 0x0020;    // the pointer over the sample
HCURSOR g_sampleCursor;
HINSTANCE g_sampleModule;

LRESULT SampleProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  // The sample's resources (its arrows) are the program's own.
  const HINSTANCE previous = gxGetAppRes();
  if (g_sampleModule) gxSetAppRes(g_sampleModule);
  auto* s = reinterpret_cast<BORDERDLGSTR*>(gxGetWindowData(window, 0));
  LRESULT result = 0;
  RECT client{};
  GetClientRect(window, &client);
  switch (message) {
    case kSetSampleState:
      gxSetWindowData(window, 0, lParam);
      InvalidateRect(window, nullptr, 1);
      result = 1;
      break;
    case WM_ERASEBKGND:
      // A sample with its state paints all of itself; without one the
      // class background shows.
      result = s ? 1 : DefWindowProc(window, message, wParam, lParam);
      break;
    case WM_PAINT: {
      PAINTSTRUCT paint{};
      if (HDC dc = BeginPaint(window, &paint)) {
        if (s) PaintSample(s, dc, client);
        EndPaint(window, &paint);
      }
      break;
    }
    case kPrintClient:
      if (s && wParam) PaintSample(s, reinterpret_cast<HDC>(wParam), client);
      result = 1;
      break;
    case kSetCursor:
      gxSetCursor(g_sampleCursor);
      result = 1;
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      const int32_t x = static_cast<int16_t>(LOWORD(lParam)), y = static_cast<int16_t>(HIWORD(lParam));
      if (s && Click(s, client, x, y, (wParam & kShiftDown) != 0)) {
        InvalidateRect(window, nullptr, 0);
        // The dialog hears of the new choice as the sample's command, the
        // sample's window in the long parameter; a dialog run without a
        // window has its procedure called.
        const WPARAM command = static_cast<WPARAM>(kSampleControl | (5u << 16));
        const LPARAM from = static_cast<LPARAM>(window.id);
        if (HWND parent = GetParent(window)) SendMessage(parent, WM_COMMAND, command, from);
        else dlgBordersProc(nullptr, WM_COMMAND, command, from);
      }
      break;
    }
    default:
      result = DefWindowProc(window, message, wParam, lParam);
      break;
  }
  gxSetAppRes(previous);
  return result;
}

// The sample control for a dialog's state: a window of the sample class
// as large as the template's sample item, handed the state.
HWND CreateSample(BORDERDLGSTR* s) {
  if (!dlgRegisterBorderSample()) return nullptr;
  const RECT rect{0, 0, s->items[BDI_SAMPLE].lower, s->items[BDI_SAMPLE].upper};
  HWND sample = gxCreateWindow(DLG_BORDER_SAMPLE_CLASS, u"", 0, &rect, nullptr, kSampleControl, gxGetAppRes(), nullptr);
  if (sample) SendMessage(sample, kSetSampleState, 0, reinterpret_cast<LPARAM>(s));
  return sample;
}

LRESULT dlgBordersProc(HWND, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && LOWORD(wParam) == kSampleControl) {
    // The sample changed the chosen sides: its window keeps the state.
    const HWND sample(static_cast<uint32_t>(lParam));
    auto* s = reinterpret_cast<BORDERDLGSTR*>(gxGetWindowData(sample, 0));
    if (s && s->sample == sample && s->items) dlgBordersSync(s, s->items);
    return 1;
  }
  if (message == WM_COMMAND) {
    if (LOWORD(wParam) != kLinesButton) return 0;
    // The button's command carries no items: the state keeps them.
    auto* s = reinterpret_cast<BORDERDLGSTR*>(lParam);
    if (!s || !s->mask) return 1;
    BORDERLINESTR line = s->working;
    if (dlgLinesDialog(nullptr, s->document, &line, 0)) {
      s->working = line;
      dlgApplyLineToSides(s);
    }
    return 1;
  }
  auto* n = reinterpret_cast<GXDLGNOTIFYSTR*>(lParam);
  if (!n || !n->items || n->count < BDI_COUNT) return 0;
  auto* s = reinterpret_cast<BORDERDLGSTR*>(n->state);
  if (!s) return 0;
  GXGENDIALOGSTR* items = n->items;
  switch (message) {
    case WM_DRAWITEM: {
      const int32_t i = static_cast<int32_t>(wParam);
      // The Lines button's change reaches the items when they are drawn
      // again after it.
      if (i == BDI_SAMPLE) {
        dlgBordersSync(s, items);
        // The sample control paints itself into the item's context.
        if (s->sample) SendMessage(s->sample, kPrintClient, reinterpret_cast<WPARAM>(n->dc), 0);
        else PaintSample(s, n->dc, n->rect);
      } else if (i >= BDI_PRESET && i < BDI_PRESET + 8) {
        gxFillRect(n->dc, &n->rect, gxGetStockBrush(4));
        BORDERLINESTR b{};
        dlgBorderPreset(i - BDI_PRESET, &b);
        dlgDrawLineSample(s->document, n->dc, &n->rect, &b, nullptr, i - BDI_PRESET == s->preset,
                          !(items[i].flags & GXDLG_DISABLED), 0);
      }
      return 1;
    }
    case GXDLG_POINTER: {
      const int32_t control = static_cast<int32_t>(wParam);
      if (control == kSampleControl) {
        // A click on the sample reaches its control as the button press.
        const WPARAM keys = gxGetKeyState(GX_VK_SHIFT) < 0 ? kShiftDown : 0;
        const LPARAM at = MAKELPARAM(static_cast<uint16_t>(n->point.x), static_cast<uint16_t>(n->point.y));
        if (s->sample) {
          SendMessage(s->sample, WM_LBUTTONDOWN, keys, at);
        } else {
          const RECT client{0, 0, items[BDI_SAMPLE].lower, items[BDI_SAMPLE].upper};
          if (Click(s, client, n->point.x, n->point.y, keys != 0)) dlgBordersSync(s, items);
        }
        return 1;
      }
      if (control >= kFirstPresetControl && control < kFirstPresetControl + 8) {
        if (!(items[BDI_PRESET + control - kFirstPresetControl].flags & GXDLG_DISABLED))
          ChoosePreset(s, items, control - kFirstPresetControl);
        return 1;
      }
      return 0;
    }
    case GXDLG_ITEMCHANGED: {
      const int32_t i = static_cast<int32_t>(wParam);
      if (i == BDI_SIDES) {
        const GXGENDIALOGSTR& it = items[BDI_SIDES];
        if (!Indeterminate(it) && it.value >= 0 && it.value < 8) s->mask = kSideMask[it.value];
        dlgBordersSync(s, items);
        return 1;
      }
      if (i == BDI_STYLE) {
        const int64_t style = items[BDI_STYLE].value;
        if (s->mask && style >= 0 && style <= 2) ChoosePreset(s, items, style == 1 ? 1 : style == 2 ? 4 : 0);
        else dlgBordersSync(s, items);
        return 1;
      }
      if (!s->cellMode && i >= PBI_DISTANCE && i < PBI_DISTANCE + 4) {
        s->distances[i - PBI_DISTANCE] = ReadDistance(items[i]);
        return 1;
      }
      if (!s->cellMode && i == PBI_EXTENT) {
        s->extent = ReadExtent(items[PBI_EXTENT]);
        return 1;
      }
      if (i == BDI_COLOUR) {
        const GXGENDIALOGSTR& it = items[BDI_COLOUR];
        if (!Indeterminate(it)) {
          s->working.color = static_cast<uint8_t>(std::clamp<int64_t>(it.value, 0, 254));
          BORDERLINESTR only{kKindMixed, s->working.color, {kMixed16, kMixed16, kMixed16}};
          const BORDERLINESTR keep = s->working;
          s->working = only;
          dlgApplyLineToSides(s);
          s->working = keep;
        }
        return 1;
      }
      return 0;
    }
    default: return 0;
  }
}

}  // namespace

int32_t dlgRegisterBorderSample() {
  if (gxClassExists(DLG_BORDER_SAMPLE_CLASS)) return 1;
  g_sampleModule = gxGetAppRes();
  g_sampleCursor = gxLoadCursor(nullptr, GX_IDC_ARROW);
  for (int32_t n = 0; n < 4; ++n) g_arrows[n] = gxLoadIcon(g_sampleModule, kFirstArrowIcon + static_cast<uint32_t>(n));
  GXWNDCLASS cls{};
  cls.proc = SampleProc;
  cls.windowSlots = 1;  // the dialog's state
  cls.instance = g_sampleModule;
  cls.className = DLG_BORDER_SAMPLE_CLASS;
  cls.background = kSampleBackground;
  return gxRegisterClass(&cls) ? 1 : 0;
}

void dlgBorderPreset(int32_t n, BORDERLINESTR* r) {
  if (!r) return;
  // The widths a preset's kind does not use are 0, so that sides given
  // the same preset are the same record.
  *r = BORDERLINESTR{0, kMixed8, {0, 0, 0}};
  if (n >= 1 && n <= 3) {
    r->kind = 1;
    r->width[0] = static_cast<uint16_t>((n * 1200 + 36) / 72);
  } else if (n < 0 || n > 7) {
    *r = BORDERLINESTR{0, kMixed8, {17, 33, 50}};
  } else if (n >= 4) {
    static constexpr uint16_t kDouble[4][3] = {{17, 17, 17}, {33, 33, 33}, {17, 33, 50}, {50, 33, 17}};
    r->kind = 2;
    std::memcpy(r->width, kDouble[n - 4], sizeof r->width);
  }
}

int32_t dlgSameLine(const BORDERLINESTR* a, const BORDERLINESTR* b) {
  if (!a || !b || a->kind != b->kind) return 0;
  if (a->kind == 0) return 1;
  if (a->width[0] != b->width[0]) return 0;
  if (a->kind == 2 && (a->width[1] != b->width[1] || a->width[2] != b->width[2])) return 0;
  return 1;
}

int32_t dlgCellBordersDialog(HWND owner, DOCUMENTSTR* document, CELLBORDERSTR* box) {
  if (!box) return 0;
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(gxGetAppRes(), DLG_BOX_BORDERS, &count);
  if (!items || count < BDI_COUNT) {
    gxFreeDialogData(items, count);
    return 0;
  }
  BORDERDLGSTR s{};
  s.document = document;
  s.cellMode = 1;
  s.word = box->freeWord;
  const int32_t colours = document ? document->colours.count : 0;
  // The box keeps its sides as top, bottom, left, right.
  for (int32_t i = 0; i < 4; ++i) {
    BORDERLINESTR l = box->sides[i];
    if (l.color != kMixed8 && l.color >= colours) l.color = 0;
    s.lines[kTop + i] = l;
    if (l.kind != 0) s.mask |= SideBit(kTop + i);
  }
  if (!s.mask) s.mask = 15;
  dlgFillColorList(document, &items[BDI_COLOUR]);
  s.items = items;
  s.sample = CreateSample(&s);
  dlgBordersSync(&s, items);
  const int32_t ok = gxGenDialogBox(gxGetAppRes(), DLG_BOX_BORDERS, owner, dlgBordersProc, items, count,
                                    reinterpret_cast<intptr_t>(&s));
  if (s.sample) DestroyWindow(s.sample);
  if (ok) {
    for (int32_t i = 0; i < 4; ++i) box->sides[i] = s.lines[kTop + i];
    box->freeWord = s.word;
  }
  gxFreeDialogData(items, count);
  return ok ? 1 : 0;
}

int32_t dlgParaBorders(HWND owner, DOCUMENTSTR* document, BORDERSTR* border) {
  if (!border) return 0;
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(gxGetAppRes(), DLG_PARA_BORDERS, &count);
  if (!items || count < PBI_COUNT) {
    gxFreeDialogData(items, count);
    return 0;
  }
  BORDERDLGSTR s{};
  s.document = document;
  s.cellMode = 0;
  s.word = border->sideWord;
  s.lines[kBetween] = border->outline;
  for (int32_t i = 0; i < 4; ++i) s.lines[kTop + i] = border->sides[i];
  for (int32_t slot = 0; slot < 5; ++slot)
    if (s.lines[slot].kind != 0) s.mask |= SideBit(slot);
  if (!s.mask) s.mask = 15;
  dlgFillColorList(document, &items[BDI_COLOUR]);
  s.extent = border->shadeChoice <= 3 ? border->shadeChoice : 0;
  ShowValue(&items[PBI_EXTENT], s.extent - 1, s.extent == 0);
  for (int32_t i = 0; i < 4; ++i) {
    s.distances[i] = border->distances[i] == kMixed16 ? kMixed16 : std::min<uint16_t>(border->distances[i], 0x7FFF);
    ShowValue(&items[PBI_DISTANCE + i], s.distances[i], s.distances[i] == kMixed16);
  }
  s.items = items;
  s.sample = CreateSample(&s);
  dlgBordersSync(&s, items);
  int32_t ok = gxGenDialogBox(gxGetAppRes(), DLG_PARA_BORDERS, owner, dlgBordersProc, items, count,
                              reinterpret_cast<intptr_t>(&s));
  if (s.sample) DestroyWindow(s.sample);
  // OK reads the items with their bounds checked: a value outside them is
  // refused with its range message. The dialog cannot stay open for a
  // correction when run from a script, so it ends as cancelled and the
  // border is left as it was.
  if (ok) {
    const int32_t bad = FirstOutOfRange(items);
    if (bad >= 0) {
      ShowRangeError(owner, items[bad], bad == PBI_EXTENT);
      ok = 0;
    }
  }
  if (ok) {
    border->outline = s.lines[kBetween];
    for (int32_t i = 0; i < 4; ++i) border->sides[i] = s.lines[kTop + i];
    border->sideWord = s.word;
    border->shadeChoice = ReadExtent(items[PBI_EXTENT]);
    for (int32_t i = 0; i < 4; ++i) border->distances[i] = ReadDistance(items[PBI_DISTANCE + i]);
  }
  gxFreeDialogData(items, count);
  return ok ? 1 : 0;
}

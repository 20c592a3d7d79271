// The Lines dialog and the line samples every line list draws with.
#include <algorithm>
#include <cstdlib>

#include "canvas/dlgframes.h"
#include "canvas/paint.h"
#include "dialogs/chardlg.h"
#include "dialogs/colortable.h"
#include "dialogs/dlgitems.h"
#include "dialogs/linedlgs.h"
#include "dialogs/linelists.h"
#include "doc/document.h"
#include "gxmemman/arith.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/dlgres.h"
#include "gxwin/gxwin.h"

namespace {

constexpr uint16_t kMixed16 = 0x8000;
constexpr uint8_t kMixed8 = 255;
constexpr int32_t LINEWIDTHPRESETS[8] = {1, 8, 17, 33, 67, 100, 133, 200};
// Controls of the presets, the kinds and the width fields.
constexpr int32_t kFirstPresetControl = 16, kFirstKindControl = 24, kFirstWidthControl = 10;
// The text a sample of no line shows, and the longest text a sample draws.
constexpr uint32_t kStringNone = 2118;
constexpr int32_t kSampleTextMax = 20;

using dlgitems::Enable;

// Widths below 8 stay; others become the nearest multiple of 1/144 inch.
int32_t dlgRoundHalfPoint(int32_t v) {
  if (v < 8) return v;
  return gxSMulDiv(gxSMulDiv(v, 144, 1200), 1200, 144);
}

// A width in whole points, one point a pixel.
int32_t Points(uint16_t w) { return w == kMixed16 ? 2 : gxSMulDiv(w, 72, 1200); }
int32_t Bar(uint16_t w) {
  if (w == 0) return 0;
  return std::max(Points(w), 1);
}

// The working state of the Lines dialog.
struct LINESDLGSTR {
  int32_t mixed;
  int32_t preset;  // -1 none
  int32_t kind;    // -1 none
  BORDERLINESTR line;
  DOCUMENTSTR* document;
  int32_t noKinds;
};

void StoreItems(LINESDLGSTR* s, GXGENDIALOGSTR* items) {
  dlgitems::dlgSetItemValue(&items[LDI_COLOUR], s->line.color);
  int16_t widths[3];
  for (int32_t i = 0; i < 3; ++i) widths[i] = static_cast<int16_t>(s->line.width[i]);
  dlgitems::dlgSetItemValues(&items[LDI_FIRST], widths, 3);
}

// The old and the new choice of a row of owner-drawn controls get their
// selection frames drawn again (a dialog not yet open has none to draw).
void RedrawChoice(int32_t firstControl, int32_t old, int32_t now) {
  if (old >= 0) dlgInvalidateItemFrames(HWND(), firstControl + old, 1);
  if (now >= 0 && now != old) dlgInvalidateItemFrames(HWND(), firstControl + now, 1);
}

// Marks the chosen kind and the enabled state it gives: no presets for
// kind none; the width fields by control below a limit (none: no field,
// single: the first width, else all three).

void dlgLinesSelectKind(LINESDLGSTR* s, GXGENDIALOGSTR* items, int32_t kind) {
  RedrawChoice(kFirstKindControl, s->kind, kind);
  s->kind = kind;
  for (int32_t i = 0; i < 5; ++i) items[LDI_KIND + i].value = (i == kind) ? 1 : 0;
  for (int32_t i = 0; i < 8; ++i) Enable(&items[LDI_PRESET + i], kind != 0);
  const int32_t limit = kind == 0 ? 10 : kind == 1 ? 12 : 16;
  for (int32_t i = 0; i < 3; ++i) Enable(&items[LDI_FIRST + i], kFirstWidthControl + 2 * i < limit);
}
void dlgLinesSelectWidth(LINESDLGSTR* s, GXGENDIALOGSTR* items, int32_t preset) {
  RedrawChoice(kFirstPresetControl, s->preset, preset);
  s->preset = preset;
  for (int32_t i = 0; i < 8; ++i) items[LDI_PRESET + i].value = (i == preset) ? 1 : 0;
}

// The widths of a width a for the chosen kind.
void dlgLinesSetWidth(LINESDLGSTR* s, GXGENDIALOGSTR* items, int32_t a) {
  uint16_t* w = s->line.width;
  // The mixed width passes as it is; applying it leaves each object's.
  const auto u = [](int32_t v) {
    return v == kMixed16 ? kMixed16 : static_cast<uint16_t>(std::clamp(v, 0, 0x7FFF));
  };
  switch (s->kind) {
    case 0:
    case 1: w[0] = u(a); break;
    case 2: w[0] = w[1] = w[2] = u(a); break;
    case 3:
      w[0] = u(a);
      w[1] = u(dlgRoundHalfPoint(2 * a));
      w[2] = u(dlgRoundHalfPoint(3 * a));
      break;
    case 4:
      w[0] = u(dlgRoundHalfPoint(3 * a));
      w[1] = u(dlgRoundHalfPoint(2 * a));
      w[2] = u(a);
      break;
    default: return;
  }
  StoreItems(s, items);
}

// The working line from the items, and the kind and preset it shows.
void dlgLinesSync(LINESDLGSTR* s, GXGENDIALOGSTR* items) {
  s->mixed = 0;
  s->line.color = static_cast<uint8_t>(dlgitems::dlgGetItemValue8(items[LDI_COLOUR]));
  int16_t widths[3];
  dlgitems::dlgGetItemValues(&items[LDI_FIRST], widths, 3);
  // A width is never negative; the mixed value passes as it is.
  for (int32_t i = 0; i < 3; ++i) {
    const bool mixed = widths[i] == static_cast<int16_t>(kMixed16);
    s->line.width[i] = static_cast<uint16_t>(!mixed && widths[i] < 0 ? 0 : widths[i]);
  }
  int32_t kind;
  switch (s->line.kind) {
    case 0: kind = 0; break;
    case 1: kind = 1; break;
    case 2:
      kind = s->line.width[0] == s->line.width[2] ? 2 : s->line.width[0] < s->line.width[2] ? 3 : 4;
      break;
    default:
      s->mixed = 1;
      kind = -1;
      break;
  }
  const uint16_t match = kind == 4 ? s->line.width[2] : s->line.width[0];
  int32_t preset = -1;
  if (match != kMixed16)
    for (int32_t p = 0; p < 8 && preset < 0; ++p)
      if (std::abs(LINEWIDTHPRESETS[p] - match) <= 1) preset = p;
  dlgLinesSelectWidth(s, items, preset);
  dlgLinesSelectKind(s, items, kind);
}

// Owner draw of a preset (a single line of its width, named), a kind
// (its pattern) or the sample (the working line, blank while mixed).
void dlgDrawLinesDialogItem(LINESDLGSTR* s, GXGENDIALOGSTR* items, GXDLGNOTIFYSTR* n, int32_t i) {
  const bool enabled = !(items[i].flags & GXDLG_DISABLED);
  gxFillRect(n->dc, &n->rect, gxGetStockBrush(4));
  if (i >= LDI_PRESET && i < LDI_PRESET + 8) {
    BORDERLINESTR single{1, 255, {static_cast<uint16_t>(LINEWIDTHPRESETS[i - LDI_PRESET]), 0, 0}};
    dlgDrawLineSample(s->document, n->dc, &n->rect, &single, dlgLineWidthName(i - LDI_PRESET),
                      i - LDI_PRESET == s->preset, enabled, 0);
  } else if (i >= LDI_KIND && i < LDI_KIND + 5) {
    BORDERLINESTR kind{};
    dlgLineKindPreset(i - LDI_KIND, &kind);
    dlgDrawLineSample(s->document, n->dc, &n->rect, &kind, nullptr, i - LDI_KIND == s->kind, enabled, 0);
  } else if (i == LDI_SAMPLE) {
    if (!s->mixed) dlgDrawLineSample(s->document, n->dc, &n->rect, &s->line, nullptr, 0, 1, 0);
  }
}

LRESULT dlgLinesProc(HWND, uint32_t message, WPARAM wParam, LPARAM lParam) {
  auto* n = reinterpret_cast<GXDLGNOTIFYSTR*>(lParam);
  if (message == WM_COMMAND || !n || !n->items || n->count < LDI_COUNT) return 0;
  auto* s = reinterpret_cast<LINESDLGSTR*>(n->state);
  if (!s) return 0;
  GXGENDIALOGSTR* items = n->items;
  if (message == WM_DRAWITEM) {
    dlgDrawLinesDialogItem(s, items, n, static_cast<int32_t>(wParam));
    return 1;
  }
  if (message == GXDLG_POINTER) {
    const int32_t control = static_cast<int32_t>(wParam);
    if (control >= kFirstPresetControl && control < kFirstPresetControl + 8) {
      if (items[LDI_PRESET + control - kFirstPresetControl].flags & GXDLG_DISABLED) return 1;
      dlgLinesSelectWidth(s, items, control - kFirstPresetControl);
      dlgLinesSetWidth(s, items, LINEWIDTHPRESETS[s->preset]);
      return 1;
    }
    if (control >= kFirstKindControl && control < kFirstKindControl + 5) {
      const int32_t k = control - kFirstKindControl;
      if (items[LDI_KIND + k].flags & GXDLG_DISABLED) return 1;
      s->mixed = 0;
      const int32_t old = s->kind;
      s->line.kind = static_cast<uint8_t>(std::min(k, 2));
      const int32_t w = old == 4 ? s->line.width[2] : s->line.width[0];
      dlgLinesSelectKind(s, items, k);
      // A width still mixed stays mixed where the kind takes the width as
      // it is (each object keeps its own); the rising and falling kinds
      // scale it, so they start from the kinds' own first width.
      dlgLinesSetWidth(s, items, w == kMixed16 && k >= 3 ? 17 : w);
      dlgLinesSync(s, items);
      return 1;
    }
    return 0;
  }
  if (message == GXDLG_ITEMCHANGED) {
    const int32_t i = static_cast<int32_t>(wParam);
    if (i == LDI_FIRST || i == LDI_GAP || i == LDI_SECOND || i == LDI_COLOUR) {
      dlgLinesSync(s, items);
      return 1;
    }
  }
  return 0;
}

}  // namespace

int32_t dlgPresetLineWidth(int32_t n) { return n >= 0 && n < 8 ? LINEWIDTHPRESETS[n] : 0; }

void dlgLineKindPreset(int32_t n, BORDERLINESTR* r) {
  if (!r) return;
  r->color = kMixed8;
  switch (n) {
    case 0: r->kind = 0; break;
    case 1:
      r->kind = 1;
      r->width[0] = 17;
      break;
    case 2:
      r->kind = 2;
      r->width[0] = r->width[1] = r->width[2] = 17;
      break;
    case 3:
      r->kind = 2;
      r->width[0] = 17, r->width[1] = 33, r->width[2] = 50;
      break;
    case 4:
      r->kind = 2;
      r->width[0] = 50, r->width[1] = 33, r->width[2] = 17;
      break;
    default: break;
  }
}

void dlgDrawLineSample(DOCUMENTSTR* d, HDC dc, const RECT* rect, const BORDERLINESTR* line, const char16_t* label,
                       int32_t chosen, int32_t enabled, int32_t focused) {
  if (!dc || !rect || !line) return;
  HBRUSH brush = !enabled                 ? gxGetStockBrush(3)
                 : line->color == kMixed8 ? gxGetStockBrush(17)
                                          : objGetSolidBrush(d, line->color, 0);
  if (!brush) brush = gxGetStockBrush(17);
  // Texts in the dialog font, window text or grey when disabled; only the
  // glyphs are drawn, over the list's own background.
  const int32_t saved = gxSaveDC(dc);
  gxSelectFont(dc, gxGetStockFont(32));
  gxSetTextColor(dc, enabled ? GX_SYSCOLOR(GX_COLOR_WINDOWTEXT) : GX_SYSCOLOR(GX_COLOR_GRAYTEXT));
  // A text centred vertically between left and right (centred across as
  // well when asked), clipped to them.
  auto text = [&](const char16_t* t, int32_t left, int32_t right, bool centre) {
    int32_t n = 0;
    while (t && t[n] && n < kSampleTextMax) ++n;
    if (n == 0 || right <= left) return;
    SIZE size{};
    gxGetTextExtent(dc, t, n, &size);
    const int32_t x = centre ? (left + right - size.cx) / 2 : left;
    const RECT clip{left, rect->top, right, rect->bottom};
    gxExtTextOut(dc, x, (rect->top + rect->bottom - size.cy) / 2, 4, &clip, t, n, nullptr);
  };
  if (line->kind == 0) {
    // No line: its name, "None".
    char16_t none[kSampleTextMax + 1] = {};
    if (gxLoadString(gxGetAppRes(), kStringNone, none, kSampleTextMax + 1) > 0) text(none, rect->left, rect->right, true);
  } else if (line->kind == 1 || line->kind == 2) {
    // A mixed kind (3) shows nothing.
    const bool dbl = line->kind == 2;
    int32_t total = Points(line->width[0]);
    if (dbl) total += Points(line->width[1]) + Points(line->width[2]);
    const int32_t left = rect->left + 5;
    const int32_t right = label ? rect->left + 25 : rect->right - 5;
    int32_t y = (rect->top + rect->bottom - total) / 2;
    RECT bar{left, y, right, y + Bar(line->width[0])};
    gxFillRect(dc, &bar, brush);
    if (dbl) {
      y = bar.bottom + Bar(line->width[1]);
      bar = RECT{left, y, right, y + Bar(line->width[2])};
      gxFillRect(dc, &bar, brush);
    }
    if (label) text(label, right + 5, rect->right - 5, false);
  }
  if (saved > 0) gxRestoreDC(dc, saved);
  if (chosen) dlgDrawItemFrame(dc, rect, 2, enabled, focused);
  else if (focused) gxDrawFocusRect(dc, rect);
}

void dlgDrawItemFrame(HDC dc, const RECT* rect, int32_t width, int32_t selected, int32_t focus) {
  if (!dc || !rect) return;
  gxFrame(dc, rect, width, width, gxGetStockBrush(selected ? 5 : 3));
  if (focus) gxDrawFocusRect(dc, rect);
}

int32_t dlgLinesDialog(HWND owner, DOCUMENTSTR* document, BORDERLINESTR* line, int32_t noKinds) {
  if (!line) return 0;
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(gxGetAppRes(), DLG_LINES, &count);
  if (!items || count < LDI_COUNT) {
    gxFreeDialogData(items, count);
    return 0;
  }
  LINESDLGSTR s{0, -1, -1, *line, document, noKinds};
  StoreItems(&s, items);
  // The colour list holds the document's colours.
  dlgFillColorList(document, &items[LDI_COLOUR]);
  dlgLinesSync(&s, items);
  if (noKinds)
    for (int32_t i = 0; i < 5; ++i) Enable(&items[LDI_KIND + i], false);
  const int32_t ok = gxGenDialogBox(gxGetAppRes(), DLG_LINES, owner, dlgLinesProc, items, count,
                                    reinterpret_cast<intptr_t>(&s));
  if (ok) {
    dlgLinesSync(&s, items);
    *line = s.line;
  }
  gxFreeDialogData(items, count);
  return ok ? 1 : 0;
}

// The small line dialog: a line's width (with eight width samples that
// choose one) and its colour from the document's colours; with a none
// flag the colour can be switched off, showing the caller's colour for
// none.
#include <algorithm>
#include <string>

#include "canvas/dlgframes.h"
#include "canvas/effectdlg.h"
#include "canvas/paint.h"
#include "doc/document.h"
#include "doc/services.h"
#include "gxmemman/arith.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/dlgitems.h"
#include "gxwin/dlgres.h"
#include "gxwin/gdi.h"

namespace {

constexpr int32_t kSampleWidths[8] = {0, 8, 16, 25, 33, 41, 50, 58};
constexpr uint32_t kIndeterminate = 0x30000000u;
constexpr int16_t kMixedWidth = INT16_MIN;
constexpr uint8_t kMixedColour = 255;
constexpr int32_t kTitleUnits = 64;

struct LineState {
  DOCUMENTSTR* document;
  const char16_t* title;  // at most kTitleUnits
  bool started;
  GXGENDIALOGSTR* items;
  int32_t count;
  int32_t withNone;
  uint8_t noneColour;
  int64_t remembered;  // the colour last chosen in the list
};

LineState* g_line = nullptr;
std::u16string g_lastTitle;

bool Indeterminate(const GXGENDIALOGSTR& it) { return (it.flags & kIndeterminate) && !(it.flags & GXDLG_CHANGED); }
void Enable(GXGENDIALOGSTR& it, bool on) { it.flags = on ? (it.flags & ~GXDLG_DISABLED) : (it.flags | GXDLG_DISABLED); }

int32_t CurrentWidth(const LineState& s) {
  const GXGENDIALOGSTR& w = s.items[LNI_WIDTH];
  return Indeterminate(w) ? 0 : static_cast<int32_t>(w.value);
}

// The samples show as chosen the one within a unit of the width.
void MarkSamples(LineState& s) {
  const int32_t width = CurrentWidth(s);
  for (int32_t i = 0; i < 8; ++i) s.items[LNI_SAMPLE + i].value = std::abs(width - kSampleWidths[i]) <= 1 ? 1 : 0;
}

// The none check: the colour is off and shows the colour for none, or on
// with the colour last chosen.
void FollowNone(LineState& s) {
  if (!s.withNone || s.count <= LNI_NONE) return;
  GXGENDIALOGSTR& colour = s.items[LNI_COLOUR];
  if (s.items[LNI_NONE].value) {
    Enable(colour, false);
    colour.value = s.noneColour;
  } else {
    Enable(colour, true);
    colour.value = s.remembered;
  }
  colour.flags &= ~kIndeterminate;
}

// A sample pressed: the radio group checks it, the width becomes its own
// and the samples' frames are drawn again.
void ChooseSample(LineState& s, HWND dialog, int32_t control) {
  gxCheckRadioButton(dialog, LNC_FIRST_SAMPLE, LNC_LAST_SAMPLE, control);
  s.items[LNI_WIDTH].value = kSampleWidths[control - LNC_FIRST_SAMPLE];
  s.items[LNI_WIDTH].flags |= GXDLG_CHANGED;
  MarkSamples(s);
  dlgInvalidateItemFrames(dialog, LNC_FIRST_SAMPLE, 8);
}

// The first thing the procedure hears of its running dialog: the title.
void Start(LineState& s, HWND dialog) {
  if (s.started) return;
  s.started = SetWindowTextW(dialog, s.title) != 0;
}

// A width sample: a bar of the width (one point a pixel, at least one
// pixel) across the item, none for the first; framed when chosen.
void DrawSample(const LineState& s, int32_t item, HDC dc, const RECT& rc) {
  gxFillRect(dc, &rc, gxGetStockBrush(4));
  const int32_t n = item - LNI_SAMPLE;
  const bool enabled = !(s.items[item].flags & GXDLG_DISABLED);
  if (n > 0) {
    const int32_t px = std::max(1, gxSMulDiv(kSampleWidths[n], 72, 1200));
    const int32_t mid = (rc.top + rc.bottom) / 2;
    const RECT bar{rc.left + 4, mid - px / 2, rc.right - 4, mid - px / 2 + px};
    gxFillRect(dc, &bar, gxGetStockBrush(enabled ? 16 : 11));
  }
  if (s.items[item].value) gxFrame(dc, &rc, 1, 1, gxGetStockBrush(16));
}

LRESULT LineProc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (!g_line) return 0;
  LineState& s = *g_line;
  Start(s, dialog);
  if (message == WM_DRAWITEM) {
    const auto* n = reinterpret_cast<const GXDLGNOTIFYSTR*>(lParam);
    const int32_t item = static_cast<int32_t>(wParam);
    if (n && n->dc && item >= LNI_SAMPLE && item < LNI_SAMPLE + 8) DrawSample(s, item, n->dc, n->rect);
    return 1;
  }
  int32_t control = 0;
  if (message == WM_COMMAND) {
    control = static_cast<int32_t>(wParam & 0xFFFF);
  } else if (message == GXDLG_POINTER) {
    control = static_cast<int32_t>(wParam);
  } else if (message == GXDLG_ITEMCHANGED) {
    const int32_t item = static_cast<int32_t>(wParam);
    if (item == LNI_COLOUR) {
      s.remembered = s.items[LNI_COLOUR].value;
    } else if (item == LNI_WIDTH) {
      MarkSamples(s);
    } else if (item == LNI_NONE) {
      FollowNone(s);
    }
    return 1;
  } else {
    return 0;
  }
  if (control >= LNC_FIRST_SAMPLE && control <= LNC_LAST_SAMPLE) ChooseSample(s, dialog, control);
  else if (control == LNC_NONE) FollowNone(s);
  return 1;
}

}  // namespace

const char16_t* objLineDialogLastTitle() { return g_lastTitle.c_str(); }

int32_t objLineDialog(HWND parent, DOCUMENTSTR* document, uint32_t title, int16_t* width, uint8_t* colour,
                      int32_t* none, uint8_t noneColour) {
  if (!width || !colour || g_line) return 0;
  const uint32_t id = none ? OBJ_LINE_DIALOG_NONE : OBJ_LINE_DIALOG;
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(gxGetAppRes(), id, &count);
  if (!items) return 0;
  if (count < (none ? LNI_NONE + 1 : LNI_SAMPLE + 8)) {
    gxFreeDialogData(items, count);
    return 0;
  }
  GXCHAR text[kTitleUnits + 1] = {};
  if (title) gxLoadString(gxGetAppRes(), title, text, kTitleUnits + 1);
  g_lastTitle = text;
  const int32_t colours = document ? document->colours.count : 0;
  LineState s{document, text, false, items, count, none ? 1 : 0, noneColour, 0};
  GXGENDIALOGSTR& w = items[LNI_WIDTH];
  w.value = *width == kMixedWidth ? 0 : std::max<int16_t>(*width, 0);
  if (*width == kMixedWidth) w.flags |= kIndeterminate;
  GXGENDIALOGSTR& c = items[LNI_COLOUR];
  c.lower = 0;
  // The document's colours; without a colour table any index stands.
  c.upper = colours > 0 ? std::min(colours - 1, 254) : 254;
  if (*colour == kMixedColour) {
    c.flags |= kIndeterminate;
    c.value = 0;
  } else {
    c.value = std::min<int64_t>(*colour, c.upper);
  }
  dlgSetColorList(document, &c);
  s.remembered = c.value;
  if (none) {
    items[LNI_NONE].value = *none ? 1 : 0;
    if (*none) FollowNone(s);
  }
  MarkSamples(s);
  g_line = &s;
  const int32_t ok = gxGenDialogBox(gxGetAppRes(), id, parent, LineProc, items, count, reinterpret_cast<intptr_t>(&s));
  g_line = nullptr;
  if (ok) {
    // Values a script put past either end take that end.
    if (!Indeterminate(w)) *width = static_cast<int16_t>(std::clamp<int64_t>(w.value, 0, 0x7FFF));
    *colour = Indeterminate(c) ? kMixedColour : static_cast<uint8_t>(std::clamp<int64_t>(c.value, c.lower, c.upper));
    if (none) *none = items[LNI_NONE].value ? 1 : 0;
  }
  gxFreeDialogData(items, count);
  return ok ? 1 : 0;
}

int32_t dlgInvalidateItemFrames(HWND dialog, int32_t first, int32_t n) {
  constexpr int32_t kEdge = 2;
  int32_t found = 0;
  for (int32_t i = 0; i < n; ++i) {
    RECT r{};
    if (!gxGetDlgItemRect(dialog, first + i, &r)) continue;
    ++found;
    const RECT strips[4] = {{r.left, r.top, r.right, r.top + kEdge},
                            {r.left, r.bottom - kEdge, r.right, r.bottom},
                            {r.left, r.top, r.left + kEdge, r.bottom},
                            {r.right - kEdge, r.top, r.right, r.bottom}};
    for (const RECT& strip : strips) gxInvalidateDlgItemRect(dialog, first + i, &strip);
  }
  return found;
}

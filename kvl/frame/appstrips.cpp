// The frame's control strips (a top row and a right-hand column laid out
// from theme margins) and the window-selection list of open documents.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "appentry.h"
#include "frame/frameservices.h"
#include "appframe.h"
#include "doc/idleupdate.h"
#include "frame/docservices.h"
#include "gxwin/ctlstrip.h"
#include "gxwin/frameui.h"
#include "text/fmtstrip.h"

namespace {

// Strip ids by slot and the theme control of each.
struct StripSlot {
  int32_t id;
  const char16_t* theme;
};
const StripSlot kSlots[APP_STRIPS] = {
    {1000, u"ControlStrip-Font"}, {1001, u"ControlStrip-Object"}, {1006, u"ControlStrip-Utils"},
    {1003, u"ControlStrip-Zoom"}, {1002, u"ControlStrip-Tool"},   {1005, u"ControlStrip-Align"},
    {1004, u"ControlStrip-Notify"},
};

HWND g_strips[APP_STRIPS];
HWND g_status;
bool g_hidden = false;  // hidden for the start page or a minimised document

// Whether the strips stay off: hidden as the documents ask, or switched off
// by the user (Show Control Strip).
bool StripsOff() { return g_hidden || !mnCtrlStripSwitchedOn(); }
int32_t g_stripTop = 0, g_topRowBottom = 0;

int32_t Height(const SIZE& s) { return s.cy; }

// Pads the smaller of two strips so that both have the same height (a row)
// or width (the column): half the difference before, the rest after.
void Even(APPSTRIPMEASURE* s, RECT* inner, int32_t a, int32_t b, bool row, APPSTRIPMEASUREPROC remeasure) {
  int32_t sa = row ? s[a].size.cy : s[a].size.cx, sb = row ? s[b].size.cy : s[b].size.cx;
  if (sa == sb) return;
  int32_t small = sa < sb ? a : b;
  int32_t diff = sa < sb ? sb - sa : sa - sb;
  RECT before = inner[small];
  SIZE old = s[small].size;
  if (row) {
    inner[small].top += diff / 2;
    inner[small].bottom += diff - diff / 2;
  } else {
    inner[small].left += diff / 2;
    inner[small].right += diff - diff / 2;
  }
  if (remeasure) {
    s[small].size = remeasure(small, inner[small], old, before);
  } else if (row) {
    s[small].size.cy += diff;
  } else {
    s[small].size.cx += diff;
  }
}

struct WinSel {
  std::vector<APPWINSELENTRY> entries;
  int32_t current = 0;
  HWND strip;
} g_sel;

char16_t* CopyText(const char16_t* text) {
  if (!text || !text[0]) return nullptr;
  size_t n = 0;
  while (text[n]) ++n;
  char16_t* p = static_cast<char16_t*>(std::malloc((n + 1) * sizeof(char16_t)));
  if (p) std::memcpy(p, text, (n + 1) * sizeof(char16_t));
  return p;
}

int32_t IndexOf(HWND window) {
  for (size_t i = 0; i < g_sel.entries.size(); ++i)
    if (g_sel.entries[i].window == window) return static_cast<int32_t>(i);
  return -1;
}

void RepaintRow(int32_t row) {
  if (!g_sel.strip) return;
  RECT client{};
  GetClientRect(g_sel.strip, &client);
  RECT r = appWinSelRowRect(client, row);
  InvalidateRect(g_sel.strip, &r, 0);
}

}  // namespace

// ---------------------------------------------------------------------------
int32_t appLayoutControlStrips(const APPSTRIPMEASURE* in, const bool* present, int32_t separator, RECT* rect,
                               APPSTRIPLAYOUT* out, APPSTRIPMEASUREPROC remeasure) {
  if (!in || !rect) return 0;
  for (int32_t i = 0; i < APP_STRIPS; ++i)
    if (present && !present[i]) return 0;
  APPSTRIPMEASURE s[APP_STRIPS];
  RECT inner[APP_STRIPS];
  for (int32_t i = 0; i < APP_STRIPS; ++i) {
    s[i] = in[i];
    inner[i] = in[i].inner;
  }
  // Each strip is evened with the strips before it in its row or column.
  for (int32_t i = 1; i < APP_STRIPS; ++i) {
    bool row = i <= 2;
    for (int32_t j = row ? 0 : 3; j < i; ++j) Even(s, inner, j, i, row, remeasure);
  }
  APPSTRIPLAYOUT lay{};
  lay.stripTop = rect->top;
  // Top row.
  int32_t y = rect->top + s[0].outer.top;
  int32_t x = rect->left;
  for (int32_t i = 0; i <= 2; ++i) {
    x += s[i].outer.left;
    if (i == 2) x = rect->right - s[2].outer.right - s[2].size.cx;
    lay.place[i] = RECT{x, y, x + s[i].size.cx, y + Height(s[i].size)};
    x += s[i].size.cx + separator + s[i].outer.right;
  }
  rect->top = y + Height(s[0].size) + s[0].outer.bottom;
  lay.topRowBottom = rect->top;
  // Right column.
  int32_t right = rect->right - s[4].outer.right;
  y = rect->top;
  for (int32_t i = 3; i <= 6; ++i) {
    y += s[i].outer.top;
    if (i == 6) {
      int32_t bottom = rect->bottom - s[6].outer.bottom - s[6].size.cy;
      if (bottom > y) y = bottom;
    }
    lay.place[i] = RECT{right - s[i].size.cx, y, right, y + s[i].size.cy};
    y += s[i].size.cy + separator + s[i].outer.bottom;
  }
  rect->right = right - s[4].size.cx - s[4].outer.left;
  for (int32_t i = 0; i < APP_STRIPS; ++i) lay.inner[i] = inner[i];
  if (out) *out = lay;
  return 1;
}

namespace {

// The theme controls of the strips by slot, and the strips' own.
intptr_t g_themes[APP_STRIPS];
intptr_t g_stripsTheme = -1;

void RegisterThemes() {
  if (g_stripsTheme >= 0) return;
  for (int32_t i = 0; i < APP_STRIPS; ++i) g_themes[i] = gxThemeAddControl(kSlots[i].theme);
  g_stripsTheme = gxThemeAddControl(u"ControlStrips");
  mnControlStripThemeID = g_stripsTheme;
}

// A strip's size again after its inner margins changed.
SIZE Remeasure(int32_t slot, const RECT& inner, const SIZE&, const RECT&) {
  gxSetStripMarginsRect(g_strips[slot], &inner);
  return gxGetCtlStripSize(g_strips[slot]);
}

}  // namespace

// Creation order: the font, object and utility strips, then the tool, zoom,
// notification and align strips; each goes into its slot.
int32_t appCreateControlStrips(HINSTANCE instance) {
  static const int32_t kOrder[APP_STRIPS] = {0, 1, 2, 4, 3, 6, 5};
  for (int32_t slot : kOrder) {
    if (IsWindow(g_strips[slot])) continue;
    g_strips[slot] = gxCreateCtlStrip(instance, mnhWndFrame, kSlots[slot].id, 0);
    if (!g_strips[slot]) return 0;
  }
  // The status strip waits hidden until a document shows the strips.
  if (!IsWindow(g_status)) g_status = gxCreateCtlStrip(instance, mnhWndFrame, APP_STATUS_STRIP, 0);
  if (!g_status) return 0;
  for (HWND strip : g_strips) gxSetCtlStripCustomize(strip, appStripCustomize);
  HWND font = g_strips[0];
  gxSendCtlStrip(font, 21042, GXCTL_SETSTATE, 1, 0);
  RECT r{};
  if (gxSendCtlStrip(font, 21031, GXCTL_GETRECT, 0, reinterpret_cast<LPARAM>(&r))) {
    r.right += 150;
    gxSendCtlStrip(font, 21031, GXCTL_SETRECT, 0, reinterpret_cast<LPARAM>(&r));
  }
  gxCtlSetupColor(font, 21064, 1);
  txtSetupAlphaDropdown(font, 21065);
  HWND object = g_strips[1];
  gxCtlSetupColor(object, 21067, 1);
  gxCtlSetupColor(object, 21072, 1);
  txtSetupAlphaDropdown(object, 21066);
  return 1;
}

HWND appControlStrip(int32_t slot) { return slot >= 0 && slot < APP_STRIPS ? g_strips[slot] : HWND(); }

HWND appStatusStrip() { return IsWindow(g_status) ? g_status : HWND(); }

void appDestroyControlStrips() {
  if (mnhCurStatusStrip == g_status) mnShowStatusStrip(HWND());
  if (IsWindow(g_status)) DestroyWindow(g_status);
  g_status = HWND();
  for (HWND& h : g_strips) {
    if (IsWindow(h)) DestroyWindow(h);
    h = HWND();
  }
  g_hidden = false;
}

int32_t appStripCustomize(HWND, int32_t) { return 0; }

void appStripBand(int32_t* top, int32_t* topRowBottom) {
  if (top) *top = g_stripTop;
  if (topRowBottom) *topRowBottom = g_topRowBottom;
}

RECT* appThemeControlStrips(RECT* rect) {
  if (!rect) return rect;
  g_stripTop = rect->top;
  RegisterThemes();
  bool present[APP_STRIPS];
  bool all = true;
  for (int32_t i = 0; i < APP_STRIPS; ++i) {
    present[i] = IsWindow(g_strips[i]) != 0;
    all = all && present[i];
  }
  if (!all || StripsOff()) return rect;
  // The transparency boxes' drop-downs take the theme's size now that the
  // strips have their theme.
  txtSetupAlphaDropdown(g_strips[0], 21065);
  txtSetupAlphaDropdown(g_strips[1], 21066);
  APPSTRIPMEASURE m[APP_STRIPS]{};
  for (int32_t i = 0; i < APP_STRIPS; ++i) {
    gxDialogSetBackgroundTheme(g_strips[i], g_themes[i]);
    // Missing rectangles are zero.
    gxThemeGetPropertyRect(g_strips[i], nullptr, static_cast<int32_t>(g_themes[i]), -1, u"InnerMargin", &m[i].inner);
    gxThemeGetPropertyRect(g_strips[i], nullptr, static_cast<int32_t>(g_themes[i]), -1, u"OuterMargin", &m[i].outer);
    gxSetStripMarginsRect(g_strips[i], &m[i].inner);
    m[i].size = gxGetCtlStripSize(g_strips[i]);
  }
  int32_t separator = 0;
  if (!gxThemeGetPropertyInt(HWND(), nullptr, static_cast<int32_t>(g_stripsTheme), -1, u"SeparatorDistance",
                             &separator))
    separator = 10;
  APPSTRIPLAYOUT lay{};
  if (!appLayoutControlStrips(m, present, separator, rect, &lay, Remeasure)) return rect;
  g_topRowBottom = lay.topRowBottom;
  for (int32_t i = 0; i < APP_STRIPS; ++i)
    gxPositionCtlStrip(g_strips[i], lay.place[i].left, lay.place[i].top, lay.place[i].right - lay.place[i].left,
                       lay.place[i].bottom - lay.place[i].top);
  for (int32_t item : {4046, 4047, 4048}) gxSendCtlStrip(g_strips[4], item, GXCTL_POPUPARROW, 0, 1);
  for (HWND strip : g_strips) gxShowCtlStrip(strip, StripsOff() ? 0 : 1);
  return rect;
}

void app::ShowControlStrips(int32_t show, int32_t leaveStripsAlone) {
  bool hide = !show;
  // The status strip goes with the strips: a document's, none while the
  // start page or a minimised document is active.
  const HWND statusBefore = mnhCurStatusStrip;
  mnShowStatusStrip(hide ? HWND() : appStatusStrip());
  const bool statusChanged = statusBefore != mnhCurStatusStrip;
  if (hide == g_hidden) {
    if (statusChanged && mnhWndFrame) PostMessage(mnhWndFrame, 1132, 0, 0);
    return;
  }
  const bool offBefore = StripsOff();
  g_hidden = hide;
  if (!leaveStripsAlone && offBefore != StripsOff())
    for (HWND strip : g_strips)
      if (IsWindow(strip)) gxShowCtlStrip(strip, StripsOff() ? 0 : 1);
  if (mnhWndFrame) PostMessage(mnhWndFrame, 1132, 0, 0);
  // Nothing went to the strips while they were hidden: they are filled
  // from the selection as it is now on the next idle turn.
  if (offBefore && !StripsOff()) winScheduleIdleUpdate();
}

void appSwitchControlStrips(int32_t on) {
  const bool offBefore = StripsOff();
  mnSwitchCtrlStrip(on);
  if (offBefore == StripsOff()) return;
  for (HWND strip : g_strips)
    if (IsWindow(strip)) gxShowCtlStrip(strip, StripsOff() ? 0 : 1);
  if (mnhWndFrame) PostMessage(mnhWndFrame, 1132, 0, 0);
  if (!StripsOff()) winScheduleIdleUpdate();
}

void appSwitchStatusStrip(int32_t on) {
  if ((on != 0) == (mnStatusStripSwitchedOn() != 0)) return;
  mnSwitchStatusStrip(on);
  if (mnhWndFrame) PostMessage(mnhWndFrame, 1132, 0, 0);
}

int32_t app::ControlStripsHidden() { return StripsOff() ? 1 : 0; }

namespace {
struct Notifier {
  int32_t icon = 0;
  APPSTRIPNOTIFYPROC handler = nullptr;
  intptr_t value = 0;
} g_notifier;
}  // namespace

void appSetStripNotifier(int32_t icon, APPSTRIPNOTIFYPROC handler, intptr_t value) {
  g_notifier = Notifier{icon, handler, value};
  gxCtlStripOverridePartID(4050, icon);
  // The part's area of the notification strip shows the new icon.
  if (IsWindow(g_strips[6])) {
    RECT r{};
    if (gxSendCtlStrip(g_strips[6], 4050, GXCTL_GETRECT, 0, reinterpret_cast<LPARAM>(&r)))
      InvalidateRect(g_strips[6], &r, 0);
  }
}

void app::InvokeStripNotifier(HWND window) {
  if (g_notifier.handler) g_notifier.handler(window, g_notifier.value);
}

int32_t appStripNotifierIcon() { return g_notifier.icon; }

// ---------------------------------------------------------------------------
RECT appWinSelRowRect(const RECT& client, int32_t row) {
  int32_t top = client.top + 10 + 30 * row;
  return RECT{client.left - 1, top, client.right - 5, top + 31};
}

int32_t app::WinSelAdd(HWND window, const char16_t* title, const char16_t* text) {
  g_sel.entries.push_back(APPWINSELENTRY{CopyText(title), CopyText(text), window});
  RepaintRow(static_cast<int32_t>(g_sel.entries.size()) - 1);
  return 0;
}

int32_t app::WinSelActivate(HWND window) {
  int32_t i = IndexOf(window);
  if (i < 0) return 0;
  RepaintRow(g_sel.current);
  RepaintRow(i);
  g_sel.current = i;
  return 1;
}

int32_t app::WinSelUpdate(HWND window, const char16_t* title, const char16_t* text) {
  int32_t i = IndexOf(window);
  if (i < 0) return 0;
  APPWINSELENTRY& e = g_sel.entries[static_cast<size_t>(i)];
  std::free(e.title);
  std::free(e.text);
  e.title = CopyText(title);
  e.text = CopyText(text);
  RepaintRow(i);
  return 1;
}

int32_t app::WinSelRemove(HWND window) {
  int32_t i = IndexOf(window);
  if (i < 0) return 0;
  if (g_sel.current != 0 && i <= g_sel.current) g_sel.current--;
  std::free(g_sel.entries[static_cast<size_t>(i)].title);
  std::free(g_sel.entries[static_cast<size_t>(i)].text);
  g_sel.entries.erase(g_sel.entries.begin() + i);
  for (int32_t r = i; r <= static_cast<int32_t>(g_sel.entries.size()); ++r) RepaintRow(r);
  return 1;
}

int32_t appWinSelRefresh() { return 0; }
int32_t appPrintHook() { return 1; }
int32_t appWinSelCount() { return static_cast<int32_t>(g_sel.entries.size()); }
int32_t appWinSelCurrent() { return g_sel.current; }
const APPWINSELENTRY* appWinSelEntry(int32_t index) {
  if (index < 0 || index >= appWinSelCount()) return nullptr;
  return &g_sel.entries[static_cast<size_t>(index)];
}
void appWinSelSetStrip(HWND strip) { g_sel.strip = strip; }

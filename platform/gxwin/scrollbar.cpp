// A window's own scroll bars: their ranges, pages and positions, drawn
// along the window's edges and operated by the mouse.
#include "gxwin/scrollbar.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "gxwin/gdi.h"
#include "gxwin/wheel.h"
#include "internal.h"

namespace {

struct Bar {
  int32_t minimum = 0, maximum = 0, page = 0, position = 0;
  bool set = false;  // a range was given
};

struct Bars {
  Bar bar[2];
};

std::mutex g_lock;
// By window id. Ids are never given out twice, so the bars of a window that
// is gone are never read again; they are dropped now and then.
std::unordered_map<uint32_t, Bars>* g_bars = nullptr;
size_t g_keptAtSweep = 64;

// The bars of a live window, made when missing (lock held). Null for a
// handle that names no window.
Bars* BarsOf(HWND window, bool make) {
  if (!IsWindow(window)) return nullptr;
  if (!g_bars) {
    if (!make) return nullptr;
    g_bars = new std::unordered_map<uint32_t, Bars>();
  }
  auto it = g_bars->find(window.id);
  if (it != g_bars->end()) return &it->second;
  if (!make) return nullptr;
  if (g_bars->size() >= 2 * g_keptAtSweep) {
    for (auto k = g_bars->begin(); k != g_bars->end();)
      k = IsWindow(HWND(k->first)) ? std::next(k) : g_bars->erase(k);
    g_keptAtSweep = std::max<size_t>(64, g_bars->size());
  }
  return &(*g_bars)[window.id];
}

// A bar shown on the window is drawn anew with the window's next paint.
void Redraw(HWND window, int32_t bar, BOOL redraw) {
  if (redraw && (gxw::WindowStyle(window) & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL)))
    InvalidateRect(window, nullptr, 0);
}

}  // namespace

BOOL gxSetScrollRange(HWND window, int32_t bar, int32_t minimum, int32_t maximum, int32_t page, BOOL redraw) {
  if (bar != SB_HORZ && bar != SB_VERT) return 0;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    Bars* bars = BarsOf(window, true);
    if (!bars) return 0;
    Bar& b = bars->bar[bar];
    b.set = true;
    b.minimum = minimum;
    b.maximum = std::max(minimum, maximum);
    b.page = std::max(0, page);
    b.position = std::clamp(b.position, b.minimum, b.maximum);
  }
  Redraw(window, bar, redraw);
  return 1;
}

BOOL gxGetScrollRange(HWND window, int32_t bar, int32_t* minimum, int32_t* maximum, int32_t* page) {
  if (bar != SB_HORZ && bar != SB_VERT) return 0;
  std::lock_guard<std::mutex> hold(g_lock);
  const Bars* bars = BarsOf(window, false);
  if (!bars || !bars->bar[bar].set) return 0;
  const Bar& b = bars->bar[bar];
  if (minimum) *minimum = b.minimum;
  if (maximum) *maximum = b.maximum;
  if (page) *page = b.page;
  return 1;
}

int32_t gxSetScrollPos(HWND window, int32_t bar, int32_t position, BOOL redraw) {
  if (bar != SB_HORZ && bar != SB_VERT) return 0;
  int32_t old = 0;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    Bars* bars = BarsOf(window, true);
    if (!bars) return 0;
    Bar& b = bars->bar[bar];
    old = b.position;
    b.position = std::clamp(position, b.minimum, b.maximum);
  }
  Redraw(window, bar, redraw);
  return old;
}

int32_t gxGetScrollPos(HWND window, int32_t bar) {
  if (bar != SB_HORZ && bar != SB_VERT) return 0;
  std::lock_guard<std::mutex> hold(g_lock);
  const Bars* bars = BarsOf(window, false);
  return bars ? bars->bar[bar].position : 0;
}

// ---------------------------------------------------------------------------
// The bars on the window: where their parts lie, how they are drawn and how
// a press on them scrolls.

namespace {

// At the screen's scale.
const gxw::ScaledPixels kSize{GX_SCROLLBAR_SIZE};

// A bar as it is drawn: its parts in window coordinates (the window's top
// left corner at 0,0), along the bar's length as [from, to).
struct Geometry {
  bool shown = false;
  bool enabled = false;
  RECT rect{};             // the whole bar
  int32_t start = 0;       // first pixel along the bar
  int32_t arrow = 0;       // length of each arrow button
  int32_t trackFrom = 0, trackTo = 0;
  int32_t thumbFrom = 0, thumbTo = 0;  // empty when there is no thumb
  Bar state;
};

uint32_t StyleOf(HWND window) { return gxw::WindowStyle(window); }

SIZE WindowSize(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return SIZE{std::max(0, r.right - r.left), std::max(0, r.bottom - r.top)};
}

Bar StateOf(HWND window, int32_t bar) {
  std::lock_guard<std::mutex> hold(g_lock);
  const Bars* bars = BarsOf(window, false);
  return bars ? bars->bar[bar] : Bar{};
}

// The thumb for a position (the track given), or an empty one.
void PlaceThumb(Geometry* g, int32_t position) {
  const Bar& b = g->state;
  const int32_t track = g->trackTo - g->trackFrom;
  g->thumbFrom = g->thumbTo = g->trackFrom;
  if (!g->enabled) return;
  const int64_t span = int64_t{b.maximum} - b.minimum;
  int64_t thumb = b.page > 0 ? track * int64_t{b.page} / (span + b.page) : kSize;
  thumb = std::max<int64_t>(thumb, GX_SCROLLBAR_MIN_THUMB);
  if (thumb > track) return;  // no room for a thumb
  const int64_t travel = track - thumb;
  const int64_t at = std::clamp<int64_t>(int64_t{position} - b.minimum, 0, span);
  g->thumbFrom = g->trackFrom + static_cast<int32_t>(travel * at / span);
  g->thumbTo = g->thumbFrom + static_cast<int32_t>(thumb);
}

Geometry GeometryOf(HWND window, int32_t bar, const int32_t* trackPosition = nullptr) {
  Geometry g;
  const uint32_t style = StyleOf(window);
  const bool vertical = bar == SB_VERT;
  if (!(style & (vertical ? WS_VSCROLL : WS_HSCROLL))) return g;
  const SIZE size = WindowSize(window);
  const int32_t right = (style & WS_VSCROLL) ? kSize : 0, bottom = (style & WS_HSCROLL) ? kSize : 0;
  if (vertical)
    g.rect = RECT{std::max(0, static_cast<int32_t>(size.cx) - kSize), 0, static_cast<int32_t>(size.cx),
                  std::max(0, static_cast<int32_t>(size.cy) - bottom)};
  else
    g.rect = RECT{0, std::max(0, static_cast<int32_t>(size.cy) - kSize),
                  std::max(0, static_cast<int32_t>(size.cx) - right), static_cast<int32_t>(size.cy)};
  g.shown = g.rect.right > g.rect.left && g.rect.bottom > g.rect.top;
  g.state = StateOf(window, bar);
  g.enabled = g.shown && g.state.set && g.state.maximum > g.state.minimum && IsWindowEnabled(window);
  g.start = vertical ? g.rect.top : g.rect.left;
  const int32_t end = vertical ? g.rect.bottom : g.rect.right;
  g.arrow = std::min<int32_t>(kSize, (end - g.start) / 2);
  g.trackFrom = g.start + g.arrow;
  g.trackTo = end - g.arrow;
  PlaceThumb(&g, trackPosition ? *trackPosition : g.state.position);
  return g;
}

// The part of a bar at a distance along it: 0 none, else the scroll code
// a press there gives (SB_THUMBTRACK for the thumb).
int32_t PartAt(const Geometry& g, int32_t along) {
  if (along < g.start || along >= g.trackTo + g.arrow) return -1;
  if (along < g.trackFrom) return SB_LINEUP;
  if (along >= g.trackTo) return SB_LINEDOWN;
  if (g.thumbTo > g.thumbFrom) {
    if (along < g.thumbFrom) return SB_PAGEUP;
    if (along >= g.thumbTo) return SB_PAGEDOWN;
    return SB_THUMBTRACK;
  }
  return -1;
}

// A press being held on a bar.
struct Press {
  HWND window;
  int32_t bar = 0;
  int32_t part = -1;      // the scroll code of the part pressed
  bool over = true;       // the pointer is on the part pressed
  int32_t grab = 0;       // thumb: where along the thumb it was taken
  int32_t track = 0;      // thumb: the position it was dragged to
  int32_t along = 0;      // the pointer along the bar
  WNDPROC proc = nullptr; // the window's procedure while the press holds it
};
Press* g_press = nullptr;

constexpr uint32_t kRepeatTimer = 1;

void Tell(const Press& p, int32_t code, int32_t position) {
  SendMessage(p.window, p.bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL,
              MAKEWPARAM(static_cast<uint16_t>(code), static_cast<uint16_t>(position)), 0);
}

// Whether a held press on an arrow or a page area still acts: the pointer
// is on the part pressed (for a page area: still beyond the thumb).
bool StillActs(const Press& p) {
  if (p.part == SB_LINEUP || p.part == SB_LINEDOWN) return p.over;
  const Geometry g = GeometryOf(p.window, p.bar);
  if (!g.enabled) return false;
  return PartAt(g, p.along) == p.part;
}

void Repeat();

void EndPress(bool tell) {
  if (!g_press) return;
  Press p = *g_press;
  delete g_press;
  g_press = nullptr;
  gxw::StopPartsTimer(kRepeatTimer);
  if (IsWindow(p.window) && p.proc) gxSetWindowProc(p.window, p.proc);
  if (gxGetCapture() == p.window) gxReleaseCapture();
  if (!IsWindow(p.window)) return;
  if (tell) {
    if (p.part == SB_THUMBTRACK) Tell(p, SB_THUMBPOSITION, p.track);
    Tell(p, SB_ENDSCROLL, 0);
  }
  if (IsWindow(p.window)) InvalidateRect(p.window, nullptr, 0);
}

void Repeat() {
  if (!g_press || !IsWindow(g_press->window)) {
    gxw::StopPartsTimer(kRepeatTimer);
    return;
  }
  gxw::StartPartsTimer(kRepeatTimer, GX_SCROLL_REPEAT_MS, Repeat);
  if (StillActs(*g_press)) Tell(*g_press, g_press->part, 0);
}

int32_t Along(int32_t bar, int32_t x, int32_t y) { return bar == SB_VERT ? y : x; }

// The window's procedure while a press holds its bar: the mouse serves the
// press, everything else goes on to the window's own procedure.
LRESULT PressProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (!g_press || g_press->window != window) {
    // Not ours any more (another press took over): pass it on.
    return DefWindowProc(window, message, wParam, lParam);
  }
  switch (message) {
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE: {
      int32_t x = static_cast<int16_t>(LOWORD(lParam)), y = static_cast<int16_t>(HIWORD(lParam));
      if (message == WM_NCMOUSEMOVE) {
        POINT o{0, 0};
        ClientToScreen(window, &o);
        x -= o.x;
        y -= o.y;
      }
      Press& p = *g_press;
      p.along = Along(p.bar, x, y);
      const Geometry g = GeometryOf(window, p.bar);
      if (p.part == SB_THUMBTRACK) {
        const int32_t thumb = g.thumbTo - g.thumbFrom;
        const int64_t travel = int64_t{g.trackTo - g.trackFrom} - thumb;
        const int64_t span = int64_t{g.state.maximum} - g.state.minimum;
        if (travel <= 0 || span <= 0) return 0;
        const int64_t offset = std::clamp<int64_t>(int64_t{p.along} - p.grab - g.trackFrom, 0, travel);
        const int32_t position = static_cast<int32_t>(g.state.minimum + (offset * span + travel / 2) / travel);
        if (position != p.track) {
          p.track = position;
          InvalidateRect(window, nullptr, 0);
          Tell(p, SB_THUMBTRACK, position);
        }
        return 0;
      }
      const bool across = p.bar == SB_VERT ? (x >= g.rect.left && x < g.rect.right)
                                           : (y >= g.rect.top && y < g.rect.bottom);
      p.over = across && PartAt(g, p.along) == p.part;
      return 0;
    }
    case WM_LBUTTONUP:
    case WM_NCLBUTTONUP:
      EndPress(true);
      return 0;
    case WM_CAPTURECHANGED:
    case WM_CANCELMODE: {
      WNDPROC proc = g_press->proc;
      EndPress(true);
      return proc ? proc(window, message, wParam, lParam) : 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      return 0;
    case WM_DESTROY: {
      WNDPROC proc = g_press->proc;
      EndPress(false);
      return proc ? proc(window, message, wParam, lParam) : 0;
    }
    default: {
      WNDPROC proc = g_press->proc;
      return proc ? proc(window, message, wParam, lParam) : DefWindowProc(window, message, wParam, lParam);
    }
  }
}

// A press on a bar at a point in window coordinates.
void BeginPress(HWND window, int32_t bar, int32_t x, int32_t y) {
  const Geometry g = GeometryOf(window, bar);
  if (!g.enabled) return;
  const int32_t along = Along(bar, x, y);
  const int32_t part = PartAt(g, along);
  if (part < 0) return;
  EndPress(true);
  g_press = new Press();
  Press& p = *g_press;
  p.window = window;
  p.bar = bar;
  p.part = part;
  p.along = along;
  p.grab = along - g.thumbFrom;
  p.track = g.state.position;
  gxSetCapture(window);
  p.proc = gxSetWindowProc(window, PressProc);
  InvalidateRect(window, nullptr, 0);
  if (part != SB_THUMBTRACK) {
    Tell(p, part, 0);
    if (g_press && g_press->window == window)
      gxw::StartPartsTimer(kRepeatTimer, GX_SCROLL_REPEAT_DELAY, Repeat);
  }
}

// Drawing, in window coordinates.
void Fill(HDC dc, const RECT& r, COLORREF colour) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  if (HBRUSH b = gxCreateSolidBrush(colour)) {
    gxFillRect(dc, &r, b);
    gxDeleteBrush(b);
  }
}

void Frame(HDC dc, const RECT& r, COLORREF colour) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  if (HBRUSH b = gxCreateSolidBrush(colour)) {
    gxFrame(dc, &r, 1, 1, b);
    gxDeleteBrush(b);
  }
}

RECT Span(const Geometry& g, bool vertical, int32_t from, int32_t to) {
  return vertical ? RECT{g.rect.left, from, g.rect.right, to} : RECT{from, g.rect.top, to, g.rect.bottom};
}

// An arrow button: face, frame, and a triangle pointing away from the track.
void DrawArrow(HDC dc, const RECT& r, bool vertical, bool first, bool enabled, bool pressed) {
  Fill(dc, r, GX_SYSCOLOR(pressed ? 16 : GX_COLOR_BTNFACE));
  Frame(dc, r, GX_SYSCOLOR(16));
  const int32_t cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  const int32_t h = std::max(1, std::min(r.right - r.left, r.bottom - r.top) / 4);
  POINT pts[3];
  if (vertical && first) pts[0] = {cx, cy - h}, pts[1] = {cx + h, cy + h / 2 + 1}, pts[2] = {cx - h, cy + h / 2 + 1};
  else if (vertical) pts[0] = {cx, cy + h}, pts[1] = {cx - h, cy - h / 2 - 1}, pts[2] = {cx + h, cy - h / 2 - 1};
  else if (first) pts[0] = {cx - h, cy}, pts[1] = {cx + h / 2 + 1, cy - h}, pts[2] = {cx + h / 2 + 1, cy + h};
  else pts[0] = {cx + h, cy}, pts[1] = {cx - h / 2 - 1, cy + h}, pts[2] = {cx - h / 2 - 1, cy - h};
  HBRUSH ink = gxCreateSolidBrush(GX_SYSCOLOR(enabled ? GX_COLOR_WINDOWTEXT : GX_COLOR_GRAYTEXT));
  HPEN pen = gxCreatePen(5, 0, 0);
  if (ink && pen) {
    HBRUSH oldBrush = gxSelectBrush(dc, ink);
    HPEN oldPen = gxSelectPen(dc, pen);
    gxPolygon(dc, pts, 3);
    gxSelectPen(dc, oldPen);
    gxSelectBrush(dc, oldBrush);
  }
  if (pen) gxDeletePen(pen);
  if (ink) gxDeleteBrush(ink);
}

void DrawBar(HWND window, HDC dc, int32_t bar) {
  const bool held = g_press && g_press->window == window && g_press->bar == bar;
  const int32_t track = held && g_press->part == SB_THUMBTRACK ? g_press->track : 0;
  const Geometry g = GeometryOf(window, bar, held && g_press->part == SB_THUMBTRACK ? &track : nullptr);
  if (!g.shown) return;
  const bool vertical = bar == SB_VERT;
  const bool pressedHere = held && StillActs(*g_press);
  Fill(dc, g.rect, GX_SYSCOLOR(0));
  if (pressedHere && g_press->part == SB_PAGEUP) Fill(dc, Span(g, vertical, g.trackFrom, g.thumbFrom), GX_SYSCOLOR(21));
  if (pressedHere && g_press->part == SB_PAGEDOWN) Fill(dc, Span(g, vertical, g.thumbTo, g.trackTo), GX_SYSCOLOR(21));
  DrawArrow(dc, Span(g, vertical, g.start, g.trackFrom), vertical, true, g.enabled,
            pressedHere && g_press->part == SB_LINEUP);
  DrawArrow(dc, Span(g, vertical, g.trackTo, g.trackTo + g.arrow), vertical, false, g.enabled,
            pressedHere && g_press->part == SB_LINEDOWN);
  if (g.thumbTo > g.thumbFrom) {
    const RECT thumb = Span(g, vertical, g.thumbFrom, g.thumbTo);
    Fill(dc, thumb, GX_SYSCOLOR(GX_COLOR_BTNFACE));
    Frame(dc, thumb, GX_SYSCOLOR(16));
  }
}

}  // namespace

namespace gxw {

RECT ScrollBarInsets(uint32_t style) {
  return RECT{0, 0, (style & WS_VSCROLL) ? kSize : 0, (style & WS_HSCROLL) ? kSize : 0};
}

void DrawScrollBars(HWND window, HDC dc) {
  const uint32_t style = StyleOf(window);
  if (!(style & (WS_VSCROLL | WS_HSCROLL))) return;
  DrawBar(window, dc, SB_VERT);
  DrawBar(window, dc, SB_HORZ);
  if ((style & WS_VSCROLL) && (style & WS_HSCROLL)) {
    const SIZE s = WindowSize(window);
    Fill(dc, RECT{static_cast<int32_t>(s.cx) - kSize, static_cast<int32_t>(s.cy) - kSize, static_cast<int32_t>(s.cx),
                  static_cast<int32_t>(s.cy)},
         GX_SYSCOLOR(GX_COLOR_BTNFACE));
  }
}

int32_t ScrollBarHit(HWND window, int32_t x, int32_t y) {
  for (int32_t bar : {SB_VERT, SB_HORZ}) {
    const Geometry g = GeometryOf(window, bar);
    if (g.shown && x >= g.rect.left && x < g.rect.right && y >= g.rect.top && y < g.rect.bottom)
      return bar == SB_VERT ? HTVSCROLL : HTHSCROLL;
  }
  return HTNOWHERE;
}

bool ScrollBarMessage(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const uint32_t style = StyleOf(window);
  if (!(style & (WS_VSCROLL | WS_HSCROLL))) return false;
  switch (message) {
    case WM_NCLBUTTONDOWN: {
      if (wParam != HTVSCROLL && wParam != HTHSCROLL) return false;
      POINT o{0, 0};
      ClientToScreen(window, &o);
      BeginPress(window, wParam == HTVSCROLL ? SB_VERT : SB_HORZ, static_cast<int16_t>(LOWORD(lParam)) - o.x,
                 static_cast<int16_t>(HIWORD(lParam)) - o.y);
      *result = 0;
      return true;
    }
    case WM_MOUSEWHEEL: {
      const int32_t bar = (style & WS_VSCROLL) ? SB_VERT : SB_HORZ;
      int32_t code = 0;
      const int32_t steps = gxProcessMouseWheelScroll(window, wParam, lParam, &code);
      Press p;
      p.window = window;
      p.bar = bar;
      for (int32_t i = 0; i < steps && IsWindow(window); ++i) Tell(p, code, 0);
      if (steps > 0 && IsWindow(window)) Tell(p, SB_ENDSCROLL, 0);
      *result = 0;
      return true;
    }
    default:
      return false;
  }
}

}  // namespace gxw

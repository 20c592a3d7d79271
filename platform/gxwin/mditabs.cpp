// The tab host "BCMDICLIENT": collapsible tabs stacked from the top of the
// host, each a frame window with a caption bar and its content below it,
// and a logo band at the bottom that sends a command to the host's parent.
// The captions are drawn by their frames, the empty area and the logo band
// by the host; the keyboard walks the captions while the host has the
// focus.
#include "gxwin/mditabs.h"

#include <algorithm>
#include <map>
#include <vector>

#include "internal.h"
#include "gxwin/controlpaint.h"
#include "gxwin/frameui.h"
#include "gxwin/gdi.h"
#include "gxwin/keys.h"

namespace {

constexpr char16_t kHostClass[] = u"BCMDICLIENT";
constexpr char16_t kTabClass[] = u"BCMDITABFRAME";

struct Tab {
  HWND frame;
  HWND content;
  std::u16string caption;
  bool open = false;
  int32_t minimum = 0;
  int32_t height = 0;
  intptr_t theme = 0;
};

struct Host {
  std::vector<Tab> tabs;
  intptr_t logoTheme = 0;
  uint32_t logoCommand = 0;
  int32_t current = 0;  // the caption the keyboard is on
  int32_t hot = -1;     // the caption under the mouse
};

constexpr uint32_t kMouseLeave = 0x02A3;
constexpr COLORREF kWhite = 0xFFFFFF, kShadow = 0x808080;
// A tab's caption bar, at the screen's scale.
const gxw::ScaledPixels kCaption{GXMDI_CAPTION_HEIGHT};

// Hosts and their tabs belong to the user-interface thread, as every window
// of the library does.
std::map<uint32_t, Host>* g_hosts = nullptr;

Host* HostOf(HWND w) {
  if (!g_hosts || !IsWindow(w)) return nullptr;
  auto it = g_hosts->find(w.id);
  return it == g_hosts->end() ? nullptr : &it->second;
}

Tab* TabOf(Host* h, HWND frame) {
  if (!h) return nullptr;
  for (Tab& t : h->tabs)
    if (t.frame == frame) return &t;
  return nullptr;
}

RECT LogoRect(HWND host, const Host& h) {
  RECT c{};
  GetClientRect(host, &c);
  if (!h.logoTheme) return RECT{};
  return RECT{c.left, std::max(c.top, c.bottom - GXMDI_LOGO_HEIGHT), c.right, c.bottom};
}

// Stacks the tabs from the top: a closed tab is its caption, an open one
// its caption and its content's height. The content of a closed tab is
// hidden.
void Layout(HWND host, Host* h) {
  RECT c{};
  GetClientRect(host, &c);
  const int32_t width = c.right - c.left;
  int32_t y = c.top;
  // Every tab is placed in one step: a host laid out once per new tab
  // would otherwise pay for each window it moves again.
  std::vector<gxw::Placement> places;
  places.reserve(h->tabs.size() * 2);
  for (Tab& t : h->tabs) {
    const int32_t body = t.open ? t.height : 0;
    places.push_back({t.frame, RECT{c.left, y, c.left + width, y + kCaption + body}, -1});
    places.push_back({t.content, RECT{0, kCaption, width, kCaption + t.height},
                      t.open ? SW_SHOW : SW_HIDE});
    y += kCaption + body;
  }
  gxw::PlaceWindows(places.data(), places.size());
  InvalidateRect(host, nullptr, 1);
}

int32_t IndexOf(const Host& h, HWND frame) {
  for (size_t i = 0; i < h.tabs.size(); ++i)
    if (h.tabs[i].frame == frame) return static_cast<int32_t>(i);
  return -1;
}

void Fill(HDC dc, const RECT& r, COLORREF colour) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  if (HBRUSH b = gxCreateSolidBrush(colour)) {
    gxFillRect(dc, &r, b);
    gxDeleteBrush(b);
  }
}

COLORREF Lighter(COLORREF c) {
  auto up = [](uint32_t v) { return v + (255 - v) / 3; };
  return up(c & 0xFF) | (up((c >> 8) & 0xFF) << 8) | (up((c >> 16) & 0xFF) << 16);
}

RECT CaptionRect(HWND frame) {
  RECT c{};
  GetClientRect(frame, &c);
  return RECT{c.left, c.top, c.right, c.top + kCaption};
}

// Where a caption's open mark goes: a square at its right end.
RECT MarkRect(const RECT& caption) {
  const int32_t side = 9, right = caption.right - 8;
  const int32_t top = caption.top + (caption.bottom - caption.top - side) / 2;
  return RECT{right - side, top, right, top + side};
}

// A tab's caption bar: the button face (lighter under the mouse) inside a
// raised edge, the caption from 8 pixels in, and at the right a triangle
// that points down while the tab is open and right while it is closed. The
// caption the keyboard is on has a focus rectangle while the host has the
// focus.
void PaintCaption(HDC dc, const RECT& r, const Tab& t, bool hot, bool focused) {
  const COLORREF face = gxGetSysColor(GX_COLOR_BTNFACE);
  Fill(dc, r, hot ? Lighter(face) : face);
  Fill(dc, RECT{r.left, r.top, r.right - 1, r.top + 1}, kWhite);
  Fill(dc, RECT{r.left, r.top, r.left + 1, r.bottom - 1}, kWhite);
  Fill(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, kShadow);
  Fill(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, kShadow);
  const RECT mark = MarkRect(r);
  const COLORREF ink = gxGetSysColor(GX_COLOR_WINDOWTEXT);
  const int32_t side = mark.right - mark.left, half = side / 2;
  for (int32_t i = 0; i <= half; ++i) {
    if (t.open)  // rows narrowing downwards
      Fill(dc, RECT{mark.left + i, mark.top + 2 + i, mark.right - i, mark.top + 3 + i}, ink);
    else  // columns narrowing to the right
      Fill(dc, RECT{mark.left + 2 + i, mark.top + i, mark.left + 3 + i, mark.bottom - i}, ink);
  }
  const RECT text{r.left + 8, r.top + 1, std::max(r.left + 8, mark.left - 4), r.bottom - 1};
  gxDrawControlLabel(dc, &text, t.caption.c_str(), GX_LABEL_LEFT,
                     GX_CTLS_NOPREFIX | (focused ? uint32_t{GX_CTLS_FOCUSED} : 0u));
}

void InvalidateCaption(const Host& h, int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= h.tabs.size()) return;
  const RECT r = CaptionRect(h.tabs[static_cast<size_t>(index)].frame);
  InvalidateRect(h.tabs[static_cast<size_t>(index)].frame, &r, 0);
}

void SetHot(Host* h, int32_t index) {
  if (h->hot == index) return;
  InvalidateCaption(*h, h->hot);
  h->hot = index;
  InvalidateCaption(*h, index);
}

void SetCurrent(Host* h, int32_t index) {
  if (h->tabs.empty()) return;
  index = std::clamp<int32_t>(index, 0, static_cast<int32_t>(h->tabs.size()) - 1);
  if (h->current == index) return;
  InvalidateCaption(*h, h->current);
  h->current = index;
  InvalidateCaption(*h, index);
}

// The host's own area: the face where no tab reaches and the logo band,
// window-coloured below an etched line.
void PaintHost(HWND w, const Host& h) {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(w, &ps);
  if (!dc) return;
  RECT c{};
  GetClientRect(w, &c);
  Fill(dc, c, gxGetSysColor(GX_COLOR_BTNFACE));
  if (h.logoTheme) {
    const RECT logo = LogoRect(w, h);
    Fill(dc, logo, gxGetSysColor(GX_COLOR_WINDOW));
    Fill(dc, RECT{logo.left, logo.top, logo.right, logo.top + 1}, kShadow);
    Fill(dc, RECT{logo.left, logo.top + 1, logo.right, logo.top + 2}, kWhite);
  }
  EndPaint(w, &ps);
}

void SetOpen(HWND host, Host* h, Tab* t, bool open, bool tell) {
  if (t->open == open) return;
  t->open = open;
  std::vector<intptr_t> closed;
  if (open && (gxw::WindowStyle(host) & GXMDI_ONEOPEN))
    for (Tab& other : h->tabs)
      if (&other != t && other.open) {
        other.open = false;
        closed.push_back(gxGetWindowId(other.frame));
      }
  const intptr_t id = gxGetWindowId(t->frame);
  Layout(host, h);
  if (!tell) return;
  HWND parent = GetParent(host);
  for (intptr_t c : closed)
    SendMessage(parent, GXMDI_TABOPENED, MAKEWPARAM(0, static_cast<uint16_t>(c)), static_cast<LPARAM>(host.id));
  SendMessage(parent, GXMDI_TABOPENED, MAKEWPARAM(open ? 1 : 0, static_cast<uint16_t>(id)),
              static_cast<LPARAM>(host.id));
}

int32_t PointX(LPARAM l) { return static_cast<int16_t>(LOWORD(l)); }
int32_t PointY(LPARAM l) { return static_cast<int16_t>(HIWORD(l)); }

bool Inside(const RECT& r, int32_t x, int32_t y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

LRESULT HostProc(HWND w, uint32_t message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      if (!g_hosts) g_hosts = new std::map<uint32_t, Host>();
      (*g_hosts)[w.id] = Host{};
      return 0;
    case WM_DESTROY:
      if (g_hosts) g_hosts->erase(w.id);
      return 0;
    case WM_SIZE:
      if (Host* h = HostOf(w)) Layout(w, h);
      return 0;
    case WM_PAINT:
      if (Host* h = HostOf(w)) PaintHost(w, *h);
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the paint covers the whole host
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      if (Host* h = HostOf(w)) InvalidateCaption(*h, h->current);
      return 0;
    case WM_KEYDOWN: {
      // Up and Down (Home and End) go from caption to caption; Enter or
      // the space bar opens or closes the tab of the caption.
      Host* h = HostOf(w);
      if (!h || h->tabs.empty()) return 0;
      switch (wParam) {
        case GX_VK_UP: SetCurrent(h, h->current - 1); break;
        case GX_VK_DOWN: SetCurrent(h, h->current + 1); break;
        case GX_VK_HOME: SetCurrent(h, 0); break;
        case GX_VK_END: SetCurrent(h, static_cast<int32_t>(h->tabs.size()) - 1); break;
        case GX_VK_RETURN:
        case 0x20: {
          Tab& t = h->tabs[static_cast<size_t>(std::clamp<int32_t>(h->current, 0, static_cast<int32_t>(h->tabs.size()) - 1))];
          SetOpen(w, h, &t, !t.open, true);
          break;
        }
        default: return DefWindowProc(w, message, wParam, lParam);
      }
      return 0;
    }
    case GXMDI_SETONEOPEN:
      if (!HostOf(w)) return 0;
      gxSetWindowStyleBits(w, GXMDI_ONEOPEN, wParam ? uint32_t{GXMDI_ONEOPEN} : 0u);
      return 1;
    case GXMDI_SETTABHEIGHT: {
      Host* h = HostOf(w);
      Tab* t = TabOf(h, HWND(static_cast<uint32_t>(wParam)));
      const int32_t* pair = reinterpret_cast<const int32_t*>(lParam);
      if (!t || !pair) return 0;
      t->minimum = std::max(pair[0], 0);
      t->height = std::max(t->minimum, pair[1]);
      Layout(w, h);
      return 1;
    }
    case GXMDI_SETTABTHEME: {
      Tab* t = TabOf(HostOf(w), HWND(static_cast<uint32_t>(wParam)));
      if (!t) return 0;
      t->theme = static_cast<intptr_t>(lParam);
      InvalidateRect(t->frame, nullptr, 1);
      return 1;
    }
    case WM_LBUTTONDOWN: {
      Host* h = HostOf(w);
      if (!h) return 0;
      const int32_t x = PointX(lParam), y = PointY(lParam);
      if (h->logoTheme && Inside(LogoRect(w, *h), x, y)) {
        SendMessage(GetParent(w), WM_COMMAND, MAKEWPARAM(static_cast<uint16_t>(h->logoCommand), 0),
                    static_cast<LPARAM>(w.id));
        return 0;
      }
      Layout(w, h);
      for (size_t i = 0; i < h->tabs.size(); ++i) {
        Tab& t = h->tabs[i];
        RECT f{};
        GetWindowRect(t.frame, &f);
        if (x >= f.left && x < f.right && y >= f.top && y < f.top + kCaption) {
          // The clicked caption takes the keyboard too.
          SetCurrent(h, static_cast<int32_t>(i));
          if (GetFocus() != w) SetFocus(w);
          SetOpen(w, h, &t, !t.open, true);
          break;
        }
      }
      return 0;
    }
    default:
      return DefWindowProc(w, message, wParam, lParam);
  }
}

// A tab's frame: a click on its caption reaches the host at the same
// point; the content's notifications go on to the host's parent.
LRESULT TabProc(HWND w, uint32_t message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      HDC dc = BeginPaint(w, &ps);
      if (!dc) return 0;
      HWND host = GetParent(w);
      const Host* h = HostOf(host);
      const int32_t index = h ? IndexOf(*h, w) : -1;
      if (index >= 0) {
        const Tab& t = h->tabs[static_cast<size_t>(index)];
        PaintCaption(dc, CaptionRect(w), t, h->hot == index, h->current == index && GetFocus() == host);
      }
      EndPaint(w, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;  // the caption covers its bar, the content the rest
    case WM_MOUSEMOVE:
      if (Host* h = HostOf(GetParent(w))) SetHot(h, PointY(lParam) < kCaption ? IndexOf(*h, w) : -1);
      return 0;
    case kMouseLeave:
      if (Host* h = HostOf(GetParent(w)); h && h->hot == IndexOf(*h, w)) SetHot(h, -1);
      return 0;
    case WM_LBUTTONDOWN: {
      RECT f{};
      GetWindowRect(w, &f);
      const int32_t x = PointX(lParam) + f.left, y = PointY(lParam) + f.top;
      return SendMessage(GetParent(w), WM_LBUTTONDOWN, wParam,
                         MAKELPARAM(static_cast<uint16_t>(x), static_cast<uint16_t>(y)));
    }
    case WM_COMMAND: {
      HWND host = GetParent(w);
      return HostOf(host) ? SendMessage(GetParent(host), WM_COMMAND, wParam, lParam) : 0;
    }
    default:
      return DefWindowProc(w, message, wParam, lParam);
  }
}

}  // namespace

BOOL gxRegisterMdiTabClass() {
  if (!gxClassExists(kHostClass)) {
    GXWNDCLASS host{0, HostProc, 0, nullptr, kHostClass};
    if (!gxRegisterClass(&host)) return 0;
  }
  if (!gxClassExists(kTabClass)) {
    GXWNDCLASS tab{0, TabProc, 0, nullptr, kTabClass};
    if (!gxRegisterClass(&tab)) return 0;
  }
  return 1;
}

HWND gxCreateNewMdiTab(HWND host, const char16_t* caption, const char16_t* className, BOOL open, uint32_t style,
                       intptr_t id, void* createData) {
  if (!HostOf(host) || !className) return HWND();
  RECT zero{};
  HWND frame = gxCreateWindow(kTabClass, caption ? caption : u"", WS_CHILD | WS_VISIBLE, &zero, host, id, nullptr,
                              nullptr);
  if (!frame) return HWND();
  HWND content = gxCreateWindow(className, u"", style, &zero, frame, id, nullptr, createData);
  // The content's creation may run any code: the host must still be there.
  Host* h = HostOf(host);
  if (!content || !h) {
    DestroyWindow(frame);
    return HWND();
  }
  Tab t;
  t.frame = frame;
  t.content = content;
  t.caption = caption ? caption : u"";
  h->tabs.push_back(t);
  InvalidateRect(frame, nullptr, 0);
  if (open) SetOpen(host, h, &h->tabs.back(), true, false);
  else Layout(host, h);
  return content;
}

BOOL gxSetMdiLogo(HWND host, intptr_t themeControl, uint32_t command) {
  Host* h = HostOf(host);
  if (!h) return 0;
  h->logoTheme = themeControl;
  h->logoCommand = themeControl ? command : 0;
  InvalidateRect(host, nullptr, 1);
  return 1;
}

BOOL gxMdiSetTabOpen(HWND host, HWND frame, BOOL open) {
  Host* h = HostOf(host);
  Tab* t = TabOf(h, frame);
  if (!t) return 0;
  SetOpen(host, h, t, open != 0, true);
  return 1;
}

int32_t gxMdiTabCount(HWND host) {
  Host* h = HostOf(host);
  return h ? static_cast<int32_t>(h->tabs.size()) : 0;
}

BOOL gxMdiTabInfo(HWND host, int32_t index, GXMDITABINFO* info) {
  Host* h = HostOf(host);
  if (!h || !info || index < 0 || static_cast<size_t>(index) >= h->tabs.size()) return 0;
  Layout(host, h);
  const Tab& t = h->tabs[static_cast<size_t>(index)];
  info->frame = t.frame;
  info->content = t.content;
  info->caption = t.caption;
  info->open = t.open ? 1 : 0;
  info->minimum = t.minimum;
  info->height = t.height;
  info->theme = t.theme;
  GetWindowRect(t.frame, &info->frameRect);
  GetWindowRect(t.content, &info->contentRect);
  return 1;
}

BOOL gxMdiLogoInfo(HWND host, RECT* rect, intptr_t* themeControl, uint32_t* command) {
  Host* h = HostOf(host);
  if (!h || !h->logoTheme) return 0;
  if (rect) *rect = LogoRect(host, *h);
  if (themeControl) *themeControl = h->logoTheme;
  if (command) *command = h->logoCommand;
  return 1;
}

// Control strips: strip windows whose parts come from a words resource and
// keep the state their messages set.
#include "gxwin/ctlstrip.h"
#include "gxwin/icon.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "gxmemman/pool.h"
#include "gxwin/coloredit.h"
#include "gxwin/usercolours.h"
#include "gxwin/frameui.h"
#include "gxwin/gdi.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "internal.h"

namespace {

constexpr const char16_t* kStripClass = u"GXCTLSTRIP";
constexpr const char16_t* kPartClass = u"GXCTLSTRIPPART";

struct Part {
  int32_t id = 0;
  int32_t kind = 0;
  int32_t width = 0, height = 0;
  RECT rect{};
  bool enabled = true;
  int32_t state = 0;
  std::vector<std::u16string> items;
  int32_t selected = -1;
  std::u16string text;
  std::u16string format;
  int32_t low = 0, high = 0;
  bool rangeSet = false;
  bool colour = false;
  int32_t colourFlags = 0;
  bool dropped = false;
  bool edited = false;  // typed into by the user since it was last closed
  int32_t arrow[2] = {0, 0};
  // A number box's drop-down (its slider), relative to the part's corner;
  // unset it opens over the box itself.
  RECT drop{};
  bool dropSet = false;
  HWND window;
};

struct Strip {
  HWND window;
  HWND owner;
  int32_t id = 0;
  bool column = false;
  bool shown = false;
  RECT margins{};
  GXCTLCUSTOMIZEPROC customize = nullptr;
  std::vector<Part> parts;
};

std::recursive_mutex& Lock() {
  static auto* m = new std::recursive_mutex;
  return *m;
}
// Strips in the order they were made.
std::vector<std::shared_ptr<Strip>>& Strips() {
  static auto* v = new std::vector<std::shared_ptr<Strip>>;
  return *v;
}
// Raised by the owner of a box being closed when it refuses the value.
bool g_refused = false;

std::map<int32_t, int32_t>& Overrides() {
  static auto* m = new std::map<int32_t, int32_t>;
  return *m;
}

std::shared_ptr<Strip> FindStrip(HWND window) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  for (auto& s : Strips())
    if (s->window == window) return s;
  return nullptr;
}

Part* FindPart(Strip* s, int32_t item) {
  if (!s) return nullptr;
  for (Part& p : s->parts)
    if (p.id == item) return &p;
  return nullptr;
}

// The parts side by side (a row) or one below the other (a column) inside
// the inner margins.
void Layout(Strip* s) {
  int32_t x = s->margins.left, y = s->margins.top;
  for (Part& p : s->parts) {
    p.rect = RECT{x, y, x + p.width, y + p.height};
    if (p.window) MoveWindow(p.window, p.rect.left, p.rect.top, p.width, p.height, 0);
    if (s->column)
      y += p.height + gxw::Scaled(GXCTL_STRIP_PADDING);
    else
      x += p.width + gxw::Scaled(GXCTL_STRIP_PADDING);
  }
}

SIZE Measure(const Strip* s) {
  int32_t along = 0, across = 0;
  for (const Part& p : s->parts) {
    along += (s->column ? p.height : p.width);
    across = std::max(across, s->column ? p.width : p.height);
  }
  if (!s->parts.empty()) along += gxw::Scaled(GXCTL_STRIP_PADDING) * static_cast<int32_t>(s->parts.size() - 1);
  const int32_t w = s->column ? across : along, h = s->column ? along : across;
  return SIZE{w + s->margins.left + s->margins.right, h + s->margins.top + s->margins.bottom};
}

std::u16string TextOf(LPARAM text) {
  std::u16string out;
  if (text > 0 && text < 0x10000) {
    // A string id of the application's (a text given by its id, as a
    // pointer could never be this small).
    char16_t loaded[GXCTL_TEXT_UNITS] = {};
    gxLoadString(gxGetAppRes(), static_cast<uint32_t>(text), loaded, GXCTL_TEXT_UNITS);
    return loaded;
  }
  const auto* p = reinterpret_cast<const char16_t*>(text);
  if (!p) return out;
  while (*p && out.size() < GXCTL_TEXT_UNITS - 1) out.push_back(*p++);
  return out;
}

// A number in a number box's format: "%d" the number, "%%" a per cent
// sign; the number alone without a format.
std::u16string FormatNumber(const std::u16string& format, int32_t value) {
  std::u16string number;
  for (char c : std::to_string(value)) number.push_back(static_cast<char16_t>(c));
  if (format.empty()) return number;
  std::u16string out;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] == u'%' && i + 1 < format.size() && format[i + 1] == u'd') {
      out += number;
      ++i;
    } else if (format[i] == u'%' && i + 1 < format.size() && format[i + 1] == u'%') {
      out.push_back(u'%');
      ++i;
    } else {
      out.push_back(format[i]);
    }
  }
  return out;
}

// The buttons of a group: as many squares as its width holds.
int32_t GroupButtons(const Part& p) { return p.height > 0 ? std::max(1, p.width / p.height) : 1; }

bool IsList(const Part& p) { return p.kind == GXCTL_COMBO || p.kind == GXCTL_OWNERCOMBO || p.kind == GXCTL_OWNERLIST; }

// The part whose tip is shown (its strip and id), while it is.
struct StripTip {
  HWND strip;
  int32_t part = 0;
};
StripTip g_tip;

bool TipShownFor(HWND strip, int32_t part) {
  const GXTESTTIP tip = gxTestTip();
  return tip.shown && tip.owner == strip && g_tip.strip == strip && static_cast<int32_t>(tip.textId) == part &&
         g_tip.part == part;
}

// The mouse on a part shows the part's tip, the application's string of
// the part's id (a part without one shows none), centred below the part;
// off the parts, the strip's tip goes.
void HideStripTip(HWND strip) {
  if (TipShownFor(strip, g_tip.part)) gxPopupHide();
  g_tip = StripTip{};
}

// The mouse at a point of the strip (its client coordinates): over a
// part, or between the parts.
void HoverAt(HWND stripWindow, POINT at) {
  std::shared_ptr<Strip> s = FindStrip(stripWindow);
  if (!s) return;
  const Part* part = nullptr;
  for (const Part& p : s->parts)
    if (at.x >= p.rect.left && at.x < p.rect.right && at.y >= p.rect.top && at.y < p.rect.bottom) part = &p;
  if (!part) {
    HideStripTip(stripWindow);
    return;
  }
  if (TipShownFor(stripWindow, part->id)) return;
  char16_t text[GXCTL_TEXT_UNITS] = {};
  if (part->kind == GXCTL_STATUS || part->id <= 0 || gxLoadString(gxGetAppRes(), static_cast<uint32_t>(part->id), text, GXCTL_TEXT_UNITS) <= 0) {
    HideStripTip(stripWindow);
    return;
  }
  POINT below{(part->rect.left + part->rect.right) / 2, part->rect.bottom + 2};
  ClientToScreen(stripWindow, &below);
  gxPopupShow(stripWindow, static_cast<uint32_t>(part->id), below.x, below.y, GX_TIP_CENTRED);
  g_tip = StripTip{stripWindow, part->id};
}

// ---- painting and the mouse ----
//
// The strip draws its parts itself (theirs are not shown windows): the
// face; a button flat until the mouse is on it (raised), sunken while
// pressed or down (state 1, its inside lighter), with its command's
// picture (gxwin/icon.h) on it; greyed texts and pictures and no hover
// while disabled; a group as its squares, the one down sunken; a
// list as a box with its text (an owner-drawn one asks its owner to draw
// the selected entry first) and the drop button at its right.

const gxw::ScaledPixels kStripFontHeight{13};
constexpr uint32_t kClipText = 4;  // gxExtTextOut: clipped to its rectangle

// The part the mouse is on and the button held pressed (its group square,
// 1-based; 0 for a button), in one strip.
struct StripMouse {
  HWND strip;
  int32_t hot = 0;
  int32_t pressed = 0;
  int32_t pressedIndex = 0;
};
StripMouse g_mouse;

void FillPart(HDC dc, const RECT& r, int32_t sysColour) {
  if (HBRUSH b = gxCreateSolidBrush(GX_SYSCOLOR(sysColour))) {
    gxFillRect(dc, &r, b);
    gxDeleteBrush(b);
  }
}

// A one-pixel edge: raised (light above and left) or sunken.
void Edge(HDC dc, const RECT& r, bool raised) {
  const int32_t light = raised ? GX_COLOR_WINDOW : GX_COLOR_GRAYTEXT;
  const int32_t dark = raised ? GX_COLOR_GRAYTEXT : GX_COLOR_WINDOW;
  FillPart(dc, RECT{r.left, r.top, r.right, r.top + 1}, light);
  FillPart(dc, RECT{r.left, r.top, r.left + 1, r.bottom}, light);
  FillPart(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, dark);
  FillPart(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, dark);
}

// The icon size a button of that side shows: 16 and 24 pixels and their
// double sizes, the largest that leaves 3 pixels of face around it.
int32_t IconSizeFor(int32_t side) {
  for (int32_t size : {48, 32, 24, 16})
    if (size <= side - 6) return size;
  return 16;
}

// A square button (a button, or one square of a group) with the picture of
// its command (the override of the part's id when one is set) centred on
// it: greyed while disabled, one pixel down and right while pressed or
// down.
void PaintButton(HDC dc, const RECT& r, int32_t command, bool enabled, bool hot, bool pressed, bool down) {
  if (enabled) {
    if (pressed || down) {
      if (down && !pressed) FillPart(dc, RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, GX_COLOR_WINDOW);
      Edge(dc, r, false);
    } else if (hot) {
      Edge(dc, r, true);
    }
  }
  const int32_t override = gxCtlStripPartOverride(command);
  const uint32_t id = static_cast<uint32_t>(
      override >= 0 && gxPictureSize(nullptr, static_cast<uint32_t>(override), 16) ? override : command);
  const int32_t side = std::min(r.right - r.left, r.bottom - r.top);
  const int32_t size = gxPictureSize(nullptr, id, IconSizeFor(side));
  if (command <= 0 || size <= 0) return;
  const int32_t shift = enabled && (pressed || down) ? 1 : 0;
  gxDrawPicture(dc, r.left + (r.right - r.left - size) / 2 + shift, r.top + (r.bottom - r.top - size) / 2 + shift,
                nullptr, id, size, enabled ? GX_PICTURE_NORMAL : GX_PICTURE_GREYED);
}

// A button that opens a pop-up menu: a small arrow in its bottom right
// corner.
void PaintPopupArrow(HDC dc, const RECT& r, bool enabled) {
  const int32_t ink = enabled ? GX_COLOR_WINDOWTEXT : GX_COLOR_GRAYTEXT;
  for (int32_t k = 0; k < 3; ++k)
    FillPart(dc, RECT{r.right - 3 - k, r.bottom - 3 - k, r.right - 2, r.bottom - 2 - k}, ink);
}

// A part's text in the strips' face, from x, centred in the rectangle's
// height and cut at its edges.
void PaintText(HDC dc, const RECT& box, int32_t x, const std::u16string& text, int32_t ink) {
  if (text.empty() || box.right <= box.left || box.bottom <= box.top) return;
  GXFONTSPEC spec{};
  spec.height = kStripFontHeight;
  const std::u16string face = gxw::UiFace();
  std::copy(face.begin(), face.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(face.size(), GX_FACE_UNITS - 1)),
            spec.face);
  HFONT font = gxCreateFont(dc, &spec);
  HFONT old = font ? gxSelectFont(dc, font) : HFONT();
  GXTEXTMETRIC tm{};
  gxGetTextMetric(dc, &tm);
  gxSetTextColor(dc, gxGetSysColor(ink));
  gxExtTextOut(dc, x, box.top + std::max<int32_t>((box.bottom - box.top - tm.height) / 2, 0), kClipText, &box,
               text.c_str(), static_cast<int32_t>(text.size()), nullptr);
  if (font) {
    gxSelectFont(dc, old);
    gxDeleteFont(font);
  }
}

// A status field: sunken, its text 3 pixels in from the left.
void PaintStatus(HDC dc, const Part& p) {
  const RECT& r = p.rect;
  Edge(dc, r, false);
  const RECT inner{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  PaintText(dc, inner, inner.left + 2, p.text, p.enabled ? GX_COLOR_WINDOWTEXT : GX_COLOR_GRAYTEXT);
}

void PaintList(HWND strip, HDC dc, const Part& p) {
  const RECT& r = p.rect;
  FillPart(dc, r, p.enabled ? GX_COLOR_WINDOW : GX_COLOR_BTNFACE);
  if (HBRUSH edge = gxCreateSolidBrush(GX_SYSCOLOR(GX_COLOR_GRAYTEXT))) {
    gxFrame(dc, &r, 1, 1, edge);
    gxDeleteBrush(edge);
  }
  // The drop button: a square at the right, a small triangle on it.
  const int32_t side = std::max(0, std::min(r.bottom - r.top - 2, r.right - r.left - 2));
  const RECT button{r.right - 1 - side, r.top + 1, r.right - 1, r.top + 1 + side};
  FillPart(dc, button, GX_COLOR_BTNFACE);
  Edge(dc, button, true);
  const int32_t cx = (button.left + button.right) / 2, cy = (button.top + button.bottom) / 2;
  const int32_t ink = p.enabled ? GX_COLOR_WINDOWTEXT : GX_COLOR_GRAYTEXT;
  for (int32_t k = 0; k < 3; ++k) FillPart(dc, RECT{cx - 3 + k, cy - 1 + k, cx + 4 - k, cy + k}, ink);
  const RECT inner{r.left + 1, r.top + 1, button.left, r.bottom - 1};
  if (inner.right <= inner.left) return;
  if ((p.kind == GXCTL_OWNERCOMBO || p.kind == GXCTL_OWNERLIST) && p.selected >= 0 &&
      gxDrawCtlStripItem(strip, p.id, p.selected, dc, &inner, 0))
    return;
  PaintText(dc, inner, inner.left + 2, p.text, ink);
}

void PaintStrip(HWND window) {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(window, &ps);
  if (!dc) return;
  RECT client{};
  GetClientRect(window, &client);
  FillPart(dc, client, GX_COLOR_BTNFACE);
  std::vector<Part> parts;
  if (std::shared_ptr<Strip> s = FindStrip(window)) {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    parts = s->parts;
  }
  const bool mine = g_mouse.strip == window;
  for (const Part& p : parts) {
    const bool hot = mine && g_mouse.hot == p.id;
    const bool pressed = mine && g_mouse.pressed == p.id;
    if (p.kind == GXCTL_BUTTON) {
      PaintButton(dc, p.rect, p.id, p.enabled, hot, pressed && hot, p.state == 1);
      if (p.arrow[1]) PaintPopupArrow(dc, p.rect, p.enabled);
    } else if (p.kind == GXCTL_GROUP) {
      const int32_t n = GroupButtons(p), side = p.height;
      for (int32_t i = 1; i <= n; ++i) {
        const RECT square{p.rect.left + (i - 1) * side, p.rect.top, p.rect.left + i * side, p.rect.bottom};
        PaintButton(dc, square, p.id + i - 1, p.enabled, hot, pressed && hot && g_mouse.pressedIndex == i,
                    p.state == i);
      }
    } else if (p.kind == GXCTL_STATUS) {
      PaintStatus(dc, p);
    } else {
      PaintList(window, dc, p);
    }
  }
  EndPaint(window, &ps);
}

void RepaintPart(HWND strip, int32_t id) {
  if (!id || !IsWindow(strip)) return;
  std::shared_ptr<Strip> s = FindStrip(strip);
  RECT r{};
  {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    const Part* p = FindPart(s.get(), id);
    if (!p) return;
    r = p->rect;
  }
  InvalidateRect(strip, &r, 1);
}

// The part under a point of the strip (0 none) and, for a group, the
// square (1-based).
int32_t PartAt(HWND strip, POINT at, int32_t* index) {
  std::shared_ptr<Strip> s = FindStrip(strip);
  if (!s) return 0;
  std::lock_guard<std::recursive_mutex> lock(Lock());
  for (const Part& p : s->parts) {
    if (at.x < p.rect.left || at.x >= p.rect.right || at.y < p.rect.top || at.y >= p.rect.bottom) continue;
    if (index) *index = p.kind == GXCTL_GROUP && p.height > 0 ? (at.x - p.rect.left) / p.height + 1 : 0;
    if (index && p.kind == GXCTL_GROUP && *index > GroupButtons(p)) return 0;
    return p.id;
  }
  return 0;
}

void MouseOver(HWND strip, POINT at) {
  const int32_t hot = PartAt(strip, at, nullptr);
  if (g_mouse.strip == strip && g_mouse.hot == hot) return;
  if (g_mouse.strip != strip) {
    RepaintPart(g_mouse.strip, g_mouse.hot);
    g_mouse = StripMouse{strip};
  }
  RepaintPart(strip, g_mouse.hot);
  g_mouse.hot = hot;
  RepaintPart(strip, hot);
}

// A press on a button (or a group's square) shows it pressed; its
// release over the same one clicks it (gxClickCtlStrip).
void MousePress(HWND strip, POINT at) {
  int32_t index = 0;
  const int32_t id = PartAt(strip, at, &index);
  GXCTLPART part{};
  if (!id || !gxGetCtlStripPart(strip, id, &part) || !part.enabled ||
      (part.kind != GXCTL_BUTTON && part.kind != GXCTL_GROUP))
    return;
  MouseOver(strip, at);
  g_mouse.pressed = id;
  g_mouse.pressedIndex = index;
  RepaintPart(strip, id);
}

void MouseRelease(HWND strip, POINT at) {
  if (g_mouse.strip != strip || !g_mouse.pressed) return;
  const int32_t pressed = g_mouse.pressed, pressedIndex = g_mouse.pressedIndex;
  g_mouse.pressed = 0;
  g_mouse.pressedIndex = 0;
  RepaintPart(strip, pressed);
  int32_t index = 0;
  if (PartAt(strip, at, &index) == pressed && index == pressedIndex)
    gxClickCtlStrip(strip, pressed, pressedIndex ? pressedIndex : -1);
}

// A part's own window (its messages come in its coordinates).
void HoverPart(HWND partWindow, LPARAM lParam) {
  const HWND stripWindow = GetParent(partWindow);
  std::shared_ptr<Strip> s = FindStrip(stripWindow);
  if (!s) return;
  for (const Part& p : s->parts)
    if (p.window == partWindow)
      HoverAt(stripWindow, POINT{p.rect.left + static_cast<int16_t>(LOWORD(lParam)),
                                 p.rect.top + static_cast<int16_t>(HIWORD(lParam))});
}

LRESULT StripProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  const POINT at{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
  switch (message) {
    case WM_PAINT:
      PaintStrip(window);
      return 0;
    case WM_MOUSEMOVE:
      HoverAt(window, at);
      MouseOver(window, at);
      return 0;
    case WM_LBUTTONDOWN:
      HideStripTip(window);
      MousePress(window, at);
      return 0;
    case WM_LBUTTONUP:
      MouseRelease(window, at);
      return 0;
    case WM_RBUTTONDOWN:
      HideStripTip(window);
      break;
    default:
      break;
  }
  if (message == WM_DESTROY) {
    HideStripTip(window);
    if (g_mouse.strip == window) g_mouse = StripMouse{};
    std::lock_guard<std::recursive_mutex> lock(Lock());
    auto& v = Strips();
    v.erase(std::remove_if(v.begin(), v.end(), [&](const std::shared_ptr<Strip>& s) { return s->window == window; }),
            v.end());
  }
  return DefWindowProc(window, message, wParam, lParam);
}

LRESULT PartProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_MOUSEMOVE) HoverPart(window, lParam);
  // A press on the part takes its tip away.
  if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN) HideStripTip(GetParent(window));
  return DefWindowProc(window, message, wParam, lParam);
}

void RegisterClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    GXWNDCLASS strip{0, StripProc, 0, nullptr, kStripClass};
    GXWNDCLASS part{0, PartProc, 0, nullptr, kPartClass};
    if (!gxClassExists(kStripClass)) gxRegisterClass(&strip);
    if (!gxClassExists(kPartClass)) gxRegisterClass(&part);
  });
}

// Reads and checks the strip's resource: flags, count, then four words a
// part.
bool ReadResource(const GXRESENTRY* e, Strip* s) {
  if (!e || e->kind != GXRES_WORDS || !e->data || e->count < 2) return false;
  const auto* w = static_cast<const uint16_t*>(e->data);
  const uint32_t count = w[1];
  if (count == 0 || count > GXCTL_MAX_PARTS || e->count != 2 + 4 * count) return false;
  if (w[0] & ~1u) return false;
  s->column = (w[0] & 1) != 0;
  for (uint32_t i = 0; i < count; ++i) {
    const uint16_t* r = w + 2 + 4 * i;
    if (r[1] < GXCTL_BUTTON || r[1] > GXCTL_STATUS || r[2] == 0 || r[3] == 0) return false;
    for (const Part& p : s->parts)
      if (p.id == r[0]) return false;
    Part p;
    p.id = r[0];
    p.kind = r[1];
    // The resource's sizes are for a 96 dpi screen.
    p.width = gxw::Scaled(r[2]);
    p.height = gxw::Scaled(r[3]);
    s->parts.push_back(p);
  }
  return true;
}

LRESULT PartMessage(Strip* s, Part* p, uint32_t message, WPARAM first, LPARAM second) {
  const auto index = static_cast<int32_t>(first);
  const auto count = static_cast<int32_t>(p->items.size());
  switch (message) {
    case GXCTL_ENABLE:
      p->enabled = first != 0;
      if (p->window) EnableWindow(p->window, p->enabled ? TRUE : FALSE);
      return 1;
    case GXCTL_SETTEXT:
      p->text = TextOf(second);
      return 1;
    case GXCTL_GETTEXT: {
      auto* out = reinterpret_cast<char16_t*>(second);
      if (!out || index <= 0) return 0;
      return gxw::CopyOut(p->text, out, index);
    }
    case GXCTL_GETTEXTLENGTH:
      return static_cast<LRESULT>(p->text.size());
    case GXCTL_ADDITEM:
      if (!IsList(*p) || count >= GXCTL_MAX_ITEMS) return -1;
      p->items.push_back(TextOf(second));
      return count;
    case GXCTL_SELECT:
      if (!IsList(*p)) return -1;
      if (p->rangeSet && p->items.empty()) {
        // A number box: the value within its range, shown in its format.
        if (index < p->low || index > p->high) {
          p->selected = -1;
          p->text.clear();
          return index == -1 ? 0 : -1;
        }
        p->selected = index;
        p->text = FormatNumber(p->format, index);
        return index;
      }
      if (index < 0 || index >= count) {
        p->selected = -1;
        if (p->kind != GXCTL_OWNERLIST) p->text.clear();
        return index == -1 ? 0 : -1;
      }
      p->selected = index;
      p->text = p->items[static_cast<size_t>(index)];
      return index;
    case GXCTL_GETRECT:
      if (auto* r = reinterpret_cast<RECT*>(second)) {
        *r = p->rect;
        return 1;
      }
      return 0;
    case GXCTL_SETRECT: {
      const auto* r = reinterpret_cast<const RECT*>(second);
      if (!r || r->right <= r->left || r->bottom <= r->top || r->right - r->left > 0x7FFF ||
          r->bottom - r->top > 0x7FFF)
        return 0;
      if (p->rangeSet && p->items.empty()) {
        // A number box keeps its place; the rectangle is where its
        // drop-down opens, kept relative to the box so that it follows
        // the box when the strip is laid out again.
        if (std::abs(r->left - p->rect.left) > 0x7FFF || std::abs(r->top - p->rect.top) > 0x7FFF) return 0;
        p->drop = RECT{r->left - p->rect.left, r->top - p->rect.top, r->right - p->rect.left,
                       r->bottom - p->rect.top};
        p->dropSet = true;
        return 1;
      }
      p->width = r->right - r->left;
      p->height = r->bottom - r->top;
      Layout(s);
      return 1;
    }
    case GXCTL_GETSEL:
      return IsList(*p) ? p->selected : -1;
    case GXCTL_RESET:
      p->items.clear();
      p->selected = -1;
      return 1;
    case GXCTL_SELECTFACE: {
      const auto* record = reinterpret_cast<const uint16_t*>(second);
      if (!IsList(*p) || !record) return -1;
      const std::u16string face = TextOf(reinterpret_cast<LPARAM>(record + 1));
      for (int32_t i = 0; i < count; ++i)
        if (p->items[static_cast<size_t>(i)] == face) {
          p->selected = i;
          p->text = face;
          return i;
        }
      p->selected = -1;
      return -1;
    }
    case GXCTL_LISTTEXT:
    case GXCTL_GETITEMTEXT: {
      auto* out = reinterpret_cast<char16_t*>(second);
      if (index < 0 || index >= count || !out) return -1;
      return gxw::CopyOut(p->items[static_cast<size_t>(index)], out, GXCTL_TEXT_UNITS);
    }
    case GXCTL_FINDEXACT: {
      const std::u16string text = TextOf(second);
      if (index < -1 || index >= count) return -1;
      for (int32_t i = index + 1; i < count; ++i)
        if (p->items[static_cast<size_t>(i)] == text) return i;
      return -1;
    }
    case GXCTL_DROPDOWN:
      p->dropped = IsList(*p) && first != 0;
      return 1;
    case GXCTL_FORMAT:
      p->format = TextOf(second).substr(0, 15);
      return 1;
    case GXCTL_SETSTATE:
      p->state = static_cast<int32_t>(first);
      return 1;
    case GXCTL_RELEASE:
      if (p->kind == GXCTL_BUTTON) p->state = 0;
      return 1;
    case GXCTL_POPUPARROW:
      p->arrow[0] = static_cast<int32_t>(first);
      p->arrow[1] = static_cast<int32_t>(second);
      return 1;
    case GXCTL_RANGE:
      p->low = static_cast<int32_t>(second & 0xFFFF);
      p->high = static_cast<int32_t>((second >> 16) & 0xFFFF);
      p->rangeSet = true;
      return 1;
    default:
      return 0;
  }
}

}  // namespace

intptr_t mnControlStripThemeID = -1;

void gxDialogSetBackgroundTheme(HWND window, intptr_t themeControl) {
  if (IsWindow(window)) SetProp(window, u"GXThemeBackground", themeControl);
}

intptr_t gxDialogBackgroundTheme(HWND window) { return GetProp(window, u"GXThemeBackground"); }

HWND gxCreateCtlStrip(HINSTANCE instance, HWND frame, int32_t id, uint32_t style) {
  if (id < 0 || id > 0xFFFF) return HWND();
  auto s = std::make_shared<Strip>();
  if (!ReadResource(gxFindResource(instance, GXRES_WORDS, static_cast<uint32_t>(id)), s.get())) {
    gxw::TraceLine("strip " + std::to_string(id) + ": no usable resource");
    return HWND();
  }
  RegisterClasses();
  s->id = id;
  s->owner = frame;
  RECT none{0, 0, 0, 0};
  s->window = gxCreateWindow(kStripClass, u"", WS_CHILD | style, &none, frame, id, instance, nullptr);
  if (!s->window) return HWND();
  for (Part& p : s->parts) p.window = gxCreateWindow(kPartClass, u"", WS_CHILD, &none, s->window, p.id, instance, nullptr);
  Layout(s.get());
  const SIZE size = Measure(s.get());
  MoveWindow(s->window, 0, 0, size.cx, size.cy, 0);
  std::lock_guard<std::recursive_mutex> lock(Lock());
  Strips().push_back(s);
  return s->window;
}

HWND gxEnumCtlStripsForItem(int32_t item, HWND after) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  bool past = !after;
  for (auto& s : Strips()) {
    if (!past) {
      past = s->window == after;
      continue;
    }
    if (FindPart(s.get(), item)) return s->window;
  }
  return HWND();
}

LRESULT gxSendCtlStrip(HWND strip, int32_t item, uint32_t message, WPARAM first, LPARAM second) {
  RECT shown{};
  LRESULT answer = 0;
  {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    auto s = FindStrip(strip);
    Part* p = FindPart(s.get(), item);
    if (!p) return 0;
    answer = PartMessage(s.get(), p, message, first, second);
    shown = p->rect;
  }
  // What the part shows may have changed: it is drawn again.
  if (message == GXCTL_ENABLE || message == GXCTL_SETTEXT || message == GXCTL_SELECT ||
      message == GXCTL_SETSTATE || message == GXCTL_RELEASE || message == GXCTL_SELECTFACE || message == GXCTL_RESET)
    InvalidateRect(strip, &shown, 1);
  return answer;
}

LRESULT gxSendCtlStrips(int32_t item, uint32_t message, WPARAM first, LPARAM second) {
  LRESULT last = 0;
  for (HWND s = gxEnumCtlStripsForItem(item, HWND()); s; s = gxEnumCtlStripsForItem(item, s))
    last = gxSendCtlStrip(s, item, message, first, second);
  return last;
}

int32_t gxGetCtlStripID(HWND strip) {
  auto s = FindStrip(strip);
  return s ? s->id : -1;
}

void gxShowCtlStrip(HWND strip, int32_t show) {
  auto s = FindStrip(strip);
  if (!s) return;
  s->shown = show != 0;
  ShowWindow(strip, show ? SW_SHOW : SW_HIDE);
}

BOOL gxIsCtlStripShown(HWND strip) {
  auto s = FindStrip(strip);
  return s && s->shown ? TRUE : FALSE;
}

void gxPositionCtlStrip(HWND strip, int32_t x, int32_t y, int32_t width, int32_t height) {
  if (FindStrip(strip) && width >= 0 && height >= 0) MoveWindow(strip, x, y, width, height, 1);
}

SIZE gxGetCtlStripSize(HWND strip) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto s = FindStrip(strip);
  return s ? Measure(s.get()) : SIZE{0, 0};
}

void gxSetStripMarginsRect(HWND strip, const RECT* margins) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto s = FindStrip(strip);
  if (!s) return;
  // Negative margins would lay parts outside the strip.
  s->margins = margins ? RECT{std::max(0, margins->left), std::max(0, margins->top), std::max(0, margins->right),
                              std::max(0, margins->bottom)}
                       : RECT{};
  Layout(s.get());
}

void gxSetCtlStripCustomize(HWND strip, GXCTLCUSTOMIZEPROC proc) {
  if (auto s = FindStrip(strip)) s->customize = proc;
}

GXCTLCUSTOMIZEPROC gxGetCtlStripCustomize(HWND strip) {
  auto s = FindStrip(strip);
  return s ? s->customize : nullptr;
}

BOOL gxCtlSetupColor(HWND strip, int32_t item, int32_t flags) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto s = FindStrip(strip);
  Part* p = FindPart(s.get(), item);
  if (!p || !IsList(*p)) return FALSE;
  p->colour = true;
  p->colourFlags = flags;
  return TRUE;
}

void gxCtlStripOverridePartID(int32_t item, int32_t icon) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  if (icon < 0)
    Overrides().erase(item);
  else
    Overrides()[item] = icon;
}

int32_t gxCtlStripPartOverride(int32_t item) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto it = Overrides().find(item);
  return it == Overrides().end() ? -1 : it->second;
}

BOOL gxSetCtlFocus(HWND strip, int32_t item) {
  HWND window;
  {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    Part* p = FindPart(FindStrip(strip).get(), item);
    if (!p || !p->window) return FALSE;
    window = p->window;
  }
  SetFocus(window);
  return TRUE;
}

BOOL gxGetCtlStripPart(HWND strip, int32_t item, GXCTLPART* out) {
  if (!out) return FALSE;
  *out = GXCTLPART{};
  std::lock_guard<std::recursive_mutex> lock(Lock());
  const Part* p = FindPart(FindStrip(strip).get(), item);
  if (!p) return FALSE;
  out->id = p->id;
  out->kind = p->kind;
  out->rect = p->rect;
  out->enabled = p->enabled ? 1 : 0;
  out->state = p->state;
  out->count = static_cast<int32_t>(p->items.size());
  out->selected = p->selected;
  gxw::CopyOut(p->text, out->text, GXCTL_TEXT_UNITS);
  gxw::CopyOut(p->format, out->format, 16);
  out->rangeLow = p->low;
  out->rangeHigh = p->high;
  out->rangeSet = p->rangeSet ? 1 : 0;
  out->colour = p->colour ? 1 : 0;
  out->colourFlags = p->colourFlags;
  out->dropped = p->dropped ? 1 : 0;
  out->popupArrow[0] = p->arrow[0];
  out->popupArrow[1] = p->arrow[1];
  out->focused = p->window && GetFocus() == p->window ? 1 : 0;
  out->dropRect = p->dropSet ? RECT{p->rect.left + p->drop.left, p->rect.top + p->drop.top, p->rect.left + p->drop.right,
                                    p->rect.top + p->drop.bottom}
                             : p->rect;
  out->edited = p->edited ? 1 : 0;
  return TRUE;
}

HWND gxGetCtlStripPartWindow(HWND strip, int32_t item) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  const Part* p = FindPart(FindStrip(strip).get(), item);
  return p ? p->window : HWND();
}

int32_t gxCtlFillColorList(HWND strip, int32_t item, uint32_t message, const GXCOLORTAB* table, int32_t count,
                           int32_t, int32_t selected, int32_t select, int32_t flags) {
  if (!table || count <= 0) return 0;
  int32_t added = 0;
  for (int32_t i = 0; i < count; ++i) {
    char16_t name[31] = {};
    for (int32_t k = 0; k < 30 && table[i].name[k]; ++k) name[k] = table[i].name[k];
    if (gxSendCtlStrip(strip, item, message, 0, reinterpret_cast<LPARAM>(name)) < 0) break;
    ++added;
  }
  if (added == count && (flags & GX_COLORLIST_EDITOR))
    gxSendCtlStrip(strip, item, message, 0, reinterpret_cast<LPARAM>(GX_COLORLIST_EDITOR_TEXT));
  if (select) gxSendCtlStrip(strip, item, GXCTL_SELECT, static_cast<WPARAM>(selected < added ? selected : -1), 0);
  return added;
}

int32_t gxCtlDrawColorItem(const DRAWITEMSTRUCT* item, const GXCOLORTAB* table, int32_t count, const char16_t* text,
                           intptr_t, int32_t) {
  if (!item || !item->hDC) return 0;
  const RECT& r = item->rcItem;
  HBRUSH back = gxCreateSolidBrush((item->itemState & ODS_SELECTED) ? 0xC0C0C0 : 0xFFFFFF);
  gxFillRect(item->hDC, &r, back);
  gxDeleteBrush(back);
  const int32_t h = r.bottom - r.top;
  const auto index = static_cast<int32_t>(item->itemID);
  int32_t x = r.left + 2;
  if (table && index >= 0 && index < count && h > 4) {
    // The swatch: a square of the item's height less 2 pixels each side.
    RECT sw{r.left + 2, r.top + 2, r.left + 2 + (h - 4) * 2, r.bottom - 2};
    HBRUSH fill = gxCreateSolidBrush(table[index].rgb & 0xFFFFFF);
    gxFillRect(item->hDC, &sw, fill);
    gxDeleteBrush(fill);
    HBRUSH frame = gxCreateSolidBrush(0x404040);
    gxFrame(item->hDC, &sw, 1, 1, frame);
    gxDeleteBrush(frame);
    x = sw.right + 4;
  }
  if (text && text[0]) {
    gxSetTextColor(item->hDC, 0);
    gxExtTextOut(item->hDC, x, r.top + 1, 4, &r, text, -1, nullptr);
  }
  return 1;
}

int32_t gxDrawFontItemWYSIWYG(const DRAWITEMSTRUCT* item, const char16_t* face, int32_t kind, int32_t icon,
                              int32_t printer) {
  if (!item || !item->hDC || !face) return 0;
  const RECT& r = item->rcItem;
  HBRUSH back = gxCreateSolidBrush((item->itemState & ODS_SELECTED) ? 0xC0C0C0 : 0xFFFFFF);
  gxFillRect(item->hDC, &r, back);
  gxDeleteBrush(back);
  const int32_t h = r.bottom - r.top;
  int32_t x = r.left + 2;
  // The marks before the name: a filled square for the printer's faces; a
  // character style's name gets the application's icon of that id, centred
  // on the line, or an outlined square when the icon cannot be loaded.
  HICON mark = icon > 0 && !printer ? gxLoadIcon(nullptr, static_cast<uint32_t>(icon)) : nullptr;
  if (mark) {
    int32_t iw = 0, ih = 0;
    gxGetIconSize(mark, &iw, &ih);
    gxDrawIcon(item->hDC, x, r.top + (h - ih) / 2, mark);
  } else if (printer || icon) {
    RECT box{x, r.top + h / 4, x + h / 2, r.top + h / 4 + h / 2};
    HBRUSH ink = gxCreateSolidBrush(kind == 4 ? 0x800000 : 0x000080);
    if (printer)
      gxFillRect(item->hDC, &box, ink);
    else
      gxFrame(item->hDC, &box, 1, 1, ink);
    gxDeleteBrush(ink);
  }
  x += h / 2 + 4;
  GXFONTSPEC spec{};
  spec.height = static_cast<uint16_t>(std::max(1, h * 3 / 4));
  for (int32_t k = 0; k < GX_FACE_UNITS - 1 && face[k]; ++k) spec.face[k] = face[k];
  HFONT font = gxCreateFont(item->hDC, &spec);
  HFONT old = font ? gxSelectFont(item->hDC, font) : HFONT();
  gxSetTextColor(item->hDC, 0);
  gxExtTextOut(item->hDC, x, r.top + (h - spec.height) / 2, 4, &r, face, -1, nullptr);
  if (font) {
    gxSelectFont(item->hDC, old);
    gxDeleteFont(font);
  }
  return 1;
}

LRESULT gxDrawCtlStripItem(HWND strip, int32_t item, int32_t index, HDC dc, const RECT* rect, uint32_t state) {
  HWND owner, window;
  {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    auto s = FindStrip(strip);
    const Part* p = FindPart(s.get(), item);
    if (!p || !dc || !rect || index < -1 || index >= static_cast<int32_t>(p->items.size())) return 0;
    owner = s->owner;
    window = p->window;
  }
  DRAWITEMSTRUCT d{};
  d.CtlType = 3;
  d.CtlID = static_cast<uint32_t>(item);
  d.itemID = static_cast<uint32_t>(index);
  d.itemAction = ODA_DRAWENTIRE;
  d.itemState = state;
  d.hwndItem = window;
  d.hDC = dc;
  d.rcItem = *rect;
  return owner ? SendMessage(owner, GXCTL_MSG_DRAWITEM, 0, reinterpret_cast<LPARAM>(&d)) : 0;
}

int32_t gxMeasureCtlStripItem(HWND strip, int32_t item, int32_t index) {
  HWND owner;
  MEASUREITEMSTRUCT m{};
  {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    auto s = FindStrip(strip);
    const Part* p = FindPart(s.get(), item);
    if (!p || index < -1 || index >= static_cast<int32_t>(p->items.size())) return 0;
    owner = s->owner;
    m.CtlType = 3;
    m.CtlID = static_cast<uint32_t>(item);
    m.itemID = static_cast<uint32_t>(index);
    m.itemWidth = static_cast<uint32_t>(p->width);
    m.itemHeight = static_cast<uint32_t>(p->height);
  }
  if (owner) SendMessage(owner, GXCTL_MSG_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&m));
  return static_cast<int32_t>(m.itemHeight);
}

int32_t gxClickCtlStrip(HWND strip, int32_t item, int32_t index) {
  HWND owner, window;
  uint16_t code = GXCTL_CLICKED;
  int32_t command = item;
  {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    auto s = FindStrip(strip);
    Part* p = FindPart(s.get(), item);
    if (!p || !p->enabled) return 0;
    if (IsList(*p)) {
      if (index < 0 || index >= static_cast<int32_t>(p->items.size())) return 0;
      p->selected = index;
      p->text = p->items[static_cast<size_t>(index)];
      code = GXCTL_COMMITTED;
    } else if (p->kind == GXCTL_GROUP) {
      // The group's buttons are square, side by side: the n-th carries
      // the command n - 1 after the group's own.
      if (index < 1 || index > GroupButtons(*p)) return 0;
      command = item + index - 1;
    }
    owner = s->owner;
    window = p->window;
  }
  if (owner)
    SendMessage(owner, WM_COMMAND, MAKEWPARAM(static_cast<uint16_t>(command), code),
                static_cast<LPARAM>(window.id));
  return 1;
}

int32_t gxColorSelMade(HWND frame, HWND strip, int32_t item, const GXCOLORTAB* table, int32_t count, int32_t,
                       int32_t, void* user, GXCOLORTABLECHANGEDPROC changed) {
  GXCTLPART p{};
  if (!gxGetCtlStripPart(strip, item, &p) || !p.colour) return -1;
  if (p.selected >= 0 && p.selected < count) return p.selected;
  // The editor's entry follows the colours.
  if (count <= 0 || p.selected != count || p.count != count + 1 ||
      std::u16string(p.text) != GX_COLORLIST_EDITOR_TEXT)
    return -1;
  GXCOLORTAB* edited = nullptr;
  int32_t editedCount = 0;
  if (!gxEditColors(frame, table, count, &edited, &editedCount) || !edited) return -1;
  if (changed && changed(edited, editedCount, 1, user)) return -3;
  vmFree(edited);
  return -1;
}

int32_t gxTypeCtlStrip(HWND strip, int32_t item, const char16_t* text) {
  HWND window;
  {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    Part* p = FindPart(FindStrip(strip).get(), item);
    if (!p || !p->enabled || !IsList(*p)) return 0;
    p->text = TextOf(reinterpret_cast<LPARAM>(text));
    p->edited = true;
    window = p->window;
  }
  if (window) SetFocus(window);
  return 1;
}

BOOL gxIsComboOpen() {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  for (auto& s : Strips())
    for (const Part& p : s->parts)
      if (p.dropped || p.edited) return TRUE;
  return FALSE;
}

void gxCtlStripRefuseValue() { g_refused = true; }

int32_t gxCloseCombo() {
  // The boxes are closed first and told afterwards: an owner's answer
  // (a message box, a refill of the strips) may open or destroy strips.
  struct Closed {
    HWND owner, window;
    int32_t id;
  };
  std::vector<Closed> typed;
  {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    for (auto& s : Strips())
      for (Part& p : s->parts) {
        if (p.edited && s->owner) typed.push_back(Closed{s->owner, p.window, p.id});
        p.dropped = false;
        p.edited = false;
      }
  }
  int32_t refused = 0;
  for (const Closed& c : typed) {
    if (!IsWindow(c.owner)) continue;
    g_refused = false;
    SendMessage(c.owner, WM_COMMAND, MAKEWPARAM(static_cast<uint16_t>(c.id), GXCTL_EDITCLOSED),
                static_cast<LPARAM>(c.window.id));
    if (g_refused) refused = 1;
    g_refused = false;
  }
  return refused;
}

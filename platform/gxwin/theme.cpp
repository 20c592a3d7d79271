// Themes: the library's default theme. Theme controls are named; the
// properties a named control has come from a fixed table of default
// metrics (ours), so that the designer's themed strips have sizes without
// a theme file, and the controls it has a look for are drawn in solid
// colours: a face shaded by the state (hot lighter, pressed darker,
// disabled greyed) with a one-pixel edge, the design bar's digits as
// seven-segment figures, and the library's glow as a soft ring. Any other
// property is missing and any other control is not drawn: the caller's
// default applies and the caller draws its own.
#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "gxwin/gdi.h"
#include "gxwin/frameui.h"
#include "gxwin/gxtest.h"
#include "internal.h"

namespace {

struct Metric {
  const char16_t* control;
  const char16_t* property;
  int32_t a, b, c, d;  // an integer in a; a size as a (width) and b (height); a rectangle a, b, c, d
};

// The design bar's strip and buttons.
constexpr Metric kMetrics[] = {
    {u"Korvaline-DesignBar", u"Margin-Outer", 4, 0, 0, 0},
    {u"Korvaline-DesignBar", u"Margin-Inner", 8, 0, 0, 0},
    {u"Korvaline-DesignBar", u"Margin-VCR", 2, 0, 0, 0},
    {u"Korvaline-DesignBar", u"Margin-OuterDesign", 6, 0, 0, 0},
    {u"Korvaline-DesignBar", u"Margin-InnerDesign", 2, 0, 0, 0},
    {u"Korvaline-DesignBar", u"Margin-InnerDigit", 1, 0, 0, 0},
    {u"Korvaline-DesignBar-Digits", u"Width", 7, 0, 0, 0},
    {u"Korvaline-DesignBar-ButtonAdd", u"size", 24, 22, 0, 0},
    {u"Korvaline-DesignBar-ButtonDelete", u"size", 24, 22, 0, 0},
    {u"Korvaline-DesignBar-ButtonFirst", u"size", 16, 20, 0, 0},
    {u"Korvaline-DesignBar-ButtonPrev", u"size", 16, 20, 0, 0},
    {u"Korvaline-DesignBar-ButtonNext", u"size", 16, 20, 0, 0},
    {u"Korvaline-DesignBar-ButtonLast", u"size", 16, 20, 0, 0},
    {u"Korvaline-DesignBar-Design", u"size", 20, 20, 0, 0},
    // The board's parts: margins around each ("Position": left, top,
    // right, bottom).
    {u"Korvaline-Board", u"Position", 0, 5, 0, 5},
    {u"Korvaline-Panel", u"Position", 10, 10, 10, 10},
    {u"Korvaline-Main", u"Position", 8, 8, 8, 8},
    {u"Korvaline-Variation", u"Position", 30, 2, 30, 12},
    {u"Korvaline-BlockTab", u"Position", 30, 8, 30, 0},
    {u"Korvaline-DesignBar", u"Position", 30, 0, 30, 3},
    {u"Korvaline-DocOptions", u"Position", -18, 2, -2, 18},
    {u"Korvaline-FolderMargin", u"Position", 0, 24, 0, 24},
    {u"Korvaline-FolderMarginWithUnprintable", u"Position", 0, 24, 0, 24},
    {u"Korvaline-StockLabel", u"Position", 20, 2, 20, 18},
    {u"Korvaline-UnprintableRegion", u"Position", 20, -20, 20, -2},
    // The picture editor's frame around its hosted panel page (left, top,
    // right, bottom of the content inside it).
    {u"pmpic_menu_background", u"ContentMargins", 6, 4, 6, 4},
};

// How a control looks (0x00BBGGRR): its face and its edge (kNone: none).
enum Look : int32_t { kFace, kDigits, kGlow };
constexpr uint32_t kNone = 0xFFFFFFFFu;
struct Colours {
  const char16_t* control;
  Look look;
  uint32_t face, edge;
};
constexpr Colours kColours[] = {
    {u"Korvaline-Board", kFace, 0xD8CCC0, kNone},
    {u"Korvaline-DesignBar", kFace, 0x8C7B6E, 0x5C4B3E},
    {u"Korvaline-DesignBar-Digits", kDigits, 0x202020, kNone},
    {u"Korvaline-DesignBar-ButtonAdd", kFace, 0x60B060, 0x305830},
    {u"Korvaline-DesignBar-ButtonDelete", kFace, 0x6060C8, 0x303064},
    {u"Korvaline-DesignBar-ButtonFirst", kFace, 0xC09060, 0x604830},
    {u"Korvaline-DesignBar-ButtonPrev", kFace, 0xC09060, 0x604830},
    {u"Korvaline-DesignBar-ButtonNext", kFace, 0xC09060, 0x604830},
    {u"Korvaline-DesignBar-ButtonLast", kFace, 0xC09060, 0x604830},
    {u"Korvaline-DesignBar-Design", kFace, 0xF0E8E0, 0x806040},
    {GX_THEME_GLOW, kGlow, 0xFFC080, kNone},
    {u"pmpic_menu_background", kFace, 0x6E5B4A, 0x3E2B1A},
};

std::mutex& Lock() {
  static auto* m = new std::mutex;
  return *m;
}
// A registered control: its name and the rows of the metrics table that
// belong to it, found once when the control is added, so that a property
// asked for during a layout compares only the control's own few rows.
struct Control {
  std::u16string name;
  std::vector<const Metric*> metrics;
};
std::vector<Control>& Controls() {
  static auto* v = new std::vector<Control>;
  return *v;
}
std::vector<std::u16string>& States() {
  static auto* v = new std::vector<std::u16string>;
  return *v;
}
// Named states are numbered after the plain ones.
constexpr int32_t kNamedStates = 16;
std::atomic<bool> g_drawing{true};

// Metrics a test gave, looked at before the table.
struct TestMetric {
  std::u16string control, property;
  Metric metric;
};
std::vector<TestMetric>& TestMetrics() {
  static auto* v = new std::vector<TestMetric>;
  return *v;
}

// A copy of the metric (a test's may go while the caller reads it).
std::optional<Metric> Find(int32_t control, const char16_t* property) {
  if (!property) return std::nullopt;
  const std::u16string_view wanted(property);
  std::lock_guard<std::mutex> lock(Lock());
  if (control < 1 || static_cast<size_t>(control) > Controls().size()) return std::nullopt;
  const Control& c = Controls()[static_cast<size_t>(control) - 1];
  for (const TestMetric& t : TestMetrics())
    if (gxw::SameName(c.name, t.control) && gxw::SameName(wanted, t.property)) return t.metric;
  for (const Metric* m : c.metrics)
    if (gxw::SameName(wanted, m->property)) return *m;
  return std::nullopt;
}

}  // namespace

intptr_t gxThemeAddControl(const char16_t* name) {
  if (!name || !name[0]) return 0;
  std::lock_guard<std::mutex> lock(Lock());
  const std::u16string_view wanted(name);
  for (size_t i = 0; i < Controls().size(); ++i)
    if (gxw::SameName(Controls()[i].name, wanted)) return static_cast<intptr_t>(i + 1);
  Control added{std::u16string(wanted), {}};
  for (const Metric& m : kMetrics)
    if (gxw::SameName(wanted, m.control)) added.metrics.push_back(&m);
  Controls().push_back(std::move(added));
  return static_cast<intptr_t>(Controls().size());
}

int32_t gxThemeAddState(const char16_t* name) {
  if (!name || !name[0]) return 0;
  std::lock_guard<std::mutex> lock(Lock());
  for (size_t i = 0; i < States().size(); ++i)
    if (gxw::SameName(States()[i], name)) return kNamedStates + static_cast<int32_t>(i);
  States().push_back(name);
  return kNamedStates + static_cast<int32_t>(States().size() - 1);
}

// The outputs are cleared when there is no property, so that a caller that
// reads them regardless finds none rather than whatever it held before.
int32_t gxThemeGetPropertyInt(HWND, GXDC*, int32_t part, int32_t, const char16_t* name, int32_t* value) {
  const std::optional<Metric> m = Find(part, name);
  if (value) *value = m ? m->a : 0;
  return m ? 1 : 0;
}

int32_t gxThemeGetPropertySize(HWND, GXDC*, int32_t part, int32_t, const char16_t* name, SIZE* size) {
  const std::optional<Metric> m = Find(part, name);
  if (size) *size = m ? SIZE{m->a, m->b} : SIZE{0, 0};
  return m ? 1 : 0;
}

int32_t gxThemeGetPropertyRect(HWND, GXDC*, int32_t part, int32_t, const char16_t* name, RECT* rect) {
  const std::optional<Metric> m = Find(part, name);
  if (rect) *rect = m ? RECT{m->a, m->b, m->c, m->d} : RECT{};
  return m ? 1 : 0;
}

namespace {

uint32_t Mix(uint32_t a, uint32_t b, int32_t percentB) {
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int32_t ca = static_cast<int32_t>((a >> shift) & 0xFF), cb = static_cast<int32_t>((b >> shift) & 0xFF);
    out |= static_cast<uint32_t>(ca + (cb - ca) * percentB / 100) << shift;
  }
  return out;
}

uint32_t Shade(uint32_t colour, int32_t state) {
  switch (state) {
    case GX_THEME_HOT: return Mix(colour, 0xFFFFFF, 30);
    case GX_THEME_PRESSED: return Mix(colour, 0x000000, 30);
    case GX_THEME_DISABLED: {
      const uint32_t grey = (((colour & 0xFF) + ((colour >> 8) & 0xFF) + ((colour >> 16) & 0xFF)) / 3) * 0x010101u;
      return Mix(grey, 0xC0C0C0, 50);
    }
    default: return colour;
  }
}

void Fill(HDC dc, const RECT& r, uint32_t colour) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  HBRUSH b = gxCreateSolidBrush(colour);
  if (!b) return;
  gxFillRect(dc, &r, b);
  gxDeleteBrush(b);
}

// A digit as seven segments (top, top right, bottom right, bottom, bottom
// left, top left, middle) inside the rectangle.
void Digit(HDC dc, const RECT& r, int32_t digit, uint32_t ink) {
  static constexpr uint8_t kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
  const int32_t w = r.right - r.left, h = r.bottom - r.top;
  if (w < 3 || h < 5 || digit < 0 || digit > 9) return;
  const int32_t t = std::max(1, w / 5);
  const int32_t inset = h / 5;
  const int32_t top = r.top + inset, bottom = r.bottom - inset, mid = (top + bottom) / 2;
  const int32_t left = r.left, right = r.right;
  const RECT seg[7] = {
      {left, top, right, top + t},              {right - t, top, right, mid + 1},
      {right - t, mid, right, bottom},          {left, bottom - t, right, bottom},
      {left, mid, left + t, bottom},            {left, top, left + t, mid + 1},
      {left, mid - t / 2, right, mid - t / 2 + t},
  };
  for (int i = 0; i < 7; ++i)
    if (kSegments[digit] & (1u << i)) Fill(dc, seg[i], ink);
}

}  // namespace

int32_t gxThemeDrawControl(HWND, GXDC* dc, const char16_t* control, int32_t state, const RECT* rect) {
  if (!dc || !control || !rect || !g_drawing.load()) return 0;
  const Colours* look = nullptr;
  for (const Colours& c : kColours)
    if (gxw::SameName(control, c.control)) look = &c;
  if (!look) return 0;
  const RECT r = *rect;
  switch (look->look) {
    case kDigits: {
      std::u16string name;
      {
        std::lock_guard<std::mutex> lock(Lock());
        const int32_t i = state - kNamedStates;
        if (i >= 0 && static_cast<size_t>(i) < States().size()) name = States()[static_cast<size_t>(i)];
      }
      if (name.size() != 6 || !gxw::SameName(name.substr(0, 5), u"Digit") || name[5] < u'0' || name[5] > u'9')
        return 0;
      Digit(dc, r, name[5] - u'0', look->face);
      return 1;
    }
    case kGlow: {
      // Rings fading outward from the rectangle's inner band.
      for (int32_t i = 0; i < 12; ++i) {
        const uint32_t colour = Mix(look->face, 0xFFFFFF, i * 100 / 12);
        const RECT ring{r.left + 11 - i, r.top + 11 - i, r.right - 11 + i, r.bottom - 11 + i};
        HBRUSH b = gxCreateSolidBrush(colour);
        if (!b) continue;
        gxFrame(dc, &ring, 1, 1, b);
        gxDeleteBrush(b);
      }
      return 1;
    }
    case kFace:
    default:
      Fill(dc, r, Shade(look->face, state));
      if (look->edge != kNone && r.right - r.left > 2 && r.bottom - r.top > 2) {
        HBRUSH b = gxCreateSolidBrush(Shade(look->edge, state));
        if (b) {
          gxFrame(dc, &r, 1, 1, b);
          gxDeleteBrush(b);
        }
      }
      return 1;
  }
}

void gxTestThemeDrawing(BOOL on) { g_drawing.store(on != 0); }

void gxTestThemeMetric(const char16_t* control, const char16_t* property, int32_t a, int32_t b, int32_t c,
                       int32_t d) {
  std::lock_guard<std::mutex> lock(Lock());
  auto& v = TestMetrics();
  if (!control || !property) {
    v.clear();
    return;
  }
  v.erase(std::remove_if(v.begin(), v.end(),
                         [&](const TestMetric& t) { return gxw::SameName(t.control, control) && gxw::SameName(t.property, property); }),
          v.end());
  v.push_back(TestMetric{control, property, Metric{nullptr, nullptr, a, b, c, d}});
}

int32_t GetSystemMetrics(int32_t index) { return index == SM_CYVTHUMB ? gxDPIScale(17) : 0; }

int32_t gxw::Scaled(int32_t pixels) {
  return static_cast<int32_t>(static_cast<int64_t>(pixels) * gxGetScreenScale());
}

int32_t gxDPIScale(int32_t pixels) {
  HDC screen = gxGetScreenDC();
  const int32_t dpi = screen ? gxGetDeviceCaps(screen, GX_LOGPIXELSX) : GX_SCREEN_DPI;
  if (screen) gxReleaseDC(HWND(), screen);
  if (dpi <= 0 || dpi == GX_SCREEN_DPI) return pixels;
  return static_cast<int32_t>(static_cast<int64_t>(pixels) * dpi / GX_SCREEN_DPI);
}

namespace {
constexpr char16_t kThemeFromProp[] = u"GXThemeFrom";
}  // namespace

BOOL gxThemeInheret(HWND window, HWND from, uint32_t /*flags*/) {
  if (!IsWindow(window) || !IsWindow(from) || window == from) return 0;
  // A window that gives its theme on follows its own source.
  HWND source = gxThemeSource(from);
  SetProp(window, kThemeFromProp, static_cast<intptr_t>(source.id));
  return 1;
}

HWND gxThemeSource(HWND window) {
  if (!IsWindow(window)) return HWND();
  HWND from(static_cast<uint32_t>(GetProp(window, kThemeFromProp)));
  return IsWindow(from) ? from : window;
}

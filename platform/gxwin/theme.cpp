// Themes. This build draws no visual theme: gxThemeDrawControl draws
// nothing and callers draw their own. Theme controls are named; the
// properties a named control has come from a fixed table of default
// metrics (ours), so that the designer's themed strips have sizes without
// a theme file. Any other property is missing and the caller's default
// applies.
#include <mutex>
#include <string>
#include <vector>

#include "gxwin/gdi.h"
#include "gxwin/frameui.h"
#include "internal.h"

namespace {

struct Metric {
  const char16_t* control;
  const char16_t* property;
  int32_t a, b;  // an integer in a; a size as a (width) and b (height)
};

// The design bar's strip and buttons.
constexpr Metric kMetrics[] = {
    {u"Korvaline-DesignBar", u"Margin-Outer", 4, 0},
    {u"Korvaline-DesignBar", u"Margin-Inner", 8, 0},
    {u"Korvaline-DesignBar", u"Margin-VCR", 2, 0},
    {u"Korvaline-DesignBar", u"Margin-OuterDesign", 6, 0},
    {u"Korvaline-DesignBar", u"Margin-InnerDesign", 2, 0},
    {u"Korvaline-DesignBar", u"Margin-InnerDigit", 1, 0},
    {u"Korvaline-DesignBar-Digits", u"Width", 7, 0},
    {u"Korvaline-DesignBar-ButtonAdd", u"size", 24, 22},
    {u"Korvaline-DesignBar-ButtonDelete", u"size", 24, 22},
    {u"Korvaline-DesignBar-ButtonFirst", u"size", 16, 20},
    {u"Korvaline-DesignBar-ButtonPrev", u"size", 16, 20},
    {u"Korvaline-DesignBar-ButtonNext", u"size", 16, 20},
    {u"Korvaline-DesignBar-ButtonLast", u"size", 16, 20},
    {u"Korvaline-DesignBar-Design", u"size", 20, 20},
};

std::mutex& Lock() {
  static auto* m = new std::mutex;
  return *m;
}
std::vector<std::u16string>& Controls() {
  static auto* v = new std::vector<std::u16string>;
  return *v;
}

const Metric* Find(int32_t control, const char16_t* property) {
  if (!property) return nullptr;
  std::u16string name;
  {
    std::lock_guard<std::mutex> lock(Lock());
    if (control < 1 || static_cast<size_t>(control) > Controls().size()) return nullptr;
    name = Controls()[static_cast<size_t>(control) - 1];
  }
  for (const Metric& m : kMetrics)
    if (gxw::SameName(name, m.control) && gxw::SameName(property, m.property)) return &m;
  return nullptr;
}

}  // namespace

intptr_t gxThemeAddControl(const char16_t* name) {
  if (!name || !name[0]) return 0;
  std::lock_guard<std::mutex> lock(Lock());
  for (size_t i = 0; i < Controls().size(); ++i)
    if (gxw::SameName(Controls()[i], name)) return static_cast<intptr_t>(i + 1);
  Controls().push_back(name);
  return static_cast<intptr_t>(Controls().size());
}

void gxThemeAddState(const char16_t*) {}

// The outputs are cleared when there is no property, so that a caller that
// reads them regardless finds none rather than whatever it held before.
int32_t gxThemeGetPropertyInt(HWND, GXDC*, int32_t part, int32_t, const char16_t* name, int32_t* value) {
  const Metric* m = Find(part, name);
  if (value) *value = m ? m->a : 0;
  return m ? 1 : 0;
}

int32_t gxThemeGetPropertySize(HWND, GXDC*, int32_t part, int32_t, const char16_t* name, SIZE* size) {
  const Metric* m = Find(part, name);
  if (size) *size = m ? SIZE{m->a, m->b} : SIZE{0, 0};
  return m ? 1 : 0;
}

int32_t gxThemeGetPropertyRect(HWND, GXDC*, int32_t, int32_t, const char16_t*, RECT* rect) {
  if (rect) *rect = RECT{};
  return 0;
}

int32_t gxThemeDrawControl(HWND, GXDC*, const char16_t*, int32_t, const RECT*) { return 0; }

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

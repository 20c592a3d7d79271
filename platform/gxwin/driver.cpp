// The driver in use and the choice made at a program's start.
#include "driver.h"

#include <dlfcn.h>

#include <atomic>
#include <string>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gxwin/caret.h"
#include "gxwin/display.h"
#include "gxwin/gdiwindow.h"
#include "internal.h"

namespace {

gxw::Driver g_headless;
std::atomic<gxw::Driver*> g_driver{&g_headless};
std::atomic<bool> g_onDisplay{false};
std::atomic<bool> g_forceHeadless{false};
std::atomic<bool> g_testDriver{false};  // a test's driver: the test keeps it

// Window contexts draw into the backing surface of the window's top-level,
// in the window's client area, and what they drew is shown when they are
// handed back.
BOOL WindowSurface(HWND window, HDC* image, RECT* area) {
  POINT at{};
  const HWND top = gxw::TopLevelOf(window, &at);
  RECT client{};
  if (!top || !GetClientRect(window, &client)) return 0;
  HDC backing = gxw::CurrentDriver().Backing(top);
  if (!backing) return 0;
  *image = backing;
  *area = RECT{at.x, at.y, at.x + client.right, at.y + client.bottom};
  return 1;
}

void WindowDrawn(HWND window) {
  POINT at{};
  const HWND top = gxw::TopLevelOf(window, &at);
  RECT client{};
  if (top && GetClientRect(window, &client))
    gxw::CurrentDriver().Present(top, RECT{at.x, at.y, at.x + client.right, at.y + client.bottom});
}

// The desktop driver lives in a module of its own beside this library
// (libgxdesktop.so, GTK 3 under it): only a run on a display loads it and
// the toolkit.
gxw::Driver* StartDesktopDriver() {
  Dl_info self{};
  if (!dladdr(reinterpret_cast<void*>(&StartDesktopDriver), &self) || !self.dli_fname) return nullptr;
  std::string path = self.dli_fname;
  const size_t slash = path.rfind('/');
  path = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + "libgxdesktop.so";
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    std::fprintf(stderr, "%s\n", dlerror());
    return nullptr;
  }
  using Entry = gxw::Driver* (*)();
  auto entry = reinterpret_cast<Entry>(dlsym(module, "gxDesktopDriverStart"));
  gxw::Driver* driver = entry ? entry() : nullptr;
  // The module stays loaded for the run: the driver's code is in it.
  return driver;
}

bool Named(const char* variable) {
  const char* v = std::getenv(variable);
  return v && *v;
}

}  // namespace

namespace gxw {

Driver& CurrentDriver() { return *g_driver.load(std::memory_order_acquire); }

bool OnDisplay() { return g_onDisplay.load(std::memory_order_relaxed); }

// Headless, GX_SCALE (1 to 4) stands for the desktop's scale factor: the
// windows are laid out and painted as on a screen of that scale.
void HeadlessScale() {
  const char* v = std::getenv("GX_SCALE");
  if (!v || !*v) return;
  if (v[1] == 0 && v[0] >= '1' && v[0] <= '4') {
    gxSetScreenScale(v[0] - '0');
    TraceLine(std::string("driver: scale ") + v);
  } else {
    std::fprintf(stderr, "GX_SCALE=%s: not a scale of 1 to 4; the screen keeps scale 1\n", v);
  }
}

bool StartDriver() {
  if (OnDisplay()) return true;
  if (g_forceHeadless.load()) return HeadlessScale(), true;
  const char* headless = std::getenv("GX_HEADLESS");
  if (headless && std::strcmp(headless, "1") == 0) return HeadlessScale(), true;
  if (!Named("DISPLAY") && !Named("WAYLAND_DISPLAY")) return HeadlessScale(), true;
  Driver* desktop = StartDesktopDriver();
  if (!desktop) {
    std::fprintf(stderr, "the display could not be opened: running without one\n");
    HeadlessScale();
    return false;
  }
  g_driver.store(desktop, std::memory_order_release);
  g_onDisplay.store(true);
  gxSetWindowSurfaceProcs(WindowSurface, WindowDrawn);
  TraceLine("driver: desktop");
  // The caret blinks as the desktop's setting says.
  const uint32_t blink = desktop->CaretBlinkTime();
  gxSetCaretBlinkTime(blink);
  TraceLine(blink ? "driver: the caret turns every " + std::to_string(blink) + " ms"
                  : std::string("driver: the caret does not blink"));
  return true;
}

void UseDriverForTests(Driver* driver) {
  g_testDriver.store(driver != nullptr);
  g_driver.store(driver ? driver : &g_headless, std::memory_order_release);
  g_onDisplay.store(driver && driver->HasDisplay());
  if (OnDisplay()) gxSetWindowSurfaceProcs(WindowSurface, WindowDrawn);
  else gxSetWindowSurfaceProcs(nullptr, nullptr);
}

void StopDriver() {
  if (!OnDisplay() || g_testDriver.load()) return;
  gxSetWindowSurfaceProcs(nullptr, nullptr);
  Driver* desktop = g_driver.exchange(&g_headless);
  g_onDisplay.store(false);
  delete desktop;
}

}  // namespace gxw

void gxUseHeadless() { g_forceHeadless.store(true); }

BOOL gxOnDisplay() { return gxw::OnDisplay() ? 1 : 0; }

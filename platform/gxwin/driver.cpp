// The driver in use and the choice made at a program's start.
#include "driver.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gxwin/display.h"
#include "internal.h"

namespace {

gxw::Driver g_headless;
std::atomic<gxw::Driver*> g_driver{&g_headless};
std::atomic<bool> g_onDisplay{false};
std::atomic<bool> g_forceHeadless{false};
std::atomic<bool> g_testDriver{false};  // a test's driver: the test keeps it

bool Named(const char* variable) {
  const char* v = std::getenv(variable);
  return v && *v;
}

}  // namespace

namespace gxw {

Driver& CurrentDriver() { return *g_driver.load(std::memory_order_acquire); }

bool OnDisplay() { return g_onDisplay.load(std::memory_order_relaxed); }

bool StartDriver() {
  if (OnDisplay()) return true;
  if (g_forceHeadless.load()) return true;
  const char* headless = std::getenv("GX_HEADLESS");
  if (headless && std::strcmp(headless, "1") == 0) return true;
  if (!Named("DISPLAY") && !Named("WAYLAND_DISPLAY")) return true;
  Driver* desktop = StartDesktopDriver();
  if (!desktop) {
    std::fprintf(stderr, "the display could not be opened: running without one\n");
    return false;
  }
  g_driver.store(desktop, std::memory_order_release);
  g_onDisplay.store(true);
  TraceLine("driver: desktop");
  return true;
}

void UseDriverForTests(Driver* driver) {
  g_testDriver.store(driver != nullptr);
  g_driver.store(driver ? driver : &g_headless, std::memory_order_release);
  g_onDisplay.store(driver && driver->HasDisplay());
}

void StopDriver() {
  if (!OnDisplay() || g_testDriver.load()) return;
  Driver* desktop = g_driver.exchange(&g_headless);
  g_onDisplay.store(false);
  delete desktop;
}

}  // namespace gxw

void gxUseHeadless() { g_forceHeadless.store(true); }

BOOL gxOnDisplay() { return gxw::OnDisplay() ? 1 : 0; }

// A window's own scroll bars: their ranges, pages and positions.
#include "gxwin/scrollbar.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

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

}  // namespace

BOOL gxSetScrollRange(HWND window, int32_t bar, int32_t minimum, int32_t maximum, int32_t page, BOOL /*redraw*/) {
  if (bar != SB_HORZ && bar != SB_VERT) return 0;
  std::lock_guard<std::mutex> hold(g_lock);
  Bars* bars = BarsOf(window, true);
  if (!bars) return 0;
  Bar& b = bars->bar[bar];
  b.set = true;
  b.minimum = minimum;
  b.maximum = std::max(minimum, maximum);
  b.page = std::max(0, page);
  b.position = std::clamp(b.position, b.minimum, b.maximum);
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

int32_t gxSetScrollPos(HWND window, int32_t bar, int32_t position, BOOL /*redraw*/) {
  if (bar != SB_HORZ && bar != SB_VERT) return 0;
  std::lock_guard<std::mutex> hold(g_lock);
  Bars* bars = BarsOf(window, true);
  if (!bars) return 0;
  Bar& b = bars->bar[bar];
  const int32_t old = b.position;
  b.position = std::clamp(position, b.minimum, b.maximum);
  return old;
}

int32_t gxGetScrollPos(HWND window, int32_t bar) {
  if (bar != SB_HORZ && bar != SB_VERT) return 0;
  std::lock_guard<std::mutex> hold(g_lock);
  const Bars* bars = BarsOf(window, false);
  return bars ? bars->bar[bar].position : 0;
}


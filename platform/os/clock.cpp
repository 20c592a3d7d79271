// The clock seam: CLOCK_MONOTONIC in programs, a virtual clock in tests.
#include "kvos/clock.h"

#include <time.h>

#include <atomic>

namespace kvos {
namespace {
// Millisecond ticks come from the system's monotonic clock or, while the flag is set, from a
// stored value that moves only when set.
std::atomic<bool> g_virtual{false};
std::atomic<uint32_t> g_virtualNow{0};
}  // namespace

uint32_t TickCount() {
  if (g_virtual.load()) return g_virtualNow.load();
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
  // Wraps to 0 after 2^32 ms, about 49.7 days.
  return static_cast<uint32_t>(ms);
}

void UseVirtualClock(uint32_t start) {
  // Stored before the flag, so no reader sees a stale time.
  g_virtualNow.store(start);
  g_virtual.store(true);
}

void UseRealClock() { g_virtual.store(false); }

bool ClockIsVirtual() { return g_virtual.load(); }

void SetVirtualTime(uint32_t now) { g_virtualNow.store(now); }

}  // namespace kvos

// The clock seam: every tick count, timer and wait of the platform layers
// reads this clock. Programs run on CLOCK_MONOTONIC; tests switch to a
// virtual clock that moves only when told to (or when a pump would wait for
// the next timer), so timer behaviour is exact and fast.
#pragma once

#include "kvos/api.h"

#include <cstdint>

namespace kvos {

// Milliseconds since an arbitrary start, wrapping at 2^32. Compare two
// ticks by their difference (TickDiff), never with '<'.
KVOSAPI uint32_t TickCount();

// (int32_t)(a - b): positive when a lies after b, correct across the wrap.
inline int32_t TickDiff(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b); }

// Switches the process to the virtual clock, starting at `start` ms.
KVOSAPI void UseVirtualClock(uint32_t start = 0);
// Back to the real clock (the virtual time is forgotten).
KVOSAPI void UseRealClock();
KVOSAPI bool ClockIsVirtual();

// Moves the virtual clock forward by `ms`. The calling thread's due timers
// fire in time order on the way (each delivered as its queue would deliver
// it); other threads see the new time at their next pump. With the real
// clock this sleeps for `ms` while serving the calling thread's timers.
KVOSAPI void AdvanceClock(uint32_t ms);

// Internal to the queues: sets the virtual time (no timer delivery).
KVOSAPI void SetVirtualTime(uint32_t now);

}  // namespace kvos

// Window-less timers that call an object.
//
// Every set GXTimer stands in one process-wide list; the one shared timer
// procedure looks a tick's id up there, so a tick of a timer killed in the
// meantime reaches no object. The list has no lock: timers belong to the
// thread whose message loop delivers their ticks.
#include <new>

#include "gxmemman/thread.h"
#include "kvos/msgqueue.h"

namespace {

GXPtrArray<GXTimer>& Timers() {
  // Never destroyed: timers that are static objects may be killed after
  // the library's other statics are gone.
  static auto* list = new GXPtrArray<GXTimer>(false);
  return *list;
}

void SharedTimerProc(uint32_t id, uint32_t time, void* /*user*/) {
  GXPtrArray<GXTimer>& list = Timers();
  const int32_t n = list.count();
  for (int32_t i = 0; i < n; ++i) {
    GXTimer* timer = list.at(i);
    if (timer->getID() == id) {
      timer->TimerProc(id, time);
      return;
    }
  }
}

}  // namespace

GXTimer::~GXTimer() { Kill(); }

int32_t GXTimer::Set(uint32_t periodMs, GXClassTimerProc* target) {
  if (id_) return 0;
  target_ = target;
  const uint32_t id = kvos::SetTimer(periodMs, &SharedTimerProc, nullptr);
  // A timer the system refused (its queue is full) stays out of the list
  // and reads as not set (isSet answers 0, getID 0); the call itself still
  // answers 1, as callers of Set expect: they look at isSet to know.
  if (!id) return 1;
  if (Timers().add(this) < 0) {
    kvos::KillTimer(id);
    return 0;
  }
  id_ = id;
  return 1;
}

int32_t GXTimer::Kill() {
  if (!id_) return 0;
  Timers().remove(this);
  kvos::KillTimer(id_);
  id_ = 0;
  return 1;
}

void GXTimer::TimerProc(uint32_t id, uint32_t time) {
  if (target_) target_->TimerProc(id, time);
}

// Per-thread message queues, sent messages between threads and timers.
//
// One process-wide lock guards every queue; waits use one condition
// variable. The traffic is a user-interface thread and a few helpers, so
// simplicity wins over fine-grained locking.
#include "kvos/msgqueue.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "kvos/clock.h"

namespace kvos {
namespace {

struct Timer {
  uint32_t hwnd = 0;  // 0: window-less
  uint32_t id = 0;
  uint32_t period = 1;
  uint32_t due = 0;
  uint64_t seq = 0;  // creation order breaks ties between equal due times
  TimerProc callback = nullptr;
  void* user = nullptr;
  bool display = false;  // only refreshes what is shown (a blink)
};

struct SentItem {
  Msg msg;
  LRESULT result = 0;
  bool done = false;
};

struct Queue {
  uint32_t id = 0;
  std::deque<Msg> posted;
  std::deque<std::shared_ptr<SentItem>> sent;
  std::vector<Timer> timers;
  bool busy = false;
  const WaitHooks* hooks = nullptr;  // a display connection watched with the queue
};

// Wakes a queue whose thread may be waiting on its display connection.
void WakeLocked(const Queue& q) {
  if (q.hooks && q.hooks->wake) q.hooks->wake();
}

std::mutex g_mutex;
std::condition_variable g_cv;
std::map<uint32_t, std::shared_ptr<Queue>> g_queues;
uint32_t g_nextQueueId = 1;
uint32_t g_nextTimerId = 1;
uint64_t g_nextSeq = 1;
int g_busyCount = 0;
std::atomic<MsgDispatcher> g_dispatcher{nullptr};

// The calling thread's queue; dropped from the table when the thread ends,
// so that posts to it fail instead of piling up.
struct QueueHolder {
  std::shared_ptr<Queue> q;
  ~QueueHolder();
  explicit operator bool() const { return q != nullptr; }
  Queue* operator->() const { return q.get(); }
  Queue& operator*() const { return *q; }
  void reset() { q.reset(); }
};
thread_local QueueHolder t_queue;
// The id of the calling thread's queue once it has one (0 before and after):
// a queue keeps its id for its thread's life, so asking for it needs no lock.
thread_local uint32_t t_queueId = 0;

// Caller holds g_mutex.
Queue& OwnQueueLocked() {
  if (!t_queue) {
    t_queue.q = std::make_shared<Queue>();
    t_queue->id = g_nextQueueId++;
    g_queues[t_queue->id] = t_queue.q;
    t_queueId = t_queue->id;
  }
  return *t_queue;
}

QueueHolder::~QueueHolder() {
  t_queueId = 0;
  if (!q) return;
  std::lock_guard<std::mutex> lock(g_mutex);
  if (q->busy) g_busyCount--;
  g_queues.erase(q->id);
  g_cv.notify_all();
}

std::shared_ptr<Queue> FindLocked(uint32_t id) {
  auto it = g_queues.find(id);
  return it == g_queues.end() ? nullptr : it->second;
}

// The earliest timer due at `now` (or null).
Timer* DueTimerLocked(Queue& q, uint32_t now) {
  Timer* best = nullptr;
  for (Timer& t : q.timers) {
    if (TickDiff(now, t.due) < 0) continue;
    if (!best || TickDiff(t.due, best->due) < 0 || (t.due == best->due && t.seq < best->seq)) best = &t;
  }
  return best;
}

Timer* EarliestTimerLocked(Queue& q) {
  Timer* best = nullptr;
  for (Timer& t : q.timers)
    if (!best || TickDiff(t.due, best->due) < 0 || (t.due == best->due && t.seq < best->seq)) best = &t;
  return best;
}

Msg TimerMsg(const Timer& t, uint32_t now) {
  Msg m;
  m.hwnd = t.hwnd;
  m.message = kMsgTimer;
  m.wParam = t.id;
  m.lParam = 0;
  m.time = now;
  return m;
}

// Next due time after a delivery: the next period, or one period from now
// when the timer fell behind (a late timer fires once, not once per period).
void Reschedule(Timer& t, uint32_t now) {
  uint32_t next = t.due + t.period;
  if (TickDiff(next, now) <= 0) next = now + t.period;
  t.due = next;
}

LRESULT CallDispatcher(const Msg& m) {
  MsgDispatcher d = g_dispatcher.load();
  return d ? d(m) : 0;
}

// Serves the messages other threads sent to the calling thread. Caller holds
// `lock`; it is released around each dispatch.
void ServeSentLocked(std::unique_lock<std::mutex>& lock, Queue& q) {
  while (!q.sent.empty()) {
    std::shared_ptr<SentItem> item = q.sent.front();
    q.sent.pop_front();
    lock.unlock();
    LRESULT r = CallDispatcher(item->msg);
    lock.lock();
    item->result = r;
    item->done = true;
    g_cv.notify_all();
  }
}

bool OthersBusyLocked(const Queue& q) { return g_busyCount - (q.busy ? 1 : 0) > 0; }

}  // namespace

void SetDispatcher(MsgDispatcher dispatcher) { g_dispatcher.store(dispatcher); }

uint32_t CurrentQueueId() {
  if (const uint32_t id = t_queueId) return id;
  std::lock_guard<std::mutex> lock(g_mutex);
  return OwnQueueLocked().id;
}

bool QueueExists(uint32_t queueId) {
  std::lock_guard<std::mutex> lock(g_mutex);
  return FindLocked(queueId) != nullptr;
}

BOOL PostToQueue(uint32_t queueId, const Msg& msg) {
  std::lock_guard<std::mutex> lock(g_mutex);
  std::shared_ptr<Queue> q = FindLocked(queueId);
  if (!q) return 0;
  q->posted.push_back(msg);
  g_cv.notify_all();
  WakeLocked(*q);
  return 1;
}

void PostQuit(int32_t exitCode) {
  Msg m;
  m.message = kMsgQuit;
  m.wParam = static_cast<WPARAM>(static_cast<uint32_t>(exitCode));
  std::lock_guard<std::mutex> lock(g_mutex);
  OwnQueueLocked().posted.push_back(m);
  g_cv.notify_all();
}

LRESULT SendToQueue(uint32_t queueId, const Msg& msg, BOOL* ok) {
  std::unique_lock<std::mutex> lock(g_mutex);
  Queue& own = OwnQueueLocked();
  if (queueId == own.id) {
    lock.unlock();
    if (ok) *ok = 1;
    return CallDispatcher(msg);
  }
  std::shared_ptr<Queue> target = FindLocked(queueId);
  if (!target) {
    if (ok) *ok = 0;
    return 0;
  }
  auto item = std::make_shared<SentItem>();
  item->msg = msg;
  target->sent.push_back(item);
  g_cv.notify_all();
  WakeLocked(*target);
  // A sender counts as busy: the receiver's wait must not be taken for a
  // stall while a reply is owed.
  g_busyCount++;
  while (!item->done) {
    ServeSentLocked(lock, own);
    if (item->done) break;
    if (!FindLocked(queueId)) break;  // the receiver went away
    g_cv.wait_for(lock, std::chrono::milliseconds(50));
  }
  g_busyCount--;
  if (ok) *ok = item->done ? 1 : 0;
  return item->result;
}

uint32_t SetTimer(uint32_t periodMs, TimerProc callback, void* user) {
  if (!callback) return 0;
  std::lock_guard<std::mutex> lock(g_mutex);
  Queue& q = OwnQueueLocked();
  if (q.timers.size() >= kMaxTimersPerQueue) return 0;
  Timer t;
  // An id still in use after the counter wrapped round is passed over.
  auto inUse = [&](uint32_t id) {
    return std::any_of(q.timers.begin(), q.timers.end(), [&](const Timer& o) { return o.hwnd == 0 && o.id == id; });
  };
  do {
    t.id = g_nextTimerId++;
    if (g_nextTimerId == 0) g_nextTimerId = 1;
  } while (inUse(t.id));
  t.period = std::max<uint32_t>(periodMs, 1);
  t.due = TickCount() + t.period;
  t.seq = g_nextSeq++;
  t.callback = callback;
  t.user = user;
  q.timers.push_back(t);
  g_cv.notify_all();
  return t.id;
}

BOOL KillTimer(uint32_t id) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Queue& q = OwnQueueLocked();
  auto it = std::find_if(q.timers.begin(), q.timers.end(),
                         [&](const Timer& t) { return t.hwnd == 0 && t.id == id; });
  if (it == q.timers.end()) return 0;
  q.timers.erase(it);
  return 1;
}

BOOL SetWindowTimer(uint32_t hwnd, uint32_t id, uint32_t periodMs, bool display) {
  if (!hwnd) return 0;
  std::lock_guard<std::mutex> lock(g_mutex);
  Queue& q = OwnQueueLocked();
  uint32_t period = std::max<uint32_t>(periodMs, 1);
  for (Timer& t : q.timers) {
    if (t.hwnd == hwnd && t.id == id) {
      t.period = period;
      t.due = TickCount() + period;
      t.display = display;
      return 1;
    }
  }
  if (q.timers.size() >= kMaxTimersPerQueue) return 0;
  Timer t;
  t.hwnd = hwnd;
  t.id = id;
  t.display = display;
  t.period = period;
  t.due = TickCount() + period;
  t.seq = g_nextSeq++;
  q.timers.push_back(t);
  g_cv.notify_all();
  return 1;
}

BOOL KillWindowTimer(uint32_t hwnd, uint32_t id) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Queue& q = OwnQueueLocked();
  auto it = std::find_if(q.timers.begin(), q.timers.end(),
                         [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  if (it == q.timers.end()) return 0;
  q.timers.erase(it);
  return 1;
}

void KillWindowTimers(uint32_t hwnd) {
  if (!hwnd) return;
  std::lock_guard<std::mutex> lock(g_mutex);
  Queue& q = OwnQueueLocked();
  q.timers.erase(std::remove_if(q.timers.begin(), q.timers.end(), [&](const Timer& t) { return t.hwnd == hwnd; }),
                 q.timers.end());
}

BOOL PeekMessage(Msg* out, bool remove) {
  std::unique_lock<std::mutex> lock(g_mutex);
  Queue& q = OwnQueueLocked();
  if (const WaitHooks* hooks = q.hooks; hooks && hooks->wait) {
    // What the display delivered meanwhile joins the queue first.
    lock.unlock();
    hooks->wait(0);
    lock.lock();
  }
  ServeSentLocked(lock, q);
  uint32_t now = TickCount();
  if (!q.posted.empty()) {
    Msg m = q.posted.front();
    if (remove) q.posted.pop_front();
    m.time = now;
    if (out) *out = m;
    return 1;
  }
  if (Timer* t = DueTimerLocked(q, now)) {
    Msg m = TimerMsg(*t, now);
    if (remove) Reschedule(*t, now);
    if (out) *out = m;
    return 1;
  }
  return 0;
}

BOOL HasPostedMessage(uint32_t first, uint32_t last) {
  std::unique_lock<std::mutex> lock(g_mutex);
  Queue& q = OwnQueueLocked();
  if (const WaitHooks* hooks = q.hooks; hooks && hooks->wait) {
    // Input the display delivered meanwhile counts (a drag that watches
    // for its button's release).
    lock.unlock();
    hooks->wait(0);
    lock.lock();
  }
  ServeSentLocked(lock, q);
  for (const Msg& m : q.posted)
    if (m.message >= first && m.message <= last) return 1;
  return 0;
}

WaitResult GetMessage(Msg* out, bool haveIdleWork, bool displayTimersStall) {
  std::unique_lock<std::mutex> lock(g_mutex);
  Queue& q = OwnQueueLocked();
  for (;;) {
    ServeSentLocked(lock, q);
    uint32_t now = TickCount();
    if (!q.posted.empty()) {
      Msg m = q.posted.front();
      q.posted.pop_front();
      m.time = now;
      if (out) *out = m;
      return m.message == kMsgQuit ? WaitResult::Quit : WaitResult::Message;
    }
    if (Timer* t = DueTimerLocked(q, now)) {
      Msg m = TimerMsg(*t, now);
      Reschedule(*t, now);
      if (out) *out = m;
      return WaitResult::Message;
    }
    if (const WaitHooks* hooks = q.hooks) {
      // On a display: damage is painted before idle work, and the wait
      // watches the connection and the queue together until the next
      // timer; nothing stalls.
      if (hooks->paint) {
        lock.unlock();
        const bool drew = hooks->paint();
        lock.lock();
        if (drew) continue;
        if (!q.posted.empty() || !q.sent.empty()) continue;
      }
      if (haveIdleWork) {
        // Idle work goes on only once what the display delivered is in
        // (a drag's idle work waits for the pointer's next move).
        lock.unlock();
        hooks->wait(0);
        lock.lock();
        if (!q.posted.empty() || !q.sent.empty()) continue;
        return WaitResult::Idle;
      }
      int32_t wait = -1;
      if (Timer* next = EarliestTimerLocked(q)) wait = std::max<int32_t>(TickDiff(next->due, TickCount()), 0);
      if (!q.posted.empty() || !q.sent.empty()) continue;
      lock.unlock();
      hooks->wait(wait);
      lock.lock();
      continue;
    }
    if (haveIdleWork) return WaitResult::Idle;
    Timer* next = EarliestTimerLocked(q);
    if (next && displayTimersStall &&
        std::all_of(q.timers.begin(), q.timers.end(), [](const Timer& t) { return t.display; }))
      next = nullptr;  // nothing but blinks to wait for
    if (next) {
      if (ClockIsVirtual() && !OthersBusyLocked(q)) {
        // Nothing else can happen before the next timer: jump to it.
        SetVirtualTime(next->due);
        continue;
      }
      int32_t wait = TickDiff(next->due, now);
      if (ClockIsVirtual()) wait = 10;  // let busy threads post first
      g_cv.wait_for(lock, std::chrono::milliseconds(std::max<int32_t>(wait, 1)));
      continue;
    }
    if (!OthersBusyLocked(q)) return WaitResult::Stalled;
    g_cv.wait_for(lock, std::chrono::milliseconds(50));
  }
}

LRESULT DispatchMessage(const Msg& msg) {
  if (msg.hwnd == 0 && msg.message == kMsgTimer) {
    TimerProc cb = nullptr;
    void* user = nullptr;
    {
      std::lock_guard<std::mutex> lock(g_mutex);
      Queue& q = OwnQueueLocked();
      for (const Timer& t : q.timers) {
        if (t.hwnd == 0 && t.id == msg.wParam) {
          cb = t.callback;
          user = t.user;
          break;
        }
      }
    }
    // A timer killed after its message was retrieved is not called.
    if (cb) cb(static_cast<uint32_t>(msg.wParam), msg.time, user);
    return 0;
  }
  return CallDispatcher(msg);
}

void SetWaitHooks(const WaitHooks* hooks) {
  std::lock_guard<std::mutex> lock(g_mutex);
  OwnQueueLocked().hooks = hooks;
}

uint32_t TimerCount() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return static_cast<uint32_t>(OwnQueueLocked().timers.size());
}

BOOL NextTimerDue(uint32_t* due) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Timer* t = EarliestTimerLocked(OwnQueueLocked());
  if (!t) return 0;
  if (due) *due = t->due;
  return 1;
}

void BeginBusy() {
  std::lock_guard<std::mutex> lock(g_mutex);
  Queue& q = OwnQueueLocked();
  if (!q.busy) {
    q.busy = true;
    g_busyCount++;
  }
}

void EndBusy() {
  std::lock_guard<std::mutex> lock(g_mutex);
  Queue& q = OwnQueueLocked();
  if (q.busy) {
    q.busy = false;
    g_busyCount--;
  }
  g_cv.notify_all();
}

void ResetQueue() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!t_queue) return;
  if (t_queue->busy) g_busyCount--;
  g_queues.erase(t_queue->id);
  // Senders waiting on this queue give up (they see it gone); the thread's
  // next queue has a new id.
  t_queue.reset();
  t_queueId = 0;
  g_cv.notify_all();
}

void AdvanceClock(uint32_t ms) {
  if (!ClockIsVirtual()) {
    // Real time passes; the timers that came due meanwhile fire in order.
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    for (;;) {
      Msg m;
      {
        std::lock_guard<std::mutex> lock(g_mutex);
        uint32_t now = TickCount();
        Timer* t = DueTimerLocked(OwnQueueLocked(), now);
        if (!t) break;
        m = TimerMsg(*t, now);
        Reschedule(*t, now);
      }
      DispatchMessage(m);
    }
    return;
  }
  uint32_t target = TickCount() + ms;
  for (;;) {
    Msg m;
    {
      std::lock_guard<std::mutex> lock(g_mutex);
      Queue& q = OwnQueueLocked();
      Timer* t = DueTimerLocked(q, target);
      if (!t) break;
      uint32_t now = TickCount();
      if (TickDiff(t->due, now) > 0) {
        SetVirtualTime(t->due);
        now = t->due;
      }
      m = TimerMsg(*t, now);
      Reschedule(*t, now);
    }
    DispatchMessage(m);
  }
  SetVirtualTime(target);
}

}  // namespace kvos

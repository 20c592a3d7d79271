// Per-thread message queues with posted and sent messages and timers.
//
// Each thread that uses these functions gets its own queue on first use.
// Messages are {window id or 0, message, WPARAM, LPARAM}; the window layer
// above (gxwin) routes them to window procedures through the dispatcher it
// installs. Window-less timers call their callback when their thread's pump
// dispatches them.
//
// Retrieval order: sent messages from other threads (served at once, inside
// the retrieving call), posted messages, due timers; when none is waiting the
// caller runs its idle work or waits.
#pragma once

#include "kvos/api.h"

#include <cstdint>

#include "win32/wintypes.h"

namespace kvos {

constexpr uint32_t kMsgTimer = 0x0113;  // WM_TIMER
constexpr uint32_t kMsgQuit = 0x0012;   // WM_QUIT

struct Msg {
  uint32_t hwnd = 0;  // 0: thread message or window-less timer
  uint32_t message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  uint32_t time = 0;  // tick when retrieved
};

// Delivers a message to its window (installed by the window layer). Used for
// messages another thread sends, and by DispatchMessage.
typedef LRESULT (*MsgDispatcher)(const Msg& msg);
KVOSAPI void SetDispatcher(MsgDispatcher dispatcher);

// Window-less timer callback: (timer id, tick when delivered, user data).
typedef void (*TimerProc)(uint32_t id, uint32_t time, void* user);

// Id of the calling thread's queue (creates it); never 0.
KVOSAPI uint32_t CurrentQueueId();
// True when the queue exists.
KVOSAPI bool QueueExists(uint32_t queueId);

// Appends a message to the posted list of a queue. 0 when the queue does
// not exist.
KVOSAPI BOOL PostToQueue(uint32_t queueId, const Msg& msg);
// Posts WM_QUIT with the exit code to the calling thread's queue.
KVOSAPI void PostQuit(int32_t exitCode);

// Sends a message to another thread's queue and waits until that thread's
// pump has dispatched it; the result is the dispatcher's. While waiting, the
// caller serves messages sent to its own queue. Sending to the calling
// thread's own queue dispatches directly. *ok (when given) is 0 when the
// queue does not exist.
KVOSAPI LRESULT SendToQueue(uint32_t queueId, const Msg& msg, BOOL* ok = nullptr);

// The most timers one thread's queue holds (window-less and window timers
// together); a further one is refused.
constexpr size_t kMaxTimersPerQueue = 10000;
// Window-less timer on the calling thread: calls `callback(id, time, user)`
// every `periodMs` (at least 1 ms). Returns the system-chosen id, or 0 when
// refused (no callback, or the queue holds kMaxTimersPerQueue timers).
KVOSAPI uint32_t SetTimer(uint32_t periodMs, TimerProc callback, void* user);
// Removes a window-less timer of the calling thread. 0 when unknown.
KVOSAPI BOOL KillTimer(uint32_t id);

// Window timer on the calling thread: delivers {hwnd, WM_TIMER, id, 0}.
// Setting an existing (hwnd, id) pair again restarts it with the new period;
// a new one is refused (0) when the queue is full. A display timer (a
// blinking mark) only refreshes what is shown: it does not keep a program's
// main loop from ending (see GetMessage).
KVOSAPI BOOL SetWindowTimer(uint32_t hwnd, uint32_t id, uint32_t periodMs, bool display = false);
KVOSAPI BOOL KillWindowTimer(uint32_t hwnd, uint32_t id);
// Removes every timer of a window (when the window is destroyed).
KVOSAPI void KillWindowTimers(uint32_t hwnd);

// Retrieves the next message of the calling thread without waiting: serves
// sent messages, then returns a posted message or a due timer. With
// remove = false the message stays (a timer is not rescheduled).
KVOSAPI BOOL PeekMessage(Msg* out, bool remove = true);

// 1 when a posted message numbered first..last waits anywhere in the
// calling thread's queue (sent messages are served first); nothing is
// removed. Timers are not posted messages and never count.
KVOSAPI BOOL HasPostedMessage(uint32_t first, uint32_t last);

// Why GetMessage returned without a message.
enum class WaitResult { Message, Quit, Idle, Stalled };

// Waits for the next message of the calling thread. `haveIdleWork` tells it
// that the caller still has idle work: then it returns Idle instead of
// waiting when nothing is pending. With the virtual clock a wait moves the
// clock to the next timer. Returns Stalled when nothing can ever arrive: no
// message, no timer, no idle work and no other thread marked busy.
// WM_QUIT is returned as Quit with the message in *out. With
// `displayTimersStall` (a program's main loop) display timers count as no
// timers: a wait for nothing but them returns Stalled too.
KVOSAPI WaitResult GetMessage(Msg* out, bool haveIdleWork, bool displayTimersStall = false);

// Dispatches a retrieved message: window-less timers call their callback,
// everything else goes to the dispatcher. Returns the result.
KVOSAPI LRESULT DispatchMessage(const Msg& msg);

// Number of timers of the calling thread (window-less and window timers).
KVOSAPI uint32_t TimerCount();
// Tick at which the calling thread's next timer is due; 0 when none.
KVOSAPI BOOL NextTimerDue(uint32_t* due);

// A thread that may post to others marks itself busy while it works, so
// that their waits are not taken for stalls.
KVOSAPI void BeginBusy();
KVOSAPI void EndBusy();
struct BusyScope {
  BusyScope() { BeginBusy(); }
  ~BusyScope() { EndBusy(); }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;
};

// What a thread's waits watch besides its queue: a display connection.
// Installed by the window layer for the thread that runs the desktop's
// windows. `paint` draws what is damaged (run when no message or due timer
// waits, before the idle work) and answers whether it drew anything;
// `wait` takes in what arrived on the connection, blocking up to `ms`
// milliseconds (-1: until something arrives or `wake` is called; 0: only
// what is there); `wake` ends such a wait from any thread. With hooks the
// wait never stalls: the program runs until it ends its loop itself.
struct WaitHooks {
  bool (*paint)();
  void (*wait)(int32_t ms);
  void (*wake)();
};
// Sets the calling thread's hooks (null: none, its waits as before).
KVOSAPI void SetWaitHooks(const WaitHooks* hooks);

// Drops the calling thread's queue (posted messages and timers); the next
// use creates a fresh one. For tests and for threads that end.
KVOSAPI void ResetQueue();

}  // namespace kvos

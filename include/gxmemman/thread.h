// Critical sections, window-less timers and the worker-thread queue.
//
// GXThreadQueue runs work items on worker threads in the order they were
// queued and hands each item's done notice back to the thread that queued
// it, on that thread: when it queues again, polls, runs the queue's poll
// timer from its message loop, or destroys the queue. GXTimer wraps a
// window-less timer of the calling thread's message queue; GXCriticalSection
// is the lock both are built from.
#pragma once

#include <atomic>
#include <mutex>
#include <thread>

#include "gxmemman/gxbase.h"
#include "gxmemman/ptrarray.h"

// A lock with two operations; the interface lets callers hold any lock.
class GXAPI IGXCriticalSection {
 public:
  virtual void Enter() = 0;
  virtual void Leave() = 0;

 protected:
  IGXCriticalSection() = default;
  ~IGXCriticalSection() = default;
  IGXCriticalSection(const IGXCriticalSection&) = default;
  IGXCriticalSection& operator=(const IGXCriticalSection&) = default;
};

// Recursive for its owning thread: every Enter needs its Leave.
class GXAPI GXCriticalSection final : public IGXCriticalSection {
 public:
  GXCriticalSection();
  ~GXCriticalSection();
  GXCriticalSection(const GXCriticalSection&) = delete;
  GXCriticalSection& operator=(const GXCriticalSection&) = delete;

  void Enter() override;
  void Leave() override;

 private:
  std::recursive_mutex mutex_;
};

// What a GXTimer calls at each tick.
class GXAPI GXClassTimerProc {
 public:
  virtual void TimerProc(uint32_t id, uint32_t time) = 0;

 protected:
  GXClassTimerProc() = default;
  ~GXClassTimerProc() = default;
  GXClassTimerProc(const GXClassTimerProc&) = default;
  GXClassTimerProc& operator=(const GXClassTimerProc&) = default;
};

// A window-less timer of the calling thread, delivered by that thread's
// message loop. Timers and their process-wide list belong to the one thread
// whose loop delivers the ticks: set, kill and destroy them there.
class GXAPI GXTimer {
 public:
  GXTimer() = default;
  ~GXTimer();
  GXTimer(const GXTimer&) = delete;
  GXTimer& operator=(const GXTimer&) = delete;

  // 0 when the timer is already set; otherwise 1, also when the system
  // refused a timer (its thread's queue is full; isSet() then answers 0).
  int32_t Set(uint32_t periodMs, GXClassTimerProc* target);
  // 1 when a set timer was stopped; 0 when it was not set.
  int32_t Kill();
  uint32_t getID() const { return id_; }
  int32_t isSet() const { return id_ != 0; }
  // Passes the tick on to the target.
  void TimerProc(uint32_t id, uint32_t time);

 private:
  uint32_t id_ = 0;  // 0: not set
  GXClassTimerProc* target_ = nullptr;
};

// A work item. The queue takes a reference when the item is queued and
// drops it when its entry is freed.
class GXAPI GXThreadItem {
 public:
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;
  // The done notice, on the thread that queued the item; the result is
  // ignored.
  virtual int32_t Done() = 0;
  // The work, on a worker thread: non-zero when finished; 0 leaves the item
  // queued, to be tried again at a later signal.
  virtual int32_t Run() = 0;

 protected:
  GXThreadItem() = default;
  ~GXThreadItem() = default;
  GXThreadItem(const GXThreadItem&) = default;
  GXThreadItem& operator=(const GXThreadItem&) = default;
};

class GXThreadQueue;
struct GXThreadEntry;    // one queued item (internal)
struct GXThreadSignal;   // the queue's semaphore (internal)

// One worker thread of a queue; used only by the queue.
class GXAPI GXThreadQueueItem {
 public:
  explicit GXThreadQueueItem(GXThreadQueue* queue) : queue_(queue) {}
  ~GXThreadQueueItem();
  GXThreadQueueItem(const GXThreadQueueItem&) = delete;
  GXThreadQueueItem& operator=(const GXThreadQueueItem&) = delete;

  // Running: the thread has not marked itself done, or was never started.
  int32_t IsRunning() const { return threadId_.load() != 0 || !started_; }
  // Starts the thread under the given id; 0 when no thread could be made.
  int32_t CreateThread(uint32_t threadId);
  // Marks the worker not running (its thread is about to end).
  void SetFinished() { threadId_.store(0); }
  // Waits until the thread has ended. The time-out is not used: a queue
  // never frees a worker whose thread still runs.
  void Wait(uint32_t timeoutMs);
  // The thread's body.
  void gxThreadProc();

 private:
  std::atomic<uint32_t> threadId_{0};  // 0: not running
  std::thread* thread_ = nullptr;      // the thread handle, kept until joined
  GXThreadQueue* queue_;
  int32_t started_ = 0;
};

class GXAPI GXThreadQueue : public GXClassTimerProc {
 public:
  // persistent: one worker keeps waiting while the queue is empty;
  // startNow (with persistent): make that worker at once; mostWorkers: the
  // most workers that run items at the same time (at least 1).
  GXThreadQueue(int32_t persistent = 0, int32_t startNow = 0, int32_t mostWorkers = 1);
  GXThreadQueue(const GXThreadQueue&) = delete;
  GXThreadQueue& operator=(const GXThreadQueue&) = delete;

  // Polls with null and stops the poll timer once nothing is pending.
  void TimerProc(uint32_t id, uint32_t time) override;
  // Hooks every worker thread runs at its start and its end; this class's
  // do nothing and return 0. Workers call a derived queue's hooks only while
  // the derived object exists: a derived queue that overrides them must not
  // ask for a worker at construction (that worker starts while the derived
  // part is still being built), and workers that end inside this class's
  // destructor call this class's hooks.
  virtual int32_t gxThreadInit();
  virtual int32_t gxThreadExit();
  // Runs every item still queued, delivers the calling thread's done
  // notices and ends every worker before it returns. An item still not
  // finished after one more run, and finished items queued by other
  // threads, are released without a done notice.
  virtual ~GXThreadQueue();

  // Queues an item; always 0. Nothing is queued while the queue is being
  // destroyed (from a done notice of its destructor).
  int32_t gxThreadAddItem(GXThreadItem* item);
  // Delivers the calling thread's done notices; then for an item 1 while it
  // is still queued (including finished items whose done notice belongs to
  // another thread), else 0; for null 1 while anything is pending (always
  // for a persistent queue).
  int32_t gxThreadPollStatus(GXThreadItem* item);
  // Starts polling from the calling thread's message loop: 1 when started,
  // 0 when the poll timer already runs.
  int32_t gxThreadStartPollTimer(uint32_t periodMs);

 private:
  friend class GXThreadQueueItem;

  void _CreateSema();
  void _CleanItems();
  void _CreateThread();
  void _WaitForFinish();
  // One pass of a worker: waits for a signal, then runs the items no worker
  // has taken, in order, until one finishes. False when the worker is to end.
  bool _RunOne(GXThreadQueueItem* worker);
  // Drops the list's reference; the last one releases the item.
  static void _FreeEntry(GXThreadEntry* entry);

  GXPtrArray<GXThreadQueueItem> workers_;  // no lock of its own: under lock_
  GXThreadSignal* sema_ = nullptr;
  GXPtrArray<GXThreadEntry> items_{true};
  GXCriticalSection lock_;
  std::atomic<int32_t> pending_{0};
  int32_t persistent_ = 0;
  int32_t mostWorkers_ = 1;
  GXTimer pollTimer_;
  int32_t closing_ = 0;  // set by the destructor, under lock_
};

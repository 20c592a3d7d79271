// Critical sections and the worker-thread queue.
//
// Locks: the queue's lock, then the item list's own lock (taken inside every
// list operation). Items run outside the queue's lock; their AddRef, Release
// and Done run under it, on the thread that queued them. The pending count
// (items queued and not finished, plus 1 for a persistent queue) is changed
// only under the queue's lock.
//
// Worker ends: a worker decides to end under the queue's lock, in the same
// step in which it finds the pending count at 0, and marks itself not
// running there; the next gxThreadAddItem then starts a new worker. Threads
// of workers that have ended are joined before their records are freed, and
// the destructor joins every worker it still holds, so no worker thread ever
// outlives the queue.
#include "gxmemman/thread.h"

#include <pthread.h>

#include <condition_variable>
#include <new>
#include <vector>

// A queued item.
struct GXThreadEntry {
  std::atomic<int32_t> refs{1};  // 1 while only the list holds the entry
  uint32_t threadId = 0;         // the thread that queued the item
  int32_t finished = 0;
  GXThreadItem* item = nullptr;
  int32_t taken = 0;    // a worker is running the item now
  int32_t dropped = 0;  // still not finished at the queue's end: no done notice
};

// The queue's semaphore: one signal per queued item. Closing it wakes every
// waiting worker for good, so that the queue's end never depends on how many
// signals are left.
struct GXThreadSignal {
  std::mutex mutex;
  std::condition_variable cv;
  int32_t count = 0;  // at most 0x7FFFFFFF
  bool closed = false;

  void Release() {
    std::lock_guard<std::mutex> lock(mutex);
    if (count < 0x7FFFFFFF) ++count;
    cv.notify_one();
  }
  void Acquire() {
    std::unique_lock<std::mutex> lock(mutex);
    cv.wait(lock, [this] { return count > 0 || closed; });
    if (count > 0) --count;
  }
  void Close() {
    std::lock_guard<std::mutex> lock(mutex);
    closed = true;
    cv.notify_all();
  }
};

namespace {

// Thread ids in the queue's records come from this counter, never 0.
std::atomic<uint32_t> g_lastThreadId{0};
thread_local uint32_t t_threadId = 0;

uint32_t NewThreadId() {
  uint32_t id;
  do {
    id = g_lastThreadId.fetch_add(1) + 1;
  } while (id == 0);
  return id;
}

uint32_t CurrentThreadId() {
  if (!t_threadId) t_threadId = NewThreadId();
  return t_threadId;
}

class Locked {
 public:
  explicit Locked(IGXCriticalSection& cs) : cs_(cs) { cs_.Enter(); }
  ~Locked() { cs_.Leave(); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;

 private:
  IGXCriticalSection& cs_;
};

}  // namespace

// ---------------------------------------------------------------------------
// Critical section

GXCriticalSection::GXCriticalSection() = default;
GXCriticalSection::~GXCriticalSection() = default;
void GXCriticalSection::Enter() { mutex_.lock(); }
void GXCriticalSection::Leave() { mutex_.unlock(); }

// ---------------------------------------------------------------------------
// Worker

GXThreadQueueItem::~GXThreadQueueItem() { Wait(0xFFFFFFFFu); }

int32_t GXThreadQueueItem::CreateThread(uint32_t threadId) {
  threadId_.store(threadId);
  try {
    thread_ = new std::thread([this, threadId] {
      // Named for debuggers and thread listings.
      pthread_setname_np(pthread_self(), "gxworker");
      t_threadId = threadId;
      gxThreadProc();
    });
  } catch (...) {
    threadId_.store(0);
    thread_ = nullptr;
    return 0;
  }
  started_ = 1;
  return 1;
}

void GXThreadQueueItem::Wait(uint32_t /*timeoutMs*/) {
  if (!thread_) return;
  try {
    if (thread_->joinable()) thread_->join();
  } catch (...) {
    // A worker cannot wait for itself; its thread is left to end alone.
    thread_->detach();
  }
  delete thread_;
  thread_ = nullptr;
}

void GXThreadQueueItem::gxThreadProc() {
  // Threads here need no per-thread COM set-up.
  GXThreadQueue* queue = queue_;
  queue->gxThreadInit();
  while (queue->_RunOne(this)) {
  }
  queue->gxThreadExit();
  SetFinished();
}

// ---------------------------------------------------------------------------
// Queue

GXThreadQueue::GXThreadQueue(int32_t persistent, int32_t startNow, int32_t mostWorkers)
    : persistent_(persistent ? 1 : 0), mostWorkers_(mostWorkers > 1 ? mostWorkers : 1) {
  pending_.store(persistent_);
  if (persistent_ && startNow) {
    _CreateSema();
    _CreateThread();
  }
}

GXThreadQueue::~GXThreadQueue() {
  _WaitForFinish();
  _CleanItems();
  {
    Locked lock(lock_);
    // What is left: items whose done notice belongs to another thread, and
    // items that were still not finished at the end. They get no notice;
    // the list's reference is dropped.
    while (items_.count() > 0) {
      GXThreadEntry* entry = items_.at(0);
      items_.removeAt(0);
      _FreeEntry(entry);
    }
  }
  delete sema_;
  sema_ = nullptr;
  pollTimer_.Kill();
  items_.destroy();
  workers_.destroy();
}

int32_t GXThreadQueue::gxThreadInit() { return 0; }
int32_t GXThreadQueue::gxThreadExit() { return 0; }

void GXThreadQueue::_CreateSema() {
  Locked lock(lock_);
  if (!sema_) sema_ = new (std::nothrow) GXThreadSignal;
}

void GXThreadQueue::_FreeEntry(GXThreadEntry* entry) {
  if (entry->refs.fetch_sub(1) == 1) {
    entry->item->Release();
    delete entry;
  }
}

void GXThreadQueue::_CleanItems() {
  const uint32_t me = CurrentThreadId();
  Locked lock(lock_);
  // One notice at a time, searching again from the start: a Done may queue
  // or poll on this queue itself.
  for (;;) {
    GXThreadEntry* entry = nullptr;
    const int32_t n = items_.count();
    for (int32_t i = 0; i < n; ++i) {
      GXThreadEntry* e = items_.at(i);
      if (e->finished && e->threadId == me) {
        items_.removeAt(i);
        entry = e;
        break;
      }
    }
    if (!entry) break;
    entry->item->Done();
    _FreeEntry(entry);
  }
}

void GXThreadQueue::_CreateThread() {
  std::vector<GXThreadQueueItem*> ended;
  {
    Locked lock(lock_);
    if (closing_) return;
    for (int32_t i = workers_.count() - 1; i >= 0; --i) {
      GXThreadQueueItem* w = workers_.at(i);
      if (!w->IsRunning()) {
        workers_.removeAt(i);
        ended.push_back(w);
      }
    }
    const int32_t workers = workers_.count();
    if (workers < pending_.load() && workers < mostWorkers_) {
      auto* w = new (std::nothrow) GXThreadQueueItem(this);
      if (w) {
        if (workers_.add(w) < 0) {
          delete w;
        } else if (!w->CreateThread(NewThreadId())) {
          // No thread: the items wait for the next gxThreadAddItem.
          workers_.remove(w);
          delete w;
        }
      }
    }
  }
  // Ended workers may still be leaving their thread (gxThreadExit); wait
  // for them outside the lock, which their hooks may take.
  for (GXThreadQueueItem* w : ended) delete w;
}

void GXThreadQueue::_WaitForFinish() {
  std::vector<GXThreadQueueItem*> workers;
  {
    Locked lock(lock_);
    if (closing_) return;
    closing_ = 1;
    // The persistent queue's own count goes once, however many workers
    // there are; closing the semaphore wakes every waiting worker, and each
    // runs what is left until no item remains for it.
    if (persistent_) pending_.fetch_sub(1);
    if (sema_) sema_->Close();
    for (int32_t i = 0; i < workers_.count(); ++i) workers.push_back(workers_.at(i));
    workers_.removeAll();
  }
  for (GXThreadQueueItem* w : workers) {
    w->Wait(0xFFFFFFFFu);
    delete w;
  }
}

bool GXThreadQueue::_RunOne(GXThreadQueueItem* worker) {
  sema_->Acquire();
  // One signal finishes at most one item. An item whose Run returns 0 stays
  // queued and the pass goes on to the next one, so that such an item is
  // retried at each signal without holding up the items queued after it.
  std::vector<GXThreadEntry*> tried;
  bool found = false;
  lock_.Enter();
  for (;;) {
    GXThreadEntry* entry = nullptr;
    const int32_t n = items_.count();
    for (int32_t i = 0; i < n && !entry; ++i) {
      GXThreadEntry* e = items_.at(i);
      if (e->finished || e->taken || e->dropped) continue;
      bool seen = false;
      for (GXThreadEntry* t : tried) seen = seen || t == e;
      if (!seen) entry = e;
    }
    if (!entry) break;
    found = true;
    entry->taken = 1;
    entry->refs.fetch_add(1);
    lock_.Leave();
    const int32_t result = entry->item->Run();
    lock_.Enter();
    entry->taken = 0;
    entry->refs.fetch_sub(1);  // the list still holds its own reference
    if (result) {
      entry->finished = 1;
      pending_.fetch_sub(1);
      break;
    }
    if (closing_) {
      // Tried once more at the end and still not finished: given up, so
      // that the end does not wait for it for ever.
      entry->dropped = 1;
      pending_.fetch_sub(1);
    } else {
      tried.push_back(entry);
    }
  }
  // A closing queue's worker ends once no item is left for it.
  const bool end = pending_.load() == 0 || (closing_ && !found);
  if (end) worker->SetFinished();
  lock_.Leave();
  return !end;
}

int32_t GXThreadQueue::gxThreadAddItem(GXThreadItem* item) {
  if (!item) return 0;
  _CreateSema();
  _CleanItems();
  {
    Locked lock(lock_);
    // A queue being destroyed takes no more work (a done notice that queues
    // again): no worker would run it.
    if (closing_ || !sema_) return 0;
    auto* entry = new (std::nothrow) GXThreadEntry;
    if (!entry) return 0;
    entry->threadId = CurrentThreadId();
    entry->item = item;
    item->AddRef();
    if (items_.add(entry) < 0) {
      item->Release();
      delete entry;
      return 0;
    }
    pending_.fetch_add(1);
  }
  sema_->Release();
  _CreateThread();
  return 0;
}

int32_t GXThreadQueue::gxThreadPollStatus(GXThreadItem* item) {
  _CleanItems();
  Locked lock(lock_);
  if (!item) return pending_.load() != 0 ? 1 : 0;
  const int32_t n = items_.count();
  for (int32_t i = 0; i < n; ++i)
    if (items_.at(i)->item == item) return 1;
  return 0;
}

int32_t GXThreadQueue::gxThreadStartPollTimer(uint32_t periodMs) { return pollTimer_.Set(periodMs, this); }

void GXThreadQueue::TimerProc(uint32_t /*id*/, uint32_t /*time*/) {
  if (gxThreadPollStatus(nullptr) == 0) pollTimer_.Kill();
}

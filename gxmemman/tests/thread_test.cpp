// Worker-thread queue, object timers and critical sections.
#include "gxmemman/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kvos/clock.h"
#include "kvos/msgqueue.h"

namespace {

using namespace std::chrono_literals;

// Every wait of these tests is bounded.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 5000ms) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// Ends the test process when a call that blocks (a queue's destructor)
// does not return in time, so that a fault shows as a failure, not a hang.
class Watchdog {
 public:
  explicit Watchdog(const char* what, std::chrono::milliseconds limit = 10000ms)
      : thread_([this, what, limit] {
          std::unique_lock<std::mutex> lock(mutex_);
          if (!cv_.wait_for(lock, limit, [this] { return done_; })) {
            std::fprintf(stderr, "watchdog: %s did not return in time\n", what);
            std::fflush(stderr);
            std::_Exit(3);
          }
        }) {}
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool done_ = false;
  std::thread thread_;
};

// A door items wait at (for at most a few seconds).
class Gate {
 public:
  void Open() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    cv_.notify_all();
  }
  bool Pass() {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, 5s, [this] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool open_ = false;
};

// The order in which items ran, and how many ran at once.
struct RunLog {
  std::mutex mutex;
  std::vector<int> order;
  std::atomic<int> running{0};
  std::atomic<int> mostRunning{0};
};

class TestItem : public GXThreadItem {
 public:
  explicit TestItem(int tag = 0, RunLog* log = nullptr, Gate* gate = nullptr) : tag_(tag), log_(log), gate_(gate) {}

  // Run answers "not finished" this many times first (-1: always).
  int unfinishedRuns = 0;
  std::chrono::milliseconds workTime{0};

  std::atomic<int> refs{0};
  std::atomic<int> runs{0};
  std::atomic<int> dones{0};
  std::atomic<std::thread::id> runThread{};
  std::atomic<std::thread::id> doneThread{};

  uint32_t AddRef() override { return uint32_t(++refs); }
  uint32_t Release() override { return uint32_t(--refs); }
  int32_t Done() override {
    doneThread = std::this_thread::get_id();
    ++dones;
    return 0;
  }
  int32_t Run() override {
    runThread = std::this_thread::get_id();
    const int run = ++runs;
    if (log_) {
      const int now = ++log_->running;
      int most = log_->mostRunning.load();
      while (now > most && !log_->mostRunning.compare_exchange_weak(most, now)) {
      }
    }
    if (gate_) {
      EXPECT_TRUE(gate_->Pass());
    }
    if (workTime.count()) std::this_thread::sleep_for(workTime);
    if (log_) {
      --log_->running;
      std::lock_guard<std::mutex> lock(log_->mutex);
      log_->order.push_back(tag_);
    }
    return unfinishedRuns < 0 || run <= unfinishedRuns ? 0 : 1;
  }

 private:
  int tag_;
  RunLog* log_;
  Gate* gate_;
};

// A queue that counts its workers' starts and ends. Only for queues whose
// workers start after construction.
class HookQueue : public GXThreadQueue {
 public:
  using GXThreadQueue::GXThreadQueue;
  std::atomic<int> inits{0};
  std::atomic<int> exits{0};
  int32_t gxThreadInit() override {
    ++inits;
    return 0;
  }
  int32_t gxThreadExit() override {
    ++exits;
    return 0;
  }
};

// Worker threads of this process (queues name them "gxworker").
int WorkerCount() {
  int n = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    if (std::getline(comm, name) && name == "gxworker") ++n;
  }
  return n;
}

void DestroyQueue(GXThreadQueue* queue) {
  Watchdog dog("the queue's destructor");
  delete queue;
}

TEST(ThreadQueue, PersistentQueueRunsItemsInOrderOnItsWorkerAndFinishesThemBeforeItEnds) {
  auto* queue = new GXThreadQueue(1, 1, 1);
  EXPECT_TRUE(WaitFor([] { return WorkerCount() == 1; })) << "one worker before anything is queued";

  RunLog log;
  TestItem items[3] = {TestItem(1, &log), TestItem(2, &log), TestItem(3, &log)};
  for (TestItem& item : items) {
    item.workTime = 5ms;
    EXPECT_EQ(queue->gxThreadAddItem(&item), 0);
    EXPECT_EQ(item.refs.load(), 1);
  }
  EXPECT_EQ(WorkerCount(), 1);

  DestroyQueue(queue);  // waits for the three items
  EXPECT_EQ(log.order, (std::vector<int>{1, 2, 3}));
  for (TestItem& item : items) {
    EXPECT_EQ(item.runs.load(), 1);
    EXPECT_EQ(item.runThread.load(), items[0].runThread.load());
    EXPECT_NE(item.runThread.load(), std::this_thread::get_id());
    EXPECT_EQ(item.dones.load(), 1);
    EXPECT_EQ(item.doneThread.load(), std::this_thread::get_id());
    EXPECT_EQ(item.refs.load(), 0);
  }
  EXPECT_TRUE(WaitFor([] { return WorkerCount() == 0; }));
}

TEST(ThreadQueue, WorkerStartsAtTheFirstItemAndEndsWhenTheQueueDrains) {
  auto* queue = new HookQueue(0, 0, 1);
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(queue->inits.load(), 0);

  TestItem a, b;
  queue->gxThreadAddItem(&a);
  EXPECT_TRUE(WaitFor([&] { return queue->exits.load() == 1; }));
  EXPECT_EQ(queue->inits.load(), 1);
  EXPECT_EQ(a.runs.load(), 1);

  queue->gxThreadAddItem(&b);  // also delivers a's notice
  EXPECT_EQ(a.dones.load(), 1);
  EXPECT_TRUE(WaitFor([&] { return queue->exits.load() == 2; }));
  EXPECT_EQ(queue->inits.load(), 2);  // a new worker
  EXPECT_EQ(b.runs.load(), 1);
  EXPECT_EQ(b.dones.load(), 0);  // not yet asked for

  DestroyQueue(queue);
  EXPECT_EQ(b.dones.load(), 1);
  EXPECT_EQ(b.doneThread.load(), std::this_thread::get_id());
  EXPECT_EQ(a.refs.load() + b.refs.load(), 0);
}

TEST(ThreadQueue, PollDeliversDoneNoticesOnlyOnTheThreadThatQueued) {
  auto* queue = new HookQueue(0, 0, 1);
  Gate gate;
  TestItem mine(1, nullptr, &gate);
  EXPECT_EQ(queue->gxThreadAddItem(nullptr), 0);
  EXPECT_EQ(queue->gxThreadPollStatus(nullptr), 0);

  queue->gxThreadAddItem(&mine);
  EXPECT_EQ(queue->gxThreadPollStatus(&mine), 1);
  EXPECT_EQ(queue->gxThreadPollStatus(nullptr), 1);
  gate.Open();
  EXPECT_TRUE(WaitFor([&] { return queue->exits.load() == 1; }));
  EXPECT_EQ(mine.dones.load(), 0);
  EXPECT_EQ(queue->gxThreadPollStatus(&mine), 0);
  EXPECT_EQ(mine.dones.load(), 1);
  EXPECT_EQ(mine.doneThread.load(), std::this_thread::get_id());
  EXPECT_EQ(mine.refs.load(), 0);

  // An item queued by another thread stays in the list, finished, until
  // that thread polls.
  TestItem theirs;
  Gate queued, polled;
  std::atomic<int> theirPoll{-1};
  std::thread other([&] {
    queue->gxThreadAddItem(&theirs);
    queued.Open();
    if (polled.Pass()) theirPoll = queue->gxThreadPollStatus(&theirs);
  });
  ASSERT_TRUE(queued.Pass());
  EXPECT_TRUE(WaitFor([&] { return queue->exits.load() == 2; }));
  EXPECT_EQ(queue->gxThreadPollStatus(&theirs), 1);
  EXPECT_EQ(queue->gxThreadPollStatus(nullptr), 0);
  EXPECT_EQ(theirs.dones.load(), 0);
  polled.Open();
  other.join();
  EXPECT_EQ(theirPoll.load(), 0);
  EXPECT_EQ(theirs.dones.load(), 1);
  EXPECT_NE(theirs.doneThread.load(), std::this_thread::get_id());
  EXPECT_NE(theirs.doneThread.load(), theirs.runThread.load());

  DestroyQueue(queue);
  EXPECT_EQ(theirs.refs.load(), 0);
}

TEST(ThreadQueue, PersistentQueueIsPendingForAsLongAsItExists) {
  GXThreadQueue* queue = new GXThreadQueue(1, 0, 1);
  EXPECT_EQ(queue->gxThreadPollStatus(nullptr), 1);
  TestItem item;
  queue->gxThreadAddItem(&item);
  EXPECT_TRUE(WaitFor([&] { return queue->gxThreadPollStatus(&item) == 0; }));
  EXPECT_EQ(item.dones.load(), 1);
  EXPECT_EQ(queue->gxThreadPollStatus(nullptr), 1);
  DestroyQueue(queue);
  EXPECT_EQ(item.refs.load(), 0);
}

TEST(ThreadQueue, UnfinishedItemIsRetriedWithoutHoldingUpLaterItemsAndGivenUpAtTheEnd) {
  auto* queue = new GXThreadQueue(0, 0, 1);
  TestItem stuck(1), later(2), retried(3);
  stuck.unfinishedRuns = -1;
  retried.unfinishedRuns = 1;

  queue->gxThreadAddItem(&stuck);
  EXPECT_TRUE(WaitFor([&] { return stuck.runs.load() == 1; }));
  queue->gxThreadAddItem(&later);  // its signal retries the stuck item, then runs it
  EXPECT_TRUE(WaitFor([&] { return queue->gxThreadPollStatus(&later) == 0; }));
  EXPECT_EQ(stuck.runs.load(), 2);
  EXPECT_EQ(later.dones.load(), 1);
  EXPECT_EQ(queue->gxThreadPollStatus(&stuck), 1);
  EXPECT_EQ(queue->gxThreadPollStatus(nullptr), 1);

  queue->gxThreadAddItem(&retried);  // not finished at its first run
  EXPECT_TRUE(WaitFor([&] { return stuck.runs.load() == 3 && retried.runs.load() == 1; }));
  EXPECT_EQ(queue->gxThreadPollStatus(&retried), 1);

  DestroyQueue(queue);  // one more try for each, then the stuck one is given up
  EXPECT_EQ(retried.runs.load(), 2);
  EXPECT_EQ(retried.dones.load(), 1);
  EXPECT_EQ(stuck.runs.load(), 4);
  EXPECT_EQ(stuck.dones.load(), 0);
  EXPECT_EQ(stuck.refs.load() + later.refs.load() + retried.refs.load(), 0);
}

TEST(ThreadQueue, SeveralWorkersRunEachItemOnceAndAllEndWithTheQueue) {
  struct Case {
    int persistent, startNow;
  };
  for (const Case c : {Case{0, 0}, Case{1, 1}}) {
    SCOPED_TRACE(c.persistent);
    auto* queue = new GXThreadQueue(c.persistent, c.startNow, 3);
    RunLog log;
    Gate gate;
    std::deque<TestItem> items;
    for (int i = 0; i < 7; ++i) items.emplace_back(i, &log, &gate);
    for (TestItem& item : items) queue->gxThreadAddItem(&item);
    EXPECT_TRUE(WaitFor([&] { return log.running.load() == 3; }));
    EXPECT_EQ(WorkerCount(), 3);
    gate.Open();
    DestroyQueue(queue);
    EXPECT_EQ(log.mostRunning.load(), 3);  // no more than the most workers
    EXPECT_EQ(log.order.size(), items.size());
    for (TestItem& item : items) {
      EXPECT_EQ(item.runs.load(), 1);
      EXPECT_EQ(item.dones.load(), 1);
      EXPECT_EQ(item.doneThread.load(), std::this_thread::get_id());
      EXPECT_EQ(item.refs.load(), 0);
    }
    EXPECT_TRUE(WaitFor([] { return WorkerCount() == 0; }));
  }
}

TEST(ThreadQueue, DoneNoticeMayQueueAgainOnTheSameQueue) {
  auto* queue = new GXThreadQueue(0, 0, 1);
  TestItem second(2);
  class Chaining : public TestItem {
   public:
    Chaining(GXThreadQueue* q, TestItem* next) : q_(q), next_(next) {}
    int32_t Done() override {
      TestItem::Done();
      q_->gxThreadAddItem(next_);
      return 0;
    }

   private:
    GXThreadQueue* q_;
    TestItem* next_;
  } first(queue, &second);
  queue->gxThreadAddItem(&first);
  EXPECT_TRUE(WaitFor([&] { return queue->gxThreadPollStatus(&first) == 0; }));
  EXPECT_TRUE(WaitFor([&] { return queue->gxThreadPollStatus(&second) == 0; }));
  EXPECT_EQ(first.dones.load(), 1);
  EXPECT_EQ(second.dones.load(), 1);
  DestroyQueue(queue);
}

// Timers on the virtual clock, delivered by this thread's pump.
class TimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kvos::ResetQueue();
    kvos::UseVirtualClock(1000);
  }
  void TearDown() override {
    kvos::ResetQueue();
    kvos::UseRealClock();
  }
};

struct Ticks : GXClassTimerProc {
  std::vector<std::pair<uint32_t, uint32_t>> seen;  // (id, time)
  void TimerProc(uint32_t id, uint32_t time) override { seen.push_back({id, time}); }
};

TEST_F(TimerTest, SetTickKill) {
  Ticks a, b;
  GXTimer ta, tb;
  EXPECT_EQ(ta.Kill(), 0);
  EXPECT_EQ(ta.isSet(), 0);
  EXPECT_EQ(ta.Set(100, &a), 1);
  EXPECT_EQ(ta.Set(100, &a), 0);
  EXPECT_EQ(tb.Set(150, &b), 1);
  EXPECT_NE(ta.getID(), 0u);
  EXPECT_NE(ta.getID(), tb.getID());

  kvos::AdvanceClock(300);
  using Seen = std::vector<std::pair<uint32_t, uint32_t>>;
  EXPECT_EQ(a.seen, (Seen{{ta.getID(), 1100}, {ta.getID(), 1200}, {ta.getID(), 1300}}));
  EXPECT_EQ(b.seen, (Seen{{tb.getID(), 1150}, {tb.getID(), 1300}}));

  EXPECT_EQ(ta.Kill(), 1);
  EXPECT_EQ(ta.isSet(), 0);
  EXPECT_EQ(ta.Kill(), 0);
  kvos::AdvanceClock(300);
  EXPECT_EQ(a.seen.size(), 3u);
  EXPECT_EQ(b.seen.size(), 4u);
  {
    GXTimer scoped;
    scoped.Set(10, &a);
    EXPECT_EQ(kvos::TimerCount(), 2u);
  }
  EXPECT_EQ(kvos::TimerCount(), 1u);  // the destructor killed it
}

// A timer the system refuses (the thread's queue is full) is not set: Set
// still answers 1, and the timer reads as not set (id 0, nothing to kill);
// once there is room again it sets.
TEST_F(TimerTest, RefusedTimerIsNotSet) {
  struct NoTicks : GXClassTimerProc {
    void TimerProc(uint32_t, uint32_t) override {}
  } target;
  std::vector<uint32_t> filler;
  while (kvos::TimerCount() < kvos::kMaxTimersPerQueue) {
    const uint32_t id = kvos::SetTimer(1000000, [](uint32_t, uint32_t, void*) {}, nullptr);
    ASSERT_NE(id, 0u);
    filler.push_back(id);
  }
  GXTimer t;
  EXPECT_EQ(t.Set(100, &target), 1);
  EXPECT_EQ(t.isSet(), 0);
  EXPECT_EQ(t.getID(), 0u);
  EXPECT_EQ(t.Kill(), 0);
  kvos::KillTimer(filler.back());
  filler.pop_back();
  EXPECT_EQ(t.Set(100, &target), 1);
  EXPECT_EQ(t.isSet(), 1);
  t.Kill();
  for (uint32_t id : filler) kvos::KillTimer(id);
}

TEST_F(TimerTest, PollTimerDeliversNoticesAndStopsWhenNothingIsPending) {
  auto* queue = new HookQueue(0, 0, 1);
  EXPECT_EQ(queue->gxThreadStartPollTimer(100), 1);
  EXPECT_EQ(queue->gxThreadStartPollTimer(100), 0);

  Gate gate;
  TestItem item(1, nullptr, &gate);
  queue->gxThreadAddItem(&item);
  kvos::AdvanceClock(250);  // two ticks while the item runs
  EXPECT_EQ(kvos::TimerCount(), 1u);
  gate.Open();
  EXPECT_TRUE(WaitFor([&] { return queue->exits.load() == 1; }));
  EXPECT_EQ(item.dones.load(), 0);

  // The pump waits for the next tick, which delivers the notice here.
  kvos::Msg msg;
  ASSERT_EQ(kvos::GetMessage(&msg, false), kvos::WaitResult::Message);
  kvos::DispatchMessage(msg);
  EXPECT_EQ(item.dones.load(), 1);
  EXPECT_EQ(item.doneThread.load(), std::this_thread::get_id());
  EXPECT_EQ(kvos::TimerCount(), 0u);  // stopped itself
  EXPECT_EQ(queue->gxThreadStartPollTimer(100), 1);
  DestroyQueue(queue);
  EXPECT_EQ(kvos::TimerCount(), 0u);
}

TEST_F(TimerTest, PersistentQueuePollsUntilDestroyed) {
  auto* queue = new GXThreadQueue(1, 1, 1);
  TestItem item;
  queue->gxThreadAddItem(&item);
  EXPECT_EQ(queue->gxThreadStartPollTimer(50), 1);
  EXPECT_TRUE(WaitFor([&] {
    kvos::AdvanceClock(50);
    return item.dones.load() == 1;
  }));
  kvos::AdvanceClock(1000);
  EXPECT_EQ(kvos::TimerCount(), 1u);
  DestroyQueue(queue);
  EXPECT_EQ(kvos::TimerCount(), 0u);
  EXPECT_EQ(item.refs.load(), 0);
}

// Exclusion shown without timing: two threads each add to a plain counter
// many times inside the section, nested twice, with a yield between reading
// and writing it; a section that let both in would lose additions.
// The owner's nested entries are counted: the other thread gets in only
// after as many leaves as enters.
TEST(CriticalSection, RecursiveForItsOwnerAndExclusiveForOthers) {
  GXCriticalSection cs;
  IGXCriticalSection& lock = cs;
  int64_t counter = 0;
  constexpr int kRounds = 5000;
  auto add = [&] {
    for (int i = 0; i < kRounds; ++i) {
      lock.Enter();
      lock.Enter();
      const int64_t v = counter;
      std::this_thread::yield();
      counter = v + 1;
      lock.Leave();
      lock.Leave();
    }
  };
  std::thread a(add), b(add);
  a.join();
  b.join();
  EXPECT_EQ(counter, 2 * kRounds);

  // Held twice by this thread, once left: another thread's entry waits until
  // the second leave, which the thread sees through the order of events.
  std::vector<int> events;
  std::mutex eventsGuard;
  auto note = [&](int e) {
    std::lock_guard<std::mutex> g(eventsGuard);
    events.push_back(e);
  };
  lock.Enter();
  lock.Enter();
  std::atomic<bool> started{false};
  std::thread other([&] {
    started = true;
    lock.Enter();
    note(2);
    lock.Leave();
  });
  while (!started) std::this_thread::yield();
  lock.Leave();
  note(1);
  lock.Leave();
  other.join();
  EXPECT_EQ(events, (std::vector<int>{1, 2}));
}

}  // namespace

// Message queues, timers on the virtual clock, sends between threads, trace.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kvos/clock.h"
#include "kvos/msgqueue.h"
#include "kvos/trace.h"

namespace {

struct Fired {
  std::vector<std::pair<uint32_t, uint32_t>> events;  // (id, time)
};

void Record(uint32_t id, uint32_t time, void* user) { static_cast<Fired*>(user)->events.push_back({id, time}); }

class QueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kvos::ResetQueue();
    kvos::UseVirtualClock(1000);
  }
  void TearDown() override {
    kvos::SetDispatcher(nullptr);
    kvos::ResetQueue();
    kvos::UseRealClock();
  }
};

TEST_F(QueueTest, AdvanceFiresTimersInTimeOrder) {
  Fired f;
  uint32_t a = kvos::SetTimer(300, Record, &f);
  uint32_t b = kvos::SetTimer(200, Record, &f);
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  ASSERT_NE(a, b);
  kvos::AdvanceClock(650);  // at 1600 both are due: the older timer first
  std::vector<std::pair<uint32_t, uint32_t>> want = {{b, 1200}, {a, 1300}, {b, 1400}, {a, 1600}, {b, 1600}};
  EXPECT_EQ(f.events, want);
  EXPECT_EQ(kvos::TickCount(), 1650u);
  EXPECT_EQ(kvos::KillTimer(a), 1);
  EXPECT_EQ(kvos::KillTimer(a), 0);
  f.events.clear();
  kvos::AdvanceClock(300);
  want = {{b, 1800}};
  EXPECT_EQ(f.events, want);
}

TEST_F(QueueTest, TimersWorkAcrossTheTickWrap) {
  kvos::UseVirtualClock(0xFFFFFF00u);
  Fired f;
  uint32_t id = kvos::SetTimer(0x80, Record, &f);
  kvos::AdvanceClock(0x200);
  ASSERT_EQ(f.events.size(), 4u);
  EXPECT_EQ(f.events[0], std::make_pair(id, 0xFFFFFF80u));
  EXPECT_EQ(f.events[1].second, 0u);
  EXPECT_EQ(f.events[3].second, 0x100u);
}

TEST_F(QueueTest, RetrievalOrderPostedBeforeTimersAndWaitJumpsToNextTimer) {
  Fired f;
  kvos::SetTimer(500, Record, &f);
  ASSERT_TRUE(kvos::SetWindowTimer(7, 100, 250));
  kvos::Msg posted;
  posted.hwnd = 7;
  posted.message = 0x400;
  posted.wParam = 1;
  ASSERT_TRUE(kvos::PostToQueue(kvos::CurrentQueueId(), posted));

  kvos::Msg m;
  ASSERT_EQ(kvos::GetMessage(&m, false), kvos::WaitResult::Message);
  EXPECT_EQ(m.message, 0x400u);
  EXPECT_EQ(kvos::TickCount(), 1000u);  // nothing waited for

  // Idle work is offered before the clock moves.
  EXPECT_EQ(kvos::GetMessage(&m, true), kvos::WaitResult::Idle);

  ASSERT_EQ(kvos::GetMessage(&m, false), kvos::WaitResult::Message);
  EXPECT_EQ(m.hwnd, 7u);
  EXPECT_EQ(m.message, kvos::kMsgTimer);
  EXPECT_EQ(m.wParam, 100u);
  EXPECT_EQ(kvos::TickCount(), 1250u);

  ASSERT_EQ(kvos::GetMessage(&m, false), kvos::WaitResult::Message);
  EXPECT_EQ(m.hwnd, 0u);
  EXPECT_EQ(kvos::TickCount(), 1500u);
  kvos::DispatchMessage(m);
  ASSERT_EQ(f.events.size(), 1u);
  EXPECT_EQ(f.events[0].second, 1500u);

  // Equal due times keep the order the timers were made in.
  ASSERT_EQ(kvos::GetMessage(&m, false), kvos::WaitResult::Message);
  EXPECT_EQ(m.hwnd, 7u);
  EXPECT_EQ(kvos::TickCount(), 1500u);
}

TEST_F(QueueTest, PeekWithoutRemoveKeepsTheMessage) {
  kvos::Msg p;
  p.message = 0x401;
  kvos::PostToQueue(kvos::CurrentQueueId(), p);
  kvos::Msg m;
  ASSERT_TRUE(kvos::PeekMessage(&m, false));
  ASSERT_TRUE(kvos::PeekMessage(&m, true));
  EXPECT_EQ(m.message, 0x401u);
  EXPECT_FALSE(kvos::PeekMessage(&m, true));
}

TEST_F(QueueTest, EmptyQueueWithoutTimersStallsAndQuitEndsTheLoop) {
  kvos::Msg m;
  EXPECT_EQ(kvos::GetMessage(&m, false), kvos::WaitResult::Stalled);
  kvos::PostQuit(5);
  ASSERT_EQ(kvos::GetMessage(&m, false), kvos::WaitResult::Quit);
  EXPECT_EQ(m.wParam, 5u);
  // Killing every window timer of a window leaves nothing to wait for.
  kvos::SetWindowTimer(9, 1, 10);
  kvos::SetWindowTimer(9, 2, 10);
  EXPECT_EQ(kvos::TimerCount(), 2u);
  kvos::KillWindowTimers(9);
  EXPECT_EQ(kvos::GetMessage(&m, false), kvos::WaitResult::Stalled);
}

// Display timers (blinks) keep a pump going, but not a program's main loop:
// there a wait for nothing but them is a stall. An ordinary timer beside
// them still keeps the wait alive.
TEST_F(QueueTest, DisplayTimersAloneStallTheMainLoopOnly) {
  struct Case {
    const char* name;
    bool ordinaryTimer;
    bool mainLoop;
    kvos::WaitResult want;
  } cases[] = {
      {"blink alone, main loop", false, true, kvos::WaitResult::Stalled},
      {"blink alone, a pump", false, false, kvos::WaitResult::Message},
      {"blink and a timer, main loop", true, true, kvos::WaitResult::Message},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kvos::ResetQueue();
    kvos::UseVirtualClock(1000);
    ASSERT_TRUE(kvos::SetWindowTimer(7, 102, 600, true));
    if (c.ordinaryTimer) { ASSERT_TRUE(kvos::SetWindowTimer(7, 5, 900)); }
    kvos::Msg m;
    for (int i = 0; i < 4; ++i) {
      kvos::WaitResult r = kvos::GetMessage(&m, false, c.mainLoop);
      ASSERT_EQ(r, c.want) << i;
      if (r == kvos::WaitResult::Stalled) break;
    }
  }
  // A blink that is due is still delivered first; setting the timer again
  // as an ordinary one makes it keep the loop alive.
  kvos::ResetQueue();
  kvos::UseVirtualClock(1000);
  ASSERT_TRUE(kvos::SetWindowTimer(7, 102, 600, true));
  kvos::SetVirtualTime(1600);
  kvos::Msg m;
  ASSERT_EQ(kvos::GetMessage(&m, false, true), kvos::WaitResult::Message);
  EXPECT_EQ(m.wParam, 102u);
  EXPECT_EQ(kvos::GetMessage(&m, false, true), kvos::WaitResult::Stalled);
  ASSERT_TRUE(kvos::SetWindowTimer(7, 102, 600));
  EXPECT_EQ(kvos::GetMessage(&m, false, true), kvos::WaitResult::Message);
}

TEST_F(QueueTest, KilledTimerWhoseMessageWasRetrievedIsNotCalled) {
  Fired f;
  uint32_t id = kvos::SetTimer(10, Record, &f);
  kvos::Msg m;
  ASSERT_EQ(kvos::GetMessage(&m, false), kvos::WaitResult::Message);
  kvos::KillTimer(id);
  kvos::DispatchMessage(m);
  EXPECT_TRUE(f.events.empty());
}

std::atomic<int> g_servedOn{0};
LRESULT EchoDispatcher(const kvos::Msg& m) {
  g_servedOn = static_cast<int>(kvos::CurrentQueueId());
  return static_cast<LRESULT>(m.wParam * 2);
}

// A thread's queue id is asked for on every message sent; a reset queue
// must not keep answering with the id of the queue it dropped.
TEST_F(QueueTest, AResetQueueHasANewIdAndItsOldIdTakesNoPosts) {
  const uint32_t first = kvos::CurrentQueueId();
  ASSERT_NE(first, 0u);
  EXPECT_EQ(kvos::CurrentQueueId(), first);
  kvos::ResetQueue();
  const uint32_t second = kvos::CurrentQueueId();
  EXPECT_NE(second, first);
  kvos::Msg m;
  m.message = 0x401;
  EXPECT_FALSE(kvos::PostToQueue(first, m));
  ASSERT_TRUE(kvos::PostToQueue(second, m));
  kvos::Msg got;
  ASSERT_TRUE(kvos::PeekMessage(&got, true));
  EXPECT_EQ(got.message, 0x401u);
  // Another thread has a queue of its own.
  uint32_t other = 0;
  std::thread([&] { other = kvos::CurrentQueueId(); }).join();
  EXPECT_NE(other, 0u);
  EXPECT_NE(other, second);
}

TEST_F(QueueTest, SendFromAnotherThreadIsServedByTheOwnersPump) {
  kvos::SetDispatcher(EchoDispatcher);
  uint32_t owner = kvos::CurrentQueueId();
  std::atomic<LRESULT> result{0};
  std::atomic<bool> done{false};
  std::thread sender([&] {
    kvos::BusyScope busy;
    kvos::Msg m;
    m.hwnd = 3;
    m.message = 0x500;
    m.wParam = 21;
    BOOL ok = 0;
    result = kvos::SendToQueue(owner, m, &ok);
    EXPECT_EQ(ok, 1);
    done = true;
  });
  kvos::UseRealClock();
  kvos::Msg m;
  while (!done) {
    kvos::PeekMessage(&m, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  sender.join();
  EXPECT_EQ(result.load(), 42);
  EXPECT_EQ(g_servedOn.load(), static_cast<int>(owner));
  EXPECT_EQ(kvos::PostToQueue(0xFFFFFFF0u, m), 0);
}

TEST(TraceTest, CapturedLinesReadBack) {
  kvos::TraceCapture(true);
  kvos::Trace("slot appInit\n");
  kvos::Trace("box 2629 -> 1");
  std::vector<std::string> want = {"slot appInit", "box 2629 -> 1"};
  EXPECT_EQ(kvos::TraceLines(), want);
  kvos::TraceCapture(false);
  kvos::Trace("dropped");
  EXPECT_TRUE(kvos::TraceLines().empty());
}

}  // namespace

namespace {

TEST_F(QueueTest, WaitIsNoStallWhileAnotherThreadIsBusy) {
  uint32_t owner = kvos::CurrentQueueId();
  std::atomic<bool> busy{false};
  std::thread worker([&] {
    kvos::BusyScope scope;
    busy = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    kvos::Msg m;
    m.message = 0x402;
    kvos::PostToQueue(owner, m);
  });
  while (!busy) std::this_thread::yield();
  kvos::Msg m;
  EXPECT_EQ(kvos::GetMessage(&m, false), kvos::WaitResult::Message);
  EXPECT_EQ(m.message, 0x402u);
  worker.join();
  // The worker ended: its queue is gone and nothing is busy any more.
  EXPECT_EQ(kvos::GetMessage(&m, false), kvos::WaitResult::Stalled);
}

}  // namespace

namespace {

// A display connection as the window layer's desktop driver hooks it in:
// what the loop asked of it, and a wait that ends when woken (or after a
// bound, so a missed wake fails the test instead of hanging it).
struct FakeDisplay {
  std::mutex mutex;
  std::condition_variable cv;
  bool woken = false;
  bool damaged = false;
  std::vector<std::string> log;
};
FakeDisplay* g_display = nullptr;

bool FakePaint() {
  std::lock_guard<std::mutex> lock(g_display->mutex);
  if (!g_display->damaged) return false;
  g_display->damaged = false;
  g_display->log.push_back("paint");
  return true;
}
void FakeWait(int32_t ms) {
  std::unique_lock<std::mutex> lock(g_display->mutex);
  g_display->log.push_back(ms < 0 ? "wait" : ms == 0 ? "look" : "wait for a timer");
  if (ms != 0)
    g_display->cv.wait_for(lock, std::chrono::milliseconds(ms < 0 ? 5000 : ms), [] { return g_display->woken; });
  g_display->woken = false;
}
void FakeWake() {
  std::lock_guard<std::mutex> lock(g_display->mutex);
  if (!g_display->log.empty() && g_display->log.back() == "wait") g_display->log.push_back("woken");
  g_display->woken = true;
  g_display->cv.notify_all();
}
const kvos::WaitHooks kFakeHooks{FakePaint, FakeWait, FakeWake};

}  // namespace

// On a display the loop paints damage once the queue is empty, looks at
// the connection before idle work, waits on it until the next timer or
// until a post from another thread wakes it, and never stalls.
TEST_F(QueueTest, ADisplayIsWatchedWithTheQueueAndAPostWakesTheWait) {
  kvos::UseRealClock();
  FakeDisplay display;
  g_display = &display;
  kvos::SetWaitHooks(&kFakeHooks);
  const uint32_t own = kvos::CurrentQueueId();
  auto log = [&] {
    std::lock_guard<std::mutex> lock(display.mutex);
    std::vector<std::string> out;
    out.swap(display.log);
    return out;
  };
  kvos::Msg posted;
  posted.message = 0x501;
  kvos::Msg m;
  // Posted messages come before the paint.
  display.damaged = true;
  kvos::PostToQueue(own, posted);
  display.woken = false;
  ASSERT_EQ(kvos::GetMessage(&m, false, true), kvos::WaitResult::Message);
  EXPECT_EQ(m.message, 0x501u);
  EXPECT_TRUE(log().empty());
  // Idle work runs once the damage is painted and the connection looked at.
  EXPECT_EQ(kvos::GetMessage(&m, true, true), kvos::WaitResult::Idle);
  EXPECT_EQ(log(), (std::vector<std::string>{"paint", "look"}));
  // Nothing queued, no timer, no idle work: no stall, a wait that a post
  // from another thread ends.
  std::thread poster([&] {
    for (int i = 0; i < 500; ++i) {
      {
        std::lock_guard<std::mutex> lock(display.mutex);
        if (!display.log.empty()) break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    kvos::Msg late;
    late.message = 0x502;
    kvos::PostToQueue(own, late);
  });
  ASSERT_EQ(kvos::GetMessage(&m, false, true), kvos::WaitResult::Message);
  poster.join();
  EXPECT_EQ(m.message, 0x502u);
  EXPECT_EQ(log(), (std::vector<std::string>{"wait", "woken"}));
  // A timer bounds the wait.
  ASSERT_TRUE(kvos::SetWindowTimer(7, 1, 20));
  ASSERT_EQ(kvos::GetMessage(&m, false, true), kvos::WaitResult::Message);
  EXPECT_EQ(m.message, kvos::kMsgTimer);
  const std::vector<std::string> waited = log();
  ASSERT_FALSE(waited.empty());
  EXPECT_EQ(waited.front(), "wait for a timer");
  kvos::KillWindowTimer(7, 1);
  kvos::SetWaitHooks(nullptr);
  g_display = nullptr;
}

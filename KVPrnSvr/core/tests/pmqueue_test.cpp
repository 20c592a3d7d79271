// The print manager's queue: the job state table, the order in which the
// queue hands jobs out, the answers of the job methods, the replay to the
// submitter's sink and the temporary files a job deletes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/pmqueue.h"
#include "kvos/utf.h"
#include "kvtest.h"

namespace pm {
namespace {

struct Host : PMHOST {
  std::vector<std::u16string> launched, balloons;
  std::vector<uint32_t> raised;
  bool alive = false, answerYes = true;
  int forward = 0;
  bool Launch(const std::u16string& c) override {
    launched.push_back(c);
    return true;
  }
  void Balloon(const std::u16string* t, int32_t, const PMJOBREF& job) override {
    if (t) balloons.push_back(*t);
    if (t) about.push_back(job.get());
    if (t && hold) held.push_back(job);
    if (!t) withdrawn = true;
  }
  std::vector<const CKVPrintManagerJob*> about;  // the job each balloon is about
  bool hold = false;                             // keep them, as a host holds a balloon's job
  std::vector<PMJOBREF> held;
  bool withdrawn = false;
  void BringForward() override { ++forward; }
  bool WindowAlive(uint32_t) override { return alive; }
  void RaiseWindow(uint32_t w) override { raised.push_back(w); }
  // What happens in the program while the question waits for the user.
  std::function<void()> whileAsking;
  bool AskDelete() override {
    if (whileAsking) whileAsking();
    return answerYes;
  }
};

// A sink that records what reaches it, in order.
struct Recorder : IKVPrintJobNotify {
  std::mutex mutex;
  std::vector<std::string> calls;
  void Add(const std::string& c) {
    std::lock_guard<std::mutex> lock(mutex);
    calls.push_back(c);
  }
  std::vector<std::string> Calls() {
    std::lock_guard<std::mutex> lock(mutex);
    return calls;
  }
  static std::string U8(const std::u16string& s) { return std::string(s.begin(), s.end()); }
  HRESULT Completed(HRESULT r) override { return Add("Completed " + std::to_string(r)), 0; }
  HRESULT Stalled(const std::u16string& s) override { return Add("Stalled " + U8(s)), 0; }
  HRESULT Resume(const std::u16string& s) override { return Add("Resume " + U8(s)), 0; }
  HRESULT CheckCancel(int32_t r) override { return Add("CheckCancel " + std::to_string(r)), 0; }
  HRESULT SetStatus(const std::u16string& s) override { return Add("SetStatus " + U8(s)), 0; }
  HRESULT GetData(PMVARIANT*) override { return Add("GetData"), 0; }
  HRESULT SetProgress(int32_t p, int32_t m) override {
    return Add("SetProgress " + std::to_string(p) + " " + std::to_string(m)), 0;
  }
  HRESULT SetWindow(uint32_t w) override { return Add("SetWindow " + std::to_string(w)), 0; }
  HRESULT SetDeviceName(const std::u16string& s) override { return Add("SetDeviceName " + U8(s)), 0; }
};

PMJOBARGS Args(const std::u16string& printer, const std::u16string& name = u"job",
               const std::u16string& program = u"/opt/kv/kvl") {
  PMJOBARGS a;
  a.appName = u"Korvaline";
  a.jobName = name;
  a.printerName = printer;
  a.progPath = program;
  a.cmdLine = u"\"-kvprnsvr:" + printer + u"\"";
  a.data = {1, 2, 3};
  return a;
}

// A queue with its recording host.
struct QueueState {
  Host host;
  CKVPrintManager manager{&host};
  // A job of its own printer, handed out to its program (state 1).
  PMJOBREF Printing(const std::u16string& printer) {
    EXPECT_EQ(manager.AddJob(Args(printer), nullptr, nullptr), PM_S_OK);
    PMJOBREF j;
    EXPECT_EQ(manager.GetNextJob(u"/opt/kv/kvl", printer, &j), PM_S_OK);
    return j;
  }
};

class Queue : public ::testing::Test, public QueueState {};

// Every row of the job state table: the state a job is brought into, the
// event, and the state it ends in (-1: it has left the queue).
TEST_F(Queue, JobStateTable) {
  struct Row {
    const char* name;
    std::function<PMJOBREF(QueueState&)> from;
    std::function<void(QueueState&, PMJOBREF&)> event;
    int32_t to;
  };
  auto waiting = [](QueueState& q) {
    q.manager.AddJob(Args(u"A"), nullptr, nullptr);
    return PMJOBREF();
  };
  auto printing = [](QueueState& q) { return q.Printing(u"A"); };
  auto stalled = [](QueueState& q) {
    PMJOBREF j = q.Printing(u"A");
    j->Stalled(u"");
    return j;
  };
  // Behind another job that waits for the user.
  auto behind = [](QueueState& q) {
    q.Printing(u"B")->Stalled(u"");
    PMJOBREF j = q.Printing(u"A");
    j->Stalled(u"");
    return j;
  };
  auto cancelling = [](QueueState& q) {
    PMJOBREF j = q.Printing(u"A");
    q.manager.CancelOrDeleteJob(q.manager.IndexOf(j.get()));
    return j;
  };
  auto index = [](QueueState& q, PMJOBREF& j) { return j ? q.manager.IndexOf(j.get()) : 0; };
  const Row rows[] = {
      {"new job", [](QueueState& q) { return PMJOBREF(); }, [](QueueState& q, PMJOBREF&) { q.manager.AddJob(Args(u"A"), nullptr, nullptr); },
       PM_JOB_WAITING},
      {"0 handed out", waiting,
       [](QueueState& q, PMJOBREF&) {
         PMJOBREF j;
         q.manager.GetNextJob(u"/opt/kv/kvl", u"A", &j);
       },
       PM_JOB_PRINTING},
      {"0 Cancel button", waiting, [&](QueueState& q, PMJOBREF& j) { q.manager.CancelOrDeleteJob(index(q, j)); }, -1},
      {"1 Stalled alone", printing, [](QueueState&, PMJOBREF& j) { j->Stalled(u""); }, PM_JOB_STALLED},
      {"4 Stalled alone", cancelling, [](QueueState&, PMJOBREF& j) { j->Stalled(u""); }, PM_JOB_STALLED},
      {"2 Stalled once the other resumed", behind,
       [](QueueState& q, PMJOBREF& j) {
         q.manager.Job(0)->Resume(u"");
         j->Stalled(u"");
       },
       PM_JOB_STALLED},
      {"1 Stalled behind another", [](QueueState& q) {
         q.Printing(u"B")->Stalled(u"");
         return q.Printing(u"A");
       },
       [](QueueState&, PMJOBREF& j) { j->Stalled(u""); }, PM_JOB_STALLED_BEHIND},
      {"4 Stalled behind another", [](QueueState& q) {
         q.Printing(u"B")->Stalled(u"");
         PMJOBREF j = q.Printing(u"A");
         q.manager.CancelOrDeleteJob(q.manager.IndexOf(j.get()));
         return j;
       },
       [](QueueState&, PMJOBREF& j) { j->Stalled(u""); }, PM_JOB_STALLED_BEHIND},
      {"2 Check button", behind,
       [&](QueueState& q, PMJOBREF& j) {
         q.manager.Select(index(q, j));
         q.manager.PressButton();
       },
       PM_JOB_STALLED},
      {"3 with a waiting window, list entry activated", [](QueueState& q) {
         PMJOBREF j = q.Printing(u"A");
         j->Stalled(u"");
         j->SetWindow(77);
         return j;
       },
       [&](QueueState& q, PMJOBREF& j) { q.manager.RaiseJob(index(q, j)); }, PM_JOB_STALLED},
      {"3 Resume", stalled, [](QueueState&, PMJOBREF& j) { j->Resume(u""); }, PM_JOB_PRINTING},
      {"3 Resume after a cancel", [](QueueState& q) {
         PMJOBREF j = q.Printing(u"A");
         j->Stalled(u"");
         q.manager.CancelOrDeleteJob(q.manager.IndexOf(j.get()));  // no waiting window: cancel requested
         j->Stalled(u"");
         return j;
       },
       [](QueueState&, PMJOBREF& j) { j->Resume(u""); }, PM_JOB_CANCELLING},
      {"1 Cancel button", printing, [&](QueueState& q, PMJOBREF& j) { q.manager.CancelOrDeleteJob(index(q, j)); },
       PM_JOB_CANCELLING},
      {"2 Cancel button", behind, [&](QueueState& q, PMJOBREF& j) { q.manager.CancelOrDeleteJob(index(q, j)); },
       PM_JOB_CANCELLING},
      {"3 Cancel button, window gone", [](QueueState& q) {
         PMJOBREF j = q.Printing(u"A");
         j->Stalled(u"");
         j->SetWindow(77);
         return j;
       },
       [&](QueueState& q, PMJOBREF& j) { q.manager.CancelOrDeleteJob(index(q, j)); }, PM_JOB_CANCELLING},
      {"4 CheckCancel with reset", cancelling, [](QueueState&, PMJOBREF& j) { j->CheckCancel(1); }, PM_JOB_PRINTING},
      {"4 Delete confirmed", cancelling, [&](QueueState& q, PMJOBREF& j) { q.manager.CancelOrDeleteJob(index(q, j)); },
       -1},
      {"1 Completed", printing, [](QueueState&, PMJOBREF& j) { j->Completed(0); }, -1},
      {"3 Completed", stalled, [](QueueState&, PMJOBREF& j) { j->Completed(0); }, -1},
      {"4 Completed", cancelling, [](QueueState&, PMJOBREF& j) { j->Completed(0); }, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    QueueState q;
    PMJOBREF job = row.from(q);
    const int32_t before = q.manager.Count();
    if (!job && before) job = PMJOBREF();
    row.event(q, job);
    if (!job) {
      if (row.to < 0) {
        EXPECT_EQ(q.manager.Count(), before - 1);
      } else {
        ASSERT_GT(q.manager.Count(), 0);
        EXPECT_EQ(q.manager.Job(q.manager.Count() - 1)->State(), row.to);
      }
      continue;
    }
    if (row.to < 0) {
      EXPECT_EQ(job->State(), PM_JOB_REMOVED);
      EXPECT_EQ(q.manager.IndexOf(job.get()), -1);
    } else {
      EXPECT_EQ(job->State(), row.to);
      EXPECT_GE(q.manager.IndexOf(job.get()), 0);
    }
  }
}

TEST_F(Queue, RaisingAStalledJobRestoresItsWindow) {
  PMJOBREF j = Printing(u"A");
  j->Stalled(u"");
  j->SetWindow(77);
  host.alive = true;
  manager.CancelOrDeleteJob(0);  // a live waiting window is raised instead
  EXPECT_EQ(j->State(), PM_JOB_STALLED);
  EXPECT_EQ(j->CancelRequested(), 0);
  EXPECT_EQ(host.raised, std::vector<uint32_t>{77});
  EXPECT_EQ(manager.ButtonText(), PMS_CHECK_JOB);
}

// Jobs of one printer go one at a time, in queue order, and only to the
// program they were submitted for; names compare without case.
TEST_F(Queue, HandsJobsOutInOrderPerPrinter) {
  EXPECT_EQ(manager.GetNextJob(u"/opt/kv/kvl", u"A", nullptr), PM_E_NOJOB);
  manager.AddJob(Args(u"Office", u"one"), nullptr, nullptr);
  manager.AddJob(Args(u"OFFICE", u"two"), nullptr, nullptr);
  manager.AddJob(Args(u"office", u"three", u"/opt/other/kvl"), nullptr, nullptr);
  manager.AddJob(Args(u"Lab", u"four"), nullptr, nullptr);
  // Only the first job of each printer started a program.
  ASSERT_EQ(host.launched.size(), 2u);
  EXPECT_EQ(host.launched[0], u"\"/opt/kv/kvl\" \"-kvprnsvr:Office\"");
  EXPECT_EQ(host.launched[1], u"\"/opt/kv/kvl\" \"-kvprnsvr:Lab\"");

  PMJOBREF first, next;
  ASSERT_EQ(manager.GetNextJob(u"/OPT/KV/KVL", u"office", &first), PM_S_OK);
  EXPECT_EQ(first->Args().jobName, u"one");
  EXPECT_EQ(first->Status(), u"Printing...");
  // The second waits while the first is queued.
  EXPECT_EQ(manager.GetNextJob(u"/opt/kv/kvl", u"Office", &next), PM_E_NOJOB);
  EXPECT_EQ(first->Completed(0), PM_S_OK);
  ASSERT_EQ(manager.GetNextJob(u"/opt/kv/kvl", u"Office", &next), PM_S_OK);
  EXPECT_EQ(next->Args().jobName, u"two");
  next->Completed(0);
  // The third is another program's: the first program never gets it.
  EXPECT_EQ(manager.GetNextJob(u"/opt/kv/kvl", u"Office", &next), PM_E_NOJOB);
  ASSERT_EQ(manager.GetNextJob(u"/opt/other/kvl", u"Office", &next), PM_S_OK);
  EXPECT_EQ(next->Args().jobName, u"three");
  ASSERT_EQ(manager.GetNextJob(u"/opt/kv/kvl", u"Lab", &next), PM_S_OK);
  EXPECT_EQ(next->Args().jobName, u"four");
}

// The answers of the job methods, including on a job that has left the
// queue.
TEST_F(Queue, JobMethodAnswers) {
  PMJOBREF a = Printing(u"A"), b = Printing(u"B");
  EXPECT_EQ(a->CheckCancel(0), PM_S_FALSE);
  EXPECT_EQ(a->Stalled(u"Insert a disc"), PM_S_OK);
  EXPECT_EQ(a->Status(), u"Insert a disc");
  EXPECT_EQ(a->Stalled(u"again"), PM_S_OK);  // already the shown stalled job
  EXPECT_EQ(b->Stalled(u""), PM_S_FALSE);   // waits behind it
  EXPECT_EQ(b->Status(), u"Stalled...");
  EXPECT_EQ(b->Resume(u""), PM_S_FALSE);    // not the shown one
  EXPECT_EQ(a->Resume(u""), PM_S_OK);
  EXPECT_EQ(a->Status(), u"Printing...");
  EXPECT_EQ(a->Resume(u""), PM_S_FALSE);
  manager.CancelOrDeleteJob(manager.IndexOf(a.get()));
  EXPECT_EQ(a->CheckCancel(0), PM_S_OK);
  EXPECT_EQ(a->Status(), u"Canceling...");
  EXPECT_EQ(manager.ButtonText(), PMS_DELETE_JOB);
  EXPECT_EQ(a->CheckCancel(1), PM_S_FALSE);
  EXPECT_EQ(a->CheckCancel(0), PM_S_FALSE);
  EXPECT_EQ(a->SetWindow(5), PM_S_OK);
  EXPECT_EQ(a->WaitingWindow(), 0u);  // stored only while waiting for the user
  a->SetProgress(3, 10);
  EXPECT_EQ(a->Position(), 3);
  EXPECT_EQ(a->Maximum(), 10);
  std::vector<uint8_t> data;
  EXPECT_EQ(a->GetData(&data), PM_S_OK);
  EXPECT_EQ(data, (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(a->Completed(0), PM_S_OK);
  for (HRESULT hr : {a->Stalled(u""), a->Resume(u""), a->CheckCancel(0), a->SetStatus(u"x"),
                     a->SetProgress(1, 2), a->SetWindow(1), a->GetData(&data)})
    EXPECT_EQ(hr, PM_E_NOINTERFACE);
  EXPECT_EQ(a->SetDeviceName(u"Lab printer"), PM_S_OK);
  EXPECT_EQ(a->Completed(0), PM_E_INVALIDARG);
}

TEST_F(Queue, ButtonFollowsTheSelectedJob) {
  EXPECT_EQ(manager.ButtonEnabled(), 0);
  manager.AddJob(Args(u"A"), nullptr, nullptr);
  EXPECT_EQ(manager.Selected(), 0);  // the only job is selected
  EXPECT_EQ(manager.ButtonEnabled(), 1);
  EXPECT_EQ(manager.ButtonText(), PMS_CANCEL_JOB);
  // Pressed on a waiting job: removed without a question.
  host.answerYes = false;
  manager.PressButton();
  EXPECT_EQ(manager.Count(), 0);
  EXPECT_EQ(manager.ButtonEnabled(), 0);
  // Pressed twice on a printing job: the second press asks.
  PMJOBREF j = Printing(u"A");
  manager.Select(0);
  manager.PressButton();
  EXPECT_EQ(j->State(), PM_JOB_CANCELLING);
  manager.PressButton();
  EXPECT_EQ(manager.Count(), 1);  // answered No
  host.answerYes = true;
  manager.PressButton();
  EXPECT_EQ(manager.Count(), 0);
}

// The question waits for the user while the queue goes on: the answer
// applies to the job it asked about, never to the one that took its line.
TEST_F(Queue, DeleteAnswerKeepsToTheJobAsked) {
  PMJOBREF a = Printing(u"A");
  PMJOBREF b = Printing(u"B");
  manager.Select(0);
  manager.PressButton();
  ASSERT_EQ(a->State(), PM_JOB_CANCELLING);
  struct Case {
    const char* what;
    std::function<void()> meanwhile;
    int32_t left;  // jobs queued after Yes
  } cases[] = {
      {"the asked job ends meanwhile", [&] { a->Completed(PM_S_OK); }, 1},
      {"nothing happens meanwhile", nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host.whileAsking = c.meanwhile;
    manager.Select(0);
    manager.PressButton();
    EXPECT_EQ(manager.Count(), c.left);
    // The other job goes on, or the asked one left (b, asked in the second
    // case, was already cancelling).
    if (c.left) {
      EXPECT_EQ(manager.Job(0), b.get());
      manager.Select(0);
      manager.PressButton();  // b is cancelled first
      EXPECT_EQ(b->State(), PM_JOB_CANCELLING);
    }
  }
}

TEST(StatusText, LineBreaksAndLimit) {
  struct Case {
    std::u16string in, out;
    int32_t capacity;
  } cases[] = {
      {u"Insert disc\r\nthen press OK", u"Insert disc - then press OK", 256},
      {u"abc\ndef", u"abc - def", 256},
      {u"abcdef", u"abcd", 5},
      {u"ab\ncd", u"ab", 6},    // fewer than four places left at the line feed
      {u"ab\ncd", u"ab - c", 7},
      {std::u16string(300, u'x'), std::u16string(255, u'x'), 256},
  };
  for (const Case& c : cases) EXPECT_EQ(pmTextToStatus(c.in, c.capacity), c.out);
}

TEST(Values, TypesAreChecked) {
  PMVARIANT v;
  std::vector<std::u16string> texts;
  EXPECT_EQ(pmStringListToVariant(nullptr, 0, &v), PM_S_OK);
  EXPECT_EQ(v.vt, PM_VT_EMPTY);
  EXPECT_EQ(pmVariantToStringList(v, &texts), PM_S_OK);
  EXPECT_TRUE(texts.empty());
  const std::u16string two[] = {u"a", u"b"};
  ASSERT_EQ(pmStringListToVariant(two, 2, &v), PM_S_OK);
  ASSERT_EQ(pmVariantToStringList(v, &texts), PM_S_OK);
  EXPECT_EQ(texts, (std::vector<std::u16string>{u"a", u"b"}));
  const int32_t ints[] = {7, -1};
  ASSERT_EQ(pmIntsToVariant(ints, 2, &v), PM_S_OK);
  EXPECT_EQ(pmVariantToStringList(v, &texts), PM_E_INVALIDARG);
  uint8_t buffer[3];
  EXPECT_EQ(pmVariantToBlock(v, buffer, 3), PM_E_INVALIDARG);
  const uint8_t bytes[] = {9, 8, 7};
  ASSERT_EQ(pmBlockToVariant(bytes, 3, &v), PM_S_OK);
  EXPECT_EQ(pmVariantToBlock(v, buffer, 2), PM_E_INVALIDARG);  // the count must match
  ASSERT_EQ(pmVariantToBlock(v, buffer, 3), PM_S_OK);
  EXPECT_EQ(buffer[2], 7);
  std::vector<int32_t> back;
  EXPECT_EQ(pmVariantToInts(v, &back), PM_E_INVALIDARG);
}

// The sink hears the passed-on calls in call order, never GetData or
// SetDeviceName; Completed still arrives after the job left the queue; a
// job without a sink queues nothing.
TEST_F(Queue, ReplaysCallsToTheSinkInOrder) {
  auto sink = std::make_shared<Recorder>();
  manager.AddJob(Args(u"A"), sink, nullptr);
  manager.AddJob(Args(u"B"), nullptr, nullptr);
  PMJOBREF j, other;
  ASSERT_EQ(manager.GetNextJob(u"/opt/kv/kvl", u"A", &j), PM_S_OK);
  ASSERT_EQ(manager.GetNextJob(u"/opt/kv/kvl", u"B", &other), PM_S_OK);
  other->SetStatus(u"other");
  other->Completed(0);
  std::vector<uint8_t> data;
  j->SetStatus(u"Printing disc 1");
  j->GetData(&data);
  j->SetProgress(3, 10);
  j->SetDeviceName(u"Lab");
  j->Stalled(u"");
  j->SetWindow(9);
  j->Resume(u"");
  j->CheckCancel(0);
  j->Completed(0x80004005);
  j.reset();  // the last reference: the queue ends after what was queued
  EXPECT_EQ(sink->Calls(), (std::vector<std::string>{"SetStatus Printing disc 1", "SetProgress 3 10", "Stalled ",
                                                     "SetWindow 9", "Resume ", "CheckCancel 0",
                                                     "Completed " + std::to_string(int32_t(0x80004005))}));
}

// A job whose printing program has gone: its submitter hears the reason
// and the failure, the job leaves the queue, and the printer's next job
// (which nobody serves now) gets its program started; another printer's
// queue is left alone, and a job no longer queued cannot be failed.
TEST_F(Queue, AFailedJobStartsTheNextJobOfItsPrinter) {
  auto sink = std::make_shared<Recorder>();
  ASSERT_EQ(manager.AddJob(Args(u"A", u"cut"), sink, nullptr), PM_S_OK);
  ASSERT_EQ(manager.AddJob(Args(u"a", u"next"), nullptr, nullptr), PM_S_OK);
  ASSERT_EQ(manager.AddJob(Args(u"B", u"other"), nullptr, nullptr), PM_S_OK);
  ASSERT_EQ(host.launched.size(), 2u);  // A's first job and B's
  PMJOBREF cut;
  ASSERT_EQ(manager.GetNextJob(u"/opt/kv/kvl", u"A", &cut), PM_S_OK);
  EXPECT_EQ(manager.FailJob(cut, u"the printing program ended"), PM_S_OK);
  EXPECT_EQ(manager.Count(), 2);
  EXPECT_EQ(manager.IndexOf(cut.get()), -1);
  ASSERT_EQ(host.launched.size(), 3u);
  EXPECT_EQ(host.launched.back(), u"\"/opt/kv/kvl\" \"-kvprnsvr:a\"");
  EXPECT_EQ(manager.FailJob(cut, u"again"), PM_E_INVALIDARG);
  // A printer whose first job is already printing starts nothing more.
  PMJOBREF next;
  ASSERT_EQ(manager.GetNextJob(u"/opt/kv/kvl", u"a", &next), PM_S_OK);
  EXPECT_FALSE(manager.StartWaiting(u"A"));
  EXPECT_EQ(host.launched.size(), 3u);
  cut.reset();
  EXPECT_EQ(sink->Calls(), (std::vector<std::string>{"SetStatus the printing program ended",
                                                     "Completed " + std::to_string(PM_E_FAIL)}));
}

TEST_F(Queue, UnregisteredSinkStillGetsWhatWasQueued) {
  auto sink = std::make_shared<Recorder>();
  manager.AddJob(Args(u"A"), sink, nullptr);
  PMJOBREF j;
  manager.GetNextJob(u"/opt/kv/kvl", u"A", &j);
  j->SetStatus(u"before");
  manager.UnregisterJobNotify([&](const IKVPrintJobNotify* s) { return s == sink.get(); });
  EXPECT_FALSE(j->HasSink());
  j->SetStatus(u"after");
  j->Completed(0);
  j.reset();
  EXPECT_EQ(sink->Calls(), std::vector<std::string>{"SetStatus before"});
}

// A job deletes the files of its list that lie in the print manager's own
// folder, and nothing else (not a link there, not a file elsewhere).
TEST(JobFiles, OnlyThePrintManagersOwnFilesAreDeleted) {
  const std::string spool = kvtest::NewTempDir("spool"), other = kvtest::NewTempDir("other");
  kvtest::WriteFile(spool + "/doc", "d");
  kvtest::WriteFile(spool + "/cfg", "c");
  kvtest::WriteFile(other + "/keep", "k");
  ASSERT_EQ(symlink((other + "/keep").c_str(), (spool + "/link").c_str()), 0);
  Host host;
  {
    CKVPrintManager manager(&host, spool);
    PMJOBARGS a = Args(u"A");
    for (const char* f : {"/doc", "/cfg", "/link"}) a.tempFiles.push_back(kvos::ToUtf16(spool + f));
    a.tempFiles.push_back(kvos::ToUtf16(other + "/keep"));
    a.tempFiles.push_back(kvos::ToUtf16(spool + "/.." + other.substr(other.rfind('/')) + "/keep"));
    manager.AddJob(std::move(a), nullptr, nullptr);
    PMJOBREF j;
    manager.GetNextJob(u"/opt/kv/kvl", u"A", &j);
    j->Completed(0);
    EXPECT_TRUE((access((spool + "/doc").c_str(), F_OK) == 0));  // the job object still holds the job
    j.reset();
  }
  EXPECT_FALSE((access((spool + "/doc").c_str(), F_OK) == 0));
  EXPECT_FALSE((access((spool + "/cfg").c_str(), F_OK) == 0));
  struct stat st {};
  EXPECT_EQ(lstat((spool + "/link").c_str(), &st), 0);
  EXPECT_TRUE((access((other + "/keep").c_str(), F_OK) == 0));
}

// Each balloon comes with its job, so that the host can hold it while the
// balloon shows: a finished job held so keeps its files until let go.
TEST(JobFiles, ABalloonsJobOutlivesTheQueueWhileHeld) {
  const std::string spool = kvtest::NewTempDir("held");
  kvtest::WriteFile(spool + "/doc", "d");
  Host host;
  host.hold = true;
  {
    CKVPrintManager manager(&host, spool);
    PMJOBARGS a = Args(u"A");
    a.tempFiles.push_back(kvos::ToUtf16(spool + "/doc"));
    manager.AddJob(std::move(a), nullptr, nullptr);
    PMJOBREF j;
    manager.GetNextJob(u"/opt/kv/kvl", u"A", &j);
    ASSERT_TRUE(j);
    j->Stalled(u"");
    j->Resume(u"");
    EXPECT_TRUE(host.withdrawn) << "a resumed job's balloon is withdrawn";
    j->Completed(0);
    ASSERT_EQ(host.about.size(), 3u);  // starting, needs the user, finished
    for (const CKVPrintManagerJob* job : host.about) EXPECT_EQ(job, j.get());
    EXPECT_EQ(manager.Count(), 0);
    j.reset();
    host.held.erase(host.held.begin(), host.held.begin() + 2);
    EXPECT_TRUE((access((spool + "/doc").c_str(), F_OK) == 0)) << "the finished job's balloon holds it";
    host.held.clear();
    EXPECT_FALSE((access((spool + "/doc").c_str(), F_OK) == 0)) << "let go, the job ends";
  }
}

}  // namespace
}  // namespace pm

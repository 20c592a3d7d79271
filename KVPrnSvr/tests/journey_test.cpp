// Printing through the print manager as users do: designers submit jobs,
// the print manager (started on demand on the session bus) queues them per
// printer and starts the printing designer, which prints every queued job
// of its printer in order on the tests' IPP printer; each submitter hears
// what happened to its own jobs, in order, and the job files are gone
// afterwards. A job cancelled in the print manager's window while it
// prints ends cancelled. Everything runs on a private session bus.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gxwin/imagedecode.h"
#include "ipp_printer.h"
#include "kvos/utf.h"
#include "kvprnsvr/pmclient.h"
#include "kvtest.h"
#include "printing/printdata.h"
#include "session_bus.h"

extern char** environ;

namespace {

const std::string kBin = std::string(KV_BIN_DIR);

int RunProgram(const std::vector<std::string>& args, const std::string& errors, int limitSeconds = 120) {
  std::vector<std::string> all = args;
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("GX_", 0) != 0) env.push_back(*e);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&fa, 1, (errors + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  if (spawned != 0) return -1;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
  int status = 0;
  for (;;) {
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) break;
    if (r < 0 || std::chrono::steady_clock::now() > end) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool WaitFor(const std::function<bool()>& done, int seconds = 60) {
  for (int i = 0; i < seconds * 10; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return done();
}

std::string Sample() {
  return std::filesystem::canonical(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd").string();
}

struct Recorder : pm::IKVPrintJobNotify {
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
  int Count(const std::string& prefix) {
    int n = 0;
    for (const std::string& c : Calls()) n += c.rfind(prefix, 0) == 0;
    return n;
  }
  pm::HRESULT Completed(pm::HRESULT r) override { return Add("Completed " + std::to_string(r)), 0; }
  pm::HRESULT Stalled(const std::u16string& s) override { return Add("Stalled"), 0; }
  pm::HRESULT Resume(const std::u16string& s) override { return Add("Resume"), 0; }
  pm::HRESULT CheckCancel(int32_t r) override { return Add("CheckCancel"), 0; }
  pm::HRESULT SetStatus(const std::u16string& s) override { return Add("SetStatus " + kvos::ToUtf8(s)), 0; }
  pm::HRESULT GetData(pm::PMVARIANT*) override { return Add("GetData"), 0; }
  pm::HRESULT SetProgress(int32_t p, int32_t m) override {
    return Add("SetProgress " + std::to_string(p) + "/" + std::to_string(m)), 0;
  }
  pm::HRESULT SetWindow(uint32_t) override { return Add("SetWindow"), 0; }
  pm::HRESULT SetDeviceName(const std::u16string&) override { return Add("SetDeviceName"), 0; }
};

class PrintManagerJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(bus_.Ok());
    ASSERT_TRUE(printer_.Ok()) << printer_.StartLog();
    dir_ = kvtest::NewTempDir("pm");
    spool_ = pm::pmSpoolFolder();
    ASSERT_FALSE(spool_.empty());
  }
  void TearDown() override {
    // The print manager ends with the bus; the printing designer with its
    // queue.
    WaitFor([&] { return !pm::pmPrintManagerRunning() || Jobs().empty(); }, 30);
  }
  std::string Jobs() {
    RunProgram({kBin + "/kvprnsvr", "--jobs"}, dir_ + "/jobs.err", 30);
    return kvtest::ReadFile(dir_ + "/jobs.err.out");
  }
  std::vector<std::string> SpoolFiles() {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(spool_)) out.push_back(e.path().string());
    return out;
  }
  // A job as a designer submits it: a copy of the document and a settings
  // file in the print manager's folder, the print-data block of the job.
  pm::HRESULT Submit(pm::IKVPrintSvr2* svr, const std::string& name, int copies, pm::IKVPrintJobNotify* sink,
                     const std::u16string& output = std::u16string()) {
    const std::string copy = spool_ + "/" + name + ".kvd", cfg = spool_ + "/" + name + ".cfg";
    std::filesystem::copy_file(Sample(), copy);
    kvtest::WriteFile(cfg, "");
    auto s = std::make_unique<PRINTSETSTR>();
    *s = PRINTSETSTR{};
    s->quantity = s->requestedCopies = copies;
    kvos::ToUtf16(name).copy(s->documentName, 100);
    std::vector<uint8_t> block;
    if (!prnWritePrintData(s.get(), 0, 0, kvos::ToUtf16(copy).c_str(), nullptr, 0, &block)) return pm::PM_E_FAIL;
    pm::PMVARIANT data, files;
    pm::pmBlockToVariant(block.data(), static_cast<uint32_t>(block.size()), &data);
    const std::u16string list[2] = {kvos::ToUtf16(copy), kvos::ToUtf16(cfg)};
    pm::pmStringListToVariant(list, 2, &files);
    const std::u16string printer = output.empty() ? printer_.Name16() : output;
    return svr->StartPrintJobNotify(u"Korvaline", kvos::ToUtf16(name), printer, kvos::ToUtf16(kBin + "/kvl"),
                                    u"-cfg:\"" + list[1] + u"\" \"-kvprnsvr:" + printer + u"\"", data, files, 0,
                                    sink);
  }
  int PrinterJobs() {
    int n = 0;
    while (!printer_.JobFiles(n + 1).empty()) ++n;
    return n;
  }
  kvtest::SessionBus bus_;
  kvtest::printer::IppPrinter printer_;
  std::string dir_, spool_;
};

// Two designers submit three jobs for one printer: the queue runs them in
// order in one printing designer, every job reaches the printer, each
// submitter hears of its own jobs only, in order, and the files go.
TEST_F(PrintManagerJourney, TwoSubmittersThreeJobsInOrder) {
  std::unique_ptr<pm::IKVPrintSvr2> svr = pm::pmCreatePrintSvr(true, kBin + "/kvprnsvr");
  ASSERT_NE(svr, nullptr);
  Recorder first, second;
  ASSERT_EQ(Submit(svr.get(), "one", 1, &first), pm::PM_S_OK);
  ASSERT_EQ(Submit(svr.get(), "two", 1, &second), pm::PM_S_OK);
  ASSERT_EQ(Submit(svr.get(), "three", 1, &first), pm::PM_S_OK);
  ASSERT_TRUE(WaitFor([&] { return first.Count("Completed") == 2 && second.Count("Completed") == 1; }, 120))
      << "first: " << first.Calls().size() << " second: " << second.Calls().size() << "\n" << Jobs();
  for (Recorder* r : {&first, &second}) {
    const std::vector<std::string> calls = r->Calls();
    // Every job ends with its completion, successful; nothing the print
    // manager keeps to itself is passed on.
    EXPECT_EQ(calls.back(), "Completed 0");
    for (const std::string& c : calls) {
      EXPECT_NE(c, "GetData");
      EXPECT_NE(c, "SetDeviceName");
      EXPECT_NE(c, "Completed " + std::to_string(pm::PM_E_FAIL));
    }
  }
  // The first submitter's two jobs: the first completes before the second
  // reports anything.
  const std::vector<std::string> calls = first.Calls();
  size_t completed = 0;
  while (completed < calls.size() && calls[completed].rfind("Completed", 0) != 0) ++completed;
  EXPECT_LT(completed + 1, calls.size());
  // Three jobs reached the printer, in the order queued, and ended there.
  ASSERT_TRUE(WaitFor([&] { return PrinterJobs() == 3; }, 60)) << PrinterJobs();
  for (int job = 1; job <= 3; ++job) EXPECT_EQ(printer_.WaitForJobEnd(job), 9) << job;
  const std::string names[] = {"one", "two", "three"};
  for (int job = 1; job <= 3; ++job)
    EXPECT_NE(printer_.JobAttributes(job).find("job-name (nameWithoutLanguage) = " + names[job - 1]),
              std::string::npos)
        << printer_.JobAttributes(job);
  EXPECT_TRUE(WaitFor([&] { return SpoolFiles().empty(); }, 30));
  svr->UnregisterJobNotify(&first);
  svr->UnregisterJobNotify(&second);
}

// A job for a printer that has gone: its printing designer cannot print
// it, the submitter hears the failure, the job and its files go, and the
// print manager goes on serving the next job, which prints.
TEST_F(PrintManagerJourney, APrinterThatHasGoneFailsItsJobOnly) {
  std::unique_ptr<pm::IKVPrintSvr2> svr = pm::pmCreatePrintSvr(true, kBin + "/kvprnsvr");
  ASSERT_NE(svr, nullptr);
  Recorder gone, here;
  ASSERT_EQ(Submit(svr.get(), "gone", 1, &gone, u"KV Gone"), pm::PM_S_OK);
  ASSERT_EQ(Submit(svr.get(), "here", 1, &here), pm::PM_S_OK);
  ASSERT_TRUE(WaitFor([&] { return gone.Count("Completed") == 1 && here.Count("Completed") == 1; }, 120)) << Jobs();
  EXPECT_EQ(gone.Calls().back(), "Completed " + std::to_string(pm::PM_E_FAIL));
  EXPECT_EQ(here.Calls().back(), "Completed 0");
  ASSERT_TRUE(WaitFor([&] { return PrinterJobs() == 1; }, 60)) << PrinterJobs();
  EXPECT_EQ(printer_.WaitForJobEnd(1), 9);
  EXPECT_TRUE(pm::pmPrintManagerRunning());
  EXPECT_TRUE(WaitFor([&] { return SpoolFiles().empty(); }, 30));
  EXPECT_TRUE(Jobs().empty()) << Jobs();
  svr->UnregisterJobNotify(&gone);
  svr->UnregisterJobNotify(&here);
}

// The designer's own door: a print from the command line goes to the print
// manager when it can be reached (started on demand), and the printing
// designer it starts prints it.
TEST_F(PrintManagerJourney, CommandLinePrintGoesThroughThePrintManager) {
  ASSERT_FALSE(pm::pmPrintManagerRunning());
  for (int i = 0; i < 2; ++i)
    ASSERT_EQ(RunProgram({kBin + "/kvl", "-q:" + Sample() + ":" + printer_.Name()}, dir_ + "/kvl.err"), 0)
        << kvtest::ReadFile(dir_ + "/kvl.err");
  EXPECT_TRUE(pm::pmPrintManagerRunning());
  ASSERT_TRUE(WaitFor([&] { return PrinterJobs() == 2; }, 120)) << PrinterJobs() << "\n" << Jobs();
  for (int job = 1; job <= 2; ++job) EXPECT_EQ(printer_.WaitForJobEnd(job), 9) << job;
  EXPECT_TRUE(WaitFor([&] { return SpoolFiles().empty(); }, 30));
}

// The print manager's window drawn headless through its door, while a
// printing program (the test, holding the job object) reports on the first
// of three queued jobs: one entry of 54 pixels per job in queue order, the
// printing job's progress bar done in proportion from 32 pixels in to 10
// pixels before the right edge and ending 6 pixels above the entry's
// bottom, the waiting jobs' bars empty, their state icons, the status
// line; once the job completed the window shows the other two.
TEST_F(PrintManagerJourney, WindowShowsTheQueueWithProgress) {
  std::unique_ptr<pm::IKVPrintSvr2> svr = pm::pmCreatePrintSvr(true, kBin + "/kvprnsvr");
  ASSERT_NE(svr, nullptr);
  // The printing program the jobs name only lists the queue when started,
  // so the jobs wait until the test fetches one.
  const std::u16string program = kvos::ToUtf16(kBin + "/kvprnsvr");
  const uint8_t byte = 1;
  for (const char16_t* printer : {u"Lab", u"Office", u"Lab"}) {
    pm::PMVARIANT data, files;
    pm::pmBlockToVariant(&byte, 1, &data);
    ASSERT_EQ(svr->StartPrintJob(u"Korvaline", std::u16string(u"Label for ") + printer, printer, program, u"--jobs",
                                 data, files, 0),
              pm::PM_S_OK);
  }
  pm::IKVPrintSvrJob* job = nullptr;
  ASSERT_EQ(svr->GetNextJob(program, u"Lab", &job), pm::PM_S_OK);
  ASSERT_NE(job, nullptr);
  std::unique_ptr<pm::IKVPrintSvrJob> held(job);
  EXPECT_EQ(job->SetStatus(u"Printing sheet 3"), pm::PM_S_OK);
  EXPECT_EQ(job->SetProgress(3, 10), pm::PM_S_OK);

  struct Picture {
    int32_t width = 0, height = 0;
    uint32_t* pixels = nullptr;
    ~Picture() { std::free(pixels); }
    uint32_t At(int32_t x, int32_t y) const { return pixels[y * width + x] & 0xFFFFFF; }
  };
  auto render = [&](const std::string& name, Picture* p) {
    const std::string png = dir_ + "/" + name;
    ASSERT_EQ(RunProgram({kBin + "/kvprnsvr", "--render", png, "--width", "400", "--face", "KV Test Fixed"},
                         dir_ + "/render.err"),
              0)
        << kvtest::ReadFile(dir_ + "/render.err");
    const std::string bytes = kvtest::ReadFile(png);
    GXIMAGEINFO info{};
    p->pixels = gxDecodeImagePixels(reinterpret_cast<const uint8_t*>(bytes.data()),
                                    static_cast<uint32_t>(bytes.size()), GX_IMGFMT_PNG, 1, &info, &p->width,
                                    &p->height);
    ASSERT_NE(p->pixels, nullptr);
  };
  const uint32_t done = 0x00A000, left = 0xE0E0E0, black = 0;
  const int32_t entry = 54, barLeft = 32, barRight = 400 - 10, barRow = entry - 7;
  const int32_t doneWidth = (barRight - barLeft) * 3 / 10;
  {
    Picture p;
    render("window.png", &p);
    ASSERT_EQ(p.width, 400);
    ASSERT_GE(p.height, 3 * entry);
    // The printing job: its bar 3/10 done, up to the bar's own last row.
    EXPECT_EQ(p.At(barLeft, barRow), done);
    EXPECT_EQ(p.At(barLeft + doneWidth - 1, barRow), done);
    EXPECT_EQ(p.At(barLeft + doneWidth + 1, barRow), left);
    EXPECT_EQ(p.At(barRight - 1, barRow), left);
    EXPECT_NE(p.At(barRight, barRow), left);
    EXPECT_NE(p.At(barLeft - 1, barRow), done);
    EXPECT_NE(p.At(barLeft + 1, entry - 6), done);
    // The waiting jobs: empty bars.
    for (int32_t row : {1, 2}) {
      EXPECT_EQ(p.At(barLeft, row * entry + barRow), left) << row;
      EXPECT_EQ(p.At(barRight - 1, row * entry + barRow), left) << row;
    }
    // State icons centred in the first 32 pixels: printing filled, waiting
    // open.
    EXPECT_EQ(p.At(16, entry / 2), black);
    EXPECT_NE(p.At(16, entry + entry / 2), black);
    EXPECT_EQ(p.At(9, entry + entry / 2), black);
    // The status line of the printing job from 32 pixels in, 4 below the
    // top: the test face's ink.
    const uint32_t background = p.At(barRight + 2, 2);
    int32_t ink = 0;
    for (int32_t x = barLeft; x < barLeft + 120; ++x)
      for (int32_t y = 4; y < 4 + 13; ++y) ink += p.At(x, y) != background;
    EXPECT_GT(ink, 40);
  }
  ASSERT_EQ(job->Completed(0), pm::PM_S_OK);
  held.reset();
  {
    Picture p;
    render("after.png", &p);
    // Two waiting jobs left: two entries, both bars empty, both icons open.
    EXPECT_LT(p.height, 3 * entry);
    for (int32_t row : {0, 1}) {
      EXPECT_EQ(p.At(barLeft, row * entry + barRow), left) << row;
      EXPECT_NE(p.At(16, row * entry + entry / 2), black) << row;
    }
  }
  // The door refuses what it cannot write: a link is never written through.
  const std::string target = dir_ + "/kept.png", link = dir_ + "/link.png";
  kvtest::WriteFile(target, "kept");
  std::filesystem::create_symlink(target, link);
  EXPECT_NE(RunProgram({kBin + "/kvprnsvr", "--render", link}, dir_ + "/link.err"), 0);
  EXPECT_NE(kvtest::ReadFile(dir_ + "/link.err").find("not a writable regular file"), std::string::npos)
      << kvtest::ReadFile(dir_ + "/link.err");
  EXPECT_EQ(kvtest::ReadFile(target), "kept");
  // The jobs left are removed from the window (waiting jobs go at once).
  for (int i = 0; i < 2; ++i)
    ASSERT_EQ(RunProgram({kBin + "/kvprnsvr", "--press", "0"}, dir_ + "/press.err"), 0)
        << kvtest::ReadFile(dir_ + "/press.err");
  EXPECT_TRUE(Jobs().empty()) << Jobs();
}

// Jobs whose data is an argument list: the printing designer prints them
// as a command line would, for the job; a document that cannot be read
// fails its job and the next job of the printer still prints.
TEST_F(PrintManagerJourney, ArgumentListJobsPrintAsACommandLine) {
  std::unique_ptr<pm::IKVPrintSvr2> svr = pm::pmCreatePrintSvr(true, kBin + "/kvprnsvr");
  ASSERT_NE(svr, nullptr);
  Recorder missing, present;
  const std::u16string printer = printer_.Name16();
  auto submit = [&](const std::string& document, pm::IKVPrintJobNotify* sink) {
    std::vector<uint8_t> block;
    prnWriteArgumentData({kvos::ToUtf16("-q:" + document + ":" + printer_.Name())}, &block);
    pm::PMVARIANT data, files;
    pm::pmBlockToVariant(block.data(), static_cast<uint32_t>(block.size()), &data);
    return svr->StartPrintJobNotify(u"Korvaline", kvos::ToUtf16(document), printer, kvos::ToUtf16(kBin + "/kvl"),
                                    u"\"-kvprnsvr:" + printer + u"\"", data, files, 0, sink);
  };
  ASSERT_EQ(submit(dir_ + "/gone.kvd", &missing), pm::PM_S_OK);
  ASSERT_EQ(submit(Sample(), &present), pm::PM_S_OK);
  ASSERT_TRUE(WaitFor([&] { return missing.Count("Completed") == 1 && present.Count("Completed") == 1; }, 120))
      << Jobs();
  EXPECT_EQ(missing.Calls().back(), "Completed " + std::to_string(pm::PM_E_FAIL));
  EXPECT_EQ(present.Calls().back(), "Completed 0");
  ASSERT_TRUE(WaitFor([&] { return PrinterJobs() == 1; }, 60)) << PrinterJobs();
  EXPECT_EQ(printer_.WaitForJobEnd(1), 9);
  svr->UnregisterJobNotify(&missing);
  svr->UnregisterJobNotify(&present);
}

// A printing designer started by hand for a printer ("-kvprnsvr:") starts
// the print manager when none runs, finds no job waiting, prints nothing and
// ends without a failure.
TEST_F(PrintManagerJourney, PrintingDesignerStartsThePrintManager) {
  ASSERT_FALSE(pm::pmPrintManagerRunning());
  EXPECT_EQ(RunProgram({kBin + "/kvl", "-kvprnsvr:" + printer_.Name()}, dir_ + "/kvl.err"), 0)
      << kvtest::ReadFile(dir_ + "/kvl.err");
  EXPECT_TRUE(pm::pmPrintManagerRunning());
  EXPECT_EQ(PrinterJobs(), 0);
  EXPECT_TRUE(Jobs().empty()) << Jobs();
}

// A job cancelled from the print manager's window while it prints: the
// printing designer stops at its next pump, the printer's job ends
// cancelled, and the submitter hears the job end.
TEST_F(PrintManagerJourney, CancelWhilePrinting) {
  std::unique_ptr<pm::IKVPrintSvr2> svr = pm::pmCreatePrintSvr(true, kBin + "/kvprnsvr");
  ASSERT_NE(svr, nullptr);
  Recorder sink;
  ASSERT_EQ(Submit(svr.get(), "long", 400, &sink), pm::PM_S_OK);
  // Pressed once it prints (state 1 on the window's list).
  ASSERT_TRUE(WaitFor([&] { return Jobs().find("0\t1\t") == 0 && sink.Count("SetProgress") > 0; }, 120)) << Jobs();
  ASSERT_EQ(RunProgram({kBin + "/kvprnsvr", "--press", "0"}, dir_ + "/press.err"), 0) << kvtest::ReadFile(dir_ + "/press.err");
  ASSERT_TRUE(WaitFor([&] { return sink.Count("Completed") == 1; }, 120)) << Jobs();
  const int end = printer_.WaitForJobEnd(1);
  EXPECT_EQ(end, 7) << printer_.JobAttributes(1) << "\n" << sink.Calls().back();
  EXPECT_TRUE(WaitFor([&] { return SpoolFiles().empty(); }, 30));
  svr->UnregisterJobNotify(&sink);
}

// ---------------------------------------------------------------------------
// Kills: a submitter, the print manager or the printing designer stopped
// with SIGKILL at a step of a job. Nothing is lost without a word (the
// submitter says why its job did not print, with a failure), the queue goes
// on, and no job file is left in the print manager's folder.

// A program started in the background, standard error (and output) to
// files; GX_ variables of the test's own are not passed on.
pid_t Start(const std::vector<std::string>& args, const std::string& errors) {
  std::vector<std::string> all = args;
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("GX_", 0) != 0) env.push_back(*e);
  env.push_back("GX_TRACE=1");
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&fa, 1, (errors + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  return spawned == 0 ? pid : -1;
}

// The exit status of a program started by Start (-1 when it did not end
// in time and was killed, or ended by a signal).
int Finish(pid_t pid, int seconds = 180) {
  int status = 0;
  if (!WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, seconds)) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ProcText(pid_t pid, const char* what) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + what, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class PrintManagerKills : public PrintManagerJourney {
 protected:
  // The processes of this test's bus (its address in their environment)
  // whose command line has `word` among its arguments; zombies aside.
  std::vector<pid_t> Processes(const std::string& word) {
    std::vector<pid_t> out;
    const std::string mine = "DBUS_SESSION_BUS_ADDRESS=" + bus_.Address();
    for (const auto& e : std::filesystem::directory_iterator("/proc")) {
      const std::string name = e.path().filename().string();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      const pid_t pid = std::stoi(name);
      const std::string env = ProcText(pid, "environ"), cmd = ProcText(pid, "cmdline"),
                        stat = ProcText(pid, "stat");
      const size_t close = stat.rfind(')');
      if (close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] == 'Z') continue;
      bool onBus = false;
      for (size_t at = 0; at < env.size(); at = env.find('\0', at) + 1) {
        if (env.compare(at, mine.size() + 1, mine + '\0') == 0) onBus = true;
        if (env.find('\0', at) == std::string::npos) break;
      }
      if (onBus && cmd.find(word) != std::string::npos) out.push_back(pid);
    }
    return out;
  }
  // The number of queued jobs, asked on the bus from this process (no
  // program started for it, so the answer is at hand at once); -1 when the
  // print manager does not answer.
  int QueuedJobs() {
    sd_bus* bus = nullptr;
    if (sd_bus_open_user(&bus) < 0) return -1;
    sd_bus_message* reply = nullptr;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    int n = -1;
    if (sd_bus_call_method(bus, "kvprnsvr.KVPrintSvr", "/kvprnsvr/KVPrintSvr", "kvprnsvr.PrintManagerWindow", "Jobs",
                           &error, &reply, "") >= 0 &&
        sd_bus_message_enter_container(reply, 'a', "(isssii)") >= 0) {
      n = 0;
      while (sd_bus_message_skip(reply, "(isssii)") > 0) ++n;
    }
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
    sd_bus_flush_close_unref(bus);
    return n;
  }
  // The printing designer the print manager `server` started (its child),
  // found without looking through every process.
  pid_t WorkerOf(pid_t server) {
    const std::string tasks = "/proc/" + std::to_string(server) + "/task";
    std::error_code error;
    for (const auto& t : std::filesystem::directory_iterator(tasks, error)) {
      std::ifstream children(t.path() / "children");
      for (pid_t child = 0; children >> child;)
        if (ProcText(child, "cmdline").find("-kvprnsvr:") != std::string::npos) return child;
    }
    return -1;
  }
  pid_t Worker() {
    const std::vector<pid_t> p = Processes("-kvprnsvr:");
    return p.size() == 1 ? p[0] : -1;
  }
  pid_t Server() {
    std::vector<pid_t> out;
    for (pid_t p : Processes("kvprnsvr"))
      if (ProcText(p, "cmdline") == kBin + "/kvprnsvr" + '\0') out.push_back(p);
    return out.size() == 1 ? out[0] : -1;
  }
  // The printer's jobs by name with their final state (7, 8 or 9; 0 when
  // not ended yet).
  std::vector<std::pair<std::string, int>> PrinterJobStates() {
    std::vector<std::pair<std::string, int>> out;
    for (int id = 1; id < 20; ++id) {
      const std::string a = printer_.JobAttributes(id);
      const std::string key = "job-name (nameWithoutLanguage) = ";
      const size_t at = a.find(key);
      if (at == std::string::npos) break;
      std::string name = a.substr(at + key.size());
      name = name.substr(0, name.find('\n'));
      out.push_back({name, printer_.WaitForJobEnd(id)});
    }
    return out;
  }
  std::string Spooled() {
    std::string out;
    for (const std::string& f : SpoolFiles()) out += f + "\n";
    return out;
  }
  // Printing designers started from now on wait at their start, before they
  // ask for a job, until LetWorkersGo; the fixture's end lets them go too.
  void HoldWorkers() {
    gate_ = dir_ + "/worker.gate";
    std::ofstream(gate_).flush();
    setenv("KV_PRINT_WORKER_GATE", gate_.c_str(), 1);
  }
  // The process id of the first printing designer held at its start (it
  // writes it into the gate), -1 when none is held within two minutes.
  pid_t HeldWorker() {
    pid_t held = -1;
    WaitFor([&] {
      std::ifstream in(gate_);
      return in >> held && held > 0;
    }, 120);
    return held;
  }
  void LetWorkersGo() {
    if (!gate_.empty()) std::filesystem::remove(gate_);
  }
  void TearDown() override {
    LetWorkersGo();
    unsetenv("KV_PRINT_WORKER_GATE");
    PrintManagerJourney::TearDown();
  }
  std::string gate_;
  // kvl printing the sample on the test printer from its command line.
  pid_t PrintWithKvl(const std::string& errors) {
    return Start({kBin + "/kvl", "-q:" + Sample() + ":" + printer_.Name()}, errors);
  }
};

// The printing designer killed while it prints a job: that job fails with
// the reason, the job queued behind it (a designer's command-line print)
// gets a printing designer of its own and prints, and that designer's run
// ends well once the job has printed; the job files go.
TEST_F(PrintManagerKills, WorkerKilledWhilePrinting) {
  std::unique_ptr<pm::IKVPrintSvr2> svr = pm::pmCreatePrintSvr(true, kBin + "/kvprnsvr");
  ASSERT_NE(svr, nullptr);
  Recorder cut;
  ASSERT_EQ(Submit(svr.get(), "long", 400, &cut), pm::PM_S_OK);
  ASSERT_TRUE(WaitFor([&] { return cut.Count("SetProgress") > 0; }, 120)) << Jobs();
  const pid_t next = PrintWithKvl(dir_ + "/next.err");
  ASSERT_TRUE(WaitFor([&] { return Jobs().find("\n1\t0\t") != std::string::npos; }, 60)) << Jobs();
  const pid_t worker = Worker();
  ASSERT_GT(worker, 0);
  ASSERT_EQ(kill(worker, SIGKILL), 0);
  ASSERT_TRUE(WaitFor([&] { return cut.Count("Completed") == 1; }, 60)) << Jobs();
  const std::vector<std::string> calls = cut.Calls();
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls.back(), "Completed " + std::to_string(pm::PM_E_FAIL));
  EXPECT_NE(calls[calls.size() - 2].find("the printing program ended before the job was done"), std::string::npos)
      << calls[calls.size() - 2];
  EXPECT_EQ(Finish(next), 0) << kvtest::ReadFile(dir_ + "/next.err");
  EXPECT_TRUE(SpoolFiles().empty()) << Spooled();
  const auto states = PrinterJobStates();
  ASSERT_FALSE(states.empty());
  EXPECT_EQ(states.back().second, 9);
  svr->UnregisterJobNotify(&cut);
}

// The printing designer killed at its start: it is held before it asks
// for a job (the gate file its process id is written into), so it is
// killed with the job untaken whatever the machine's load. The designer
// that submitted the job hears why it failed and fails, and the next print
// (its printing designer let through) goes through.
TEST_F(PrintManagerKills, WorkerKilledAtItsStart) {
  HoldWorkers();
  std::unique_ptr<pm::IKVPrintSvr2> svr = pm::pmCreatePrintSvr(true, kBin + "/kvprnsvr");
  ASSERT_NE(svr, nullptr);
  const pid_t server = Server();
  ASSERT_GT(server, 0);
  const pid_t first = PrintWithKvl(dir_ + "/first.err");
  const pid_t worker = HeldWorker();
  ASSERT_GT(worker, 0) << kvtest::ReadFile(dir_ + "/first.err");
  EXPECT_EQ(worker, WorkerOf(server));
  EXPECT_EQ(QueuedJobs(), 1);
  ASSERT_EQ(kill(worker, SIGKILL), 0);
  LetWorkersGo();
  EXPECT_EQ(Finish(first), 2);
  const std::string err = kvtest::ReadFile(dir_ + "/first.err");
  EXPECT_NE(err.find("was not printed on " + printer_.Name() +
                     ": the printing program was killed by signal 9 before it took the job"),
            std::string::npos)
      << err;
  const pid_t second = PrintWithKvl(dir_ + "/second.err");
  EXPECT_EQ(Finish(second), 0) << kvtest::ReadFile(dir_ + "/second.err");
  EXPECT_TRUE(SpoolFiles().empty()) << Spooled();
  const auto states = PrinterJobStates();
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states.back().second, 9);
}

// The print manager killed with a job printing and a designer's job
// waiting behind it: the waiting designer says its job is lost and fails,
// its files go with it, and the next print (which starts a print manager
// again) prints and leaves the folder empty: the files of the cut job,
// whose submitter followed it no more, are swept.
TEST_F(PrintManagerKills, PrintManagerKilledWithJobsQueued) {
  std::unique_ptr<pm::IKVPrintSvr2> svr = pm::pmCreatePrintSvr(true, kBin + "/kvprnsvr");
  ASSERT_NE(svr, nullptr);
  Recorder cut;
  ASSERT_EQ(Submit(svr.get(), "long", 400, &cut), pm::PM_S_OK);
  ASSERT_TRUE(WaitFor([&] { return cut.Count("SetProgress") > 0; }, 120)) << Jobs();
  const pid_t waiting = PrintWithKvl(dir_ + "/waiting.err");
  ASSERT_TRUE(WaitFor([&] { return Jobs().find("\n1\t0\t") != std::string::npos; }, 60)) << Jobs();
  const pid_t server = Server();
  ASSERT_GT(server, 0);
  ASSERT_EQ(kill(server, SIGKILL), 0);
  EXPECT_EQ(Finish(waiting), 2);
  EXPECT_NE(kvtest::ReadFile(dir_ + "/waiting.err").find("the print manager ended before the job was printed"),
            std::string::npos)
      << kvtest::ReadFile(dir_ + "/waiting.err");
  // The printing designer ends as well, its job cut.
  ASSERT_TRUE(WaitFor([&] { return Worker() < 0; }, 120));
  const pid_t next = PrintWithKvl(dir_ + "/next.err");
  EXPECT_EQ(Finish(next), 0) << kvtest::ReadFile(dir_ + "/next.err");
  EXPECT_TRUE(SpoolFiles().empty()) << Spooled();
  const auto states = PrinterJobStates();
  ASSERT_FALSE(states.empty());
  EXPECT_EQ(states.back().second, 9);
}

// A submitting designer killed while its job is queued: the job prints all
// the same and its files go once it has.
// Its printing designer is held at its start, so the job is still queued
// when its submitter is killed however fast it would print.
TEST_F(PrintManagerKills, SubmitterKilledWhileItsJobIsQueued) {
  HoldWorkers();
  const pid_t submitter = PrintWithKvl(dir_ + "/kvl.err");
  ASSERT_GT(HeldWorker(), 0) << kvtest::ReadFile(dir_ + "/kvl.err");
  ASSERT_FALSE(Jobs().empty());
  kill(submitter, SIGKILL);
  EXPECT_EQ(Finish(submitter), -1);
  LetWorkersGo();
  ASSERT_TRUE(WaitFor([&] { return PrinterJobs() == 1; }, 120)) << Jobs();
  EXPECT_EQ(printer_.WaitForJobEnd(1), 9);
  EXPECT_TRUE(WaitFor([&] { return SpoolFiles().empty(); }, 60)) << Spooled();
}

// A print that fails in the printing designer: the designer that submitted
// it waits for the job's end, says why on its own standard error and
// fails; the print manager started by an earlier designer writes nothing
// into that designer's standard error. A print that works ends only once
// it has printed: the submitter heard the job's calls through its sink, and
// its frame's print notifier followed the job.
TEST_F(PrintManagerKills, TheSubmitterHearsHowItsJobEnded) {
  const pid_t first = PrintWithKvl(dir_ + "/first.err");
  EXPECT_EQ(Finish(first), 0) << kvtest::ReadFile(dir_ + "/first.err");
  // Printed once the run ended, files gone: the end reached the submitter.
  EXPECT_EQ(PrinterJobs(), 1);
  EXPECT_TRUE(SpoolFiles().empty()) << Spooled();
  const std::string firstErr = kvtest::ReadFile(dir_ + "/first.err");
  EXPECT_NE(firstErr.find("printing: print manager job summer.kvd completed (0x00000000)"), std::string::npos) << firstErr;
  // The frame's print notifier showed the job printing, then went.
  const size_t shown = firstErr.find("frame: print notifier 13");
  ASSERT_NE(shown, std::string::npos) << firstErr;
  EXPECT_NE(firstErr.find("frame: print notifier -1", shown), std::string::npos) << firstErr;
  ASSERT_TRUE(pm::pmPrintManagerRunning());
  const pid_t gone = Start({kBin + "/kvl", "-q:" + Sample() + ":KV Gone"}, dir_ + "/gone.err");
  EXPECT_EQ(Finish(gone), 2);
  const std::string err = kvtest::ReadFile(dir_ + "/gone.err");
  EXPECT_NE(err.find("print: summer.kvd was not printed on KV Gone: "), std::string::npos) << err;
  // The printing designer's own words, its trace lines aside.
  const size_t reason = err.find("was not printed on KV Gone: ");
  ASSERT_NE(reason, std::string::npos);
  EXPECT_NE(err.find("the printer \"KV Gone\" cannot be opened", reason), std::string::npos) << err;
  EXPECT_NE(err.compare(reason + std::strlen("was not printed on KV Gone: "), 4, "gx: "), 0) << err;
  EXPECT_EQ(kvtest::ReadFile(dir_ + "/first.err"), firstErr);
  EXPECT_TRUE(SpoolFiles().empty()) << Spooled();
}

}  // namespace

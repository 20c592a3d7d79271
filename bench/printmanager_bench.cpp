// The print manager's own cost, on a private session bus of the run.
//
// BM_SubmitToCompletion: a one-page job submitted with a sink, fetched by a
// printing program that already runs (this process: it takes the job, reads
// its data, reports one page and completes it at once, so nothing is
// printed), until the sink hears the completion: the time the print manager
// adds beyond the print itself (target under 100 ms). The print manager
// starts the job's program for every job, as it does for a printer with no
// job queued before it; that program here ("kvprnsvr --version") ends at
// once.
//
// BM_QueuedJobsMemory: the print manager's resident memory with 100 jobs of
// 64 KB queued for one printer, after all of them completed, and after a
// second round of 100: the queue holds what is queued and gives it back
// (flat across rounds).
#include <benchmark/benchmark.h>

#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kvprnsvr/pmclient.h"

extern char** environ;

namespace {

std::string BinDir() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return std::string();
  path[n] = 0;
  std::string p(path);
  return p.substr(0, p.rfind('/'));
}

// A dbus-daemon of the run's own, on a socket in a temporary folder.
class PrivateBus {
 public:
  PrivateBus() {
    char dir[] = "/tmp/kvpmbench.XXXXXX";
    if (!mkdtemp(dir)) return;
    dir_ = dir;
    const std::string config = dir_ + "/session.conf";
    std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                             " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                             "<busconfig><type>session</type><listen>unix:path="
                          << dir_ << "/bus</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                          << "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                          << "<allow own=\"*\"/></policy></busconfig>\n";
    std::string a0 = "dbus-daemon", a1 = "--config-file=" + config, a2 = "--nofork", a3 = "--nopidfile";
    char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), nullptr};
    if (posix_spawnp(&pid_, "dbus-daemon", nullptr, nullptr, argv, environ) != 0) {
      pid_ = -1;
      return;
    }
    struct stat st {};
    for (int i = 0; i < 100 && stat((dir_ + "/bus").c_str(), &st) != 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + dir_ + "/bus").c_str(), 1);
  }
  ~PrivateBus() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

 private:
  std::string dir_;
  pid_t pid_ = -1;
};

// The submitter's sink: counts the completions it heard.
struct Sink : pm::IKVPrintJobNotify {
  std::mutex mutex;
  std::condition_variable heard;
  int completed = 0;
  pm::HRESULT Completed(pm::HRESULT) override {
    std::lock_guard<std::mutex> lock(mutex);
    ++completed;
    heard.notify_all();
    return 0;
  }
  pm::HRESULT Stalled(const std::u16string&) override { return 0; }
  pm::HRESULT Resume(const std::u16string&) override { return 0; }
  pm::HRESULT CheckCancel(int32_t) override { return 0; }
  pm::HRESULT SetStatus(const std::u16string&) override { return 0; }
  pm::HRESULT GetData(pm::PMVARIANT*) override { return 0; }
  pm::HRESULT SetProgress(int32_t, int32_t) override { return 0; }
  pm::HRESULT SetWindow(uint32_t) override { return 0; }
  pm::HRESULT SetDeviceName(const std::u16string&) override { return 0; }
  bool WaitFor(int count) {
    std::unique_lock<std::mutex> lock(mutex);
    return heard.wait_for(lock, std::chrono::seconds(30), [&] { return completed >= count; });
  }
};

struct Run {
  PrivateBus bus;
  std::string bin = BinDir();
  std::u16string program;
  std::unique_ptr<pm::IKVPrintSvr2> svr;
  Run() {
    program = std::u16string(bin.begin(), bin.end()) + u"/kvprnsvr";
    svr = pm::pmCreatePrintSvr(true, bin + "/kvprnsvr");
  }
  pm::HRESULT Submit(const std::u16string& printer, size_t bytes, Sink* sink) {
    std::vector<uint8_t> block(bytes, 0x5A);
    pm::PMVARIANT data, files;
    pm::pmBlockToVariant(block.data(), static_cast<uint32_t>(block.size()), &data);
    return svr->StartPrintJobNotify(u"Korvaline", u"Label", printer, program, u"--version", data, files, 0, sink);
  }
  // The printing program's part: the next job of the printer, its data,
  // one page reported, completed.
  bool Serve(const std::u16string& printer) {
    pm::IKVPrintSvrJob* job = nullptr;
    for (int i = 0; i < 3000 && svr->GetNextJob(program, printer, &job) != pm::PM_S_OK; ++i)
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    if (!job) return false;
    std::unique_ptr<pm::IKVPrintSvrJob> held(job);
    pm::PMVARIANT data;
    if (job->GetData(&data) != pm::PM_S_OK) return false;
    job->SetStatus(u"Printing page 1");
    job->SetProgress(1, 1);
    return job->Completed(0) == pm::PM_S_OK;
  }
  // The print manager's resident memory in KB (its process found through
  // the bus).
  long ServerRssKb() {
    sd_bus* bus = nullptr;
    if (sd_bus_open_user(&bus) < 0) return -1;
    sd_bus_message* reply = nullptr;
    uint32_t pid = 0;
    if (sd_bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                           "GetConnectionUnixProcessID", nullptr, &reply, "s", "kvprnsvr.KVPrintSvr") >= 0)
      sd_bus_message_read(reply, "u", &pid);
    sd_bus_message_unref(reply);
    sd_bus_flush_close_unref(bus);
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (pid && std::getline(status, line))
      if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
  }
};

// Made by main before the runs and ended after them (the bus, and with it
// the print manager, go).
Run* g_run = nullptr;
Run& TheRun() { return *g_run; }

void BM_SubmitToCompletion(benchmark::State& state) {
  Run& run = TheRun();
  if (!run.svr) {
    state.SkipWithError("no print manager");
    return;
  }
  Sink sink;
  int done = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (run.Submit(u"Bench", 4096, &sink) != pm::PM_S_OK || !run.Serve(u"Bench") || !sink.WaitFor(++done)) {
      state.SkipWithError("the job did not complete");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  run.svr->UnregisterJobNotify(&sink);
}
BENCHMARK(BM_SubmitToCompletion)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_QueuedJobsMemory(benchmark::State& state) {
  Run& run = TheRun();
  if (!run.svr) {
    state.SkipWithError("no print manager");
    return;
  }
  Sink sink;
  long base = 0, queued = 0, after1 = 0, after2 = 0;
  int done = 0;
  for (auto _ : state) {
    base = run.ServerRssKb();
    for (int round = 0; round < 2; ++round) {
      for (int i = 0; i < 100; ++i)
        if (run.Submit(u"Memory", 64 * 1024, &sink) != pm::PM_S_OK) state.SkipWithError("refused");
      if (round == 0) queued = run.ServerRssKb();
      for (int i = 0; i < 100; ++i)
        if (!run.Serve(u"Memory")) state.SkipWithError("not served");
      done += 100;
      if (!sink.WaitFor(done)) state.SkipWithError("not all completed");
      (round == 0 ? after1 : after2) = run.ServerRssKb();
    }
  }
  state.counters["rss_base_kb"] = static_cast<double>(base);
  state.counters["rss_100_queued_kb"] = static_cast<double>(queued);
  state.counters["rss_after_round1_kb"] = static_cast<double>(after1);
  state.counters["rss_after_round2_kb"] = static_cast<double>(after2);
  run.svr->UnregisterJobNotify(&sink);
}
BENCHMARK(BM_QueuedJobsMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  double load[3] = {0, 0, 0};
  if (getloadavg(load, 3) > 0) std::printf("load average before the run: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
  g_run = new Run();
  benchmark::RunSpecifiedBenchmarks();
  delete g_run;
  if (getloadavg(load, 3) > 0) std::printf("load average after the run: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
  benchmark::Shutdown();
  return 0;
}

// Thumbnails: the sample project as the designer saves it (with its stored
// preview), thumbnailed at 256 pixels by the thumbnailer program started
// afresh each time, as a file manager runs it (cold: a new process that
// loads its libraries and reads the file), and by the library in a running
// process. Target: under 100 ms for the cold run. The cold run's wall and
// processor time (the child's, from wait, with the spawning thread's) are
// set beside those of a trivial program (/bin/true) started the same way in
// the same run, which shows what the machine's load makes of a bare start.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "kvshellex/shellex.h"
#include "ratio_report.h"

extern char** environ;

namespace {

int RunProgram(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", 1, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", 1, 0);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

const std::string& Folder() {
  static const std::string dir = [] {
    const char* t = std::getenv("TMPDIR");
    std::string d = std::string(t && *t ? t : "/tmp") + "/kvbench-thumbXXXXXX";
    return std::string(mkdtemp(d.data()) ? d : "/tmp");
  }();
  return dir;
}

// The sample saved by the designer's own save (kvedit with an empty script).
const std::string& Saved() {
  static const std::string path = [] {
    const std::string p = Folder() + "/saved.kvd", script = Folder() + "/empty.txt";
    RunProgram({"/bin/sh", "-c", ": > '" + script + "'"});
    RunProgram({std::string(KV_BIN_DIR) + "/kvedit", KV_SAMPLE_PROJECT, script, p});
    return p;
  }();
  return path;
}

// Each start timed from the spawn to the wait: wall as manual time, the
// child's processor time (user and system) as "cpu_s".
void Started(benchmark::State& state, const std::vector<std::string>& args, const char* failure) {
  kvbench::PartTimer timer(state);
  for (auto _ : state) {
    timer.Start();
    const int status = RunProgram(args);
    timer.Stop();
    if (status != 0) state.SkipWithError(failure);
  }
}

void BM_ThumbnailerCold256(benchmark::State& state) {
  Saved();  // made once, outside the timing
  Started(state, {std::string(KV_BIN_DIR) + "/kvthumbnail", "-s", "256", Saved(), Folder() + "/cold.png"},
          "the thumbnailer failed");
}

void BM_ProcessStart(benchmark::State& state) { Started(state, {"/bin/true"}, "/bin/true failed"); }

void BM_ThumbnailInProcess256(benchmark::State& state) {
  const std::string out = Folder() + "/warm.png";
  for (auto _ : state) {
    CHandler h;
    h.InitializeWithFile(Saved());
    std::vector<uint8_t> small;
    int32_t kind = 0, sw = 0, sh = 0;
    ShxError e;
    if (!h.GetThumbnailFitted(256, &small, &sw, &sh, &kind, &e)) state.SkipWithError(e.why.c_str());
    std::string why;
    if (!shxWritePng(out, small, sw, sh, Saved(), &why)) state.SkipWithError(why.c_str());
  }
}

// After the runs, the cold run against its target: its wall and
// processor time, the reference's, what is left of the cold run once a bare
// process start is taken off, and the load the machine was under.
class ThumbnailReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
      const double unit = benchmark::GetTimeUnitMultiplier(r.time_unit);
      auto cpu = r.counters.find("cpu_s");
      times_[r.benchmark_name()] = {r.GetAdjustedRealTime() / unit, cpu != r.counters.end() ? double(cpu->second) : 0};
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    auto cold = times_.find(kCold), start = times_.find(kStart);
    if (cold == times_.end() || start == times_.end()) return;
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) < 1) load[0] = -1;
    const double wall = cold->second.first * 1e3, cpu = cold->second.second * 1e3;
    std::printf("\ncold thumbnail at 256 px: wall %.1f ms, cpu %.1f ms; /bin/true: wall %.1f ms, cpu %.1f ms;\n"
                "less the process start: wall %.1f ms, cpu %.1f ms; load %.2f; target wall under 100 ms%s\n",
                wall, cpu, start->second.first * 1e3, start->second.second * 1e3, wall - start->second.first * 1e3,
                cpu - start->second.second * 1e3, load[0], wall < 100 ? "" : "  MISSED");
    std::fflush(stdout);
  }

 private:
  static constexpr const char* kCold = "BM_ThumbnailerCold256/manual_time";
  static constexpr const char* kStart = "BM_ProcessStart/manual_time";
  std::map<std::string, std::pair<double, double>> times_;  // wall, cpu seconds per iteration
};

}  // namespace

BENCHMARK(BM_ThumbnailerCold256)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProcessStart)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThumbnailInProcess256)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  ThumbnailReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

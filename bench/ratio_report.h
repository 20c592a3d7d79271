// A console reporter that also prints, after the runs, the time of each of
// our patterns and of its reference measured in the same run, both as wall
// time and as processor time, with the two ratios (ours / reference) next
// to the target. The target is held against the processor-time ratio,
// which a busy machine disturbs less; run pinned to one core (taskset -c 7)
// so the wall times compare too. A benchmark that measures a child process
// or only part of an iteration reports its processor time in the counter
// "cpu_s" (seconds per iteration) and its wall time as manual time.
#pragma once

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <ctime>
#include <map>
#include <string>
#include <vector>

namespace kvbench {

struct Pair {
  std::string label;
  std::string ours;       // benchmark name, as reported
  std::string reference;  // benchmark name, as reported
  double target;          // the ratio ours / reference must stay at or below
};

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  explicit RatioReporter(std::vector<Pair> pairs) : pairs_(std::move(pairs)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
      const std::string name = r.benchmark_name();
      const double unit = benchmark::GetTimeUnitMultiplier(r.time_unit);
      Times t;
      t.wall = r.GetAdjustedRealTime() / unit;
      auto cpu = r.counters.find("cpu_s");
      t.cpu = cpu != r.counters.end() ? double(cpu->second) : r.GetAdjustedCPUTime() / unit;
      times_[name] = t;
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-52s %21s %21s %15s %7s\n", "ratio (ours / reference)", "ours wall / cpu",
                "reference wall / cpu", "ratio wall/cpu", "target");
    for (const Pair& p : pairs_) {
      auto a = times_.find(p.ours), b = times_.find(p.reference);
      if (a == times_.end() || b == times_.end() || b->second.cpu <= 0 || b->second.wall <= 0) continue;
      const double wall = a->second.wall / b->second.wall, cpu = a->second.cpu / b->second.cpu;
      std::printf("%-52s %9.3f / %9.3fms %9.3f / %9.3fms %7.4f/%7.4f %7.4f%s\n", p.label.c_str(),
                  a->second.wall * 1e3, a->second.cpu * 1e3, b->second.wall * 1e3, b->second.cpu * 1e3,
                  wall, cpu, p.target, cpu <= p.target ? "" : "  MISSED");
    }
    std::fflush(stdout);
  }

 private:
  struct Times {
    double wall = 0, cpu = 0;  // seconds per iteration
  };
  std::vector<Pair> pairs_;
  std::map<std::string, Times> times_;
};

// Clocks for benchmarks that time a part of each iteration themselves:
// wall time, and this thread's processor time.
inline double WallNow() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}
inline double CpuNow() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}
// Burns the given seconds of this process's processor time: the reference
// row a measured step is compared with (a ratio above 1 means the step took
// longer).
inline void BurnProcessorTime(double seconds) {
  timespec start{}, now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &start);
  do clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  while (double(now.tv_sec - start.tv_sec) + double(now.tv_nsec - start.tv_nsec) / 1e9 < seconds);
}
// The processor time of the waited-for child processes so far.
inline double ChildCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_CHILDREN, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// Times a part of each iteration: the wall time becomes the iteration's
// manual time, the processor time (of this thread, plus that of child
// processes waited for) the counter "cpu_s" at the end.
class PartTimer {
 public:
  explicit PartTimer(benchmark::State& state) : state_(state) {}
  ~PartTimer() { state_.counters["cpu_s"] = benchmark::Counter(cpu_, benchmark::Counter::kAvgIterations); }
  void Start() {
    wall0_ = WallNow();
    cpu0_ = CpuNow() + ChildCpuSeconds();
  }
  void Stop() {
    state_.SetIterationTime(WallNow() - wall0_);
    cpu_ += CpuNow() + ChildCpuSeconds() - cpu0_;
  }

 private:
  benchmark::State& state_;
  double wall0_ = 0, cpu0_ = 0, cpu_ = 0;
};

// The main of a benchmark program with ratio pairs.
inline int RunWithRatios(int argc, char** argv, std::vector<Pair> pairs) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter(std::move(pairs));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace kvbench

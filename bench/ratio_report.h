// A console reporter that also prints, after the runs, the time of each of
// our patterns divided by the time of its reference measured in the same
// run, next to the target ratio. Benchmarks that measure real or manual
// time are compared by it; the others by CPU time, which a busy machine
// disturbs less.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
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
      const bool real = name.find("/real_time") != std::string::npos ||
                        name.find("/manual_time") != std::string::npos;
      seconds_[name] = (real ? r.GetAdjustedRealTime() : r.GetAdjustedCPUTime()) /
                       benchmark::GetTimeUnitMultiplier(r.time_unit);
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-48s %12s %12s %8s %8s\n", "ratio (ours / reference)", "ours", "reference",
                "ratio", "target");
    for (const Pair& p : pairs_) {
      auto a = seconds_.find(p.ours), b = seconds_.find(p.reference);
      if (a == seconds_.end() || b == seconds_.end() || b->second <= 0) continue;
      const double ratio = a->second / b->second;
      std::printf("%-48s %10.3fms %10.3fms %8.4f %7.4f%s\n", p.label.c_str(), a->second * 1e3,
                  b->second * 1e3, ratio, p.target, ratio <= p.target ? "" : "  MISSED");
    }
    std::fflush(stdout);
  }

 private:
  std::vector<Pair> pairs_;
  std::map<std::string, double> seconds_;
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

// Thumbnails: the sample project as the designer saves it (with its stored
// preview), thumbnailed at 256 pixels by the thumbnailer program started
// afresh each time, as a file manager runs it (cold: a new process that
// loads its libraries and reads the file), and by the library in a running
// process. Target: under 100 ms for the cold run.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "kvshellex/shellex.h"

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

void BM_ThumbnailerCold256(benchmark::State& state) {
  const std::string out = Folder() + "/cold.png";
  for (auto _ : state)
    if (RunProgram({std::string(KV_BIN_DIR) + "/kvthumbnail", "-s", "256", Saved(), out}) != 0)
      state.SkipWithError("the thumbnailer failed");
}

void BM_ThumbnailInProcess256(benchmark::State& state) {
  const std::string out = Folder() + "/warm.png";
  for (auto _ : state) {
    CHandler h;
    h.InitializeWithFile(Saved());
    std::vector<uint8_t> rgba, small;
    int32_t w = 0, ht = 0, kind = 0, sw = 0, sh = 0;
    ShxError e;
    if (!h.GetThumbnail(&rgba, &w, &ht, &kind, &e)) state.SkipWithError(e.why.c_str());
    shxScaleToFit(rgba, w, ht, 256, &small, &sw, &sh);
    std::string why;
    if (!shxWritePng(out, small, sw, sh, Saved(), &why)) state.SkipWithError(why.c_str());
  }
}

}  // namespace

BENCHMARK(BM_ThumbnailerCold256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThumbnailInProcess256)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

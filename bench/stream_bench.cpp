// Streams against the system: a 50 MB file written and then read back
// through gxWrite/gxRead in 2-byte, 4-byte and 64 KB items, against `cp` of
// the same file (which reads and writes it once); and 50 MB compressed
// through the block-compressed stream, at the document writer's chunk of
// 4,096 bytes and at 64 KB, against zlib's compress2 of the whole.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "gxmemman/compress.h"
#include "gxmemman/stream.h"
#include "ratio_report.h"

namespace {

constexpr uint32_t kFileBytes = 50u * 1024 * 1024;

std::string TempDir() {
  const char* t = std::getenv("TMPDIR");
  return t && *t ? t : "/tmp";
}
const std::string& SourcePath() {
  static const std::string p = TempDir() + "/kvbench-stream-src.bin";
  return p;
}
const std::string& CopyPath() {
  static const std::string p = TempDir() + "/kvbench-stream-copy.bin";
  return p;
}
std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Writes kFileBytes through gxWrite in items of `item` bytes, then reads
// them back the same way.
bool WriteAndRead(uint32_t item, const std::string& path) {
  static std::vector<uint8_t> data(64 * 1024, 0x5A);
  const std::u16string w = Wide(path);
  GXFILE f = gxOpen(w.c_str(), "wb");
  if (!f) return false;
  const uint32_t count = kFileBytes / item;
  bool ok = true;
  for (uint32_t i = 0; i < count && ok; ++i) ok = gxWrite(data.data(), item, 1, f) == 1;
  ok = gxClose(f) > 0 && ok;  // 1: flushed and closed
  f = gxOpen(w.c_str(), "rb");
  if (!f) return false;
  uint64_t sum = 0;
  for (uint32_t i = 0; i < count && ok; ++i) {
    ok = gxRead(data.data(), item, 1, f) == 1;
    sum += data[0];
  }
  gxClose(f);
  benchmark::DoNotOptimize(sum);
  return ok;
}

void BM_GxItems(benchmark::State& state) {
  const uint32_t item = uint32_t(state.range(0));
  for (auto _ : state)
    if (!WriteAndRead(item, CopyPath())) state.SkipWithError("stream failed");
  state.SetBytesProcessed(int64_t(state.iterations()) * kFileBytes * 2);
}

// cp's wall time is from the fork to its end; its processor time is that
// of the cp process (user and system).
void BM_Cp(benchmark::State& state) {
  if (!WriteAndRead(64 * 1024, SourcePath())) state.SkipWithError("source not written");
  kvbench::PartTimer timer(state);
  for (auto _ : state) {
    timer.Start();
    pid_t pid = fork();
    if (pid == 0) {
      execlp("cp", "cp", SourcePath().c_str(), CopyPath().c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    timer.Stop();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("cp failed");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kFileBytes * 2);
}

// Text-like data: words from a small vocabulary with numbers, as documents
// and settings hold.
const std::vector<uint8_t>& Compressible() {
  static const std::vector<uint8_t> data = [] {
    const char* words[] = {"label ", "disc ", "cover ", "<Text>", "</Text>", "font=\"Arial\" ",
                           "x=", "y=", "\r\n", "colour ", "0x00FF00 ", "playlist "};
    std::mt19937 rng(5);
    std::vector<uint8_t> d;
    d.reserve(kFileBytes + 64);
    while (d.size() < kFileBytes) {
      const char* w = words[rng() % 12];
      d.insert(d.end(), w, w + std::char_traits<char>::length(w));
      if (rng() % 4 == 0) {
        const std::string n = std::to_string(rng() % 10000) + " ";
        d.insert(d.end(), n.begin(), n.end());
      }
    }
    return d;
  }();
  return data;
}

void BM_CompressedStream(benchmark::State& state) {
  const auto& data = Compressible();
  for (auto _ : state) {
    GXFILE mem = gxOpen(u"", "wm");
    GXFILE c = gxCreateCompressed(mem, uint32_t(state.range(0)));
    if (!mem || !c || gxWrite(data.data(), 1, uint32_t(data.size()), c) != int32_t(data.size()))
      state.SkipWithError("compressed write failed");
    gxClose(c);
    benchmark::DoNotOptimize(gxTell(mem));
    vmFree(gxCloseMem(mem));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * data.size());
}

void BM_Compress2(benchmark::State& state) {
  const auto& data = Compressible();
  std::vector<uint8_t> out(compressBound(uLong(data.size())));
  for (auto _ : state) {
    uLongf n = uLongf(out.size());
    if (compress2(out.data(), &n, data.data(), uLong(data.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
      state.SkipWithError("compress2 failed");
    benchmark::DoNotOptimize(n);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * data.size());
}

BENCHMARK(BM_Cp)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_GxItems)->Arg(2)->Arg(4)->Arg(65536)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompressedStream)->Arg(4096)->Arg(65536)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Compress2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  using kvbench::Pair;
  const int r = kvbench::RunWithRatios(
      argc, argv,
      {
          Pair{"50 MB in 2-byte items / cp", "BM_GxItems/2", "BM_Cp/manual_time", 2.0},
          Pair{"50 MB in 4-byte items / cp", "BM_GxItems/4", "BM_Cp/manual_time", 1.5},
          Pair{"50 MB in 64 KB items / cp", "BM_GxItems/65536", "BM_Cp/manual_time", 1.5},
          // No target was set for compression: 1.18 is the figure measured
          // at 64 KB before, held at both chunk sizes.
          Pair{"50 MB block-compressed, 4 KB chunks / compress2", "BM_CompressedStream/4096",
               "BM_Compress2", 1.18},
          Pair{"50 MB block-compressed, 64 KB chunks / compress2", "BM_CompressedStream/65536",
               "BM_Compress2", 1.18},
      });
  unlink(SourcePath().c_str());
  unlink(CopyPath().c_str());
  return r;
}

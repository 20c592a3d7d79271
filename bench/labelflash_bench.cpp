// Labelflash label encoding and writing.
//
// BM_LightnessRaster: a full label image (116 mm at 600 dpi: 2740 x 2740
// pixels, a 24-bit bitmap file) turned into the write's lightness raster,
// against BM_PlainPixelLoop, which reads the same pixel bytes and computes
// each pixel's weighted lightness in a plain loop (target 2).
//
// BM_WriteLabel/overlap: the same image written onto a simulated drive at
// its highest speed entry (7875 rpm, factor 189/4, ring spacing 95/8 um) with
// 1 and 16 passes: the wall time from PrintBitmap to the end of the write
// and the processor time of every thread of the process meanwhile, against
// BM_DriveTime/overlap, the time the drive itself takes for that label (the
// module's own estimate, in minutes: revolutions / rpm). The writer keeps
// up with the drive when its processor time is well below the drive's time
// (target 0.5). On the simulated drive a WRITE costs nothing, so the write
// thread waits on the ring by yielding where a real drive would block it.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "lls/simdrive.h"
#include "llsbridge.h"
#include "ratio_report.h"

namespace {

constexpr uint32_t kSide = 2740;

void Put32(std::string& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = char(v >> (8 * i));
}

// The label image, written once: a gradient with a pattern over it.
const std::string& LabelImage() {
  static const std::string path = [] {
    const uint32_t stride = (kSide * 3 + 3) / 4 * 4;
    std::string b(54 + size_t(stride) * kSide, '\0');
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, uint32_t(b.size()));
    Put32(b, 10, 54);
    Put32(b, 14, 40);
    Put32(b, 18, kSide);
    Put32(b, 22, kSide);
    b[26] = 1;
    b[28] = 24;
    for (uint32_t y = 0; y < kSide; ++y)
      for (uint32_t x = 0; x < kSide; ++x) {
        char* px = &b[54 + size_t(y) * stride + size_t(x) * 3];
        px[0] = char(x * 255 / kSide);
        px[1] = char(y * 255 / kSide);
        px[2] = char((x ^ y) & 0xFF);
      }
    const std::string p = (std::filesystem::temp_directory_path() / "kv_labelflash_bench.bmp").string();
    std::ofstream(p, std::ios::binary | std::ios::trunc) << b;
    return p;
  }();
  return path;
}

void BM_LightnessRaster(benchmark::State& state) {
  const int fd = ::open(LabelImage().c_str(), O_RDONLY);
  lls::BitmapInfo info;
  if (fd < 0 || lls::ReadBitmapHeader(fd, &info) != 0) {
    state.SkipWithError("no label image");
    return;
  }
  const double gamma = lls::GammaFor(95.0 / 8);
  std::vector<uint8_t> raster;
  for (auto _ : state) {
    if (lls::ReadGrayRaster(fd, info, gamma, &raster) != 0) state.SkipWithError("raster failed");
    benchmark::DoNotOptimize(raster.data());
  }
  ::close(fd);
  state.SetBytesProcessed(int64_t(state.iterations()) * info.stride * info.height);
}

void BM_PlainPixelLoop(benchmark::State& state) {
  const int fd = ::open(LabelImage().c_str(), O_RDONLY);
  const uint32_t stride = (kSide * 3 + 3) / 4 * 4;
  std::vector<uint8_t> bytes(size_t(stride) * kSide), raster(size_t(kSide) * kSide);
  for (auto _ : state) {
    if (pread(fd, bytes.data(), bytes.size(), 54) != ssize_t(bytes.size())) state.SkipWithError("short read");
    uint8_t* out = raster.data();
    for (uint32_t y = 0; y < kSide; ++y) {
      const uint8_t* px = bytes.data() + size_t(y) * stride;
      for (uint32_t x = 0; x < kSide; ++x, px += 3) *out++ = uint8_t((299u * px[2] + 587u * px[1] + 114u * px[0]) / 1000u);
    }
    benchmark::DoNotOptimize(raster.data());
  }
  ::close(fd);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

double ProcessCpu() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The simulated drive of the label tool: 7875 and 4500 rpm, the first the
// highest.
aspi::SimDriveSetup SimulatedDrive() {
  aspi::SimDriveSetup s;
  s.vendor = "KORVALIN";
  s.product = "LABELFLASH SIM";
  s.revision = "1.00";
  s.page = aspi::aspiSimPage({{7875, 1, 189, 4, 1}, {4500, 1, 27, 1, 1}}, 95, 1, 8, 26);
  return s;
}

void BM_WriteLabel(benchmark::State& state) {
  const int32_t overlap = int32_t(state.range(0));
  aspi::SimDrive sim(SimulatedDrive());
  aspi::aspiUseSimulatedDrives({&sim});
  ILlsDrive* drive = nullptr;
  if (LlsInit(&IID_ILlsDrive, &drive) != 0) {
    state.SkipWithError("no drive object");
    aspi::aspiUseDevices(nullptr);
    return;
  }
  std::u16string path;
  for (char c : LabelImage()) path += char16_t(uint8_t(c));
  double cpu = 0, minutes = 0;
  for (auto _ : state) {
    drive->IsLlsDiscLoaded(0);  // closes the tray the last write opened
    const double wall0 = kvbench::WallNow(), cpu0 = ProcessCpu();
    HRESULT r = drive->PrintBitmap(0, 0, overlap, path.c_str());
    int32_t percent = 0;
    if (r == 0) {
      while ((r = drive->GetProgress(&percent)) == 1) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    state.SetIterationTime(kvbench::WallNow() - wall0);
    cpu += ProcessCpu() - cpu0;
    if (r != 0) {
      char why[64];
      std::snprintf(why, sizeof why, "the write failed: 0x%08X", unsigned(r));
      state.SkipWithError(why);
    }
  }
  drive->GetTimeEstimate(0, 0, overlap, &minutes);
  state.counters["cpu_s"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
  state.counters["drive_s"] = minutes * 60;
  state.counters["writes"] = double(sim.State().writes.size()) / double(state.iterations());
  drive->Release();
  aspi::aspiUseDevices(nullptr);
}

// The drive's own time for the label: no work, its length as manual time.
void BM_DriveTime(benchmark::State& state) {
  aspi::SimDrive sim(SimulatedDrive());
  aspi::aspiUseSimulatedDrives({&sim});
  ILlsDrive* drive = nullptr;
  double minutes = 0;
  if (LlsInit(&IID_ILlsDrive, &drive) == 0) {
    drive->GetTimeEstimate(0, 0, int32_t(state.range(0)), &minutes);
    drive->Release();
  }
  aspi::aspiUseDevices(nullptr);
  for (auto _ : state) state.SetIterationTime(minutes * 60);
  state.counters["cpu_s"] = minutes * 60;
}

BENCHMARK(BM_LightnessRaster)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainPixelLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteLabel)->Arg(1)->Arg(16)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DriveTime)->Arg(1)->Arg(16)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return kvbench::RunWithRatios(argc, argv,
                                {{"lightness raster / plain pixel loop", "BM_LightnessRaster", "BM_PlainPixelLoop", 2},
                                 {"label write, 1 pass / drive time", "BM_WriteLabel/1/iterations:1/manual_time",
                                  "BM_DriveTime/1/iterations:1/manual_time", 0.5},
                                 {"label write, 16 passes / drive time", "BM_WriteLabel/16/iterations:1/manual_time",
                                  "BM_DriveTime/16/iterations:1/manual_time", 0.5}});
}

// The background browser over a folder of 1,000 pictures: the time from
// asking for the browser to its first page of previews drawn in a disc's
// shape, as the Backgrounds command opens it.
//
// - Browser_FirstPageCached: the folder's library and the previews' reduced
//   copies already made, as every opening after the first in a run finds
//   them (the target: under 300 ms).
// - Browser_FirstPageCold: the first opening in a run: the folder scanned
//   into its library and the first page's reduced copies made from the
//   pictures (shown for comparison; no target).
// - Budget/300: 300 ms of processor time burned in the same run, the
//   reference the cached opening is held against (ratio at or below 1).
//
// Run pinned to one core: taskset -c 7 build/bench/bin/bench_bgbrowser_bench
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>

#include "designs/bgcommands.h"
#include "designs/bgfolders.h"
#include "designs/bgpreview.h"
#include "gxwin/gdi.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "kvos/utf.h"
#include "ratio_report.h"

extern const GXRESTABLE gxres_kvl;

namespace {

constexpr int32_t kPictures = 1000;
std::string g_root;

// A folder of pictures of 640 x 480 pixels (each a gradient of its own),
// written once for the run.
std::string Folder() {
  if (!g_root.empty()) return g_root + "/pictures";
  char pattern[] = "/tmp/kvbgbench-XXXXXX";
  if (!mkdtemp(pattern)) return "";
  g_root = pattern;
  const std::string folder = g_root + "/pictures";
  std::filesystem::create_directories(folder);
  std::filesystem::create_directories(g_root + "/user");
  for (int32_t i = 0; i < kPictures; ++i) {
    HDC dc = gxGetDIBDC(640, 480);
    if (!dc) return "";
    int32_t w = 0, h = 0, stride = 0;
    uint8_t* pixels = const_cast<uint8_t*>(gxGetDCImage(dc, &w, &h, &stride));
    for (int32_t y = 0; pixels && y < h; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(pixels + static_cast<size_t>(y) * stride);
      for (int32_t x = 0; x < w; ++x)
        row[x] = 0xFF000000u | (static_cast<uint32_t>((x + i * 7) & 0xFF) << 16) |
                 (static_cast<uint32_t>((y + i * 13) & 0xFF) << 8) | static_cast<uint32_t>(i & 0xFF);
    }
    char name[64];
    std::snprintf(name, sizeof name, "/picture %04d.png", i);
    const bool saved = gxSaveDCToPng(dc, (folder + name).c_str());
    gxDeleteDC(dc);
    if (!saved) return "";
  }
  return folder;
}

// One opening of the browser in library mode on the folder, its first page
// of previews drawn for a disc, then cancelled.
bool OpenBrowser(const std::u16string& folders) {
  if (!gxScriptAdd("dialog 1122: cancel")) return false;
  char16_t result[261] = {};
  int32_t mode = 1, number = 0, folder = 0;
  ARTPREVIEWSTR disc;
  disc.labelWidth = disc.labelHeight = 5669;  // 120 mm
  disc.disc = 1;
  disc.hole = 850;
  artBackgroundBrowser(nullptr, result, nullptr, folders.c_str(), &mode, &number, &folder, u"", nullptr, &disc);
  return gxScriptPending() == 0;
}

std::u16string FolderList() {
  const std::string folder = Folder();
  if (folder.empty()) return u"";
  return kvos::ToUtf16(folder) + u'\0' + u'\0';
}

void Prepare() {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  mfSetArtFolders(kvos::ToUtf16(g_root + "/none").c_str(), kvos::ToUtf16(g_root + "/user/").c_str(), u"", nullptr);
}

void Browser_FirstPageCached(benchmark::State& state) {
  const std::u16string folders = FolderList();
  if (folders.empty()) return state.SkipWithError("the pictures could not be written");
  Prepare();
  if (!OpenBrowser(folders)) return state.SkipWithError("the browser did not open");  // library and copies made
  for (auto _ : state)
    if (!OpenBrowser(folders)) return state.SkipWithError("the browser did not open");
}
BENCHMARK(Browser_FirstPageCached)->Unit(benchmark::kMillisecond)->Iterations(20);

void Browser_FirstPageCold(benchmark::State& state) {
  const std::u16string folders = FolderList();
  if (folders.empty()) return state.SkipWithError("the pictures could not be written");
  Prepare();
  for (auto _ : state) {
    state.PauseTiming();
    artForgetThumbnails();
    state.ResumeTiming();
    // A rebuild stands for the first scan of the run.
    mfBuildPictureLibrary(folders.c_str(), 1);
    if (!OpenBrowser(folders)) return state.SkipWithError("the browser did not open");
  }
}
BENCHMARK(Browser_FirstPageCold)->Unit(benchmark::kMillisecond)->Iterations(5);

// Burns the budget in processor time.
void Budget(benchmark::State& state) {
  const double budget = double(state.range(0)) / 1000.0;
  for (auto _ : state) kvbench::BurnProcessorTime(budget);
}
BENCHMARK(Budget)->Arg(300)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  using kvbench::Pair;
  const std::vector<Pair> pairs = {
      {"first page of 1,000 pictures, cached / 300 ms", "Browser_FirstPageCached/iterations:20",
       "Budget/300/iterations:5", 1.0},
      {"first page of 1,000 pictures, cold / 300 ms", "Browser_FirstPageCold/iterations:5", "Budget/300/iterations:5",
       1e9},
  };
  const int rc = kvbench::RunWithRatios(argc, argv, pairs);
  if (!g_root.empty()) std::filesystem::remove_all(g_root);
  return rc;
}

// The picture editor as its user waits for it, on a 4,000 x 3,000 pixel
// JPEG photo in an editor window of 1,000 x 700 pixels:
// - opening: the edit record handed to the editor window (message 1024),
//   the loader thread reading the photo, the picture fitted and painted
//   once; beside it, decoding the same file once with libjpeg alone;
// - a variant preview: with an effect of the variant grid chosen, a click
//   on another thumbnail, the preview made and the window painted, for
//   each effect of the grid.
// Targets: the opening under 300 ms and each variant preview under 50 ms,
// each measured against a row that burns that budget in processor time
// (the whole process's, since the loader runs on a thread of its own).
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "../bcpictool/editor.h"
#include "gxwin/gdi.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "kvjpeg.h"
#include "kvos/utf.h"
#include "jpeg_reference.h"
#include "ratio_report.h"

namespace {

using namespace pictool;

constexpr int32_t kWindowWidth = 1000, kWindowHeight = 700;

std::string Temp() { return "/tmp/kv_picedit_bench_" + std::to_string(getpid()) + ".jpg"; }

// A photo-like picture: smooth shading with a fine texture over it, so the
// coder has real detail to keep.
const std::string& Photo() {
  static const std::string bytes = [] {
    const std::string jpeg = kvtest::MakeJpeg(4000, 3000, {1, 300, false}, [](uint32_t x, uint32_t y, uint8_t* rgb) {
      const uint32_t grain = (x * 7 + y * 13 + ((x * y) >> 5)) & 0x1F;
      rgb[0] = static_cast<uint8_t>(x / 20 + grain);
      rgb[1] = static_cast<uint8_t>(y / 15 + grain);
      rgb[2] = static_cast<uint8_t>(((x + y) / 30) ^ grain);
    });
    FILE* f = std::fopen(Temp().c_str(), "wb");
    if (f) {
      std::fwrite(jpeg.data(), 1, jpeg.size(), f);
      std::fclose(f);
    }
    return jpeg;
  }();
  return bytes;
}

LRESULT HostProc(HWND w, uint32_t m, WPARAM wp, LPARAM lp) { return DefWindowProc(w, m, wp, lp); }

struct Editor {
  HWND host{}, window{};
  bcPictureEditor* e = nullptr;
  HDC dc{};
  std::u16string path;

  Editor() {
    Photo();
    path = kvos::ToUtf16(Temp());
    if (!gxPicToolInit(HINSTANCE())) return;
    if (!gxClassExists(u"PicEditBenchHost")) {
      GXWNDCLASS c{};
      c.proc = HostProc;
      c.className = u"PicEditBenchHost";
      gxRegisterClass(&c);
    }
    const RECT r{0, 0, kWindowWidth, kWindowHeight};
    host = gxCreateWindow(u"PicEditBenchHost", u"", 0, &r, HWND(), 0, HINSTANCE(), nullptr);
    window = gxCreateWindow(u"BCPictureEditorClass", u"", 0x50000000u | 0x0D, &r, host, 1002, HINSTANCE(), nullptr);
    e = EditorOf(window);
    EditorOptions o{0, 0, 3};  // no questions
    SendMessage(window, kMsgSetOptions, 0, reinterpret_cast<LPARAM>(&o));
    dc = gxGetDIBDC(kWindowWidth, kWindowHeight);
  }
  ~Editor() {
    if (dc) gxDeleteDC(dc);
    if (host) DestroyWindow(host);
    gxPump();
  }

  // Opens the photo as the dialog does and waits until it is shown.
  bool Open() {
    GXPICEDITPIC r{};
    std::u16string p = path;
    r.picturePath = p.data();
    SendMessage(window, kMsgLoad, 0, reinterpret_cast<LPARAM>(&r));
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (SendMessage(window, kMsgIsLoading, 0, 0) && std::chrono::steady_clock::now() < limit) {
      gxPump();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    gxPump();
    Paint();
    return e && e->HasBitmap();
  }
  void Paint() { gxTestPaintInto(window, dc); }
  void Click(const RECT& r) {
    const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    SendMessage(window, WM_LBUTTONDOWN, 1, at);
    SendMessage(window, WM_LBUTTONUP, 0, at);
  }
};

// One editor for every benchmark, closed before the program ends.
Editor* g_editor = nullptr;
Editor& Shared() {
  if (!g_editor) g_editor = new Editor;
  return *g_editor;
}

void BM_OpenInEditor(benchmark::State& state) {
  Editor& ed = Shared();
  if (!ed.e) {
    state.SkipWithError("no editor window");
    return;
  }
  for (auto _ : state) {
    if (!ed.Open()) {
      state.SkipWithError("the photo did not open");
      break;
    }
  }
}
BENCHMARK(BM_OpenInEditor)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_LibjpegDecode(benchmark::State& state) {
  const std::string& jpeg = Photo();
  std::vector<uint8_t> pixels(size_t{4000} * 3000 * 3);
  for (auto _ : state) {
    kvbench::DecodeJpegReference(jpeg, pixels, JCS_EXT_BGR, 3);
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(BM_LibjpegDecode)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// The argument is the editor command that chooses the effect.
void BM_VariantPreview(benchmark::State& state) {
  Editor& ed = Shared();
  if (!ed.e || (!ed.e->HasBitmap() && !ed.Open())) {
    state.SkipWithError("the photo did not open");
    return;
  }
  SendMessage(ed.window, kMsgCommand, 0, static_cast<LPARAM>(state.range(0)));
  gxPump();
  ed.Paint();
  if (ed.e->mode_ != kModePanel || ed.e->hotCount_ < 10) {
    state.SkipWithError("no variant grid");
    return;
  }
  int32_t i = 0;
  for (auto _ : state) {
    i = (i + 3) % 8;  // a different thumbnail each time
    ed.Click(ed.e->hot_[i + 2]);
    ed.Paint();
    if (ed.e->variant_ != i) {
      state.SkipWithError("the click chose no variant");
      break;
    }
  }
  ed.e->CancelPreview();
  SendMessage(ed.window, kMsgCommand, 0, 1);  // back to the hand
  gxPump();
}
BENCHMARK(BM_VariantPreview)
    ->ArgName("command")
    ->Arg(7)    // sharpness
    ->Arg(10)   // colour balance
    ->Arg(11)   // emboss
    ->Arg(13)   // oil paint
    ->Arg(14)   // posterize
    ->Arg(15)   // sepia
    ->Arg(16)   // solarize
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// Burns the budget in processor time: a ratio above 1 against it means the
// measured step took longer.
void Budget(benchmark::State& state) {
  const double budget = double(state.range(0)) / 1000.0;
  for (auto _ : state) kvbench::BurnProcessorTime(budget);
}
BENCHMARK(Budget)->Arg(300)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(10)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  using kvbench::Pair;
  std::vector<Pair> pairs{
      Pair{"12-MP JPEG opened in the editor / 300 ms budget", "BM_OpenInEditor/process_time/real_time", "Budget/300/iterations:10/process_time/real_time", 1.0},
  };
  for (int command : {7, 10, 11, 13, 14, 15, 16})
    pairs.push_back(Pair{"variant preview, command " + std::to_string(command) + " / 50 ms budget",
                         "BM_VariantPreview/command:" + std::to_string(command) + "/process_time/real_time",
                         "Budget/50/iterations:10/process_time/real_time", 1.0});
  const int r = kvbench::RunWithRatios(argc, argv, pairs);
  delete g_editor;
  unlink(Temp().c_str());
  return r;
}

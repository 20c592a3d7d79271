// The designer's window tree: the sample project opened into its board
// window (board, view frame with design view and rulers, block folder,
// design bar) and closed again, against opening the same document without
// windows and freeing it (target: under 2x); and 1,000 resizes of the
// board, each laying out the folder, view frame, rulers and design bar
// again (time per resize in the counter "us_per_resize").
#include <benchmark/benchmark.h>

#include <chrono>

#include "doc/view.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "ratio_report.h"
#include "windows/docframe.h"
#include "windows/docio.h"
#include "windows/docwindow.h"
#include "windows/shell.h"
#include "windows/viewroute.h"

extern const GXRESTABLE gxres_kvl;

#define KV_WIDEN2(x) u##x
#define KV_WIDEN(x) KV_WIDEN2(x)
#define KV_SAMPLE_PROJECT_U KV_WIDEN(KV_SAMPLE_PROJECT)

namespace {

struct Setup {
  HWND client;
  Setup() {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    if (!gxClassExists(WIN_BOARD_CLASS)) winRegisterBoardClass(nullptr);
    GXWNDCLASS frame{0, winViewFrameProc, 3, nullptr, u"KVE_BCPX"};
    GXWNDCLASS view{0, winViewWindowProc, 1, nullptr, u"BCPXCHILD"};
    if (!gxClassExists(frame.className)) gxRegisterClass(&frame);
    if (!gxClassExists(view.className)) gxRegisterClass(&view);
    winInitDesignShell(nullptr, nullptr);
    client = gxTestCreateMdiClient(HWND(), nullptr);
  }
};

Setup& Once() {
  static Setup s;
  return s;
}

void BM_OpenIntoWindowTree(benchmark::State& state) {
  Once();
  for (auto _ : state) {
    HWND board = winNewDocWindow(nullptr, KV_SAMPLE_PROJECT_U, nullptr, 0);
    if (!board) {
      state.SkipWithError("the sample did not open");
      return;
    }
    SendMessage(board, WM_CLOSE, 0, 0);
    gxPump();
  }
}
BENCHMARK(BM_OpenIntoWindowTree)->Unit(benchmark::kMillisecond);

void BM_OpenWithoutWindows(benchmark::State& state) {
  Once();
  for (auto _ : state) {
    VIEWSTR* view = winLoadDocument(KV_SAMPLE_PROJECT_U);
    if (!view) {
      state.SkipWithError("the sample did not load");
      return;
    }
    winFreeLoadedDocument(view);
  }
}
BENCHMARK(BM_OpenWithoutWindows)->Unit(benchmark::kMillisecond);

void BM_ResizeBoard(benchmark::State& state) {
  Once();
  HWND board = winNewDocWindow(nullptr, KV_SAMPLE_PROJECT_U, nullptr, 0);
  if (!board) {
    state.SkipWithError("the sample did not open");
    return;
  }
  constexpr int32_t kResizes = 1000;
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (int32_t i = 0; i < kResizes; ++i) {
      const int32_t w = 600 + (i % 400), h = 400 + (i % 300);
      MoveWindow(board, 0, 0, w, h, 1);
      SendMessage(board, WM_SIZE, 0, MAKELPARAM(w, h));
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["us_per_resize"] = seconds * 1e6 / (static_cast<double>(state.iterations()) * kResizes);
  SendMessage(board, WM_CLOSE, 0, 0);
  gxPump();
}
BENCHMARK(BM_ResizeBoard)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  using kvbench::Pair;
  return kvbench::RunWithRatios(
      argc, argv,
      {
          // The windows add the board, the view frame with its design view
          // and rulers, the block folder and the design bar: a few dozen
          // windows and one layout pass over them.
          Pair{"open + close the sample in its window tree / without windows", "BM_OpenIntoWindowTree",
               "BM_OpenWithoutWindows", 2.0},
      });
}

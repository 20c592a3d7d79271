// The board of a project of 200 designs (the sample's first block grown to
// 200 copies of its first design) in its window tree: a zoom step (Zoom In
// and Zoom Out in turn, each followed by the repaint of the design view)
// and a scroll step of the sheet (a page down or up, repainted), against a
// budget of 5 ms of processor time per step; and a property change of the
// design property panel that regenerates every design of the block (the
// block varies all, the layout switched in turn) against 20 ms.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>

#include "designs/designs.h"
#include "designs/propchange.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "ratio_report.h"
#include "windows/docframe.h"
#include "windows/docrec.h"
#include "windows/docwindow.h"
#include "windows/shell.h"
#include "windows/viewroute.h"

extern const GXRESTABLE gxres_kvl;

namespace {

constexpr int32_t kDesigns = 200;
constexpr uint32_t kZoomIn = 145, kZoomOut = 146, kSheetView = 137;

// The sample's board with its first block grown to 200 designs.
struct Board {
  HWND client{}, board{};
  DOCWINSTR* record = nullptr;
  VIEWSTR* view = nullptr;
  LAYOUTSETSTR* set = nullptr;
  bool ok = false;

  Board() {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    if (!gxClassExists(WIN_BOARD_CLASS)) winRegisterBoardClass(nullptr);
    GXWNDCLASS frame{0, winViewFrameProc, 3, nullptr, u"KVE_BCPX"};
    GXWNDCLASS viewClass{0, winViewWindowProc, 1, nullptr, u"BCPXCHILD"};
    if (!gxClassExists(frame.className)) gxRegisterClass(&frame);
    if (!gxClassExists(viewClass.className)) gxRegisterClass(&viewClass);
    winInitDesignShell(nullptr, nullptr);
    client = gxTestCreateMdiClient(HWND(), nullptr);
    // A copy of the sample and its design file in a folder of its own: the
    // board is closed at the end, and closing saves the grown project.
    char folder[] = "/tmp/kvboardbenchXXXXXX";
    if (!mkdtemp(folder)) return;
    dir = folder;
    const std::filesystem::path sample(KV_SAMPLE_PROJECT);
    std::error_code error;
    for (const char* ext : {".kvd", ".dst"}) {
      std::filesystem::path from = sample;
      from.replace_extension(ext);
      std::filesystem::copy_file(from, dir / from.filename(), error);
      if (error) return;
    }
    const std::u16string copy = (dir / sample.filename()).u16string();
    board = winNewDocWindow(nullptr, copy.c_str(), nullptr, 0);
    if (!board) return;
    MoveWindow(board, 0, 0, 1200, 1000, 1);
    SendMessage(board, WM_SIZE, 0, MAKELPARAM(1200, 1000));
    record = winGetDocWin(board);
    view = record ? record->view : nullptr;
    set = record ? record->layoutSet : nullptr;
    if (!view || !set) return;
    BLOCKSTR* block = mfBlock(set, view->layout, view->block);
    if (!block || block->designCount >= kDesigns) return;
    if (!mfInsertDesigns(set, view, kDesigns - block->designCount, 0, 0, 1, nullptr)) return;
    ok = mfBlock(set, view->layout, view->block)->designCount == kDesigns;
    gxPump();
  }
  // Called from main: the window library's message queue belongs to the
  // thread and is gone by the time statics are destroyed.
  void Close() {
    if (board && IsWindow(board)) SendMessage(board, WM_CLOSE, 0, 0);
    gxPump();
    board = HWND();
    std::error_code error;
    if (!dir.empty()) std::filesystem::remove_all(dir, error);
  }
  std::filesystem::path dir;
  void Command(uint32_t id) { SendMessage(record->designView, WM_COMMAND, MAKEWPARAM(id, 0), 0); }
  void Repaint() { UpdateWindow(record->designView); }
};

Board* made = nullptr;

Board& TheBoard() {
  static Board b;
  made = &b;
  return b;
}

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The budget a step must stay within: processor time burnt for that long.
void Budget(benchmark::State& state) {
  const double seconds = double(state.range(0)) / 1000.0;
  for (auto _ : state) {
    const double start = CpuSeconds();
    volatile uint64_t n = 0;
    while (CpuSeconds() - start < seconds) n = n + 1;
  }
}
BENCHMARK(Budget)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond);

void BM_ZoomStep(benchmark::State& state) {
  Board& b = TheBoard();
  if (!b.ok) {
    state.SkipWithError("the board of 200 designs could not be made");
    return;
  }
  b.Command(kSheetView);
  b.Repaint();
  bool in = true;
  for (auto _ : state) {
    b.Command(in ? kZoomIn : kZoomOut);
    b.Repaint();
    in = !in;
  }
}
BENCHMARK(BM_ZoomStep)->Unit(benchmark::kMillisecond);

void BM_ScrollStep(benchmark::State& state) {
  Board& b = TheBoard();
  if (!b.ok) {
    state.SkipWithError("the board of 200 designs could not be made");
    return;
  }
  b.Command(kSheetView);
  b.Repaint();
  int32_t step = 0;
  for (auto _ : state) {
    // Ten pages down, then ten up.
    const int32_t code = (step++ / 10) % 2 == 0 ? VIEWSB_PAGE_DOWN : VIEWSB_PAGE_UP;
    SendMessage(b.record->designView, WM_VSCROLL, MAKEWPARAM(code, 0), 0);
    b.Repaint();
  }
}
BENCHMARK(BM_ScrollStep)->Unit(benchmark::kMillisecond);

void BM_PropertyChangeEveryDesign(benchmark::State& state) {
  Board& b = TheBoard();
  if (!b.ok) {
    state.SkipWithError("the board of 200 designs could not be made");
    return;
  }
  BLOCKSTR* block = mfBlock(b.set, b.view->layout, b.view->block);
  MFDESIGNSTR* design = mfBlockDesign(b.set, b.view->layout, b.view->block);
  if (!design || mfDesignLayoutCount(design) < 2) {
    state.SkipWithError("the sample's design has fewer than two layouts");
    return;
  }
  block->varyAll = 1;
  int32_t layout = block->rows[b.view->design].chosen.layout;
  for (auto _ : state) {
    layout = (layout + 1) % 2;
    if (mfDispatchPropertyChange(b.set, b.view->document, b.view, nullptr, MFCMD_LAYOUT, layout) != MFPROP_DONE)
      state.SkipWithError("the layout change was refused");
  }
  block->varyAll = 0;
  // Every design took the layout.
  for (int32_t r = 0; r < block->designCount; ++r)
    if (block->rows[r].generated.layout != layout) state.SkipWithError("a design was not regenerated");
}
BENCHMARK(BM_PropertyChangeEveryDesign)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  kvbench::RatioReporter reporter({
      kvbench::Pair{"zoom step, 200 designs / 5 ms", "BM_ZoomStep", "Budget/5", 1.0},
      kvbench::Pair{"scroll step, 200 designs / 5 ms", "BM_ScrollStep", "Budget/5", 1.0},
      kvbench::Pair{"property change of 200 designs / 20 ms", "BM_PropertyChangeEveryDesign", "Budget/20", 1.0},
  });
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (made) made->Close();
  benchmark::Shutdown();
  return 0;
}

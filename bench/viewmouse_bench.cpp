// A mouse move over the sample project's design view, as the window gets
// it (the page under the point, the hit test, the cursor and the status
// text), in the pointer tool and in the text tool, over a grid of points
// across the first disc label; against the hit test alone at the same
// points (the object under the point). Target: a move under 50 µs, shown
// as the counter "us_per_move".
#include <benchmark/benchmark.h>

#include <vector>

#include "canvas/objhit.h"
#include "canvas/paint.h"
#include "doc/view.h"
#include "gxwin/gdi.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "ratio_report.h"
#include "stocks/layoutgeom.h"
#include "windows/docframe.h"
#include "windows/docrec.h"
#include "windows/docwin.h"
#include "windows/docwindow.h"
#include "windows/pagewin.h"
#include "windows/shell.h"
#include "windows/viewroute.h"

extern const GXRESTABLE gxres_kvl;

#define KV_WIDEN2(x) u##x
#define KV_WIDEN(x) KV_WIDEN2(x)
#define KV_SAMPLE_PROJECT_U KV_WIDEN(KV_SAMPLE_PROJECT)

namespace {

struct Tree {
  HWND client = HWND(), board = HWND(), window = HWND();
  VIEWSTR* view = nullptr;
  std::vector<POINT> points;  // device points over the first label
};

Tree& Once() {
  static Tree t = [] {
    Tree s;
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    if (!gxClassExists(WIN_BOARD_CLASS)) winRegisterBoardClass(nullptr);
    GXWNDCLASS frame{0, winViewFrameProc, 3, nullptr, u"KVE_BCPX"};
    GXWNDCLASS view{0, winViewWindowProc, 1, nullptr, u"BCPXCHILD"};
    if (!gxClassExists(frame.className)) gxRegisterClass(&frame);
    if (!gxClassExists(view.className)) gxRegisterClass(&view);
    winInitDesignShell(nullptr, nullptr);
    s.client = gxTestCreateMdiClient(HWND(), nullptr);
    s.board = winNewDocWindow(nullptr, KV_SAMPLE_PROJECT_U, nullptr, 0);
    if (!s.board) return s;
    MoveWindow(s.board, 0, 0, 1200, 1000, 1);
    SendMessage(s.board, WM_SIZE, 0, MAKELPARAM(1200, 1000));
    DOCWINSTR* r = winGetDocWin(s.board);
    if (!r || !r->view) return s;
    s.view = r->view;
    s.window = r->designView;
    SendMessage(s.window, WM_MDIACTIVATE, 0, static_cast<LPARAM>(s.board.id));
    // A 16 x 16 grid over the first label's page.
    LAYOUTSETSTR* set = s.view->document->layoutSet;
    RECT label{};
    int32_t angle = 0;
    if (!set || !stkLabelRect(set, 0, 0, 5, 0, &label, &angle, 0)) return s;
    const int32_t page = stkDesignPageIndex(set, 0, 0, 5, 0);
    HDC dc = winGetViewDC(s.view);
    viewSetupPageDC(nullptr, s.view, page, dc);
    for (int32_t j = 0; j < 16; ++j)
      for (int32_t i = 0; i < 16; ++i) {
        POINT p{label.left + (label.right - label.left) * i / 15, label.top + (label.bottom - label.top) * j / 15};
        gxLPtoDP(dc, &p, 1);
        s.points.push_back(p);
      }
    winReleaseViewDC(s.view);
    return s;
  }();
  return t;
}

void Moves(benchmark::State& state, uint32_t toolCommand) {
  Tree& t = Once();
  if (!t.view || t.points.empty()) {
    state.SkipWithError("the sample did not open into its window tree");
    return;
  }
  SendMessage(t.window, WM_COMMAND, 497, 0);
  SendMessage(t.window, WM_COMMAND, toolCommand, 0);
  size_t i = 0;
  for (auto _ : state) {
    const POINT p = t.points[i++ % t.points.size()];
    benchmark::DoNotOptimize(SendMessage(t.window, WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y)));
  }
  state.counters["us_per_move"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_MouseMovePointer(benchmark::State& state) { Moves(state, 497); }
BENCHMARK(BM_MouseMovePointer);

void BM_MouseMoveText(benchmark::State& state) { Moves(state, 496); }
BENCHMARK(BM_MouseMoveText);

// The reference: the object under the same points, nothing else.
void BM_HitTestOnly(benchmark::State& state) {
  Tree& t = Once();
  if (!t.view || t.points.empty()) {
    state.SkipWithError("the sample did not open into its window tree");
    return;
  }
  SendMessage(t.window, WM_COMMAND, 497, 0);
  size_t i = 0;
  HDC dc = winGetViewDC(t.view);
  for (auto _ : state) {
    const POINT p = t.points[i++ % t.points.size()];
    benchmark::DoNotOptimize(objUnderMouse(t.view, p.x, p.y, 0));
  }
  if (dc) winReleaseViewDC(t.view);
}
BENCHMARK(BM_HitTestOnly);

}  // namespace

int main(int argc, char** argv) {
  using kvbench::Pair;
  return kvbench::RunWithRatios(
      argc, argv,
      {
          // The move adds the page under the point, the cursor of the part
          // hit and the status text to the hit test.
          Pair{"mouse move in the pointer tool / the hit test alone", "BM_MouseMovePointer", "BM_HitTestOnly", 4.0},
          Pair{"mouse move in the text tool / the hit test alone", "BM_MouseMoveText", "BM_HitTestOnly", 4.0},
      });
}

// Tables: typing into the last cell of a table of 100, 1,000 and 10,000
// rows, and inserting a row in the middle of a table of 100 and 1,000
// rows (a table holds at most 1,000 rows, so a larger one takes no row).
// A keystroke is the editing primitive with its undo step, the layout of
// the cell's text and of the story holding the table (a new line grows
// the row); an insertion is the structure operation with the new row's
// cells formatted and the story holding the table laid out again. Against the same edits
// on flat data: one unit inserted into a short buffer, and one row record
// inserted into the middle of a std::vector of rows. Both must take under
// 1 ms and must not follow the row count; the slowest operation and the
// 99th percentile (processor time) are counters.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "canvas/objtypes.h"
#include "canvas/paint.h"
#include "doc/document.h"
#include "doc/objects.h"
#include "doc/textstore.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/view.h"
#include "gxwin/gdi.h"
#include "gxwin/gxwin.h"
#include "ratio_report.h"
#include "text/layout.h"
#include "text/layoutfixture.h"
#include "text/tablegrid.h"
#include "text/tablelayout.h"
#include "text/tablestruct.h"
#include "text/textedit.h"
#include "text/textenter.h"

namespace {

constexpr int kOperations = 2000;

double ThreadCpuMicros() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// A table of rows x 2 cells of 1500 units inline in the story's second
// paragraph, as a track list stands in a label's text.
struct BenchTable {
  TXTFIXTURE* fx = nullptr;
  DOCUMENTSTR* d = nullptr;
  TABLEOBJSTR* table = nullptr;
  VIEWSTR v{};
  explicit BenchTable(int32_t rows) {
    fx = txtFixtureLoad("pages 7200 9600 600\npara : x\npara : y\n", nullptr);
    d = txtFixtureDocument(fx);
    txtFormatStoreFully(txtFixtureStore(fx), nullptr, 0);
    table = static_cast<TABLEOBJSTR*>(objAllocate(d, OBJ_TABLE));
    TABLEGRIDSTR* g = txtAllocTableGrid(d, rows, rows * 2);
    table->grid = g;
    g->ownerKind = TG_OWNER_TABLE;
    g->owner = table;
    g->width = 3000;
    for (int32_t r = 0; r < rows; ++r) {
      g->rowArray[r].cellCount = 2;
      g->rowArray[r].minHeight = g->rowArray[r].height = 360;
    }
    docLinkTableRows(g);
    for (int32_t i = 0; i < g->cells; ++i) {
      g->cellArray[i].width = 1500;
      g->cellArray[i].contentHeight = 360;
      g->cellArray[i].margins[0] = g->cellArray[i].margins[2] = 50;
    }
    table->x = table->y = 600;
    table->width = 3000;
    table->height = 360;
    TEXTSTORESTR* story = txtFixtureStore(fx);
    table->flags |= OF_INLINE;
    table->holdingStore = story;
    table->holdingParagraph = story->first->next;
    table->holdingParagraph->flags |= PF_TABLE | PF_OBJECTS;
    txtBuildTableRowAnchors(d, table);
    txtRelayoutTable(d, table, 0);
    v.document = d;
    v.zoom = 1200;
    v.caretAllowed = 1;
    v.toolMode = 1;
    v.textValues[TXTV_INSERT_FORMAT] = -1;
    v.currentObject = table;
    d->firstView = &v;
    // The story places the table's rows before the first edit is timed.
    txtFormatStore(story, &v);
  }
  ~BenchTable() {
    gxClearUndo(nullptr);
    d->firstView = nullptr;
    txtFixtureFree(fx);  // the anchor paragraph frees its table
  }
};

void Percentiles(benchmark::State& state, std::vector<double>& micros) {
  std::sort(micros.begin(), micros.end());
  if (micros.empty()) return;
  state.counters["max_us"] = micros.back();
  state.counters["p99_us"] = micros[micros.size() * 99 / 100];
}

void BM_TypeInLastCell(benchmark::State& state) {
  BenchTable t(static_cast<int32_t>(state.range(0)));
  TABLEGRIDSTR* g = t.table->grid;
  if (!txtTableEnter(&t.v, t.table, g->rows - 1, TXTDIR_NONE)) {
    state.SkipWithError("the last cell could not be entered");
    return;
  }
  TEXTSTORESTR* cell = t.v.editStore;
  TEXTSTORESTR* story = txtFixtureStore(t.fx);
  std::vector<double> micros;
  int i = 0;
  for (auto _ : state) {
    const double t0 = ThreadCpuMicros();
    // Words of five letters, and a new paragraph every 60 characters so
    // that the cell's text stays short as a track title does.
    if (++i % 60 == 0) txtInsertBreak(cell, &t.v, TXTBREAK_PARAGRAPH);
    else txtTypeChar(cell, &t.v, i % 6 == 5 ? GXCHAR{u' '} : static_cast<GXCHAR>(u'a' + i % 26));
    txtFormatStore(cell, &t.v);
    // A new line in the cell grows its row: the story that holds the table
    // places the rows again.
    txtFormatStore(story, &t.v);
    micros.push_back(ThreadCpuMicros() - t0);
  }
  Percentiles(state, micros);
}
BENCHMARK(BM_TypeInLastCell)
    ->ArgName("rows")
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(kOperations)
    ->Unit(benchmark::kMicrosecond);

// A window of 800 x 600 showing the document, with its back buffer, for
// the idle layout of what the window shows and the band repaint.
struct BenchWindow {
  HWND window{};
  HDC dc{};
  BenchWindow() {
    static const bool registered = [] {
      GXWNDCLASS cls{0, DefWindowProc, 0, nullptr, u"TableBenchView"};
      return gxRegisterClass(&cls) != 0;
    }();
    (void)registered;
    RECT wr{0, 0, 800, 600};
    window = gxCreateWindow(u"TableBenchView", u"view", 0, &wr, HWND(), 0, nullptr, nullptr);
    dc = gxGetDIBDC(800, 600);
  }
  ~BenchWindow() {
    DestroyWindow(window);
    gxDeleteDC(dc);
    viewFreeBackBuffer();
  }
  // The view shows the table's row near the window's top.
  void Show(BenchTable& t, int32_t row) {
    t.v.window = window;
    t.v.dc = dc;
    t.v.design = t.v.block = t.v.currentPage = -1;
    const TABLEROWSTR& r = t.table->grid->rowArray[row];
    const int32_t page = std::clamp<int32_t>(r.layoutEntry, 0, t.d->pageCount - 1);
    t.v.scrollY = t.d->pages[page].top + r.top - 100;
  }
};

void BM_InsertRowInMiddle(benchmark::State& state) {
  const int32_t rows = static_cast<int32_t>(state.range(0));
  const bool toEnd = state.range(1) != 0;
  BenchWindow w;
  std::vector<double> micros;
  // Each table takes rows up to its limit; a new one is made, untimed,
  // when the limit is near.
  BenchTable* t = nullptr;
  for (auto _ : state) {
    if (!t || t->table->grid->rows >= TBL_MAX_ROWS || t->table->grid->cells + 2 > TBL_MAX_CELLS ||
        t->table->grid->rows >= rows + 50) {
      state.PauseTiming();
      delete t;
      t = new BenchTable(rows);
      if (!toEnd) w.Show(*t, rows / 2);
      state.ResumeTiming();
    }
    TABLEGRIDSTR* g = t->table->grid;
    const int32_t middle = g->rows / 2;
    const double t0 = ThreadCpuMicros();
    if (!txtInsertTableRows(&t->v, t->table, g, middle, middle, 1, TBL_ROWS_BEFORE, 1)) {
      state.SkipWithError("the row was not inserted");
      break;
    }
    // What the user waits for: the idle layout of what the window shows
    // and one band of the repaint (the rows below the window are placed in
    // later idle turns, which input pre-empts); in the second form the
    // story holding the table laid out to its end, which places every row
    // below the new one.
    if (toEnd) {
      txtFormatStore(txtFixtureStore(t->fx), &t->v);
    } else {
      viewSetBandHeight(50);
      for (int turn = 0; turn < 1000000 && t->d->layoutState == 2; ++turn) txtIdleLayout(&t->v);
      if (t->d->layoutState == 3 && t->v.bandState) txtIdleLayout(&t->v);
    }
    micros.push_back(ThreadCpuMicros() - t0);
  }
  delete t;
  Percentiles(state, micros);
}
BENCHMARK(BM_InsertRowInMiddle)
    ->ArgNames({"rows", "to_end"})
    ->Args({100, 0})
    ->Args({1000 - 60, 0})
    ->Args({100, 1})
    ->Args({1000 - 60, 1})
    ->Iterations(kOperations)
    ->Unit(benchmark::kMicrosecond);

// The floors: one unit into a short buffer, and one row into the middle
// of a vector of row records of the same size.
void BM_FlatType(benchmark::State& state) {
  std::u16string text;
  int i = 0;
  for (auto _ : state) {
    if (++i % 60 == 0) text.clear();
    text.push_back(u'a');
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(BM_FlatType)->Iterations(kOperations)->Unit(benchmark::kMicrosecond);

struct FlatRow {
  TABLEROWSTR row;
  TABLECELLSTR cells[2];
};
void BM_FlatRowInsert(benchmark::State& state) {
  std::vector<FlatRow> rows(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    if (rows.size() >= static_cast<size_t>(state.range(0)) + 50) rows.resize(static_cast<size_t>(state.range(0)));
    rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(rows.size() / 2), rows[rows.size() / 2]);
    benchmark::DoNotOptimize(rows.data());
  }
}
BENCHMARK(BM_FlatRowInsert)->ArgName("rows")->Arg(100)->Arg(1000 - 60)->Iterations(kOperations)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  using kvbench::Pair;
  return kvbench::RunWithRatios(
      argc, argv,
      {
          Pair{"typing, last cell of 1,000 rows / flat", "BM_TypeInLastCell/rows:1000/iterations:2000",
               "BM_FlatType/iterations:2000", 10000.0},
          Pair{"typing: 10,000 / 100 rows", "BM_TypeInLastCell/rows:10000/iterations:2000",
               "BM_TypeInLastCell/rows:100/iterations:2000", 1.5},
          Pair{"row insert, 940 rows / flat vector", "BM_InsertRowInMiddle/rows:940/to_end:0/iterations:2000",
               "BM_FlatRowInsert/rows:940/iterations:2000", 10000.0},
          Pair{"row insert: 940 / 100 rows", "BM_InsertRowInMiddle/rows:940/to_end:0/iterations:2000",
               "BM_InsertRowInMiddle/rows:100/to_end:0/iterations:2000", 1.5},
      });
}

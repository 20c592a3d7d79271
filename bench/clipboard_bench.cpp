// Copy and paste through the designer's clipboard: 1,000 objects selected
// on the sample project's first page copied (with the system clipboard's
// publishing) and pasted back as copies, and a 200,000-character story of
// 2,000 paragraphs copied whole and pasted at its start. References, in the
// same run: the same objects and the same paragraphs written to a memory
// stream by the document writer (what saving that content costs). Targets:
// each pair within 3x; the copy and paste counters give each iteration's
// milliseconds (under 50).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "canvas/objects.h"
#include "canvas/objtypes.h"
#include "doc/document.h"
#include "doc/objects.h"
#include "doc/pages.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "gxmemman/pool.h"
#include "gxmemman/stream.h"
#include "gxwin/clipboard.h"
#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"
#include "ratio_report.h"
#include "edit/objclipboard.h"
#include "store/objrecords.h"
#include "store/pararecords.h"
#include "edit/tablecells.h"
#include "edit/undo.h"
#include "text/layout.h"
#include "text/textenter.h"
#include "text/textstore.h"
#include "windows/docio.h"

// Measures clipboard work against serialising the same content, so that a slow copy or paste shows
// up as a ratio and not as a bare time. All four benchmarks share one Project, which adds
// rectangles and paragraphs to the loaded sample in its constructor. A copy and paste iteration
// sets the selection, times the two commands, then undoes the paste so that the next iteration
// meets the same document. The two save benchmarks only write that content to a memory stream, and
// main pairs each of them with its clipboard counterpart by name.
extern const GXRESTABLE gxres_kvl;

#define KV_WIDEN2(x) u##x
// The second macro level lets KV_SAMPLE_PROJECT expand to its string literal before u is pasted
// on; pasting directly would yield the identifier uKV_SAMPLE_PROJECT.
#define KV_WIDEN(x) KV_WIDEN2(x)
#define KV_SAMPLE_PROJECT_U KV_WIDEN(KV_SAMPLE_PROJECT)

namespace {

constexpr int32_t kObjects = 1000;
constexpr int32_t kParagraphs = 2000;
constexpr int32_t kParagraphUnits = 100;

// The constructor reports no error: a failed load leaves d null, a document without pages leaves
// objects empty, and a first page without a usable text frame leaves story null. Each benchmark
// tests the members it needs before its loop.
struct Project {
  VIEWSTR* view = nullptr;
  DOCUMENTSTR* d = nullptr;
  std::vector<OBJECTSTR*> objects;
  TEXTSTORESTR* story = nullptr;
  Project() {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    view = winLoadDocument(KV_SAMPLE_PROJECT_U);
    if (!view) return;
    d = view->document;
    if (d->pageCount < 1) return;
    view->currentPage = 0;
    OBJECTSTR* last = nullptr;
    OBJECTSTR* frame = nullptr;
    // One walk finds both the tail of the page's list, where the rectangles are linked on, and the
    // first text frame that has a store.
    for (OBJECTSTR* o = d->pages[0].firstObject; o; o = o->next) {
      last = o;
      if (!frame && o->type == OBJ_TEXTFRAME && static_cast<TEXTFRAMESTR*>(o)->store) frame = o;
    }
    for (int32_t i = 0; i < kObjects; ++i) {
      OBJECTSTR* o = objAllocate(d, OBJ_RECTANGLE);
      // A grid of 40 columns with a pitch of 200 and squares of 150, so none overlap: i = 41 is
      // column 1, row 1, giving left 200, top 200, right 350, bottom 350.
      const RECT r{i % 40 * 200, i / 40 * 200, i % 40 * 200 + 150, i / 40 * 200 + 150};
      objInitHeader(OBJ_RECTANGLE, o, &r, 0, 0, nullptr);
      o->design = -1;
      o->block = -1;
      objLinkToPage(d, o, last, 0, 0);
      last = o;
      objects.push_back(o);
    }
    // The story: a frame's text of 2,000 paragraphs of 100 characters.
    if (!frame) return;
    story = static_cast<TEXTFRAMESTR*>(frame)->store;
    PARAGRAPHSTR* after = story->first;
    for (int32_t i = 0; i < kParagraphs; ++i) {
      PARAGRAPHSTR* p = docNewParagraph(d, kParagraphUnits, 0);
      if (!p) return;
      // Every seventh character is a blank, the rest follow the alphabet by position: k = 0 to 5
      // give a to f, k = 6 a blank, k = 7 an h.
      for (int32_t k = 0; k < kParagraphUnits; ++k) p->text[k] = static_cast<GXCHAR>(k % 7 == 6 ? u' ' : u'a' + k % 26);
      p->paraFormat = after->paraFormat;
      // The new paragraph becomes the next insertion point, so the paragraphs stay in order and
      // the first one's format is handed down the chain.
      after = txtInsertParagraphs(story, after, p);
    }
  }
  // Runs at process exit, because the one instance is a function static. Undo and the clipboard
  // are emptied while the document still exists.
  ~Project() {
    gxClearUndo(nullptr);
    txtClearClipboard(txtInternalClipboard());
    if (view) winFreeLoadedDocument(view);
  }
  // Clears the flag on the whole page before setting it, so that selectedCount matches the flagged
  // objects whatever selection the previous paste and undo left. The objects vector must not be
  // empty, as front() is taken.
  void SelectObjects() {
    view->toolMode = 5;
    view->selectionMode = 3;
    view->currentPage = 0;
    view->selectedCount = 0;
    for (OBJECTSTR* o = d->pages[0].firstObject; o; o = o->next) o->state &= static_cast<uint8_t>(~OS_SELECTED);
    for (OBJECTSTR* o : objects) {
      o->state |= OS_SELECTED;
      ++view->selectedCount;
    }
    view->currentObject = objects.front();
  }
  // Selects from the start of the second paragraph to the end of the last but one. The first
  // paragraph stays outside, so the later paste at its start does not land in the copied range.
  void SelectStory() {
    view->toolMode = 1;
    TEXTPOSSTR a{}, c{};
    a.paragraph = story->first->next;
    PARAGRAPHSTR* last = docLastParagraph(story->first);
    c.paragraph = last->previous;
    c.offset = c.paragraph->length;
    txtSetSelection(story, view, &c, &a, 1);
  }
};

// Built once, on the first call. The benchmarks call it ahead of their loops, which keeps loading
// and building out of the figures.
Project& TheProject() {
  static Project p;
  return p;
}

// Takes the mean per iteration. The benchmark library's own processor figure would also include
// the selecting and undoing inside the loop.
void SetTimes(benchmark::State& state, double cpuSeconds) { state.counters["cpu_s"] = cpuSeconds; }

// The clock covers the whole process, so work done on other threads counts too.
double CpuNow() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void BM_CopyPasteObjects(benchmark::State& state) {
  Project& p = TheProject();
  if (!p.d || p.objects.size() != kObjects) {
    state.SkipWithError("no project");
    return;
  }
  double cpu = 0, slowest = 0;
  for (auto _ : state) {
    p.SelectObjects();
    // The list is counted before and after, outside the timed span; a complete paste makes the
    // pasted counter 1,000.
    int32_t before = 0;
    for (OBJECTSTR* o = p.d->pages[0].firstObject; o; o = o->next) ++before;
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = CpuNow();
    const int32_t copied = txtCutCopyCommand(p.view, 0);
    const int32_t pasted = txtPasteCommand(p.view, 0);
    const double c1 = CpuNow();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(wall);
    cpu += c1 - c0;
    slowest = std::max(slowest, wall);
    int32_t after = 0;
    for (OBJECTSTR* o = p.d->pages[0].firstObject; o; o = o->next) ++after;
    state.counters["pasted"] = after - before;
    if (!copied || !pasted) state.SkipWithError("copy or paste failed");
    // The pasted copies go again (not timed).
    gxUndo(nullptr);
    gxClearUndo(nullptr);
  }
  SetTimes(state, cpu / double(state.iterations()));
  state.counters["slowest_ms"] = slowest * 1e3;
}
// One copy and paste takes a tenth of a millisecond: enough rounds that a
// cold cache or a scheduler tick on one of them does not decide the mean.
BENCHMARK(BM_CopyPasteObjects)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(500);

void BM_SaveObjectsToMemory(benchmark::State& state) {
  Project& p = TheProject();
  if (!p.d) {
    state.SkipWithError("no project");
    return;
  }
  for (auto _ : state) {
    GXFILE mem = gxOpen(nullptr, "wm");
    for (OBJECTSTR* o : p.objects) docWriteObject(p.d, o, mem);
    // Closing the stream hands over its buffer, which must be freed here or each iteration would
    // leak one.
    vmFree(gxCloseMem(mem));
  }
}
BENCHMARK(BM_SaveObjectsToMemory)->Unit(benchmark::kMillisecond);

void BM_CopyPasteStory(benchmark::State& state) {
  Project& p = TheProject();
  if (!p.d || !p.story) {
    state.SkipWithError("no story");
    return;
  }
  double cpu = 0, slowest = 0;
  for (auto _ : state) {
    p.SelectStory();
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = CpuNow();
    const int32_t copied = txtCutCopyCommand(p.view, 0);
    // Pasted at the start of the story's first paragraph.
    TEXTPOSSTR at{};
    at.paragraph = p.story->first;
    // Both ends are the same position, so the selection is a bare caret and the paste replaces
    // nothing. Moving it is part of the timed span.
    txtSetSelection(p.story, p.view, &at, &at, 1);
    const int32_t pasted = txtPasteCommand(p.view, 0);
    const double c1 = CpuNow();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(wall);
    cpu += c1 - c0;
    slowest = std::max(slowest, wall);
    if (!copied || !pasted) state.SkipWithError("copy or paste failed");
    // Without the undo each paste would lengthen the story and with it the next selection, roughly
    // doubling the work in every one of the 20 iterations.
    gxUndo(nullptr);
    gxClearUndo(nullptr);
  }
  SetTimes(state, cpu / double(state.iterations()));
  state.counters["slowest_ms"] = slowest * 1e3;
}
BENCHMARK(BM_CopyPasteStory)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_SaveStoryToMemory(benchmark::State& state) {
  Project& p = TheProject();
  if (!p.d || !p.story) {
    state.SkipWithError("no story");
    return;
  }
  for (auto _ : state) {
    GXFILE mem = gxOpen(nullptr, "wm");
    docWriteParagraphChain(p.d, p.story->first, mem, false);
    vmFree(gxCloseMem(mem));
  }
}
BENCHMARK(BM_SaveStoryToMemory)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // The names include the suffixes the library adds for Iterations and UseManualTime, so a changed
  // iteration count in a registration must be changed here as well.
  kvbench::RatioReporter reporter({
      {"copy+paste 1,000 objects / save them to memory", "BM_CopyPasteObjects/iterations:500/manual_time",
       "BM_SaveObjectsToMemory", 3.0},
      {"copy+paste 200,000 characters / save them to memory", "BM_CopyPasteStory/iterations:20/manual_time",
       "BM_SaveStoryToMemory", 3.0},
  });
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

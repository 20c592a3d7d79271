// Typing: 10,000 characters typed one at a time at the middle of a
// 200,000-character story, for the story in 1,000, 10,000 and 100,000
// paragraphs. One keystroke is what the view does before it is ready for
// the next key: the editing primitive with its undo step, the idle layout
// of the part of the story the window shows (idle turns until the document
// leaves its visible phase) and one step of the idle band repaint of the
// window (scrolled so that the band holds the line being typed). The
// layout below the window runs in later idle turns, one line a turn, which
// the next key pre-empts; the second form of the benchmark runs it to the
// end after every keystroke, so that its cost is seen too. Against
// inserting one character into the middle of one flat 200,000-unit buffer.
// A keystroke must take under 1 ms and must not follow the story's length;
// the slowest keystroke, the 99th percentile and the share of keystrokes
// over 1 ms (processor time of each keystroke) are counters. The third
// form types 5,000 characters at the middle of one paragraph of 60,000
// characters (the paragraph grows to 65,000 units, below the 65,535 a
// paragraph holds) in a story of 1,000 paragraphs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "canvas/paint.h"
#include "doc/document.h"
#include "doc/pages.h"
#include "doc/view.h"
#include "gxwin/gdi.h"
#include "gxwin/gxwin.h"
#include "ratio_report.h"
#include "text/layout.h"
#include "text/layoutfixture.h"
#include "text/textcaret.h"
#include "text/textedit.h"
#include "text/textenter.h"

namespace {

constexpr int kTotalChars = 200000;
constexpr int kKeystrokes = 10000;
constexpr int32_t kClientWidth = 800, kClientHeight = 600;

constexpr int kLongParagraph = 60000;
constexpr int kLongKeystrokes = 5000;

// The story: paragraphs of equal length, the middle one of longMiddle
// characters when that is not 0.
std::string Story(int paragraphs, int longMiddle = 0) {
  std::string t = "pages 7200 9600 600\n";
  const char* words = "label text with words ";
  auto text = [&](int n) {
    std::string para;
    while (static_cast<int>(para.size()) < n) para += words;
    para.resize(static_cast<size_t>(n));
    return para;
  };
  const std::string para = text(kTotalChars / paragraphs);
  t.reserve(static_cast<size_t>(paragraphs) * (para.size() + 8) + static_cast<size_t>(longMiddle));
  for (int p = 0; p < paragraphs; ++p)
    t += "para : " + (longMiddle && p == paragraphs / 2 ? text(longMiddle) : para) + "\n";
  return t;
}

// Processor time of this thread: the per-keystroke counters should not
// follow the load of a shared machine.
double ThreadCpuMicros() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// Typed text: words of five letters and a blank, as a user types.
GXCHAR Typed(int i) { return i % 6 == 5 ? GXCHAR{u' '} : static_cast<GXCHAR>(u'a' + i % 26); }

void TypeAtMiddle(benchmark::State& state, int paragraphs, bool toEnd, int longMiddle) {
  TXTFIXTURE* fx = txtFixtureLoad(Story(paragraphs, longMiddle), nullptr);
  DOCUMENTSTR* d = txtFixtureDocument(fx);
  TEXTSTORESTR* s = txtFixtureStore(fx);
  txtFormatStoreFully(s, nullptr, 0);
  static const bool registered = [] {
    GXWNDCLASS cls{0, DefWindowProc, 0, nullptr, u"TypingBenchView"};
    return gxRegisterClass(&cls) != 0;
  }();
  (void)registered;
  RECT wr{0, 0, kClientWidth, kClientHeight};
  HWND window = gxCreateWindow(u"TypingBenchView", u"view", 0, &wr, HWND(), 0, nullptr, nullptr);
  HDC viewDC = gxGetDIBDC(kClientWidth, kClientHeight);
  VIEWSTR v{};
  v.document = d;
  v.window = window;
  v.dc = viewDC;
  v.zoom = 1200;
  v.toolMode = 1;
  v.design = v.block = v.currentPage = -1;
  v.textValues[TXTV_INSERT_FORMAT] = -1;
  d->firstView = &v;
  PARAGRAPHSTR* p = s->first;
  for (int i = 0; i < paragraphs / 2; ++i) p = p->next;
  TEXTPOSSTR at{};
  at.paragraph = p;
  at.sequence = p->sequence;
  at.offset = static_cast<uint16_t>(p->length / 2);
  txtSetSelection(s, &v, &at, &at, 1);
  {
    // The window shows the caret's line near its top; bands of the smallest
    // height, so that one band step paints the lines being typed.
    txtLocateEndInLine(s, &v, SELEND_CARET);
    const SELENDSTR& c = v.selEnds[SELEND_CARET];
    const int32_t page = c.entry >= 0 && c.entry < s->entryCount ? s->layout[c.entry].number : 0;
    v.scrollY = d->pages[page].top + s->layout[c.entry].top + c.y - 100;
  }
  std::vector<double> micros;
  micros.reserve(kKeystrokes);
  int i = 0;
  int64_t bandPixels = 0;
  for (auto _ : state) {
    const double t0 = ThreadCpuMicros();
    txtTypeChar(s, &v, Typed(i++));
    if (toEnd) {
      txtFormatStore(s, &v);
    } else {
      // Idle turns: the visible part of the story, then one band.
      viewSetBandHeight(50);
      for (int turn = 0; turn < 1000000 && d->layoutState == 2; ++turn) txtIdleLayout(&v);
      const int64_t before = v.bandPixels;
      if (d->layoutState == 3 && v.bandState) txtIdleLayout(&v);
      bandPixels = std::max(bandPixels, v.bandPixels - before);
    }
    micros.push_back(ThreadCpuMicros() - t0);
  }
  std::sort(micros.begin(), micros.end());
  if (!micros.empty()) {
    state.counters["max_us"] = micros.back();
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
    state.counters["over_1ms"] =
        static_cast<double>(micros.end() - std::upper_bound(micros.begin(), micros.end(), 1000.0)) / micros.size();
  }
  if (!toEnd) state.counters["band_px"] = static_cast<double>(bandPixels);
  gxClearUndo(nullptr);
  d->firstView = nullptr;
  DestroyWindow(window);
  gxDeleteDC(viewDC);
  viewFreeBackBuffer();
  txtFixtureFree(fx);
}

void BM_TypeAtMiddle(benchmark::State& state) {
  TypeAtMiddle(state, static_cast<int>(state.range(0)), state.range(1) != 0, 0);
}
BENCHMARK(BM_TypeAtMiddle)
    ->ArgNames({"paragraphs", "to_end"})
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({1000, 1})
    ->Args({10000, 1})
    ->Args({100000, 1})
    ->Iterations(kKeystrokes)
    ->Unit(benchmark::kMicrosecond);

void BM_TypeInLongParagraph(benchmark::State& state) {
  TypeAtMiddle(state, 1000, state.range(0) != 0, kLongParagraph);
}
BENCHMARK(BM_TypeInLongParagraph)
    ->ArgName("to_end")
    ->Arg(0)
    ->Iterations(kLongKeystrokes)
    ->Unit(benchmark::kMicrosecond);

// The floor: one unit inserted into the middle of a flat buffer.
void BM_FlatInsert(benchmark::State& state) {
  std::u16string text(kTotalChars, u'x');
  for (auto _ : state) {
    text.insert(text.size() / 2, 1, u'a');
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(BM_FlatInsert)->Iterations(kKeystrokes)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  using kvbench::Pair;
  return kvbench::RunWithRatios(
      argc, argv,
      {
          // A keystroke edits one paragraph, records its undo, lays out the
          // lines the window shows and paints one band; the floor only
          // moves the units behind the insertion (1 ms is 400 floors).
          Pair{"keystroke, 1,000 paragraphs / flat insert", "BM_TypeAtMiddle/paragraphs:1000/to_end:0/iterations:10000",
               "BM_FlatInsert/iterations:10000", 400.0},
          Pair{"keystroke, 100,000 paragraphs / flat insert",
               "BM_TypeAtMiddle/paragraphs:100000/to_end:0/iterations:10000", "BM_FlatInsert/iterations:10000", 400.0},
          // Independent of the story's length: 100 times the paragraphs,
          // the same time a keystroke. (Laid out to the end after every
          // keystroke, the time does follow the length: a keystroke that
          // adds a line moves every line below it. That work runs one line
          // an idle turn after the repaint, and input pre-empts it.)
          Pair{"keystroke, 60,000-unit paragraph / flat insert",
               "BM_TypeInLongParagraph/to_end:0/iterations:5000", "BM_FlatInsert/iterations:10000", 400.0},
          Pair{"keystroke: 100,000 / 1,000 paragraphs", "BM_TypeAtMiddle/paragraphs:100000/to_end:0/iterations:10000",
               "BM_TypeAtMiddle/paragraphs:1000/to_end:0/iterations:10000", 1.5},
      });
}

// Character formatting: bold applied to one word in the middle of a
// 200,000-character story of 2,000 paragraphs, and to the whole story,
// each with the layout that follows (the store is laid out again from the
// line before the change until its lines stand where they stood, for the
// word; to the end, for the whole story). Each iteration toggles bold, so
// the text goes back and forth between the two looks. One word must take
// under 1 ms (the counters give the slowest and the 99th percentile, in
// processor time). The references: one insertion of ten units into a flat
// 200,000-unit buffer for the word, and laying the whole story out from
// the top for the whole-story change.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "doc/document.h"
#include "doc/view.h"
#include "gxwin/gxwin.h"
#include "ratio_report.h"
#include "text/charsel.h"
#include "text/layout.h"
#include "text/layoutfixture.h"
#include "text/textcaret.h"
#include "text/textedit.h"
#include "text/textenter.h"

namespace {

constexpr int kTotalChars = 200000;
constexpr int kParagraphs = 2000;

std::string Story() {
  std::string t = "pages 7200 9600 600\n";
  const int per = kTotalChars / kParagraphs;
  std::string para;
  while (static_cast<int>(para.size()) < per) para += "label text with words ";
  para.resize(static_cast<size_t>(per));
  for (int p = 0; p < kParagraphs; ++p) t += "para : " + para + "\n";
  return t;
}

double ThreadCpuMicros() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

struct Story200k {
  TXTFIXTURE* fx = txtFixtureLoad(Story(), nullptr);
  DOCUMENTSTR* d = txtFixtureDocument(fx);
  TEXTSTORESTR* s = txtFixtureStore(fx);
  VIEWSTR v{};
  Story200k() {
    txtFormatStoreFully(s, nullptr, 0);
    v.document = d;
    v.zoom = 1200;
    v.toolMode = 1;
    v.design = v.block = v.currentPage = -1;
    v.textValues[TXTV_INSERT_FORMAT] = -1;
    d->firstView = &v;
  }
  ~Story200k() {
    gxClearUndo(nullptr);
    d->firstView = nullptr;
    txtFixtureFree(fx);
  }
  void Select(PARAGRAPHSTR* a, uint32_t ao, PARAGRAPHSTR* b, uint32_t bo) {
    TEXTPOSSTR x{}, y{};
    x.paragraph = a;
    x.offset = static_cast<uint16_t>(ao);
    y.paragraph = b;
    y.offset = static_cast<uint16_t>(bo);
    txtSetSelection(s, &v, &y, &x, 1);
  }
};

void BM_BoldOneWord(benchmark::State& state) {
  Story200k st;
  PARAGRAPHSTR* p = st.s->first;
  for (int i = 0; i < kParagraphs / 2; ++i) p = p->next;
  // "label" at offset 22 of the middle paragraph.
  std::vector<double> micros;
  for (auto _ : state) {
    const double t0 = ThreadCpuMicros();
    st.Select(p, 22, p, 27);
    txtCharCommand(&st.v, 510);
    txtFormatStore(st.s, &st.v);
    micros.push_back(ThreadCpuMicros() - t0);
  }
  std::sort(micros.begin(), micros.end());
  if (!micros.empty()) {
    state.counters["max_us"] = micros.back();
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
  }
}
BENCHMARK(BM_BoldOneWord)->Iterations(2000)->Unit(benchmark::kMicrosecond);

void BM_BoldWholeStory(benchmark::State& state) {
  Story200k st;
  PARAGRAPHSTR* last = st.s->first;
  while (last->next && last->next->next) last = last->next;
  for (auto _ : state) {
    st.Select(st.s->first, 0, last, last->length);
    txtCharCommand(&st.v, 510);
    txtFormatStore(st.s, &st.v);
  }
}
BENCHMARK(BM_BoldWholeStory)->Iterations(20)->Unit(benchmark::kMillisecond);

// The floor of the word: ten units into the middle of a flat buffer.
void BM_FlatInsert(benchmark::State& state) {
  std::u16string text(kTotalChars, u'x');
  const std::u16string codes(10, u'\1');
  for (auto _ : state) {
    text.insert(text.size() / 2, codes);
    benchmark::DoNotOptimize(text.data());
    text.erase(text.size() / 2, codes.size());
  }
}
BENCHMARK(BM_FlatInsert)->Iterations(2000)->Unit(benchmark::kMicrosecond);

// The whole story laid out again from the top.
void BM_LayoutWholeStory(benchmark::State& state) {
  Story200k st;
  for (auto _ : state) {
    txtInvalidateFrom(st.s, nullptr, 0x4001);
    txtFormatStore(st.s, &st.v);
  }
}
BENCHMARK(BM_LayoutWholeStory)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  using kvbench::Pair;
  return kvbench::RunWithRatios(
      argc, argv,
      {
          // The word rewrites one paragraph's codes, records its undo step
          // and lays out the lines from the one before it until they
          // converge; 1 ms is about 100 floors on this machine's floor.
          Pair{"bold one word / flat insert of 10 units", "BM_BoldOneWord/iterations:2000",
               "BM_FlatInsert/iterations:2000", 200.0},
          // The whole story: every paragraph's default format changes and
          // every line is laid out again; the change itself adds little.
          Pair{"bold whole story / layout from the top", "BM_BoldWholeStory/iterations:20",
               "BM_LayoutWholeStory/iterations:20", 1.5},
      });
}

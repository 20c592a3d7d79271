// Replace All: 10,000 occurrences of a word in a 200,000-character story
// of 2,000 paragraphs (five in each) replaced by another word, each
// replacement with its part of the one Replace undo step, and the layout
// that follows (the story laid out again up to the caret, which the last
// replacement leaves near its end). Iterations replace the word back and
// forth, so every one replaces 10,000. Target: under 200 ms, and within 3
// times the reference, laying the same story out once from the top.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "doc/document.h"
#include "doc/fmtservices.h"
#include "doc/view.h"
#include "gxwin/gxwin.h"
#include "ratio_report.h"
#include "text/find.h"
#include "text/layout.h"
#include "text/layoutfixture.h"
#include "text/textenter.h"
#include "text/textedit.h"

namespace {

constexpr int kTotalChars = 200000;
constexpr int kParagraphs = 2000;

std::string Story() {
  // Measured through FreeType with the face the layout benchmark uses, as
  // a user's text is: the reference is what laying the story out costs.
  std::string t = "face DejaVu Sans\npages 7200 9600 600\n";
  const int per = kTotalChars / kParagraphs;
  // Five "word"s in every 100 characters.
  std::string para;
  while (static_cast<int>(para.size()) < per) para += "label word texts go ";
  para.resize(static_cast<size_t>(per));
  for (int p = 0; p < kParagraphs; ++p) t += "para : " + para + "\n";
  return t;
}

TXTFINDPATTERN Pattern(const char16_t* text) {
  TXTFINDPATTERN p{};
  txtResetPatternFormats(&p);
  std::memcpy(p.text, text, (std::char_traits<char16_t>::length(text) + 1) * sizeof(char16_t));
  return p;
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
};

void BM_ReplaceAll(benchmark::State& state) {
  Story200k st;
  const TXTFINDPATTERN word = Pattern(u"word"), term = Pattern(u"term");
  int64_t replaced = 0;
  bool forth = true;
  for (auto _ : state) {
    txtActivateStore(st.s, &st.v);
    txtSetSearchStartStore(&st.v, st.s);
    TXTSEARCHARGS args{forth ? &word : &term, 1, 1, 0, 0};
    int32_t count = 0;
    txtReplaceAll(&st.v, &args, forth ? &term : &word, 0, &count);
    replaced = count;
    forth = !forth;
    // Each run is its own step, as the dialog seals the record at each run.
    docSealUndo();
  }
  state.counters["replaced"] = static_cast<double>(replaced);
}
BENCHMARK(BM_ReplaceAll)->Iterations(10)->Unit(benchmark::kMillisecond);

// The same story, as it is read, laid out once from the top to its end.
void BM_LayoutWholeStory(benchmark::State& state) {
  const std::string story = Story();
  for (auto _ : state) {
    state.PauseTiming();
    TXTFIXTURE* fx = txtFixtureLoad(story, nullptr);
    TEXTSTORESTR* s = txtFixtureStore(fx);
    state.ResumeTiming();
    txtFormatStoreFully(s, nullptr, 0);
    state.PauseTiming();
    txtFixtureFree(fx);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LayoutWholeStory)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  using kvbench::Pair;
  return kvbench::RunWithRatios(argc, argv,
                                {
                                    Pair{"replace all of 10,000 words / layout from the top",
                                         "BM_ReplaceAll/iterations:10", "BM_LayoutWholeStory/iterations:10", 3.0},
                                });
}

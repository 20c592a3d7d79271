// Text layout: 200,000 characters in 2,000 paragraphs of mixed formats laid
// out to the end, and laid out again after a one-character edit near the
// start, in the middle and near the end (and near the start of a document
// ten times as long); against measuring the same characters through
// FreeType alone.
#include <benchmark/benchmark.h>

#include <string>

#include "gxwin/gdi.h"
#include "printing/measuring.h"
#include "text/layout.h"
#include "text/layoutfixture.h"
#include "doc/document.h"
#include "ratio_report.h"

namespace {

constexpr int kParagraphs = 2000;
constexpr int kChars = 100;

std::string Text(int paragraphs = kParagraphs) {
  std::string t = "face DejaVu Sans\npages 7200 9600 600\n";
  const char* words[] = {"layout", "of", "label", "text", "with", "mixed", "formats", "and", "words"};
  for (int p = 0; p < paragraphs; ++p) {
    std::string s;
    int n = 0, w = p;
    while (static_cast<int>(s.size()) < kChars) {
      if (n++ % 5 == 4) s += (w % 2) ? "\\s120" : "\\s100";  // a format change every few words
      s += words[w++ % 9];
      s += ' ';
    }
    t += "para : " + s + "\n";
  }
  return t;
}

void BM_FullLayout(benchmark::State& state) {
  TXTFIXTURE* fx = txtFixtureLoad(Text(), nullptr);
  TEXTSTORESTR* s = txtFixtureStore(fx);
  for (auto _ : state) txtFormatStoreFully(s, nullptr, 0);
  txtFixtureFree(fx);
}
BENCHMARK(BM_FullLayout)->Unit(benchmark::kMillisecond);

// Arguments: the paragraph edited, the paragraphs of the document.
void BM_RelayoutAfterEdit(benchmark::State& state) {
  TXTFIXTURE* fx = txtFixtureLoad(Text(static_cast<int>(state.range(1))), nullptr);
  TEXTSTORESTR* s = txtFixtureStore(fx);
  txtFormatStoreFully(s, nullptr, 0);
  PARAGRAPHSTR* p = s->first;
  for (int i = 0; i < state.range(0); ++i) p = p->next;
  GXCHAR flip = u'x';
  for (auto _ : state) {
    p->text[2] = flip;  // one character replaced
    flip = flip == u'x' ? u'W' : u'x';
    p->flags |= PF_NEW_MARKS;
    TEXTPOSSTR pos{};
    pos.paragraph = p;
    pos.sequence = p->sequence;
    txtInvalidateFrom(s, &pos, 0x2000);
    txtFormatStore(s, nullptr);
  }
  txtFixtureFree(fx);
}
// The edited paragraph near the start, in the middle and near the end: the
// cost follows the lines after the edit only as far as they are moved, not
// the rest of the document: an edit near the start of a document ten times
// as long costs the same.
BENCHMARK(BM_RelayoutAfterEdit)
    ->Args({10, kParagraphs})
    ->Args({kParagraphs / 2, kParagraphs})
    ->Args({kParagraphs - 10, kParagraphs})
    ->Args({10, 10 * kParagraphs})
    ->Unit(benchmark::kMicrosecond);

// An unbreakable word in an area one unit wide: one line, and one piece, per
// character. The time grows with the characters, not with their square:
// doubling them roughly doubles it.
void BM_UnbreakableWordInANarrowArea(benchmark::State& state) {
  const std::string text = "area 1 1000000\npara : " + std::string(static_cast<size_t>(state.range(0)), 'x') + "\n";
  TXTFIXTURE* fx = txtFixtureLoad(text, nullptr);
  TEXTSTORESTR* s = txtFixtureStore(fx);
  for (auto _ : state) txtFormatStoreFully(s, nullptr, 0);
  state.SetComplexityN(state.range(0));
  txtFixtureFree(fx);
}
BENCHMARK(BM_UnbreakableWordInANarrowArea)
    ->RangeMultiplier(2)
    ->Range(4000, 32000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

// The floor: the advances of the same characters, measured directly.
void BM_MeasureOnly(benchmark::State& state) {
  TXTFIXTURE* fx = txtFixtureLoad(Text(), nullptr);
  TEXTSTORESTR* s = txtFixtureStore(fx);
  HDC dc = prnMeasuringContext();
  GXFONTSPEC spec{};
  spec.height = 100;
  const std::u16string face = u"DejaVu Sans";
  for (size_t i = 0; i < face.size(); ++i) spec.face[i] = face[i];
  HFONT small = gxCreateFont(dc, &spec);
  spec.height = 120;
  HFONT large = gxCreateFont(dc, &spec);
  for (auto _ : state) {
    int64_t sum = 0;
    for (PARAGRAPHSTR* p = s->first; p; p = p->next) {
      HFONT f = small;
      for (uint32_t i = 0; i < p->length; ++i) {
        const GXCHAR u = p->text[i];
        if (u == 1) {
          f = p->text[i + 2] == 120 ? large : small;
          i += 4;
          continue;
        }
        sum += gxGetCharWidth(dc, f, u);
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  gxDeleteFont(small);
  gxDeleteFont(large);
  txtFixtureFree(fx);
}
BENCHMARK(BM_MeasureOnly)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  using kvbench::Pair;
  return kvbench::RunWithRatios(
      argc, argv,
      {
          // Layout measures every character once and places it; the floor
          // only measures.
          Pair{"full layout / measuring alone", "BM_FullLayout", "BM_MeasureOnly", 4.0},
          // After an edit the changed lines are broken again and every later
          // line is moved, not measured.
          Pair{"one-character edit / full layout", "BM_RelayoutAfterEdit/1000/2000", "BM_FullLayout", 0.5},
          // The same edit near the start of 20,000 paragraphs and of 2,000:
          // layout stops at the first line that did not move.
          Pair{"edit at paragraph 10: 20,000 / 2,000 paragraphs", "BM_RelayoutAfterEdit/10/20000",
               "BM_RelayoutAfterEdit/10/2000", 1.5},
      });
}

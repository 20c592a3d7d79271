// Typing keeps the paragraph's lines: layout breaks lines again from the
// edit only until one ends where a kept line begins, then moves the kept
// ones. Whatever the keystrokes and however often layout is cut short
// between them, the lines are those a layout from the top gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "edittest.h"
#include "text/layout.h"
#include "text/textenter.h"

namespace {

// Every line record that layout decides (the alignment mark aside, which
// only says whether the line was aligned yet).
using Piece = std::tuple<uint16_t, int16_t, int16_t, int16_t, int16_t, int16_t, int16_t, int16_t, uint16_t,
                         uint16_t, uint16_t, uint16_t, int16_t, int16_t>;
std::vector<std::vector<Piece>> PiecesOf(TEXTSTORESTR* s) {
  std::vector<std::vector<Piece>> out;
  for (PARAGRAPHSTR* p = s->first; p; p = p->next) {
    out.emplace_back();
    for (int32_t q = 0; q < p->runCount; ++q) {
      const TEXTRUNSTR& r = p->runs[q];
      out.back().emplace_back(r.entry, r.x, r.y, r.ascent, r.height, r.width, r.left, r.right, r.format,
                              static_cast<uint16_t>(r.flags & ~TR_ALIGNED), r.offset, r.length, r.top, r.advance);
    }
  }
  return out;
}

// Words of one to nine letters: line ends fall anywhere, and lines broken
// again after an edit soon end where they ended before.
std::string Words(std::mt19937* random, size_t units) {
  std::string t;
  while (t.size() < units) {
    const int n = 1 + static_cast<int>((*random)() % 9);
    for (int k = 0; k < n; ++k) t += static_cast<char>('a' + (*random)() % 26);
    t += ' ';
  }
  t.resize(units);
  return t;
}

// The same words over and over: a word pushed to the next line moves
// every later line end of the paragraph, so lines broken again never end
// where the kept ones begin.
std::string Repeated(size_t units) {
  std::string t;
  while (t.size() < units) t += "label text with words ";
  t.resize(units);
  return t;
}

void PlaceCaret(EditSession* e, PARAGRAPHSTR* p, uint32_t offset) {
  TEXTPOSSTR at{};
  at.paragraph = p;
  at.sequence = p->sequence;
  at.offset = static_cast<uint16_t>(std::min<uint32_t>(offset, p->length));
  txtSetSelection(e->l.s, &e->v, &at, &at, 1);
}

PARAGRAPHSTR* Middle(TEXTSTORESTR* s) { return s->first->next; }

// Lines laid again since they were last aligned: the records a line step
// broke anew carry no alignment mark, moved ones keep theirs.
int BrokenLines(const PARAGRAPHSTR* p) {
  int n = 0;
  for (int32_t q = 0; q < p->runCount; ++q)
    if ((p->runs[q].flags & TR_LINE_START) && !(p->runs[q].flags & TR_ALIGNED)) ++n;
  return n;
}

}  // namespace

// One keystroke in the middle of a long paragraph of varied words breaks a
// few lines again (those around the edit, and the first line on each page
// the rest of the paragraph reaches, which is broken anew there), not the
// 170 lines from the edit to the paragraph's end.
TEST(KeptLines, AKeystrokeBreaksOnlyTheLinesItChanges) {
  std::mt19937 random(7);
  const std::string text =
      "pages 3000 6000 0\npara : before\npara : " + Words(&random, 20000) + "\npara : after\n";
  EditSession e(text);
  TEXTSTORESTR* s = e.l.s;
  PARAGRAPHSTR* p = Middle(s);
  txtAlignAllLines(s);
  int lines = 0;
  for (int32_t q = 0; q < p->runCount; ++q) lines += (p->runs[q].flags & TR_LINE_START) ? 1 : 0;
  ASSERT_GT(lines, 200);
  PlaceCaret(&e, p, p->length / 2);
  ASSERT_TRUE(txtFormatStore(s, &e.v));
  txtAlignAllLines(s);
  ASSERT_TRUE(txtTypeChar(s, &e.v, u'x'));
  ASSERT_TRUE(txtFormatStore(s, &e.v));
  EXPECT_LE(BrokenLines(p), 8);
  txtAlignAllLines(s);
  const auto typed = PiecesOf(s);
  ASSERT_TRUE(txtFormatStoreFully(s, nullptr, 0));
  txtAlignAllLines(s);
  EXPECT_EQ(typed, PiecesOf(s));
}

// Random keystrokes (letters, blanks, hyphens, tabs) at random places of a
// long paragraph, layout run to its end, a few steps or not at all between
// them: a layout from the top then changes no line record. Fixed seeds,
// then a fresh one each run (printed; keep one that fails as fixed).
TEST(KeptLines, RandomTypingLaysWhatALayoutFromTheTopLays) {
  struct Case {
    const char* name;
    bool repeated;      // the same words over and over, else varied words
    const char* area;   // the fixture's area
    const char* keys;   // the long paragraph's format
  } cases[] = {
      {"varied words on pages", false, "pages 3000 4000 0", ""},
      {"repeated words on pages", true, "pages 3000 4000 0", ""},
      {"varied words in a frame", false, "area 2500 60000", ""},
      {"repeated words, indented first line", true, "pages 3000 4000 0", "first=600 left=100 "},
      {"varied words, justified", false, "pages 3000 4000 0", "align=j "},
      {"varied words, centred", false, "area 2500 60000", "align=c "},
  };
  std::vector<uint32_t> seeds = {1, 2, 20261216, 1128527163};
  seeds.push_back(std::random_device{}());
  std::printf("fresh seed %u\n", seeds.back());
  const GXCHAR typed[] = {u'a', u'e', u'k', u'w', u' ', u' ', u'-', u'\t', u'm'};
  for (const Case& c : cases) {
    for (const uint32_t seed : seeds) {
      SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(seed));
      std::mt19937 random(seed);
      const std::string body = c.repeated ? Repeated(6000) : Words(&random, 6000);
      EditSession e(std::string(c.area) + "\npara : a first paragraph\npara " + c.keys + ": " + body +
                    "\npara : the last one\n");
      TEXTSTORESTR* s = e.l.s;
      ASSERT_NE(s, nullptr);
      PARAGRAPHSTR* p = Middle(s);
      PlaceCaret(&e, p, random() % p->length);
      for (int key = 0; key < 300 && !::testing::Test::HasFailure(); ++key) {
        if (random() % 10 == 0) PlaceCaret(&e, p, random() % (p->length + 1u));
        ASSERT_TRUE(txtTypeChar(s, &e.v, typed[random() % std::size(typed)]));
        switch (random() % 4) {
          case 0: break;  // the next key comes before any layout
          case 1:
            ASSERT_TRUE(txtFormatStore(s, &e.v));
            break;
          default:
            for (uint32_t steps = random() % 40; steps > 0 && s->formatState > 2; --steps)
              if (txtReformatStep(s, &e.v) == 0) break;
            break;
        }
      }
      ASSERT_TRUE(txtFormatStore(s, &e.v));
      txtAlignAllLines(s);
      const auto typedLines = PiecesOf(s);
      ASSERT_TRUE(txtFormatStoreFully(s, nullptr, 0));
      txtAlignAllLines(s);
      EXPECT_EQ(typedLines, PiecesOf(s));
    }
  }
}

// Typing words into a long paragraph of the same words over and over, with
// layout stopped after a window's worth of lines after each keystroke (as
// the idle layout stops at the window's bottom): a word pushed to the next
// line breaks every line down to where layout stops, and leaves a gap
// there. The lines laid then are the text's lines: at the keystrokes that
// push no word, layout breaks the edited line, moves the lines laid since
// up to the gap and breaks on from there, instead of breaking every line
// down to the window's bottom again. And the lines are those a layout
// from the top lays.
TEST(KeptLines, LinesLaidBeforeAGapAreMovedByLaterKeystrokes) {
  EditSession e("pages 3000 6000 0\npara : before\npara : " + Repeated(20000) + "\npara : after\n");
  TEXTSTORESTR* s = e.l.s;
  PARAGRAPHSTR* p = Middle(s);
  PlaceCaret(&e, p, p->length / 2);
  ASSERT_TRUE(txtFormatStore(s, &e.v));
  constexpr int kWindowLines = 30;
  auto key = [&](int i) {
    const GXCHAR typed = i % 6 == 5 ? GXCHAR{u' '} : static_cast<GXCHAR>(u'a' + i % 26);
    txtAlignAllLines(s);
    EXPECT_TRUE(txtTypeChar(s, &e.v, typed));
    for (int step = 0; step < kWindowLines && s->formatState > 2; ++step)
      if (txtReformatStep(s, &e.v) == 0) break;
    return BrokenLines(p);
  };
  // Enough keystrokes for several words to be pushed down.
  for (int i = 0; i < 60; ++i) key(i);
  int few = 0, keys = 0;
  std::string broken;
  for (int i = 60; i < 90; ++i, ++keys) {
    const int n = key(i);
    broken += std::to_string(n) + " ";
    if (n <= 4) ++few;
  }
  EXPECT_GE(few, keys * 2 / 3) << "lines broken at each keystroke: " << broken;
  ASSERT_TRUE(txtFormatStore(s, &e.v));
  txtAlignAllLines(s);
  const auto typed = PiecesOf(s);
  ASSERT_TRUE(txtFormatStoreFully(s, nullptr, 0));
  txtAlignAllLines(s);
  EXPECT_EQ(typed, PiecesOf(s));
}

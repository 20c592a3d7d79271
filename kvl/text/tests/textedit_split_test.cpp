// Splitting and joining paragraphs: the character format of every unit
// survives a split at any element boundary and the join that undoes it;
// the seams get the codes that carry the format, a split inside an element
// is refused, the end paragraph is never joined, a joined paragraph's
// section format is released and positions in a freed paragraph move to
// the seam.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doc/document.h"
#include "doc/fmttables.h"
#include "doc/view.h"
#include "text/charfmt.h"
#include "text/layout.h"
#include "text/layoutfixture.h"
#include "text/textedit.h"
#include "text/textstore.h"
#include "textdoc.h"

namespace {

struct Story {
  TXTFIXTURE* fx = nullptr;
  TEXTSTORESTR* s = nullptr;
  DOCUMENTSTR* d = nullptr;
  explicit Story(const std::string& text) {
    std::string error;
    fx = txtFixtureLoad(text, &error);
    EXPECT_NE(fx, nullptr) << error;
    s = txtFixtureStore(fx);
    d = txtFixtureDocument(fx);
  }
  ~Story() {
    txtDequeueDocument(d);
    txtForgetStore(s);
    txtFixtureFree(fx);
  }
  PARAGRAPHSTR* Para(int i) {
    PARAGRAPHSTR* p = s->first;
    while (i-- > 0 && p) p = p->next;
    return p;
  }
};

std::u16string Text(const PARAGRAPHSTR* p) { return std::u16string(p->text, p->length); }

// The text with the cached-format unit of every format code cleared: the
// fixture's codes carry no cache, the codes a seam gets carry the real one.
std::u16string Uncached(const PARAGRAPHSTR* p) {
  std::u16string t = Text(p);
  for (uint32_t i = 0; i < p->length; i += txtElementLength(p->text, i, p->length))
    if (t[i] == TC_FORMAT && i + 3 < t.size()) t[i + 3] = 0;
  return t;
}

// The character units of a paragraph (control elements skipped) with the
// size of the format they are drawn in.
std::vector<std::pair<char16_t, int16_t>> SizedChars(DOCUMENTSTR* d, const PARAGRAPHSTR* p) {
  std::vector<std::pair<char16_t, int16_t>> out;
  int32_t count = 0;
  for (uint32_t i = 0; i < p->length; i += txtElementLength(p->text, i, p->length)) {
    if (p->text[i] < 32) continue;
    const int32_t f = txtFormatAtOffset(d, p, i);
    const CHARFMTSTR* table = txtCharFormats(d, &count);
    out.emplace_back(p->text[i], f >= 0 && f < count ? table[f].size : -1);
  }
  return out;
}

std::vector<uint16_t> Boundaries(const PARAGRAPHSTR* p) {
  std::vector<uint16_t> out;
  for (uint32_t i = 0; i <= p->length; i += i < p->length ? txtElementLength(p->text, i, p->length) : 1)
    out.push_back(static_cast<uint16_t>(i));
  return out;
}

constexpr char kSized[] =
    "area 2000 2000\n"
    "para : ab\\s300cd\\s120e\\s166f\n"
    "para : gh\n";

// Every element boundary of a paragraph with size changes: the two halves
// draw each character in the size it had, and joining them back gives the
// paragraph's own text wherever no code stood right in front of the split
// (codes there are carried by the new codes, in the same effect).
TEST(ParagraphSplit, EveryBoundaryKeepsEachCharactersFormatAndJoinsBack) {
  Story probe(kSized);
  const std::u16string original = Text(probe.Para(0));
  const auto sized = SizedChars(probe.d, probe.Para(0));
  ASSERT_EQ(sized.size(), 6u);
  EXPECT_EQ(sized[2].second, 300);  // the fixture's codes are read as expected
  for (uint16_t at : Boundaries(probe.Para(0))) {
    SCOPED_TRACE("split at " + std::to_string(at));
    Story st(kSized);
    PARAGRAPHSTR* p = st.Para(0);
    PARAGRAPHSTR* after = p->next;
    TEXTPOSSTR pos{};
    pos.paragraph = p;
    pos.offset = at;
    ASSERT_EQ(txtSplitParagraph(st.s, &pos, 0), 1);
    PARAGRAPHSTR* second = p->next;
    ASSERT_NE(second, after);
    EXPECT_EQ(second->next, after);
    EXPECT_EQ(pos.paragraph, second);
    if (at < original.size()) {
      EXPECT_EQ(second->paraFormat, p->paraFormat);
    } else {
      // Split at the end: the empty new paragraph takes the format in
      // effect there as its default character format.
      int32_t count = 0;
      const int32_t f = txtFormatAtOffset(st.d, second, 0);
      const CHARFMTSTR* table = txtCharFormats(st.d, &count);
      ASSERT_TRUE(f >= 0 && f < count);
      EXPECT_EQ(table[f].size, sized.back().second);
    }
    auto a = SizedChars(st.d, p);
    const auto b = SizedChars(st.d, second);
    a.insert(a.end(), b.begin(), b.end());
    EXPECT_EQ(a, sized);
    // The caret stands behind the codes that open the new paragraph.
    for (uint32_t i = 0; i < pos.offset; i += 5) EXPECT_EQ(second->text[i], TC_FORMAT);

    const uint32_t firstLength = p->length;
    uint32_t seam = 0xFFFF;
    ASSERT_EQ(txtJoinParagraphs(st.s, p, 0, &seam), p);
    EXPECT_EQ(seam, firstLength);
    EXPECT_EQ(p->next, after);
    EXPECT_EQ(SizedChars(st.d, p), sized);
    const bool codeBefore = at >= 5 && original[at - 1] == TC_FORMAT;
    if (!codeBefore) {
      EXPECT_EQ(Uncached(p), Uncached(probe.Para(0)));
    }
  }
}

// Splits that are refused leave the paragraph whole: inside an element, or
// in a paragraph that is not the store's.
TEST(ParagraphSplit, RefusedInsideAnElementOrOutsideTheStore) {
  Story st("area 2000 2000\npara : ab\\f1,2cd\n");
  PARAGRAPHSTR* p = st.Para(0);
  const std::u16string before = Text(p);
  // Inside the field (it starts at 2) and inside a format change would
  // leave a broken element in both halves.
  for (uint16_t at : std::vector<uint16_t>{3, 5, 7}) {
    TEXTPOSSTR pos{};
    pos.paragraph = p;
    pos.offset = at;
    EXPECT_EQ(txtSplitParagraph(st.s, &pos, 0), 0) << at;
  }
  PARAGRAPHSTR stray{};
  TEXTPOSSTR pos{};
  pos.paragraph = &stray;
  EXPECT_EQ(txtSplitParagraph(st.s, &pos, 0), 0);
  EXPECT_EQ(Text(p), before);
  EXPECT_EQ(p->next->next, nullptr) << "no paragraph was added";
}

// A split at the end makes an empty paragraph that starts no section and
// breaks no page, though the first one does.
TEST(ParagraphSplit, TheNewParagraphStartsNoSectionOrBreak) {
  Story st("area 2000 2000\nsection two 2 100\npara section=two page=1 : abc\n");
  PARAGRAPHSTR* p = st.Para(0);
  ASSERT_TRUE(p->flags & PF_SECTION);
  TEXTPOSSTR pos{};
  pos.paragraph = p;
  pos.offset = p->length;
  ASSERT_EQ(txtSplitParagraph(st.s, &pos, 0), 1);
  EXPECT_EQ(p->next->length, 0u);
  EXPECT_EQ(p->next->flags & (PF_SECTION | PF_PAGE_BREAK | PF_PAGE_FORMAT | PF_COLUMN_BREAK), 0);
  EXPECT_EQ(p->next->sectionFormat, p->sectionFormat);
  EXPECT_TRUE(p->flags & PF_SECTION);
}

TEST(ParagraphJoin, EndParagraphSectionsAndPositions) {
  Story st(
      "area 2000 2000\nsection two 2 100\n"
      "para : ab\n"
      "para section=two : cd\n");
  DOCUMENTSTR* d = st.d;
  PARAGRAPHSTR* p = st.Para(0);
  PARAGRAPHSTR* q = st.Para(1);
  const int32_t section = q->sectionFormat;
  ASSERT_GT(section, 0);
  // A view whose caret stands in the paragraph that goes.
  VIEWSTR view{};
  view.document = d;
  view.nextOfDocument = d->firstView;
  d->firstView = &view;
  view.selEnds[SELEND_CARET].position.paragraph = q;
  view.selEnds[SELEND_CARET].position.offset = 1;
  uint32_t seam = 0;
  ASSERT_EQ(txtJoinParagraphs(st.s, p, 0, &seam), p);
  d->firstView = view.nextOfDocument;
  EXPECT_EQ(seam, 2);
  EXPECT_EQ(Text(p), u"abcd");
  EXPECT_EQ(view.selEnds[SELEND_CARET].position.paragraph, p);
  EXPECT_EQ(view.selEnds[SELEND_CARET].position.offset, 3);
  EXPECT_TRUE(d->sectionFormats.entries[section].flags & SECT_FREE) << "the section ended with its paragraph";

  // The next paragraph is now the store's end paragraph: nothing is joined.
  ASSERT_NE(p->next, nullptr);
  ASSERT_EQ(p->next->next, nullptr);
  EXPECT_EQ(txtJoinParagraphs(st.s, p, 0, &seam), p);
  EXPECT_EQ(seam, 4);
  EXPECT_NE(p->next, nullptr);
  // The end paragraph itself has nothing behind it.
  EXPECT_EQ(txtJoinParagraphs(st.s, p->next, 0, &seam), nullptr);
}

// A table anchor takes no text, and an empty paragraph takes the
// paragraph format of the one joined into it.
TEST(ParagraphJoin, TableAnchorsAndEmptyParagraphs) {
  Story st(
      "area 2000 2000\n"
      "para : \n"
      "para left=200 : xy\n"
      "para : z\n");
  PARAGRAPHSTR* empty = st.Para(0);
  PARAGRAPHSTR* xy = st.Para(1);
  PARAGRAPHSTR* z = st.Para(2);
  const uint16_t xyFormat = xy->paraFormat;
  ASSERT_NE(empty->paraFormat, xyFormat);
  uint32_t seam = 9;
  ASSERT_EQ(txtJoinParagraphs(st.s, empty, 0, &seam), empty);
  EXPECT_EQ(seam, 0);
  EXPECT_EQ(Text(empty), u"xy");
  EXPECT_EQ(empty->paraFormat, xyFormat);
  EXPECT_EQ(empty->next, z);

  empty->flags |= PF_TABLE;  // stands for an anchor: its text is its rows
  EXPECT_EQ(txtJoinParagraphs(st.s, empty, 0, &seam), empty);
  EXPECT_EQ(Text(empty), u"xy");
  EXPECT_EQ(empty->next, z) << "a table anchor and a paragraph with text stay apart";
  empty->flags &= ~PF_TABLE;
}

}  // namespace

// Line, word and sentence moves and moves over format codes and fields.
#include "text/layout.h"
#include "text/layoutfixture.h"
#include "laidtext.h"
#include "textdoc.h"

namespace {

enum Move { NextWord, PrevWord, WordEnd, WordStart, NextSentence, PrevSentence };

int32_t DoMove(Move m, TEXTSTORESTR* s, TEXTPOSSTR* pos) {
  switch (m) {
    case NextWord: return txtPosNextWord(s, pos);
    case PrevWord: return txtPosPrevWord(s, pos);
    case WordEnd: return txtPosWordEnd(s, pos) ? 1 : 0;
    case WordStart: return txtPosWordStart(s, pos) ? 1 : 0;
    case NextSentence: return txtPosNextSentence(s, pos);
    case PrevSentence: return txtPosPrevSentence(s, pos);
  }
  return 0;
}

// Paragraph 0 "one, two: three" and paragraph 1 "Ab. Cd ef.  Gh" in one
// wide line each.
TEST(WordAndSentenceMoves, LandOnTheFirstUnitOfTheNextOrPreviousOne) {
  Laid l("area 3000 1000\npara : one, two: three\npara : Ab. Cd ef.  Gh\n");
  struct Case {
    Move move;
    int fromPara, from;
    int toPara, to;
  } cases[] = {
      {NextWord, 0, 1, 0, 5},        // from the n of one to the t of two
      {PrevWord, 0, 5, 0, 0},        // from the t of two back to the o
      {NextWord, 0, 5, 0, 10},       // over "two: "
      {PrevWord, 0, 8, 0, 5},        // from after two: its start
      {NextWord, 0, 12, 1, 0},       // crossing into the next paragraph stops at its start
      {PrevWord, 1, 0, 0, 10},       // back across the paragraph mark into three
      {WordEnd, 0, 5, 0, 8},
      {WordStart, 0, 7, 0, 5},
      {WordStart, 0, 4, 0, 4},       // after the comma: no word before it
      {NextSentence, 1, 0, 1, 4},    // past "Ab. " to the C
      {NextSentence, 1, 4, 1, 12},   // past "Cd ef.  " to the G
      {PrevSentence, 1, 13, 1, 12},  // inside the last sentence: its start
      {PrevSentence, 1, 12, 1, 4},   // on a sentence start: the one before
      {PrevSentence, 1, 6, 1, 4},
      {PrevSentence, 1, 4, 1, 0},    // the paragraph's start begins a sentence
  };
  for (const Case& c : cases) {
    TEXTPOSSTR pos = l.At(c.fromPara, static_cast<uint16_t>(c.from));
    const int32_t r = DoMove(c.move, l.s, &pos);
    EXPECT_EQ((r & 1) != 0, c.from != c.to || c.fromPara != c.toPara) << c.move << " from " << c.fromPara << ":" << c.from;
    EXPECT_EQ(pos.paragraph, l.Para(c.toPara)) << c.move << " from " << c.fromPara << ":" << c.from;
    EXPECT_EQ(pos.offset, c.to) << c.move << " from " << c.fromPara << ":" << c.from;
  }
  // At the edges of the text nothing moves.
  TEXTPOSSTR pos = l.At(0, 0);
  EXPECT_EQ(txtPosPrevWord(l.s, &pos), TXTMOVE_EDGE | TXTMOVE_PIECE);
  EXPECT_EQ(txtPosPrevSentence(l.s, &pos), TXTMOVE_EDGE);
  EXPECT_EQ(pos.offset, 0);
  pos = l.At(1, 14);
  EXPECT_EQ(txtPosNextWord(l.s, &pos), TXTMOVE_EDGE);
  EXPECT_EQ(pos.offset, 14);
}

// "abcd efgh ijkl" in 300 units: three lines of at most six 50-unit
// characters, starting at offsets 0, 5 and 10.
TEST(LineMoves, StartEndAndPreviousLine) {
  Laid l("area 300 1000\npara : ab\npara : abcd efgh ijkl\n");
  TEXTPOSSTR pos = l.At(1, 7);
  EXPECT_EQ(txtPosToLineStart(l.s, &pos, 0), TXTMOVE_MOVED);
  EXPECT_EQ(pos.offset, 5);
  EXPECT_EQ(txtPosToLineStart(l.s, &pos, 0), 0);  // already there
  EXPECT_EQ(txtPosToLineEnd(l.s, &pos), TXTMOVE_MOVED);
  EXPECT_EQ(pos.offset, 10);
  EXPECT_EQ(pos.line, 1);  // the end of the second line, not the third's start
  pos = l.At(1, 12);
  EXPECT_EQ(txtPosPrevLine(l.s, &pos, 0, 0), TXTMOVE_LINE | TXTMOVE_PIECE | TXTMOVE_MOVED);
  EXPECT_EQ(pos.offset, 5);
  pos = l.At(1, 2);
  EXPECT_EQ(txtPosPrevLine(l.s, &pos, 0, 0) & TXTMOVE_PARAGRAPH, TXTMOVE_PARAGRAPH);
  EXPECT_EQ(pos.paragraph, l.Para(0));
  EXPECT_EQ(pos.offset, 0);
  pos = l.At(0, 1);
  EXPECT_EQ(txtPosPrevLine(l.s, &pos, 0, 0), TXTMOVE_EDGE);
  EXPECT_EQ(pos.offset, 1);
  EXPECT_EQ(txtPosPrevLine(l.s, &pos, 0, 1), TXTMOVE_EDGE);  // to start: the line's start
  EXPECT_EQ(pos.offset, 0);
  TEXTPOSSTR start{};
  EXPECT_EQ(txtStartOfFlow(l.s, nullptr, &start), TXTMOVE_EDGE);
  EXPECT_EQ(start.paragraph, l.Para(0));
  EXPECT_EQ(start.offset, 0);
}

// "a", a size change (five units at 1..5), "b c", a field without a value
// (kind 7, four units of data: ten units at 9..18), "d".
TEST(CodeMoves, FormatCodesAndFieldsAreSteppedOverWhole) {
  Laid l("area 3000 1000\npara : a\\s200b c\\f7,4d\npara : x\n");
  TEXTPOSSTR pos = l.At(0, 1);
  EXPECT_EQ(txtPosSkipFormatCodes(&pos), 2);
  EXPECT_EQ(pos.offset, 6);
  EXPECT_EQ(txtPosSkipFormatCodes(&pos), 0);
  EXPECT_EQ(txtPosSkipFormatCodesBack(l.s, &pos), 2);
  EXPECT_EQ(pos.offset, 1);
  EXPECT_EQ(txtPosOverNextUnit(l.s, &pos), TXTMOVE_MOVED);
  EXPECT_EQ(pos.offset, 7);  // over the code and the b
  pos = l.At(0, 9);
  EXPECT_EQ(txtPosOverNextUnit(l.s, &pos), TXTMOVE_MOVED);
  EXPECT_EQ(pos.offset, 19);  // the whole field
  EXPECT_EQ(txtPosOverNextUnit(l.s, &pos), TXTMOVE_MOVED);
  EXPECT_EQ(txtPosOverNextUnit(l.s, &pos), TXTMOVE_PARAGRAPH);
  EXPECT_EQ(pos.paragraph, l.Para(1));
  // The field takes no room and no unit move stands inside it: from the end
  // of the piece "b c" to the start of "d".
  txtPosFromLine(&pos, l.Para(0), 1, 3);
  ASSERT_EQ(pos.offset, 9);
  EXPECT_EQ(txtPosNextUnit(l.s, &pos, 0) & TXTMOVE_MOVED, TXTMOVE_MOVED);
  EXPECT_EQ(pos.offset, 19);
  EXPECT_EQ(txtPosPrevUnit(l.s, &pos) & TXTMOVE_MOVED, TXTMOVE_MOVED);
  EXPECT_TRUE(pos.offset <= 9) << pos.offset;
}

// Fields whose value the field subsystem cannot give yet show nothing;
// a paragraph of fields alone still lays out and ends.
TEST(FieldLayout, FieldsWithoutAValueTakeNoRoom) {
  Laid l("area 300 1000\npara : \\f1,20\\f3,8\\f2,4\npara : ab\\f5,12cd\n");
  const PARAGRAPHSTR* p = l.Para(1);
  ASSERT_EQ(p->runCount, 2);
  EXPECT_EQ(p->runs[0].width, 100);   // "ab"
  EXPECT_EQ(p->runs[1].x, 100);       // "cd" right after it
  EXPECT_EQ(p->runs[1].offset, 2 + 18);
  EXPECT_EQ(p->runs[0].top, 100);  // the paragraph of fields took one line
}

}  // namespace

// Positions after layout and points to positions.
#include "text/layout.h"
#include "text/layoutfixture.h"
#include "laidtext.h"
#include "textdoc.h"

namespace {

// Lines of 100 units; characters 50 wide. Paragraph 0: "abcd efgh" in a
// 300-wide area breaks after "abcd " (offset 5); paragraph 1 is "xy".
TEST(HitTest, PointsGiveThePositionsOfTheirUnits) {
  Laid l("area 300 1000\npara : abcd efgh\npara : xy\n");
  PARAGRAPHSTR* p0 = l.Para(0);
  PARAGRAPHSTR* p1 = l.Para(1);
  struct Case {
    int32_t x, y;
    PARAGRAPHSTR* para;
    int32_t offset;
  } cases[] = {
      {10, 50, p0, 0},    // left half of 'a'
      {30, 50, p0, 1},    // right half of 'a': after it
      {120, 150, p0, 7},  // second line, 'g' (offset 7) begins at x 100
      {500, 150, p0, 9},  // right of the second line: its end
      {60, 250, p1, 1},   // third line
      {60, 900, p1, 1},   // below the last line: the nearest line, unit under x
      {10, 100, p0, 5},   // exactly between lines: the second line
  };
  for (const Case& c : cases) {
    TEXTPOSSTR pos{};
    EXPECT_EQ(txtHitTestPoint(l.s, nullptr, &pos, 0, c.x, c.y, nullptr, 0), nullptr);
    EXPECT_EQ(pos.paragraph, c.para) << c.x << "," << c.y;
    EXPECT_EQ(pos.offset, c.offset) << c.x << "," << c.y;
  }
  int32_t margin = 0;
  TEXTPOSSTR pos{};
  txtHitTestPoint(l.s, nullptr, &pos, 0, 500, 50, &margin, 0);
  EXPECT_EQ(margin, 250);  // right of the first line's piece: its right edge
}

TEST(HitTest, AnEntryWithoutTextGivesTheEndOfTheText) {
  Laid l("area 300 1000\npara : ab\n");
  l.s->layout[0].paragraph = nullptr;
  TEXTPOSSTR pos{};
  txtHitTestPoint(l.s, nullptr, &pos, 0, 10, 10, nullptr, 0);
  EXPECT_EQ(pos.paragraph, l.Para(0));
  EXPECT_EQ(pos.offset, 2);
}

TEST(HitTest, TurnedStoresTurnThePoint) {
  Laid l("area 300 1000\npara : abcd\n");
  struct Case {
    int32_t turn, x, y, tx, ty;
  } cases[] = {{0, 30, 40, 30, 40}, {1, 30, 40, 40, -30}, {2, 30, 40, -30, -40}, {3, 30, 40, -40, 30}};
  for (const Case& c : cases) {
    l.s->flags = (l.s->flags & ~TS_TURN) | (c.turn << 8);
    int32_t x = c.x, y = c.y;
    txtTurnPoint(l.s, 0, &x, &y);
    EXPECT_EQ(x, c.tx);
    EXPECT_EQ(y, c.ty);
  }
}

TEST(Moves, UnitsStandOnBreaksAndCrossParagraphs) {
  Laid l("area 3000 1000\npara tabs=x : a\tb\npara : c\n");
  TEXTPOSSTR pos{};
  txtPosFromLine(&pos, l.Para(0), 0, 0);
  EXPECT_EQ(txtPosNextUnit(l.s, &pos, 0), TXTMOVE_MOVED);  // after 'a': on the tab
  EXPECT_EQ(pos.offset, 1);
  EXPECT_EQ(pos.line, 0);
  EXPECT_EQ(txtPosNextUnit(l.s, &pos, 0), TXTMOVE_MOVED | TXTMOVE_PIECE);  // after the tab
  EXPECT_EQ(pos.offset, 2);
  EXPECT_EQ(txtPosNextUnit(l.s, &pos, 0), TXTMOVE_MOVED);
  EXPECT_EQ(pos.offset, 3);
  EXPECT_EQ(txtPosNextUnit(l.s, &pos, 0) & TXTMOVE_PARAGRAPH, TXTMOVE_PARAGRAPH);
  EXPECT_EQ(pos.paragraph, l.Para(1));
  EXPECT_EQ(txtPosNextUnit(l.s, &pos, 0), TXTMOVE_MOVED);
  EXPECT_EQ(txtPosNextUnit(l.s, &pos, 0), TXTMOVE_EDGE);  // not into the end paragraph
  EXPECT_EQ(pos.offset, 1);
  EXPECT_EQ(txtPosPrevUnit(l.s, &pos), TXTMOVE_MOVED);
  EXPECT_EQ(txtPosPrevUnit(l.s, &pos) & TXTMOVE_PARAGRAPH, TXTMOVE_PARAGRAPH);
  EXPECT_EQ(pos.paragraph, l.Para(0));
  EXPECT_EQ(pos.offset, 3);
  txtPosFromLine(&pos, l.Para(0), 0, 0);
  EXPECT_EQ(txtPosPrevUnit(l.s, &pos), TXTMOVE_EDGE | TXTMOVE_PIECE);
  EXPECT_EQ(txtPosNextLine(l.s, &pos, 0), TXTMOVE_PARAGRAPH);
  EXPECT_EQ(txtPosPrevParagraph(l.s, &pos), TXTMOVE_PARAGRAPH);
  EXPECT_EQ(txtPosPrevParagraph(l.s, &pos), TXTMOVE_EDGE);
}

// Walking a paragraph unit by unit: every place the caret can stand comes
// once. The end of a piece that does not end at a break (a format change,
// a soft line end) is the next piece's start; a tab is a stop of its own.
TEST(Moves, UnitsStopOncePerPlace) {
  struct Case {
    const char* fixture;
    const char* stops;  // offset@line of every stop, from the start to the paragraph's end
  } cases[] = {
      {"area 3000 1000\npara : abc\\s120def\n", "0@0 1@0 2@0 8@1 9@1 10@1 11@1"},
      {"area 300 1000\npara : abcd efgh\n", "0@0 1@0 2@0 3@0 4@0 5@1 6@1 7@1 8@1 9@1"},
      {"area 3000 1000\npara : a\\s80\\s120b\n", "0@0 11@1 12@1"},
      {"area 3000 1000\npara tabs=x : a\tb\n", "0@0 1@0 2@1 3@1"},
  };
  for (const Case& c : cases) {
    Laid l(c.fixture);
    TEXTPOSSTR pos{};
    txtPosFromLine(&pos, l.Para(0), 0, 0);
    std::string stops = std::to_string(pos.offset) + "@" + std::to_string(pos.line);
    for (int n = 0; n < 40; ++n) {
      const int32_t m = txtPosNextUnit(l.s, &pos, 0);
      if ((m & (TXTMOVE_PARAGRAPH | TXTMOVE_EDGE)) || pos.paragraph != l.Para(0)) break;
      stops += " " + std::to_string(pos.offset) + "@" + std::to_string(pos.line);
    }
    EXPECT_EQ(stops, c.stops) << c.fixture;
  }
}

TEST(Moves, LocateFromOffsetFindsThePiece) {
  Laid l("area 3000 1000\npara : a\tbc\n");
  TEXTPOSSTR pos{};
  pos.paragraph = l.Para(0);
  struct Case {
    uint16_t offset, line, in;
  } cases[] = {{0, 0, 0}, {1, 0, 1}, {2, 1, 0}, {3, 1, 1}, {4, 1, 2}};
  for (const Case& c : cases) {
    pos.offset = c.offset;
    txtPosLocateFromOffset(&pos);
    EXPECT_EQ(pos.line, c.line) << c.offset;
    EXPECT_EQ(pos.pieceOffset, c.in) << c.offset;
  }
}

}  // namespace

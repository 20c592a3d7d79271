// Layout: golden line dumps of small fixtures, bad input, deferred layout.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <fstream>
#include <sstream>
#include <vector>

#include "doc/fmttables.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxwin/gxtest.h"
#include "store/pararecords.h"
#include "text/layout.h"
#include "text/layoutfixture.h"
#include "text/layoutint.h"
#include "laidtext.h"
#include "textdoc.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Dir() { return std::string(KV_SOURCE_DIR) + "/kvl/text/tests/layout/"; }

struct Fixture {
  TXTFIXTURE* fx = nullptr;
  explicit Fixture(const std::string& text) {
    std::string error;
    fx = txtFixtureLoad(text, &error);
    EXPECT_NE(fx, nullptr) << error;
  }
  ~Fixture() { txtFixtureFree(fx); }
  TEXTSTORESTR* store() { return txtFixtureStore(fx); }
};

// A design view with a window onto the fixture's document, as idle layout
// needs one.
struct TestView {
  VIEWSTR view{};
  DOCUMENTSTR* doc;
  explicit TestView(DOCUMENTSTR* d) : doc(d) {
    static const bool registered = [] {
      GXWNDCLASS cls{0, DefWindowProc, 0, nullptr, u"TxtTestView"};
      return gxRegisterClass(&cls) != 0;
    }();
    EXPECT_TRUE(registered);
    view.window = gxCreateWindow(u"TxtTestView", u"view", 0, nullptr, HWND(), 0, nullptr, nullptr);
    EXPECT_TRUE(view.window);
    view.document = d;
    d->firstView = &view;
  }
  ~TestView() {
    doc->firstView = nullptr;
    DestroyWindow(view.window);
  }
};

// Runs the window library's pump (everything pending, then the idle
// procedure) until no document waits for idle layout.
void PumpUntilLaidOut() {
  for (long turns = 0; txtQueuedDocuments() && turns < 10000000L; ++turns) gxPump();
  EXPECT_EQ(txtQueuedDocuments(), nullptr);
}

std::string LayOut(const std::string& text, bool idle) {
  Fixture f(text);
  if (!f.fx) return {};
  TEXTSTORESTR* s = f.store();
  if (idle) {
    txtFixtureIdleLayout(f.fx);
    EXPECT_EQ(txtQueuedDocuments(), nullptr);
  } else {
    EXPECT_TRUE(txtFormatStoreFully(s, nullptr, 0));
  }
  txtAlignAllLines(s);
  std::string out = txtDumpLines(s, txtFixtureFirstShown(f.fx));
  out += "room exhausted " + std::to_string(txtLayoutState()->roomExhausted) + "\n";
  return out;
}

// Runs a bad-input case on a thread of its own and fails when it has not
// ended within a generous bound. A case that hangs cannot be stopped, so
// the test program ends there.
void WithinBound(const std::string& what, const std::function<void()>& run) {
  constexpr auto kBound = std::chrono::seconds(20);
  auto task = std::async(std::launch::async, run);
  if (task.wait_for(kBound) != std::future_status::ready) {
    ADD_FAILURE() << "not done within 20 s: " << what;
    std::fflush(stdout);
    std::_Exit(1);
  }
  task.get();
}

// Each fixture's dump was checked by hand against the numbers in its
// comment; KV_UPDATE_GOLDEN=1 rewrites them.
class Golden : public ::testing::TestWithParam<const char*> {};

TEST_P(Golden, LineDumpMatches) {
  const std::string base = Dir() + GetParam();
  const std::string dump = LayOut(ReadFile(base + ".kvt"), false);
  if (getenv("KV_UPDATE_GOLDEN")) {
    std::ofstream(base + ".golden") << dump;
    return;
  }
  EXPECT_EQ(dump, ReadFile(base + ".golden"));
  // Idle layout run to completion gives the same lines.
  EXPECT_EQ(LayOut(ReadFile(base + ".kvt"), true), dump);
}

INSTANTIATE_TEST_SUITE_P(Layout, Golden,
                         ::testing::Values("hyphens", "overlong", "spacing", "columns3", "columns5balanced",
                                           "parity", "gutter", "wraprect", "wrapellipse", "wraprotated", "tabs",
                                           "justified", "pagelimit", "balancedsection", "balancedpage",
                                           "balancedsecondset", "balancedtallline"));

// A balanced set of three 200-wide columns holds eleven lines ("a b " per
// line): 4, 4 and 3. What follows starts below the set's lowest line (y
// 400), also when it starts another section, in a frame and in the main
// flow; after a page break it starts at the next page's top.
TEST(Balance, ASetEndsBelowItsLowestLine) {
  const std::string letters = "a b c d e f g h i j k l m n o p q r s t u";
  const std::string head = "section five 3 100 balanced\nsection one 1 0\npara section=five : " + letters + "\n";
  struct Case {
    std::string fixture;
    int32_t nextEntry, nextTop;
  } cases[] = {
      {"area 800 3000\n" + head, 0, 400},  // the text ends: the end paragraph
      {"area 800 3000\n" + head + "para section=one : after\n", 0, 400},
      {"pages 800 3000 0\n" + head + "para section=one : after\n", 0, 400},
      {"pages 800 3000 0\n" + head + "para section=one page : after\n", 1, 0},
  };
  for (const Case& c : cases) {
    Fixture f(c.fixture);
    TEXTSTORESTR* s = f.store();
    ASSERT_TRUE(s);
    EXPECT_TRUE(txtFormatStoreFully(s, nullptr, 0));
    int32_t perColumn[3] = {0, 0, 0};
    const PARAGRAPHSTR* p = s->first;
    for (int32_t q = 0; q < p->runCount; ++q) {
      const int32_t column = p->runs[q].entry >> TR_COLUMN_SHIFT;
      if ((p->runs[q].flags & TR_LINE_START) && column < 3) ++perColumn[column];
    }
    EXPECT_EQ(perColumn[0], 4) << c.fixture;
    EXPECT_EQ(perColumn[1], 4) << c.fixture;
    EXPECT_EQ(perColumn[2], 3) << c.fixture;
    ASSERT_TRUE(p->next && p->next->runCount > 0);
    const TEXTRUNSTR& next = p->next->runs[0];
    EXPECT_EQ(next.entry & TR_ENTRY_MASK, c.nextEntry) << c.fixture;
    EXPECT_EQ(next.top, c.nextTop) << c.fixture;
    EXPECT_FALSE(next.ascent & TR_OVERFLOW) << c.fixture;
    EXPECT_EQ(txtLayoutState()->roomExhausted, 0) << c.fixture;
  }
}

// Where the lines of a laid store went: per paragraph, the entry, column
// and top of each line.
struct LineAt {
  int32_t entry, column, top;
  bool operator==(const LineAt&) const = default;
};
std::vector<std::vector<LineAt>> LinesOf(TEXTSTORESTR* s) {
  std::vector<std::vector<LineAt>> out;
  for (PARAGRAPHSTR* p = s->first; p; p = p->next) {
    out.emplace_back();
    for (int32_t q = 0; q < p->runCount; ++q) {
      const TEXTRUNSTR& r = p->runs[q];
      if (r.flags & TR_LINE_START)
        out.back().push_back({r.entry & TR_ENTRY_MASK, r.entry >> TR_COLUMN_SHIFT, r.top});
    }
  }
  return out;
}

// Seven lines of 100 in a balanced set of three columns 200 wide: the
// height 700 / 3 = 233 leaves the seventh line overflowing the last
// column, so the bottom rises to 300 and the columns hold 3, 3 and 1 lines.
// Whatever ends the set, the text after it starts at the lowest line's
// bottom (300), or on the next page after a page break; in a frame, which
// has no next page, below the set.
TEST(BalancedColumns, TheSetIsBalancedWhateverEndsIt) {
  const std::string set =
      "section five 3 100 balanced\nsection one 1 0\npara section=five : a b c d e f g h i j k l m\n";
  struct Case {
    const char* name;
    std::string text;
    LineAt next;  // the first line after the set
  } cases[] = {
      {"frame, end of text", "area 800 3000\n" + set, {0, 0, 300}},
      {"frame, new section", "area 800 3000\n" + set + "para section=one : after\n", {0, 0, 300}},
      {"frame, page break", "area 800 3000\n" + set + "para page : after\n", {0, 0, 300}},
      {"main flow, end of text", "pages 800 3000 0\n" + set, {0, 0, 300}},
      {"main flow, new section", "pages 800 3000 0\n" + set + "para section=one : after\n", {0, 0, 300}},
      {"main flow, page break", "pages 800 3000 0\n" + set + "para page : after\n", {1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f(c.text);
    ASSERT_TRUE(txtFormatStoreFully(f.store(), nullptr, 0));
    const auto lines = LinesOf(f.store());
    ASSERT_GE(lines.size(), 2u);
    int32_t perColumn[3] = {0, 0, 0};
    for (const LineAt& l : lines[0]) {
      EXPECT_EQ(l.entry, 0);
      ASSERT_LT(l.column, 3);
      ++perColumn[l.column];
    }
    EXPECT_EQ(perColumn[0], 3);
    EXPECT_EQ(perColumn[1], 3);
    EXPECT_EQ(perColumn[2], 1);
    ASSERT_FALSE(lines[1].empty());
    EXPECT_EQ(lines[1][0], c.next);
    EXPECT_EQ(txtLayoutState()->roomExhausted, 0);
  }
}

// Balancing lays the set again from where it began, with the height
// sum / columns, rising to the bottom of a line that overflows the last
// column; a set whose section height is too small goes on in a second set
// below it. An edit inside the set re-lays it to the same lines as a full
// layout. Three columns 200 wide; lines of 100 unless said otherwise.
// A balanced set whose text does not fit its area, even at the area's
// full height, gives up balancing once: the text goes on unbalanced, the
// lines that do not fit overflow the last column and the room-exhausted
// flag is raised; the set's end is not balanced again. In a frame
// (which has no next area) this used to lay the same set again without end.
TEST(BalancedColumns, ASetThatCannotFitEndsOverflowing) {
  const std::string letters = "a b c d e f g h i j k l m n o p q r s t u v w x y z";
  const std::string cases[] = {
      // Nine lines fit (three columns of three), thirteen are needed.
      "area 800 300\nsection five 3 100 balanced\nsection one 1 0\npara section=five : " + letters +
          "\npara section=one : after\n",
      "area 800 300\nsection five 3 100 balanced\npara section=five : " + letters + "\n",
      // An area of no height has room for no line at all.
      "area 800 0\nsection five 3 100 balanced\nsection one 1 0\npara section=five : a b c d\n"
      "para section=one : after\n",
  };
  for (const std::string& c : cases) {
    SCOPED_TRACE(c);
    WithinBound(c.substr(0, 80), [&] {
      Fixture f(c);
      TEXTSTORESTR* s = f.store();
      ASSERT_TRUE(s);
      EXPECT_TRUE(txtFormatStoreFully(s, nullptr, 0));
      EXPECT_EQ(txtLayoutState()->roomExhausted, 1);
      // Every paragraph was laid, and some line carries the overflow mark.
      bool overflow = false;
      for (const PARAGRAPHSTR* p = s->first; p; p = p->next) {
        EXPECT_GT(p->runCount, 0);
        for (int32_t q = 0; q < p->runCount; ++q) overflow |= (p->runs[q].ascent & TR_OVERFLOW) != 0;
      }
      EXPECT_TRUE(overflow);
    });
  }
}

// Balancing a set that cannot fit gives up at the first line that overflows
// the last column at the area's full height. When that line is the set's
// last, the new section it leads to still starts its own set at the column
// bottom, as it does when an earlier line overflowed first: which line the
// balancing saw overflow first (a move of an object the text wraps around
// changes it) must not decide whether the next section gets its columns,
// nor leave the top cached in its section format from an older layout.
TEST(BalancedColumns, TheNextSectionStartsItsSetWhicheverLineOverflowedFirst) {
  struct Case {
    const char* name;
    const char* letters;
  } cases[] = {
      {"the set's last line overflows first", "a b c d e f g h i j k l m n o p q r s t"},
      {"an earlier line overflows first", "a b c d e f g h i j k l m n o p q r s t u v w x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f(std::string("area 800 300\nsection five 3 100 balanced\nsection two 2 100\npara section=five : ") +
              c.letters + "\npara section=two : after\n");
    TEXTSTORESTR* s = f.store();
    ASSERT_TRUE(s);
    PARAGRAPHSTR* after = s->first->next;
    ASSERT_TRUE(after && after->next);
    SECTIONFMTSTR* two = txtSectionMutable(txtFixtureDocument(f.fx), after->sectionFormat);
    ASSERT_TRUE(two);
    two->setTop = 1067;  // left by an older layout
    EXPECT_TRUE(txtFormatStoreFully(s, nullptr, 0));
    EXPECT_EQ(two->setTop, 300);
    ASSERT_GT(after->runCount, 0);
    EXPECT_EQ(after->runs[0].entry >> TR_COLUMN_SHIFT, 0);
    EXPECT_EQ(after->runs[0].top, 300);
  }
}

TEST(BalancedColumns, TheSetIsLaidAgainFromItsStart) {
  const std::string head = "area 800 3000\nsection one 1 0\n";
  struct Case {
    const char* name;
    std::string text;
    int32_t setParagraph;
    std::vector<int32_t> perColumn;  // lines of the set's paragraph per column
    int32_t nextTop;                 // the top of the paragraph after the set
  } cases[] = {
      // The set starts at 100 below a one-column paragraph: 700 / 3 = 233
      // rises to 300, columns of 3, 3 and 1 lines, the next text at 400.
      {"below other text",
       head + "section five 3 100 balanced\npara section=one : before\npara section=five : a b c d e f g h i j k l m\n"
              "para section=one : after\n",
       1, {3, 3, 1}, 400},
      // Seven lines of 100 and one of 300: 1000 / 3 = 333; the tall line
      // overflows the last column at 100, so the bottom rises to its
      // bottom, 400, not by the tallest advance.
      {"a tall last line",
       head + "section five 3 100 balanced\npara section=five : a b c d e f g h i j k l m n \\s300o\n"
              "para section=one : after\n",
       0, {4, 3, 1}, 400},
      // Columns 200 high take six lines; the other seven go below in a
      // second set from 200, balanced to 3, 3 and 1.
      {"a second set",
       head + "section five 3 100 balanced height=200\n"
              "para section=five : a b c d e f g h i j k l m n o p q r s t u v w x y z\npara section=one : after\n",
       0, {5, 5, 3}, 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f(c.text);
    TEXTSTORESTR* s = f.store();
    ASSERT_TRUE(txtFormatStoreFully(s, nullptr, 0));
    const auto lines = LinesOf(s);
    ASSERT_GT(lines.size(), static_cast<size_t>(c.setParagraph + 1));
    std::vector<int32_t> perColumn(3, 0);
    for (const LineAt& l : lines[c.setParagraph]) {
      ASSERT_LT(l.column, 3);
      ++perColumn[l.column];
    }
    EXPECT_EQ(perColumn, c.perColumn);
    ASSERT_FALSE(lines[c.setParagraph + 1].empty());
    EXPECT_EQ(lines[c.setParagraph + 1][0], (LineAt{0, 0, c.nextTop}));
    EXPECT_EQ(txtLayoutState()->roomExhausted, 0);
    // A letter added to the set's last line and laid out from there.
    const std::string full = txtDumpLines(s);
    PARAGRAPHSTR* p = s->first;
    for (int32_t i = 0; i < c.setParagraph; ++i) p = p->next;
    ASSERT_TRUE(docSetParaLength(p, p->length + 1));
    p->text[p->length - 1] = p->text[p->length - 2];
    p->text[p->length - 2] = u'z';
    p->flags |= PF_NEW_MARKS;
    TEXTPOSSTR pos{};
    pos.paragraph = p;
    pos.sequence = p->sequence;
    pos.line = static_cast<uint16_t>(p->runCount - 1);
    pos.offset = p->runs[pos.line].offset;
    ASSERT_EQ(txtInvalidateFrom(s, &pos, 0x2000), 1);
    ASSERT_TRUE(txtFormatStore(s, nullptr));
    const std::string edited = txtDumpLines(s);
    EXPECT_NE(edited, full);
    ASSERT_TRUE(txtFormatStoreFully(s, nullptr, 0));
    EXPECT_EQ(edited, txtDumpLines(s));
  }
}

TEST(ColumnWidth, NarrowColumnsTakeTheirRoomFromTheGap) {
  struct Case {
    int32_t total, count, gap, width, newGap;
  } cases[] = {{3000, 3, 300, 800, 300}, {800, 5, 100, 150, 12}, {1000, 1, 0, 1000, 0}, {100, 4, 50, 150, -166}};
  for (const Case& c : cases) {
    int32_t gap = c.gap;
    EXPECT_EQ(txtColumnWidth(c.total, c.count, &gap), c.width) << c.total << "/" << c.count;
    EXPECT_EQ(gap, c.newGap);
  }
}

// A paragraph of alignment 4 outside a two-column section takes the
// horizontal alignment its text frame keeps in bits 3-4 of the fitting
// flags; a store whose owner is not a text frame stays left-aligned.
TEST(Alignment, AlignmentFourTakesTheFramesAlignment) {
  struct Case {
    bool frame;
    int32_t fitting;   // the width-mode byte (low byte of the fitting flags)
    int32_t x, width;  // of the first line "ab cd" (250 wide) in a 1000-wide area
    int32_t nav = 0;   // the navigation number, which is not an alignment
  } cases[] = {
      {true, 0 << 3, 0, 250},    // left
      {true, 1 << 3, 750, 250},  // right
      {true, 2 << 3, 375, 250},  // centre
      {true, 3 << 3, 0, 1000},   // justified: the line before a line break fills the width
      {true, 1 << 3 | 4, 750, 250},  // other fitting bits do not matter
      {true, 0, 0, 250, 1 << 3},     // a navigation number of 8 leaves it left
      {true, 2 << 3, 375, 250, 1 << 3},
      {false, 1 << 3, 0, 250},   // no frame: left
  };
  for (const Case& c : cases) {
    Laid l("area 1000 1000\npara : ab cd\\nef\n");
    PARAGRAPHSTR* p = l.Para(0);
    DOCUMENTSTR* d = txtFixtureDocument(l.fx);
    PARAFMTSTR& f = d->paraFormats.entries[p->paraFormat];
    f.flags = static_cast<uint16_t>((f.flags & ~7) | 4);
    TEXTFRAMESTR frame{};
    frame.type = OBJ_TEXTFRAME;
    frame.store = l.s;
    frame.widthMode = static_cast<uint8_t>(c.fitting);
    frame.attrWords[0] = c.nav;
    void* const owner = l.s->owner;
    if (c.frame) l.s->owner = &frame;
    ASSERT_GE(p->runCount, 2);
    txtAlignLine(l.s, p, 0);
    EXPECT_EQ(p->runs[0].x, c.x) << c.fitting;
    EXPECT_EQ(p->runs[0].width, c.width) << c.fitting;
    l.s->owner = owner;
  }
}

// Beside an obstacle a word that fits in none of the free stretches is not
// split to fill the last one: the stretches stay empty and the word goes on
// below the obstacle. Pieces as top:offset+length@x.
TEST(WrapStretches, AWordThatFitsNoStretchMovesBelowTheObstacle) {
  struct Case {
    const char* wrap;
    const char* text;
    const char* pieces;
  } cases[] = {
      // One stretch left of a 500-wide obstacle 300 high.
      {"wrap 2 rect 500 0 500 300", "aaaaaaaaaaaa bb", "300:0+15@0"},
      {"wrap 2 rect 500 0 500 300", "aaaa bb", "0:0+7@0"},
      // Wider than the whole line: below the obstacle, broken by characters.
      {"wrap 2 rect 500 0 500 300", "aaaaaaaaaaaaaaaaaaaaaaa", "300:0+20@0 400:20+3@0"},
      // Two stretches: the first word stays left of the obstacle.
      {"wrap 2 rect 300 0 400 300", "aaa bbbbbbb cc", "0:0+4@0 300:4+10@0"},
      {"wrap 2 rect 300 0 400 300", "aaa bbbbb cc", "0:0+4@0 0:4+6@700 100:10+2@0"},
  };
  for (const Case& c : cases) {
    Laid l(std::string("area 1000 1000\n") + c.wrap + "\npara : " + c.text + "\n");
    const PARAGRAPHSTR* p = l.Para(0);
    std::string got;
    for (int32_t q = 0; q < p->runCount; ++q) {
      const TEXTRUNSTR& r = p->runs[q];
      if (!got.empty()) got += " ";
      got += std::to_string(r.top) + ":" + std::to_string(r.offset) + "+" + std::to_string(r.length) + "@" +
             std::to_string(r.x);
    }
    EXPECT_EQ(got, c.pieces) << c.wrap << " / " << c.text;
  }
}

TEST(TabStops, DefaultsIndentAndExplicitStops) {
  TABSTOPSTR stops[] = {{0, 0, 900}, {1, 1, 2000}};
  TABLISTSTR list{2, 600, stops};
  TABLISTSTR defaults{0, 600, nullptr};
  TABLISTSTR none{0, 0, nullptr};
  struct Case {
    const TABLISTSTR* tabs;
    int32_t x, indent, stop, kind, leader;
  } cases[] = {
      {&defaults, 0, 0, 600, 0, 0},   {&defaults, 600, 0, 1200, 0, 0}, {&none, 250, 0, 250, 0, 0},
      {&list, 100, 300, 300, 0, 0},   {&list, 900, 0, 2000, 1, 1},     {&list, 2100, 0, 2400, 0, 0},
      {&defaults, -100, -600, 0, 0, 0},
  };
  for (const Case& c : cases) {
    int32_t kind = -1, leader = -1;
    EXPECT_EQ(txtNextTabStop(nullptr, c.tabs, c.x + 50, 50, c.indent, &kind, &leader), c.stop + 50) << c.x;
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(leader, c.leader);
  }
}

// A page holds the objects of every design, block and layout; a frame's
// text wraps only around those of its own cell, and only around objects
// the adaptive designs let take part. A rectangle at x 0 to 500 in the
// frame's cell moves every line's start to 500; one of another cell, or one
// the designs hold still, leaves the lines at 0.
int32_t MayMoveNone(DOCUMENTSTR*, const OBJECTSTR*) { return 0; }

TEST(WrapMembership, OnlyObjectsOfTheFramesCellAreObstacles) {
  struct Case {
    const char* name;
    int32_t design, block, layout;
    bool held;       // the adaptive designs keep the object from moving
    int32_t lineX;   // where each line starts
  } cases[] = {
      {"same cell", 0, 0, 0, false, 500},
      {"another design", 1, 0, 0, false, 0},
      {"another block", 0, 2, 0, false, 0},
      {"another layout", 0, 0, 1, false, 0},
      {"held by its design", 0, 0, 0, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f("area 1000 1000\nwrap 2 rect 0 0 500 5000\npara : aaa bbb ccc ddd eee fff ggg hhh\n");
    TEXTSTORESTR* s = f.store();
    ASSERT_TRUE(s && s->document && s->document->pages);
    OBJECTSTR* rect = s->document->pages[0].firstObject;
    ASSERT_TRUE(rect && rect->type == OBJ_RECTANGLE);
    rect->design = c.design;
    rect->block = c.block;
    rect->layout = c.layout;
    const auto saved = docServices.objectMayMove;
    if (c.held) docServices.objectMayMove = MayMoveNone;
    EXPECT_TRUE(txtFormatStoreFully(s, nullptr, 0));
    docServices.objectMayMove = saved;
    const PARAGRAPHSTR* p = s->first;
    ASSERT_GT(p->runCount, 0);
    int32_t lines = 0;
    for (int32_t q = 0; q < p->runCount; ++q) {
      if (!(p->runs[q].flags & TR_LINE_START)) continue;
      ++lines;
      EXPECT_EQ(p->runs[q].x, c.lineX) << "line " << lines;
    }
    EXPECT_GT(lines, 0);
  }
}

TEST(WrapBands, CutStretchAndEllipse) {
  TXTSTRETCH s[TXT_MAX_STRETCHES] = {{0, 1000}};
  int32_t hint = 0x7FFFFFFF;
  int32_t n = txtCutStretch(s, 0, 1, 400, 0, 600, 200, &hint);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(s[0].right, 400);
  EXPECT_EQ(s[1].left, 600);
  EXPECT_EQ(hint, 200);
  n = txtCutStretch(s, 0, n, -10, 0, 500, 150, &hint);  // covers the first stretch
  EXPECT_EQ(n, 1);
  EXPECT_EQ(hint, 150);
  n = txtCutStretch(s, 0, n, 2000, 0, 2100, 10, &hint);  // misses
  EXPECT_EQ(n, 1);
  EXPECT_EQ(hint, 150);

  texttest::Doc doc;
  TXTWRAPSHAPE* e = txtEllipseBands(doc->pools[0], 60, 600, 480);
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(e->count, 10);  // k = 240 / 60 = 4: 2 (k + 1) bands
  EXPECT_EQ(e->bands[0].top, 0);
  EXPECT_EQ(e->bands[0].bottom, 48);
  EXPECT_EQ(e->bands[8].top, 192);
  EXPECT_EQ(e->bands[8].right - e->bands[8].left, 600);  // the middle band is the full width
  EXPECT_EQ(txtEllipseBands(doc->pools[0], 60, 600, 100), nullptr);

  const POINT square[] = {{0, 0}, {100, 0}, {100, 120}, {0, 120}, {0, 0}};
  TXTWRAPSHAPE* p = txtPolygonBands(doc->pools[0], 60, square, 5);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->count, 3);
  EXPECT_EQ(p->bands[1].left, 0);
  EXPECT_EQ(p->bands[1].right, 100);
}

// After an edit the main flow is laid again from the edit and stops at the
// first line that stands where it stood, but never before a paragraph that
// still waits (named by another edit) or whose lines depend on the text
// before it (here one holding an object). Whatever the stop, the lines are
// those a layout from the top gives. The paragraphs laid again are counted
// by the steps it takes, one line each.
TEST(Convergence, AnEditIsLaidUpToTheLastParagraphWaiting) {
  constexpr int kParagraphs = 200;
  struct Case {
    const char* name;
    std::vector<int> edits;  // in the order they are made
    int objectAt;            // a paragraph holding an object, or -1
    int firstLaid, lastLaid;
  } cases[] = {
      {"one edit", {10}, -1, 10, 10},
      {"two edits, the later first", {150, 10}, -1, 10, 150},
      {"two edits, the earlier first", {10, 150}, -1, 10, 150},
      {"an object after the edit", {10}, 180, 10, 180},
      {"an object before the edit", {10}, 5, 10, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = "pages 3000 30000 0\n";
    for (int i = 0; i < kParagraphs; ++i) text += "para : paragraph " + std::to_string(i) + " of words\n";
    Fixture f(text);
    TEXTSTORESTR* s = f.store();
    ASSERT_TRUE(s);
    std::vector<PARAGRAPHSTR*> paras;
    for (PARAGRAPHSTR* p = s->first; p; p = p->next) paras.push_back(p);
    ASSERT_GT(paras.size(), static_cast<size_t>(kParagraphs));
    if (c.objectAt >= 0) {
      PARAGRAPHSTR* p = paras[c.objectAt];
      const GXCHAR element[TC_OBJECT_UNITS] = {TC_OBJECT, 0, 7, 0xBEEF, 0xDEAD, TC_OBJECT};
      const uint16_t old = p->length;
      ASSERT_TRUE(docSetParaLength(p, old + TC_OBJECT_UNITS));
      for (int k = 0; k < TC_OBJECT_UNITS; ++k) p->text[old + k] = element[k];
    }
    ASSERT_TRUE(txtFormatStoreFully(s, nullptr, 0));
    for (int e : c.edits) {
      PARAGRAPHSTR* p = paras[e];
      p->text[0] = u'P';  // one character replaced, same width
      p->flags |= PF_NEW_MARKS;
      TEXTPOSSTR pos{};
      pos.paragraph = p;
      pos.sequence = p->sequence;
      ASSERT_TRUE(txtInvalidateFrom(s, &pos, 0x2000));
    }
    // One step lays one line, and every paragraph here is one line long.
    int steps = 0;
    while (s->formatState > 2 && steps < 10 * kParagraphs) {
      if (txtReformatStep(s, nullptr) == 0) break;
      ++steps;
    }
    EXPECT_EQ(s->formatState, 1);
    EXPECT_EQ(steps, c.lastLaid - c.firstLaid + 1);
    const auto stopped = LinesOf(s);
    ASSERT_TRUE(txtFormatStoreFully(s, nullptr, 0));
    EXPECT_EQ(stopped, LinesOf(s));
  }
}

// Bad input lays out without a crash or an endless loop, in bounded time.
TEST(BadInput, LaysOutAndEnds) {
  std::string longWord(5000, 'x');
  const std::string cases[] = {
      "area 0 1000\npara : zero width area\n",
      "area 1000 0\npara : zero height area\npara : more\n",
      "area 300 1000\nsection s 7 1000\npara section=s : columns leave no room at all\n",
      "area 300 1000\nsection s 30000 -5\npara section=s : absurd column count\n",
      // A balanced section that overflows its frame.
      "area 800 300\nsection b 3 100 balanced\nsection o 1 0\npara section=b : a b c d e f g h i j k l m n o p q r s t\n"
      "para section=o : x\n",
      "area 1000 1000\npara tabs=nosuch : a\tb\tc\n",
      "area 1000 1000\npara section=nosuch : unknown section\n",
      "area 1000 1000\npara : format code \\s0 of size zero\n",
      "area 1000 1000\npara : " + longWord + "\n",
      // One line per character, thousands of them in one paragraph.
      "area 1 1\npara : " + std::string(20000, 'x') + "\n",
      "pages 100 100 60\npara : " + std::string(20000, 'x') + "\n",
      "area 1000 1000\npara spacing=-100 : negative spacing\npara spacing=0 : zero\n",
      "area 1000 1000\npara left=5000 right=5000 first=-9000 : indents past the area\n",
      "area 1000 1000\npara : a field of 60000 units \\f1,60000\n",
      "area 1000 1000\npara : \\f7,0\\f1,0\\f12,3\n",
      "area 1000 1000\nwrap 1 rect 0 0 1000 5000\npara : blocked everywhere\npara : twice\n",
      "area 1000 1000\nwrap 2 rect -50 0 2000 300\npara : wider than the area\n",
      "area 1000 1000\nwrap 3 rotrect 100 100 0 0 4500\nwrap 3 ellipse 0 0 0 0\npara : empty shapes\n",
      "area 1000 1000\nwrap 3 rotrect 0 0 30000 30000 -31000\npara : a huge turned obstacle\n",
  };
  for (const std::string& c : cases) {
    WithinBound(c.substr(0, 80), [&] { EXPECT_FALSE(LayOut(c, false).empty()) << c.substr(0, 80); });
  }
}

// A paragraph of 65,534 tabs needs more pieces than its 16-bit count can
// name: the piece that is open at the limit takes the rest of the text, the
// paragraph ends there and layout goes on with the next one.
void PieceLimitCase() {
  std::string tabs;
  for (int i = 0; i < 65534; ++i) tabs += "\\t";
  Fixture f("area 30000 3000\npara : " + tabs + "\npara : after\n");
  TEXTSTORESTR* s = f.store();
  ASSERT_TRUE(txtFormatStoreFully(s, nullptr, 0));
  PARAGRAPHSTR* p = s->first;
  ASSERT_EQ(p->length, 65534);
  ASSERT_GT(p->runCount, 65000);
  const TEXTRUNSTR& last = p->runs[p->runCount - 1];
  EXPECT_EQ(last.offset + last.length, p->length);
  EXPECT_TRUE(last.flags & TR_LAST_LINE);
  ASSERT_GT(p->next->runCount, 0);
  EXPECT_EQ(p->next->runs[0].top, 100);
}

TEST(BadInput, AParagraphBeyondThePieceLimitEndsThere) {
  WithinBound("65,534 tabs", [] { PieceLimitCase(); });
}

// An object element whose handle names no object takes no room: the text
// on both sides of it stays on one line, side by side.
TEST(BadInput, AnObjectElementThatNamesNoObject) {
  WithinBound("object element", [] {
    Fixture f("area 1000 1000\npara : ab\n");
    TEXTSTORESTR* s = f.store();
    PARAGRAPHSTR* p = s->first;
    const GXCHAR element[TC_OBJECT_UNITS] = {TC_OBJECT, 0, 7, 0xBEEF, 0xDEAD, TC_OBJECT};
    const uint16_t old = p->length;
    ASSERT_TRUE(docSetParaLength(p, old + TC_OBJECT_UNITS));
    for (int k = p->length - 1; k >= 1 + TC_OBJECT_UNITS; --k) p->text[k] = p->text[k - TC_OBJECT_UNITS];
    for (int k = 0; k < TC_OBJECT_UNITS; ++k) p->text[1 + k] = element[k];
    p->flags |= PF_OBJECTS | PF_NEW_MARKS;
    ASSERT_TRUE(txtFormatStoreFully(s, nullptr, 0));
    const auto lines = LinesOf(s);
    ASSERT_EQ(lines[0].size(), 1u);
    int32_t objects = 0;
    for (int32_t q = 0; q < p->runCount; ++q) {
      const TEXTRUNSTR& r = p->runs[q];
      if (r.flags & TR_OBJECT) {
        ++objects;
        EXPECT_EQ(r.x, 50);
        EXPECT_EQ(r.width, 0);
      }
      if (r.offset == 1 + TC_OBJECT_UNITS) { EXPECT_EQ(r.x, 50); }  // the "b"
    }
    EXPECT_EQ(objects, 1);
    ASSERT_GT(p->next->runCount, 0);
    EXPECT_EQ(p->next->runs[0].top, 100);
  });
}

TEST(BadInput, UnresolvedIndexesInTheStore) {
  const auto t0 = std::chrono::steady_clock::now();
  Fixture f("area 1000 1000\npara : text with a \\s100 code\n");
  TEXTSTORESTR* s = f.store();
  PARAGRAPHSTR* p = s->first;
  p->paraFormat = 999;         // does not resolve
  p->text[22] = 0x7FFF;        // a cached format far outside the table
  EXPECT_TRUE(txtFormatStoreFully(s, nullptr, 0));
  EXPECT_GT(p->runCount, 0);
  // Object elements that name no object ("text w" and "ith a " become
  // elements with handles 0 and 0xFFFFFFFF): they take no room.
  const GXCHAR elements[12] = {TC_OBJECT, 0, 0, 0, 0, TC_OBJECT, TC_OBJECT, 0, 3, 0xFFFF, 0xFFFF, TC_OBJECT};
  for (int i = 0; i < 12; ++i) p->text[i] = elements[i];
  EXPECT_TRUE(txtFormatStoreFully(s, nullptr, 0));
  ASSERT_GT(p->runCount, 0);
  EXPECT_EQ(p->runs[0].width, 0);
  // A field code cut by the paragraph's end, and one whose trailer is not
  // where its length says.
  p->text[p->length - 2] = TC_FIELD;
  p->text[p->length - 1] = 40;
  EXPECT_TRUE(txtFormatStoreFully(s, nullptr, 0));
  p->text[2] = TC_FIELD;
  p->text[3] = 2;
  p->text[4] = 1;  // a page field whose data area runs into the text after it
  EXPECT_TRUE(txtFormatStoreFully(s, nullptr, 0));
  EXPECT_GT(p->runCount, 0);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(20));
}

TEST(PageLimit, MainFlowStopsGrowingAtTheLimit) {
  const auto t0 = std::chrono::steady_clock::now();
  std::string text = "pages 1000 500 0\n";
  for (int i = 0; i < 1500; ++i) text += "para page : p\n";
  Fixture f(text);
  TEXTSTORESTR* s = f.store();
  EXPECT_TRUE(txtFormatStoreFully(s, nullptr, 0));
  EXPECT_EQ(s->entryCount, TXT_PAGE_LIMIT + 1);
  EXPECT_EQ(txtFixtureDocument(f.fx)->pageCount, TXT_PAGE_LIMIT + 1);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(20));
}

TEST(FrameOverflow, RemainingLinesCarryTheMarkAndRoomIsExhausted) {
  Fixture f("area 500 250\npara : aaaa bbbb cccc dddd eeee ffff\n");
  TEXTSTORESTR* s = f.store();
  EXPECT_TRUE(txtFormatStoreFully(s, nullptr, 0));
  EXPECT_EQ(txtLayoutState()->roomExhausted, 1);
  PARAGRAPHSTR* p = s->first;
  ASSERT_GE(p->runCount, 3);
  EXPECT_FALSE(p->runs[1].ascent & TR_OVERFLOW);
  EXPECT_TRUE(p->runs[2].ascent & TR_OVERFLOW);
}

TEST(Deferred, InvalidationKeepsTheEarliestResumePosition) {
  std::string text = "area 2000 5000\n";
  for (int i = 0; i < 12; ++i) text += "para : paragraph " + std::to_string(i) + "\n";
  Fixture f(text);
  TEXTSTORESTR* s = f.store();
  ASSERT_TRUE(txtFormatStoreFully(s, nullptr, 0));
  auto at = [&](int n) {
    PARAGRAPHSTR* p = s->first;
    for (int i = 0; i < n; ++i) p = p->next;
    TEXTPOSSTR pos{};
    pos.paragraph = p;
    pos.sequence = p->sequence;
    return pos;
  };
  TEXTPOSSTR p5 = at(5), p9 = at(9);
  EXPECT_EQ(txtInvalidateFrom(s, &p5, 0), 1);
  EXPECT_EQ(txtInvalidateFrom(s, &p9, 0), 1);
  EXPECT_EQ(s->resume.paragraph, p5.paragraph);
  ASSERT_TRUE(txtFormatStore(s, nullptr));
  EXPECT_EQ(txtInvalidateFrom(s, &p9, 0), 1);
  EXPECT_EQ(txtInvalidateFrom(s, &p5, 0), 1);
  EXPECT_EQ(s->resume.paragraph, p5.paragraph);
  // The very start restarts from the top unless forced.
  TEXTPOSSTR top = at(0);
  EXPECT_EQ(txtInvalidateFrom(s, &top, 0), 1);
  EXPECT_EQ(s->resume.paragraph, nullptr);
  ASSERT_TRUE(txtFormatStore(s, nullptr));
  EXPECT_EQ(txtInvalidateFrom(s, &top, 0x2000), 1);
  EXPECT_EQ(s->resume.paragraph, top.paragraph);
  ASSERT_TRUE(txtFormatStore(s, nullptr));
  // A complete store needs no step.
  EXPECT_EQ(s->formatState, 1);
  EXPECT_TRUE(txtFormatStore(s, nullptr));
}

// Edits re-laid from their paragraph give the lines of a full layout, in a
// frame and in the main flow (where re-layout ends once the lines after an
// edit stand where they stood); a second edit further down is laid out
// too, and an edit that changes the line count moves every later page.
TEST(Deferred, EditRelayoutMatchesAFullLayout) {
  struct Edit {
    int paragraph;
    int count;  // characters inserted
  };
  struct Case {
    std::string head;
    std::vector<Edit> edits;
  } cases[] = {
      {"area 1500 20000\n", {{15, 1}}},
      {"pages 1500 1200 100\n", {{15, 1}}},
      {"pages 1500 1200 100\n", {{5, 1}, {20, 1}}},
      {"pages 1500 1200 100\n", {{3, 40}}},  // a new line: everything after moves
  };
  for (const Case& c : cases) {
    std::string text = c.head;
    for (int i = 0; i < 30; ++i) text += "para : words of paragraph " + std::to_string(i) + " that wrap over lines\n";
    Fixture f(text);
    TEXTSTORESTR* s = f.store();
    ASSERT_TRUE(txtFormatStoreFully(s, nullptr, 0));
    for (const Edit& e : c.edits) {
      PARAGRAPHSTR* p = s->first;
      for (int i = 0; i < e.paragraph; ++i) p = p->next;
      ASSERT_TRUE(docSetParaLength(p, p->length + static_cast<uint32_t>(e.count)));
      for (int k = p->length - 1; k >= 3 + e.count; --k) p->text[k] = p->text[k - e.count];
      for (int k = 0; k < e.count; ++k) p->text[3 + k] = u'W';
      p->flags |= PF_NEW_MARKS;
      TEXTPOSSTR pos{};
      pos.paragraph = p;
      pos.sequence = p->sequence;
      ASSERT_EQ(txtInvalidateFrom(s, &pos, 0x2000), 1);
    }
    ASSERT_TRUE(txtFormatStore(s, nullptr));
    const std::string incremental = txtDumpLines(s);
    ASSERT_TRUE(txtFormatStoreFully(s, nullptr, 0));
    EXPECT_EQ(txtDumpLines(s), incremental) << c.head << c.edits.size();
  }
}

// A paragraph that opens with a size change, beside a wrapped ellipse: its
// first line's height is first guessed from the paragraph's own format, and
// the stretches beside the ellipse follow that guess. Laid again from the
// paragraph (as after typing in it, or an undo), every line stands where a
// layout from the top puts it, whichever size the code picks.
TEST(Deferred, AParagraphOpeningWithASizeChangeIsLaidAsFromTheTop) {
  for (const int size : {40, 60, 160, 240}) {
    for (int from = 1; from <= 4; ++from) {
      std::string text = "area 1500 3000\nsize 200\nwrap 3 ellipse 0 0 900 2400\n";
      for (int i = 0; i < 6; ++i)
        text += "para : \\s" + std::to_string(size) + "small words " + std::to_string(i) + " beside the ellipse\n";
      Fixture f(text);
      TEXTSTORESTR* s = f.store();
      ASSERT_TRUE(txtFormatStoreFully(s, nullptr, 0));
      const std::string full = txtDumpLines(s);
      PARAGRAPHSTR* p = s->first;
      for (int i = 0; i < from; ++i) p = p->next;
      p->flags |= PF_NEW_MARKS;
      TEXTPOSSTR pos{};
      pos.paragraph = p;
      pos.sequence = p->sequence;
      ASSERT_EQ(txtInvalidateFrom(s, &pos, 0x2000), 1);
      ASSERT_TRUE(txtFormatStore(s, nullptr));
      EXPECT_EQ(txtDumpLines(s), full) << "size " << size << ", laid again from paragraph " << from;
    }
  }
}

// Each idle turn lays one line; the document leaves the queue when its
// stores are complete.
TEST(Deferred, IdleLaysOneLinePerTurn) {
  Fixture f("area 2000 5000\npara : one\npara : two\npara : three\n");
  DOCUMENTSTR* d = txtFixtureDocument(f.fx);
  TEXTSTORESTR* s = f.store();
  TestView v(d);
  ASSERT_EQ(txtInvalidateFrom(s, nullptr, 0x4000), 1);
  EXPECT_EQ(txtQueuedDocuments(), d);
  auto lines = [&] {
    int32_t n = 0;
    for (PARAGRAPHSTR* p = s->first; p; p = p->next)
      for (int32_t q = 0; q < p->runCount; ++q) n += (p->runs[q].flags & TR_LINE_START) ? 1 : 0;
    return n;
  };
  // Three lines and the end paragraph's.
  for (int32_t turn = 1; turn <= 4; ++turn) {
    gxPump();
    EXPECT_EQ(lines(), turn);
  }
  EXPECT_EQ(s->formatState, 1);
  PumpUntilLaidOut();
  EXPECT_EQ(d->layoutState, 0);
  EXPECT_EQ(d->waitingStore, nullptr);
}

// A document that nobody shows leaves the queue with its main flow counted
// as complete.
TEST(Deferred, ADocumentWithoutAViewIsDequeued) {
  Fixture f("pages 2000 3000 100\npara : text\n");
  DOCUMENTSTR* d = txtFixtureDocument(f.fx);
  ASSERT_EQ(txtInvalidateFrom(f.store(), nullptr, 0x4000), 1);
  EXPECT_EQ(txtQueuedDocuments(), d);
  gxPump();
  EXPECT_EQ(txtQueuedDocuments(), nullptr);
  EXPECT_EQ(d->layoutState, 0);
  EXPECT_EQ(f.store()->formatState, 1);
}

}  // namespace

namespace {

// Re-formatting a whole document lays out the objects of its pages (a text
// frame on page 0 here) and the main flow, and forgets the first page
// format's cached layout page.
TEST(Reformat, DocumentObjectsAndMainFlow) {
  Fixture f("pages 2000 2000 100\npara : main text\n");
  DOCUMENTSTR* d = txtFixtureDocument(f.fx);
  ASSERT_TRUE(d && d->pages);
  TEXTFRAMESTR frame{};
  frame.type = OBJ_TEXTFRAME;
  frame.page = 0;
  frame.content = {0, 0, 1000, 500};
  frame.width = 1000;
  frame.height = 500;
  auto* s = static_cast<TEXTSTORESTR*>(vpAlloc(d->pools[0], sizeof(TEXTSTORESTR)));
  const RECT area{0, 0, 1000, 500};
  ASSERT_EQ(txtInitStore(d, s, TS_KIND_FRAME, &area, 1, &frame, 0), 1);
  frame.store = s;
  d->pages[0].firstObject = &frame;
  d->pageFormats.entries[0].layoutPage = 5;
  EXPECT_GT(d->mainText->formatState, 2);
  EXPECT_GT(s->formatState, 2);
  EXPECT_EQ(txtReformatDocument(d, nullptr), 1);
  EXPECT_EQ(d->mainText->formatState, 1);
  EXPECT_EQ(s->formatState, 1);
  EXPECT_GT(s->first->runCount, 0);
  EXPECT_EQ(d->pageFormats.entries[0].layoutPage, -1);
  EXPECT_EQ(txtReformatDocument(nullptr, nullptr), 0);
  d->pages[0].firstObject = nullptr;
  txtDequeueStore(s);
  txtForgetStore(s);
  txtDequeueDocument(d);
}

// Re-formatting what a view shows marks the main flow for layout again from
// the start of the first page in sight.
TEST(Reformat, VisiblePagesAreLaidOutAgain) {
  std::string text = "pages 1000 500 0\n";
  for (int i = 0; i < 6; ++i) text += "para page : p" + std::to_string(i) + "\n";
  Fixture f(text);
  DOCUMENTSTR* d = txtFixtureDocument(f.fx);
  TEXTSTORESTR* s = f.store();
  ASSERT_TRUE(txtFormatStoreFully(s, nullptr, 0));
  ASSERT_GE(s->entryCount, 4);
  VIEWSTR view{};
  view.document = d;
  view.zoom = 1200;
  view.scrollY = 3 * (500 + 2 * d->pageSpacing) + 10;  // page 3 at the window's top
  EXPECT_EQ(txtReformatVisible(&view), 1);
  EXPECT_GT(s->formatState, 2);
  EXPECT_NE(s->layout[3].paragraph, s->first);
  EXPECT_EQ(s->resume.paragraph, s->layout[3].paragraph);
  EXPECT_TRUE(txtFormatStore(s, nullptr));
  EXPECT_EQ(txtReformatVisible(nullptr), 0);
  txtDequeueDocument(d);
}

}  // namespace

// A bordered paragraph takes its top line and top distance above it and
// its bottom line and bottom distance below it (the distances run left,
// top, right, bottom); the side distances move no line.
TEST(ParagraphBorders, TheTopAndBottomDistancesSpaceTheBorderedParagraph) {
  const auto thirdLineY = [](const uint16_t distances[4], bool bordered) {
    Laid l("area 3000 4000\nsize 100\npara : a\npara align=c : b\npara : c\n");
    DOCUMENTSTR* d = txtFixtureDocument(l.fx);
    BORDERSTR none{}, box{};
    for (BORDERLINESTR& side : box.sides) side = BORDERLINESTR{1, 0, {17, 0, 0}};
    for (int i = 0; i < 4; ++i) box.distances[i] = distances[i];
    box.shadeChoice = 2;
    auto* table = static_cast<BORDERSTR*>(vpAlloc(d->pools[0], 2 * sizeof(BORDERSTR)));
    table[0] = none;
    table[1] = box;
    d->paraBorders.entries = table;
    d->paraBorders.count = 2;
    if (bordered) d->paraFormats.entries[l.Para(1)->paraFormat].border = 1;
    txtInvalidateFrom(l.s, nullptr, 0);
    EXPECT_TRUE(txtFormatStoreFully(l.s, nullptr, 0));
    return l.Para(2)->runs[0].y;
  };
  const uint16_t distances[4] = {10, 200, 30, 400};
  const uint16_t sidesOnly[4] = {500, 0, 700, 0};
  const int32_t plain = thirdLineY(distances, false);
  EXPECT_EQ(thirdLineY(distances, true) - plain, 17 + 200 + 17 + 400);
  EXPECT_EQ(thirdLineY(sidesOnly, true) - plain, 17 + 17);
}

// A group of two bordered paragraphs between two plain ones, over random
// borders: the group's top line and top distance above its first
// paragraph, the line between and the bottom distance after it, the top
// distance again above the second (the group goes on with a line between),
// and the bottom line and bottom distance below the group. The model adds
// the same widths the way a user reads the record: a single line its
// first width, a double line both widths and the gap.
TEST(ParagraphBorders, AGroupIsSpacedByItsLinesAndDistancesOverRandomBorders) {
  std::srand(31);
  const auto width = [](const BORDERLINESTR& l, int32_t distance) {
    if (l.kind == 0) return 0;
    return distance + l.width[0] + (l.kind == 2 ? l.width[1] + l.width[2] : 0);
  };
  const auto lastY = [](const BORDERSTR* spec) {
    Laid l("area 3000 8000\nsize 100\npara : a\npara align=c : b\npara align=c : c\npara : d\n");
    DOCUMENTSTR* d = txtFixtureDocument(l.fx);
    if (spec) {
      auto* table = static_cast<BORDERSTR*>(vpAlloc(d->pools[0], 2 * sizeof(BORDERSTR)));
      table[0] = BORDERSTR{};
      table[1] = *spec;
      d->paraBorders.entries = table;
      d->paraBorders.count = 2;
      // The middle two name the border (their formats may be one entry).
      d->paraFormats.entries[l.Para(1)->paraFormat].border = 1;
      d->paraFormats.entries[l.Para(2)->paraFormat].border = 1;
    }
    txtInvalidateFrom(l.s, nullptr, 0);
    EXPECT_TRUE(txtFormatStoreFully(l.s, nullptr, 0));
    return l.Para(3)->runs[0].y;
  };
  const int32_t plain = lastY(nullptr);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  int32_t rounds = 0;
  while (std::chrono::steady_clock::now() < deadline && rounds < 400) {
    ++rounds;
    BORDERSTR b{};
    const auto line = [] {
      return BORDERLINESTR{static_cast<uint8_t>(std::rand() % 3), 0,
                           {static_cast<uint16_t>(std::rand() % 120), static_cast<uint16_t>(std::rand() % 60),
                            static_cast<uint16_t>(std::rand() % 120)}};
    };
    b.outline = line();
    for (BORDERLINESTR& side : b.sides) side = line();
    for (uint16_t& distance : b.distances) distance = static_cast<uint16_t>(std::rand() % 600);
    b.shadeChoice = static_cast<uint8_t>(1 + std::rand() % 3);
    const int32_t top = b.distances[1], bottom = b.distances[3];
    const int32_t expected = width(b.sides[0], top) + width(b.outline, bottom) + (b.outline.kind ? top : 0) +
                             width(b.sides[1], bottom);
    ASSERT_EQ(lastY(&b) - plain, expected)
        << "top " << int(b.sides[0].kind) << "/" << b.sides[0].width[0] << " between " << int(b.outline.kind) << "/"
        << b.outline.width[0] << " bottom " << int(b.sides[1].kind) << "/" << b.sides[1].width[0] << " distances "
        << b.distances[0] << "," << top << "," << b.distances[2] << "," << bottom;
  }
}

// The room a border line takes with the distance beside it: nothing at all
// without a line (nor for a kind still marked mixed), the distance plus the
// line's width, or plus both widths and the gap of a double line.
TEST(BorderRoom, ALineAddsItsWidthsToTheDistanceAndNoLineTakesNone) {
  const struct {
    BORDERLINESTR line;
    int32_t value, room;
  } cases[] = {
      {{0, 0, {17, 33, 50}}, 120, 0},
      {{1, 0, {17, 33, 50}}, 120, 137},
      {{1, 0, {17, 33, 50}}, 0, 17},
      {{2, 0, {17, 33, 50}}, 120, 220},
      {{2, 0, {0xFFFF, 0xFFFF, 0xFFFF}}, 0, 3 * 0xFFFF},
      {{3, 0, {17, 33, 50}}, 120, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(txtAddBorderWidth(c.line, c.value), c.room) << int(c.line.kind) << " " << c.value;
}

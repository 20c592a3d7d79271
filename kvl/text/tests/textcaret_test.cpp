// The caret and the selection by keys and by mouse, as scripts against a
// story of wrapped lines: caret moves at line ends, goal x across short
// lines, Shift+End and Shift+Home, collapsing, word and line selection,
// drags, Shift+click, points outside the story, and the system caret.
#include <gtest/gtest.h>

#include <string>

#include "edittest.h"
#include "gxwin/gxtest.h"
#include "textdoc.h"

namespace {

// "abcd efgh ijkl" in pages 300 wide: six 50-unit characters a line, so
// lines start at offsets 0, 5 and 10; then the short paragraph "xy".
const char* const kWrapped = "pages 300 4000 0\npara : abcd efgh ijkl\npara : xy\n";

std::string SelOf(const std::string& dump) {
  const size_t at = dump.rfind("sel: ");
  return at == std::string::npos ? std::string() : dump.substr(at, dump.find('\n', at) - at);
}

TEST(CaretKeys, MovesAndSelectionsByTheKeyTable) {
  struct Case {
    const char* name;
    const char* script;
    const char* selection;
  } cases[] = {
      {"Right and Left step one unit", "key right 3\nkey left", "sel: mode 0 caret 0:2 anchor 0:2"},
      {"Right at a paragraph's end goes to the next one", "key ctrl+down\nkey left\nkey right",
       "sel: mode 0 caret 1:0 anchor 1:0"},
      {"Left at the story's start stays", "key left", "sel: mode 0 caret 0:0 anchor 0:0"},
      {"Down goes to the next line's start when x is 0", "key down", "sel: mode 0 caret 0:5 anchor 0:5"},
      {"Down then Up return to the goal x", "key right 3\nkey down 2\nkey up 2", "sel: mode 0 caret 0:3 anchor 0:3"},
      {"a short line keeps the goal x for the lines after it", "key right 3\nkey down 3",
       "sel: mode 0 caret 1:2 anchor 1:2"},
      {"and back up over it", "key right 3\nkey down 3\nkey up 3", "sel: mode 0 caret 0:3 anchor 0:3"},
      {"Shift+End selects to the next line's start", "key down\nkey shift+end", "sel: mode 1 caret 0:10 anchor 0:5"},
      {"Shift+End then Shift+Home returns to the same line's start", "key down\nkey shift+end\nkey shift+home",
       "sel: mode 0 caret 0:5 anchor 0:5"},
      {"Shift+Home from inside a line selects back to its start", "key down\nkey right 2\nkey shift+home",
       "sel: mode 1 caret 0:5 anchor 0:7"},
      {"Right with a range collapses to its end only", "key right\nkey shift+right 2\nkey right",
       "sel: mode 0 caret 0:3 anchor 0:3"},
      {"Left with a range collapses to its start only", "key right\nkey shift+right 2\nkey left",
       "sel: mode 0 caret 0:1 anchor 0:1"},
      {"Shift+Right and back gives a caret again", "key right\nkey shift+right\nkey shift+left",
       "sel: mode 0 caret 0:1 anchor 0:1"},
      {"Ctrl+Right goes to the next word", "key ctrl+right\nkey ctrl+right", "sel: mode 0 caret 0:10 anchor 0:10"},
      {"Ctrl+Shift+Left selects the word before", "key down\nkey right 4\nkey ctrl+shift+left",
       "sel: mode 1 caret 0:5 anchor 0:9"},
      {"Ctrl+End goes to the end of the last real paragraph", "key ctrl+end", "sel: mode 0 caret 1:2 anchor 1:2"},
      {"Ctrl+Home comes back", "key ctrl+end\nkey ctrl+home", "sel: mode 0 caret 0:0 anchor 0:0"},
      {"Ctrl+Down to the next paragraph", "key ctrl+down", "sel: mode 0 caret 1:0 anchor 1:0"},
      {"Down on the last line stays", "key ctrl+end\nkey down", "sel: mode 0 caret 1:2 anchor 1:2"},
      {"Shift+Down on the last line goes to its end", "key ctrl+end\nkey home\nkey shift+down",
       "sel: mode 1 caret 1:2 anchor 1:0"},
  };
  for (const auto& c : cases) {
    EditSession s(kWrapped);
    EXPECT_EQ(SelOf(s.Run(std::string(c.script) + "\ndump")), c.selection) << c.name;
  }
}

// At a wrapped line's end the caret stands after the line's last unit,
// not at the start of the next line, though both have the same offset.
TEST(CaretKeys, EndOfAWrappedLineStaysOnThatLine) {
  EditSession s(kWrapped);
  s.Run("key down");
  const SELENDSTR startOfSecond = s.v.selEnds[SELEND_CARET];
  ASSERT_EQ(startOfSecond.position.offset, 5);
  EXPECT_EQ(startOfSecond.x, 0);
  s.Run("key end");
  const SELENDSTR end = s.v.selEnds[SELEND_CARET];
  EXPECT_EQ(end.position.offset, 10);
  EXPECT_EQ(end.y, startOfSecond.y) << "the caret moved to the next line";
  EXPECT_GE(end.x, 200);
  // Home from there goes back to the same line's start.
  s.Run("key home");
  EXPECT_EQ(s.v.selEnds[SELEND_CARET].position.offset, 5);
  EXPECT_EQ(s.v.selEnds[SELEND_CARET].y, startOfSecond.y);
  // Typing at the line's end inserts after its last unit.
  s.Run("key end\ntype Q");
  EXPECT_EQ(s.Text(), "text: |abcd efgh Qijkl|xy||");
}

// Points of the lines: x, and the middle of line k of paragraph 0.
struct Lines {
  PARAGRAPHSTR* p;
  int32_t Mid(int k) const {
    int seen = -1;
    for (int q = 0; q < p->runCount; ++q) {
      if (p->runs[q].flags & TR_LINE_START) ++seen;
      if (seen == k) return p->runs[q].top + p->runs[q].advance / 2;
    }
    return -1;
  }
};

TEST(CaretMouse, ClicksDragsAndLineSelection) {
  EditSession probe(kWrapped);
  Lines lines{probe.l.s->first};
  const int32_t y0 = lines.Mid(0), y1 = lines.Mid(1), y2 = lines.Mid(2);
  ASSERT_GT(y1, y0);
  ASSERT_GT(y2, y1);
  auto at = [](const char* cmd, int32_t x, int32_t y) { return std::string(cmd) + " " + std::to_string(x) + " " + std::to_string(y) + "\n"; };
  struct Case {
    const char* name;
    std::string script;
    const char* selection;
  } cases[] = {
      // x 60 lies right of the middle of "a" (0-50): the caret goes after it.
      {"a click places the caret and leaves mode 0", at("click", 60, y0), "sel: mode 0 caret 0:1 anchor 0:1"},
      {"a click on the second line", at("click", 110, y1), "sel: mode 0 caret 0:7 anchor 0:7"},
      {"a drag selects from the press to the release", at("press", 60, y0) + at("move", 110, y1) + "release\n",
       "sel: mode 1 caret 0:7 anchor 0:1"},
      {"a drag back over the press point collapses", at("press", 60, y0) + at("move", 110, y1) + at("move", 60, y0) + "release\n",
       "sel: mode 0 caret 0:1 anchor 0:1"},
      {"Shift+click after a caret selects from it", at("click", 60, y0) + at("shift-click", 110, y1),
       "sel: mode 1 caret 0:7 anchor 0:1"},
      {"a double click selects the word", at("dblclick", 60, y1), "sel: mode 1 caret 0:5 anchor 0:9"},
      {"the line-selection tool selects the whole line", at("lines", 10, y1), "sel: mode 1 caret 0:10 anchor 0:5"},
      {"a click outside the story changes nothing in the text", "key right 2\n" + at("click", 5000, 5000),
       "sel: mode 0 caret 0:2 anchor 0:2"},
      {"a click at a negative point changes nothing", "key right 2\n" + at("click", -400, -20),
       "sel: mode 0 caret 0:2 anchor 0:2"},
      {"a drag that leaves the story keeps what it had", at("press", 60, y0) + at("move", 110, y1) + at("move", 9000, 9000) + "release\n",
       "sel: mode 1 caret 0:7 anchor 0:1"},
  };
  for (const Case& c : cases) {
    EditSession s(kWrapped);
    EXPECT_EQ(SelOf(s.Run(c.script + "dump")), c.selection) << c.name;
    EXPECT_EQ(s.Text(), "text: |abcd efgh ijkl|xy||") << c.name;
  }
  // Characters typed while the button is held are ignored.
  EditSession s(kWrapped);
  s.Run(at("press", 60, y0) + "type zz\n" + "release\ntype Q");
  EXPECT_EQ(s.Text(), "text: |aQbcd efgh ijkl|xy||");
}

// A click beside the text switches the view to the object tool; hovering
// over the zone left of the lines chooses the line-selection tool.
TEST(CaretMouse, ToolsFollowThePointer) {
  EditSession s(kWrapped);
  const int32_t y1 = Lines{s.l.s->first}.Mid(1);
  s.Run("click 9000 9000");
  EXPECT_EQ(s.v.toolMode, 5);
  s.v.toolMode = 1;
  s.Run("hover 100 " + std::to_string(y1));
  EXPECT_EQ(s.v.toolMode, 1);
}

// The system caret follows the caret end: two pixels wide, as tall as the
// line at 96 dpi, at the end's place; hidden while a range is selected.
TEST(CaretWindow, SystemCaretStandsAtTheCaretEnd) {
  EditSession s(kWrapped);
  s.v.window = HWND(0x1234u);  // an owner for the caret; no window is made
  gxDestroyCaret();
  s.Run("key down\nkey right 2");
  const SELENDSTR& c = s.v.selEnds[SELEND_CARET];
  GXTESTCARET caret = gxTestCaret();
  ASSERT_TRUE(caret.exists);
  EXPECT_TRUE(caret.shown);
  EXPECT_EQ(caret.width, 2);
  EXPECT_EQ(caret.height, c.lineHeight * 96 / 1200);
  EXPECT_EQ(caret.x, 100 * 96 / 1200 - 1);  // two characters in, one pixel left of the point
  EXPECT_EQ(caret.y, c.y * 96 / 1200);
  s.Run("key shift+right");
  EXPECT_FALSE(gxTestCaret().exists);
  s.v.window = nullptr;
  gxDestroyCaret();
}

}  // namespace

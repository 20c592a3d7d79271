// The caret and the selection by keys and by mouse, as scripts against a
// story of wrapped lines: caret moves at line ends, goal x across short
// lines, Shift+End and Shift+Home, collapsing, word and line selection,
// drags, Shift+click, points outside the story, and the system caret.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "doc/document.h"
#include "doc/pages.h"
#include "edittest.h"
#include "gxmemman/pool.h"
#include "gxwin/gxtest.h"
#include "kvos/clock.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "text/layout.h"
#include "text/textcaret.h"
#include "text/textstore.h"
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
      // Extending, End takes the line's end with it: the next line's start,
      // on a paragraph's last line the next paragraph's start, on the
      // story's last line that line's end.
      {"Shift+End on a paragraph's last line reaches the next paragraph", "key down 2\nkey shift+end",
       "sel: mode 1 caret 1:0 anchor 0:10"},
      {"Shift+End on the story's last line stops at its end", "key ctrl+down\nkey shift+end",
       "sel: mode 1 caret 1:2 anchor 1:0"},
      {"Ctrl+Shift+End selects into the final paragraph", "key ctrl+down\nkey ctrl+shift+end",
       "sel: mode 1 caret 2:0 anchor 1:0"},
  };
  for (const auto& c : cases) {
    EditSession s(kWrapped);
    EXPECT_EQ(SelOf(s.Run(std::string(c.script) + "\ndump")), c.selection) << c.name;
  }
}

// The sentence commands of the menu: 400 past the next full stop and the
// blanks after it, 402 back to the start of the sentence; 401 and 403
// extend the selection. Other commands do nothing.
TEST(CaretCommands, SentenceMoves) {
  const char* const kSentences = "pages 9000 4000 0\npara : One two. Three four. Five\n";
  struct Case {
    const char* name;
    const char* script;
    const char* selection;
  } cases[] = {
      {"400 goes past the full stop and the blank", "command 400", "sel: mode 0 caret 0:9 anchor 0:9"},
      {"twice to the third sentence", "command 400\ncommand 400", "sel: mode 0 caret 0:21 anchor 0:21"},
      {"401 selects the sentence", "command 401", "sel: mode 1 caret 0:9 anchor 0:0"},
      {"402 from inside a sentence goes to its start", "key right 12\ncommand 402", "sel: mode 0 caret 0:9 anchor 0:9"},
      {"403 selects back to the sentence's start", "key right 12\ncommand 403", "sel: mode 1 caret 0:9 anchor 0:12"},
      {"an unknown command leaves the caret", "key right 3\ncommand 399\ncommand 404", "sel: mode 0 caret 0:3 anchor 0:3"},
  };
  for (const auto& c : cases) {
    EditSession s(kSentences);
    EXPECT_EQ(SelOf(s.Run(std::string(c.script) + "\ndump")), c.selection) << c.name;
  }
}

// Ctrl+Home at the very start of a frame's story goes to the main story's
// start (not from inside the story); Ctrl+End at the end of the frame
// story's last paragraph goes to the main story's end, from anywhere else
// to the frame story's own end. A label document's main story is never
// shown: there both keys keep the caret in the frame's text.
TEST(CaretKeys, StoryStartAndEndReachTheMainStory) {
  struct Case {
    const char* name;
    uint16_t documentFlags;
    const char* script;
    bool inMain;
    const char* selection;
  } cases[] = {
      {"Ctrl+Home at the frame's start", 0, "key ctrl+home", true, "sel: mode 0 caret 0:0 anchor 0:0"},
      {"not in a label document", DOCF_LABEL | DOCF_LABEL_B, "key ctrl+home", false, "sel: mode 0 caret 0:0 anchor 0:0"},
      {"Ctrl+Home from inside the frame's text stays in it", 0, "key right 2\nkey ctrl+home", false,
       "sel: mode 0 caret 0:0 anchor 0:0"},
      {"Shift+Ctrl+Home stays in the frame", 0, "key right 2\nkey shift+ctrl+home", false,
       "sel: mode 1 caret 0:0 anchor 0:2"},
      {"Ctrl+End at the frame's end", 0, "key ctrl+end\nkey ctrl+end", true, "sel: mode 0 caret 1:2 anchor 1:2"},
      {"not in a label document either", DOCF_LABEL | DOCF_LABEL_B, "key ctrl+end\nkey ctrl+end", false,
       "sel: mode 0 caret 0:6 anchor 0:6"},
      {"Ctrl+End inside the frame goes to its end", 0, "key ctrl+end", false, "sel: mode 0 caret 0:6 anchor 0:6"},
  };
  for (const auto& c : cases) {
    EditSession s(kWrapped);
    DOCUMENTSTR* d = txtFixtureDocument(s.l.fx);
    auto* frame = static_cast<TEXTSTORESTR*>(vpAlloc(d->pools[DOCPOOL_MAIN], sizeof(TEXTSTORESTR)));
    const RECT r{100, 100, 1100, 600};
    ASSERT_EQ(txtInitStore(d, frame, TS_KIND_FRAME, &r, 1, nullptr, 0), 1);
    ASSERT_TRUE(txtFormatStoreFully(frame, nullptr, 0));
    ASSERT_TRUE(txtActivateStore(frame, &s.v));
    s.Run("type framed\nkey ctrl+home\nlayout");
    ASSERT_EQ(s.v.editStore, frame);
    d->flags = c.documentFlags;
    const std::string dump = s.Run(std::string(c.script) + "\ndump");
    EXPECT_EQ(s.v.editStore == s.l.s, c.inMain) << c.name;
    EXPECT_EQ(SelOf(dump), c.selection) << c.name;
    if (s.v.editStore == s.l.s) { EXPECT_EQ(s.v.currentObject, nullptr) << c.name; }
    d->flags = 0;
    txtDequeueStore(frame);
    txtForgetStore(frame);
  }
}

// A view window of 400 x 48 pixels (600 units at 100 %) on a story of
// three pages 1200 high: Page Down keeps the caret's height in the window
// and its goal x, and scrolls by the window; Page Up comes back; the
// window forms go to its top and bottom left; past the story's end the
// caret goes to it; extending selects.
struct PagedSession {
  EditSession s;
  HWND window{};
  static std::string Story() {
    std::string t = "pages 1500 1200 100\n";
    for (int i = 0; i < 40; ++i) t += "para : words of paragraph " + std::to_string(i) + " that wrap over lines\n";
    return t;
  }
  PagedSession() : s(Story()) {
    static const bool registered = [] {
      GXWNDCLASS cls{0, DefWindowProc, 0, nullptr, u"TxtPagedView"};
      return gxRegisterClass(&cls) != 0 || gxClassExists(u"TxtPagedView");
    }();
    EXPECT_TRUE(registered);
    const RECT r{0, 0, 400, 48};
    window = gxCreateWindow(u"TxtPagedView", u"view", 0, &r, HWND(), 0, nullptr, nullptr);
    s.v.window = window;
  }
  ~PagedSession() {
    s.v.window = HWND();
    gxDestroyCaret();
    DestroyWindow(window);
  }
  // The caret's line top in window pixels.
  int32_t CaretTopPx() {
    const SELENDSTR& c = s.v.selEnds[SELEND_CARET];
    const LAYOUTENTRYSTR& e = s.l.s->layout[c.entry];
    DOCUMENTSTR* d = txtFixtureDocument(s.l.fx);
    return static_cast<int32_t>((int64_t{d->pages[c.entry].top} + e.top + c.y - s.v.scrollY) * 96 / 1200);
  }
};

TEST(CaretPages, PageDownAndUpKeepTheCaretsPlaceInTheWindow) {
  PagedSession p;
  EditSession& s = p.s;
  s.Run("key right 3");
  const SELENDSTR before = s.v.selEnds[SELEND_CARET];
  const int32_t topBefore = p.CaretTopPx();
  s.Run("key pgdn");
  const SELENDSTR& c = s.v.selEnds[SELEND_CARET];
  EXPECT_EQ(s.v.scrollY, 600) << "scrolled by the window's height";
  EXPECT_EQ(s.v.selectionMode, 0);
  // The caret stands at the same height in the window, on a line 600 units
  // further on, at the same x.
  EXPECT_LE(std::abs(p.CaretTopPx() - topBefore), before.lineHeight * 96 / 1200);
  EXPECT_GT(c.position.sequence, before.position.sequence);
  EXPECT_EQ(c.goalX, before.x);
  EXPECT_EQ(c.goalHeight, topBefore + before.lineHeight * 96 / 1200 / 2) << "the middle of the line";
  // Down the window again and back: the same place.
  s.Run("key pgdn\nkey pgup\nkey pgup");
  EXPECT_EQ(s.v.scrollY, 0);
  EXPECT_EQ(SelOf(s.Run("dump")), "sel: mode 0 caret 0:3 anchor 0:3");
  // Shift+Page Down selects from the caret to the point a window down.
  s.Run("key shift+pgdn");
  EXPECT_EQ(s.v.selectionMode, 1);
  EXPECT_EQ(s.v.selEnds[SELEND_ANCHOR].position.offset, 3);
  EXPECT_GT(s.v.selEnds[SELEND_CARET].position.sequence, before.position.sequence);
}

TEST(CaretPages, WindowTopBottomAndTheStorysEnds) {
  {
    PagedSession p;
    // Ctrl+Page Down: the line at the window's bottom, at its start.
    p.s.Run("key right 3\nkey ctrl+pgdn");
    const SELENDSTR& c = p.s.v.selEnds[SELEND_CARET];
    EXPECT_EQ(c.position.pieceOffset, 0) << "at the start of its line";
    EXPECT_GT(p.CaretTopPx() + c.lineHeight * 96 / 1200, 48 - c.lineHeight * 96 / 1200 - 1);
    EXPECT_EQ(p.s.v.scrollY, 0) << "the window forms do not scroll";
    // Ctrl+Page Up: the first line's start.
    EXPECT_EQ(SelOf(p.s.Run("key ctrl+pgup\ndump")), "sel: mode 0 caret 0:0 anchor 0:0");
  }
  {
    // Page Down over and over ends at the story's end; the view stops at
    // the content's end.
    PagedSession p;
    p.s.Run("key pgdn 20");
    const std::string end = SelOf(p.s.Run("key ctrl+end\ndump"));
    p.s.Run("key ctrl+home\nkey pgdn 20");
    EXPECT_EQ(SelOf(p.s.Run("dump")).substr(0, 17), end.substr(0, 17));
    DOCUMENTSTR* d = txtFixtureDocument(p.s.l.fx);
    const int32_t last = d->pageCount - 1;
    EXPECT_LE(p.s.v.scrollY, d->pages[last].top + p.s.l.s->layout[last].bottom + 2 * d->pageSpacing - 600);
    // Page Up over and over ends at its start.
    EXPECT_EQ(SelOf(p.s.Run("key pgup 20\ndump")), "sel: mode 0 caret 0:0 anchor 0:0");
    EXPECT_EQ(p.s.v.scrollY, 0);
  }
  {
    // Without a window there is no page to move by.
    EditSession s(PagedSession::Story());
    EXPECT_EQ(SelOf(s.Run("key right 2\nkey pgdn\ndump")), "sel: mode 0 caret 0:2 anchor 0:2");
  }
}

// A caret moved off the window brings the view with it: Ctrl+End scrolls
// the story's end into view, Ctrl+Home back to the top; typing keeps the
// caret in view too.
TEST(CaretPages, TheCaretIsBroughtIntoView) {
  PagedSession p;
  DOCUMENTSTR* d = txtFixtureDocument(p.s.l.fx);
  p.s.Run("key ctrl+end");
  const int32_t top = p.CaretTopPx();
  EXPECT_GT(p.s.v.scrollY, 0);
  EXPECT_GE(top, 0);
  EXPECT_LE(top + p.s.v.selEnds[SELEND_CARET].lineHeight * 96 / 1200, 48);
  // Back at the top: the first line's top (below the page's margin) at the
  // window's top.
  p.s.Run("key ctrl+home");
  EXPECT_EQ(p.s.v.scrollY, p.s.l.s->first->runs[0].top);
  EXPECT_EQ(p.CaretTopPx(), 0);
  // A caret a window down (Down 12 times) keeps the view following it.
  p.s.Run("key down 12");
  EXPECT_GT(p.s.v.scrollY, 0);
  EXPECT_GE(p.CaretTopPx(), 0);
  EXPECT_LE(p.CaretTopPx(), 48);
  (void)d;
}

// A drag below the window scrolls it while the pointer rests there: the
// view's window procedure hands the drag timer to the text engine, and the
// test moves the virtual clock instead of waiting. The selection follows
// the text that comes into view; nothing scrolls without the view's
// auto-scroll flag, before the timer is due, or after the button is up.
VIEWSTR* g_timerView = nullptr;
LRESULT DragViewProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER && wParam == TXT_DRAG_TIMER && g_timerView) {
    txtDragTimer(g_timerView);
    return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

TEST(CaretMouse, ADragBelowTheWindowScrollsItOnTheTimer) {
  struct Case {
    const char* name;
    uint16_t optionFlags;
    uint32_t wait;      // virtual milliseconds with the button held
    bool release;       // the button comes up before the wait
    bool scrolls;
  } cases[] = {
      {"auto-scroll on, timer due", VIEWF_AUTOSCROLL, 50, false, true},
      {"three ticks scroll further", VIEWF_AUTOSCROLL, 150, false, true},
      {"before the timer is due", VIEWF_AUTOSCROLL, 40, false, false},
      {"without the view's flag", 0, 150, false, false},
      {"after the button is up", VIEWF_AUTOSCROLL, 150, true, false},
  };
  static const bool registered = [] {
    GXWNDCLASS cls{0, DragViewProc, 0, nullptr, u"TxtDragView"};
    return gxRegisterClass(&cls) != 0 || gxClassExists(u"TxtDragView");
  }();
  ASSERT_TRUE(registered);
  for (const Case& c : cases) {
    kvos::UseVirtualClock(0);
    EditSession s(PagedSession::Story());
    const RECT r{0, 0, 400, 48};
    HWND window = gxCreateWindow(u"TxtDragView", u"view", 0, &r, HWND(), 0, nullptr, nullptr);
    s.v.window = window;
    s.v.optionFlags = c.optionFlags;
    g_timerView = &s.v;
    const int32_t y0 = s.l.s->first->runs[0].top + 20;
    // Press on the first line, move to 1000 units: 32 pixels (400 units)
    // below the window.
    s.Run("press 150 " + std::to_string(y0) + "\nmove 150 1000");
    const TEXTPOSSTR before = s.v.selEnds[SELEND_CARET].position;
    const TEXTPOSSTR pressed = s.v.selEnds[SELEND_ANCHOR].position;
    if (c.release) s.Run("release");
    kvos::AdvanceClock(c.wait);
    gxPump();
    EXPECT_EQ(s.v.scrollY > 0, c.scrolls) << c.name;
    if (c.scrolls) {
      // By the pointer's distance every tick.
      EXPECT_EQ(s.v.scrollY, c.wait == 50 ? 400 : 1200) << c.name;
      // The selection reaches into the text that came into view.
      EXPECT_EQ(s.v.selectionMode, 1) << c.name;
      EXPECT_GT(s.v.selEnds[SELEND_CARET].position.sequence, before.sequence) << c.name;
      EXPECT_EQ(s.v.selEnds[SELEND_ANCHOR].position.paragraph, pressed.paragraph) << c.name;
      EXPECT_EQ(s.v.selEnds[SELEND_ANCHOR].position.offset, pressed.offset) << c.name;
    }
    s.Run("release");
    g_timerView = nullptr;
    s.v.window = HWND();
    DestroyWindow(window);
    kvos::UseRealClock();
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
      // Beside the main story the click still lands in it: the caret goes
      // to the nearest text (the story's end below it, its start above).
      {"a click below and right of the story goes to its end", "key right 2\n" + at("click", 5000, 5000),
       "sel: mode 0 caret 1:2 anchor 1:2"},
      {"a click at a negative point goes to the story's start", "key right 2\n" + at("click", -400, -20),
       "sel: mode 0 caret 0:0 anchor 0:0"},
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

// In a document whose main story takes no clicks (a label's), a click
// away from any text keeps the text tool and the caret (what a press there
// does to objects is the view's choice); hovering over the zone left of
// the lines chooses the line-selection tool.
TEST(CaretMouse, ToolsFollowThePointer) {
  EditSession s(kWrapped);
  const int32_t y1 = Lines{s.l.s->first}.Mid(1);
  DOCUMENTSTR* d = s.v.document;
  const auto flags = d->flags;
  d->flags |= DOCF_LABEL_B;
  s.Run("key right 2\nclick 9000 9000");
  EXPECT_EQ(s.v.toolMode, 1);
  EXPECT_EQ(SelOf(s.Run("dump")), "sel: mode 0 caret 0:2 anchor 0:2");
  d->flags = flags;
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

// The pointer follows what lies under it while no button is down: the
// text cursor over the story, the line-selection tool's cursor left of the
// lines, the object cursor over a picture.
TEST(CaretMouse, ThePointerShowsWhatLiesUnderIt) {
  EditSession s(kWrapped);
  const int32_t y1 = Lines{s.l.s->first}.Mid(1);
  s.Run("hover 100 " + std::to_string(y1));
  EXPECT_EQ(gxCursorId(gxGetCursor()), 2214u);
  DOCUMENTSTR* d = txtFixtureDocument(s.l.fx);
  ASSERT_TRUE(d->pages);
  OBJECTSTR picture{};
  picture.type = OBJ_PICTURE;
  picture.x = 50;
  picture.y = y1 - 10;
  picture.width = 100;
  picture.height = 20;
  d->pages[0].firstObject = &picture;
  s.Run("hover 100 " + std::to_string(y1));
  EXPECT_EQ(gxCursorId(gxGetCursor()), 2216u);
  d->pages[0].firstObject = nullptr;
  s.l.s->flags |= 0x100;  // text turned by a quarter turn
  s.Run("hover 100 " + std::to_string(y1));
  EXPECT_EQ(gxCursorId(gxGetCursor()), 2114u);
  s.l.s->flags &= ~0x100u;
  gxSetCursor(nullptr);
}

// Text frames under a point: a frame's content rectangle (left and top
// edges inside, right and bottom outside) gives its story; a frame whose
// fitting flag 0x800 is set is not entered by clicks, and the point finds
// the main story behind it.
TEST(CaretMouse, FramesUnderAPointAndTheNoClickFlag) {
  EditSession s(kWrapped);
  DOCUMENTSTR* d = txtFixtureDocument(s.l.fx);
  ASSERT_TRUE(d->pages);
  TEXTFRAMESTR frame{};
  frame.type = OBJ_TEXTFRAME;
  frame.x = frame.y = 100;
  frame.width = frame.height = 400;
  frame.marginLeft = frame.marginTop = frame.marginRight = frame.marginBottom = 10;
  frame.design = frame.block = -1;
  frame.store = static_cast<TEXTSTORESTR*>(vpAlloc(d->pools[DOCPOOL_MAIN], sizeof(TEXTSTORESTR)));
  const RECT r{110, 110, 490, 490};
  ASSERT_EQ(txtInitStore(d, frame.store, TS_KIND_FRAME, &r, 1, &frame, 0), 1);
  ASSERT_TRUE(txtFormatStoreFully(frame.store, nullptr, 0));
  d->pages[0].firstObject = &frame;
  struct Case {
    uint8_t heightMode;
    int32_t x, y;
    bool frameHit;
  } cases[] = {
      {0, 110, 110, true},            // the content's top left corner
      {0, 489, 489, true},
      {0, 490, 300, false},           // the right edge lies outside
      {0, 105, 300, false},           // in the margin
      {0x08, 200, 200, false},        // clicks do not enter the frame
      {0x08 | 0x03, 200, 200, false}, // whatever its height fitting
      {0x03, 200, 200, true},
  };
  for (const Case& c : cases) {
    frame.heightMode = c.heightMode;
    EXPECT_EQ(txtTextObjectUnderPoint(&s.v, c.x, c.y, 0, TXTPT_OBJECTS) == &frame, c.frameHit)
        << c.x << "," << c.y << " fit " << int{c.heightMode};
    TEXTPOSSTR at{};
    TEXTSTORESTR* store = txtStoreAtPoint(d, &s.v, &at, c.x, c.y, 0, TXTPT_OBJECTS | TXTPT_MAIN, nullptr);
    EXPECT_EQ(store, c.frameHit ? frame.store : s.l.s) << c.x << "," << c.y << " fit " << int{c.heightMode};
  }
  d->pages[0].firstObject = nullptr;
  txtDequeueStore(frame.store);
  txtForgetStore(frame.store);
}

// The pictures flag: a picture whose turned outline holds the point is
// answered (the text tool shows the object cursor over it); one turned a
// quarter turn about its top-left corner no longer holds the middle of its
// unturned rectangle but holds the square beside it. Without the flag
// pictures are not looked at.
TEST(CaretMouse, PicturesUnderAPointByTheirTurnedOutline) {
  EditSession s(kWrapped);
  DOCUMENTSTR* d = txtFixtureDocument(s.l.fx);
  ASSERT_TRUE(d->pages);
  PICTURESTR picture{};
  picture.type = OBJ_PICTURE;
  picture.x = picture.y = 1000;
  picture.width = picture.height = 400;
  picture.design = picture.block = -1;
  d->pages[0].firstObject = &picture;
  struct Case {
    int16_t rotation;
    int32_t x, y;
    bool hit;
  } cases[] = {
      {0, 1200, 1200, true},
      {0, 1000, 1000, true},    // the top left corner belongs to it
      {0, 1400, 1200, false},   // the right edge does not
      {0, 800, 1200, false},
      {9000, 1200, 1200, false},
      {9000, 800, 1200, true},
  };
  for (const Case& c : cases) {
    picture.rotation = c.rotation;
    EXPECT_EQ(txtTextObjectUnderPoint(&s.v, c.x, c.y, 0, TXTPT_OBJECTS | TXTPT_PICTURES) == &picture, c.hit)
        << c.rotation << " " << c.x << "," << c.y;
    EXPECT_EQ(txtTextObjectUnderPoint(&s.v, c.x, c.y, 0, TXTPT_OBJECTS), nullptr);
  }
  d->pages[0].firstObject = nullptr;
}

// Frames whose text scrolls inside them: the text area (the frame's layout
// entry, 3000 x 1000 against a content of 1000 x 300 at (1000, 1000))
// moves so that the caret stays inside the content: 120 units inside the
// edge it passed, its line's bottom or top on the content's edge, the
// area never uncovering an edge of the content; only in the directions
// whose fitting is 4.
TEST(CaretFrame, TheCaretIsKeptInsideAFrameWhoseTextScrolls) {
  EditSession s(kWrapped);
  DOCUMENTSTR* d = txtFixtureDocument(s.l.fx);
  TEXTFRAMESTR frame{};
  frame.type = OBJ_TEXTFRAME;
  frame.x = frame.y = 1000;
  frame.width = 1000;
  frame.height = 300;
  frame.content = OBJROTRECT{0, 0, 1000, 300};
  frame.store = static_cast<TEXTSTORESTR*>(vpAlloc(d->pools[DOCPOOL_MAIN], sizeof(TEXTSTORESTR)));
  const RECT r{1000, 1000, 4000, 2000};
  ASSERT_EQ(txtInitStore(d, frame.store, TS_KIND_FRAME, &r, 1, &frame, 0), 1);
  TEXTSTORESTR* main = s.v.editStore;
  struct Case {
    const char* what;
    uint8_t widthMode, heightMode;
    int32_t areaLeft, areaTop;
    int16_t caretX, caretY;
    int32_t left, top;
  } cases[] = {
      {"inside: no move", 4, 4, 1000, 1000, 500, 100, 1000, 1000},
      {"on the right edge", 4, 0, 1000, 1000, 1000, 100, 880, 1000},
      {"far right", 4, 0, 1000, 1000, 2800, 100, -920, 1000},
      {"right end of the text", 4, 0, 1000, 1000, 2990, 100, -1000, 1000},
      {"left of the content", 4, 0, -920, 1000, 1500, 100, -380, 1000},
      {"left, the area's edge stops at the content's", 4, 0, -100, 1000, 0, 100, 1000, 1000},
      {"the line reaches the bottom", 0, 4, 1000, 1000, 500, 250, 1000, 950},
      {"the text's last line", 0, 4, 1000, 1000, 500, 900, 1000, 300},
      {"above the content", 0, 4, 1000, 300, 500, 500, 1000, 500},
      {"above, the area's top stops at the content's", 0, 4, 1000, 900, 500, 0, 1000, 1000},
      {"no scrolling fit", 1, 0, 1000, 1000, 2800, 900, 1000, 1000},
  };
  for (const Case& c : cases) {
    frame.widthMode = c.widthMode;
    frame.heightMode = c.heightMode;
    LAYOUTENTRYSTR& e = frame.store->layout[0];
    e.left = static_cast<int16_t>(c.areaLeft);
    e.right = static_cast<int16_t>(c.areaLeft + 3000);
    e.top = static_cast<int16_t>(c.areaTop);
    e.bottom = static_cast<int16_t>(c.areaTop + 1000);
    s.v.editStore = frame.store;
    SELENDSTR& caret = s.v.selEnds[SELEND_CARET];
    caret.state = 2;
    caret.entry = 0;
    caret.x = c.caretX;
    caret.y = c.caretY;
    caret.lineHeight = 100;
    const bool moves = c.left != c.areaLeft || c.top != c.areaTop;
    EXPECT_EQ(txtKeepCaretInFrame(&s.v, &frame, SELEND_CARET), moves ? 1 : 0) << c.what;
    EXPECT_EQ(e.left, c.left) << c.what;
    EXPECT_EQ(e.top, c.top) << c.what;
    EXPECT_EQ(e.right - e.left, 3000) << c.what;
    EXPECT_EQ(e.bottom - e.top, 1000) << c.what;
  }
  s.v.editStore = main;
  txtDequeueStore(frame.store);
  txtForgetStore(frame.store);
}

}  // namespace

// The idle layout against a view with a real size: stores whose resume
// position lies in or above the visible part are laid out first, then the
// view repaints, then the rest is laid out; queuing a document again while
// it waits for the repaint sends it back to the visible phase.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doc/view.h"
#include "gxmemman/pool.h"
#include "doc/pages.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "store/pararecords.h"
#include "text/layout.h"
#include "text/layoutfixture.h"
#include "textdoc.h"

namespace {

// A design view whose window is `height` pixels high at zoom 1200: it shows
// height * 1200 / 96 design units of the continuous layout from the top.
struct SizedView {
  VIEWSTR view{};
  DOCUMENTSTR* doc;
  SizedView(DOCUMENTSTR* d, int32_t height) : doc(d) {
    static const bool registered = [] {
      GXWNDCLASS cls{0, DefWindowProc, 0, nullptr, u"TxtIdleView"};
      return gxRegisterClass(&cls) != 0 || gxClassExists(u"TxtIdleView");
    }();
    EXPECT_TRUE(registered);
    const RECT r{0, 0, 400, height};
    view.window = gxCreateWindow(u"TxtIdleView", u"view", 0, &r, HWND(), 0, nullptr, nullptr);
    EXPECT_TRUE(view.window);
    view.document = d;
    view.zoom = 1200;
    d->firstView = &view;
  }
  ~SizedView() {
    doc->firstView = nullptr;
    DestroyWindow(view.window);
  }
};

// Three pages of 1500 x 1200 (margins 100) of text, laid out in full; a
// frame store of 1000 x 500 at (100, 100) of page 0 with a few words.
struct TwoStores {
  TXTFIXTURE* fx = nullptr;
  DOCUMENTSTR* d = nullptr;
  TEXTSTORESTR* main = nullptr;
  TEXTSTORESTR* frame = nullptr;
  std::string fullMain, fullFrame;
  TwoStores() {
    std::string text = "pages 1500 1200 100\n";
    for (int i = 0; i < 40; ++i) text += "para : words of paragraph " + std::to_string(i) + " that wrap over lines\n";
    std::string error;
    fx = txtFixtureLoad(text, &error);
    EXPECT_NE(fx, nullptr) << error;
    if (!fx) return;
    d = txtFixtureDocument(fx);
    main = txtFixtureStore(fx);
    frame = static_cast<TEXTSTORESTR*>(vpAlloc(d->pools[DOCPOOL_MAIN], sizeof(TEXTSTORESTR)));
    const RECT r{100, 100, 1100, 600};
    EXPECT_EQ(txtInitStore(d, frame, TS_KIND_FRAME, &r, 1, nullptr, 0), 1);
    frame->layout[0].number = 0;
    SetText(frame->first, u"some words in a frame that take a few lines here");
    EXPECT_TRUE(txtFormatStoreFully(frame, nullptr, 0));
    EXPECT_TRUE(txtFormatStoreFully(main, nullptr, 0));
    txtDequeueDocument(d);
    fullMain = Dump(main);
    fullFrame = Dump(frame);
  }
  ~TwoStores() {
    if (d) txtDequeueDocument(d);
    if (frame) txtForgetStore(frame);
    if (fx) txtFixtureFree(fx);
  }
  // The lines with every line aligned (painting and locating the caret
  // align the lines they touch; layout alone leaves that for later).
  static std::string Dump(TEXTSTORESTR* s) {
    txtAlignAllLines(s);
    return txtDumpLines(s);
  }
  static void SetText(PARAGRAPHSTR* p, const std::u16string& s) {
    ASSERT_TRUE(docSetParaLength(p, static_cast<uint32_t>(s.size())));
    for (size_t i = 0; i < s.size(); ++i) p->text[i] = s[i];
    p->flags |= PF_NEW_MARKS;
  }
  // An edit in paragraph n of the main flow (the text keeps its length).
  void EditMain(int n) {
    PARAGRAPHSTR* p = main->first;
    for (int i = 0; i < n; ++i) p = p->next;
    p->text[0] = u'W';
    p->flags |= PF_NEW_MARKS;
    TEXTPOSSTR pos{};
    pos.paragraph = p;
    pos.sequence = p->sequence;
    ASSERT_EQ(txtInvalidateFrom(main, &pos, 0x2000), 1);
  }
  // An edit in paragraph n that adds a line: every line after it moves.
  void GrowMain(int n) {
    PARAGRAPHSTR* p = main->first;
    for (int i = 0; i < n; ++i) p = p->next;
    const uint32_t old = p->length;
    ASSERT_TRUE(docSetParaLength(p, old + 40));
    for (uint32_t i = old; i < old + 40; ++i) p->text[i] = i % 8 == 7 ? u' ' : u'w';
    p->flags |= PF_NEW_MARKS;
    TEXTPOSSTR pos{};
    pos.paragraph = p;
    pos.sequence = p->sequence;
    ASSERT_EQ(txtInvalidateFrom(main, &pos, 0x2000), 1);
  }
  int32_t EntryOf(int n) {
    PARAGRAPHSTR* p = main->first;
    for (int i = 0; i < n; ++i) p = p->next;
    return p->runCount ? (p->runs[0].entry & TR_ENTRY_MASK) : -1;
  }
};

// One idle turn at a time: the document's idle state and the two stores'
// states after each turn.
struct Turn {
  int32_t docState, mainState, frameState, bandState;
};
std::vector<Turn> RunIdle(TwoStores& t, int32_t limit = 100000) {
  std::vector<Turn> turns;
  for (int32_t i = 0; txtQueuedDocuments() && i < limit; ++i) {
    gxPump();
    const VIEWSTR* v = t.d->firstView;
    turns.push_back({t.d->layoutState, t.main->formatState, t.frame->formatState, v ? v->bandState : 0});
  }
  EXPECT_EQ(txtQueuedDocuments(), nullptr);
  return turns;
}

int32_t FirstWith(const std::vector<Turn>& turns, int32_t docState, size_t from = 0) {
  for (size_t i = from; i < turns.size(); ++i)
    if (turns[i].docState == docState) return static_cast<int32_t>(i);
  return -1;
}

// The view shows 48 pixels: 600 units, the top half of page 0. An edit on
// the last page waits behind the frame on page 0: the frame is laid out
// to its end, the main flow takes the one step that finds its entry below
// the view and pauses, the view repaints (state 3), and only then is the
// main flow laid out; both end with the lines of a full layout.
TEST(IdleOrder, VisibleStoresFirstThenRepaintThenTheRest) {
  TwoStores t;
  ASSERT_TRUE(t.fx);
  ASSERT_GE(t.main->entryCount, 3);
  const int32_t last = 38;
  ASSERT_GE(t.EntryOf(last), 2);
  SizedView v(t.d, 48);
  ASSERT_EQ(viewPageVisibility(t.frame, &v.view, 0), 2);
  ASSERT_EQ(viewPageVisibility(t.main, &v.view, t.EntryOf(last)), 3);
  t.EditMain(last);
  ASSERT_EQ(txtInvalidateFrom(t.frame, nullptr, 0x4000), 1);
  const std::vector<Turn> turns = RunIdle(t);
  const int32_t repaint = FirstWith(turns, 3);
  ASSERT_GT(repaint, 0);
  // While the visible phase ran, the main flow was stepped at most once and
  // then paused below the view; the frame was done.
  EXPECT_EQ(turns[repaint].frameState, 1);
  EXPECT_EQ(turns[repaint].mainState, 3);
  int32_t mainSteps = 0;
  for (int32_t i = 0; i < repaint; ++i)
    if (turns[i].frameState == 1) ++mainSteps;
  EXPECT_LE(mainSteps, 2);  // the step that loads it below the view, and the turn that moves to state 3
  // The view was asked to repaint from the top; the rest (state 4) waits
  // until that repaint is done.
  EXPECT_NE(turns[repaint].bandState, 0);
  const int32_t rest = FirstWith(turns, 4, static_cast<size_t>(repaint));
  ASSERT_GT(rest, repaint);
  EXPECT_EQ(turns[rest].bandState, 0);
  EXPECT_EQ(turns.back().docState, 0);
  EXPECT_EQ(t.main->formatState, 1);
  EXPECT_EQ(TwoStores::Dump(t.main), t.fullMain);
  EXPECT_EQ(TwoStores::Dump(t.frame), t.fullFrame);
}

// An edit of the main flow whose resume position lies in or above the
// visible part is laid out in the visible phase up to the first page below
// the window (to the end of the text when no page lies below it), then the
// view repaints (state 3) and the pages below are laid out in the rest
// phase; one below it has no visible phase: it is laid out in the rest
// phase without a repaint. A view window without a size shows no page, so
// nothing counts as below it.
TEST(IdleOrder, WhereTheEditLiesAgainstTheView) {
  struct Case {
    int32_t height, scrollPage, paragraph;
    bool grow;  // the edit adds a line, so that every later line moves
    bool repaint;
    int32_t mainStateAtRepaint;
  } cases[] = {
      {48, 0, 0, false, true, 1},   // in view: the lines after it stay, layout ends there
      {48, 0, 0, true, true, 3},    // in view, moving the lines below: paused at page 1
      {48, 2, 0, false, true, 1},   // above the view (scrolled to the last page)
      {48, 0, 38, false, false, 0}, // below the view
      {0, 0, 38, false, true, 1},   // an unsized window: no page is below it
  };
  for (const Case& c : cases) {
    TwoStores t;
    ASSERT_TRUE(t.fx);
    SizedView v(t.d, c.height);
    v.view.scrollY = t.d->pages[c.scrollPage].top;
    if (c.grow) t.GrowMain(c.paragraph);
    else t.EditMain(c.paragraph);
    const std::vector<Turn> turns = RunIdle(t);
    const int32_t repaint = FirstWith(turns, 3);
    EXPECT_EQ(repaint >= 0, c.repaint) << c.height << " " << c.scrollPage << " " << c.paragraph;
    EXPECT_EQ(FirstWith(turns, 2) >= 0, c.repaint);
    if (repaint >= 0) {
      EXPECT_EQ(turns[repaint].mainState, c.mainStateAtRepaint);
      EXPECT_NE(turns[repaint].bandState, 0);  // the view repaints from the top
      const int32_t rest = FirstWith(turns, 4, static_cast<size_t>(repaint));
      ASSERT_GT(rest, repaint);
      EXPECT_EQ(turns[rest].bandState, 0);
    }
    EXPECT_EQ(turns.back().docState, 0);
    if (c.grow) {
      // The idle layout ends with the lines a full layout gives.
      const std::string idle = TwoStores::Dump(t.main);
      EXPECT_TRUE(txtFormatStoreFully(t.main, nullptr, 0));
      txtDequeueDocument(t.d);
      EXPECT_EQ(idle, TwoStores::Dump(t.main));
    } else {
      EXPECT_EQ(TwoStores::Dump(t.main), t.fullMain);
    }
  }
}

// Queuing a store while the document waits for the view's repaint sends
// the document back to the visible phase; invalidating twice keeps one
// queue entry per store.
TEST(IdleOrder, QueuingDuringTheRepaintReturnsToTheVisiblePhase) {
  TwoStores t;
  ASSERT_TRUE(t.fx);
  SizedView v(t.d, 48);
  t.EditMain(0);
  for (int32_t i = 0; i < 1000 && t.d->layoutState != 3; ++i) gxPump();
  ASSERT_EQ(t.d->layoutState, 3);
  t.EditMain(38);
  ASSERT_EQ(txtInvalidateFrom(t.frame, nullptr, 0x4000), 1);
  ASSERT_EQ(txtInvalidateFrom(t.frame, nullptr, 0x4000), 1);
  EXPECT_EQ(t.d->layoutState, 2);
  int32_t queued = 0;
  for (TEXTSTORESTR* s = t.d->waitingStore; s && queued < 10; s = s->nextQueued) ++queued;
  EXPECT_EQ(queued, 2);
  const std::vector<Turn> turns = RunIdle(t);
  // The frame, visible, is done before the next repaint; the main flow
  // waits below the view.
  const int32_t repaint = FirstWith(turns, 3);
  ASSERT_GE(repaint, 0);
  EXPECT_EQ(turns[repaint].frameState, 1);
  EXPECT_EQ(turns[repaint].mainState, 3);
  EXPECT_EQ(TwoStores::Dump(t.main), t.fullMain);
  EXPECT_EQ(TwoStores::Dump(t.frame), t.fullFrame);
}

}  // namespace

namespace {

// Running layout up to the caret: the text after the caret's line waits;
// the anchor of a range is found when its own line is laid; an edit before
// the caret that leaves the lines after it in place finds the caret in its
// line as it stands.
TEST(RunToCaret, StopsAtTheLineOfTheEnd) {
  TwoStores t;
  ASSERT_TRUE(t.fx);
  VIEWSTR view{};
  view.document = t.d;
  t.d->firstView = &view;
  view.editStore = t.main;
  // Locating an end aligns its line: compare with every line aligned.
  txtAlignAllLines(t.main);
  const std::string aligned = txtDumpLines(t.main);
  auto para = [&](int n) {
    PARAGRAPHSTR* p = t.main->first;
    for (int i = 0; i < n; ++i) p = p->next;
    return p;
  };
  struct Case {
    int32_t mode;
    int32_t caretState, anchorState;  // after running to the caret
  } cases[] = {{0, 2, 1}, {1, 2, 0}};
  for (const Case& c : cases) {
    view.selectionMode = c.mode;
    view.selEnds[SELEND_CARET] = SELENDSTR{};
    view.selEnds[SELEND_CARET].position.paragraph = para(20);
    view.selEnds[SELEND_CARET].position.offset = 3;
    view.selEnds[SELEND_ANCHOR] = SELENDSTR{};
    view.selEnds[SELEND_ANCHOR].position.paragraph = para(30);
    view.selEnds[SELEND_ANCHOR].position.offset = 0;
    view.selEnds[SELEND_CARET].state = view.selEnds[SELEND_ANCHOR].state = 1;
    ASSERT_EQ(txtInvalidateFrom(t.main, nullptr, 0x4000), 1);
    EXPECT_EQ(view.selEnds[SELEND_CARET].state, 0);  // to be found again
    EXPECT_EQ(view.selEnds[SELEND_ANCHOR].state, 0);
    EXPECT_EQ(txtFormatUntilCaret(t.main, &view), c.caretState);
    EXPECT_GT(t.main->formatState, 2);  // the rest still waits
    EXPECT_EQ(t.main->resume.paragraph, para(20));
    EXPECT_EQ(view.selEnds[SELEND_ANCHOR].state, c.anchorState);
    // Offset 3 of the paragraph's first line: three 50-unit characters in.
    const TEXTRUNSTR& r = para(20)->runs[0];
    const SELENDSTR& e = view.selEnds[SELEND_CARET];
    EXPECT_EQ(e.position.line, 0);
    EXPECT_EQ(e.position.pieceOffset, 3);
    EXPECT_EQ(e.x, r.x + 150);
    EXPECT_EQ(e.goalX, e.x);
    EXPECT_EQ(e.y, r.y);
    EXPECT_EQ(e.lineHeight, r.height);
    EXPECT_EQ(e.entry, r.entry & TR_ENTRY_MASK);
    EXPECT_EQ(e.goalHeight, 0x7FFF);
    EXPECT_GE(txtFormatUntilCaretEnd(t.main, &view), 1);
    ASSERT_TRUE(txtFormatStore(t.main, nullptr));
  }
  txtAlignAllLines(t.main);
  EXPECT_EQ(txtDumpLines(t.main), aligned);
  // An edit in paragraph 5 keeps the lines after it: the caret in
  // paragraph 20 is found where it stands.
  view.selectionMode = 0;
  t.EditMain(5);
  EXPECT_EQ(view.selEnds[SELEND_CARET].state, 0);
  EXPECT_GE(txtFormatUntilCaret(t.main, &view), 1);
  EXPECT_EQ(view.selEnds[SELEND_CARET].x, para(20)->runs[0].x + 150);
  t.d->firstView = nullptr;
}

}  // namespace

// A page the layout adds is drawn at once when the view shows it: its area
// is invalidated in the view's window; a page added below the view leaves
// the window as it was.
TEST(PagesAdded, ANewPageInSightIsInvalidated) {
  for (const bool inSight : {true, false}) {
    SCOPED_TRACE(inSight ? "in sight" : "below the view");
    TwoStores t;
    ASSERT_TRUE(t.fx);
    // 400 pixels show 5,000 units: scrolled to the last page, it and the
    // next; 48 pixels the top half of page 0.
    SizedView v(t.d, inSight ? 400 : 48);
    const int32_t pages = t.main->entryCount;
    ASSERT_LE(pages, t.d->pageCount);
    if (inSight) v.view.scrollY = t.d->pages[pages - 1].top;
    for (int i = 0; i < 200 && t.main->entryCount == pages; ++i) {
      ValidateRect(v.view.window, nullptr);
      t.GrowMain(39);
      ASSERT_TRUE(txtFormatStoreFully(t.main, &v.view, 0));
    }
    ASSERT_EQ(t.main->entryCount, pages + 1);
    txtDequeueDocument(t.d);
    RECT dirty{};
    const bool any = GetUpdateRect(v.view.window, &dirty, 0) != 0;
    if (!inSight) {
      EXPECT_FALSE(any);
      continue;
    }
    ASSERT_TRUE(any);
    // The new page's top in window pixels (96 per inch, 1,200 units per
    // inch at this zoom, the view scrolled to the top).
    const int64_t top = (int64_t{t.d->pages[pages].top} - v.view.scrollY) * 96 / 1200;
    EXPECT_LE(dirty.top, top + 2);
    EXPECT_GT(dirty.bottom, top);
  }
}

// The caret against the painted text at every zoom of the board and at
// scroll positions that fall between screen pixels: the caret's window
// point is where the view's own painting context puts the caret's design
// point, so the caret cannot stand a pixel off the glyphs it belongs to.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

#include "canvas/objhit.h"
#include "canvas/objscript.h"
#include "canvas/paint.h"
#include "designs/designs.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/pagedc.h"
#include "doc/pages.h"
#include "doc/services.h"
#include "doc/textstore.h"
#include "gxwin/gxtest.h"
#include "samplejourney.h"
#include "text/layout.h"
#include "text/textcaret.h"
#include "text/textenter.h"
#include "windows/tests/shellboard.h"

namespace {

constexpr uint32_t kZoomFit = 143;

// The design point of the caret end in its entry's own units, through the
// context the view paints that entry with, in window pixels.
POINT PaintedPoint(VIEWSTR* view, TEXTSTORESTR* store, const SELENDSTR& end, int32_t dy) {
  POINT p{end.x, end.y + dy};
  HDC dc = winGetViewDC(view);
  EXPECT_TRUE(dc);
  if (!dc) return p;
  EXPECT_EQ(viewSetupPageDC(store, view, end.entry, dc), 1);
  gxLPtoDP(dc, &p, 1);
  winReleaseViewDC(view);
  return p;
}

// The text frame on page 1 of the sample, its story entered, three letters
// typed at its end and the caret put back before the last of them (so that
// it stands between two glyphs, not at a line's edge).
class CaretZoomJourney : public ::testing::Test {
 protected:
  void Open(const char* dirName, const char16_t* windowClass) {
    const std::string path = kvtest::NewTempDir(dirName) + "/summer.kvd";
    ASSERT_TRUE(kvtest::WriteFile(path, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
    ASSERT_TRUE(kvtest::OpenShellBoard(path, windowClass, &tree_));
    opened_ = true;
    VIEWSTR* view = tree_.view;
    DOCUMENTSTR* d = view->document;
    constexpr int32_t kPage = 1;
    ASSERT_GT(d->pageCount, kPage);
    for (OBJECTSTR* o = d->pages[kPage].firstObject; o && !frame_; o = o->next)
      if (o->type == OBJ_TEXTFRAME && static_cast<TEXTFRAMESTR*>(o)->store) frame_ = static_cast<TEXTFRAMESTR*>(o);
    ASSERT_NE(frame_, nullptr) << "the sample has a text frame on page 1";
    if (d->layoutSet && frame_->layout >= 0 && frame_->block >= 0) {
      const int32_t sides = std::max(1, stkLayoutSides(d->layoutSet, frame_->layout));
      mfSetCurrentCell(d->layoutSet, view, frame_->layout, frame_->block, frame_->design, kPage % sides, 0, 0, 0, 0,
                       0);
    }
    view->layout = frame_->layout;
    view->block = frame_->block;
    view->design = frame_->design;
    view->toolMode = 1;
    view->caretAllowed = 1;
    view->focus = 1;
    view->textValues[0] = -1;
    view->currentPage = kPage;
    ASSERT_EQ(txtFrameEnterText(view, frame_, 0), 1);
    std::string out;
    ASSERT_EQ(objRunEditScript(view, "key ctrl+end\ntype HIM\nkey left\n", &out), 1) << out;
    ASSERT_EQ(view->editStore, frame_->store);
  }
  void TearDown() override {
    gxDestroyCaret();
    if (opened_) kvtest::CloseShellBoard(&tree_);
  }
  kvtest::ShellBoard tree_;
  bool opened_ = false;
  TEXTFRAMESTR* frame_ = nullptr;
};

TEST_F(CaretZoomJourney, TheCaretStandsWhereTheTextIsPaintedAtEveryZoomAndScroll) {
  ASSERT_NO_FATAL_FAILURE(Open("caret-zoom", u"KVCARETZOOM"));
  kvtest::ShellBoard& tree = tree_;
  VIEWSTR* view = tree.view;
  TEXTSTORESTR* store = view->editStore;
  ASSERT_EQ((store->flags & TS_TURN) >> 8, 0) << "the sample's frame stands upright";

  const struct {
    const char* what;
    int32_t percent;  // 0: fit the window
  } zooms[] = {{"25 %", 25},   {"33 %", 33},   {"50 %", 50},   {"66 %", 66}, {"75 %", 75},
               {"100 %", 100}, {"150 %", 150}, {"200 %", 200}, {"fit", 0}};
  // Added to the scroll position the zoom left: nothing, and odd amounts
  // that fall inside a screen pixel at every zoom below 100 %.
  const struct {
    int32_t dx, dy;
  } scrolls[] = {{0, 0}, {7, 0}, {0, 5}, {13, 11}, {-9, 3}};
  for (const auto& z : zooms) {
    if (z.percent) mfSetZoomPercent(view, 1200 * 100 / z.percent);
    else SendMessage(tree.window, WM_COMMAND, kZoomFit, 0);
    const int32_t baseX = view->scrollX, baseY = view->scrollY;
    for (const auto& s : scrolls) {
      SCOPED_TRACE(std::string(z.what) + ", scrolled by " + std::to_string(s.dx) + ", " + std::to_string(s.dy));
      view->scrollX = baseX + s.dx;
      view->scrollY = baseY + s.dy;
      txtShowCaret(view);
      const GXTESTCARET caret = gxTestCaret();
      ASSERT_TRUE(caret.exists);
      const SELENDSTR& end = view->selEnds[SELEND_CARET];
      ASSERT_GE(end.entry, 0);
      const POINT top = PaintedPoint(view, store, end, 0);
      const POINT bottom = PaintedPoint(view, store, end, end.lineHeight);
      // Two pixels wide, the right one on the glyph cell's first column.
      EXPECT_EQ(caret.width, 2);
      EXPECT_EQ(caret.x + 1, top.x) << "zoom " << view->zoom << " scroll " << view->scrollX;
      EXPECT_EQ(caret.y, top.y) << "zoom " << view->zoom << " scroll " << view->scrollY;
      EXPECT_EQ(caret.y + caret.height, bottom.y) << "zoom " << view->zoom;
    }
    view->scrollX = baseX;
    view->scrollY = baseY;
  }
}

// A frame turned by quarter turns keeps its caret, turned with its text:
// half a turn apart the carets stand point for point about the centre the
// painting turns the text about (whichever way the turns go), as do a
// quarter turn and three quarters. (The caret was clamped to the unturned
// frame: gone at one and two quarter turns, on the wrong edge at three.)
TEST_F(CaretZoomJourney, TheCaretTurnsWithItsFrame) {
  ASSERT_NO_FATAL_FAILURE(Open("caret-turn", u"KVCARETTURN"));
  VIEWSTR* view = tree_.view;
  TEXTFRAMESTR* frame = frame_;
  std::string out;
  TEXTSTORESTR* store = view->editStore;
  for (const int32_t percent : {100, 75}) {
    SCOPED_TRACE("zoom " + std::to_string(percent) + " %");
    mfSetZoomPercent(view, 1200 * 100 / percent);
    RECT carets[4]{};
    POINT origins[4]{};
    for (int32_t q = 0; q < 4; ++q) {
      SCOPED_TRACE(std::to_string(q) + " quarter turns");
      objSetFrameRotation(frame, q * 9000);
      txtReformatObject(view, frame, 0);
      ASSERT_EQ(objRunEditScript(view, "key left\nkey right\n", &out), 1) << out;
      const SELENDSTR& end = view->selEnds[SELEND_CARET];
      ASSERT_GE(end.entry, 0);
      ASSERT_EQ(txtCaretRect(view, store, &end, &carets[q]), 1) << "the caret is gone";
      txtShowCaret(view);
      EXPECT_TRUE(gxTestCaret().exists);
      const int32_t w = carets[q].right - carets[q].left, h = carets[q].bottom - carets[q].top;
      // Upright and half turned the caret stands; a quarter turn lays it down.
      if (q % 2) EXPECT_TRUE(h == 2 && w > 2) << w << " x " << h;
      else EXPECT_TRUE(w == 2 && h > 2) << w << " x " << h;
      if (q == 0) continue;
      HDC dc = winGetViewDC(view);
      ASSERT_TRUE(dc);
      ASSERT_EQ(viewSetupPageDC(store, view, end.entry, dc), 1);
      GXROTATEPARAMS turn{};
      ASSERT_TRUE(gxGetDCRotateParams(dc, &turn));
      origins[q] = POINT{turn.originX, turn.originY};
      winReleaseViewDC(view);
    }
    // Twice the centres, so that no half pixel is lost; a pixel of rounding
    // either way.
    const auto centres = [&](int32_t a, int32_t b) {
      return POINT{carets[a].left + carets[a].right + carets[b].left + carets[b].right,
                   carets[a].top + carets[a].bottom + carets[b].top + carets[b].bottom};
    };
    EXPECT_EQ(origins[1].x, origins[3].x);
    EXPECT_EQ(origins[1].y, origins[3].y);
    for (const auto& [a, b] : {std::pair{0, 2}, std::pair{1, 3}}) {
      const POINT origin = origins[b];
      const POINT sum = centres(a, b);
      EXPECT_NEAR(sum.x, 4 * origin.x, 4) << "turns " << a << " and " << b;
      EXPECT_NEAR(sum.y, 4 * origin.y, 4) << "turns " << a << " and " << b;
    }
    objSetFrameRotation(frame, 0);
    txtReformatObject(view, frame, 0);
  }
}

}  // namespace

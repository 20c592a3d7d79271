// What a mouse drag leaves on the screen of the sample project's board
// view, through window messages: after every message the view's pixels,
// with only the areas the message invalidated painted again (as the window
// system would), must equal a full repaint of the view plus, while a drag
// runs, its exclusive-or feedback drawn once. A rubber band and a new
// rectangle's outline dragged past the window's bottom edge scroll the view
// under them and must neither vanish nor leave trails; a guide dragged out
// of the ruler must be on the screen where a full repaint draws it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "canvas/objhit.h"
#include "canvas/objtrack.h"
#include "canvas/paint.h"
#include "canvas/viewscroll.h"
#include "doc/document.h"
#include "doc/pages.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxwin/gdi.h"
#include "gxwin/gxtest.h"
#include "kvtest.h"
#include "windows/pagewin.h"
#include "windows/tests/shellboard.h"

namespace {

constexpr uint32_t kCmdPointerTool = 497, kCmdRectangleTool = 553, kCmdZoomIn = 145;

LPARAM Point(POINT p) { return MAKELPARAM(static_cast<uint16_t>(p.x), static_cast<uint16_t>(p.y)); }

std::vector<uint8_t> Pixels(HDC dc) {
  int32_t w = 0, h = 0, stride = 0;
  const uint8_t* p = gxGetDCImage(dc, &w, &h, &stride);
  return p ? std::vector<uint8_t>(p, p + static_cast<size_t>(stride) * h) : std::vector<uint8_t>{};
}

class TrackRepaint : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = kvtest::NewTempDir("trackrepaint");
    const std::string path = dir_ + "/summer.kvd";
    ASSERT_TRUE(kvtest::WriteFile(path, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/samples/summer.kvd")));
    ASSERT_TRUE(kvtest::OpenShellBoard(path, u"KVTRACKREPAINTTEST", &tree_));
    view_ = tree_.view;
    GetClientRect(tree_.window, &client_);
    ASSERT_GT(client_.right, 100);
    ASSERT_GT(client_.bottom, 100);
  }
  void TearDown() override {
    if (screen_) {
      view_->dc = windowDC_;
      winReleaseViewDC(view_);
      gxDeleteDC(screen_);
    }
    if (tree_.board) kvtest::CloseShellBoard(&tree_);
  }
  void Command(uint32_t id) { SendMessage(tree_.window, WM_COMMAND, MAKEWPARAM(id, 0), 0); }

  // From here on the view draws into an image of its client area: the view
  // holds its context, which is the image, for the rest of the test.
  void UseScreen() {
    ASSERT_TRUE(winGetViewDC(view_));
    windowDC_ = view_->dc;
    screen_ = gxGetDIBDC(client_.right, client_.bottom);
    ASSERT_TRUE(screen_);
    winSetupViewDC(screen_, view_);
    view_->dc = screen_;
    Repaint(client_);
  }
  // Paints an area of the view's image again as the window system would:
  // erased, then painted by the view.
  void Repaint(const RECT& r) {
    // The clip in device pixels, whatever mapping the last message left.
    gxSaveDC(screen_);
    gxSetMapMode(screen_, GX_MM_TEXT);
    gxSetWindowOrg(screen_, 0, 0, nullptr);
    gxSetViewportOrg(screen_, 0, 0, nullptr);
    gxIntersectClipRect(screen_, r.left, r.top, r.right, r.bottom);
    // Outside the label's shape the view leaves the background to its
    // parent, which paints white.
    HBRUSH white = gxCreateSolidBrush(0xFFFFFF);
    gxFillRect(screen_, &r, white);
    gxDeleteBrush(white);
    viewOnPaint(view_->document, view_);
    gxRestoreDC(screen_, -1);
  }
  // Sends a message, then paints again what it invalidated.
  void Send(HWND window, uint32_t message, WPARAM w, POINT p) {
    gxTraceCapture(true);
    SendMessage(window, message, w, Point(p));
    const std::vector<std::string> lines = gxTraceLines();
    gxTraceCapture(false);
    if (screen_) {
      EXPECT_EQ(view_->dc, screen_) << "the view draws on its image";
    }
    for (const std::string& l : lines) {
      if (l.rfind("invalidate ", 0) != 0) continue;
      RECT r = client_;
      if (l.rfind("invalidate all", 0) != 0 &&
          std::sscanf(l.c_str(), "invalidate %d,%d,%d,%d", &r.left, &r.top, &r.right, &r.bottom) != 4)
        continue;
      // Only invalidations of the view window reach its pixels; the trace
      // does not name the window, so a rectangle of another window (the
      // rulers) is painted again too, which only costs time.
      Repaint(r);
    }
  }
  // A full repaint of the view with no drag feedback, and then, when
  // asked, the feedback of the drag that runs drawn once by hand: the
  // rubber band or the new rectangle's outline on the drag's page.
  std::vector<uint8_t> Expected(bool feedback) {
    HDC fresh = gxGetDIBDC(client_.right, client_.bottom);
    winSetupViewDC(fresh, view_);
    DRAGSTATESTR* g = viewDragState();
    const DRAGSTATESTR saved = *g;
    g->trackingKind = TRACK_IDLE;
    view_->dc = fresh;
    viewOnPaint(view_->document, view_);
    view_->dc = screen_;
    *g = saved;
    if (feedback) {
      const TRACKSTR* t = viewTrackState();
      const bool band = g->trackingKind == TRACK_OBJECT;
      const RECT r = band ? RECT{t->startX, t->startY, t->currentX, t->currentY}
                          : RECT{g->dragRect[0], g->dragRect[1], g->dragRect[2], g->dragRect[3]};
      gxSaveDC(fresh);
      EXPECT_EQ(viewSetupPageDC(nullptr, view_, band ? t->page : g->page, fresh), 1);
      xorDragRect(fresh, &r);
      gxRestoreDC(fresh, -1);
    }
    std::vector<uint8_t> out = Pixels(fresh);
    gxDeleteDC(fresh);
    return out;
  }
  // slack: how far a byte may be off and still count as equal. A repaint
  // clipped to a part of the window may shade the anti-aliased pixels at
  // the clip's edge a few levels apart from a full repaint; the feedback
  // inverts what it covers, so a trail of it is far off.
  ::testing::AssertionResult Matches(bool feedback, int32_t slack = 0) {
    const std::vector<uint8_t> want = Expected(feedback), have = Pixels(screen_);
    if (want.empty() || want.size() != have.size()) return ::testing::AssertionFailure() << "no image to compare";
    size_t differ = 0, first = want.size();
    for (size_t i = 0; i < want.size(); ++i)
      if (std::abs(int32_t{want[i]} - int32_t{have[i]}) > slack) {
        ++differ;
        first = std::min(first, i);
      }
    if (differ) {
      const size_t stride = want.size() / static_cast<size_t>(client_.bottom);
      return ::testing::AssertionFailure() << differ << " bytes differ, the first at pixel row " << first / stride
                                           << ", byte " << first % stride << " of the row";
    }
    return ::testing::AssertionSuccess();
  }

  std::string dir_;
  kvtest::ShellBoard tree_;
  VIEWSTR* view_ = nullptr;
  RECT client_{};
  HDC windowDC_ = nullptr;
  HDC screen_ = nullptr;
};

TEST_F(TrackRepaint, DragFeedbackSurvivesTheScrollingOfADragPastTheWindowEdge) {
  const struct {
    const char* what;
    uint32_t tool;
    bool band;  // a rubber band (else a new rectangle's outline)
  } cases[] = {
      {"rubber band of the pointer tool", kCmdPointerTool, true},
      {"outline of the rectangle tool", kCmdRectangleTool, false},
  };
  // Larger than the window, so that the view has room to scroll.
  for (int32_t i = 0; i < 8 && view_->zoom != 300; ++i) Command(kCmdZoomIn);
  ASSERT_EQ(view_->zoom, 300);
  view_->optionFlags = static_cast<uint16_t>(view_->optionFlags | VIEWF_AUTOSCROLL);
  UseScreen();
  ASSERT_TRUE(Matches(false)) << "before any drag";

  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Command(kCmdPointerTool);
    Command(c.tool);
    // A rubber band starts where no object is, in the window's upper half
    // (the sample's label picture covers the label: left of it); a new
    // rectangle on the label, inside the design cell.
    POINT from{-1, -1};
    for (int32_t y = client_.bottom / 4; y < client_.bottom / 2 && from.y < 0; y += 20)
      for (int32_t x = 2; x < client_.right * 3 / 4 && from.y < 0; x += 4)
        if (!objUnderMouse(view_, x, y, 0)) from = POINT{x, y};
    if (!c.band) from = POINT{client_.right / 3, client_.bottom / 4};
    ASSERT_GE(from.y, 0) << "no empty paper in the window";
    Send(tree_.window, WM_LBUTTONDOWN, 1, from);
    Send(tree_.window, WM_MOUSEMOVE, 1, POINT{from.x + 60, from.y + 50});
    if (c.band) {
      ASSERT_EQ(viewDragState()->trackingKind, TRACK_OBJECT);
      ASSERT_EQ(viewTrackState()->kind, DRAG_RUBBER_BAND);
    } else {
      ASSERT_EQ(viewDragState()->trackingKind, TRACK_PRESSED);
    }
    EXPECT_TRUE(Matches(true)) << "inside the window";
    ASSERT_TRUE(Expected(true) != Expected(false)) << "the feedback shows";

    // Below the window: every move scrolls the view down under the drag.
    const int32_t top = view_->scrollY;
    Send(tree_.window, WM_MOUSEMOVE, 1, POINT{from.x + 80, client_.bottom + 30});
    EXPECT_GT(view_->scrollY, top) << "the view scrolled";
    EXPECT_TRUE(Matches(true)) << "after the first scroll";
    const int32_t second = view_->scrollY;
    Send(tree_.window, WM_MOUSEMOVE, 1, POINT{from.x + 90, client_.bottom + 20});
    EXPECT_GT(view_->scrollY, second) << "the view scrolled again";
    EXPECT_TRUE(Matches(true)) << "after the second scroll";
    // Back inside: no scroll, the feedback follows the pointer.
    Send(tree_.window, WM_MOUSEMOVE, 1, POINT{from.x + 100, client_.bottom - 10});
    EXPECT_TRUE(Matches(true)) << "back inside the window";

    Send(tree_.window, WM_LBUTTONUP, 0, POINT{from.x + 100, client_.bottom - 10});
    EXPECT_EQ(viewDragState()->trackingKind, TRACK_IDLE);
    // The band leaves its selection, the rectangle tool a new selected
    // rectangle: either way nothing of the feedback stays. (The new
    // rectangle's area is repainted clipped: its left edge may shade a few
    // levels apart from a full repaint.)
    EXPECT_TRUE(Matches(false, c.band ? 0 : 8)) << "after the release";
    // Back to the top for the next case.
    viewScrollTo(view_, view_->scrollX, top, 0);
    Repaint(client_);
  }
}

// The tool changed while a new rectangle is being dragged (a menu key
// pressed with the button held): the release makes nothing and the
// outline must not stay behind on the screen.
TEST_F(TrackRepaint, ANewObjectsOutlineGoesWhenTheToolChangesDuringItsDrag) {
  UseScreen();
  Command(kCmdPointerTool);
  Command(kCmdRectangleTool);
  const POINT from{client_.right / 3, client_.bottom / 4};
  Send(tree_.window, WM_LBUTTONDOWN, 1, from);
  Send(tree_.window, WM_MOUSEMOVE, 1, POINT{from.x + 60, from.y + 50});
  ASSERT_EQ(viewDragState()->trackingKind, TRACK_PRESSED);
  ASSERT_TRUE(Matches(true)) << "the outline shows";
  Command(kCmdPointerTool);
  Send(tree_.window, WM_MOUSEMOVE, 1, POINT{from.x + 70, from.y + 60});
  Send(tree_.window, WM_LBUTTONUP, 0, POINT{from.x + 70, from.y + 60});
  EXPECT_EQ(viewDragState()->trackingKind, TRACK_IDLE);
  EXPECT_TRUE(Matches(false)) << "after the release";
  // A later paint draws no outline of that drag either.
  Repaint(client_);
  EXPECT_TRUE(Matches(false)) << "after a repaint";
}

// A window's place in the frame that holds the view and the rulers.
POINT Offset(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return POINT{r.left, r.top};
}

// A point of the view's client area in a ruler's client area.
POINT ViewToRuler(HWND view, HWND ruler, POINT p) {
  const POINT v = Offset(view), r = Offset(ruler);
  return POINT{p.x + v.x - r.x, p.y + v.y - r.y};
}

TEST_F(TrackRepaint, AGuideDraggedOutOfARulerIsOnTheScreenWhereARepaintDrawsIt) {
  Command(kCmdPointerTool);
  view_->document->gridSnap = 0;
  HWND horz = view_->horizontalRuler, vert = view_->verticalRuler;
  ASSERT_TRUE(horz);
  ASSERT_TRUE(vert);
  PAGESTR* master = winGetPageRecord(view_->document, tree_.page, 1);
  ASSERT_NE(master, nullptr);
  UseScreen();
  const std::vector<uint8_t> before = Pixels(screen_);
  const POINT device = tree_.Device(tree_.At(50, 40));

  // Out of the horizontal ruler, down into the label.
  const POINT start = ViewToRuler(tree_.window, horz, POINT{device.x, 0});
  Send(horz, WM_LBUTTONDOWN, 1, POINT{start.x, 12});
  Send(horz, WM_MOUSEMOVE, 1, ViewToRuler(tree_.window, horz, POINT{device.x, device.y / 2}));
  Send(horz, WM_MOUSEMOVE, 1, ViewToRuler(tree_.window, horz, device));
  Send(horz, WM_LBUTTONUP, 0, ViewToRuler(tree_.window, horz, device));
  ASSERT_GT(master->horizontalGuides ? master->horizontalGuides[0] : 0, 0) << "a guide was made";
  EXPECT_TRUE(Matches(false)) << "horizontal guide";
  EXPECT_TRUE(Pixels(screen_) != before) << "the guide shows";

  // Out of the vertical ruler, to the right into the label.
  const std::vector<uint8_t> one = Pixels(screen_);
  const POINT vstart = ViewToRuler(tree_.window, vert, POINT{0, device.y});
  Send(vert, WM_LBUTTONDOWN, 1, POINT{10, vstart.y});
  Send(vert, WM_MOUSEMOVE, 1, ViewToRuler(tree_.window, vert, device));
  Send(vert, WM_LBUTTONUP, 0, ViewToRuler(tree_.window, vert, device));
  ASSERT_GT(master->verticalGuides ? master->verticalGuides[0] : 0, 0) << "a guide was made";
  EXPECT_TRUE(Matches(false)) << "vertical guide";
  EXPECT_TRUE(Pixels(screen_) != one) << "the guide shows";
}

}  // namespace

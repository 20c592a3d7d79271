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
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "canvas/objects.h"
#include "canvas/objhit.h"
#include "canvas/objtrack.h"
#include "canvas/piccache.h"
#include "canvas/paint.h"
#include "canvas/viewscroll.h"
#include "doc/document.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxwin/gdi.h"
#include "gxwin/gxtest.h"
#include "gxwin/picture.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "windows/pagewin.h"
#include "windows/tests/shellboard.h"

namespace {

constexpr uint32_t kCmdPointerTool = 497, kCmdRectangleTool = 553, kCmdZoomIn = 145, kCmdTextTool = 496;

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
    ASSERT_TRUE(kvtest::WriteFile(path, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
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
  // Sends a message, then paints again what it invalidated; `before`
  // looks at the window between the two.
  void Send(HWND window, uint32_t message, WPARAM w, POINT p, const std::function<void()>& before = {}) {
    gxTraceCapture(true);
    SendMessage(window, message, w, Point(p));
    const std::vector<std::string> lines = gxTraceLines();
    gxTraceCapture(false);
    if (before) before();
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
    HDC fresh = PaintedWithoutFeedback();
    if (feedback) DrawFeedback(fresh);
    std::vector<uint8_t> out = Pixels(fresh);
    gxDeleteDC(fresh);
    return out;
  }
  // A new image of the view fully painted with no drag feedback.
  HDC PaintedWithoutFeedback() {
    HDC fresh = gxGetDIBDC(client_.right, client_.bottom);
    winSetupViewDC(fresh, view_);
    DRAGSTATESTR* g = viewDragState();
    const DRAGSTATESTR saved = *g;
    g->trackingKind = TRACK_IDLE;
    view_->dc = fresh;
    viewOnPaint(view_->document, view_);
    view_->dc = screen_;
    *g = saved;
    return fresh;
  }
  // The feedback of the drag that runs drawn once by hand on an image, as
  // the view now lies: the rubber band or the new rectangle's outline on
  // the drag's page.
  void DrawFeedback(HDC image) {
    const DRAGSTATESTR* g = viewDragState();
    const TRACKSTR* t = viewTrackState();
    const bool band = g->trackingKind == TRACK_OBJECT;
    const RECT r = band ? RECT{t->startX, t->startY, t->currentX, t->currentY}
                        : RECT{g->dragRect[0], g->dragRect[1], g->dragRect[2], g->dragRect[3]};
    gxSaveDC(image);
    EXPECT_EQ(viewSetupPageDC(nullptr, view_, band ? t->page : g->page, image), 1);
    xorDragRect(image, &r);
    gxRestoreDC(image, -1);
  }
  // The view's image equals a full repaint (with the drag's feedback drawn
  // once when asked) byte for byte.
  ::testing::AssertionResult Matches(bool feedback) {
    const std::vector<uint8_t> want = Expected(feedback), have = Pixels(screen_);
    if (want.empty() || want.size() != have.size()) return ::testing::AssertionFailure() << "no image to compare";
    size_t differ = 0, first = want.size();
    for (size_t i = 0; i < want.size(); ++i)
      if (want[i] != have[i]) {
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

  // A full repaint of the view as it would be with no drag running and no
  // picture preview: a dragged picture painted from its own file.
  std::vector<uint8_t> ExpectedWithoutPreview() {
    TRACKSTR* t = viewTrackState();
    GXPICPREVIEW* preview = t->preview;
    t->preview = nullptr;
    std::vector<uint8_t> out = Expected(false);
    t->preview = preview;
    return out;
  }
  // The share of 4 x 4 pixel blocks whose mean differs by more than
  // `slack` levels in a channel between two images of the window.
  double BlocksOff(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int32_t slack) {
    if (a.size() != b.size() || a.empty()) return 1;
    const size_t stride = a.size() / static_cast<size_t>(client_.bottom);
    size_t blocks = 0, off = 0;
    for (int32_t by = 0; by + 4 <= client_.bottom; by += 4)
      for (int32_t bx = 0; bx + 4 <= client_.right; bx += 4) {
        ++blocks;
        for (int c = 0; c < 3; ++c) {
          int32_t sa = 0, sb = 0;
          for (int32_t y = by; y < by + 4; ++y)
            for (int32_t x = bx; x < bx + 4; ++x) {
              sa += a[y * stride + x * 4 + c];
              sb += b[y * stride + x * 4 + c];
            }
          if (std::abs(sa - sb) > slack * 16) {
            ++off;
            break;
          }
        }
      }
    return blocks ? double(off) / double(blocks) : 1;
  }
  // The pictures decoded for painting while `step` runs, none kept from
  // before.
  template <typename Step>
  uint64_t Decodes(Step step) {
    objForgetAllPictures();
    const uint64_t before = objPictureDecodeCount();
    step();
    return objPictureDecodeCount() - before;
  }
  // The sample's label picture on the current design's page.
  PICTURESTR* LabelPicture() {
    PAGESTR* page = objPageRecord(view_->document, tree_.page);
    for (OBJECTSTR* o = page ? page->firstObject : nullptr; o; o = o->next)
      if (o->type == OBJ_PICTURE) return static_cast<PICTURESTR*>(o);
    return nullptr;
  }
  POINT Design(POINT device) {
    HDC dc = winGetViewDC(view_);
    EXPECT_EQ(viewSetupPageDC(nullptr, view_, tree_.page, dc), 1);
    gxDPtoLP(dc, &device, 1);
    winReleaseViewDC(view_);
    return device;
  }
  // A device point near a corner or edge middle of the picture where a
  // press hits the handle `part`.
  POINT Handle(PICTURESTR* pic, int32_t part) {
    // The handles sit on the content's box (the rectangle less its wrap
    // margins, which a resize may give the picture).
    RECT r{};
    objGetRotationBox(pic, &r, 1);
    const POINT design{part == 5 || part == 6 ? r.right : (r.left + r.right) / 2,
                       part == 6 || part == 7 ? r.bottom : (r.top + r.bottom) / 2};
    const POINT centre = tree_.Device(design);
    for (int32_t d = 0; d <= 6; ++d)
      for (int32_t dy = -d; dy <= d; ++dy)
        for (int32_t dx = -d; dx <= d; ++dx) {
          const POINT p{centre.x + dx, centre.y + dy};
          const POINT at = Design(p);
          if (objHitTest(view_->document, view_, pic, at.x, at.y, 0) == part) return p;
        }
    ADD_FAILURE() << "no point of handle " << part;
    return centre;
  }
  // Selects the picture with a click on its middle in the pointer tool.
  void SelectPicture(PICTURESTR* pic) {
    Command(kCmdPointerTool);
    // A point where the picture is the object under the pointer (other
    // objects of the label lie over it).
    const POINT a = tree_.Device(POINT{pic->x, pic->y});
    const POINT b = tree_.Device(POINT{pic->x + pic->width, pic->y + pic->height});
    POINT on{-1, -1};
    for (int32_t y = a.y + 20; y < b.y - 20 && on.x < 0; y += 7)
      for (int32_t x = a.x + 20; x < b.x - 20 && on.x < 0; x += 7)
        if (objUnderMouse(view_, x, y, 0) == pic) on = POINT{x, y};
    ASSERT_GE(on.x, 0) << "the picture shows nowhere";
    Send(tree_.window, WM_LBUTTONDOWN, 1, on);
    Send(tree_.window, WM_LBUTTONUP, 0, on);
    ASSERT_EQ(view_->currentObject, pic);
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
    // Before the window is painted again the screen still holds the old
    // picture: the outline drawn there must have been taken away before
    // the scroll, and the outline drawn since lies where the page now is
    // (an outline left out, or drawn twice, would be missing or stay).
    const int32_t top = view_->scrollY;
    HDC old = PaintedWithoutFeedback();
    Send(tree_.window, WM_MOUSEMOVE, 1, POINT{from.x + 80, client_.bottom + 30}, [&] {
      DrawFeedback(old);
      EXPECT_TRUE(Pixels(old) == Pixels(screen_)) << "before the scrolled view is painted again";
    });
    gxDeleteDC(old);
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
    // rectangle (its area repainted clipped): either way nothing of the
    // feedback stays.
    EXPECT_TRUE(Matches(false)) << "after the release";
    // Back to the top for the next case.
    viewScrollTo(view_, view_->scrollX, top, 0);
    Repaint(client_);
  }
}

// Parts of the window painted again, each clipped as the window system
// clips a repaint of an invalidated area, come out as a full repaint does:
// the label's disc edge runs through each of them, and the clip's extent
// must not change how its anti-aliased pixels are shaded.
TEST_F(TrackRepaint, APartialRepaintEqualsAFullOne) {
  UseScreen();
  const RECT parts[] = {
      {209, 81, 489, 967}, {200, 0, 600, 1000}, {0, 300, 1200, 500}, {333, 333, 777, 777}, {1, 1, 2, 2},
  };
  HBRUSH black = gxCreateSolidBrush(0);
  for (const RECT& part : parts) {
    SCOPED_TRACE(testing::Message() << part.left << "," << part.top << "," << part.right << "," << part.bottom);
    // What the area held before, in device pixels.
    gxSaveDC(screen_);
    gxSetMapMode(screen_, GX_MM_TEXT);
    gxSetWindowOrg(screen_, 0, 0, nullptr);
    gxSetViewportOrg(screen_, 0, 0, nullptr);
    gxFillRect(screen_, &part, black);
    gxRestoreDC(screen_, -1);
    Repaint(part);
    EXPECT_TRUE(Matches(false));
  }
  // Then areas of any place and size, for a bounded time: each must come
  // out as the full repaint shows it.
  uint32_t seed = 12345;
  auto next = [&seed](int32_t n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int32_t>((seed >> 8) % static_cast<uint32_t>(n));
  };
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(4);
  for (int32_t i = 0; i < 40 && std::chrono::steady_clock::now() < until; ++i) {
    const int32_t l = next(client_.right - 1), t = next(client_.bottom - 1);
    const RECT part{l, t, l + 1 + next(client_.right - l), t + 1 + next(client_.bottom - t)};
    SCOPED_TRACE(testing::Message() << part.left << "," << part.top << "," << part.right << "," << part.bottom);
    gxSaveDC(screen_);
    gxSetMapMode(screen_, GX_MM_TEXT);
    gxSetWindowOrg(screen_, 0, 0, nullptr);
    gxSetViewportOrg(screen_, 0, 0, nullptr);
    gxFillRect(screen_, &part, black);
    gxRestoreDC(screen_, -1);
    Repaint(part);
    ASSERT_TRUE(Matches(false));
  }
  gxDeleteBrush(black);
}

// A small area painted again (a caret's or a typed character's) paints the
// rows it covers, not the whole window: a thin strip above the label
// picture does not draw it, one across it does.
TEST_F(TrackRepaint, ASmallRepaintPaintsOnlyItsRows) {
  UseScreen();
  PICTURESTR* pic = LabelPicture();
  ASSERT_NE(pic, nullptr);
  const POINT a = tree_.Device(POINT{pic->x, pic->y}), b = tree_.Device(POINT{pic->x + pic->width, pic->y + pic->height});
  const int32_t top = std::min(a.y, b.y), bottom = std::max(a.y, b.y);
  ASSERT_GT(top, 6) << "the picture starts below the window's top";
  ASSERT_LT(top, client_.bottom);
  const RECT above{10, top - 6, 12, top - 3}, across{10, (top + bottom) / 2, 12, (top + bottom) / 2 + 3};
  // (The design's background picture lies under the whole window.)
  const uint64_t aboveDecodes = Decodes([&] { Repaint(above); });
  const uint64_t acrossDecodes = Decodes([&] { Repaint(across); });
  EXPECT_LT(aboveDecodes, acrossDecodes) << "a strip above the picture paints it too";
  EXPECT_TRUE(Matches(false));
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


// A picture resized by its handle is painted from its preview while the
// drag runs: where the drag puts it, as its own file draws it there,
// without decoding its file; the release paints it from its file.
TEST_F(TrackRepaint, APictureResizedByItsHandleIsPaintedFromItsPreview) {
  UseScreen();
  PICTURESTR* pic = LabelPicture();
  ASSERT_NE(pic, nullptr);
  ASSERT_NO_FATAL_FAILURE(SelectPicture(pic));
  const POINT handle = Handle(pic, 6);
  const int32_t width = pic->width;
  Send(tree_.window, WM_LBUTTONDOWN, 1, handle);
  ASSERT_EQ(viewDragState()->trackingKind, TRACK_OBJECT);
  ASSERT_EQ(viewTrackState()->kind, 6);
  ASSERT_NE(viewTrackState()->preview, nullptr);
  int32_t pw = 0, ph = 0;
  gxPicPreviewSize(viewTrackState()->preview, &pw, &ph);
  EXPECT_LE(std::max(pw, ph), 640);
  EXPECT_EQ(pic->trackingDisplay, 2);
  for (const POINT to : {POINT{handle.x - 60, handle.y - 40}, POINT{handle.x - 150, handle.y - 90}}) {
    std::vector<uint8_t> want;
    const uint64_t dragDecodes = Decodes([&] { Send(tree_.window, WM_MOUSEMOVE, 1, to); });
    ASSERT_LT(pic->width, width) << "the picture shrank";
    const uint64_t fileDecodes = Decodes([&] { want = ExpectedWithoutPreview(); });
    EXPECT_LT(dragDecodes, fileDecodes) << "the drag paints the preview, not the file";
    // The preview is a reduced copy: blocks of 4 x 4 pixels agree with the
    // file's drawing within a few levels; a picture drawn a pixel off its
    // place, or the old one left behind, puts its edge blocks far off.
    const std::vector<uint8_t> have = Pixels(screen_);
    EXPECT_EQ(BlocksOff(want, have, 12), 0.0) << "at " << to.x << "," << to.y;
  }
  const POINT end{handle.x - 150, handle.y - 90};
  Send(tree_.window, WM_LBUTTONUP, 0, end);
  EXPECT_EQ(viewTrackState()->preview, nullptr) << "freed at the release";
  EXPECT_EQ(pic->trackingDisplay, 0);
  EXPECT_TRUE(Matches(false)) << "after the release the window is a full repaint";
}

// With Ctrl a handle crops: the preview holds the whole image, so the part
// cropped away shows again as the drag uncovers it, still without its file
// being decoded.
TEST_F(TrackRepaint, ACropDragWithCtrlShowsTheWholeUncroppedImage) {
  UseScreen();
  PICTURESTR* pic = LabelPicture();
  ASSERT_NE(pic, nullptr);
  // The sample's curved text runs round the whole disc: its box lies over
  // every corner the crop below reaches. Made small in the label's
  // top-left corner, it leaves those corners to the picture alone.
  for (OBJECTSTR* o = objPageRecord(view_->document, tree_.page)->firstObject; o; o = o->next)
    if (o->type == OBJ_CIRCTEXT) o->width = o->height = 1000;
  ASSERT_NO_FATAL_FAILURE(SelectPicture(pic));
  // First crop the right and bottom thirds away by the bottom-right
  // corner (a corner with no other object under it: Ctrl-clicks elsewhere
  // cycle through the objects stacked there).
  POINT corner = Handle(pic, 6);
  const int32_t third = (tree_.Device(POINT{pic->x + pic->width, 0}).x - tree_.Device(POINT{pic->x, 0}).x) / 3;
  Send(tree_.window, WM_LBUTTONDOWN, 1 | 8, corner);
  Send(tree_.window, WM_MOUSEMOVE, 1 | 8, POINT{corner.x - third, corner.y - third});
  Send(tree_.window, WM_LBUTTONUP, 8, POINT{corner.x - third, corner.y - third});
  ASSERT_GT(pic->picture->crop[0] + pic->picture->crop[2], 2000) << "cropped";
  ASSERT_GT(pic->picture->crop[1] + pic->picture->crop[3], 2000) << "cropped";
  EXPECT_TRUE(Matches(false)) << "after the crop";

  // Then drag it back out, part way and to the image's corner and past it.
  corner = Handle(pic, 6);
  Send(tree_.window, WM_LBUTTONDOWN, 1 | 8, corner);
  ASSERT_EQ(viewDragState()->trackingKind, TRACK_OBJECT);
  ASSERT_EQ(viewTrackState()->kind, 6);
  ASSERT_EQ(viewTrackState()->subMode, TRACK_SUB_CROP);
  ASSERT_NE(viewTrackState()->preview, nullptr);
  int32_t pw = 0, ph = 0;
  gxPicPreviewSize(viewTrackState()->preview, &pw, &ph);
  EXPECT_LE(std::max(pw, ph), 640);
  // The whole image's proportions, not the cropped part's.
  const double whole = double(pic->picture->naturalWidth) / pic->picture->naturalHeight;
  EXPECT_NEAR(double(pw) / ph, whole, 0.02);
  for (const int32_t back : {third / 2, third + 40}) {
    std::vector<uint8_t> want;
    const POINT to{corner.x + back, corner.y + back};
    const uint64_t dragDecodes = Decodes([&] { Send(tree_.window, WM_MOUSEMOVE, 1 | 8, to); });
    const uint64_t fileDecodes = Decodes([&] { want = ExpectedWithoutPreview(); });
    EXPECT_LT(dragDecodes, fileDecodes) << "the drag paints the preview, not the file";
    EXPECT_EQ(BlocksOff(want, Pixels(screen_), 12), 0.0) << back << " pixels out";
  }
  EXPECT_EQ(pic->picture->crop[0] + pic->picture->crop[1] + pic->picture->crop[2] + pic->picture->crop[3], 0)
      << "the whole image shows";
  Send(tree_.window, WM_LBUTTONUP, 8, POINT{corner.x + third + 40, corner.y + third + 40});
  EXPECT_EQ(viewTrackState()->preview, nullptr);
  EXPECT_TRUE(Matches(false)) << "after the release";
}

// However a picture drag ends, its preview and tracking marks go: a tool
// whose release would not end the drag chosen during it, the picture
// turned in the rotation tool and released, the window closed under it.
TEST_F(TrackRepaint, APictureDragsPreviewGoesHoweverTheDragEnds) {
  UseScreen();
  PICTURESTR* pic = LabelPicture();
  ASSERT_NE(pic, nullptr);
  ASSERT_NO_FATAL_FAILURE(SelectPicture(pic));
  // The text tool chosen with the button held.
  const POINT handle = Handle(pic, 6);
  Send(tree_.window, WM_LBUTTONDOWN, 1, handle);
  ASSERT_NE(viewTrackState()->preview, nullptr);
  Send(tree_.window, WM_MOUSEMOVE, 1, POINT{handle.x - 30, handle.y - 20});
  Command(kCmdTextTool);
  EXPECT_EQ(viewTrackState()->preview, nullptr) << "tool change";
  EXPECT_EQ(pic->trackingDisplay, 0);
  EXPECT_NE(viewDragState()->trackingKind, TRACK_OBJECT);
  Send(tree_.window, WM_LBUTTONUP, 0, POINT{handle.x - 30, handle.y - 20});

  // A turn of the picture (the rotation handle's drag, started as the
  // rotation tool starts it): the preview is as large as the picture shows.
  ASSERT_NO_FATAL_FAILURE(SelectPicture(pic));
  const POINT a = tree_.Device(POINT{pic->x, pic->y}), b = tree_.Device(POINT{pic->x + pic->width, pic->y + pic->height});
  viewDragState()->view = view_;
  viewDragState()->page = tree_.page;
  dragStart(view_, pic, tree_.page, pic->x + pic->width, pic->y, 21, 0);
  ASSERT_EQ(viewTrackState()->kind, 21);
  ASSERT_NE(viewTrackState()->preview, nullptr);
  int32_t pw = 0, ph = 0;
  gxPicPreviewSize(viewTrackState()->preview, &pw, &ph);
  // Never larger than the image itself (the sample's is tiny).
  const int32_t shown = std::max(b.x - a.x, b.y - a.y);
  const int32_t image = std::max(pic->picture->naturalWidth, pic->picture->naturalHeight);
  EXPECT_EQ(std::max(pw, ph), std::min(shown, image));
  EXPECT_EQ(pic->trackingDisplay & 4, 4);
  viewPointerUpAt(view_, pic->x + pic->width, pic->y + 2000, 0);
  EXPECT_EQ(viewTrackState()->preview, nullptr) << "turn released";
  EXPECT_EQ(pic->trackingDisplay, 0);

  // The board closed during a resize (the leak check sees a preview left).
  dragStart(view_, pic, tree_.page, pic->x + pic->width, pic->y + pic->height, 6, 0);
  ASSERT_NE(viewTrackState()->preview, nullptr);
  // The view's image goes first: the view goes with the window.
  view_->dc = windowDC_;
  winReleaseViewDC(view_);
  gxDeleteDC(screen_);
  screen_ = nullptr;
  DestroyWindow(tree_.board);
  gxPump();
  EXPECT_EQ(viewTrackState()->preview, nullptr) << "window closed";
}

// The preview belongs to the picture the drag changes: a picture that only
// carries tracking marks (left by a drag that ended with its view's window,
// which clears nothing on the objects) is painted from its own file, never
// from the preview of another picture being dragged.
TEST_F(TrackRepaint, APreviewPaintsOnlyThePictureItWasMadeFor) {
  UseScreen();
  PICTURESTR* pic = LabelPicture();
  ASSERT_NE(pic, nullptr);
  // Another picture: a plain red image of its own file.
  const std::string other = dir_ + "/red.png";
  {
    HDC red = gxGetDIBDC(64, 64);
    ASSERT_TRUE(red);
    HBRUSH brush = gxCreateSolidBrush(0x0000FF);
    const RECT all{0, 0, 64, 64};
    gxFillRect(red, &all, brush);
    gxDeleteBrush(brush);
    ASSERT_TRUE(gxSaveDCToPng(red, other.c_str()));
    gxDeleteDC(red);
  }
  GXPICSTR record{};
  gxSetPictureName(&record, kvos::ToUtf16(other).c_str(), 0, 0, 0);
  ASSERT_NE(objMakeTrackPreview(&record, 640), nullptr);
  const std::vector<uint8_t> plain = ExpectedWithoutPreview();
  // A stale mark on the label picture; the drag (of the other picture)
  // holds the red preview.
  pic->trackingDisplay = 2;
  const std::vector<uint8_t> marked = Expected(false);
  pic->trackingDisplay = 0;
  objFreeTrackPreview();
  EXPECT_EQ(BlocksOff(plain, marked, 12), 0.0) << "the label picture painted from another picture's preview";
}

// The picture's file damaged on the disk under the document: a drag of its
// handle makes no preview, runs and ends as with a good file, and leaves
// the window as a full repaint shows it.
TEST_F(TrackRepaint, APictureWithADamagedFileIsDraggedWithoutAPreview) {
  UseScreen();
  PICTURESTR* pic = LabelPicture();
  ASSERT_NE(pic, nullptr);
  ASSERT_NE(pic->picture, nullptr);
  std::string png;
  {
    // A good 40 x 30 picture to damage.
    HDC image = gxGetDIBDC(40, 30);
    ASSERT_TRUE(image);
    const std::string good = dir_ + "/good.png";
    ASSERT_TRUE(gxSaveDCToPng(image, good.c_str()));
    gxDeleteDC(image);
    png = kvtest::ReadFile(good);
    ASSERT_GT(png.size(), 40u);
  }
  auto claiming = [&png](uint32_t w, uint32_t h) {
    std::string p = png;
    for (int i = 0; i < 4; ++i) {
      p[16 + i] = static_cast<char>(w >> (24 - 8 * i));
      p[20 + i] = static_cast<char>(h >> (24 - 8 * i));
    }
    return p;
  };
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"cut in its header", png.substr(0, 20)},
      {"cut in its rows", png.substr(0, png.size() - 20)},
      {"not a picture", std::string(400, 'x')},
      {"a huge claimed size", claiming(60000, 60000)},
      {"a zero width", claiming(0, 30)},
      {"a JPEG head only", std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10)},
  };
  ASSERT_NO_FATAL_FAILURE(SelectPicture(pic));
  const GXPICSTR kept = *pic->picture;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = dir_ + "/damaged.png";
    ASSERT_TRUE(kvtest::WriteFile(file, c.bytes));
    gxSetPictureName(pic->picture, kvos::ToUtf16(file).c_str(), 0, 0, 0);
    objForgetAllPictures();
    const POINT handle = Handle(pic, 6);
    Send(tree_.window, WM_LBUTTONDOWN, 1, handle);
    ASSERT_EQ(viewDragState()->trackingKind, TRACK_OBJECT);
    EXPECT_EQ(viewTrackState()->preview, nullptr);
    Send(tree_.window, WM_MOUSEMOVE, 1, POINT{handle.x - 20, handle.y - 10});
    Send(tree_.window, WM_LBUTTONUP, 0, POINT{handle.x - 20, handle.y - 10});
    EXPECT_NE(viewDragState()->trackingKind, TRACK_OBJECT);
    EXPECT_EQ(pic->trackingDisplay, 0);
    EXPECT_TRUE(Matches(false));
  }
  std::memcpy(pic->picture->fileName, kept.fileName, sizeof kept.fileName);
  pic->picture->dataPosition = kept.dataPosition;
  pic->picture->flags = kept.flags;
}

}  // namespace

// The horizontal ruler's markers under the mouse: which marker a press
// takes, how far it may go, how it snaps, and what the ruler asks of its
// view at the release (message 1142); the ruler's own copy of the stops
// as presses pick stops up and releases put them down.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "canvas/ruler.h"
#include "canvas/objtrack.h"
#include "doc/document.h"
#include "doc/fmttables.h"
#include "doc/view.h"
#include "gxwin/gxwin.h"

namespace {

struct Request {
  int32_t id;
  int32_t value;           // indents
  int32_t position = 0;    // tab stops
  int32_t leader = 0;
  int32_t oldPosition = 0;
  bool operator==(const Request&) const = default;
};
std::vector<Request> g_requests;

LRESULT TargetProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message != RULER_MSG_REQUEST) return DefWindowProc(window, message, wParam, lParam);
  const int32_t id = static_cast<int32_t>(wParam);
  if (id >= RULER_REQ_TAB && id < RULER_REQ_TAB + 4) {
    const auto* t = reinterpret_cast<const int32_t*>(lParam);
    g_requests.push_back(Request{id, 0, t[0], t[1], t[2]});
  } else {
    g_requests.push_back(Request{id, static_cast<int32_t>(lParam)});
  }
  return 0;
}

LPARAM At(int32_t x, int32_t y) { return MAKELPARAM(static_cast<uint16_t>(x), static_cast<uint16_t>(y)); }

constexpr int32_t kNoTab = 0x8000;

// A ruler in a frame beside a target window that records the requests;
// 96 pixels an inch at 100 %: 12.5 units a pixel, the zero point at
// pixel 100, a text 7200 units wide.
struct RulerFixture {
  HWND frame{}, target{}, ruler{};
  DOCUMENTSTR document{};
  VIEWSTR view{};

  RulerFixture() {
    rulerRegisterClasses(nullptr);
    static const bool registered = [] {
      GXWNDCLASS c{0, TargetProc, 0, nullptr, u"RulerTestTarget"};
      return gxRegisterClass(&c) != 0 || gxClassExists(u"RulerTestTarget");
    }();
    EXPECT_TRUE(registered);
    const RECT fr{0, 0, 800, 400};
    frame = gxCreateWindow(u"RulerTestTarget", u"frame", 0, &fr, HWND(), 0, nullptr, nullptr);
    const RECT tr{0, 25, 800, 400};
    target = gxCreateWindow(u"RulerTestTarget", u"view", WS_CHILD, &tr, frame, 0, nullptr, nullptr);
    view.document = &document;
    ruler = rulerCreateHorz(frame, target, &view);
    MoveWindow(ruler, 0, 0, 800, 25, 0);
    rulerHorzCommand(ruler, RULER_ORIGIN, 100, 0);
    rulerHorzCommand(ruler, RULER_TEXT_WIDTH, 7200, 0);
    rulerHorzCommand(ruler, RULER_OBJECT_MODE, 0, 0);
    g_requests.clear();
  }
  ~RulerFixture() {
    viewResetTracking();
    if (gxGetCapture()) gxReleaseCapture();
    DestroyWindow(frame);
  }
  // The device x of a design position from the zero point.
  int32_t X(int32_t position) const {
    RULERSTATE s{};
    rulerGetState(ruler, &s);
    return rulerHorzDeviceX(&s, 96, position);
  }
  void Drag(int32_t from, int32_t y, int32_t to, int32_t toY) {
    SendMessage(ruler, WM_LBUTTONDOWN, 1, At(X(from), y));
    SendMessage(ruler, WM_MOUSEMOVE, 1, At(X((from + to) / 2), toY));
    SendMessage(ruler, WM_MOUSEMOVE, 1, At(X(to), toY));
    SendMessage(ruler, WM_LBUTTONUP, 0, At(X(to), toY));
  }
  RULERSTATE State() const {
    RULERSTATE s{};
    rulerGetState(ruler, &s);
    return s;
  }
};

TEST(RulerMarkers, EachMarkerTakesItsPressAndReportsItsValue) {
  struct Case {
    const char* what;
    int32_t left, first, right, leftAllowance;
    int32_t from, y, to;
    std::vector<Request> expected;
  };
  const Case cases[] = {
      // The left indent's triangle: the first line keeps its place.
      {"left triangle", 600, 0, 0, 0, 600, 15, 1200, {{RULER_REQ_LEFT, 1200}, {RULER_REQ_FIRST, -600}}},
      // Its box carries the first line along.
      {"left box", 600, 0, 0, 0, 600, 22, 1200, {{RULER_REQ_LEFT, 1200}}},
      // Above them the first-line marker at the same place.
      {"first line", 600, 0, 0, 0, 600, 5, 900, {{RULER_REQ_FIRST, 300}}},
      // The right indent, measured from the text's width leftwards.
      {"right", 600, 0, 0, 0, 7200, 12, 6000, {{RULER_REQ_RIGHT, 1200}}},
      // Values snap to sixteenths of an inch (75 units).
      {"snapped", 600, 0, 0, 0, 600, 22, 1230, {{RULER_REQ_LEFT, 1200}}},
      // A hanging first line: the box stops where the first line would
      // pass the zero point.
      {"hanging", 1200, -600, 0, 0, 1200, 22, 0, {{RULER_REQ_LEFT, 600}}},
      // With an allowance of 300 it may go 300 further.
      {"allowance", 1200, -600, 0, 300, 1200, 22, 0, {{RULER_REQ_LEFT, 300}}},
      // The right indent cannot pass the first line.
      {"right limit", 600, 1200, 0, 0, 7200, 12, 600, {{RULER_REQ_RIGHT, 7200 - 1800}}},
  };
  for (const Case& c : cases) {
    RulerFixture f;
    rulerHorzCommand(f.ruler, RULER_LEFT, c.left, 0);
    rulerHorzCommand(f.ruler, RULER_FIRST, c.first, 0);
    rulerHorzCommand(f.ruler, RULER_RIGHT, c.right, 0);
    rulerHorzCommand(f.ruler, RULER_ALLOWANCES, c.leftAllowance, 0);
    g_requests.clear();
    f.Drag(c.from, c.y, c.to, c.y);
    EXPECT_EQ(g_requests, c.expected) << c.what;
    EXPECT_FALSE(gxGetCapture()) << c.what;
    EXPECT_EQ(viewDragState()->trackingKind, TRACK_IDLE) << c.what;
  }
}

TEST(RulerMarkers, TabStopsArePickedUpMovedAddedAndTakenAway) {
  TABSTOPSTR stops[] = {{1, 2, 2400}, {0, 0, 4810}};
  TABLISTSTR list{2, 600, stops};
  struct Case {
    const char* what;
    int32_t from, to, toY;
    Request expected;          // id 0: none
    std::vector<int32_t> copy;  // the ruler's stops afterwards
  };
  const Case cases[] = {
      // Within half a snap step (37 units) of a stop the stop is taken,
      // with its kind and leader.
      {"moved", 2430, 3600, 12, {RULER_REQ_TAB + 1, 0, 3600, 2, 2400}, {3600, 4810}},
      // Dragged below the ruler, it goes.
      {"removed", 2400, 2400, 40, {RULER_REQ_TAB + 1, 0, kNoTab, 2, 2400}, {4810}},
      // Farther away a new stop of the default kind starts.
      {"new", 2450, 3000, 12, {RULER_REQ_TAB + 3, 0, 3000, 0, kNoTab}, {2400, 3000, 4810}},
      // Dropped within 12 units of another stop, it takes that one's place.
      {"onto another", 2400, 4800, 12, {RULER_REQ_TAB + 1, 0, 4800, 2, 2400}, {4800}},
      // A new stop dragged off the ruler asks for nothing.
      {"new and gone", 3600, 3600, 40, {0, 0}, {2400, 4810}},
  };
  for (const Case& c : cases) {
    RulerFixture f;
    rulerHorzCommand(f.ruler, RULER_LEFT, 0, 0);
    rulerHorzCommand(f.ruler, RULER_TAB_KIND, 3, 0);
    rulerHorzSetTabs(f.ruler, &list);
    g_requests.clear();
    f.Drag(c.from, 12, c.to, c.toY);
    if (c.expected.id) {
      ASSERT_EQ(g_requests.size(), 1u) << c.what;
      EXPECT_EQ(g_requests[0], c.expected) << c.what;
    } else {
      EXPECT_TRUE(g_requests.empty()) << c.what;
    }
    const RULERSTATE s = f.State();
    ASSERT_NE(s.tabs, nullptr) << c.what;
    std::vector<int32_t> copy;
    for (int32_t i = 0; i < s.tabs->count; ++i) copy.push_back(s.tabs->stops[i].position);
    EXPECT_EQ(copy, c.copy) << c.what;
  }
}

// Without stops a press in the tab area does nothing; a drag that loses
// the capture puts a stop it picked up back; equal stops sent again do not
// repaint the ruler.
TEST(RulerMarkers, NoStopsLostCaptureAndUnchangedCommands) {
  {
    RulerFixture f;
    f.Drag(3000, 12, 3600, 12);
    EXPECT_TRUE(g_requests.empty());
    EXPECT_EQ(f.State().tabs, nullptr);
  }
  TABSTOPSTR stops[] = {{0, 0, 2400}};
  TABLISTSTR list{1, 600, stops};
  RulerFixture f;
  rulerHorzSetTabs(f.ruler, &list);
  const int32_t repaints = f.State().repaints;
  rulerHorzSetTabs(f.ruler, &list);
  rulerHorzCommand(f.ruler, RULER_LEFT, 0, 0);
  EXPECT_EQ(f.State().repaints, repaints);
  SendMessage(f.ruler, WM_LBUTTONDOWN, 1, At(f.X(2400), 12));
  EXPECT_EQ(f.State().tabs->count, 0);
  SendMessage(f.ruler, WM_CAPTURECHANGED, 0, 0);
  SendMessage(f.ruler, WM_LBUTTONUP, 0, At(f.X(3000), 12));
  EXPECT_TRUE(g_requests.empty());
  ASSERT_EQ(f.State().tabs->count, 1);
  EXPECT_EQ(f.State().tabs->stops[0].position, 2400);
  // A mixed indent keeps the value it is shown at.
  rulerHorzCommand(f.ruler, RULER_LEFT, RULER_MIXED, 450);
  EXPECT_EQ(f.State().left, 450);
  EXPECT_EQ(f.State().leftMixed, 1);
}

}  // namespace

// The vertical ruler keeps where its pages stand: the origin with the
// page height and gap packed into one argument, the top page and the
// design page; only a change repaints, and the horizontal ruler ignores
// the vertical ruler's commands.
TEST(VerticalRuler, PageOriginTopPageAndDesignPage) {
  rulerRegisterClasses(nullptr);
  RulerFixture f;
  HWND vert = rulerCreateVert(f.frame, f.target, &f.view);
  ASSERT_TRUE(vert);
  RULERSTATE s{};
  ASSERT_TRUE(rulerGetState(vert, &s));
  EXPECT_EQ(s.origin, 300);
  EXPECT_EQ(s.pageHeight, 13200);
  EXPECT_EQ(s.pageGap, 0);
  struct Case {
    int32_t command, a, b;
    int32_t origin, height, gap, topPage, designPage;
    bool repaints;
  };
  const Case cases[] = {
      {RULER_PAGE_ORIGIN, -4500, 13200, -4500, 13200, 0, 0, 0, true},
      {RULER_PAGE_ORIGIN, -4500, 13200, -4500, 13200, 0, 0, 0, false},  // unchanged
      // Height and gap each take 16 bits of b.
      {RULER_PAGE_ORIGIN, -4500, (600 << 16) | 15000, -4500, 15000, 600, 0, 0, true},
      {RULER_PAGE_ORIGIN, 250, 0xFFFF, 250, 65535, 0, 0, 0, true},
      {RULER_TOP_PAGE, 3, 0, 250, 65535, 0, 3, 0, true},
      {RULER_TOP_PAGE, 3, 0, 250, 65535, 0, 3, 0, false},
      {RULER_DESIGN_PAGE, 2, 0, 250, 65535, 0, 3, 2, true},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(rulerGetState(vert, &s));
    const int32_t before = s.repaints;
    EXPECT_EQ(rulerVertCommand(vert, c.command, c.a, c.b), 0);
    ASSERT_TRUE(rulerGetState(vert, &s));
    EXPECT_EQ(s.origin, c.origin) << c.command << " " << c.a;
    EXPECT_EQ(s.pageHeight, c.height) << c.command << " " << c.a;
    EXPECT_EQ(s.pageGap, c.gap) << c.command << " " << c.a;
    EXPECT_EQ(s.topPage, c.topPage) << c.command << " " << c.a;
    EXPECT_EQ(s.designPage, c.designPage) << c.command << " " << c.a;
    EXPECT_EQ(s.repaints != before, c.repaints) << c.command << " " << c.a;
  }
  // The horizontal ruler's zero point is not moved by command 14.
  RULERSTATE h{};
  ASSERT_TRUE(rulerGetState(f.ruler, &h));
  rulerHorzCommand(f.ruler, RULER_PAGE_ORIGIN, 999, 1);
  rulerHorzCommand(f.ruler, RULER_TOP_PAGE, 7, 0);
  RULERSTATE after{};
  ASSERT_TRUE(rulerGetState(f.ruler, &after));
  EXPECT_EQ(after.origin, h.origin);
  EXPECT_EQ(after.topPage, 0);
  EXPECT_EQ(rulerVertCommand(HWND(), RULER_PAGE_ORIGIN, 1, 1), 0);
}

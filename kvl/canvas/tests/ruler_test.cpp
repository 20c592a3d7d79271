// The horizontal ruler's markers under the mouse: which marker a press
// takes, how far it may go, how it snaps, and what the ruler asks of its
// view at the release (message 1142); the ruler's own copy of the stops
// as presses pick stops up and releases put them down.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "canvas/ruler.h"
#include "canvas/objtrack.h"
#include "doc/document.h"
#include "doc/fmttables.h"
#include "doc/view.h"
#include "gxwin/country.h"
#include "gxwin/gdi.h"
#include "gxwin/gxtest.h"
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

  explicit RulerFixture(int32_t countryFlags = 0) {
    // Inches unless a case asks for the metric country.
    gxSetCountryFlags(countryFlags);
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
    view.optionFlags = VIEWF_HRULER | VIEWF_VRULER;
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
    gxSetCountryFlags(-1);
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

// ---------------------------------------------------------------------------
// Scales and pictures. The expectations restate the rules of the unit:
// ticks per inch halve from 32 while a tick would come 5 pixels or closer
// to the next; per centimetre 10, 5, 2 or 1 by the spacing; the tick at
// index i of an inch is as high as the number of halvings that land on it.

namespace {

int32_t RoundDiv(int64_t a, int64_t b) {  // a / b rounded half away from zero (b > 0)
  return static_cast<int32_t>(a >= 0 ? (2 * a + b) / (2 * b) : -((-2 * a + b) / (2 * b)));
}
int32_t Pixels(int64_t units, int32_t zoom) { return RoundDiv(units * 96, zoom); }

struct Scale {
  int32_t subdivisions, labelStep;
  std::vector<int32_t> heights;  // one unit's ticks
};

Scale ModelScale(int32_t zoom, bool metric) {
  Scale s{};
  s.labelStep = 1;
  if (metric) {
    s.subdivisions = Pixels(47, zoom) > 5 ? 10 : Pixels(94, zoom) > 5 ? 5 : Pixels(236, zoom) > 8 ? 2 : 1;
    if (s.subdivisions == 1) s.labelStep = 2;
    s.heights.assign(s.subdivisions, 1);
    s.heights[0] = 8;
    if (s.subdivisions % 2 == 0) s.heights[s.subdivisions / 2] = 3;
    return s;
  }
  int32_t n = 32;
  while (n > 1 && Pixels(1200 / n, zoom) <= 5) n /= 2;
  s.subdivisions = n;
  int32_t levels = 0;
  for (int32_t d = n; d >= 1; d /= 2) ++levels;
  for (int32_t i = 0; i < n; ++i) {
    int32_t hits = 0;
    for (int32_t d = n; d >= 1; d /= 2) hits += i % d == 0 ? 1 : 0;
    s.heights.push_back(std::max(1, (1 << hits) >> std::max(0, levels - 4)));
  }
  return s;
}

// The design position of tick k: k units of 1200 (inch) or 60000/127
// (centimetre) split into n, rounded.
int64_t TickPosition(int64_t k, int32_t n, bool metric) {
  const int64_t num = metric ? 60000 : 1200, den = metric ? 127 : 1;
  return RoundDiv(k * num, den * n);
}

TEST(RulerScale, TicksPerUnitAndHeightsAtEveryZoomStep) {
  // The zoom steps of the view (400 %, 200 %, 100 %, 75 %, 50 %) and a
  // small one where only every second centimetre gets its number.
  const int32_t zooms[] = {300, 600, 1200, 1600, 2400, 9600};
  for (int32_t zoom : zooms)
    for (int32_t metric : {0, 1}) {
      RULERTICKS t{};
      rulerTickTable(zoom, 96, metric, &t);
      const Scale m = ModelScale(zoom, metric != 0);
      SCOPED_TRACE(testing::Message() << "zoom " << zoom << (metric ? " cm" : " in"));
      EXPECT_EQ(t.subdivisions, m.subdivisions);
      EXPECT_EQ(t.labelStep, m.labelStep);
      for (int32_t i = 0; i < m.subdivisions; ++i) EXPECT_EQ(t.heights[i], m.heights[i]) << i;
    }
  // The cases worked by hand: 16 an inch at 100 % with the half 8 high;
  // 8 an inch at 50 %; 2 a centimetre at 50 % with the half 3 high.
  struct Fixed {
    int32_t zoom, metric, n, step;
    std::vector<int32_t> heights;
  } fixed[] = {
      {1200, 0, 16, 1, {16, 1, 2, 1, 4, 1, 2, 1, 8, 1, 2, 1, 4, 1, 2, 1}},
      {2400, 0, 8, 1, {16, 2, 4, 2, 8, 2, 4, 2}},
      {300, 0, 32, 1, {16, 1, 1, 1, 2, 1, 1, 1, 4, 1, 1, 1, 2, 1, 1, 1, 8}},
      {9600, 0, 2, 1, {4, 2}},
      {2400, 1, 2, 1, {8, 3}},
      {1200, 1, 5, 1, {8, 1, 1, 1, 1}},
      {300, 1, 10, 1, {8, 1, 1, 1, 1, 3, 1, 1, 1, 1}},
      {9600, 1, 1, 2, {8}},
  };
  for (const Fixed& f : fixed) {
    RULERTICKS t{};
    rulerTickTable(f.zoom, 96, f.metric, &t);
    SCOPED_TRACE(testing::Message() << "fixed zoom " << f.zoom << (f.metric ? " cm" : " in"));
    EXPECT_EQ(t.subdivisions, f.n);
    EXPECT_EQ(t.labelStep, f.step);
    for (size_t i = 0; i < f.heights.size(); ++i) EXPECT_EQ(t.heights[i], f.heights[i]) << i;
  }
  // A screen of another resolution spaces the ticks by its own pixels.
  RULERTICKS t{};
  rulerTickTable(1200, 192, 0, &t);
  EXPECT_EQ(t.subdivisions, 32);
}

constexpr COLORREF kBlackPx = 0x000000, kLightPx = 0xC0C0C0, kDarkPx = 0x808080, kWhitePx = 0xFFFFFF;

// The rulers in a frame, with the test face for their numbers, painted
// into an image of the frame.
struct PaintedRuler : RulerFixture {
  HFONT font{};
  explicit PaintedRuler(int32_t country) : RulerFixture(country) {
    GXFONTSPEC spec{};
    spec.height = 10;
    const char16_t face[] = GX_TEST_FACE;
    std::copy(face, face + std::char_traits<char16_t>::length(face) + 1, spec.face);
    font = gxCreateFont(nullptr, &spec);
    rulerSetShellObjects(font, font, nullptr);
  }
  ~PaintedRuler() {
    rulerSetShellObjects(nullptr, nullptr, nullptr);
    gxDeleteFont(font);
  }
  HDC Paint() const {
    HDC dc = gxGetDIBDC(800, 400);
    gxSetWindowExt(dc, GX_SCREEN_DPI, GX_SCREEN_DPI, nullptr);
    ShowWindow(frame, SW_SHOW);
    gxTestPaintInto(frame, dc);
    return dc;
  }
};

bool Ink(HDC dc, int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
  for (int32_t y = y0; y <= y1; ++y)
    for (int32_t x = x0; x <= x1; ++x)
      if (gxGetPixel(dc, x, y) == kBlackPx) return true;
  return false;
}

// Every tick of the horizontal ruler where the unit puts it, as high as
// its index says; units carry their numbers instead (every second one
// at the smallest zoom, the others then half high), none between ticks.
TEST(RulerScale, HorizontalTicksArePaintedWhereTheUnitPutsThem) {
  struct Case {
    int32_t zoom, metric, objectMode, objectZero;
  } cases[] = {
      {2400, 0, 0, 0}, {1200, 0, 0, 0}, {300, 0, 0, 0}, {2400, 1, 0, 0}, {1200, 1, 0, 0},
      {300, 1, 0, 0},  {1200, 0, 1, 600}, {2400, 1, 1, -900}, {9600, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << (c.metric ? " cm" : " in") << " object "
                                    << c.objectMode);
    PaintedRuler f(c.metric ? GX_COUNTRY_METRIC : 0);
    rulerHorzCommand(f.ruler, RULER_ZOOM, c.zoom, 0);
    rulerHorzCommand(f.ruler, RULER_OBJECT_MODE, c.objectMode, 0);
    rulerHorzCommand(f.ruler, RULER_OBJECT_ZERO, c.objectZero, 0);
    rulerHorzCommand(f.ruler, RULER_TEXT_WIDTH, 60000, 0);  // the band runs past the window
    HDC dc = f.Paint();
    ASSERT_TRUE(dc);
    const Scale m = ModelScale(c.zoom, c.metric != 0);
    const int32_t origin = 100, zero = c.objectMode ? c.objectZero : 0;
    std::vector<int32_t> ticks, labelled;
    for (int64_t k = -64 * m.subdivisions; k < 4000; k += m.subdivisions * m.labelStep) {
      const int32_t x = origin + Pixels(zero + TickPosition(k, m.subdivisions, c.metric != 0), c.zoom);
      if (k != 0) labelled.push_back(x);
    }
    auto nearNumber = [&](int32_t x) {
      for (int32_t l : labelled)
        if (std::abs(x - l) <= 9) return true;
      return false;
    };
    int32_t checked = 0;
    for (int64_t k = -400; k < 4000; ++k) {
      const int32_t x = origin + Pixels(zero + TickPosition(k, m.subdivisions, c.metric != 0), c.zoom);
      if (x < 8 || x > 780) continue;
      // The indent markers stand at the zero point in a text tool.
      if (!c.objectMode && std::abs(x - origin) <= 6) continue;
      const int64_t sub = ((k % m.subdivisions) + m.subdivisions) % m.subdivisions;
      int32_t h = m.heights[sub];
      if (sub == 0 && k != 0) {
        const int64_t unit = k / m.subdivisions;
        if (unit % m.labelStep == 0) {
          EXPECT_TRUE(Ink(dc, x - 6, x + 8, 5, 19)) << "number at " << x;
          continue;
        }
        h /= 2;
      }
      ticks.push_back(x);
      const int32_t even = h + (h & 1);
      const int32_t from = h >= 9 ? 6 : (25 - even) / 2, to = h >= 9 ? 18 : from + even;
      for (int32_t y = from; y < to; ++y) EXPECT_EQ(gxGetPixel(dc, x, y), kBlackPx) << "tick " << k << " x " << x << " y " << y;
      // Not taller than its height.
      if (h < 9 && !nearNumber(x)) {
        EXPECT_NE(gxGetPixel(dc, x, from - 1), kBlackPx) << "tick " << k << " x " << x;
        EXPECT_NE(gxGetPixel(dc, x, to), kBlackPx) << "tick " << k << " x " << x;
      }
      ++checked;
    }
    EXPECT_GT(checked, 20);
    // Between two ticks far enough from a number the band is empty.
    for (size_t i = 0; i + 1 < ticks.size(); ++i) {
      const int32_t mid = (ticks[i] + ticks[i + 1]) / 2;
      if (ticks[i + 1] - ticks[i] < 2 || mid == ticks[i]) continue;
      if (std::abs(mid - origin) > 6 && !nearNumber(mid)) {
        EXPECT_FALSE(Ink(dc, mid, mid, 6, 17)) << "between " << ticks[i] << " and " << ticks[i + 1];
      }
    }
    // The band: white from the zero point in a text tool, grey before it
    // and everywhere in an object tool.
    EXPECT_EQ(gxGetPixel(dc, 50, 7) == kWhitePx, false);
    const int32_t free = ticks.empty() ? 0 : ticks.back() + 1;
    if (free && free < 780) {
      EXPECT_EQ(gxGetPixel(dc, free, 7), c.objectMode ? kLightPx : kWhitePx);
    }
    gxDeleteDC(dc);
  }
}

// Text tools: the tab stops, the default stops after the last one up to
// the right indent, and the indent markers, greyed where the selection's
// paragraphs differ. Object tools: the selection's edges inverted.
TEST(RulerScale, MarkersStopsAndSelectionEdges) {
  PaintedRuler f(0);
  TABSTOPSTR stops[] = {{0, 0, 2400}};
  TABLISTSTR list{1, 600, stops};
  rulerHorzSetTabs(f.ruler, &list);
  rulerHorzCommand(f.ruler, RULER_LEFT, 600, 0);
  rulerHorzCommand(f.ruler, RULER_FIRST, RULER_MIXED, 300);
  rulerHorzCommand(f.ruler, RULER_RIGHT, 1200, 0);
  HDC dc = f.Paint();
  ASSERT_TRUE(dc);
  const int32_t x600 = 100 + 48, x900 = 100 + 72, x6000 = 100 + 480;
  // The left indent's face is grey, the first line's (mixed) white, the
  // right indent's grey; each is outlined in black at its tip.
  EXPECT_EQ(gxGetPixel(dc, x600, 15), kLightPx);
  EXPECT_EQ(gxGetPixel(dc, x600, 12), kBlackPx);
  EXPECT_EQ(gxGetPixel(dc, x900, 4), kWhitePx);
  EXPECT_EQ(gxGetPixel(dc, x900, 3), kBlackPx);
  EXPECT_EQ(gxGetPixel(dc, x6000 - 1, 15), kLightPx);
  // The stop at 2400 (a plain mark without the shell's icons).
  EXPECT_EQ(gxGetPixel(dc, 100 + 192, 13), kBlackPx);
  // Default stops every 600 after it, up to the right indent at 6000.
  for (int32_t at = 3000; at < 6000; at += 600) EXPECT_EQ(gxGetPixel(dc, 100 + at * 96 / 1200, 20), kDarkPx) << at;
  EXPECT_NE(gxGetPixel(dc, 100 + 1800 * 96 / 1200, 20), kDarkPx);
  EXPECT_NE(gxGetPixel(dc, 100 + 6600 * 96 / 1200, 20), kDarkPx);
  gxDeleteDC(dc);

  // An object tool shows the selection's edges and no markers.
  rulerHorzCommand(f.ruler, RULER_OBJECT_MODE, 1, 0);
  rulerHorzCommand(f.ruler, RULER_MARKS, 250, 400);
  dc = f.Paint();
  ASSERT_TRUE(dc);
  for (int32_t y : {0, 10, 23}) {
    EXPECT_NE(gxGetPixel(dc, 250, y), gxGetPixel(dc, 251, y)) << y;
    EXPECT_NE(gxGetPixel(dc, 400, y), gxGetPixel(dc, 401, y)) << y;
  }
  EXPECT_EQ(gxGetPixel(dc, 251, 10), kLightPx);
  EXPECT_EQ(gxGetPixel(dc, 250, 10), 0x3F3F3Fu);  // light grey inverted
  EXPECT_NE(gxGetPixel(dc, x600, 15), kLightPx);   // no marker
  gxDeleteDC(dc);
}

// The vertical ruler ticks the design page only: from its top (where the
// origin and the pages above it put it) down to its height, none above the
// top offset, and nothing when the design page lies above the top page.
TEST(RulerScale, VerticalTicksFollowTheDesignPage) {
  struct Case {
    int32_t origin, height, topPage, designPage, objectZero;
    bool any;
  } cases[] = {
      {300, 13200, 0, 0, 0, true},
      {300, 2400, 0, 0, 0, true},      // a short page: no ticks below it
      {-1200, 13200, 0, 0, 300, true},  // scrolled: the top is cut off
      {-9000, 8400, 0, 1, 0, true},     // the second page
      {300, 13200, 1, 0, 0, false},     // the design page is above the top
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "origin " << c.origin << " page " << c.designPage);
    PaintedRuler f(0);
    HWND vert = rulerCreateVert(f.frame, f.target, &f.view);
    ASSERT_TRUE(vert);
    MoveWindow(vert, 0, 0, 23, 400, 0);
    rulerVertCommand(vert, RULER_TOP_OFFSET, 25, 0);
    rulerVertCommand(vert, RULER_PAGE_ORIGIN, c.origin, (600 << 16) | c.height);
    rulerVertCommand(vert, RULER_TOP_PAGE, c.topPage, 0);
    rulerVertCommand(vert, RULER_DESIGN_PAGE, c.designPage, 0);
    rulerVertCommand(vert, RULER_OBJECT_ZERO, c.objectZero, 0);
    MoveWindow(f.ruler, 23, 0, 777, 25, 0);
    HDC dc = f.Paint();
    ASSERT_TRUE(dc);
    const Scale m = ModelScale(1200, false);
    const int64_t pageTop = c.origin + int64_t{c.designPage - c.topPage} * (c.height + 600);
    int32_t seen = 0;
    for (int64_t k = -200; k < 400; ++k) {
      const int64_t at = pageTop + c.objectZero + TickPosition(k, m.subdivisions, false);
      const int32_t y = 26 + Pixels(at, 1200);
      if (y < 27 || y > 395) continue;
      const int64_t sub = ((k % m.subdivisions) + m.subdivisions) % m.subdivisions;
      const bool onPage = at >= pageTop && at - pageTop <= c.height;
      if (sub == 0 && k != 0) {
        if (onPage && c.any) {
          EXPECT_TRUE(Ink(dc, 5, 18, y - 8, y + 8)) << "number at " << y;
        }
        continue;
      }
      const int32_t h = m.heights[sub];
      const int32_t even = h + (h & 1);
      const int32_t from = h >= 9 ? 6 : (23 - even) / 2 + 1;
      if (onPage && c.any) {
        EXPECT_EQ(gxGetPixel(dc, from, y), kBlackPx) << "tick " << k << " y " << y;
        ++seen;
      } else if (!onPage && std::abs(y - (26 + Pixels(pageTop, 1200))) > 9 &&
                 std::abs(y - (26 + Pixels(pageTop + c.height, 1200))) > 9) {
        EXPECT_FALSE(Ink(dc, 6, 17, y, y)) << "off the page at " << y;
      }
    }
    if (c.any) EXPECT_GT(seen, 5);
    else EXPECT_FALSE(Ink(dc, 6, 17, 26, 399));
    // Nothing is ticked in the corner above the top offset.
    EXPECT_FALSE(Ink(dc, 6, 17, 2, 22));
    gxDeleteDC(dc);
  }
}

// Metric rulers snap the markers to 2 mm and take a press up to 94 units
// from a marker; inches snap to a sixteenth and reach 75 units.
TEST(RulerMarkers, MetricSnapsToTwoMillimetres) {
  struct Case {
    int32_t country;
    int32_t from, y, to;
    std::vector<Request> expected;
  } cases[] = {
      {GX_COUNTRY_METRIC, 600, 22, 1200, {{RULER_REQ_LEFT, 1228}}},   // 13 steps of 2 mm
      {GX_COUNTRY_METRIC, 690, 22, 2000, {{RULER_REQ_LEFT, 1984}}},   // 88 units off still takes it
      {0, 600, 22, 1200, {{RULER_REQ_LEFT, 1200}}},
      {0, 690, 22, 2000, {}},                                         // beyond 75: the tab area
  };
  for (const Case& c : cases) {
    RulerFixture f(c.country);
    rulerHorzCommand(f.ruler, RULER_LEFT, 600, 0);
    g_requests.clear();
    f.Drag(c.from, c.y, c.to, c.y);
    EXPECT_EQ(g_requests, c.expected) << c.country << " from " << c.from;
    EXPECT_EQ(f.State().focusLine, -1);
  }
  for (int32_t d : {0, 75, 94, 1200, -1300, 7243})
    EXPECT_EQ(rulerSnapPosition(d, 1), RoundDiv(int64_t{RoundDiv(int64_t{d} * 254, 24000)} * 24000, 254)) << d;
}

}  // namespace

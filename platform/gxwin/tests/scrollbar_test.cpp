// A window's own scroll bars: the room they take, how they are drawn (the
// paint of a window tree shows them), and the scroll codes a press on
// their arrows, page areas and thumb, a held button and the wheel give.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gxwin/gdi.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "gxwin/scrollbar.h"
#include "kvos/clock.h"

namespace {

std::vector<std::string> g_told;
bool g_stepPages = false;  // the window moves its vertical position a page on SB_PAGEDOWN

constexpr COLORREF kClient = 0x00FF00;

LRESULT BarredProc(HWND w, uint32_t msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_VSCROLL:
    case WM_HSCROLL: {
      const int32_t code = LOWORD(wp);
      std::string s = std::string(msg == WM_VSCROLL ? "v" : "h") + std::to_string(code);
      if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION) s += ":" + std::to_string(HIWORD(wp));
      g_told.push_back(s);
      if (g_stepPages && msg == WM_VSCROLL && code == SB_PAGEDOWN)
        gxSetScrollPos(w, SB_VERT, gxGetScrollPos(w, SB_VERT) + 50, 1);
      return 0;
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_USER:
      g_told.push_back("own " + std::to_string(msg));
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      HDC dc = BeginPaint(w, &ps);
      RECT all{-1000, -1000, 1000, 1000};
      if (HBRUSH b = gxCreateSolidBrush(kClient)) {
        gxFillRect(dc, &all, b);
        gxDeleteBrush(b);
      }
      EndPaint(w, &ps);
      return 0;
    }
    default:
      return DefWindowProc(w, msg, wp, lp);
  }
}

LRESULT RootProc(HWND w, uint32_t msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(w, &ps);
    RECT all{0, 0, 1000, 1000};
    if (HBRUSH b = gxCreateSolidBrush(0xFFFFFF)) {
      gxFillRect(dc, &all, b);
      gxDeleteBrush(b);
    }
    EndPaint(w, &ps);
    return 0;
  }
  return DefWindowProc(w, msg, wp, lp);
}

// The window under test lies at (10, 10) of a root window, 100 x 201: its
// vertical bar is 184 pixels long (two 17-pixel arrows and a 150-pixel
// track) above the horizontal bar.
constexpr int32_t kLeft = 10, kTop = 10, kWidth = 100, kHeight = 201;
constexpr int32_t kBarX = kWidth - 17;  // the vertical bar's first column
constexpr int32_t kTrackFrom = 17, kTrack = 150;

class ScrollBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kvos::UseVirtualClock(0);
    g_told.clear();
    g_stepPages = false;
    if (!gxClassExists(u"BarRoot")) {
      GXWNDCLASS root{0, RootProc, 0, nullptr, u"BarRoot"};
      GXWNDCLASS barred{0, BarredProc, 0, nullptr, u"BarredWindow"};
      ASSERT_TRUE(gxRegisterClass(&root));
      ASSERT_TRUE(gxRegisterClass(&barred));
    }
    RECT r{0, 0, 200, 240};
    root_ = gxCreateWindow(u"BarRoot", u"", WS_VISIBLE, &r, HWND(), 0, nullptr, nullptr);
    RECT c{kLeft, kTop, kLeft + kWidth, kTop + kHeight};
    window_ = gxCreateWindow(u"BarredWindow", u"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, &c, root_, 1,
                             nullptr, nullptr);
    ASSERT_TRUE(window_);
    // The vertical bar scrolls 0..100 with a page of 50: its thumb is a
    // third of the track; the horizontal one has no range.
    gxSetScrollRange(window_, SB_VERT, 0, 100, 50, 0);
    gxSetScrollPos(window_, SB_VERT, 50, 0);
  }
  void TearDown() override {
    if (gxGetCapture() == window_) gxReleaseCapture();
    DestroyWindow(root_);
  }

  // A point of the window (its top left corner 0,0) on the screen.
  LPARAM Screen(int32_t x, int32_t y) {
    POINT p{x, y};
    ClientToScreen(window_, &p);
    return MAKELPARAM(static_cast<uint16_t>(p.x), static_cast<uint16_t>(p.y));
  }
  LRESULT Hit(int32_t x, int32_t y) { return SendMessage(window_, WM_NCHITTEST, 0, Screen(x, y)); }
  // A press as the display gives it: the hit test, then the press there.
  void Press(int32_t x, int32_t y) {
    SendMessage(window_, WM_NCLBUTTONDOWN, static_cast<WPARAM>(Hit(x, y)), Screen(x, y));
  }
  void Move(int32_t x, int32_t y) { SendMessage(window_, WM_MOUSEMOVE, 0, MAKELPARAM(x, y)); }
  void Release(int32_t x, int32_t y) { SendMessage(window_, WM_LBUTTONUP, 0, MAKELPARAM(x, y)); }

  COLORREF Painted(int32_t x, int32_t y) {
    HDC dc = gxGetDIBDC(200, 240);
    gxSetWindowExt(dc, GX_SCREEN_DPI, GX_SCREEN_DPI, nullptr);
    gxTestPaintInto(root_, dc);
    const COLORREF c = gxGetPixel(dc, kLeft + x, kTop + y) & 0xFFFFFF;
    gxDeleteDC(dc);
    return c;
  }

  HWND root_, window_;
};

TEST_F(ScrollBarTest, TheBarsTakeTheirRoomFromTheClientArea) {
  RECT client{};
  ASSERT_TRUE(GetClientRect(window_, &client));
  EXPECT_EQ(client.right, kWidth - 17);
  EXPECT_EQ(client.bottom, kHeight - 17);
  RECT whole{};
  GetWindowRect(window_, &whole);
  EXPECT_EQ(whole.right - whole.left, kWidth);
  // A window without the styles keeps all of it.
  RECT r{0, 0, 50, 40};
  HWND plain = gxCreateWindow(u"BarredWindow", u"", WS_CHILD | WS_VISIBLE, &r, root_, 2, nullptr, nullptr);
  GetClientRect(plain, &client);
  EXPECT_EQ(client.right, 50);
  EXPECT_EQ(client.bottom, 40);
  // Too small for its bars: an empty client area, never a negative one.
  RECT tiny{0, 0, 10, 10};
  HWND small = gxCreateWindow(u"BarredWindow", u"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, &tiny, root_, 3,
                              nullptr, nullptr);
  GetClientRect(small, &client);
  EXPECT_EQ(client.right, 0);
  EXPECT_EQ(client.bottom, 0);
}

// A change asked to be redrawn has the window painted again, bars and all;
// a bar the window does not show asks for nothing.
TEST_F(ScrollBarTest, AChangeToRedrawHasTheWindowPaintedAgain) {
  RECT r{0, 0, 60, 60};
  HWND onlyHorizontal =
      gxCreateWindow(u"BarredWindow", u"", WS_CHILD | WS_VISIBLE | WS_HSCROLL, &r, root_, 5, nullptr, nullptr);
  const struct {
    const char* what;
    HWND window;
    int32_t bar;
    BOOL redraw;
    bool painted;
  } cases[] = {
      {"position, redrawn", window_, SB_VERT, 1, true},
      {"position, not redrawn", window_, SB_VERT, 0, false},
      {"a bar not shown", onlyHorizontal, SB_VERT, 1, false},
      {"the bar shown", onlyHorizontal, SB_HORZ, 1, true},
  };
  for (const auto& c : cases) {
    ValidateRect(c.window, nullptr);
    gxSetScrollPos(c.window, c.bar, 7, c.redraw);
    RECT update{};
    EXPECT_EQ(GetUpdateRect(c.window, &update, 0) != 0, c.painted) << c.what;
    ValidateRect(c.window, nullptr);
    gxSetScrollRange(c.window, c.bar, 0, 20, 5, c.redraw);
    EXPECT_EQ(GetUpdateRect(c.window, &update, 0) != 0, c.painted) << c.what << ", range";
  }
}

TEST_F(ScrollBarTest, HitTestNamesTheBarUnderThePoint) {
  const struct {
    int32_t x, y;
    LRESULT hit;
  } cases[] = {
      {5, 5, HTCLIENT},         {kBarX - 1, 183, HTCLIENT},  {kBarX, 0, HTVSCROLL},   {kWidth - 1, 183, HTVSCROLL},
      {0, kHeight - 17, HTHSCROLL}, {kBarX - 1, kHeight - 1, HTHSCROLL}, {kBarX + 3, kHeight - 3, HTNOWHERE},
      {kWidth, 5, HTNOWHERE},   {-1, 5, HTNOWHERE},
  };
  for (const auto& c : cases) EXPECT_EQ(Hit(c.x, c.y), c.hit) << c.x << "," << c.y;
}

TEST_F(ScrollBarTest, TheThumbCoversThePageAndMovesWithThePosition) {
  constexpr COLORREF kTrackColour = 0xC8C8C8, kFace = 0xF0F0F0, kInk = 0x000000, kGrey = 0x6D6D6D;
  // The thumb is page / (range + page) = 1/3 of the track (50 pixels) and
  // position 50 of 0..100 puts it half way along the other 100.
  const int32_t thumbFrom = kTrackFrom + 50, thumbTo = thumbFrom + 50;
  const int32_t x = kBarX + 8;
  const struct {
    const char* what;
    int32_t x, y;
    COLORREF colour;
  } cases[] = {
      {"client", 40, 90, kClient},
      {"up arrow's glyph", x, 8, kInk},
      {"up arrow's face", kBarX + 2, 2, kFace},
      {"down arrow's glyph", x, kTrackFrom + kTrack + 8, kInk},
      {"track before the thumb", x, thumbFrom - 1, kTrackColour},
      {"thumb", x, thumbFrom + 25, kFace},
      {"thumb's last row, framed", x, thumbTo - 1, 0xA0A0A0},
      {"track after the thumb", x, thumbTo, kTrackColour},
      // The horizontal bar has no range: grey arrows, no thumb.
      {"left arrow's glyph, grey", 8, kHeight - 9, kGrey},
      {"middle of the empty track", 41, kHeight - 9, kTrackColour},
      {"corner", kBarX + 8, kHeight - 9, kFace},
  };
  for (const auto& c : cases) EXPECT_EQ(Painted(c.x, c.y), c.colour) << c.what;
  // At the maximum the thumb ends where the track does.
  gxSetScrollPos(window_, SB_VERT, 100, 1);
  EXPECT_EQ(Painted(x, kTrackFrom + kTrack - 25), kFace);
  EXPECT_EQ(Painted(x, thumbFrom + 25), kTrackColour);
  // A range of its own gives the horizontal bar a thumb (no page: square).
  gxSetScrollRange(window_, SB_HORZ, 0, 10, 0, 1);
  EXPECT_EQ(Painted(17 + 8, kHeight - 9), kFace);
  EXPECT_EQ(Painted(8, kHeight - 9), kInk);
}

TEST_F(ScrollBarTest, APressOnAnArrowOrAPageAreaScrollsOnce) {
  const int32_t x = kBarX + 8;
  const struct {
    const char* what;
    int32_t x, y;
    std::vector<std::string> told;
  } cases[] = {
      {"up arrow", x, 5, {"v0", "v8"}},
      {"down arrow", x, kTrackFrom + kTrack + 5, {"v1", "v8"}},
      {"track before the thumb", x, kTrackFrom + 10, {"v2", "v8"}},
      {"track after the thumb", x, kTrackFrom + 140, {"v3", "v8"}},
      // No press of a bar: the button's release is the window's own.
      {"the horizontal bar, without a range", 5, kHeight - 5, {"own 514"}},
      {"the client area", 30, 30, {"own 514"}},
  };
  for (const auto& c : cases) {
    g_told.clear();
    Press(c.x, c.y);
    if (c.told.size() > 1) {
      EXPECT_EQ(gxGetCapture(), window_) << c.what;
    }
    Release(c.x, c.y);
    EXPECT_EQ(g_told, c.told) << c.what;
    EXPECT_NE(gxGetCapture(), window_) << c.what;
  }
  // The window's procedure has its messages again.
  g_told.clear();
  SendMessage(window_, WM_USER, 0, 0);
  EXPECT_EQ(g_told, std::vector<std::string>{"own 1024"});
}

TEST_F(ScrollBarTest, TheThumbDraggedTellsWhereItIsAndWhereItWasLetGo) {
  const int32_t x = kBarX + 8;
  const int32_t grab = kTrackFrom + 50 + 25;  // the thumb's middle
  Press(x, grab);
  EXPECT_EQ(gxGetCapture(), window_);
  // Each pixel of the 100 the thumb travels is one unit of the range; the
  // pointer keeps its place on the thumb, and the thumb stays in its track.
  Move(x, grab + 30);
  Move(x + 40, grab + 30);  // sideways: no new position
  Move(x, grab + 500);
  Move(x, grab - 40);
  Release(x, grab - 40);
  const std::vector<std::string> want = {"v5:80", "v5:100", "v5:10", "v4:10", "v8"};
  EXPECT_EQ(g_told, want);
  EXPECT_NE(gxGetCapture(), window_);
  // The drag did not set the position: the window does that as it is told.
  EXPECT_EQ(gxGetScrollPos(window_, SB_VERT), 50);
}

TEST_F(ScrollBarTest, AHeldArrowRepeatsOnTheTimerWhileThePointerStaysOnIt) {
  const int32_t x = kBarX + 8, y = kTrackFrom + kTrack + 5;
  Press(x, y);
  kvos::AdvanceClock(GX_SCROLL_REPEAT_DELAY - 1);
  EXPECT_EQ(g_told, std::vector<std::string>{"v1"});
  kvos::AdvanceClock(1);
  kvos::AdvanceClock(2 * GX_SCROLL_REPEAT_MS);
  EXPECT_EQ(g_told.size(), 4u);
  // Off the arrow it waits; back on it goes on.
  Move(x, 30);
  kvos::AdvanceClock(3 * GX_SCROLL_REPEAT_MS);
  EXPECT_EQ(g_told.size(), 4u);
  Move(x, y);
  kvos::AdvanceClock(GX_SCROLL_REPEAT_MS);
  EXPECT_EQ(g_told.size(), 5u);
  Release(x, y);
  EXPECT_EQ(g_told.back(), "v8");
  const size_t told = g_told.size();
  kvos::AdvanceClock(10 * GX_SCROLL_REPEAT_MS);
  EXPECT_EQ(g_told.size(), told) << "nothing after the button is let go";
}

TEST_F(ScrollBarTest, AHeldPageAreaStopsWhenTheThumbReachesThePointer) {
  // The window moves a page on each SB_PAGEDOWN: the thumb (at 67..117)
  // comes under the pointer at 160 after one step.
  g_stepPages = true;
  const int32_t x = kBarX + 8, y = 160;
  Press(x, y);
  kvos::AdvanceClock(GX_SCROLL_REPEAT_DELAY + 5 * GX_SCROLL_REPEAT_MS);
  Release(x, y);
  EXPECT_EQ(g_told, (std::vector<std::string>{"v3", "v8"}));
}

TEST_F(ScrollBarTest, TheWheelStepsLinesOnTheVerticalBar) {
  SendMessage(window_, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<uint16_t>(-120)), 0);
  EXPECT_EQ(g_told, (std::vector<std::string>{"v1", "v1", "v1", "v8"}));
  g_told.clear();
  SendMessage(window_, WM_MOUSEWHEEL, MAKEWPARAM(0, 60), 0);  // half a notch: nothing yet
  SendMessage(window_, WM_MOUSEWHEEL, MAKEWPARAM(0, 60), 0);
  EXPECT_EQ(g_told, (std::vector<std::string>{"v0", "v0", "v0", "v8"}));
  // Only a horizontal bar: the wheel steps it.
  RECT r{0, 0, 60, 60};
  HWND wide = gxCreateWindow(u"BarredWindow", u"", WS_CHILD | WS_VISIBLE | WS_HSCROLL, &r, root_, 4, nullptr,
                             nullptr);
  g_told.clear();
  SendMessage(wide, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<uint16_t>(-120)), 0);
  EXPECT_EQ(g_told, (std::vector<std::string>{"h1", "h1", "h1", "h8"}));
}

TEST_F(ScrollBarTest, ADisabledWindowsBarsTakeNoPress) {
  EnableWindow(window_, 0);
  Press(kBarX + 8, 5);
  Release(kBarX + 8, 5);
  // Only the window's own messages: no scroll code, no capture.
  for (const std::string& s : g_told) EXPECT_EQ(s.rfind("own", 0), 0u) << s;
  EXPECT_NE(gxGetCapture(), window_);
  EXPECT_EQ(Painted(kBarX + 8, 8), 0x6D6D6Du);
}

}  // namespace

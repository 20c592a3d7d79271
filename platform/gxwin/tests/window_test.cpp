// The window model: classes, slots, properties, messages, timers, idle and
// the pump; the library's own resources.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "gxwin/scrollbar.h"
#include "gxwin/winregion.h"
#include "kvos/clock.h"
#include "kvos/msgqueue.h"

namespace {

std::vector<std::string> g_log;

LRESULT LogProc(HWND w, uint32_t msg, WPARAM wp, LPARAM lp) {
  char16_t text[32];
  GetWindowText(w, text, 32);
  std::string name;
  for (char16_t* p = text; *p; ++p) name.push_back(static_cast<char>(*p));
  g_log.push_back(name + ":" + std::to_string(msg) + ":" + std::to_string(wp));
  if (msg == WM_CREATE && lp == -5) return -1;
  if (msg == WM_USER + 1) return static_cast<LRESULT>(wp + 1);
  return DefWindowProc(w, msg, wp, lp);
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log.clear();
    kvos::UseVirtualClock(0);
    GXWNDCLASS cls{0, LogProc, 3, nullptr, u"LogWin"};
    ASSERT_TRUE(gxRegisterClass(&cls));
    ASSERT_FALSE(gxRegisterClass(&cls));
  }
  void TearDown() override {
    gxUnregisterClass(u"logwin");
    kvos::UseRealClock();
  }
  HWND Make(const char16_t* name, HWND parent = HWND()) {
    return gxCreateWindow(u"LOGWIN", name, 0, nullptr, parent, 0, nullptr, nullptr);
  }
};

TEST_F(WindowTest, SlotsPropertiesAndDestroyOrder) {
  HWND a = Make(u"a");
  HWND b = Make(u"b", a);
  HWND c = Make(u"c", b);
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(gxCreateWindow(u"LogWin", u"x", 0, nullptr, HWND(), 0, nullptr, reinterpret_cast<void*>(-5)), nullptr);
  EXPECT_EQ(gxCreateWindow(u"NoClass", u"x", 0, nullptr, HWND(), 0, nullptr, nullptr), nullptr);

  int32_t n = 0;
  const HWND* kids = gxGetChildren(a, &n);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(kids[0], b);

  EXPECT_EQ(gxSetWindowData(b, 2, 0x1234), 0);
  EXPECT_EQ(gxGetWindowData(b, 2), 0x1234);
  EXPECT_EQ(gxGetWindowData(b, 3), 0);  // outside the class's slots
  EXPECT_EQ(gxSetWindowData(b, 3, 1), 0);
  int marker = 0;
  EXPECT_TRUE(SetProp(b, u"BCDKVWinData", reinterpret_cast<intptr_t>(&marker)));
  EXPECT_EQ(GetProp(b, u"bcdkvwindata"), reinterpret_cast<intptr_t>(&marker));
  EXPECT_EQ(RemoveProp(b, u"BCDKVWINDATA"), reinterpret_cast<intptr_t>(&marker));
  EXPECT_EQ(GetProp(b, u"BCDKVWinData"), 0);

  g_log.clear();
  EXPECT_TRUE(DestroyWindow(a));
  EXPECT_EQ(g_log, (std::vector<std::string>{"a:2:0", "b:2:0", "c:2:0"}));
  EXPECT_FALSE(IsWindow(b));
  EXPECT_FALSE(IsWindow(c));
  EXPECT_EQ(SendMessage(c, WM_USER + 1, 1, 0), 0);
}

// Classes are found by any spelling of their names, short or long: the
// name folded for the lookup is the whole name, whatever its length.
TEST(WindowClasses, AreFoundByAnySpellingOfNamesOfAnyLength) {
  for (size_t length : {1u, 7u, 63u, 64u, 65u, 200u}) {
    std::u16string name, upper, lower;
    for (size_t i = 0; i < length; ++i) {
      const char16_t c = static_cast<char16_t>(u'a' + i % 26);
      name.push_back(i % 2 ? c : static_cast<char16_t>(c - 32));
      upper.push_back(static_cast<char16_t>(c - 32));
      lower.push_back(c);
    }
    // A name that differs from it only in its last letter is another class.
    std::u16string other = lower;
    other.back() = other.back() == u'z' ? u'y' : static_cast<char16_t>(other.back() + 1);
    const std::string what = "length " + std::to_string(length);
    GXWNDCLASS cls{0, DefWindowProc, 0, nullptr, name.c_str()};
    ASSERT_TRUE(gxRegisterClass(&cls)) << what;
    GXWNDCLASS again{0, DefWindowProc, 0, nullptr, upper.c_str()};
    EXPECT_FALSE(gxRegisterClass(&again)) << what;
    EXPECT_TRUE(gxClassExists(upper.c_str())) << what;
    EXPECT_FALSE(gxClassExists(other.c_str())) << what;
    HWND w = gxCreateWindow(lower.c_str(), u"", 0, nullptr, HWND(), 0, nullptr, nullptr);
    ASSERT_TRUE(w) << what;
    char16_t got[256] = {};
    GetClassName(w, got, 256);
    EXPECT_EQ(std::u16string(got), name) << what;
    EXPECT_FALSE(gxCreateWindow(other.c_str(), u"", 0, nullptr, HWND(), 0, nullptr, nullptr)) << what;
    DestroyWindow(w);
    EXPECT_FALSE(gxUnregisterClass(other.c_str())) << what;
    EXPECT_TRUE(gxUnregisterClass(lower.c_str())) << what;
    EXPECT_FALSE(gxClassExists(name.c_str())) << what;
  }
}

TEST_F(WindowTest, ScrollBarsKeepTheirPositionInsideTheirRange) {
  HWND a = Make(u"a");
  ASSERT_TRUE(a);
  int32_t lo = -1, hi = -1, page = -1;
  EXPECT_FALSE(gxGetScrollRange(a, SB_VERT, &lo, &hi, &page)) << "no range given yet";
  EXPECT_EQ(lo, -1);
  ASSERT_TRUE(gxSetScrollRange(a, SB_HORZ, -50, 400, 120, 1));
  EXPECT_EQ(gxSetScrollPos(a, SB_HORZ, 500, 1), 0);
  EXPECT_EQ(gxGetScrollPos(a, SB_HORZ), 400);  // held at the maximum
  EXPECT_EQ(gxGetScrollPos(a, SB_VERT), 0);     // the bars are apart
  // A narrower range pulls the position in.
  ASSERT_TRUE(gxSetScrollRange(a, SB_HORZ, -50, 100, 120, 1));
  EXPECT_EQ(gxGetScrollPos(a, SB_HORZ), 100);
  ASSERT_TRUE(gxGetScrollRange(a, SB_HORZ, &lo, &hi, &page));
  EXPECT_EQ(lo, -50);
  EXPECT_EQ(hi, 100);
  EXPECT_EQ(page, 120);
  // No such bar, no such window.
  EXPECT_FALSE(gxSetScrollRange(a, 2, 0, 1, 1, 1));
  EXPECT_EQ(gxSetScrollPos(a, -1, 5, 1), 0);
  DestroyWindow(a);
  lo = 7;
  EXPECT_FALSE(gxGetScrollRange(a, SB_HORZ, &lo, nullptr, nullptr));
  EXPECT_EQ(lo, 7);
  EXPECT_EQ(gxGetScrollPos(a, SB_HORZ), 0);
}

TEST_F(WindowTest, BeepsAreCounted) {
  const int32_t before = gxBeepCount();
  EXPECT_TRUE(MessageBeep(MB_OK));
  EXPECT_EQ(gxBeepCount(), before + 1);
}

TEST_F(WindowTest, SendIsDirectPostWaitsForThePump) {
  HWND a = Make(u"a");
  g_log.clear();
  EXPECT_EQ(SendMessage(a, WM_USER + 1, 41, 0), 42);
  EXPECT_TRUE(PostMessage(a, WM_USER + 2, 1, 0));
  EXPECT_TRUE(PostMessage(a, WM_USER + 2, 2, 0));
  EXPECT_EQ(g_log.size(), 1u);
  // gxCheckMessage tells whether a dispatch has something to do, without
  // taking the message.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(gxCheckMessage(a), 1);
    EXPECT_EQ(gxDispatch(HWND(), 3, 0, HWND()), 1);
  }
  EXPECT_EQ(gxCheckMessage(a), 0);
  EXPECT_EQ(gxDispatch(HWND(), 3, 0, HWND()), 0);
  EXPECT_EQ(g_log, (std::vector<std::string>{"a:1025:41", "a:1026:1", "a:1026:2"}));
  // A waiting quit request is left for the main loop.
  PostQuitMessage(3);
  EXPECT_EQ(gxCheckMessage(a), 0);
  kvos::Msg m;
  EXPECT_EQ(kvos::GetMessage(&m, false), kvos::WaitResult::Quit);
  DestroyWindow(a);
}

// gxCheckKey answers for user input only, wherever it waits in the queue:
// a paint request or a timer ahead of a key must neither hide the key nor
// count as one.
TEST_F(WindowTest, CheckKeyCountsOnlyKeyboardAndMouseInput) {
  HWND a = Make(u"a");
  struct Case {
    uint32_t message;
    BOOL input;
  } cases[] = {
      {0x000F, 0},       // paint
      {WM_TIMER, 0},     //
      {WM_USER + 2, 0},  // a posted command
      {0x0100, 1},       // key down
      {0x0102, 1},       // character
      {0x0109, 1},       // last keyboard message
      {0x010A, 0},       // past the keyboard range
      {0x0200, 1},       // mouse move
      {0x0201, 1},       // left button down
      {0x020E, 1},       // horizontal wheel
      {0x020F, 0},
  };
  for (const Case& c : cases) {
    PostMessage(a, 0x000F, 0, 0);  // ahead of the message under test
    PostMessage(a, c.message, 0, 0);
    EXPECT_EQ(gxCheckKey(a), c.input) << std::hex << c.message;
    while (gxDispatch(HWND(), 3, 0, HWND())) {
    }
    EXPECT_EQ(gxCheckKey(a), 0);
  }
  DestroyWindow(a);
}

TEST_F(WindowTest, SendFromAnotherThreadRunsOnTheOwner) {
  HWND a = Make(u"a");
  std::atomic<LRESULT> r{0};
  std::thread t([&] { r = SendMessage(a, WM_USER + 1, 9, 0); });
  while (r == 0) gxDispatch(HWND(), 3, 0, HWND());
  t.join();
  EXPECT_EQ(r.load(), 10);
  DestroyWindow(a);
}

int g_idleCalls = 0;
void Idle() {
  if (++g_idleCalls == 3) gxClearIdleProc(Idle);
}

TEST_F(WindowTest, WaitingPumpRunsTimersIdleAndStalls) {
  HWND a = Make(u"a");
  SetTimer(a, 102, 600, nullptr);
  SetTimer(a, 100, 500, nullptr);
  g_idleCalls = 0;
  gxSetIdleProc(Idle, 0);
  gxSetIdleProc(Idle, 0);  // twice is harmless
  g_log.clear();
  EXPECT_EQ(gxDispatch(HWND(), 1, 0, HWND()), 1);  // idle first, then the 500 ms timer
  EXPECT_EQ(g_idleCalls, 3);
  EXPECT_EQ(kvos::TickCount(), 500u);
  EXPECT_EQ(gxDispatch(HWND(), 1, 0, HWND()), 1);
  EXPECT_EQ(kvos::TickCount(), 600u);
  EXPECT_EQ(g_log, (std::vector<std::string>{"a:275:100", "a:275:102"}));
  EXPECT_TRUE(KillTimer(a, 100));
  DestroyWindow(a);  // drops timer 102
  EXPECT_EQ(gxDispatch(HWND(), 1, 0, HWND()), 0);  // nothing left: stall
  PostQuitMessage(4);
  EXPECT_EQ(gxDispatch(HWND(), 1, 0, HWND()), 0);  // quit stays for the main loop
  EXPECT_EQ(gxDispatch(HWND(), 3, 0, HWND()), 0);
}

// A display timer (a blinking mark) ends no pump: a waiting pump (modal
// loops) and a peeking one both deliver its ticks to the window.
TEST_F(WindowTest, PumpsDeliverDisplayTimers) {
  kvos::ResetQueue();  // no quit left by an earlier case
  for (int32_t mode : {1, 3}) {
    SCOPED_TRACE(mode);
    HWND a = Make(u"a");
    ASSERT_EQ(gxSetDisplayTimer(a, 102, 600), 102u);
    g_log.clear();
    const uint32_t start = kvos::TickCount();
    for (int i = 0; i < 2; ++i) {
      if (mode == 3) kvos::SetVirtualTime(start + 600u * static_cast<uint32_t>(i + 1));
      EXPECT_EQ(gxDispatch(HWND(), mode, 0, HWND()), 1) << i;
    }
    EXPECT_EQ(kvos::TickCount(), start + 1200u);
    EXPECT_EQ(g_log, (std::vector<std::string>{"a:275:102", "a:275:102"}));
    DestroyWindow(a);
  }
}

TEST(Resources, OwnModuleLoadsByIdAndMissingIsEmpty) {
  HINSTANCE sys = gxSysRes();
  ASSERT_NE(sys, nullptr);
  EXPECT_EQ(gxFindModule("gxwin"), sys);
  char16_t buf[16] = {u'x'};
  EXPECT_EQ(gxLoadString(sys, 60000, buf, 16), 5);
  EXPECT_EQ(std::u16string(buf), u"Error");
  EXPECT_EQ(gxLoadString(sys, 60000, buf, 3), 2);
  EXPECT_EQ(std::u16string(buf), u"Er");
  EXPECT_EQ(gxLoadString(sys, 59999, buf, 16), 0);
  EXPECT_EQ(buf[0], 0);
  int32_t n = 0;
  const char16_t* const* names = gxLoadStringArray(sys, 60001, &n);
  ASSERT_EQ(n, 8);
  EXPECT_EQ(std::u16string(names[7]), u"No");
  EXPECT_EQ(gxLoadStringArray(sys, 60000, &n), nullptr);  // each kind has its own ids
  EXPECT_EQ(n, 0);
}

}  // namespace

namespace {

// Takes every new text but "locked" to the default procedure, and notes
// the texts it heard of.
std::vector<std::u16string> g_texts;
LRESULT TitleProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SETTEXT) {
    const std::u16string text = reinterpret_cast<const char16_t*>(lParam);
    g_texts.push_back(text);
    if (text == u"locked") return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

}  // namespace

// A new window text goes through the window's procedure: the default
// procedure keeps it; a procedure that keeps it from the default refuses it.
TEST_F(WindowTest, NewTextsReachTheWindowProcedure) {
  GXWNDCLASS cls{0, TitleProc, 0, nullptr, u"TitleWin"};
  ASSERT_TRUE(gxRegisterClass(&cls));
  HWND w = gxCreateWindow(u"TitleWin", u"first", 0, nullptr, HWND(), 0, nullptr, nullptr);
  ASSERT_TRUE(w);
  g_texts.clear();
  const struct {
    const char16_t* text;
    BOOL result;
    const char16_t* kept;
  } cases[] = {
      {u"Summer (Design)", 1, u"Summer (Design)"},
      {u"locked", 0, u"Summer (Design)"},
      {nullptr, 1, u""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SetWindowText(w, c.text), c.result);
    char16_t out[64] = {};
    GetWindowText(w, out, 64);
    EXPECT_EQ(std::u16string(out), c.kept);
  }
  EXPECT_EQ(g_texts, (std::vector<std::u16string>{u"Summer (Design)", u"locked", u""}));
  // A window of the default procedure alone keeps every text; a window that
  // is gone takes none.
  HWND plain = Make(u"plain");
  EXPECT_EQ(SendMessage(plain, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"sent")), 1);
  char16_t out[16] = {};
  GetWindowText(plain, out, 16);
  EXPECT_EQ(std::u16string(out), u"sent");
  DestroyWindow(w);
  EXPECT_EQ(SetWindowText(w, u"late"), 0);
  DestroyWindow(plain);
  gxUnregisterClass(u"TitleWin");
}

// A window keeps the clipping region it is given (a new one replaces and
// frees the old one) and gives a copy; none, an unknown window or no
// target region answers GX_RGN_ERROR.
TEST(WindowRegion, KeptUntilReplacedOrTheWindowGoes) {
  GXWNDCLASS cls{0, DefWindowProc, 0, nullptr, u"RegionTestWindow"};
  if (!gxClassExists(cls.className)) gxRegisterClass(&cls);
  const RECT r{0, 0, 200, 100};
  HWND w = gxCreateWindow(cls.className, u"", 0, &r, HWND(), 0, nullptr, nullptr);
  ASSERT_TRUE(w);
  HRGN copy = gxCreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(gxGetWindowRgn(w, copy), GX_RGN_ERROR);
  HRGN first = gxCreateRectRgn(0, 0, 200, 100);
  HRGN hole = gxCreateRectRgn(0, 0, 50, 100);
  gxCombineRgn(first, first, hole, GX_RGN_DIFF);
  gxDeleteRgn(hole);
  ASSERT_TRUE(gxSetWindowRgn(w, first, 0));
  EXPECT_EQ(gxGetWindowRgn(w, copy), GX_SIMPLEREGION);
  EXPECT_FALSE(gxPtInRegion(copy, 10, 10));
  EXPECT_TRUE(gxPtInRegion(copy, 60, 10));
  EXPECT_EQ(gxGetWindowRgn(w, nullptr), GX_RGN_ERROR);
  // The same region again stays; another replaces it.
  ASSERT_TRUE(gxSetWindowRgn(w, first, 0));
  ASSERT_TRUE(gxSetWindowRgn(w, gxCreateRectRgn(0, 0, 20, 20), 1));
  EXPECT_EQ(gxGetWindowRgn(w, copy), GX_SIMPLEREGION);
  EXPECT_TRUE(gxPtInRegion(copy, 10, 10));
  EXPECT_FALSE(gxPtInRegion(copy, 60, 10));
  ASSERT_TRUE(gxSetWindowRgn(w, nullptr, 0));
  EXPECT_EQ(gxGetWindowRgn(w, copy), GX_RGN_ERROR);
  ASSERT_TRUE(gxSetWindowRgn(w, gxCreateRectRgn(0, 0, 5, 5), 0));
  DestroyWindow(w);
  EXPECT_EQ(gxGetWindowRgn(w, copy), GX_RGN_ERROR);
  HRGN stray = gxCreateRectRgn(0, 0, 5, 5);
  EXPECT_FALSE(gxSetWindowRgn(w, stray, 0));
  gxDeleteRgn(stray);
  gxDeleteRgn(copy);
}

// A client point on the screen: each window's place in its parent added up
// to the top, following a window that moves; nothing for a gone window.
TEST_F(WindowTest, ClientPointsReachTheScreenThroughEveryParent) {
  HWND top = Make(u"top");
  HWND middle = Make(u"middle", top);
  HWND inner = Make(u"inner", middle);
  ASSERT_TRUE(top && middle && inner);
  MoveWindow(top, 1000, 2000, 400, 300, 0);
  MoveWindow(middle, 100, 200, 200, 100, 0);
  MoveWindow(inner, 10, 20, 50, 50, 0);
  struct Case {
    HWND window;
    POINT client, screen;
  } cases[] = {
      {top, {0, 0}, {1000, 2000}},
      {middle, {5, -5}, {1105, 2195}},
      {inner, {1, 2}, {1111, 2222}},
  };
  for (const Case& c : cases) {
    POINT p = c.client;
    EXPECT_TRUE(ClientToScreen(c.window, &p));
    EXPECT_EQ(p.x, c.screen.x);
    EXPECT_EQ(p.y, c.screen.y);
  }
  MoveWindow(middle, 0, 0, 200, 100, 0);
  POINT moved{1, 2};
  ASSERT_TRUE(ClientToScreen(inner, &moved));
  EXPECT_EQ(moved.x, 1011);
  EXPECT_EQ(moved.y, 2022);
  EXPECT_FALSE(ClientToScreen(inner, nullptr));
  DestroyWindow(top);
  POINT gone{7, 8};
  EXPECT_FALSE(ClientToScreen(inner, &gone));
  EXPECT_EQ(gone.x, 7);
  EXPECT_EQ(gone.y, 8);
}

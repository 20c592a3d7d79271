// The core's side of the driver seam, with a recording driver standing for
// a display: which top-levels it hears of, the damage an invalidation, a
// move, a show and a scroll make, the paint of damage into a backing image
// (it must equal a paint of the whole tree) and the window under a point.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../driver.h"
#include "gxwin/display.h"
#include "gxwin/gdi.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "gxwin/winregion.h"

namespace {

std::string Rect(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

struct Recorder : gxw::Driver {
  std::vector<std::string> log;
  std::vector<std::pair<uint32_t, RECT>> damage;
  bool HasDisplay() const override { return true; }
  void TopLevelCreated(HWND w) override { log.push_back("created " + std::to_string(gxGetWindowId(w))); }
  void TopLevelDestroyed(HWND w) override { log.push_back("destroyed " + std::to_string(gxGetWindowId(w))); }
  void TopLevelShown(HWND w, int32_t command) override {
    log.push_back("shown " + std::to_string(gxGetWindowId(w)) + " " + std::to_string(command));
  }
  void TopLevelPlaced(HWND w, const RECT& r) override {
    log.push_back("placed " + std::to_string(gxGetWindowId(w)) + " " + Rect(r));
  }
  void TopLevelTitle(HWND w, std::u16string_view title) override {
    log.push_back("title " + std::to_string(gxGetWindowId(w)) + " " + std::string(title.begin(), title.end()));
  }
  void Damaged(HWND top, const RECT& part) override { damage.emplace_back(top.id, part); }
  HDC Backing(HWND) override { return backing; }
  void Present(HWND top, const RECT& part) override {
    log.push_back("present " + std::to_string(gxGetWindowId(top)) + " " + Rect(part));
  }
  HDC backing = nullptr;
  void MovePixels(HWND top, const RECT& part, int32_t dx, int32_t dy) override {
    log.push_back("move " + std::to_string(gxGetWindowId(top)) + " " + Rect(part) + " by " + std::to_string(dx) +
                  "," + std::to_string(dy));
  }
  std::vector<std::string> Damage() {
    std::vector<std::string> out;
    for (const auto& [top, r] : damage) out.push_back(std::to_string(gxGetWindowId(HWND(top))) + " " + Rect(r));
    damage.clear();
    return out;
  }
};

// Fills its paint area with the colour of its slot 0 (kHollow: paints
// nothing); answers WM_NCHITTEST with its slot 1 (0: the default).
constexpr COLORREF kHollow = 0xFFFFFFFFu;
LRESULT Filler(HWND w, uint32_t msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(w, &ps);
    const auto colour = static_cast<COLORREF>(gxGetWindowData(w, 0));
    if (HBRUSH b = colour == kHollow ? nullptr : gxCreateSolidBrush(colour)) {
      RECT all{-2000, -2000, 2000, 2000};
      gxFillRect(dc, &all, b);
      gxDeleteBrush(b);
    }
    EndPaint(w, &ps);
    return 0;
  }
  if (msg == WM_NCHITTEST && gxGetWindowData(w, 1)) return gxGetWindowData(w, 1);
  return DefWindowProc(w, msg, wp, lp);
}

HWND Make(HWND parent, int32_t id, const RECT& r, COLORREF colour, uint32_t style = WS_VISIBLE) {
  constexpr const char16_t* kClass = u"DriverSeamTestWindow";
  if (!gxClassExists(kClass)) {
    GXWNDCLASS cls{0, Filler, 2, nullptr, kClass};
    gxRegisterClass(&cls);
  }
  HWND w = gxCreateWindow(kClass, u"", (parent ? WS_CHILD : 0) | style, &r, parent, id, nullptr, nullptr);
  gxSetWindowData(w, 0, static_cast<intptr_t>(colour));
  return w;
}

HDC Image(int32_t w, int32_t h) {
  HDC dc = gxGetDIBDC(w, h);
  gxSetWindowExt(dc, GX_SCREEN_DPI, GX_SCREEN_DPI, nullptr);
  return dc;
}

class DriverSeam : public ::testing::Test {
 protected:
  void SetUp() override { gxw::UseDriverForTests(&driver_); }
  void TearDown() override { gxw::UseDriverForTests(nullptr); }
  // Paints what the driver was told is damaged into the backing image, as
  // the desktop's loop does when the queue is empty.
  void PaintDamage(HWND top, HDC backing) {
    std::vector<RECT> parts;
    for (const auto& [t, r] : driver_.damage)
      if (t == top.id) parts.push_back(r);
    driver_.damage.clear();
    gxw::PaintTopLevel(top, backing, parts.data(), static_cast<int32_t>(parts.size()));
  }
  Recorder driver_;
};

TEST_F(DriverSeam, OnlyWindowsWithoutAParentAreNativeTopLevels) {
  HWND top = Make(HWND(), 1, RECT{10, 20, 110, 70}, 0);
  HWND child = Make(top, 2, RECT{0, 0, 10, 10}, 0);
  MoveWindow(child, 1, 1, 10, 10, 1);
  ShowWindow(child, SW_HIDE);
  SetWindowText(child, u"child");
  MoveWindow(top, 30, 40, 200, 100, 1);
  MoveWindow(top, 30, 40, 200, 100, 1);  // no change: not told again
  SetWindowText(top, u"Frame");
  ShowWindow(top, SW_SHOWMAXIMIZED);
  DestroyWindow(top);
  const std::vector<std::string> want = {"created 1",  "shown 1 5",         "placed 1 30,40,230,140",
                                         "title 1 Frame", "shown 1 3",      "destroyed 1"};
  EXPECT_EQ(driver_.log, want);
}

TEST_F(DriverSeam, InvalidatingMovingAndShowingDamageTheTopLevelWhereTheWindowLies) {
  HWND top = Make(HWND(), 1, RECT{0, 0, 200, 100}, 0);
  HWND panel = Make(top, 2, RECT{20, 10, 120, 90}, 0);
  HWND button = Make(panel, 3, RECT{5, 6, 25, 16}, 0);
  driver_.damage.clear();
  const struct {
    const char* what;
    std::function<void()> act;
    std::vector<std::string> damage;
  } cases[] = {
      {"a part of a grandchild", [&] { const RECT r{1, 2, 3, 4}; InvalidateRect(button, &r, 0); }, {"1 26,18,28,20"}},
      {"clipped to the window", [&] { const RECT r{-50, -50, 10, 10}; InvalidateRect(button, &r, 0); },
       {"1 25,16,35,26"}},
      {"a move: where it was and where it is",
       [&] { MoveWindow(button, 50, 60, 20, 10, 1); },
       {"1 25,16,45,26", "1 70,70,90,80"}},
      {"hidden: what it covered", [&] { ShowWindow(button, SW_HIDE); }, {"1 70,70,90,80"}},
      {"hidden windows damage nothing", [&] { InvalidateRect(button, nullptr, 0); }, {}},
      {"shown again", [&] { ShowWindow(button, SW_SHOW); }, {"1 70,70,90,80"}},
  };
  for (const auto& c : cases) {
    c.act();
    EXPECT_EQ(driver_.Damage(), c.damage) << c.what;
  }
  DestroyWindow(top);
}

// The damage of one window paints again everything over it as well: a
// lower sibling painted alone would cover the one above it.
TEST_F(DriverSeam, PaintedDamageEqualsAPaintOfTheWholeTree) {
  HWND top = Make(HWND(), 1, RECT{0, 0, 120, 80}, 0x00FF00);
  HWND lower = Make(top, 2, RECT{10, 10, 70, 60}, 0xFF0000);
  HWND upper = Make(top, 3, RECT{40, 30, 100, 70}, 0x0000FF);
  Make(upper, 4, RECT{5, 5, 15, 15}, 0x00FFFF);
  HDC backing = Image(120, 80);
  InvalidateRect(top, nullptr, 1);
  PaintDamage(top, backing);
  gxSetWindowData(lower, 0, 0x808080);
  InvalidateRect(lower, nullptr, 1);
  PaintDamage(top, backing);
  HDC whole = Image(120, 80);
  gxTestPaintInto(top, whole);
  int32_t differ = 0;
  for (int32_t y = 0; y < 80; ++y)
    for (int32_t x = 0; x < 120; ++x) differ += gxGetPixel(backing, x, y) != gxGetPixel(whole, x, y);
  EXPECT_EQ(differ, 0);
  EXPECT_EQ(gxGetPixel(backing, 45, 35) & 0xFFFFFF, 0x00FFFFu);  // the grandchild over the lower sibling
  EXPECT_EQ(gxGetPixel(backing, 20, 20) & 0xFFFFFF, 0x808080u);
  gxDeleteDC(backing);
  gxDeleteDC(whole);
  DestroyWindow(top);
}

// Damage in two far-apart places paints those two, not the box around
// them; WS_CLIPSIBLINGS keeps the siblings above a window out of its
// paint, while a parent paints under its children whatever its
// WS_CLIPCHILDREN (a child may let it show through).
TEST_F(DriverSeam, TheUpdateAreaIsARegionAndSiblingsAboveClipIt) {
  HWND top = Make(HWND(), 1, RECT{0, 0, 200, 100}, 0x00FF00);
  HWND pane = Make(top, 2, RECT{0, 0, 200, 50}, 0x0000FF);
  HDC backing = Image(200, 100);
  InvalidateRect(top, nullptr, 1);
  PaintDamage(top, backing);
  gxSetWindowData(pane, 0, 0xFF0000);
  const RECT left{0, 0, 10, 10}, right{190, 40, 200, 50};
  InvalidateRect(pane, &left, 1);
  InvalidateRect(pane, &right, 1);
  HRGN area = gxCreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(gxGetUpdateRgn(pane, area, 0), GX_COMPLEXREGION);
  EXPECT_TRUE(gxPtInRegion(area, 5, 5));
  EXPECT_FALSE(gxPtInRegion(area, 100, 25));
  gxDeleteRgn(area);
  PaintDamage(top, backing);
  EXPECT_EQ(gxGetPixel(backing, 5, 5) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(gxGetPixel(backing, 195, 45) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(gxGetPixel(backing, 100, 25) & 0xFFFFFF, 0x0000FFu);  // between them: not painted again
  DestroyWindow(top);

  // A parent under a child that paints nothing, and a window under a
  // sibling that paints nothing: with WS_CLIPSIBLINGS the parent's green
  // shows under the sibling, without it the window's own colour.
  const struct {
    const char* what;
    uint32_t parentStyle, lowerStyle;
    COLORREF underChild, underSibling;
  } cases[] = {
      {"no styles", 0, 0, 0x00FF00, 0xFF0000},
      {"clip children: still painted under them", WS_CLIPCHILDREN, 0, 0x00FF00, 0xFF0000},
      {"clip siblings", 0, WS_CLIPSIBLINGS, 0x00FF00, 0x00FF00},
  };
  for (const auto& c : cases) {
    HWND parent = Make(HWND(), 1, RECT{0, 0, 200, 100}, 0x00FF00, WS_VISIBLE | c.parentStyle);
    Make(parent, 2, RECT{10, 10, 30, 30}, kHollow);
    HWND lower = Make(parent, 3, RECT{100, 10, 180, 90}, 0xFF0000, WS_VISIBLE | c.lowerStyle);
    Make(parent, 4, RECT{150, 50, 190, 95}, kHollow);  // above the lower one
    (void)lower;
    InvalidateRect(parent, nullptr, 1);
    PaintDamage(parent, backing);
    EXPECT_EQ(gxGetPixel(backing, 20, 20) & 0xFFFFFF, c.underChild) << c.what;
    EXPECT_EQ(gxGetPixel(backing, 160, 60) & 0xFFFFFF, c.underSibling) << c.what;
    EXPECT_EQ(gxGetPixel(backing, 120, 20) & 0xFFFFFF, 0xFF0000u) << c.what;  // the lower one, not covered
    EXPECT_EQ(gxGetPixel(backing, 60, 60) & 0xFFFFFF, 0x00FF00u) << c.what;
    DestroyWindow(parent);
  }
  gxDeleteDC(backing);
}

// A window that clips its siblings keeps them out of its children's paint
// too (a document window behind another one does not paint over it
// through its children), whatever the children's own styles.
TEST_F(DriverSeam, AWindowsSiblingsAboveClipItsChildren) {
  HDC backing = Image(200, 100);
  for (const uint32_t lowerStyle : {uint32_t{0}, uint32_t{WS_CLIPSIBLINGS}}) {
    HWND parent = Make(HWND(), 1, RECT{0, 0, 200, 100}, 0x00FF00);
    HWND lower = Make(parent, 3, RECT{100, 10, 180, 90}, kHollow, WS_VISIBLE | lowerStyle);
    HWND inner = Make(lower, 5, RECT{0, 0, 80, 80}, 0xFF0000);
    Make(parent, 4, RECT{150, 50, 190, 95}, kHollow);  // above the lower one
    InvalidateRect(parent, nullptr, 1);
    PaintDamage(parent, backing);
    // The inner window repainted alone, as when its page changes.
    gxSetWindowData(inner, 0, 0x0000FF);
    InvalidateRect(inner, nullptr, 1);
    PaintDamage(parent, backing);
    const bool clipped = lowerStyle != 0;
    EXPECT_EQ(gxGetPixel(backing, 120, 20) & 0xFFFFFF, 0x0000FFu) << clipped;  // not covered
    EXPECT_EQ(gxGetPixel(backing, 160, 60) & 0xFFFFFF, clipped ? 0x00FF00u : 0x0000FFu) << clipped;
    DestroyWindow(parent);
  }
  gxDeleteDC(backing);
}

TEST_F(DriverSeam, ScrollingMovesPixelsAndPaintsWhatTheyLeft) {
  HWND top = Make(HWND(), 1, RECT{0, 0, 200, 100}, 0);
  HWND pane = Make(top, 2, RECT{10, 20, 110, 80}, 0);
  Make(pane, 3, RECT{40, 10, 60, 20}, 0);
  driver_.damage.clear();
  driver_.log.clear();
  ScrollWindow(pane, 0, -15, nullptr, nullptr);
  const std::vector<std::string> moved = {"move 1 10,20,110,80 by 0,-15"};
  EXPECT_EQ(driver_.log, moved);
  // The strip the pixels left, then the child where it stays and where
  // its pixels went.
  const std::vector<std::string> want = {"1 10,65,110,80", "1 50,30,70,40", "1 50,20,70,25"};
  EXPECT_EQ(driver_.Damage(), want);
  driver_.log.clear();
  ScrollWindow(pane, 500, 0, nullptr, nullptr);  // farther than the pane: all of it
  EXPECT_EQ(driver_.Damage(), std::vector<std::string>{"1 10,20,110,80"});
  DestroyWindow(top);
}

// A window context draws into the backing surface where the window lies,
// nothing beyond it, and what it drew is shown when it is handed back; one
// that drew nothing shows nothing anew (windows that take a context for
// every message they handle would otherwise put their whole area on the
// screen each time).
TEST_F(DriverSeam, AWindowContextDrawsIntoTheBackingSurface) {
  HWND top = Make(HWND(), 1, RECT{0, 0, 100, 60}, 0);
  HWND child = Make(top, 2, RECT{10, 20, 50, 40}, 0);
  driver_.backing = Image(100, 60);
  driver_.log.clear();
  HDC idle = gxGetDC(child);
  ASSERT_NE(idle, nullptr);
  RECT box{};
  gxGetClipBox(idle, &box);
  EXPECT_EQ(gxReleaseDC(child, idle), 1);
  EXPECT_TRUE(driver_.log.empty()) << "a context that drew nothing presented " << driver_.log.front();
  HDC dc = gxGetDC(child);
  ASSERT_NE(dc, nullptr);
  gxSetWindowExt(dc, GX_SCREEN_DPI, GX_SCREEN_DPI, nullptr);
  HBRUSH blue = gxCreateSolidBrush(0xFF0000);
  const RECT all{-20, -20, 200, 200};
  gxFillRect(dc, &all, blue);
  gxDeleteBrush(blue);
  EXPECT_TRUE(driver_.log.empty());
  EXPECT_EQ(gxReleaseDC(child, dc), 1);
  EXPECT_EQ(driver_.log, std::vector<std::string>{"present 1 10,20,50,40"});
  const struct {
    int32_t x, y;
    COLORREF colour;
  } probes[] = {{10, 20, 0xFF0000}, {49, 39, 0xFF0000}, {9, 20, 0xFFFFFF}, {50, 39, 0xFFFFFF}, {10, 40, 0xFFFFFF}};
  for (const auto& p : probes) EXPECT_EQ(gxGetPixel(driver_.backing, p.x, p.y) & 0xFFFFFF, p.colour) << p.x << "," << p.y;
  gxDeleteDC(driver_.backing);
  driver_.backing = nullptr;
  DestroyWindow(top);
}

TEST_F(DriverSeam, ThePointerFindsTheTopmostWindowThatDoesNotLetItThrough) {
  HWND top = Make(HWND(), 1, RECT{0, 0, 200, 100}, 0);
  HWND view = Make(top, 2, RECT{10, 10, 190, 90}, 0);
  HWND folder = Make(top, 3, RECT{0, 0, 200, 100}, 0);  // made later: over the view
  HWND hidden = Make(top, 4, RECT{0, 0, 200, 100}, 0, 0);
  HWND inner = Make(view, 5, RECT{20, 20, 40, 40}, 0);
  POINT local{};
  EXPECT_EQ(gxw::WindowAt(top, POINT{35, 35}, &local), folder);
  gxSetWindowData(folder, 1, GX_HTTRANSPARENT);
  EXPECT_EQ(gxw::WindowAt(top, POINT{35, 35}, &local), inner);
  EXPECT_EQ(local.x, 5);
  EXPECT_EQ(local.y, 5);
  EXPECT_EQ(gxw::WindowAt(top, POINT{5, 5}, &local), top);  // only the see-through folder there
  EXPECT_EQ(gxw::WindowAt(top, POINT{15, 12}, &local), view);
  (void)hidden;
  DestroyWindow(top);
}

// The desktop's events can come in faster than the program takes their
// messages (a paste waiting on another program, a slow paint): a shortcut's
// Control key must be read as it was when its key came, not as the later
// events left it. Each input message is read with the state posted before it.
std::vector<std::string> g_keysSeen;
LRESULT KeyReader(HWND w, uint32_t msg, WPARAM wp, LPARAM lp) {
  if (msg == gxw::kMsgInputState) g_keysSeen.push_back("state message");
  if (msg == WM_CHAR || msg == WM_LBUTTONDOWN) {
    std::string seen = msg == WM_CHAR ? "key" : "click";
    if (gxGetKeyState(GX_VK_SHIFT) & 0x8000) seen += " shift";
    if (gxGetKeyState(GX_VK_CONTROL) & 0x8000) seen += " control";
    if (gxGetKeyState(GX_VK_MENU) & 0x8000) seen += " alt";
    g_keysSeen.push_back(seen);
    return 0;
  }
  return DefWindowProc(w, msg, wp, lp);
}

TEST_F(DriverSeam, InputMessagesAreReadWithTheModifiersOfTheirOwnEvent) {
  GXWNDCLASS cls{0, KeyReader, 0, nullptr, u"DriverSeamKeyReader"};
  if (!gxClassExists(cls.className)) gxRegisterClass(&cls);
  const RECT r{0, 0, 50, 50};
  HWND w = gxCreateWindow(cls.className, u"", WS_VISIBLE, &r, HWND(), 0, nullptr, nullptr);
  ASSERT_TRUE(w);
  g_keysSeen.clear();
  const struct {
    WPARAM keys;
    uint32_t message;
  } events[] = {{gxw::kInputControl, WM_CHAR},
                {0, WM_CHAR},
                {gxw::kInputShift | gxw::kInputAlt, WM_LBUTTONDOWN},
                {gxw::kInputControl | gxw::kInputShift, WM_CHAR}};
  for (const auto& e : events) {
    PostMessage(w, gxw::kMsgInputState, e.keys, 0);
    PostMessage(w, e.message, 'C', 0);
  }
  // The state as the events after them left it.
  gxSetKeyState(GX_VK_CONTROL, 0);
  gxSetKeyState(GX_VK_SHIFT, 0);
  gxSetKeyState(GX_VK_MENU, 0);
  while (gxDispatch(HWND(), 3, 0, HWND())) {
  }
  EXPECT_EQ(g_keysSeen, (std::vector<std::string>{"key control", "key", "click shift alt", "key shift control"}));
  gxSetKeyState(GX_VK_CONTROL, 0);
  gxSetKeyState(GX_VK_SHIFT, 0);
  DestroyWindow(w);
}

}  // namespace

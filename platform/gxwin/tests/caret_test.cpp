// The caret as the paint shows it: an inverted bar of its size at its place
// in its owner, blinking on the library's timer (the virtual clock here),
// and not shown while its owner lacks the focus.
#include <gtest/gtest.h>

#include "../driver.h"
#include "gxwin/caret.h"
#include "gxwin/gdi.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "kvos/clock.h"

namespace {

// Each window fills itself with the colour in its slot 0.
LRESULT FillProc(HWND w, uint32_t msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(w, &ps);
    RECT all{0, 0, 1000, 1000};
    if (HBRUSH b = gxCreateSolidBrush(static_cast<COLORREF>(gxGetWindowData(w, 0)))) {
      gxFillRect(dc, &all, b);
      gxDeleteBrush(b);
    }
    EndPaint(w, &ps);
    return 0;
  }
  return DefWindowProc(w, msg, wp, lp);
}

constexpr COLORREF kPaper = 0xFFFFFF, kInverted = 0x000000;

class CaretTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kvos::UseVirtualClock(0);
    gxSetCaretBlinkTime(GX_CARET_BLINK_MS);
    if (!gxClassExists(u"CaretFill")) {
      GXWNDCLASS cls{0, FillProc, 1, nullptr, u"CaretFill"};
      ASSERT_TRUE(gxRegisterClass(&cls));
    }
    RECT r{0, 0, 120, 80};
    root_ = gxCreateWindow(u"CaretFill", u"", WS_VISIBLE, &r, HWND(), 0, nullptr, nullptr);
    gxSetWindowData(root_, 0, 0x808080);
    RECT e{20, 10, 100, 60};
    edit_ = gxCreateWindow(u"CaretFill", u"", WS_CHILD | WS_VISIBLE, &e, root_, 1, nullptr, nullptr);
    gxSetWindowData(edit_, 0, kPaper);
    SetFocus(edit_);
  }
  void TearDown() override {
    gxDestroyCaret();
    DestroyWindow(root_);
  }
  // The pixel at a point of the edit window as a paint of the tree shows it.
  COLORREF At(int32_t x, int32_t y) {
    HDC dc = gxGetDIBDC(120, 80);
    gxSetWindowExt(dc, GX_SCREEN_DPI, GX_SCREEN_DPI, nullptr);
    gxTestPaintInto(root_, dc);
    const COLORREF c = gxGetPixel(dc, 20 + x, 10 + y) & 0xFFFFFF;
    gxDeleteDC(dc);
    return c;
  }
  HWND root_, edit_;
};

TEST_F(CaretTest, AShownCaretIsAnInvertedBarOfItsSizeAtItsPlace) {
  ASSERT_TRUE(gxCreateCaret(edit_, 2, 12));
  gxSetCaretPos(30, 20);
  EXPECT_EQ(At(30, 20), kPaper) << "hidden until shown";
  ASSERT_TRUE(gxShowCaret(edit_));
  const struct {
    int32_t x, y;
    COLORREF colour;
  } cases[] = {
      {30, 20, kInverted}, {31, 31, kInverted},                      // its corners
      {29, 20, kPaper},    {32, 20, kPaper},    {30, 19, kPaper}, {30, 32, kPaper},  // just outside
  };
  for (const auto& c : cases) EXPECT_EQ(At(c.x, c.y), c.colour) << c.x << "," << c.y;
  // Moved, it is drawn at its new place only.
  gxSetCaretPos(5, 5);
  EXPECT_EQ(At(5, 5), kInverted);
  EXPECT_EQ(At(30, 20), kPaper);
  // A caret of no width is one pixel wide.
  gxCreateCaret(edit_, 0, 10);
  gxSetCaretPos(40, 10);
  gxShowCaret(edit_);
  EXPECT_EQ(At(40, 10), kInverted);
  EXPECT_EQ(At(41, 10), kPaper);
  // Only inside its owner: a caret reaching past the edge is cut there.
  gxCreateCaret(edit_, 4, 10);
  gxSetCaretPos(78, 45);
  gxShowCaret(edit_);
  EXPECT_EQ(At(79, 45), kInverted);
  EXPECT_EQ(At(80, 45), 0x808080u) << "the root beside the edit window";
  // Hidden and destroyed, it is gone.
  gxHideCaretEx(edit_);
  EXPECT_EQ(At(79, 45), kPaper);
  gxShowCaret(edit_);
  gxDestroyCaret();
  EXPECT_EQ(At(79, 45), kPaper);
}

// A paint of another part of its owner (the damage of a display) leaves
// the caret as it is shown: it is inverted only where that paint covered.
TEST_F(CaretTest, APaintElsewhereInItsOwnerLeavesItShown) {
  ASSERT_TRUE(gxCreateCaret(edit_, 2, 12));
  gxSetCaretPos(30, 20);
  ASSERT_TRUE(gxShowCaret(edit_));
  HDC dc = gxGetDIBDC(120, 80);
  gxSetWindowExt(dc, GX_SCREEN_DPI, GX_SCREEN_DPI, nullptr);
  const RECT whole{0, 0, 120, 80}, beside{25, 15, 35, 25}, overCaret{40, 25, 60, 35};
  gxw::PaintTopLevel(root_, dc, &whole, 1);
  EXPECT_EQ(gxGetPixel(dc, 50, 30) & 0xFFFFFF, kInverted);
  gxw::PaintTopLevel(root_, dc, &beside, 1);
  EXPECT_EQ(gxGetPixel(dc, 50, 30) & 0xFFFFFF, kInverted) << "a paint of another part";
  gxw::PaintTopLevel(root_, dc, &overCaret, 1);
  EXPECT_EQ(gxGetPixel(dc, 50, 30) & 0xFFFFFF, kInverted) << "a paint over it";
  gxDeleteDC(dc);
}

TEST_F(CaretTest, ItBlinksAtTheBlinkTime) {
  gxCreateCaret(edit_, 2, 12);
  gxSetCaretPos(30, 20);
  gxShowCaret(edit_);
  const uint32_t blink = gxCaretBlinkTime();
  EXPECT_EQ(At(30, 25), kInverted);
  kvos::AdvanceClock(blink - 1);
  EXPECT_EQ(At(30, 25), kInverted);
  kvos::AdvanceClock(1);
  EXPECT_EQ(At(30, 25), kPaper);
  kvos::AdvanceClock(blink);
  EXPECT_EQ(At(30, 25), kInverted);
  // A move brings it on at once and starts the blink afresh.
  kvos::AdvanceClock(blink);
  EXPECT_EQ(At(30, 25), kPaper);
  gxSetCaretPos(10, 20);
  EXPECT_EQ(At(10, 25), kInverted);
  kvos::AdvanceClock(blink - 1);
  EXPECT_EQ(At(10, 25), kInverted);
  // Another blink time, as the desktop gives it; 0 keeps the caret on.
  gxSetCaretBlinkTime(200);
  kvos::AdvanceClock(200);
  EXPECT_EQ(At(10, 25), kPaper);
  gxSetCaretBlinkTime(0);
  kvos::AdvanceClock(5 * blink);
  EXPECT_EQ(At(10, 25), kInverted);
}

TEST_F(CaretTest, ItIsNotShownWhileItsOwnerLacksTheFocus) {
  gxCreateCaret(edit_, 2, 12);
  gxSetCaretPos(30, 20);
  gxShowCaret(edit_);
  SetFocus(root_);
  EXPECT_EQ(At(30, 25), kPaper);
  EXPECT_TRUE(gxTestCaret().shown) << "still shown as far as its owner knows";
  SetFocus(edit_);
  EXPECT_EQ(At(30, 25), kInverted);
  // Another window's show or hide leaves it alone.
  EXPECT_FALSE(gxHideCaretEx(root_));
  EXPECT_EQ(At(30, 25), kInverted);
}

}  // namespace

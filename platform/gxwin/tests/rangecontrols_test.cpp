// The controls of dialogs that show a number in a range: the spin button
// with its buddy (steps by the mouse with repeat, the keys, the ends, the
// parent's refusal), the slider's channel and thumb, and the progress
// bar's part done, each as drawn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gxwin/controlpaint.h"
#include "gxwin/gdi.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "gxwin/keys.h"
#include "gxwin/progress.h"
#include "gxwin/scrollbar.h"
#include "gxwin/spin.h"
#include "gxwin/trackbar.h"
#include "gxwin/windialog.h"
#include "kvos/clock.h"
#include "dialogprobe.h"

namespace {

constexpr uint32_t kDialogId = 47300;
constexpr uint32_t kChild = WS_CHILD | WS_VISIBLE;
enum : int32_t { kCopies = 10, kCopiesSpin = 11, kWrapSpin = 12, kSlider = 20, kTall = 21, kBar = 30 };

// Order matters here: a spin button with UDS_AUTOBUDDY takes the control before it as its buddy,
// so the copies spin must directly follow its edit field. The wrapping spin has no such style, and
// its position is read by message instead.
const GXDLGCONTROL kControls[] = {
    {kCopies, u"Edit", u"", kChild | WS_TABSTOP, 8, 8, 50, 14},
    {kCopiesSpin, u"msctls_updown32", u"", kChild | UDS_AUTOBUDDY | UDS_ALIGNRIGHT | UDS_SETBUDDYINT, 0, 0, 10, 14},
    {kWrapSpin, u"msctls_updown32", u"", kChild | UDS_WRAP | UDS_HORZ, 70, 8, 20, 14},
    {kSlider, u"msctls_trackbar32", u"", kChild | WS_TABSTOP, 8, 30, 120, 20},
    {kTall, u"msctls_trackbar32", u"", kChild | 0x0002, 140, 8, 20, 80},
    {kBar, u"msctls_progress32", u"", kChild, 8, 60, 100, 10},
};
const GXDLGTEMPLATE kTemplates[] = {
    {kDialogId, u"Numbers", 180, 100, kControls, static_cast<int32_t>(std::size(kControls))},
};

// What the dialog procedure was told, in order of arrival. It is shared by all the tests, so the
// fixture empties it before each dialog is made.
std::vector<std::string> g_heard;
bool g_refuse = false;

// Records scrolls as direction, code and position: "v4:2" is a vertical scroll with code 4 (thumb
// position) at 2, and "v8:0" the end of scrolling. A spin button's question before a step is
// recorded as the position it still has and the direction, as in "ask 1+".
LRESULT Procedure(HWND, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_VSCROLL || message == WM_HSCROLL) {
    g_heard.push_back(std::string(message == WM_VSCROLL ? "v" : "h") + std::to_string(LOWORD(wParam)) + ":" +
                      std::to_string(static_cast<int16_t>(HIWORD(wParam))));
    return 1;
  }
  if (message == WM_NOTIFY) {
    const auto* n = reinterpret_cast<const NMUPDOWN*>(lParam);
    if (n->hdr.code != UDN_DELTAPOS) return 0;
    g_heard.push_back("ask " + std::to_string(n->iPos) + (n->iDelta > 0 ? "+" : "-"));
    // A nonzero answer to UDN_DELTAPOS forbids the step.
    return g_refuse ? 1 : 0;
  }
  return 0;
}

LPARAM At(int32_t x, int32_t y) { return MAKELPARAM(x, y); }

class RangeControls : public ::testing::Test {
 protected:
  // The virtual clock is in place before the dialog exists, so that the spin button's repeat runs
  // only when a test advances the time. The templates must also be registered before the dialog
  // can be created from them.
  void SetUp() override {
    kvos::UseVirtualClock(1000);
    gxTestSetUIFace(GX_TEST_FACE);
    gxRegisterDialogTemplates(gxSysRes(), kTemplates, static_cast<int32_t>(std::size(kTemplates)));
    g_heard.clear();
    g_refuse = false;
    dialog_ = gxCreateDialogParam(gxSysRes(), kDialogId, HWND(), Procedure, 0, WS_VISIBLE);
    ASSERT_TRUE(dialog_);
  }
  // The dialog goes first, while the clock and the typeface it was made with are still set. A test
  // may have destroyed it already, or setup may have failed to make it.
  void TearDown() override {
    if (IsWindow(dialog_)) DestroyWindow(dialog_);
    gxTestSetUIFace(nullptr);
    kvos::UseRealClock();
  }
  HWND Item(int32_t id) const { return dialogprobe::ChildWithId(dialog_, id); }
  HDC Paint(HWND w) { return dialogprobe::PaintOf(w); }
  static int32_t Count(HDC dc, const RECT& area, COLORREF colour) { return dialogprobe::PixelsOf(dc, area, colour); }
  // Takes the record and leaves it empty, so each call returns only what came since the last one;
  // a call whose result is ignored just discards it.
  std::vector<std::string> Heard() {
    std::vector<std::string> h;
    h.swap(g_heard);
    return h;
  }
  std::u16string Text(HWND w) {
    char16_t t[64] = {};
    GetWindowText(w, t, 64);
    return t;
  }
  HWND dialog_;
};

TEST_F(RangeControls, ASpinButtonSitsAgainstItsBuddyAndStepsItsNumber) {
  HWND edit = Item(kCopies), spin = Item(kCopiesSpin);
  EXPECT_EQ(SendMessage(spin, UDM_GETBUDDY, 0, 0), static_cast<LRESULT>(edit.id));
  RECT e{}, s{};
  GetWindowRect(edit, &e);
  GetWindowRect(spin, &s);
  // 50 units (75 pixels) shared: the spin button takes 16 of them.
  EXPECT_EQ(s.left, e.right);
  // The edit was laid out from 8 to 58 units across. The pair together still fills exactly that
  // width, so the spin button's room comes out of the edit and not from beside it.
  EXPECT_EQ(s.right - e.left, gxDialogUnitsX(58) - gxDialogUnitsX(8));
  EXPECT_EQ(s.top, e.top);
  EXPECT_EQ(s.bottom, e.bottom);
  SendMessage(spin, UDM_SETRANGE32, 1, 5);
  SendMessage(spin, UDM_SETPOS32, 0, 1);
  EXPECT_EQ(Text(edit), u"1");
  // Points near the top and bottom edges of the button, well inside the upper and the lower arrow.
  const LPARAM up = At(4, 2), down = At(4, (s.bottom - s.top) - 2);
  // A click on the upper arrow steps once, asks first, tells after.
  SendMessage(spin, WM_LBUTTONDOWN, 1, up);
  SendMessage(spin, WM_LBUTTONUP, 0, up);
  EXPECT_EQ(Text(edit), u"2");
  EXPECT_EQ(Heard(), (std::vector<std::string>{"ask 1+", "v4:2", "v8:0"}));
  // Held, it steps again after the delay and then at the repeat rate,
  // stopping at the upper end.
  SendMessage(spin, WM_LBUTTONDOWN, 1, up);
  // The press itself steps from 2 to 3, without waiting for the delay. The first repeat comes
  // exactly when the delay is over, not a millisecond sooner, and gives 4.
  EXPECT_EQ(Text(edit), u"3");
  kvos::AdvanceClock(GX_SPIN_REPEAT_DELAY - 1);
  EXPECT_EQ(Text(edit), u"3");
  kvos::AdvanceClock(1);
  EXPECT_EQ(Text(edit), u"4");
  // Five more repeats would lead from 4 to 9; the range ends at 5 and does not wrap, so the number
  // stays there.
  kvos::AdvanceClock(GX_SPIN_REPEAT_MS * 5);
  EXPECT_EQ(Text(edit), u"5");
  EXPECT_EQ(SendMessage(spin, UDM_GETPOS32, 0, 0), 5);
  SendMessage(spin, WM_LBUTTONUP, 0, up);
  kvos::AdvanceClock(GX_SPIN_REPEAT_DELAY * 2);
  EXPECT_EQ(Text(edit), u"5");
  Heard();
  // The number typed into the buddy is where a step starts.
  SetWindowText(edit, u"2");
  SendMessage(spin, WM_LBUTTONDOWN, 1, down);
  SendMessage(spin, WM_LBUTTONUP, 0, down);
  EXPECT_EQ(Text(edit), u"1");
  EXPECT_EQ(Heard(), (std::vector<std::string>{"ask 2-", "v4:1", "v8:0"}));
  // At the lower end a step does nothing; a refused step neither.
  SendMessage(spin, WM_KEYDOWN, GX_VK_DOWN, 0);
  EXPECT_EQ(Text(edit), u"1");
  g_refuse = true;
  SendMessage(spin, WM_KEYDOWN, GX_VK_UP, 0);
  EXPECT_EQ(Text(edit), u"1");
  g_refuse = false;
  SendMessage(spin, WM_KEYDOWN, GX_VK_UP, 0);
  EXPECT_EQ(Text(edit), u"2");
  // Disabled, it takes no press.
  EnableWindow(spin, 0);
  SendMessage(spin, WM_LBUTTONDOWN, 1, up);
  SendMessage(spin, WM_LBUTTONUP, 0, up);
  EXPECT_EQ(Text(edit), u"2");
}

TEST_F(RangeControls, AWrappingSpinGoesRoundAndAReversedRangeStepsTowardsItsUpperEnd) {
  HWND spin = Item(kWrapSpin);
  RECT r{};
  GetClientRect(spin, &r);
  // On a horizontal spin button the right arrow steps up and the left one down.
  const LPARAM right = At(r.right - 3, r.bottom / 2), left = At(2, r.bottom / 2);
  SendMessage(spin, UDM_SETRANGE32, 0, 2);
  SendMessage(spin, UDM_SETPOS32, 0, 2);
  SendMessage(spin, WM_LBUTTONDOWN, 1, right);
  SendMessage(spin, WM_LBUTTONUP, 0, right);
  EXPECT_EQ(SendMessage(spin, UDM_GETPOS32, 0, 0), 0);
  SendMessage(spin, WM_LBUTTONDOWN, 1, left);
  SendMessage(spin, WM_LBUTTONUP, 0, left);
  EXPECT_EQ(SendMessage(spin, UDM_GETPOS32, 0, 0), 2);
  // The question carries the position before wrapping and the scroll the one after: up from 2 asks
  // "2+" and arrives at 0, then down from 0 asks "0-" and arrives at 2.
  EXPECT_EQ(Heard(), (std::vector<std::string>{"ask 2+", "h4:0", "h8:0", "ask 0-", "h4:2", "h8:0"}));
  // The older packing: upper end in the low word. 10 down to 0: up steps
  // towards 0.
  SendMessage(spin, UDM_SETRANGE, 0, MAKELPARAM(0, 10));
  SendMessage(spin, UDM_SETPOS, 0, 5);
  SendMessage(spin, WM_LBUTTONDOWN, 1, right);
  SendMessage(spin, WM_LBUTTONUP, 0, right);
  EXPECT_EQ(SendMessage(spin, UDM_GETPOS, 0, 0), 4);
  EXPECT_EQ(SendMessage(spin, UDM_GETRANGE, 0, 0), static_cast<LRESULT>(MAKELPARAM(0, 10)));
  // Drawn: two button faces with an arrow head each; the one held is
  // darker.
  const COLORREF ink = gxGetSysColor(GX_COLOR_WINDOWTEXT), face = gxGetSysColor(GX_COLOR_BTNFACE);
  const RECT leftHalf{0, 0, r.right / 2, r.bottom}, rightHalf{r.right / 2, 0, r.right, r.bottom};
  HDC idle = Paint(spin);
  // The arrow head is three lines of 1, 3 and 5 pixels, nine in all on each half.
  EXPECT_EQ(Count(idle, leftHalf, ink), 1 + 3 + 5);
  EXPECT_EQ(Count(idle, rightHalf, ink), 1 + 3 + 5);
  SendMessage(spin, WM_LBUTTONDOWN, 1, right);
  // Painted while the button is still down; the held half must not contain a single pixel of the
  // ordinary face colour.
  HDC held = Paint(spin);
  EXPECT_GT(Count(held, leftHalf, face), 0);
  EXPECT_EQ(Count(held, rightHalf, face), 0);
  SendMessage(spin, WM_LBUTTONUP, 0, right);
  gxDeleteDC(idle);
  gxDeleteDC(held);
}

TEST_F(RangeControls, TheSliderDrawsItsThumbWhereItsPositionLies) {
  const COLORREF face = gxGetSysColor(GX_COLOR_BTNFACE);
  struct Case {
    int32_t id, pos;
  };
  for (const Case c : {Case{kSlider, 0}, Case{kSlider, 50}, Case{kSlider, 100}, Case{kTall, 25}}) {
    HWND slider = Item(c.id);
    SendMessage(slider, GX_TBM_SETPOS, 1, c.pos);
    RECT r{};
    GetClientRect(slider, &r);
    const bool vertical = c.id == kTall;
    const int32_t length = vertical ? r.bottom : r.right, across = vertical ? r.right : r.bottom;
    // The thumb's centre travels between the two insets over a range of 0 to 100, which the test
    // relies on without setting it. At 50 it lies halfway along the control, and at 0 and 100
    // exactly one inset from either end.
    const int32_t centre = GX_TRACKBAR_INSET + c.pos * (length - 2 * GX_TRACKBAR_INSET) / 100;
    HDC dc = Paint(slider);
    // Reads a pixel by its distance along the slider and across it, so that the same checks serve
    // the upright slider with the axes exchanged.
    auto at = [&](int32_t along, int32_t side) {
      return gxGetPixel(dc, vertical ? side : along, vertical ? along : side) & 0xFFFFFF;
    };
    // The thumb's face in the middle; its raised edge white on the near
    // side; the groove white beyond it, the face past the groove's end.
    EXPECT_EQ(at(centre, across / 2), face) << c.id << " " << c.pos;
    EXPECT_EQ(at(centre - GX_TRACKBAR_THUMB / 2, across / 2), 0xFFFFFFu) << c.id << " " << c.pos;
    // Looks on the side where there is groove left: after the thumb for 0 and 25, before it for 50
    // and 100. At 0 or 100 the other side would already be near or past the groove's end.
    const int32_t beyond = c.pos < 50 ? centre + GX_TRACKBAR_THUMB : centre - GX_TRACKBAR_THUMB;
    EXPECT_EQ(at(beyond, across / 2), 0xFFFFFFu) << c.id << " " << c.pos;
    EXPECT_EQ(at(GX_TRACKBAR_INSET / 2, across / 2), face) << c.id << " " << c.pos;
    gxDeleteDC(dc);
  }
  // Dragged, the thumb shows held: darker than the face.
  HWND slider = Item(kSlider);
  SendMessage(slider, GX_TBM_SETPOS, 1, 0);
  RECT r{};
  GetClientRect(slider, &r);
  // At position 0 the thumb's centre is one inset from the left, so this press lands on the thumb
  // itself. The painting has to come before the release to show it held.
  SendMessage(slider, WM_LBUTTONDOWN, 1, At(GX_TRACKBAR_INSET, r.bottom / 2));
  HDC dc = Paint(slider);
  EXPECT_NE(gxGetPixel(dc, GX_TRACKBAR_INSET, r.bottom / 2) & 0xFFFFFF, face);
  SendMessage(slider, WM_LBUTTONUP, 0, At(GX_TRACKBAR_INSET, r.bottom / 2));
  gxDeleteDC(dc);
}

// The filled length is the position's share of the range, taken of the width inside the insets:
// with a range of 0 to 200, 50 fills a quarter and 150 three quarters. A position of 900 is past
// the end and fills no more than 200 does.
TEST_F(RangeControls, TheProgressBarFillsThePartDone) {
  HWND bar = Item(kBar);
  RECT r{};
  GetClientRect(bar, &r);
  const int32_t inner = r.right - 2 * GX_PROGRESS_INSET, row = r.bottom / 2;
  const COLORREF high = gxGetSysColor(GX_COLOR_HIGHLIGHT);
  SendMessage(bar, GX_PBM_SETRANGE32, 0, 200);
  struct Case {
    int32_t pos, filled;
  };
  for (const Case c : {Case{0, 0}, Case{50, inner / 4}, Case{150, inner * 3 / 4}, Case{200, inner}, Case{900, inner}}) {
    SendMessage(bar, GX_PBM_SETPOS, static_cast<WPARAM>(c.pos), 0);
    HDC dc = Paint(bar);
    // The area is a single row of pixels, so the count of highlighted pixels is the length of the
    // filled part.
    EXPECT_EQ(Count(dc, RECT{0, row, r.right, row + 1}, high), c.filled) << c.pos;
    // The count alone would not tell where the part lies; this pixel shows that it begins right at
    // the left inset.
    if (c.filled) {
      EXPECT_EQ(gxGetPixel(dc, GX_PROGRESS_INSET, row) & 0xFFFFFF, high) << c.pos;
    }
    gxDeleteDC(dc);
  }
  EnableWindow(bar, 0);
  HDC off = Paint(bar);
  // The bar is still full from the last case, so the whole inner width must now appear in the grey
  // of disabled text.
  EXPECT_EQ(Count(off, RECT{0, row, r.right, row + 1}, gxGetSysColor(GX_COLOR_GRAYTEXT)), inner);
  gxDeleteDC(off);
}

}  // namespace

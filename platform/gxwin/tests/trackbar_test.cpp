// The slider under both class names: range and position messages, and the
// moves made by keys and the mouse with what the parent is told.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gxwin/trackbar.h"

namespace {

// Shared by the tests in this file, so each one clears it just before the part whose notifications
// it checks.
std::vector<std::string> g_told;

// Records a scroll message as direction letter, code and position. A wp with 5 in the low word and
// 62 in the high word, sent as WM_HSCROLL, becomes "h5:62".
LRESULT Parent(HWND w, uint32_t msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_HSCROLL || msg == WM_VSCROLL)
    g_told.push_back(std::string(msg == WM_VSCROLL ? "v" : "h") + std::to_string(wp & 0xFFFF) + ":" +
                     std::to_string((wp >> 16) & 0xFFFF));
  return DefWindowProc(w, msg, wp, lp);
}

HWND MakeParent() {
  GXWNDCLASS cls{0, Parent, 0, nullptr, u"TrackbarTestParent"};
  if (!gxClassExists(cls.className)) gxRegisterClass(&cls);
  const RECT r{0, 0, 300, 300};
  return gxCreateWindow(cls.className, u"", 0, &r, HWND(), 0, nullptr, nullptr);
}

// Each coordinate is cut to 16 bits, so a negative one such as -40 arrives intact only if the
// receiver reads the half as signed.
LPARAM At(int32_t x, int32_t y) { return MAKELPARAM(x, y); }

TEST(Trackbar, RangeAndPositionMessages) {
  ASSERT_TRUE(gxRegisterTrackbarClasses());
  // Registering a second time must succeed too, since each test calls this without knowing which
  // ran first.
  ASSERT_TRUE(gxRegisterTrackbarClasses());
  HWND parent = MakeParent();
  const RECT r{0, 0, 116, 28};
  HWND s = gxCreateWindow(u"msctls_trackbar32", u"", WS_CHILD, &r, parent, 5, nullptr, nullptr);
  ASSERT_TRUE(s);
  EXPECT_EQ(SendMessage(s, GX_TBM_GETRANGEMIN, 0, 0), 0);
  EXPECT_EQ(SendMessage(s, GX_TBM_GETRANGEMAX, 0, 0), 100);
  EXPECT_EQ(SendMessage(s, GX_TBM_GETPAGESIZE, 0, 0), 20);
  EXPECT_EQ(SendMessage(s, GX_TBM_GETLINESIZE, 0, 0), 1);
  struct Step {
    uint32_t message;
    WPARAM wp;
    LPARAM lp;
    int32_t min, max, pos;
  };
  // Each row starts from the state the row before left. The position moves only when the range
  // forces it: 40 drops to 10 under the range -20..10, stays at 10 when the maximum grows to 2000,
  // and rises to 500 with the minimum.
  const Step steps[] = {
      {GX_TBM_SETPOS, 1, 150, 0, 100, 100},              // kept within the range
      {GX_TBM_SETPOS, 1, -3, 0, 100, 0},
      {GX_TBM_SETPOS, 1, 40, 0, 100, 40},
      {GX_TBM_SETRANGE, 1, MAKELPARAM(0, 255), 0, 255, 40},
      {GX_TBM_SETRANGE, 1, MAKELPARAM(-20, 10), -20, 10, 10},  // signed ends; the position follows
      {GX_TBM_SETRANGEMAX, 1, 2000, -20, 2000, 10},
      {GX_TBM_SETRANGEMIN, 1, 500, 500, 2000, 500},
      {GX_TBM_SETRANGEMIN, 1, 3000, 3000, 3000, 3000},  // a minimum above the maximum raises it
      {GX_TBM_SETRANGEMAX, 1, 100, 3000, 3000, 3000},   // a maximum below the minimum stays at it
  };
  for (const Step& st : steps) {
    SendMessage(s, st.message, st.wp, st.lp);
    SCOPED_TRACE(st.message);
    EXPECT_EQ(SendMessage(s, GX_TBM_GETRANGEMIN, 0, 0), st.min);
    EXPECT_EQ(SendMessage(s, GX_TBM_GETRANGEMAX, 0, 0), st.max);
    EXPECT_EQ(SendMessage(s, GX_TBM_GETPOS, 0, 0), st.pos);
    EXPECT_EQ(SendMessage(s, GX_TBM_POSITION, 0, 0), st.pos);
  }
  SendMessage(s, GX_TBM_SETRANGE, 1, MAKELPARAM(0, 1000));
  EXPECT_EQ(SendMessage(s, GX_TBM_GETPAGESIZE, 0, 0), 200);  // a fifth of the new range
  // Setting a size answers with the previous one. Until a page size is set it follows the range;
  // once 30 is set it stays, and -1 gives it back to the range, so 200 returns.
  EXPECT_EQ(SendMessage(s, GX_TBM_SETPAGESIZE, 0, 30), 200);
  EXPECT_EQ(SendMessage(s, GX_TBM_GETPAGESIZE, 0, 0), 30);
  EXPECT_EQ(SendMessage(s, GX_TBM_SETPAGESIZE, 0, -1), 30);
  EXPECT_EQ(SendMessage(s, GX_TBM_GETPAGESIZE, 0, 0), 200);
  EXPECT_EQ(SendMessage(s, GX_TBM_SETLINESIZE, 0, 7), 1);
  EXPECT_EQ(SendMessage(s, GX_TBM_SETLINESIZE, 0, 0), 7);  // no line of 0
  EXPECT_EQ(SendMessage(s, GX_TBM_GETLINESIZE, 0, 0), 7);
  g_told.clear();
  SendMessage(s, GX_TBM_SETPOS, 1, 10);
  EXPECT_TRUE(g_told.empty());  // set by message: nobody is told
  DestroyWindow(parent);
}

// Keys and the mouse, on a slider of range 0..100 at 50 (line 1, page 20)
// whose channel is 100 pixels long: position p lies at 8 + p along it.
TEST(Trackbar, KeysAndMouseMoveItAndTellTheParent) {
  ASSERT_TRUE(gxRegisterTrackbarClasses());
  struct Input {
    uint32_t message;
    WPARAM wp;
    int32_t along;  // the mouse's place along the slider
  };
  // One run on a fresh slider: the inputs in order, then the final position and every notification
  // the parent must have had.
  struct Case {
    const char* name;
    const char16_t* cls;
    uint32_t style;
    std::vector<Input> inputs;
    int32_t pos;
    std::vector<std::string> told;  // with the direction letter of the slider
  };
  const char16_t* plain = u"msctls_trackbar32";
  const char16_t* themed = u"BCTrackBarClass";
  // In the drag, 58 is the thumb's middle (8 + 50). Moving to 70 gives 62, the same place again
  // tells nothing, and 300 is held at 100; the release at 90 gives 82 with code 4, then code 8
  // ends the action. The thumb can be caught 5 pixels from its middle (63) but not 6 (52), which
  // pages instead. The third page up still tells the parent although the position is already 0.
  const Case cases[] = {
      {"right arrow", plain, 0, {{WM_KEYDOWN, GX_VK_RIGHT, 0}, {0x0101, GX_VK_RIGHT, 0}}, 51, {"1:0", "8:0"}},
      {"up arrow", plain, 0, {{WM_KEYDOWN, GX_VK_UP, 0}}, 49, {"0:0"}},
      {"page down", plain, 0, {{WM_KEYDOWN, GX_VK_NEXT, 0}}, 70, {"3:0"}},
      {"page up twice stops at the end", plain, 0, {{WM_KEYDOWN, GX_VK_PRIOR, 0}, {WM_KEYDOWN, GX_VK_PRIOR, 0},
                                                    {WM_KEYDOWN, GX_VK_PRIOR, 0}}, 0, {"2:0", "2:0", "2:0"}},
      {"home and end", plain, 0, {{WM_KEYDOWN, GX_VK_END, 0}, {WM_KEYDOWN, GX_VK_HOME, 0}}, 0, {"7:0", "6:0"}},
      {"other keys", plain, 0, {{WM_KEYDOWN, 'A', 0}, {0x0101, 'A', 0}}, 50, {}},
      {"drag the thumb", plain, 0,
       {{WM_LBUTTONDOWN, 0, 58}, {WM_MOUSEMOVE, 1, 70}, {WM_MOUSEMOVE, 1, 70}, {WM_MOUSEMOVE, 1, 300},
        {WM_LBUTTONUP, 0, 90}},
       82, {"5:62", "5:100", "4:82", "8:0"}},
      {"drag from the thumb's edge to before the channel", plain, 0, {{WM_LBUTTONDOWN, 0, 63}, {WM_LBUTTONUP, 0, -40}}, 0, {"4:0", "8:0"}},
      {"press just before the thumb pages up", plain, 0, {{WM_LBUTTONDOWN, 0, 52}, {WM_LBUTTONUP, 0, 20}}, 30,
       {"2:0", "8:0"}},
      {"press after the thumb pages down", plain, 0, {{WM_LBUTTONDOWN, 0, 100}, {WM_LBUTTONUP, 0, 100}}, 70,
       {"3:0", "8:0"}},
      {"moving without a press", plain, 0, {{WM_MOUSEMOVE, 0, 90}}, 50, {}},
      {"vertical by style 2", plain, 0x0002, {{WM_KEYDOWN, GX_VK_DOWN, 0}}, 51, {"1:0"}},
      {"themed: vertical by style 1", themed, 0x0001, {{WM_LBUTTONDOWN, 0, 58}, {WM_LBUTTONUP, 0, 8}}, 0,
       {"4:0", "8:0"}},
      {"themed: style 2 is horizontal", themed, 0x0002, {{WM_KEYDOWN, GX_VK_LEFT, 0}}, 49, {"0:0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND parent = MakeParent();
    // The two classes use different style bits for vertical. The rectangle is turned to match, so
    // the slider is 116 long either way and the same places along it hold for both directions.
    const bool vertical = (c.cls == themed ? 0x0001u : 0x0002u) & c.style;
    const RECT r = vertical ? RECT{0, 0, 28, 116} : RECT{0, 0, 116, 28};
    HWND s = gxCreateWindow(c.cls, u"", WS_CHILD | c.style, &r, parent, 9, nullptr, nullptr);
    ASSERT_TRUE(s);
    SendMessage(s, GX_TBM_SETPOS, 1, 50);
    // Drops whatever creating and placing the slider may have sent, so only the inputs count.
    g_told.clear();
    for (const Input& in : c.inputs) {
      // The 14 is the middle of the 28-pixel thickness; only the place along the slider varies.
      // Key messages get 0 in place of a point.
      const LPARAM lp = vertical ? At(14, in.along) : At(in.along, 14);
      SendMessage(s, in.message, in.wp, in.message == WM_KEYDOWN || in.message == 0x0101 ? 0 : lp);
    }
    EXPECT_EQ(SendMessage(s, GX_TBM_GETPOS, 0, 0), c.pos);
    std::vector<std::string> want;
    for (const std::string& t : c.told) want.push_back((vertical ? "v" : "h") + t);
    EXPECT_EQ(g_told, want);
    // A press may take the mouse capture for a drag, and it must be given up by the end of the
    // inputs.
    EXPECT_FALSE(gxGetCapture());
    DestroyWindow(parent);
  }
}

// SendMessage hands the input straight to the control, so it is the control itself that must
// refuse it. Otherwise End would move it to 100 and the press at 100 would page it from 50 to 70.
TEST(Trackbar, DisabledIgnoresKeysAndMouse) {
  ASSERT_TRUE(gxRegisterTrackbarClasses());
  HWND parent = MakeParent();
  const RECT r{0, 0, 116, 28};
  HWND s = gxCreateWindow(u"BCTrackBarClass", u"", WS_CHILD, &r, parent, 9, nullptr, nullptr);
  SendMessage(s, GX_TBM_SETPOS, 1, 50);
  // Disabled only after the position is set, so that 50 differs from the starting value and shows
  // that nothing moved.
  EnableWindow(s, 0);
  g_told.clear();
  SendMessage(s, WM_KEYDOWN, GX_VK_END, 0);
  SendMessage(s, WM_LBUTTONDOWN, 0, At(100, 14));
  SendMessage(s, WM_LBUTTONUP, 0, At(100, 14));
  EXPECT_EQ(SendMessage(s, GX_TBM_GETPOS, 0, 0), 50);
  EXPECT_TRUE(g_told.empty());
  DestroyWindow(parent);
}

}  // namespace

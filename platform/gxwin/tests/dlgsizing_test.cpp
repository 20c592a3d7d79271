// A running data-driven dialog sized by its user from a script: the
// procedure hears the rectangle proposed and may hold a side back, then
// hears the new size; and a dialog placed over another window.
#include "gxwin/dlgsizing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gxwin/dlgitems.h"
#include "gxwin/dlgres.h"
#include "gxwin/dlgwindow.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"

namespace {

// Runs a one-item dialog from a script and checks the rectangles it proposes, accepts or refuses
// when sized or centred. Run points g_run at the test's record, queues the script and opens the
// dialog; Proc then writes each message it hears into that record as text, using Show for
// rectangles, and the test compares the lines in order. The record must be in place before the
// dialog opens, because Proc reaches it only through g_run.
std::string Show(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

// What the procedure does with a proposed rectangle.
enum class Hold { kNothing, kMinimum, kInverted };

struct SizeRun {
  GXGENDIALOGSTR items[1]{};
  Hold hold = Hold::kNothing;
  std::vector<std::string> heard;
  HWND over = HWND();
  SizeRun() {
    items[0].kind = GXDLG_KIND_NUMBER;
    items[0].control = 10;
    items[0].upper = 100;
  }
};
// Points at a local of the running test, so it is valid only during that test; TearDown resets it.
SizeRun* g_run = nullptr;

// The smallest size the holding procedure allows, as a resizable dialog
// keeps its starting size: the side being dragged is held back.
constexpr int32_t kMinWidth = 400, kMinHeight = 280;

LRESULT Proc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam) {
  SizeRun* run = g_run;
  intptr_t state = 0;
  if (message == WM_SIZING) {
    // The state is the last argument Run gives gxGenDialogBox, which is why the expected lines end
    // in 33.
    EXPECT_TRUE(gxGetDialogState(dialog, &state));
    auto* r = reinterpret_cast<RECT*>(lParam);
    // Written down before any holding, so the line shows the rectangle as proposed and not as
    // changed below.
    run->heard.push_back("sizing " + std::to_string(wParam) + " " + Show(*r) + " state " + std::to_string(state));
    const int32_t edge = static_cast<int32_t>(wParam);
    if (run->hold == Hold::kMinimum) {
      // An edge that is not on the left, even plain top or bottom, makes up a narrow width on the
      // right side.
      const bool left = edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT;
      const bool top = edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT;
      // The opposite side stays fixed. For 320,200-420,300 dragged by edge 4 the width is 100, so
      // left becomes 420 - 400 = 20, and top likewise becomes 300 - 280 = 20.
      if (r->right - r->left < kMinWidth) {
        if (left) r->left = r->right - kMinWidth;
        else r->right = r->left + kMinWidth;
      }
      if (r->bottom - r->top < kMinHeight) {
        if (top) r->top = r->bottom - kMinHeight;
        else r->bottom = r->top + kMinHeight;
      }
    } else if (run->hold == Hold::kInverted) {
      // Puts right before left: 0,0-500,350 becomes 0,0--5,350. The test then expects no size
      // message and the old window.
      r->right = r->left - 5;
    }
    return 1;
  }
  if (message == WM_SIZE) {
    EXPECT_TRUE(gxGetDialogState(dialog, &state));
    // The new width is in the low word of lParam and the height in the high word.
    run->heard.push_back("size " + std::to_string(LOWORD(lParam)) + "x" + std::to_string(HIWORD(lParam)) + " state " +
                         std::to_string(state));
    return 1;
  }
  // Run ends each script with this press, so the window line records where the sizing steps left
  // the dialog.
  if (message == WM_COMMAND && LOWORD(wParam) == 99) {
    RECT r{};
    EXPECT_TRUE(gxGetDialogRect(dialog, &r));
    run->heard.push_back("window " + Show(r));
    if (run->over) {
      EXPECT_TRUE(gxCenterDialogOver(dialog, run->over));
      EXPECT_TRUE(gxGetDialogRect(dialog, &r));
      run->heard.push_back("centred " + Show(r));
    }
  }
  return 1;
}

class DialogSizing : public ::testing::Test {
 protected:
  // The script queue outlives a dialog, so it is emptied before and after each test to keep
  // leftover steps from the next one.
  void SetUp() override { gxScriptClear(); }
  void TearDown() override {
    gxScriptClear();
    g_run = nullptr;
  }
  std::vector<std::string> Run(SizeRun& run, const std::string& actions) {
    g_run = &run;
    EXPECT_TRUE(gxScriptAdd(("dialog 781: " + actions + "; press 99; ok").c_str()));
    EXPECT_EQ(gxGenDialogBox(nullptr, 781, HWND(), Proc, run.items, 1, 33), 1);
    // Refused size steps must be used up too, or they would still be pending here.
    EXPECT_EQ(gxScriptPending(), 0u);
    return run.heard;
  }
};

// Each border and corner moves its own sides from the 420 x 300 window at
// 0,0; a procedure that holds the dragged side back keeps its minimum.
TEST_F(DialogSizing, TheDraggedSidesMoveAndTheProcedureMayHoldThemBack) {
  struct Case {
    const char* what;
    const char* actions;
    Hold hold;
    std::vector<std::string> heard;
  };
  // The edge is the third number and follows the WMSZ values. With edge 4 the right and bottom
  // stay at 420,300, so 500 x 350 gives left 420 - 500 = -80 and top 300 - 350 = -50. Edge 1
  // ignores the height given and edge 6 the width.
  const Case cases[] = {
      {"bottom-right corner when no edge is given", "size 500 350", Hold::kNothing,
       {"sizing 8 0,0-500,350 state 33", "size 500x350 state 33", "window 0,0-500,350"}},
      {"top-left corner", "size 500 350 4", Hold::kNothing,
       {"sizing 4 -80,-50-420,300 state 33", "size 500x350 state 33", "window -80,-50-420,300"}},
      {"left border: the height stays", "size 500 999 1", Hold::kNothing,
       {"sizing 1 -80,0-420,300 state 33", "size 500x300 state 33", "window -80,0-420,300"}},
      {"bottom border: the width stays", "size 999 200 6", Hold::kNothing,
       {"sizing 6 0,0-420,200 state 33", "size 420x200 state 33", "window 0,0-420,200"}},
      {"top-right corner", "size 450 310 5", Hold::kNothing,
       {"sizing 5 0,-10-450,300 state 33", "size 450x310 state 33", "window 0,-10-450,300"}},
      {"bottom-left corner", "size 430 320 7", Hold::kNothing,
       {"sizing 7 -10,0-420,320 state 33", "size 430x320 state 33", "window -10,0-420,320"}},
      {"too small by the top-left corner: left and top held back", "size 100 100 4", Hold::kMinimum,
       {"sizing 4 320,200-420,300 state 33", "size 400x280 state 33", "window 20,20-420,300"}},
      {"too small by the bottom-right corner: right and bottom held back", "size 100 100", Hold::kMinimum,
       {"sizing 8 0,0-100,100 state 33", "size 400x280 state 33", "window 0,0-400,280"}},
      {"large enough: nothing held", "size 640 480 4", Hold::kMinimum,
       {"sizing 4 -220,-180-420,300 state 33", "size 640x480 state 33", "window -220,-180-420,300"}},
      {"two drags in a row", "size 500 350; size 450 320 4", Hold::kNothing,
       {"sizing 8 0,0-500,350 state 33", "size 500x350 state 33", "sizing 4 50,30-500,350 state 33",
        "size 450x320 state 33", "window 50,30-500,350"}},
      {"a rectangle the procedure turns inside out is refused", "size 500 350", Hold::kInverted,
       {"sizing 8 0,0-500,350 state 33", "window 0,0-420,300"}},
      {"no such edge", "size 500 350 9", Hold::kNothing, {"window 0,0-420,300"}},
      {"edge 0", "size 500 350 0", Hold::kNothing, {"window 0,0-420,300"}},
      {"an empty width", "size 0 350", Hold::kNothing, {"window 0,0-420,300"}},
      {"a height out of range", "size 500 40000", Hold::kNothing, {"window 0,0-420,300"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh record for each case, as heard only grows.
    SizeRun run;
    run.hold = c.hold;
    EXPECT_EQ(Run(run, c.actions), c.heard);
  }
}

TEST_F(DialogSizing, ABadSizeStepIsNoStep) {
  // These fail when the script is added, unlike an unknown edge such as 9, which is accepted as a
  // step and refused when it runs.
  for (const char* bad : {"dialog 781: size; ok", "dialog 781: size 500; ok", "dialog 781: size 500 300 8 1; ok",
                          "dialog 781: size a b; ok"}) {
    EXPECT_FALSE(gxScriptAdd(bad)) << bad;
  }
}

TEST_F(DialogSizing, ADialogIsCentredOverAnotherWindow) {
  GXWNDCLASS cls{0, DefWindowProc, 0, nullptr, u"DialogSizingOver"};
  if (!gxClassExists(cls.className)) gxRegisterClass(&cls);
  struct Case {
    RECT over;
    const char* centred;
  };
  // Odd differences take the integer half; a window smaller than the
  // dialog puts the dialog's corner before its own.
  const Case cases[] = {
      {{100, 100, 900, 700}, "centred 290,250-710,550"},
      {{100, 100, 901, 701}, "centred 290,250-710,550"},
      {{0, 0, 200, 100}, "centred -110,-100-310,200"},
  };
  // The corner is the other window's corner plus half the size difference: 100 + (800 - 420) / 2 =
  // 290 and 100 + (600 - 300) / 2 = 250. For the 200 x 100 window the halves are -110 and -100.
  for (const Case& c : cases) {
    const HWND over = gxCreateWindow(cls.className, u"", 0, &c.over, HWND(), 0, nullptr, nullptr);
    ASSERT_TRUE(over);
    SizeRun run;
    run.over = over;
    // The set step sizes nothing, so the dialog is still at its opening rectangle when it is
    // centred.
    EXPECT_EQ(Run(run, "set 0 1"), (std::vector<std::string>{"window 0,0-420,300", c.centred}));
    // Destroyed only after the run, since Proc centres over this handle while the dialog is open.
    DestroyWindow(over);
  }
  EXPECT_FALSE(gxCenterDialogOver(HWND(), HWND())) << "no dialog runs";
  EXPECT_FALSE(gxSizeDialogByUser(HWND(), WMSZ_RIGHT, 100, 100)) << "no dialog runs";
  intptr_t state = 0;
  EXPECT_FALSE(gxGetDialogState(HWND(), &state));
}

}  // namespace

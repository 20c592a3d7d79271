// Object selection marks on a view's context: selecting and deselecting
// with clicks, Shift and Ctrl, a rubber band, Select All, a tool change and
// a blink step draw and take away the marks in exclusive-or, and after
// every step the window, with only the areas the step invalidated painted
// again (as the window system would), shows exactly what a full repaint of
// the view shows. Steps that only change the selection invalidate nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "canvas/objscript.h"
#include "canvas/objselect.h"
#include "canvas/objtrack.h"
#include "canvas/paint.h"
#include "canvas/tests/painttest.h"
#include "doc/view.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "windows/toolmode.h"

extern const GXRESTABLE gxres_kvl;

namespace {

using painttest::Page;

// A page of 4800 x 6000 units at 100 % on a 96 dpi view (12.5 units a
// pixel), with three boxes, a picture (handles and a knob) and a line.
struct MarksView {
  static constexpr int32_t kW = 420, kH = 520;
  Page page{"pages 4800 6000 600\npara : a\n"};
  HWND window{};
  VIEWSTR& v = page.view;

  MarksView() {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    static const bool registered = [] {
      GXWNDCLASS c{0, DefWindowProc, 0, nullptr, u"MarksRepaintView"};
      return gxRegisterClass(&c) != 0 || gxClassExists(u"MarksRepaintView");
    }();
    EXPECT_TRUE(registered);
    RECT r{0, 0, kW, kH};
    window = gxCreateWindow(u"MarksRepaintView", u"view", 0, &r, HWND(), 0, nullptr, nullptr);
    gxDeleteDC(page.dc);
    page.dc = gxGetDIBDC(kW, kH);
    viewResetTracking();
    viewSetBlinkPhase(0);
    v.window = window;
    v.dc = page.dc;
    v.zoom = 1200;
    v.toolMode = 5;
    v.selectionShown = 1;
    v.currentPage = 0;
    v.layout = 0;
    page.d->firstView = &v;
    page.d->cellExtent[0] = 4800;
    page.d->cellExtent[1] = 6000;
    for (int32_t x : {600, 1500, 1800}) Box(x, 1200, 600, 600);
    auto* pic = page.Add<OBJECTSTR>(OBJ_PICTURE, 600, 3000, 1200, 900);
    pic->layout = 0;
    pic->block = -1;
    auto* line = page.Add<OBJECTSTR>(OBJ_LINE, 2400, 4200, 1200, 600);
    line->layout = 0;
    line->block = -1;
    viewOnPaint(page.d, &v);
  }
  ~MarksView() {
    gxClearUndo(nullptr);
    gxTraceCapture(false);
    viewResetTracking();
    page.d->firstView = nullptr;
    v.window = HWND();
    v.dc = nullptr;
    DestroyWindow(window);
  }
  void Box(int32_t x, int32_t y, int32_t w, int32_t h) {
    OBJECTSTR* o = page.Add<OBJECTSTR>(OBJ_RECTANGLE, x, y, w, h);
    o->layout = 0;
    o->block = -1;
  }
  static std::vector<uint8_t> Pixels(HDC dc) {
    int32_t w = 0, h = 0, stride = 0;
    const uint8_t* p = gxGetDCImage(dc, &w, &h, &stride);
    return std::vector<uint8_t>(p, p + static_cast<size_t>(stride) * h);
  }
  // Runs a step, then paints again what it invalidated; the number of
  // invalidations.
  template <typename Step>
  size_t Do(Step step) {
    gxTraceCapture(true);
    step();
    const std::vector<std::string> lines = gxTraceLines();
    gxTraceCapture(false);
    size_t invalidated = 0;
    for (const std::string& l : lines) {
      if (l.rfind("invalidate ", 0) != 0) continue;
      ++invalidated;
      RECT r{0, 0, kW, kH};
      if (l.rfind("invalidate all", 0) != 0 &&
          std::sscanf(l.c_str(), "invalidate %d,%d,%d,%d", &r.left, &r.top, &r.right, &r.bottom) != 4)
        continue;
      gxSaveDC(v.dc);
      gxIntersectClipRect(v.dc, r.left, r.top, r.right, r.bottom);
      viewOnPaint(page.d, &v);
      gxRestoreDC(v.dc, -1);
    }
    return invalidated;
  }
  // The view's pixels against a full repaint of the view as it stands.
  ::testing::AssertionResult MatchesRepaint() {
    HDC fresh = gxGetDIBDC(kW, kH);
    v.dc = fresh;
    viewOnPaint(page.d, &v);
    v.dc = page.dc;
    const std::vector<uint8_t> want = Pixels(fresh), have = Pixels(page.dc);
    gxDeleteDC(fresh);
    if (want.size() != have.size()) return ::testing::AssertionFailure() << "image sizes differ";
    size_t differ = 0;
    for (size_t i = 0; i < want.size(); ++i) differ += want[i] != have[i];
    if (differ) return ::testing::AssertionFailure() << differ << " bytes differ from a repaint";
    return ::testing::AssertionSuccess();
  }
  std::string Run(const std::string& script) {
    std::string out;
    EXPECT_EQ(objRunEditScript(&v, script, &out), 1) << out;
    return out;
  }
  std::vector<uint8_t> Now() const { return Pixels(page.dc); }
};

TEST(MarksRepaint, SelectionStepsDrawAndEraseMarksAsARepaintWould) {
  struct Step {
    const char* what;
    const char* script;  // an object script, or "tool N" / "blink" done through the view
    bool selectionOnly;  // nothing is invalidated
    int32_t selected;    // the selection count after it
  } const steps[] = {
      {"click a box", "obj-click 900 1500", false, 1},
      {"Shift adds a second box: the handles go", "obj-click 1700 1300 shift", false, 2},
      {"Select All", "select-all", true, 5},
      {"a click on the empty page", "obj-click 4000 800", false, 0},
      {"the picture alone: handles and knob", "obj-click 1000 3400", false, 1},
      {"the rotate tool shows the picture's icons", "tool 18", true, 1},
      {"back to the pointer: icons taken away, handles back", "tool 5", true, 1},
      {"a blink step", "blink", true, 1},
      {"Ctrl-click on two stacked boxes", "obj-click 1900 1300 ctrl", false, 1},
      {"Ctrl-click again: the one behind", "obj-click 1900 1300 ctrl", false, 1},
      {"a rubber band touching the three boxes", "obj-drag 100 900 2500 1300", false, 3},
      {"a Shift band adds the line", "obj-drag 2000 4000 3700 4900 shift", false, 4},
      {"a click on the empty page again", "obj-click 4000 800", false, 0},
      {"the line alone", "obj-click 3000 4500", false, 1},
      {"Select All again", "select-all", true, 5},
      {"a blink step with five", "blink", true, 5},
      {"deselect all", "deselect-all", true, 0},
  };
  MarksView m;
  ASSERT_TRUE(m.MatchesRepaint());
  for (const Step& s : steps) {
    const std::vector<uint8_t> before = m.Now();
    const std::string script = s.script;
    const size_t invalidated = m.Do([&] {
      if (script == "blink") viewBlinkSelection(&m.v);
      else if (script.rfind("tool ", 0) == 0) winSetToolMode(&m.v, std::stoi(script.substr(5)), 0);
      else m.Run(script + "\n");
    });
    EXPECT_EQ(m.v.selectedCount, s.selected) << s.what;
    if (s.selectionOnly) {
      EXPECT_EQ(invalidated, 0u) << s.what;
      EXPECT_NE(m.Now(), before) << s.what;
    }
    EXPECT_TRUE(m.MatchesRepaint()) << s.what;
  }
}

// A hidden selection shows no marks, in the paint as on the window; shown
// again, they come back.
TEST(MarksRepaint, HidingTheSelectionTakesTheMarksAway) {
  MarksView m;
  m.Run("select-all\n");
  ASSERT_TRUE(m.MatchesRepaint());
  const std::vector<uint8_t> marked = m.Now();
  m.v.selectionShown = 0;
  viewDrawPageSelectionMarks(&m.v, 0);
  EXPECT_TRUE(m.MatchesRepaint());
  EXPECT_NE(m.Now(), marked);
  m.v.selectionShown = 1;
  viewDrawPageSelectionMarks(&m.v, 1);
  EXPECT_EQ(m.Now(), marked);
}

}  // namespace

// The text highlight on a view's context: the caret keys with Shift and a
// mouse drag invert only the text between the old and the new caret end,
// keys without Shift take the range off, and after every step the window
// shows exactly what a full repaint of the view with that selection shows.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "canvas/paint.h"
#include "doc/view.h"
#include "gxwin/gxwin.h"
#include "painttest.h"
#include "text/editscript.h"
#include "text/layout.h"
#include "text/textcaret.h"
#include "text/textedit.h"
#include "text/textenter.h"

namespace {

using painttest::Page;

// Wrapped lines of the test face at 400 % (a character 50 units, 16 pixels):
// "abcd efgh ijkl mnop" and more in a page 1200 wide, so ranges run across
// lines and paragraphs.
struct HighlightView {
  static constexpr int32_t kW = 400, kH = 420;
  Page page{"pages 1200 1400 100\npara : abcd efgh ijkl mnop qrst\npara : uvw xyz\npara : last one\n"};
  HWND window{};
  VIEWSTR& v = page.view;

  HighlightView() {
    static const bool registered = [] {
      GXWNDCLASS c{0, DefWindowProc, 0, nullptr, u"HighlightTestView"};
      return gxRegisterClass(&c) != 0 || gxClassExists(u"HighlightTestView");
    }();
    EXPECT_TRUE(registered);
    RECT r{0, 0, kW, kH};
    window = gxCreateWindow(u"HighlightTestView", u"view", 0, &r, HWND(), 0, nullptr, nullptr);
    gxDeleteDC(page.dc);
    page.dc = gxGetDIBDC(kW, kH);
    v.window = window;
    v.dc = page.dc;
    v.zoom = 4800;
    v.toolMode = 1;
    v.caretAllowed = 1;
    v.selectionShown = 1;
    v.currentPage = 0;
    v.textValues[TXTV_INSERT_FORMAT] = -1;
    page.d->firstView = &v;
    txtActivateStore(page.store, &v);
    txtLocateEndInLine(page.store, &v, SELEND_CARET);
    v.selEnds[SELEND_ANCHOR] = v.selEnds[SELEND_CARET];
    viewOnPaint(page.d, &v);
  }
  ~HighlightView() {
    gxClearUndo(nullptr);
    page.d->firstView = nullptr;
    v.window = HWND();
    v.dc = nullptr;
    DestroyWindow(window);
  }
  static std::vector<uint8_t> Pixels(HDC dc) {
    int32_t w = 0, h = 0, stride = 0;
    const uint8_t* p = gxGetDCImage(dc, &w, &h, &stride);
    return std::vector<uint8_t>(p, p + static_cast<size_t>(stride) * h);
  }
  // The view's pixels against a full repaint of the view as it stands.
  ::testing::AssertionResult MatchesRepaint() {
    HDC fresh = gxGetDIBDC(kW, kH);
    gxSetDCLogPixels(fresh, gxGetDeviceCaps(page.dc, GX_LOGPIXELSX), gxGetDeviceCaps(page.dc, GX_LOGPIXELSY));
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
  // Pixels that differ from the last snapshot taken.
  size_t Changed() {
    const std::vector<uint8_t> now = Pixels(page.dc);
    size_t n = 0;
    for (size_t i = 0; i < now.size() && i < last.size(); ++i) n += now[i] != last[i];
    last = now;
    return n;
  }
  std::vector<uint8_t> last;
};

TEST(Highlight, ShiftKeysInvertWhatChangedAndPlainKeysTakeTheRangeOff) {
  struct Step {
    const char* keys;
    bool range;    // a range is selected after it
    bool changes;  // the window changes
  } const steps[] = {
      {"key right", false, false},
      {"key shift+right 3", true, true},
      {"key shift+down", true, true},
      {"key shift+right 2", true, true},
      {"key shift+left 6", true, true},
      {"key shift+up", true, true},  // back over the anchor: before it now
      {"key shift+end", true, true},
      {"key shift+down 3", true, true},  // into the next paragraphs
      {"key shift+home", true, true},
      {"key right", false, true},  // collapses to the range's end
      {"key shift+left 4", true, true},
      {"key left", false, true},
      {"key shift+ctrl+right", true, true},
      {"key down", false, true},
      {"key shift+ctrl+end", true, true},
      {"key shift+ctrl+home", true, true},
      {"key ctrl+home", false, true},
  };
  HighlightView h;
  ASSERT_TRUE(h.MatchesRepaint());
  h.Changed();
  for (const Step& s : steps) {
    std::string out;
    ASSERT_TRUE(txtRunEditScript(&h.v, s.keys, &out)) << out;
    EXPECT_EQ(h.v.selectionMode == 1, s.range) << s.keys;
    EXPECT_EQ(h.Changed() != 0, s.changes) << s.keys;
    EXPECT_TRUE(h.MatchesRepaint()) << s.keys;
  }
}

TEST(Highlight, AMouseDragFollowsThePointer) {
  HighlightView h;
  ASSERT_TRUE(h.MatchesRepaint());
  TEXTSTORESTR* s = h.page.store;
  const TEXTRUNSTR& first = painttest::LineRun(s, 0, 0);
  const int32_t y0 = first.y + 20;
  // Press in the first line, drag down two lines and back up over the
  // press point, then release.
  ASSERT_EQ(txtMouseDownInText(&h.v, 175, y0, 0, 0), 1);
  EXPECT_TRUE(h.MatchesRepaint());
  const int32_t points[][2] = {{300, y0}, {420, y0 + first.advance}, {60, y0 + 2 * first.advance},
                               {60, y0}, {20, y0}, {500, y0 + first.advance}};
  for (const auto& p : points) {
    txtMouseMoveInText(s, &h.v, p[0], p[1], 0, 1);
    EXPECT_TRUE(h.MatchesRepaint()) << p[0] << "," << p[1];
  }
  txtMouseUpInText(s, &h.v);
  EXPECT_EQ(h.v.selectionMode, 1);
  EXPECT_TRUE(h.MatchesRepaint());
  // A new press takes the range off.
  ASSERT_EQ(txtMouseDownInText(&h.v, 75, y0, 0, 0), 1);
  EXPECT_TRUE(h.MatchesRepaint());
  txtMouseUpInText(s, &h.v);
  EXPECT_EQ(h.v.selectionMode, 0);
  EXPECT_TRUE(h.MatchesRepaint());
}

}  // namespace

// The rulers' scale as a user sees it: the sample project opened into its
// board window tree, the pointer tool chosen, the view zoomed to 50, 100
// and 400 % through its commands, in inches and after the country changed
// to metric; at each step both rulers are written to PNG files, read back,
// and every tick the unit puts in the window is looked for at the column
// (the row down the vertical ruler) worked out here from inches or
// centimetres.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "canvas/ruler.h"
#include "designs/designs.h"
#include "doc/view.h"
#include "gxwin/country.h"
#include "gxwin/gdi.h"
#include "gxwin/gxtest.h"
#include "kvtest.h"
#include "pngread.h"
#include "windows/shell.h"
#include "windows/tests/shellboard.h"

namespace {

constexpr uint32_t kCmdPointerTool = 497, kCmdZoom100 = 480, kCmdZoom50 = 485, kCmdRulers = 488, kCmdVertRuler = 494;

int32_t RoundDiv(int64_t a, int64_t b) {
  return static_cast<int32_t>(a >= 0 ? (2 * a + b) / (2 * b) : -((-2 * a + b) / (2 * b)));
}

// A ruler written to a PNG file and read back.
HDC RulerPicture(HWND ruler, const std::string& path) {
  RECT client{};
  GetClientRect(ruler, &client);
  HDC dc = gxGetDIBDC(client.right, client.bottom);
  if (!dc) return nullptr;
  gxSetWindowExt(dc, GX_SCREEN_DPI, GX_SCREEN_DPI, nullptr);
  gxTestPaintInto(ruler, dc);
  const bool saved = gxSaveDCToPng(dc, path.c_str());
  gxDeleteDC(dc);
  return saved ? LoadPngImage(path) : nullptr;
}

// Ticks of the unit within the ruler's width: where each falls, and
// whether it is a whole unit (whose number stands in for its tick).
struct Expected {
  std::vector<int32_t> ticks;
  std::vector<int32_t> units;
};
// Along the horizontal ruler from its zero point and object zero; along
// the vertical one down the design page from its top (vertical: true).
Expected Ticks(const RULERSTATE& s, int32_t width, bool metric, bool vertical = false) {
  // Ticks per unit as the spacing allows (5 pixels an inch tick, the
  // centimetre ones by their own steps).
  auto px = [&](int64_t units) { return RoundDiv(units * 96, s.zoom); };
  int32_t n = 0;
  if (metric) {
    n = px(47) > 5 ? 10 : px(94) > 5 ? 5 : px(236) > 8 ? 2 : 1;
  } else {
    n = 32;
    while (n > 1 && px(1200 / n) <= 5) n /= 2;
  }
  const int64_t num = metric ? 60000 : 1200, den = metric ? 127 : 1;
  Expected e;
  const int64_t pageTop = int64_t{s.origin} + int64_t{s.designPage - s.topPage} * (int64_t{s.pageHeight} + s.pageGap);
  for (int64_t k = -4000; k < 4000; ++k) {
    const int64_t at = RoundDiv(k * num, den * n);
    int32_t x = 0;
    if (vertical) {
      const int64_t onPage = s.objectZero + at;
      if (onPage < 0 || onPage > s.pageHeight) continue;
      x = s.topOffset + 1 + px(pageTop + onPage);
      if (x < s.topOffset + 2) continue;
    } else {
      x = s.origin + px(s.objectZero + at);
      if (x < 2) continue;
    }
    if (x >= width - 2) continue;
    (k % n == 0 && k != 0 ? e.units : e.ticks).push_back(x);
  }
  return e;
}

TEST(RulerScaleJourney, TicksAtEveryZoomInInchesAndCentimetres) {
  const std::string dir = kvtest::NewTempDir("rulerscale");
  const std::string original = dir + "/summer.kvd";
  ASSERT_TRUE(kvtest::WriteFile(original, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
  gxSetCountryFlags(0);
  kvtest::ShellBoard tree;
  ASSERT_TRUE(kvtest::OpenShellBoard(original, u"KVRULERSCALEJOURNEY", &tree));
  // The board goes however the steps end.
  struct Closer {
    kvtest::ShellBoard* tree;
    ~Closer() {
      gxSetCountryFlags(-1);
      kvtest::CloseShellBoard(tree);
    }
  } closer{&tree};
  VIEWSTR* view = tree.view;
  HWND horz = view->horizontalRuler;
  ASSERT_TRUE(horz);
  SendMessage(tree.window, WM_COMMAND, kCmdPointerTool, 0);
  // Show Rulers, when the view does not show them yet.
  RULERSTATE shown{};
  ASSERT_EQ(rulerGetState(horz, &shown), 1);
  if (!shown.shown) SendMessage(tree.window, WM_COMMAND, kCmdRulers, 0);
  ASSERT_EQ(rulerGetState(view->verticalRuler, &shown), 1);
  if (!shown.shown) SendMessage(tree.window, WM_COMMAND, kCmdVertRuler, 0);
  ASSERT_EQ(rulerGetState(view->verticalRuler, &shown), 1);
  ASSERT_EQ(shown.shown, 1);
  ASSERT_EQ(rulerGetState(horz, &shown), 1);
  ASSERT_EQ(shown.shown, 1);
  struct Step {
    bool metric;
    int32_t zoom;  // 0: the 50 % command, 1: the 100 % command, else a percentage set on the view
  } steps[] = {{false, 0}, {false, 1}, {false, 300}, {true, 0}, {true, 1}, {true, 300}};
  for (const Step& step : steps) {
    SCOPED_TRACE(testing::Message() << (step.metric ? "cm" : "in") << " zoom step " << step.zoom);
    if (step.metric) {
      gxSetCountryFlags(GX_COUNTRY_METRIC);
      winApplyUnitsAll();
    }
    if (step.zoom == 0) SendMessage(tree.window, WM_COMMAND, kCmdZoom50, 0);
    else if (step.zoom == 1) SendMessage(tree.window, WM_COMMAND, kCmdZoom100, 0);
    else mfSetZoomPercent(view, step.zoom);
    RULERSTATE s{};
    ASSERT_EQ(rulerGetState(horz, &s), 1);
    ASSERT_EQ(s.objectMode, 1);
    EXPECT_EQ(s.zoom, step.zoom == 0 ? 2400 : step.zoom == 1 ? 1200 : step.zoom);
    EXPECT_EQ(s.metric, step.metric ? 1 : 0);
    int32_t w = 0, h = 0;
    const std::string png = dir + "/ruler" + (step.metric ? "cm" : "in") + std::to_string(s.zoom) + ".png";
    HDC dc = RulerPicture(horz, png);
    ASSERT_TRUE(dc);
    RECT client{};
    GetClientRect(horz, &client);
    w = client.right;
    h = client.bottom;
    ASSERT_EQ(h, RULER_HORZ_THICKNESS);
    const Expected e = Ticks(s, w, step.metric);
    int32_t found = 0;
    for (int32_t x : e.ticks) {
      bool nearNumber = false;
      for (int32_t u : e.units) nearNumber = nearNumber || std::abs(u - x) <= 7;
      if (nearNumber) continue;
      // Every tick reaches the ruler's middle row, in black.
      EXPECT_EQ(gxGetPixel(dc, x, 12), 0u) << "tick at " << x;
      ++found;
    }
    EXPECT_GT(found, 10);
    gxDeleteDC(dc);

    // The vertical ruler down its design page: every tick crosses the
    // ruler's middle column.
    RULERSTATE vs{};
    ASSERT_EQ(rulerGetState(view->verticalRuler, &vs), 1);
    EXPECT_EQ(vs.metric, step.metric ? 1 : 0);
    HDC vdc = RulerPicture(view->verticalRuler, png + ".v.png");
    ASSERT_TRUE(vdc);
    GetClientRect(view->verticalRuler, &client);
    ASSERT_EQ(client.right, RULER_VERT_THICKNESS);
    const Expected ve = Ticks(vs, client.bottom, step.metric, true);
    int32_t down = 0;
    for (int32_t y : ve.ticks) {
      bool nearNumber = false;
      for (int32_t u : ve.units) nearNumber = nearNumber || std::abs(u - y) <= 7;
      if (nearNumber) continue;
      EXPECT_EQ(gxGetPixel(vdc, 11, y), 0u) << "tick at " << y;
      ++down;
    }
    EXPECT_GT(down, 3);
    gxDeleteDC(vdc);
  }
  gxSetCountryFlags(-1);
  winApplyUnitsAll();
}

}  // namespace

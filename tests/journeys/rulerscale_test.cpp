// The rulers' scale as a user sees it: the sample project opened into its
// board window tree, the pointer tool chosen, the view zoomed to 50, 100
// and 400 % through its commands, in inches and after the country changed
// to metric; at each step the horizontal ruler is written to a PNG file,
// read back, and every tick the unit puts in the window is looked for at
// the column worked out here from inches or centimetres.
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

constexpr uint32_t kCmdPointerTool = 497, kCmdZoom100 = 480, kCmdZoom50 = 485, kCmdRulers = 488;

int32_t RoundDiv(int64_t a, int64_t b) {
  return static_cast<int32_t>(a >= 0 ? (2 * a + b) / (2 * b) : -((-2 * a + b) / (2 * b)));
}

// The ruler written to a PNG file and read back.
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
Expected Ticks(const RULERSTATE& s, int32_t width, bool metric) {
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
  for (int64_t k = -4000; k < 4000; ++k) {
    const int32_t x = s.origin + px(s.objectZero + RoundDiv(k * num, den * n));
    if (x < 2 || x >= width - 2) continue;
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
  }
  gxSetCountryFlags(-1);
  winApplyUnitsAll();
}

}  // namespace

// The board of the sample's disc sheet rendered to PNG by the render tool
// and read back with libpng: the paper around and between the labels, the
// grey outline of each disc and of its centre hole, and the hole left
// open, where the product table puts them (KV-FF2-A4: discs of radius
// 59 mm with holes of radius 8.5 mm, the first at 46 mm, 21.5 mm from the
// sheet's corner, the second 136 mm below it).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "kvtest.h"
#include "pngalpha.h"
#include "toolrun.h"

namespace {

constexpr int kDpi = 100;
int Px(double mm) { return static_cast<int>(std::floor(mm * kDpi / 25.4)); }

bool White(uint32_t c) { return c == 0xFFFFFF; }
// The board's light grey (192, 192, 192) as a one-pixel line leaves it.
bool Grey(uint32_t c) {
  const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
  return r >= 150 && r <= 235 && std::abs(r - g) < 16 && std::abs(g - b) < 16;
}

// Whether a grey pixel lies on the row within two pixels of x.
bool GreyNear(const RgbaImage& im, int x, int y) {
  for (int d = -2; d <= 2; ++d)
    if (Grey(im.Rgb(x + d, y))) return true;
  return false;
}

TEST(BoardRenderJourney, TheDiscSheetShowsPaperOutlinesAndCentreHoles) {
  const std::string dir = kvtest::NewTempDir("boardrender");
  const std::string png = dir + "/sheet.png";
  const ToolRun run = RunTool("kvrender", "--dpi " + std::to_string(kDpi) + " --layout 0 '" +
                                              std::string(KV_SOURCE_DIR) + "/samples/summer.kvd' '" + png + "'");
  ASSERT_EQ(run.status, 0);
  RgbaImage im;
  ASSERT_TRUE(ReadPngRgba(png, &im));
  // The A4 sheet.
  EXPECT_EQ(im.width, Px(210));
  EXPECT_EQ(im.height, Px(297));
  // Paper: a corner of the sheet and the gap between the two discs.
  EXPECT_TRUE(White(im.Rgb(Px(10), Px(10))));
  EXPECT_TRUE(White(im.Rgb(Px(105), Px(21.5 + 118 + 9))));
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE("disc " + std::to_string(k + 1));
    const double cxMm = 46 + 59, cyMm = 21.5 + 59 + 136 * k;
    const int cx = Px(cxMm), cy = Px(cyMm);
    // The disc's outline at its left and right edges, paper just outside.
    EXPECT_TRUE(GreyNear(im, Px(cxMm - 59), cy));
    EXPECT_TRUE(GreyNear(im, Px(cxMm + 59), cy));
    EXPECT_TRUE(White(im.Rgb(Px(cxMm - 59) - 5, cy)));
    EXPECT_TRUE(White(im.Rgb(Px(cxMm + 59) + 5, cy)));
    // The design inside the disc is not paper.
    EXPECT_FALSE(White(im.Rgb(Px(cxMm + 30), cy)));
    // The centre hole: outlined, open in the middle.
    EXPECT_TRUE(GreyNear(im, Px(cxMm - 8.5), cy));
    EXPECT_TRUE(GreyNear(im, Px(cxMm + 8.5), cy));
    EXPECT_TRUE(White(im.Rgb(cx, cy)));
    EXPECT_TRUE(White(im.Rgb(Px(cxMm + 5), cy)));
  }
}

}  // namespace

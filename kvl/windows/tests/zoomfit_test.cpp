// The zoom that fits a width and height (design units) into the board of
// the sample project's window tree, against a model of the rule written
// here: the area is the design frame less the rulers (each 25 pixels when
// shown) and 20 pixels on every side (at least 1 pixel); each axis gives
// the quotient size x 96 / area to the nearest whole value, the larger one
// is raised to the next multiple of 25 and held between 300 (400 %) and
// 4000 (30 %).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>

#include "canvas/ruler.h"
#include "designs/designs.h"
#include "doc/view.h"
#include "gxwin/gxwin.h"
#include "kvtest.h"
#include "windows/board.h"
#include "windows/tests/shellboard.h"

namespace {

// A mul-div to the nearest whole value, for sizes and areas that are not
// negative.
int64_t Nearest(int64_t size, int64_t area) { return (2 * size * 96 + area) / (2 * area); }

int32_t ModelFit(int64_t width, int64_t height, int64_t areaWidth, int64_t areaHeight) {
  int64_t z = std::max(Nearest(width, areaWidth), Nearest(height, areaHeight));
  z = (z + 24) / 25 * 25;
  return static_cast<int32_t>(std::clamp<int64_t>(z, 300, 4000));
}

class ZoomFit : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = kvtest::NewTempDir("zoomfit");
    const std::string path = dir_ + "/summer.kvd";
    ASSERT_TRUE(kvtest::WriteFile(path, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
    ASSERT_TRUE(kvtest::OpenShellBoard(path, u"KVZOOMFITTEST", &tree_));
  }
  void TearDown() override {
    if (tree_.board) kvtest::CloseShellBoard(&tree_);
  }
  // The area a fit fills, from the board's design frame.
  void Area(int32_t* width, int32_t* height) {
    RECT frame{};
    winGetDesignFrameRect(tree_.board, &frame);
    const int32_t vertical = rulerVertCommand(tree_.view->verticalRuler, RULER_SIZE, 0, 0);
    const int32_t horizontal = rulerHorzCommand(tree_.view->horizontalRuler, RULER_SIZE, 0, 0);
    EXPECT_TRUE(vertical == 0 || vertical == 25) << vertical;
    EXPECT_TRUE(horizontal == 0 || horizontal == 25) << horizontal;
    *width = std::max(1, frame.right - frame.left - vertical - 40);
    *height = std::max(1, frame.bottom - frame.top - horizontal - 40);
  }

  std::string dir_;
  kvtest::ShellBoard tree_;
};

// A size whose exact quotient over the area lies within a tenth of q (so
// that it is q to the nearest whole value); with pastWhole, one whose
// exact quotient lies between q + 0.05 and q + 0.45. -1 when none.
int64_t SizeFor(int64_t q, int64_t area, bool pastWhole = false) {
  for (int64_t s = std::max<int64_t>(0, q * area / 96 - 2); s <= q * area / 96 + area; ++s) {
    const int64_t off = s * 96 - q * area;  // the quotient's excess, times the area
    if (!pastWhole && 10 * off <= area && -10 * off <= area) return s;
    if (pastWhole && 20 * off > area && 20 * off < 9 * area) return s;
  }
  return -1;
}

TEST_F(ZoomFit, TheLargerQuotientRaisedToAMultipleOf25WithinItsLimits) {
  int32_t aw = 0, ah = 0;
  Area(&aw, &ah);
  // A size can hit any whole quotient only on an area wider than 96 x 5.
  ASSERT_GT(aw, 480);
  ASSERT_GT(ah, 480);
  struct Case {
    const char* what;
    int64_t qx, qy;
    bool pastWhole;  // x's exact quotient a little past qx
    int32_t zoom;
  } cases[] = {
      {"1177 is raised to 1200 (100 %)", 1177, 0, false, 1200},
      {"1200 stays", 1200, 0, false, 1200},
      {"1201 is raised to 1225", 1201, 0, false, 1225},
      {"the height's quotient when it is the larger", 900, 1201, false, 1225},
      {"the width's quotient when it is the larger", 1201, 900, false, 1225},
      {"a quotient a little past 1175 is 1175 to the nearest and stays", 1175, 0, true, 1175},
      {"past 4000 is held at 4000 (30 %)", 4130, 100, false, 4000},
      {"4000 itself", 4000, 3990, false, 4000},
      {"below 300 is held at 300 (400 %)", 120, 180, false, 300},
      {"nothing to fit gives 300", 0, 0, false, 300},
  };
  for (const Case& c : cases) {
    const int64_t w = SizeFor(c.qx, aw, c.pastWhole), h = SizeFor(c.qy, ah);
    ASSERT_GE(w, 0) << c.what;
    ASSERT_GE(h, 0) << c.what;
    int32_t zoom = -7, bw = 0, bh = 0;
    ASSERT_EQ(mfFitZoom(tree_.view, static_cast<int32_t>(w), static_cast<int32_t>(h), &zoom, &bw, &bh), 0) << c.what;
    EXPECT_EQ(zoom, c.zoom) << c.what << " (" << w << " x " << h << " into " << aw << " x " << ah << ")";
    EXPECT_EQ(bw, aw) << c.what;
    EXPECT_EQ(bh, ah) << c.what;
  }

  // Any size against the model.
  const uint32_t fresh = std::random_device{}();
  std::printf("ZoomFit seed %u\n", fresh);
  for (const uint32_t seed : {1u, 2u, 3u, fresh}) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int32_t> size(0, 300000);
    for (int i = 0; i < 400; ++i) {
      const int32_t w = size(random), h = i % 4 == 0 ? 0 : size(random);
      int32_t zoom = 0;
      ASSERT_EQ(mfFitZoom(tree_.view, w, h, &zoom, nullptr, nullptr), 0);
      ASSERT_EQ(zoom, ModelFit(w, h, aw, ah)) << "seed " << seed << ": " << w << " x " << h;
    }
  }
}

}  // namespace

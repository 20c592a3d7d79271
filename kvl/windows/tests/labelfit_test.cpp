// The label view's fit of the sample project's board: at open, and with
// Fit to Window from a fixed zoom on two board sizes, the label grown by
// its bleed on both sides fills the board as the fit rule says (the area is the design
// frame less the rulers and 20 pixels on every side; the larger quotient
// size x 96 / area, to the nearest whole value, raised to a multiple of 25
// and held between 300 and 4000). The label sizes come from the block's
// own geometry, not from the extent the view asks for.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "canvas/ruler.h"
#include "designs/designs.h"
#include "doc/view.h"
#include "gxwin/gxwin.h"
#include "kvtest.h"
#include "stocks/layoutgeom.h"
#include "windows/board.h"
#include "windows/tests/shellboard.h"

namespace {

int64_t Nearest(int64_t size, int64_t area) { return (2 * size * 96 + area) / (2 * area); }

class LabelFit : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = kvtest::NewTempDir("labelfit");
    const std::string path = dir_ + "/summer.kvd";
    ASSERT_TRUE(kvtest::WriteFile(path, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
    ASSERT_TRUE(kvtest::OpenShellBoard(path, u"KVLABELFITTEST", &tree_));
  }
  void TearDown() override {
    if (tree_.board) kvtest::CloseShellBoard(&tree_);
  }
  void Command(uint32_t id) { SendMessage(tree_.window, WM_COMMAND, MAKEWPARAM(id, 0), 0); }
  // The zoom the rule gives a block's label with its bleed on the board.
  int32_t RuleZoom(int32_t block) {
    const LABELPARTSTR* g = stkBlockGeometry(tree_.set, block, 0);
    EXPECT_NE(g, nullptr) << block;
    if (!g) return 0;
    const int64_t w = int64_t{g->width} + 2 * g->marginX, h = int64_t{g->height} + 2 * g->marginY;
    RECT frame{};
    winGetDesignFrameRect(tree_.board, &frame);
    const int32_t vertical = rulerVertCommand(tree_.view->verticalRuler, RULER_SIZE, 0, 0);
    const int32_t horizontal = rulerHorzCommand(tree_.view->horizontalRuler, RULER_SIZE, 0, 0);
    const int64_t aw = std::max(1, frame.right - frame.left - vertical - 40);
    const int64_t ah = std::max(1, frame.bottom - frame.top - horizontal - 40);
    int64_t z = std::max(Nearest(w, aw), Nearest(h, ah));
    z = (z + 24) / 25 * 25;
    return static_cast<int32_t>(std::clamp<int64_t>(z, 300, 4000));
  }

  std::string dir_;
  kvtest::ShellBoard tree_;
};

TEST_F(LabelFit, AtOpenAndByFitToWindowTheLabelWithItsBleedFillsTheBoard) {
  ASSERT_EQ(tree_.set->viewMode, 2) << "the project opens in label view";
  EXPECT_EQ(tree_.view->zoom, RuleZoom(0)) << "the fit at open";
  EXPECT_EQ(tree_.view->zoomMode, 2);

  // Fit to Window from full size, on two board sizes, so that one fit
  // cannot pass for the other.
  const struct {
    int32_t width, height;
  } boards[] = {{1200, 1000}, {700, 600}};
  std::set<int32_t> zooms;
  for (const auto& b : boards) {
    MoveWindow(tree_.board, 0, 0, b.width, b.height, 1);
    SendMessage(tree_.board, WM_SIZE, 0, MAKELPARAM(b.width, b.height));
    Command(480);  // 100 %
    ASSERT_EQ(tree_.view->zoom, 1200) << b.width;
    Command(143);  // Fit to Window
    EXPECT_EQ(tree_.view->zoom, RuleZoom(0)) << b.width;
    EXPECT_EQ(tree_.view->zoomMode, 2) << b.width;
    zooms.insert(tree_.view->zoom);
  }
  EXPECT_EQ(zooms.size(), 2u);

  // A window resized while fitting re-fits to the new board.
  MoveWindow(tree_.board, 0, 0, 900, 800, 1);
  SendMessage(tree_.board, WM_SIZE, 0, MAKELPARAM(900, 800));
  EXPECT_EQ(tree_.view->zoom, RuleZoom(0)) << "after the resize";
}

}  // namespace

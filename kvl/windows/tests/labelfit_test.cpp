// The label view's fit of the sample project's board: at open, and with
// Fit to Window from a fixed zoom on two board sizes and on a stock of
// another label size, the label grown by its bleed on both sides fills the
// board as the fit rule says (windows/tests/fitrule.h). The sample's label
// size comes from the block's geometry, the other stock's from its stock
// table. In label view the rulers count from the label's corner snapped to
// a pixel at whatever zoom the view shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "canvas/ruler.h"
#include "designs/designs.h"
#include "doc/view.h"
#include "gxwin/gxwin.h"
#include "kvtest.h"
#include "stocks/layoutgeom.h"
#include "windows/board.h"
#include "windows/stockchange.h"
#include "windows/tests/fitrule.h"
#include "windows/tests/shellboard.h"

namespace {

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
    return kvtest::FitRuleZoomOn(tree_.board, tree_.view, w, h);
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

// On a stock whose label differs in size, Fit to Window fits that label:
// the DVD case cover sheet's one part, 273 x 183 mm unturned with no bleed
// (the stock table's own figures), fits at another zoom than the sample's
// disc.
TEST_F(LabelFit, OnAStockOfAnotherLabelSizeFitToWindowFitsThatLabel) {
  const int32_t sampleZoom = RuleZoom(tree_.view->block);
  ASSERT_EQ(tree_.view->zoom, sampleZoom);
  int32_t mapping[LAYOUT_MAX_BLOCKS] = {};
  for (int32_t& m : mapping) m = 1;
  gxScriptAdd("box * -> 1");
  ASSERT_EQ(winChangeStock(tree_.view, tree_.set, mapping, u"#2003,0"), 0);
  gxScriptClear();
  ASSERT_EQ(tree_.view->block, 0);
  const GXCHAR* type = stkBlockTypeName(tree_.set, 0, tree_.view->layout);
  ASSERT_EQ(std::u16string(type ? type : u""), u"DVDCover");
  const auto mm = [](double v) { return static_cast<int64_t>(std::lround(v * 1200 / 25.4)); };
  const int32_t fitted = kvtest::FitRuleZoomOn(tree_.board, tree_.view, mm(273), mm(183));
  ASSERT_NE(fitted, sampleZoom) << "the two labels fit at different zooms";
  Command(480);
  ASSERT_EQ(tree_.view->zoom, 1200);
  Command(143);  // Fit to Window
  EXPECT_EQ(tree_.view->zoom, fitted);
  EXPECT_EQ(tree_.view->zoomMode, 2);
}

// In label view both rulers count from the current label's corner snapped
// to a screen pixel at the zoom the view shows, after every zoom change
// (fixed zooms, zoom in and out, fits), not at the zoom the cell was
// entered with.
TEST_F(LabelFit, TheRulersCountFromTheLabelSnappedAtEveryZoom) {
  ASSERT_EQ(tree_.set->viewMode, 2);
  const DOCUMENTSTR* d = tree_.view->document;
  const auto snap = [](int32_t value, int32_t zoom) { return value * 96 / zoom * zoom / 96; };
  const struct {
    uint32_t command;
    const char* what;
  } steps[] = {{480, "100 %"}, {143, "Fit to Window"}, {145, "Zoom In"},   {143, "Fit to Window again"},
               {146, "Zoom Out"}, {483, "200 %"},   {484, "75 %"},        {485, "50 %"}};
  for (const auto& s : steps) {
    Command(s.command);
    const int32_t zoom = tree_.view->zoom;
    RULERSTATE h{}, v{};
    ASSERT_EQ(rulerGetState(tree_.view->horizontalRuler, &h), 1);
    ASSERT_EQ(rulerGetState(tree_.view->verticalRuler, &v), 1);
    EXPECT_EQ(h.zoom, zoom) << s.what;
    EXPECT_EQ(h.objectZero, snap(d->cellOrigin[0], zoom)) << s.what << " at " << zoom;
    EXPECT_EQ(v.objectZero, snap(d->cellOrigin[1], zoom)) << s.what << " at " << zoom;
    EXPECT_EQ(v.designPage, d->cellPage) << s.what;
  }
}

}  // namespace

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
#include <cstdio>
#include <random>
#include <set>
#include <sstream>
#include <string>

#include "canvas/ruler.h"
#include "designs/designs.h"
#include "doc/document.h"
#include "doc/pages.h"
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

  void Resize(int32_t width, int32_t height) {
    MoveWindow(tree_.board, 0, 0, width, height, 1);
    SendMessage(tree_.board, WM_SIZE, 0, MAKELPARAM(width, height));
  }
  // Where the current label (with its bleed) stands in the view's window,
  // in pixels, and the window's size.
  struct Placement {
    double left, top, right, bottom, width, height;
  };
  bool Place(Placement* out) {
    const VIEWSTR* v = tree_.view;
    const int32_t side = v->side == 1 ? 6 : 5;
    RECT label{};
    int32_t rotation = 0;
    if (!stkLabelRect(tree_.set, v->block, v->design, side, 0x2 | 0x8, &label, &rotation, v->layout)) return false;
    const int32_t page = stkDesignPageIndex(tree_.set, v->block, v->design, side, v->layout);
    if (page < 0 || page >= v->document->pageCount) return false;
    const int32_t top = v->document->pages[page].top;
    RECT client{};
    GetClientRect(v->window, &client);
    const double perUnit = 96.0 / v->zoom;
    *out = {(label.left - v->scrollX) * perUnit,       (label.top + top - v->scrollY) * perUnit,
            (label.right - v->scrollX) * perUnit,      (label.bottom + top - v->scrollY) * perUnit,
            static_cast<double>(client.right - client.left), static_cast<double>(client.bottom - client.top)};
    return true;
  }
  // Empty when the label stands as label view places it at any zoom: in
  // the middle of the window along each side where it fits with the
  // board's 20-pixel rim, else from its corner less the rim; a fit shows
  // all of it.
  std::string Misplaced(bool fit) {
    Placement p{};
    if (!Place(&p)) return "no label";
    std::ostringstream why;
    constexpr double kRim = 20, kPixel = 1.0;
    const auto side = [&](const char* name, double from, double to, double window) {
      if (to - from + 2 * kRim <= window) {
        if (std::fabs((from + to) / 2 - window / 2) > kPixel) why << name << " not centred; ";
      } else if (std::fabs(from - kRim) > kPixel) {
        why << name << " not from the label's corner; ";
      }
      if (fit && (from < -kPixel || to > window + kPixel)) why << name << " not all in view; ";
    };
    side("across", p.left, p.right, p.width);
    side("down", p.top, p.bottom, p.height);
    if (!why.str().empty())
      why << "label " << p.left << "," << p.top << " - " << p.right << "," << p.bottom << " in " << p.width << "x"
          << p.height << " at zoom " << tree_.view->zoom;
    return why.str();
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

// In label view every zoom command places the label as the view's scroll
// limits say at that zoom: fixed zooms (100, 200, 75, 50 %), zoom in and
// out, the strip's default zoom and Fit to Window, in turn on the board
// the sample opens with, then at random on boards of random sizes.
TEST_F(LabelFit, EveryZoomCentresTheLabelOrShowsItFromItsCorner) {
  ASSERT_EQ(tree_.set->viewMode, 2);
  const struct {
    uint32_t command;
    const char* what;
  } steps[] = {{480, "100 %"}, {484, "75 %"},          {485, "50 %"},          {480, "100 % again"},
               {483, "200 %"}, {143, "Fit to Window"}, {485, "50 % from a fit"}, {480, "100 % from 50 %"},
               {404, "default zoom"}, {143, "Fit"},   {404, "default zoom from a fit"}, {404, "default zoom again"},
               {145, "Zoom In"}, {146, "Zoom Out"}};
  for (const auto& s : steps) {
    Command(s.command);
    EXPECT_EQ(Misplaced(s.command == 143), "") << s.what;
  }
  // A board of this size left the label off-centre at 200 %.
  Resize(898, 853);
  Command(143);
  Command(483);
  EXPECT_EQ(Misplaced(false), "") << "200 % on 898 x 853";

  const uint32_t fresh = std::random_device{}();
  std::printf("zoom placement seed %u\n", fresh);
  const uint32_t commands[] = {143, 480, 483, 484, 485, 145, 146, 404};
  for (const uint32_t seed : {1u, 2u, fresh}) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int32_t> width(160, 2600), height(140, 2000);
    std::uniform_int_distribution<size_t> pick(0, std::size(commands) - 1);
    int32_t failures = 0;
    for (int32_t i = 0; i < 25 && failures < 5; ++i) {
      const int32_t w = width(random), h = height(random);
      const uint32_t command = commands[pick(random)];
      Resize(w, h);
      Command(command);
      const std::string why = Misplaced(command == 143);
      if (!why.empty()) ++failures;
      EXPECT_EQ(why, "") << "seed " << seed << " board " << w << "x" << h << " command " << command;
    }
  }
}

}  // namespace

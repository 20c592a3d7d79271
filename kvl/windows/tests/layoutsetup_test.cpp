// The first design cell of a layout set and the view hook of label
// documents.
#include <gtest/gtest.h>

#include "designs/designs.h"
#include "stocks/layoutgeom.h"
#include "doc/document.h"
#include "doc/view.h"
#include "windows/layoutsetup.h"

namespace {

// Runs winFindFirstLayout, winLayoutSetHook and winLayoutDesignPage on a layout set built in
// memory, with no file or window behind it. Each test gets a fresh document and set from the
// fixture, then describes its blocks by geometry flags alone through Blocks. The set is created
// after the document's pools and freed before them. The document does not point to the set unless
// a test links the two itself.
class FirstLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    for (auto& p : doc_.pools) p = vpCreatePool(0, 0, 4096, 1024, 1);
    set_ = stkNewLayoutSet(nullptr, &doc_, 0);
    ASSERT_NE(set_, nullptr);
  }
  void TearDown() override {
    stkFreeLayoutSet(set_);
    for (auto& p : doc_.pools) vpFreePool(p);
  }
  // Installs blocks with the given geometry flags.
  void Blocks(std::initializer_list<uint16_t> flags) {
    // One flags value makes one block of a single label, so the list may hold at most
    // LAYOUT_MAX_BLOCKS values.
    SHEETLAYOUTSTR sheet{};
    sheet.sides = 2;
    sheet.blocks = sheet.items = static_cast<uint32_t>(flags.size());
    LABELPARTSTR g[LAYOUT_MAX_BLOCKS] = {};
    int i = 0;
    for (uint16_t f : flags) {
      g[i].flags = f;
      g[i].columns = g[i].rows = 1;
      ++i;
    }
    ASSERT_EQ(stkSetLayoutParts(set_, &sheet, g, 0), 1);
  }
  DOCUMENTSTR doc_{};
  LAYOUTSETSTR* set_ = nullptr;
};

TEST_F(FirstLayout, TheFirstShownBlockAndSide) {
  // In the fourth case block 0 is two-sided with neither side used, so it is skipped; block 1 uses
  // only its back, which gives block 1, side 1.
  struct Case {
    const char* name;
    std::initializer_list<uint16_t> flags;
    int32_t block, side;
  } cases[] = {
      {"plain first block", {0, 0}, 0, 0},
      {"hidden blocks are passed over", {GEO_HIDDEN_BLOCK, 0}, 1, 0},
      {"all hidden: block 0, front", {GEO_HIDDEN_BLOCK, GEO_HIDDEN_BLOCK}, 0, 0},
      {"side options without a side are passed over", {GEO_TWO_SIDED, GEO_TWO_SIDED | GEO_BACK_USED}, 1, 1},
      {"front used shows the front", {GEO_TWO_SIDED | GEO_FRONT_USED | GEO_BACK_USED}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Blocks(c.flags);
    // Starting at -1, which no case expects, shows up an output left unwritten.
    int32_t layout = -1, block = -1, side = -1;
    winFindFirstLayout(set_, &layout, &block, &side);
    EXPECT_EQ(layout, 0);
    EXPECT_EQ(block, c.block);
    EXPECT_EQ(side, c.side);
  }
  // Each output pointer may be null.
  winFindFirstLayout(set_, nullptr, nullptr, nullptr);
}

TEST_F(FirstLayout, OffScreenPaintingForBackgroundModeAndLabelBlocksWithAKind) {
  Blocks({0, 0});
  stkBlockDef(set_, 1, 0)->kind = 2;
  doc_.documentKind = DOCKIND_LABEL;
  doc_.layoutSet = set_;
  VIEWSTR view{};
  view.document = &doc_;
  view.layout = 0;
  view.block = 0;
  EXPECT_EQ(winLayoutSetHook(2, &view, 0, 0), 0);
  view.block = 1;
  EXPECT_EQ(winLayoutSetHook(2, &view, 0, 0), 1);
  // Tool mode 23 alone is enough: block 0, which gave 0 above, now gives 1.
  view.toolMode = 23;
  view.block = 0;
  EXPECT_EQ(winLayoutSetHook(2, &view, 0, 0), 1);
  EXPECT_EQ(winLayoutSetHook(7, &view, 0, 0), 0);
  // The link is dropped before TearDown frees the set.
  doc_.layoutSet = nullptr;
}

// Scrolling in background size and position mode hides the label frame's
// handles before the scroll and shows them after; other modes leave them.
TEST_F(FirstLayout, ScrollingInBackgroundModeHidesTheFrameHandles) {
  VIEWSTR view{};
  view.document = &doc_;
  // This flag is a global, so the test puts it back to 0 at its end.
  winDrawFrameHandles = 1;
  view.toolMode = 1;
  EXPECT_EQ(winLayoutSetHook(1, &view, 0, 0), 0);
  EXPECT_EQ(winDrawFrameHandles, 1);
  view.toolMode = 23;
  // The third argument is 0 before the scroll and 1 after it.
  EXPECT_EQ(winLayoutSetHook(1, &view, 1, 0), 0);
  EXPECT_EQ(winDrawFrameHandles, 1);
  EXPECT_EQ(winLayoutSetHook(1, &view, 0, 0), 0);
  EXPECT_EQ(winDrawFrameHandles, 0);
  EXPECT_EQ(winLayoutSetHook(1, &view, 1, 0), 0);
  EXPECT_EQ(winDrawFrameHandles, 1);
  winDrawFrameHandles = 0;
}

// Laying out one design cell needs the document's main flow.
TEST_F(FirstLayout, DesignPageWithoutAMainFlowIsNotLaidOut) {
  Blocks({0});
  EXPECT_EQ(winLayoutDesignPage(set_, &doc_, nullptr, 0, 0, 0, 0), 0);
  EXPECT_EQ(winLayoutDesignPage(nullptr, &doc_, nullptr, 0, 0, 0, 0), 0);
}

}  // namespace

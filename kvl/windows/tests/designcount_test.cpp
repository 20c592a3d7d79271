// The Add or Delete Designs dialog: what it offers for a block's design
// count, how it keeps its numbers in their limits, when it takes OK, and
// designs added and deleted through it on a new document; the Safe Margins
// dialog's switch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "designs/designs.h"
#include "doc/document.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "windows/designcount.h"
#include "windows/designwin_pending.h"
#include "newdocfixture.h"

namespace {

struct Items {
  std::vector<GXGENDIALOGSTR> items = std::vector<GXGENDIALOGSTR>(WIN_DC_DEL_FIRST + 1);
  int64_t& operator[](int32_t i) { return items[i].value; }
};

TEST(DesignCountDialog, OffersAddingAndDeletingByTheBlocksDesignCount) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  struct Case {
    int32_t count, current, mode;
    int32_t shown, addLimit, choice;
    uint32_t addFlags, deleteFlags;
    int32_t first, firstMax, delCount, delCountMax;
    bool deleteTitle;
  } cases[] = {
      // 80 designs: only deleting, even when adding was asked for.
      {80, 4, -1, 1, 0, 1, WIN_DC_UNAVAILABLE | WIN_DC_NOT_FIRST, 0, 5, 80, 1, 76, true},
      // One design: only adding, even when deleting was asked for.
      {1, 0, 0, 1, 32, 0, 0, WIN_DC_UNAVAILABLE | WIN_DC_NOT_FIRST, 1, 1, 1, 1, false},
      {49, 0, 1, 1, 31, 0, 0, WIN_DC_NOT_FIRST, 1, 49, 1, 48, false},
      {10, 0, -1, 1, 32, 0, 0, 0, 1, 10, 1, 9, false},
      {10, 3, 0, 1, 32, 1, WIN_DC_NOT_FIRST, 0, 4, 10, 1, 7, true},
  };
  for (const Case& c : cases) {
    Items it;
    DESIGNCOUNTCTX ctx{};
    const std::string what = "count " + std::to_string(c.count) + " mode " + std::to_string(c.mode);
    ASSERT_EQ(winDesignCountSetup(&ctx, it.items.data(), 5, c.count, c.current, c.mode), c.shown) << what;
    EXPECT_EQ(ctx.addLimit, c.addLimit) << what;
    EXPECT_EQ(it[WIN_DC_CHOICE], c.choice) << what;
    EXPECT_EQ(ctx.entryFlags[0], c.addFlags) << what;
    EXPECT_EQ(ctx.entryFlags[1], c.deleteFlags) << what;
    if (c.count > 1) {
      EXPECT_EQ(it[WIN_DC_DEL_FIRST], c.first) << what;
      EXPECT_EQ(it.items[WIN_DC_DEL_FIRST].upper, c.firstMax) << what;
      EXPECT_EQ(it[WIN_DC_DEL_COUNT], c.delCount) << what;
      EXPECT_EQ(it.items[WIN_DC_DEL_COUNT].upper, c.delCountMax) << what;
    }
    EXPECT_EQ(std::u16string(ctx.title) == u"Delete Designs", c.deleteTitle) << what;
  }
}

TEST(DesignCountDialog, KeepsItsNumbersInTheirLimits) {
  struct Case {
    int32_t count;
    int32_t item, value;     // the change
    int32_t first, delCount;  // before the change
    int32_t wantAdd, wantFirst, wantCount, wantFirstMax, wantCountMax;
  } cases[] = {
      // 40 to add is set back to the add limit.
      {10, WIN_DC_ADD_COUNT, 40, 1, 1, 32, 1, 1, 10, 9},
      {49, WIN_DC_ADD_COUNT, 40, 1, 1, 31, 1, 1, 10, 9},
      // From the first design at most c - 1 go.
      {10, WIN_DC_DEL_COUNT, 10, 1, 1, 1, 1, 9, 2, 9},
      {10, WIN_DC_DEL_COUNT, 0, 1, 1, 1, 1, 1, 10, 9},
      {60, WIN_DC_DEL_COUNT, 50, 1, 1, 1, 1, 32, 29, 59},
      // A count reaching past the end moves the first design back.
      {10, WIN_DC_DEL_COUNT, 5, 8, 1, 1, 6, 5, 6, 5},
      // A first design past the end is the last; the count follows it.
      {10, WIN_DC_DEL_FIRST, 12, 1, 3, 1, 10, 1, 10, 1},
      {10, WIN_DC_DEL_FIRST, 0, 5, 3, 1, 1, 3, 8, 9},
      {10, WIN_DC_DEL_FIRST, 9, 1, 4, 1, 9, 2, 9, 2},
  };
  for (const Case& c : cases) {
    Items it;
    DESIGNCOUNTCTX ctx{};
    ASSERT_EQ(winDesignCountSetup(&ctx, it.items.data(), 5, c.count, 0, -1), 1);
    it[WIN_DC_DEL_FIRST] = c.first;
    it[WIN_DC_DEL_COUNT] = c.delCount;
    it[c.item] = c.value;
    winDesignCountChanged(&ctx, it.items.data(), 5, c.item);
    const std::string what = "count " + std::to_string(c.count) + " item " + std::to_string(c.item) + " value " +
                             std::to_string(c.value);
    EXPECT_EQ(it[WIN_DC_ADD_COUNT], c.wantAdd) << what;
    EXPECT_EQ(it[WIN_DC_DEL_FIRST], c.wantFirst) << what;
    EXPECT_EQ(it[WIN_DC_DEL_COUNT], c.wantCount) << what;
    if (c.item != WIN_DC_ADD_COUNT) {
      EXPECT_EQ(it.items[WIN_DC_DEL_FIRST].upper, c.wantFirstMax) << what;
      EXPECT_EQ(it.items[WIN_DC_DEL_COUNT].upper, c.wantCountMax) << what;
    }
  }
}

TEST(DesignCountDialog, TakesOkOnlyWhenADesignRemains) {
  struct Case {
    int32_t choice, first, count, accepted;
  } cases[] = {
      {1, 1, 10, 0}, {1, 9, 3, 0}, {1, 2, 9, 1}, {1, 10, 1, 1}, {0, 1, 10, 1},
  };
  for (const Case& c : cases) {
    Items it;
    DESIGNCOUNTCTX ctx{};
    ASSERT_EQ(winDesignCountSetup(&ctx, it.items.data(), 5, 10, 0, -1), 1);
    it[WIN_DC_CHOICE] = c.choice;
    it[WIN_DC_DEL_FIRST] = c.first;
    it[WIN_DC_DEL_COUNT] = c.count;
    EXPECT_EQ(winDesignCountAccepts(&ctx, it.items.data(), 5), c.accepted) << c.first << " " << c.count;
  }
}

class DesignCountWindow : public NewDocWindowTest {
 protected:
  DesignCountWindow() : NewDocWindowTest(u"KVDESIGNCOUNTTEST", u"#2001,0") {}
  int32_t Count() { return mfBlock(record_->layoutSet, view_->layout, view_->block)->designCount; }
};

TEST_F(DesignCountWindow, AddsAndDeletesDesignsThroughTheDialog) {
  LAYOUTSETSTR* set = record_->layoutSet;
  ASSERT_EQ(Count(), 1);
  // 40 typed is set back to 32; then 3.
  gxScriptAdd("dialog 1065: set 1 40; set 1 3; ok");
  EXPECT_EQ(winAddDeleteDesignDialog(board_, view_, set, -1), 1);
  EXPECT_EQ(Count(), 4);
  // Nine to delete from the second design is set back to three, so one
  // design remains.
  gxScriptAdd("dialog 1065: pick 0 1; set 4 2; set 3 9; ok");
  EXPECT_EQ(winAddDeleteDesignDialog(board_, view_, set, 0), 1);
  EXPECT_EQ(Count(), 1);
  EXPECT_EQ(gxScriptPending(), 0u);
  // Cancel changes nothing.
  gxScriptAdd("dialog 1065: set 1 5; cancel");
  EXPECT_EQ(winAddDeleteDesignDialog(board_, view_, set, 1), 0);
  EXPECT_EQ(Count(), 1);
  record_->document->modified = 0;  // closed without the save question
}

TEST_F(DesignCountWindow, SafeMarginsSwitchReachesTheSettingsAndTheButtons) {
  gxWriteCfgInt(u"BCPlumerix", u"UnprintableRegion", 0);
  gxScriptAdd("dialog 1219: set 0 1; ok");
  EXPECT_EQ(winSafeMarginsDialog(board_, record_->document, view_), 1);
  EXPECT_EQ(gxGetCfgInt(u"BCPlumerix", u"UnprintableRegion", 0), 1);
  char16_t text[64] = {0};
  ASSERT_TRUE(record_->marginsButton);
  GetWindowText(record_->marginsButton, text, 64);
  EXPECT_EQ(std::u16string(text), u"Safe Margins are on");
  gxScriptAdd("dialog 1219: set 0 0; cancel");
  winSafeMarginsDialog(board_, record_->document, view_);
  EXPECT_EQ(gxGetCfgInt(u"BCPlumerix", u"UnprintableRegion", 0), 1);
  gxScriptAdd("dialog 1219: set 0 0; ok");
  winSafeMarginsDialog(board_, record_->document, view_);
  EXPECT_EQ(gxGetCfgInt(u"BCPlumerix", u"UnprintableRegion", 0), 0);
  EXPECT_EQ(mfSettings()->safeMargins, 0);
  // The box starts from the switch in force, not from the stored setting:
  // with the switch on and the setting off, unticking it turns it off.
  mfSettings()->safeMargins = 1;
  gxScriptAdd("dialog 1219: set 0 0; ok");
  winSafeMarginsDialog(board_, record_->document, view_);
  EXPECT_EQ(mfSettings()->safeMargins, 0);
  mfSettings()->safeMargins = 0;
  gxWriteCfgInt(u"BCPlumerix", u"UnprintableRegion", 0);
}

}  // namespace

// The stock wizard, page by page from a script: the user template it
// writes holds one part whose chained grids are the blocks described;
// Back never checks, refused pages stay, Cancel writes nothing, and the
// block buttons keep between one and nine blocks.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "doc/layoutset.h"
#include "gxwin/gxres.h"
#include "gxwin/gxstatus.h"
#include "gxwin/gxtest.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "stocks/catalogues.h"
#include "stocks/customstock.h"
#include "stocks/layoutgeom.h"
#include "stocks/stocks.h"

extern const GXRESTABLE gxres_kvl;

namespace {

class StockWizard : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    gxScriptClear();
    dir_ = kvtest::NewTempDir("stockwizard");
    folder_ = dir_ + "/templates/";
    std::filesystem::create_directories(folder_);
    catSetFolders(u"", kvos::ToUtf16(folder_).c_str(), u"", kvos::ToUtf16(dir_ + "/index/").c_str());
  }
  void TearDown() override {
    catSetFolders(u"", u"", u"", u"");
    EXPECT_EQ(gxScriptPending(), 0u);
  }
  // The one part and its grids of the written template.
  bool Load(const std::string& file, SHEETLAYOUTSTR* sheet, LABELPARTSTR* items) {
    char16_t ref[300] = {0};
    stkFormatPathRef(ref, 300, kvos::ToUtf16(file).c_str());
    LABELSTOCKFILESTR* f = nullptr;
    LABELSTOCKLOCSTR* loc = stkResolveRef(nullptr, &f, ref);
    LABELSTOCKSTR stock{};
    const bool ok = loc && stkLoadStock(nullptr, f, loc, &stock) && stkBuildSheetLayout(nullptr, &stock, sheet, items);
    if (ok) name_ = kvos::ToUtf8(stkAppearanceName(&stock, 0) ? stkAppearanceName(&stock, 0) : u"");
    if (loc) stkFreeStock(&stock);
    if (loc) stkReleaseLoc(loc);
    return ok;
  }
  std::string dir_, folder_, name_;
};

TEST_F(StockWizard, WritesTheDescribedSheetAsOnePartWithItsBlocksChained) {
  gxScriptAdd("dialog 1111: ok");
  gxScriptAdd("dialog 1113: set 0 10200; set 1 13200; set 2 1; set 3 1; ok");
  gxScriptAdd("dialog 1115: set 1 3000; set 2 2000; set 3 -30; set 4 40; text 6 Address; ok");
  // Block 1 starts as a copy of block 0 and gets its own origin.
  gxScriptAdd(
      "dialog 1116: set 1 2; set 2 4; set 3 600; set 4 700; set 5 7000; set 6 9000; press 262; set 3 650; "
      "set 4 10200; set 2 1; set 6 0; ok");
  gxScriptAdd("dialog 1119: text 0 Home/office; ok");
  gxScriptAdd("dialog 1120: set 0 1; ok");
  char16_t path[261] = {0};
  int32_t create = 0;
  ASSERT_EQ(stkRunStockWizard(HWND(), path, 261, &create), 1);
  EXPECT_EQ(create, 1);
  EXPECT_EQ(kvos::ToUtf8(path), folder_ + "Home 1office.kvt");
  SHEETLAYOUTSTR sheet{};
  LABELPARTSTR items[STK_MAX_ITEMS] = {};
  ASSERT_TRUE(Load(folder_ + "Home 1office.kvt", &sheet, items));
  EXPECT_EQ(name_, "Home/office");
  EXPECT_EQ(sheet.pageWidth, 10200u);
  EXPECT_EQ(sheet.pageHeight, 13200u);
  EXPECT_EQ(sheet.blocks, 1u);
  EXPECT_EQ(sheet.items, 2u);
  EXPECT_EQ(items[0].next, 1);
  EXPECT_EQ(items[1].next, 0);
  struct Want {
    int16_t columns, rows, x, y, stepX, stepY;
  } want[] = {{2, 4, 600, 700, 7000, 9000}, {2, 1, 650, 10200, 7000, 0}};
  for (int32_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(items[i].columns, want[i].columns);
    EXPECT_EQ(items[i].rows, want[i].rows);
    EXPECT_EQ(items[i].originX, want[i].x);
    EXPECT_EQ(items[i].originY, want[i].y);
    EXPECT_EQ(items[i].stepX, want[i].stepX);
    EXPECT_EQ(items[i].stepY, want[i].stepY);
    EXPECT_EQ(items[i].width, 3000);
    EXPECT_EQ(items[i].height, 2000);
    EXPECT_EQ(items[i].offsetX, 30);
    EXPECT_EQ(items[i].marginY, 40);
  }
  stkFreeSheetLayout(&sheet);
}

TEST_F(StockWizard, BackNeverChecksRefusedPagesStayAndCancelWritesNothing) {
  gxScriptAdd("dialog 1111: press 3; ok");  // no page before the first
  gxScriptAdd("dialog 1111: ok");
  gxScriptAdd("dialog 1113: set 3 11; ok");  // eleven parts: refused
  gxScriptAdd("box * -> 1");
  gxScriptAdd("dialog 1113: set 3 1; ok");
  gxScriptAdd("dialog 1115: text 6 ; press 3; ok");  // back, not checked
  gxScriptAdd("dialog 1113: ok");
  gxScriptAdd("dialog 1115: text 6 ; ok");  // no description: refused
  gxScriptAdd("box * -> 1");
  gxScriptAdd("dialog 1115: set 1 119; text 6 Tag; ok");  // too small: refused
  gxScriptAdd("box * -> 1");
  gxScriptAdd("dialog 1115: set 1 3000; ok");
  gxScriptAdd("dialog 1116: set 1 3; set 5 100; ok");  // overlapping: refused
  gxScriptAdd("box * -> 1");
  gxScriptAdd("dialog 1116: set 1 1; ok");
  gxScriptAdd("dialog 1119: text 0 ; ok");  // no name: refused
  gxScriptAdd("box * -> 1");
  gxScriptAdd("dialog 1119: text 0 Tags; cancel");
  char16_t path[261] = {0};
  EXPECT_EQ(stkRunStockWizard(HWND(), path, 261, nullptr), 0);
  EXPECT_EQ(path[0], 0);
  EXPECT_TRUE(std::filesystem::is_empty(folder_));
}

TEST_F(StockWizard, BlockButtonsKeepOneToNineBlocksAndAnExistingFileIsAskedFor) {
  gxScriptAdd("dialog 1111: ok");
  gxScriptAdd("dialog 1113: ok");
  gxScriptAdd("dialog 1115: text 6 Tag; ok");
  // One block: remove does nothing; twelve adds stop at nine blocks.
  std::string blocks = "dialog 1116: press 264";
  for (int i = 0; i < 12; ++i) blocks += "; press 262";
  gxScriptAdd((blocks + "; ok").c_str());
  gxScriptAdd("dialog 1119: text 0 Tags; ok");
  gxScriptAdd("dialog 1120: ok");
  char16_t path[261] = {0};
  ASSERT_EQ(stkRunStockWizard(HWND(), path, 261, nullptr), 1);
  SHEETLAYOUTSTR sheet{};
  LABELPARTSTR items[STK_MAX_ITEMS] = {};
  ASSERT_TRUE(Load(folder_ + "Tags.kvt", &sheet, items));
  EXPECT_EQ(sheet.items, 9u);
  stkFreeSheetLayout(&sheet);
  // The same name again: No keeps the name page, then Cancel.
  gxScriptAdd("dialog 1111: ok");
  gxScriptAdd("dialog 1113: ok");
  gxScriptAdd("dialog 1115: text 6 Tag; ok");
  gxScriptAdd("dialog 1116: ok");
  gxScriptAdd("dialog 1119: text 0 Tags; ok");
  gxScriptAdd("box * -> 7");
  gxScriptAdd("dialog 1119: cancel");
  EXPECT_EQ(stkRunStockWizard(HWND(), path, 261, nullptr), 0);
  char16_t text[256] = {0};
  gxLastMessageBoxText(text, 256);
  EXPECT_EQ(kvos::ToUtf8(text), "This file already exists, Overwrite?");
}

}  // namespace

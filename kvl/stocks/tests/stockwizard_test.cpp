// The stock wizard, page by page from a script: the user template it
// writes holds one part whose chained grids are the blocks described;
// Back never checks, refused pages stay, Cancel writes nothing, and the
// block buttons keep between one and nine blocks. The blocks page's steps
// are kept as typed: a span for a plain grid, a pitch for a staggered one.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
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
#include "stocks/stockwizard.h"
#include "gxwin/dlgitems.h"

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

// The blocks page's typed values as the written stock keeps them, and
// where they put the labels: a plain grid's steps are its span (first
// label's near edge to the last label's far edge) shared out between the
// labels; a staggered grid's are the distance from one label to the next;
// a page left as it opened spans the sheet less half an inch a side.
TEST_F(StockWizard, TypedStepsAreKeptAsTheGridsSpanOrAStaggeredPitch) {
  struct Row {
    const char* blocks;  // the blocks page's answers
    int16_t stepX, stepY;
    uint16_t layout;  // 0x100 span or 0x4000 staggered
    int32_t label;    // a label of the grid and its top-left corner
    int32_t x, y;
  } rows[] = {
      {"set 1 2; set 2 3; set 3 600; set 4 700; set 5 7000; set 6 9000; set 7 0", 7000, 9000, 0x100, 5, 4600, 7700},
      {"set 1 3; set 2 1; set 3 300; set 4 700; set 5 9600; set 6 0; set 7 0", 9600, 0, 0x100, 2, 300 + 2 * 3300, 700},
      {"set 1 3; set 2 1; set 3 600; set 4 700; set 5 3200; set 6 500; set 7 1", 3200, 500, 0x4000, 1, 3800, 1200},
      {"set 1 3; set 2 1; set 3 600; set 4 700; set 5 3200; set 6 500; set 7 1", 3200, 500, 0x4000, 2, 7000, 700},
      {"", 10200 - 1200, 13200 - 1200, 0x100, 0, 600, 600},
  };
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.blocks);
    const std::string name = "Steps " + std::to_string(n++);
    gxScriptAdd("dialog 1111: ok");
    gxScriptAdd("dialog 1113: set 0 10200; set 1 13200; set 2 1; set 3 1; ok");
    gxScriptAdd("dialog 1115: set 1 3000; set 2 2000; set 3 0; set 4 0; text 6 Tag; ok");
    gxScriptAdd((std::string("dialog 1116: ") + row.blocks + (row.blocks[0] ? "; ok" : "ok")).c_str());
    gxScriptAdd(("dialog 1119: text 0 " + name + "; ok").c_str());
    gxScriptAdd("dialog 1120: ok");
    char16_t path[261] = {0};
    ASSERT_EQ(stkRunStockWizard(HWND(), path, 261, nullptr), 1);
    SHEETLAYOUTSTR sheet{};
    LABELPARTSTR items[STK_MAX_ITEMS] = {};
    ASSERT_TRUE(Load(folder_ + name + ".kvt", &sheet, items));
    EXPECT_EQ(items[0].stepX, row.stepX);
    EXPECT_EQ(items[0].stepY, row.stepY);
    EXPECT_EQ(items[0].flags & 0x4100, row.layout);
    RECT r{};
    int32_t rotation = 0;
    ASSERT_EQ(stkPartLabelRect(&sheet, items, 0, sizeof(LABELPARTSTR), row.label, 0, 0, &r, &rotation), 1);
    EXPECT_EQ(r.left, row.x);
    EXPECT_EQ(r.top, row.y);
    EXPECT_EQ(r.right - r.left, 3000);
    stkFreeSheetLayout(&sheet);
  }
}

// Each page, as it opens, shows its caption in the list font; the font
// lives as long as the wizard.
TEST_F(StockWizard, EveryPageShowsItsCaptionInTheListFont) {
  auto state = std::make_unique<CUSTOMWIZARDSTR>();
  CUSTOMWIZARDSTR& w = *state;
  stkWizardStart(&w, HWND());
  ASSERT_NE(w.stkWizardFont, nullptr);
  const struct {
    uint32_t page;
    int32_t control;
  } pages[] = {{1111, 200}, {1113, 210}, {1115, 240}, {1116, 260}, {1119, 300}, {1120, 310}};
  for (int32_t step = 0; step < STK_WIZ_STEPS; ++step) {
    SCOPED_TRACE(pages[step].page);
    w.step = step;
    w.items = gxLoadDialogData(gxGetAppRes(), pages[step].page, &w.count);
    ASSERT_NE(w.items, nullptr);
    stkWizardOpenPage(&w);
    int32_t inFont = 0;
    for (int32_t i = 0; i < w.count; ++i) {
      if (gxDlgGetItemFont(&w.items[i]) != w.stkWizardFont) continue;
      ++inFont;
      EXPECT_EQ(w.items[i].control, pages[step].control);
    }
    EXPECT_EQ(inFont, 1);
    for (int32_t i = 0; i < w.count; ++i) gxDlgSetItemFont(&w.items[i], nullptr);
    gxFreeDialogData(w.items, w.count);
    w.items = nullptr;
    w.count = 0;
  }
  stkWizardFree(&w);
  EXPECT_EQ(w.stkWizardFont, nullptr);
}

// Navigation from each page: Back names the page before without checking
// (none before the first), Next the page after once the page passes its
// check, check only answers whether it passed and names no page.
TEST_F(StockWizard, NavigationChecksOnlyGoingOnAndBackNeverChecks) {
  struct Row {
    int32_t step;
    const char* values;  // "item=value" pairs set on the page
    int32_t direction, want;
    bool told;  // a message was shown
  } rows[] = {
      {0, "", 0, -1, false},          {0, "", 1, 1, false},
      {1, "3=11", 0, 0, false},       {1, "3=11", 1, -1, true},
      {1, "3=11", -1, 0, true},       {1, "3=2", -1, 1, false},
      {1, "0=100", 1, -1, true},      {2, "1=119", 1, -1, true},
      {2, "1=119", 0, 1, false},      {3, "1=3;5=100", 1, -1, true},
      {3, "1=3;5=9000", 1, 4, false}, {3, "1=3;5=100", -1, 0, true},
      {4, "", 1, -1, true},           {5, "", 1, 6, false},
      {5, "", 0, 4, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.step) + " " + row.values + " " + std::to_string(row.direction));
    auto state = std::make_unique<CUSTOMWIZARDSTR>();
    CUSTOMWIZARDSTR& w = *state;
    stkWizardStart(&w, HWND());
    const uint32_t ids[] = {1111, 1113, 1115, 1116, 1119, 1120};
    // The pages before it were passed as they open.
    for (int32_t step = 0; step <= row.step; ++step) {
      w.step = step;
      w.items = gxLoadDialogData(gxGetAppRes(), ids[step], &w.count);
      ASSERT_NE(w.items, nullptr);
      stkWizardOpenPage(&w);
      if (step == 2 && w.items[STK_WIZ_LABEL_TEXT].text) gxCopyString(w.items[STK_WIZ_LABEL_TEXT].text, u"Tag", 128);
      if (step == 4 && step < row.step && w.items[0].text) gxCopyString(w.items[0].text, u"Nav", 128);
      if (step < row.step) {
        ASSERT_EQ(stkWizardNavigate(&w, 1), step + 1);
        for (int32_t i = 0; i < w.count; ++i) gxDlgSetItemFont(&w.items[i], nullptr);
        gxFreeDialogData(w.items, w.count);
        w.items = nullptr;
        w.count = 0;
      }
    }
    for (std::string pairs = row.values; !pairs.empty();) {
      const size_t end = pairs.find(';');
      const std::string pair = pairs.substr(0, end);
      pairs = end == std::string::npos ? "" : pairs.substr(end + 1);
      const size_t eq = pair.find('=');
      w.items[std::stoi(pair.substr(0, eq))].value = std::stoi(pair.substr(eq + 1));
    }
    for (int k = 0; k < 2; ++k) gxScriptAdd("box * -> 1");
    const size_t queued = gxScriptPending();
    EXPECT_EQ(stkWizardNavigate(&w, row.direction), row.want);
    EXPECT_EQ(gxScriptPending() < queued, row.told);
    gxScriptClear();
    stkWizardFree(&w);
  }
}

}  // namespace

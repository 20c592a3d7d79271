// The stock chooser of the new-document dialog over a small templates
// catalogue of built stock files, answered by scripts as a user would: the
// two pages, the group, subgroup and stock lists with the choices they
// remember, the search box and the find button, the quick picks, and the
// request the choice fills. Also the import wizard's recent files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "doc/catentry.h"
#include "gxmemman/pool.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/dlgfocus.h"
#include "gxwin/dlgitems.h"
#include "gxwin/dlgres.h"
#include "gxwin/gdi.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "kvtest.h"
#include "stktest.h"
#include "stocks/catalog.h"
#include "stocks/catalogues.h"
#include "stocks/catsearch.h"
#include "stocks/chooser.h"
#include "stocks/stocks.h"

extern const GXRESTABLE gxres_kvl;

namespace {

using stktest::A;
using stktest::U;

// The category Labels holds groups Discs (subgroups Brand X: Alpha, Beta,
// Gamma; Brand Y: Alpha Two), Other (Misc: Beta, Alpha Three) and Loose
// (the stock Delta filed right under the group); the
// quick-pick root "$Quick" holds Fast (Alpha) and "Slow [forcetemplate]"
// (Gamma). Gamma's stock is marked for quick start.
class Chooser : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    ASSERT_TRUE(gxCfgOpen(u"StockChooserTest"));
    gxScriptClear();
    folder_ = kvtest::NewTempDir();
    Save("stock Alpha\n  page 10000 14000\npart A\n  type CD\n  size 1000 1000\n", 7302);
    Save("stock Beta\n  page 10000 14000\npart Only\n  type Zed\n  size 1000 1000\n", 7303);
    Save("stock Gamma\n  page 10000 14000\n  attribute QuickStart = 1\npart Disc\n  type CD\n  size 2000 2000\n",
         7304);
    stkResetStockFilesForTest();
    ASSERT_EQ(stkScanStockFolder(U(folder_ + "/").c_str()), 1);
    catDefineAll();
    catCatalogue(0)->tree = gxInitHList(1);
    catCatalogue(5)->tree = gxInitHList(1);
    GXHLIST* t = catCatalogue(5)->tree;
    GXHLISTITEM* labels = gxAddHListItem(t, nullptr, u"Labels", 0, 0, 0, 0, -1);
    GXHLISTITEM* discs = gxAddHListItem(t, labels, u"Discs", 0, 0, 0, 0, -1);
    GXHLISTITEM* x = gxAddHListItem(t, discs, u"Brand X", 0, 0, 0, 0, -1);
    Add(x, u"Alpha", u"#7302,0");
    Add(x, u"Beta", u"#7303,0");
    Add(x, u"Gamma", u"#7304,0");
    GXHLISTITEM* y = gxAddHListItem(t, discs, u"Brand Y", 0, 0, 0, 0, -1);
    Add(y, u"Alpha Two", u"#7302,0");
    GXHLISTITEM* other = gxAddHListItem(t, labels, u"Other", 0, 0, 0, 0, -1);
    GXHLISTITEM* misc = gxAddHListItem(t, other, u"Misc", 0, 0, 0, 0, -1);
    Add(misc, u"Beta", u"#7303,0");
    Add(misc, u"Alpha Three", u"#7302,0");
    GXHLISTITEM* loose = gxAddHListItem(t, labels, u"Loose", 0, 0, 0, 0, -1);
    Add(loose, u"Delta", u"#7303,0");
    GXHLISTITEM* quick = gxAddHListItem(t, nullptr, u"$Quick", 0, 0, 0, 0, -1);
    Add(quick, u"Fast", u"#7302,0");
    Add(quick, u"Slow [forcetemplate]", u"#7304,0");
    stkSetCurrentCategory(u"Labels");
  }
  void TearDown() override {
    gxScriptClear();
    catFree(5);
    catFree(0);
    catDefineAll();
    stkResetStockFilesForTest();
    gxCfgClose(0);
  }
  void Save(const std::string& text, int32_t id) {
    std::string withId = text;
    withId.insert(withId.find("  page"), "  id " + std::to_string(id) + "\n");
    stktest::Save(stktest::Build(withId).bytes, folder_, "s" + std::to_string(id) + ".dbx");
  }
  void Add(GXHLISTITEM* parent, const char16_t* name, const char16_t* reference) {
    CATALOGSTR* stocks = catCatalogue(0);
    auto* e = static_cast<CATSTOCKENTRYSTR*>(vpAlloc(gxHListPool(stocks->tree), sizeof(CATSTOCKENTRYSTR)));
    ASSERT_TRUE(e);
    e->head.kind = CATENTRY_STOCK;
    const std::u16string r = reference;
    e->head.nameOffset = catPoolAppend(stocks, 0, static_cast<uint32_t>((r.size() + 1) * 2), r.c_str());
    e->description = e->printAddOn = e->keywords = -1;
    ASSERT_TRUE(gxAddHListItem(catCatalogue(5)->tree, parent, name, reinterpret_cast<intptr_t>(e), 0, 0, 0, -1));
  }

  // One run of the dialog as the frame runs it, from page `page`: the
  // result, the request, and the name of the item that was current.
  struct Run {
    int32_t result = -2;
    NEWDOCREQSTR request{};
    std::string item;
    int32_t page = -1;
    std::vector<std::u16string> groups, subgroups, rows;
  };
  static Run RunChooser(const std::string& script, int32_t page = 0) {
    Run r;
    if (!script.empty()) {
      EXPECT_TRUE(gxScriptAdd(script.c_str())) << script;
    }
    STKCHOOSERSTATE state{};
    int32_t count = 0;
    GXGENDIALOGSTR* items = gxLoadDialogData(gxGetAppRes(), STK_CHOOSER_DATA, &count);
    EXPECT_TRUE(items);
    state.items = items;
    state.itemCount = count;
    state.page = page;
    stkChooserPrepare(&state);
    items[STK_CHOOSER_ITEM_PAGE].value = page;
    if (gxGenDialogBox(gxGetAppRes(), STK_CHOOSER_DATA, HWND(), stkChooserFrameProc, items, count,
                       reinterpret_cast<intptr_t>(&state))) {
      int32_t flag = 0;
      r.result = stkChooserResult(0, &state, &r.request, &flag);
      EXPECT_EQ(flag, 1);
    }
    if (GXHLISTITEM* item = stkChooserItem(&state)) r.item = A(item->text);
    r.page = static_cast<int32_t>(items[STK_CHOOSER_ITEM_PAGE].value);
    r.groups = stkChooserGroups(&state);
    r.subgroups = stkChooserSubgroups(&state);
    r.rows = stkChooserRows(&state);
    stkChooserRelease(&state);
    EXPECT_EQ(state.chooser, nullptr);
    gxFreeDialogData(items, count);
    return r;
  }
  static std::string Setting(const char16_t* section) {
    GXCHAR value[512] = {};
    gxGetCfgString(section, u"Default", u"<none>", value, 512);
    return A(value);
  }
  std::string folder_;
};

TEST_F(Chooser, ListsChooseAndTheAdvancedPageRemembers) {
  struct Case {
    const char* what;
    std::string script;
    int32_t result;
    const char16_t* reference;
    const char* item;
  } cases[] = {
      {"the first stock of the first subgroup", "dialog 1070: press 103; ok", 0, u"#7302,0", "Alpha"},
      {"another row", "dialog 1070: press 103; set 16 1; ok", 0, u"#7303,0", "Beta"},
      {"another subgroup", "dialog 1070: press 103; set 15 1; ok", 0, u"#7302,0", "Alpha Two"},
      {"another group", "dialog 1070: press 103; set 14 1; set 16 1; ok", 0, u"#7302,0", "Alpha Three"},
      {"a stock right under its group is its own only row", "dialog 1070: press 103; set 14 2; ok", 0, u"#7303,0",
       "Delta"},
      {"OK on the compact page is refused", "dialog 1070: ok", -1, u"", "Alpha"},
      {"back to the compact page refuses OK", "dialog 1070: press 103; press 103; ok", -1, u"", "Alpha"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gxCfgClose(0);
    ASSERT_TRUE(gxCfgOpen(u"StockChooserTest"));
    ASSERT_TRUE(gxWriteCfgString(u"StockSelDefaults", u"Default", u""));
    ASSERT_TRUE(gxWriteCfgString(u"StockSelDefaults\\Discs", u"Default", u""));
    ASSERT_TRUE(gxWriteCfgString(u"StockSelDefaults\\Discs\\Brand X", u"Default", u""));
    const Run r = RunChooser(c.script);
    EXPECT_EQ(r.result, c.result);
    EXPECT_EQ(A(r.request.layouts[0].stockReference), A(c.reference));
    EXPECT_EQ(r.item, c.item);
    EXPECT_EQ(gxScriptUnscripted(), 0);
  }
  // The advanced page's OK wrote the group, the subgroup and the stock of
  // the last accepted choice; a new run opens on them.
  ASSERT_EQ(RunChooser("dialog 1070: press 103; set 15 1; ok").result, 0);
  EXPECT_EQ(Setting(u"StockSelDefaults"), "Discs");
  EXPECT_EQ(Setting(u"StockSelDefaults\\Discs"), "Brand Y");
  EXPECT_EQ(Setting(u"StockSelDefaults\\Discs\\Brand Y"), "Alpha Two");
  Run again = RunChooser("dialog 1070: ok", 1);
  EXPECT_EQ(again.result, 0);
  EXPECT_EQ(again.item, "Alpha Two");
  EXPECT_EQ(again.page, 1);
  // A cancelled run writes nothing, whatever it showed.
  ASSERT_TRUE(gxScriptAdd("dialog 1070: set 14 1; cancel"));
  EXPECT_EQ(RunChooser("", 1).result, -2);
  EXPECT_EQ(Setting(u"StockSelDefaults"), "Discs");
  // A remembered group that is gone opens the first group.
  ASSERT_TRUE(gxWriteCfgString(u"StockSelDefaults", u"Default", u"Gone"));
  EXPECT_EQ(RunChooser("dialog 1070: ok", 1).item, "Alpha Two");
}

TEST_F(Chooser, SearchRebuildsTheListsAndFindCycles) {
  // Typing selects the first group, subgroup and row of the result.
  Run r = RunChooser("dialog 1070: press 103; text 17 gamma; ok");
  EXPECT_EQ(r.result, 0);
  EXPECT_EQ(r.item, "Gamma");
  EXPECT_EQ(r.groups, (std::vector<std::u16string>{u"Discs"}));
  EXPECT_EQ(r.rows, (std::vector<std::u16string>{u"Gamma"}));
  r = RunChooser("dialog 1070: press 103; text 17 beta; ok");
  EXPECT_EQ(r.groups, (std::vector<std::u16string>{u"Discs", u"Other"}));
  EXPECT_EQ(r.item, "Beta");
  // Nothing found: empty lists, no entry, OK gives nothing.
  r = RunChooser("dialog 1070: press 103; text 17 zebra; ok");
  EXPECT_EQ(r.result, -1);
  EXPECT_TRUE(r.groups.empty());
  // The find button walks the matches of the category in order and comes
  // back to the first; the search box's text is both search and find.
  const char* expect[] = {"Alpha Two", "Alpha Three", "Alpha", "Alpha Two"};
  for (int presses = 1; presses <= 4; ++presses) {
    std::string script = "dialog 1070: press 103; text 17 alpha";
    for (int i = 0; i < presses; ++i) script += "; press 308";
    r = RunChooser(script + "; ok");
    EXPECT_EQ(r.item, expect[presses - 1]) << presses << " presses";
    EXPECT_EQ(r.result, 0);
  }
}

TEST_F(Chooser, QuickPicksEndWithTheirEntry) {
  struct Case {
    const char* script;
    int32_t result;
    const char16_t* reference;
    int32_t quickStart;
  } cases[] = {
      {"dialog 1070: press 201; ok", 0, u"#7302,0", 1},
      // The pick ends the dialog: what the step would do next never runs.
      {"dialog 1070: press 201; press 202; cancel", 0, u"#7302,0", 1},
      // A quick pick asking for the template does not start quickly, even
      // on a quick-start stock.
      {"dialog 1070: press 202; cancel", 0, u"#7304,0", 0},
      // No third quick pick: nothing is chosen on the compact page, and the
      // dialog stays open for the next press.
      {"dialog 1070: press 203; ok", -1, u"", 0},
      {"dialog 1070: press 203; press 201; cancel", 0, u"#7302,0", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const Run r = RunChooser(c.script);
    EXPECT_EQ(r.result, c.result);
    EXPECT_EQ(A(r.request.layouts[0].stockReference), A(c.reference));
    EXPECT_EQ(r.request.quickStartStock, c.quickStart);
  }
  // A stock chosen from the lists starts quickly when the stock says so.
  Run r = RunChooser("dialog 1070: press 103; set 16 2; ok");
  EXPECT_EQ(r.item, "Gamma");
  EXPECT_EQ(r.request.quickStartStock, 1);
  // (The row chosen last is remembered: the run opens on Gamma.)
  r = RunChooser("dialog 1070: press 103; set 16 0; ok");
  EXPECT_EQ(r.item, "Alpha");
  EXPECT_EQ(r.request.quickStartStock, 0);
}

// The three lists show their names in the list font, which goes with the
// chooser.
TEST_F(Chooser, ListsGetTheListFontForAsLongAsTheChooserLives) {
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(gxGetAppRes(), STK_CHOOSER_DATA, &count);
  ASSERT_TRUE(items);
  STKCHOOSERSTATE state{};
  state.items = items;
  state.itemCount = count;
  stkChooserPrepare(&state);
  const HFONT font = gxDlgGetItemFont(&items[STK_CHOOSER_ITEM_GROUP]);
  ASSERT_TRUE(font);
  EXPECT_EQ(gxDlgGetItemFont(&items[STK_CHOOSER_ITEM_SUBGROUP]), font);
  EXPECT_EQ(gxDlgGetItemFont(&items[STK_CHOOSER_ITEM_STOCK]), font);
  EXPECT_EQ(gxDlgGetItemFont(&items[STK_CHOOSER_ITEM_SEARCH]), nullptr);
  // The standard face, bold, 12 points at the screen's 96 dots per inch.
  GXFONTSPEC spec{};
  ASSERT_TRUE(gxGetFontSpec(font, &spec));
  EXPECT_EQ(spec.height, 16);
  EXPECT_EQ(spec.style, 0x4007);
  EXPECT_EQ(spec.spacing, 50);
  EXPECT_EQ(spec.width, 50);
  EXPECT_EQ(std::u16string(spec.face), std::u16string(gxGetStandardFace()));
  stkChooserRelease(&state);
  EXPECT_EQ(gxDlgGetItemFont(&items[STK_CHOOSER_ITEM_GROUP]), nullptr);
  EXPECT_FALSE(gxDeleteFont(font));  // gone with the chooser
  gxFreeDialogData(items, count);
}

// The advanced page starts with the focus in the search box; the page
// switch (103) is the frame's own: neither page's procedure knows it, and
// through the frame it turns the pages over, OK shown on the advanced page
// only.
TEST_F(Chooser, TheFrameTurnsThePagesAndTheSearchBoxHasTheFocus) {
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(gxGetAppRes(), STK_CHOOSER_DATA, &count);
  ASSERT_TRUE(items);
  STKCHOOSERSTATE state{};
  state.items = items;
  state.itemCount = count;
  state.page = 0;
  ASSERT_EQ(stkChooserPrepare(&state), 1);
  EXPECT_EQ(gxGetGenDlgFocus(items), 307);
  const LPARAM self = reinterpret_cast<LPARAM>(&state);
  const WPARAM toggle = (5u << 16) | 103u;
  const struct {
    GXGENDLGPROC proc;
    LRESULT answer;
    int32_t page;
    bool okShown;
  } steps[] = {
      {stkQuickPickProc, 0, 0, false},
      {stkChooserProc, 0, 0, false},
      {stkChooserFrameProc, 1, 1, true},
      {stkChooserFrameProc, 1, 0, false},
  };
  for (const auto& step : steps) {
    EXPECT_EQ(step.proc(HWND(), WM_COMMAND, toggle, self), step.answer);
    EXPECT_EQ(state.page, step.page);
    EXPECT_EQ(items[STK_CHOOSER_ITEM_PAGE].value, step.page);
    EXPECT_EQ((items[STK_CHOOSER_ITEM_OK].flags & GXDLG_HIDDEN) == 0, step.okShown);
  }
  stkChooserRelease(&state);
  gxFreeDialogData(items, count);
}

TEST_F(Chooser, WithoutTemplatesCatalogueNothingIsChosen) {
  catFree(5);
  catDefineAll();
  const Run r = RunChooser("dialog 1070: press 103; ok");
  EXPECT_EQ(r.result, -1);
  EXPECT_TRUE(r.groups.empty());
  EXPECT_TRUE(r.rows.empty());
}

TEST_F(Chooser, RecentImportFilesKeepFourNewestFirst) {
  std::vector<std::string> files;
  for (int i = 0; i < 5; ++i) {
    files.push_back(folder_ + "/list" + std::to_string(i) + ".m3u");
    ASSERT_TRUE(kvtest::WriteFile(files.back(), "x"));
  }
  const auto listed = [] {
    std::vector<std::u16string> names, paths;
    stkReadRecentImportFiles(&names, &paths);
    std::string out;
    for (const auto& n : names) out += A(n.c_str()) + ",";
    return out;
  };
  EXPECT_EQ(listed(), "More...,");
  for (int i = 0; i < 4; ++i) EXPECT_EQ(stkAddRecentImportFile(U(files[static_cast<size_t>(i)]).c_str()), 0);
  EXPECT_EQ(listed(), "list3.m3u,list2.m3u,list1.m3u,list0.m3u,More...,");
  // One already listed does not move to the front.
  EXPECT_EQ(stkAddRecentImportFile(U(files[1]).c_str()), 1);
  EXPECT_EQ(listed(), "list3.m3u,list2.m3u,list1.m3u,list0.m3u,More...,");
  // A fifth drops the oldest.
  EXPECT_EQ(stkAddRecentImportFile(U(files[4]).c_str()), 0);
  EXPECT_EQ(listed(), "list4.m3u,list3.m3u,list2.m3u,list1.m3u,More...,");
  // Missing or empty paths are not taken; a listed file that went is not
  // shown.
  EXPECT_EQ(stkAddRecentImportFile(U(folder_ + "/missing.m3u").c_str()), 1);
  EXPECT_EQ(stkAddRecentImportFile(u""), 1);
  std::filesystem::remove(files[3]);
  EXPECT_EQ(listed(), "list4.m3u,list2.m3u,list1.m3u,More...,");
}

}  // namespace

// The stock chooser of the new-document dialog over a small templates
// catalogue of built stock files, answered by scripts as a user would: the
// two pages, the group, subgroup and stock lists with the choices they
// remember, the search box and the find button, the quick picks, and the
// request the choice fills. Also the import wizard's recent files.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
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
#include "stocks/treecache.h"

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

// The search box against a small model of the keyword search, over random
// catalogues and random typing (each keystroke a search, so that a longer
// text starts from the result of its prefix). A stock is a hit when every
// keyword of the text (letters and digits between other characters) is
// found, ignoring case, in its name, in its entry's keywords, or in the
// name of one of its groups; a stock under an empty name is never shown.
// The result keeps the hits under their groups in catalogue order; the
// lists show the current category's groups (else the first category with a
// hit), the first group's subgroups and the first subgroup's stocks, the
// first of them current. Fixed seeds and one fresh seed a run (printed).
namespace model {

struct Node {
  std::u16string name, keys;  // keys: the entry's keywords (stocks only)
  std::vector<Node> kids;
};

char16_t Low(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }
bool Alnum(char16_t c) { return (c >= u'0' && c <= u'9') || (Low(c) >= u'a' && Low(c) <= u'z'); }
bool Has(const std::u16string& hay, const std::u16string& needle) {
  std::u16string h, n;
  for (char16_t c : hay) h.push_back(Low(c));
  for (char16_t c : needle) n.push_back(Low(c));
  return h.find(n) != std::u16string::npos;
}
std::vector<std::u16string> Keywords(const std::u16string& text) {
  std::vector<std::u16string> out;
  std::u16string word;
  for (char16_t c : text + u" ") {
    if (Alnum(c)) {
      word.push_back(c);
    } else if (!word.empty()) {
      out.push_back(word);
      word.clear();
    }
  }
  return out;
}
bool Hit(const std::vector<const Node*>& path, const std::vector<std::u16string>& words) {
  for (const Node* n : path)
    if (n->name.empty()) return false;
  for (const auto& w : words) {
    bool found = false;
    for (const Node* n : path) found = found || Has(n->name, w) || (n->kids.empty() && Has(n->keys, w));
    if (!found) return false;
  }
  return true;
}
// The result of a search as indented names.
void Result(const Node& n, std::vector<const Node*>* path, const std::vector<std::u16string>& words, int depth,
            std::string* out) {
  path->push_back(&n);
  std::string mine = std::string(static_cast<size_t>(depth), ' ') + A(n.name.c_str()) + "\n";
  std::string below;
  bool any = false;
  if (n.kids.empty()) {
    any = Hit(*path, words);
  } else {
    for (const Node& k : n.kids) {
      std::string sub;
      Result(k, path, words, depth + 1, &sub);
      if (!sub.empty()) any = true;
      below += sub;
    }
  }
  path->pop_back();
  if (any) *out += mine + below;
}
bool AnyHit(const Node& n, std::vector<const Node*>* path, const std::vector<std::u16string>& words) {
  std::string out;
  Result(n, path, words, 0, &out);
  return !out.empty();
}

}  // namespace model

std::string TreeText(const GXHLISTITEM* first, int depth = 0) {
  std::string out;
  for (const GXHLISTITEM* e = first; e; e = e->nextSibling)
    out += std::string(static_cast<size_t>(depth), ' ') + A(e->text) + "\n" + TreeText(e->firstChild, depth + 1);
  return out;
}

TEST_F(Chooser, SearchAgreesWithAModelOverRandomCatalogues) {
  const char16_t* vocabulary[] = {u"cd",     u"dvd",   u"label", u"labels", u"case", u"jewel", u"mini", u"slim",
                                  u"insert", u"Front", u"back",  u"Cd",     u"DVD",  u"ca",    u"a1",   u"x"};
  std::vector<uint32_t> seeds = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  seeds.push_back(std::random_device{}());
  std::printf("fresh seed: %u\n", seeds.back());
  for (uint32_t seed : seeds) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    const auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
    const auto name = [&](bool mayBeEmpty) {
      if (mayBeEmpty && pick(25) == 0) return std::u16string();
      std::u16string n = vocabulary[pick(std::size(vocabulary))];
      for (size_t more = pick(3); more > 0; --more)
        n += std::u16string(pick(2) ? u" " : u"-") + vocabulary[pick(std::size(vocabulary))];
      return n;
    };
    // Categories > groups > subgroups > stocks, some stocks right under a
    // group, and the quick picks' root.
    std::vector<model::Node> roots;
    for (size_t r = 1 + pick(3); r > 0; --r) {
      model::Node root{name(false), u"", {}};
      for (size_t g = 1 + pick(3); g > 0; --g) {
        model::Node group{name(true), u"", {}};
        for (size_t s = 1 + pick(3); s > 0; --s) {
          if (pick(5) == 0) {
            group.kids.push_back(model::Node{name(true), pick(3) ? u"" : name(false), {}});
            continue;
          }
          model::Node sub{name(true), u"", {}};
          for (size_t k = 1 + pick(3); k > 0; --k) sub.kids.push_back(model::Node{name(true), pick(3) ? u"" : name(false), {}});
          group.kids.push_back(sub);
        }
        root.kids.push_back(group);
      }
      roots.push_back(root);
    }
    roots.insert(roots.begin() + static_cast<std::ptrdiff_t>(pick(roots.size() + 1)),
                 model::Node{u"$Quick", u"", {model::Node{name(false), u"", {}}, model::Node{name(false), u"", {}}}});
    // The catalogue as the templates catalogue holds it.
    catFree(5);
    catFree(0);
    catDefineAll();
    catCatalogue(0)->tree = gxInitHList(1);
    catCatalogue(5)->tree = gxInitHList(1);
    CATALOGSTR* stocks = catCatalogue(0);
    const char16_t none = 0;
    ASSERT_EQ(catPoolAppend(stocks, 3, 2, &none), 0);  // offset 0 holds no text
    std::function<void(const model::Node&, GXHLISTITEM*)> add = [&](const model::Node& n, GXHLISTITEM* parent) {
      if (!parent || !n.kids.empty()) {
        GXHLISTITEM* item = gxAddHListItem(catCatalogue(5)->tree, parent, n.name.c_str(), 0, 0, 0, 0, -1);
        ASSERT_TRUE(item);
        for (const model::Node& k : n.kids) add(k, item);
        return;
      }
      Add(parent, n.name.c_str(), u"#7302,0");
      if (!n.keys.empty()) {
        GXHLISTITEM* last = parent->firstChild;
        while (last->nextSibling) last = last->nextSibling;
        auto* e = reinterpret_cast<CATSTOCKENTRYSTR*>(last->data);
        e->keywords = catPoolAppend(stocks, 3, static_cast<uint32_t>((n.keys.size() + 1) * 2), n.keys.c_str());
      }
    };
    for (const model::Node& r : roots) add(r, nullptr);
    // The current category: one of the roots in another case, or a name
    // no root has (the first category shown then).
    std::u16string category = pick(4) ? roots[pick(roots.size())].name : u"Nowhere";
    if (pick(2))
      for (char16_t& c : category) c = c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
    stkSetCurrentCategory(category.c_str());
    bool known = false;
    for (const model::Node& r : roots) known = known || gxCompareStrings(r.name.c_str(), category.c_str(), TRUE) == 0;
    if (!known)
      for (const model::Node& r : roots)
        if (r.name[0] != u'$') {
          category = r.name;
          break;
        }
    // What is typed: a phrase of one to three words, a key at a time, with
    // a few keys taken back.
    std::u16string phrase = vocabulary[pick(std::size(vocabulary))];
    for (size_t more = pick(3); more > 0; --more) phrase += std::u16string(pick(3) ? u" " : u"-") + vocabulary[pick(std::size(vocabulary))];
    std::vector<std::u16string> typed;
    std::u16string box;
    for (char16_t c : phrase) {
      box.push_back(c);
      typed.push_back(box);
      if (pick(6) == 0 && box.size() > 1) {
        box.pop_back();
        typed.push_back(box);
        box.push_back(c);
        typed.push_back(box);
      }
    }
    // (The script's text loses trailing blanks.)
    for (std::u16string& t : typed)
      while (!t.empty() && t.back() == u' ') t.pop_back();
    // The searches one after the other, each from its prefix's result.
    stkTreeCache().Clear();
    for (const std::u16string& text : typed) {
      SCOPED_TRACE("text " + A(text.c_str()));
      std::string want;
      std::vector<const model::Node*> path;
      for (const model::Node& r : roots) model::Result(r, &path, model::Keywords(text), 0, &want);
      GXHLIST* result = stkSearchTree(text.c_str(), 0);
      ASSERT_TRUE(result);
      EXPECT_EQ(TreeText(gxGetHListRoot(result)), want);
      gxFreeHList(result);
    }
    // The chooser's lists after each keystroke.
    std::string script = "dialog 1070: press 103";
    for (const std::u16string& text : typed) {
      script += "; text 17 " + A(text.c_str());
      const std::vector<std::u16string> words = model::Keywords(text);
      std::vector<const model::Node*> path;
      const model::Node* shown = nullptr;
      for (const model::Node& r : roots)
        if (r.name[0] != u'$' && model::AnyHit(r, &path, words) &&
            (!shown || (gxCompareStrings(r.name.c_str(), category.c_str(), TRUE) == 0 &&
                        gxCompareStrings(shown->name.c_str(), category.c_str(), TRUE) != 0)))
          shown = &r;
      const auto hits = [&](const model::Node& parent, const std::vector<const model::Node*>& above) {
        std::vector<const model::Node*> out;
        std::vector<const model::Node*> p = above;
        p.push_back(&parent);
        for (const model::Node& k : parent.kids)
          if (model::AnyHit(k, &p, words)) out.push_back(&k);
        return out;
      };
      std::vector<std::u16string> groups, subgroups, rows;
      std::string item;
      const model::Node* current = nullptr;
      if (shown) {
        const auto g = hits(*shown, {});
        for (const model::Node* n : g) groups.push_back(n->name);
        const auto s = hits(*g[0], {shown});
        for (const model::Node* n : s) subgroups.push_back(n->name);
        if (s[0]->kids.empty()) {
          rows.push_back(s[0]->name);
          current = s[0];
        } else {
          const auto k = hits(*s[0], {shown, g[0]});
          for (const model::Node* n : k) rows.push_back(n->name);
          current = k[0];
        }
        item = A(rows[0].c_str());
      }
      SCOPED_TRACE(script);
      const Run r = RunChooser(script + "; ok");
      EXPECT_EQ(r.groups, groups);
      EXPECT_EQ(r.subgroups, subgroups);
      EXPECT_EQ(r.rows, rows);
      EXPECT_EQ(r.item, item);
      EXPECT_EQ(r.result, shown ? 0 : -1);
      if (HasFailure()) return;
      if (&text != &typed.back() || !shown) continue;
      // The find button with the box's text: the next item of the shown
      // category (depth first, wrapping, the current one last) whose name
      // holds the text, then down its first stocks; nothing found, nothing
      // changes.
      struct Place {
        const model::Node* node;
        std::vector<const model::Node*> chain;  // group down to the node
      };
      std::vector<Place> order;
      std::function<void(const model::Node&, std::vector<const model::Node*>, std::vector<const model::Node*>)> walk =
          [&](const model::Node& parent, std::vector<const model::Node*> above, std::vector<const model::Node*> chain) {
            for (const model::Node* k : hits(parent, above)) {
              std::vector<const model::Node*> c = chain, a = above;
              c.push_back(k);
              a.push_back(&parent);
              order.push_back(Place{k, c});
              walk(*k, a, c);
            }
          };
      walk(*shown, {}, {});
      std::string presses;
      for (int press = 1; press <= 3; ++press) {
        presses += "; press 308";
        size_t at = 0;
        while (at < order.size() && order[at].node != current) ++at;
        ASSERT_LT(at, order.size());
        for (size_t step = 1; step <= order.size(); ++step) {
          const Place& p = order[(at + step) % order.size()];
          if (!model::Has(p.node->name, text)) continue;
          std::vector<const model::Node*> chain = p.chain;
          while (true) {
            std::vector<const model::Node*> above = {shown};
            above.insert(above.end(), chain.begin(), chain.end() - 1);
            const auto k = hits(*chain.back(), above);
            if (k.empty()) break;
            chain.push_back(k[0]);
          }
          current = chain.back();
          rows.clear();
          if (chain.size() == 2) {
            rows.push_back(current->name);
          } else {
            for (const model::Node* n : hits(*chain[1], {shown, chain[0]})) rows.push_back(n->name);
          }
          break;
        }
        SCOPED_TRACE(std::to_string(press) + " presses of find");
        const Run f = RunChooser(script + presses + "; ok");
        EXPECT_EQ(f.item, A(current->name.c_str()));
        EXPECT_EQ(f.rows, rows);
        if (HasFailure()) return;
      }
    }
  }
}

}  // namespace

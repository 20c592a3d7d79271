// Journey: the sample project's disc labels put on other shipped stocks
// through Select Label Template (command 133 sent to its board window, the
// stock selection dialog answered as a user would: group, subgroup and
// stock), saved, opened again: the layout holds the chosen stock, its
// label as the product table the stock database is built from gives it.
// Then a new project through the new-document stock chooser (search text,
// group list, quick pick is covered by the chooser's own tests), made,
// saved and opened again on the chosen stock.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "designs/designs.h"
#include "doc/catentry.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/newdocreq.h"
#include "doc/view.h"
#include "frame/appframe.h"
#include "gxmemman/strings.h"
#include "gxwin/gxtest.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "stocks/catalog.h"
#include "stocks/catalogues.h"
#include "stocks/catsearch.h"
#include "stocks/chooser.h"
#include "stocks/layoutgeom.h"
#include "stocks/stocks.h"
#include "windows/docio.h"
#include "windows/docwindow.h"
#include "windows/tests/shellboard.h"

namespace {

// One row of the shipped product tables (millimetres).
struct Product {
  std::string brand, part, paper, shape;
  double width = 0, height = 0;
  double nx = 0, ny = 0, x0 = 0, y0 = 0;
};

std::map<std::string, Product> ReadProducts() {
  std::map<std::string, Product> out;
  for (const char* name : {"disc-label-products.tsv", "korvaline-products.tsv"}) {
    std::ifstream in(std::string(KV_SOURCE_DIR) + "/kvl/stocks/data/products/" + name);
    std::string line;
    while (std::getline(in, line)) {
      std::vector<std::string> f;
      std::stringstream ss(line);
      std::string cell;
      while (std::getline(ss, cell, '\t')) f.push_back(cell);
      if (f.size() < 15 || f[0] == "brand") continue;
      Product p{f[0], f[1], f[3], f[7]};
      p.width = std::stod(f[8]);
      p.height = std::stod(f[9]);
      std::stringstream layout(f[14]);
      layout >> p.nx >> p.ny >> p.x0 >> p.y0;
      // The first row of a part number is its first label part.
      out.emplace(p.brand + "/" + p.part, p);
    }
  }
  return out;
}

// Design units (1/1200 inch) of millimetres.
int32_t Units(double mm) { return static_cast<int32_t>(std::lround(mm * 1200.0 / 25.4)); }

// A stock the selection dialog offers for a disc label block: where it is
// in the dialog's lists (group, subgroup, row) and what it is.
struct Offer {
  int32_t group, subgroup, row;
  std::u16string reference;
  Product product;
};

class StockChoiceJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = kvtest::NewTempDir("stockchoice");
    path_ = dir_ + "/summer.kvd";
    ASSERT_TRUE(kvtest::WriteFile(path_, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
    std::filesystem::current_path(dir_);
    // The shipped stock files, as the program reads them at start.
    const std::u16string program = kvos::ToUtf16(std::string(KV_BIN_DIR) + "/TEMPLATE/");
    stkResetStockFilesForTest();
    ASSERT_TRUE(stkScanStockFolder(program.c_str()));
    ASSERT_TRUE(kvtest::OpenShellBoard(path_, u"KVSTOCKCHOICEJOURNEY", &tree_));
    catSetFolders(program.c_str(), kvos::ToUtf16(dir_ + "/user/").c_str(), kvos::ToUtf16(dir_ + "/online/").c_str(),
                  kvos::ToUtf16(dir_ + "/").c_str());
    catDefineAll();
    ASSERT_TRUE(catLoad(0, 0));

    ASSERT_TRUE(catLoad(5, 0));
    stkSetCurrentCategory(u"A4");
    products_ = ReadProducts();
    ASSERT_FALSE(products_.empty());
  }
  void TearDown() override {
    gxScriptClear();
    for (VIEWSTR* v : loaded_) winFreeLoadedDocument(v);
    catFree(5);
    catFree(0);
    catSetFolders(nullptr, nullptr, nullptr, nullptr);
    catDefineAll();
    if (tree_.board) kvtest::CloseShellBoard(&tree_);
    stkResetStockFilesForTest();
    std::filesystem::current_path(was_);
  }

  // The A4 stocks with a disc label part, as the dialog lists them below
  // the category: groups and subgroups with at least one such stock, in
  // catalogue order. A stock is known by the product table when its
  // maker (the group) and part number (its name) are there.
  std::vector<Offer> DiscOffers() {
    std::vector<Offer> out;
    GXHLISTITEM* root = gxFindHItemByName(catCatalogue(5)->tree, nullptr, u"A4", 0, 0);
    if (!root) return out;

    int32_t g = 0;
    for (GXHLISTITEM* group = root->firstChild; group; group = group->nextSibling) {
      int32_t s = 0;
      for (GXHLISTITEM* sub = group->firstChild; sub; sub = sub->nextSibling) {
        int32_t r = 0;
        for (GXHLISTITEM* leaf = sub->firstChild; leaf; leaf = leaf->nextSibling) {
          if (leaf->firstChild || !HasDiscPart(leaf)) continue;
          const auto* e = reinterpret_cast<const CATENTRYSTR*>(leaf->data);
          GXCHAR ref[STK_REF_CHARS] = {};
          stkFormatEntryRef(e, ref, STK_REF_CHARS);
          const auto p = products_.find(kvos::ToUtf8(group->text) + "/" + kvos::ToUtf8(leaf->text));
          if (p != products_.end()) out.push_back(Offer{g, s, r, ref, p->second});
          ++r;
        }
        if (r) ++s;
      }
      if (s) ++g;
    }
    return out;
  }
  bool HasDiscPart(GXHLISTITEM* leaf) {
    const auto* e = reinterpret_cast<const CATENTRYSTR*>(leaf->data);
    if (!e || e->kind != CATENTRY_STOCK) return false;
    LABELSTOCKFILESTR* file = nullptr;
    LABELSTOCKLOCSTR* loc = stkLocateCatalogueEntry(e, &file);
    if (!loc) return false;
    LABELSTOCKSTR stock{};
    bool disc = false;
    if (stkLoadStock(nullptr, file, loc, &stock) == 1) {
      for (int32_t j = 0; j < stock.parts && !disc; ++j)
        disc = gxCompareStrings(stkPartTypeName(&stock, j), u"DiscLabel", 1) == 0;
      if (stkIsQuickStart(&stock)) disc = false;
      stkFreeStock(&stock);
    }
    stkReleaseLoc(loc);
    return disc;
  }
  VIEWSTR* Reopen(const std::string& name) {
    VIEWSTR* v = winLoadDocument(kvos::ToUtf16(name).c_str());
    if (v) loaded_.push_back(v);
    return v;
  }
  // The label of block 0 of layout 0 against the product's first row.
  static void ExpectLabel(LAYOUTSETSTR* set, const Product& p) {
    const BLOCKDEFSTR* def = stkBlockDef(set, 0, 0);
    ASSERT_NE(def, nullptr);
    const LABELPARTSTR& g = def->geometry[0];
    EXPECT_NEAR(g.width, Units(p.width), 1);
    EXPECT_NEAR(g.height, Units(p.height), 1);
    EXPECT_NEAR(g.originX, Units(p.x0), 1);
    EXPECT_NEAR(g.originY, Units(p.y0), 1);
    EXPECT_EQ(g.columns * g.rows, static_cast<int32_t>(p.nx * p.ny));
  }

  kvtest::ShellBoard tree_;
  std::string dir_, path_;
  std::filesystem::path was_ = std::filesystem::current_path();
  std::map<std::string, Product> products_;
  std::vector<VIEWSTR*> loaded_;
};

TEST_F(StockChoiceJourney, FiveShippedStocksChosenForTheDiscLabels) {
  const std::vector<Offer> offers = DiscOffers();
  ASSERT_GE(offers.size(), 5u);
  // Five stocks spread over the offer, each of another group or subgroup
  // where there are several.
  std::vector<Offer> chosen;
  for (size_t i = 0; i < 5; ++i) chosen.push_back(offers[i * (offers.size() - 1) / 4]);
  int step = 0;
  for (const Offer& o : chosen) {
    SCOPED_TRACE(o.product.brand + " " + o.product.part);
    tree_.view->layout = 0;
    tree_.view->block = 0;
    const std::string script = "dialog 1203: set 2 " + std::to_string(o.group) + "; set 3 " +
                               std::to_string(o.subgroup) + "; set 4 " + std::to_string(o.row) + "; ok";
    ASSERT_TRUE(gxScriptAdd(script.c_str()));
    SendMessage(tree_.board, WM_COMMAND, MAKEWPARAM(133, 5), 0);
    gxPump();
    EXPECT_EQ(gxScriptPending(), 0u);
    EXPECT_EQ(gxScriptUnscripted(), 0);
    LAYOUTSETSTR* set = tree_.view->document->layoutSet;
    EXPECT_EQ(kvos::ToUtf8(set->layouts[0].stockRef), kvos::ToUtf8(o.reference.c_str()));
    // Saved, and saved again under the same name; opened again.
    const std::string name = dir_ + "/choice" + std::to_string(step++) + ".kvd";
    std::u16string file = kvos::ToUtf16(name);
    std::vector<char16_t> buffer(file.begin(), file.end());
    buffer.resize(261, 0);
    ASSERT_EQ(winSaveDocument(tree_.view, HWND(), buffer.data(), 0, 1), 1);
    VIEWSTR* again = Reopen(name);
    ASSERT_NE(again, nullptr);
    LAYOUTSETSTR* read = again->document->layoutSet;
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(kvos::ToUtf8(read->layouts[0].stockRef), kvos::ToUtf8(o.reference.c_str()));
    ExpectLabel(read, o.product);
    // The other layout of the project kept its stock.
    EXPECT_EQ(kvos::ToUtf8(read->layouts[1].stockRef), kvos::ToUtf8(set->layouts[1].stockRef));
  }
}

// The same stock chosen again is applied to the blocks of the layout, each
// remembering it as the quick-start stock of its type; Cancel changes
// nothing.
TEST_F(StockChoiceJourney, TheSameStockAgainAndCancel) {
  LAYOUTSETSTR* set = tree_.set;
  const std::string before = kvos::ToUtf8(set->layouts[0].stockRef);
  ASSERT_TRUE(gxScriptAdd("dialog 1203: cancel"));
  SendMessage(tree_.board, WM_COMMAND, MAKEWPARAM(133, 5), 0);
  gxPump();
  EXPECT_EQ(kvos::ToUtf8(set->layouts[0].stockRef), before);
  EXPECT_EQ(set->blocks[0][0].stockRef[0], 0);
  // Unscripted the dialog takes OK on the stock it opened with.
  SendMessage(tree_.board, WM_COMMAND, MAKEWPARAM(133, 5), 0);
  gxPump();
  EXPECT_EQ(kvos::ToUtf8(set->layouts[0].stockRef), before);
  EXPECT_EQ(kvos::ToUtf8(set->blocks[0][0].stockRef), before);
  GXCHAR id[262] = {};
  gxGetCfgString(u"QuickStart\\DefaultStock\\DiscLabel", u"ID", u"", id, 262);
  EXPECT_EQ(kvos::ToUtf8(id), before);
}

// A new project through the new-document chooser: the search box finds a
// product by its part number, OK on the advanced page makes the project on
// it; saved and opened again it holds that stock.
TEST_F(StockChoiceJourney, ANewProjectFromTheChoosersSearch) {
  const std::vector<Offer> offers = DiscOffers();
  ASSERT_FALSE(offers.empty());
  const Offer& o = offers.back();
  // The search finds the product first in the group that files the A4
  // stocks by part number. Its disc part was last left without an adaptive
  // design and with a layout of -3.
  TEMPLATESETSTR seeded{};
  gxCopyString(seeded.templateName, u"(sorted by product)", MF_TEMPLATE_TEXT);
  gxCopyString(seeded.partName, u"DiscLabel", MF_TEMPLATE_TEXT);
  seeded.noBackground = 1;
  seeded.useDesign = 0;
  seeded.fillDialogType = -1;
  seeded.layout = -3;
  ASSERT_EQ(mfTemplateSettingsCache(&seeded, 1, 0), 1);
  const std::string script = "dialog 1070: text 17 " + o.product.part + "; ok";
  ASSERT_TRUE(gxScriptAdd(script.c_str()));
  NEWDOCREQSTR request{};
  int32_t sizeFlag = 0;
  ASSERT_EQ(stkChooserDialog(0, &request, &sizeFlag, 1, 1), 0);
  EXPECT_EQ(kvos::ToUtf8(request.layouts[0].stockReference), kvos::ToUtf8(o.reference.c_str()));
  EXPECT_EQ(request.layouts[0].optionValue, 1) << "the part's settings say: no adaptive design";
  EXPECT_EQ(request.playlistStepKind, 0);
  // OK saved the part's settings again: no design chosen, so no layout.
  TEMPLATESETSTR read = seeded;
  read.layout = 7;
  ASSERT_EQ(mfReadTemplateSettings(&read, 0), 1);
  EXPECT_EQ(read.useDesign, 0);
  EXPECT_EQ(read.layout, -1);
  EXPECT_EQ(read.noBackground, 1);
  HWND board = winNewDocWindow(nullptr, nullptr, &request, 0);
  ASSERT_TRUE(board);
  DOCWINSTR* record = winGetDocWin(board);
  ASSERT_TRUE(record && record->view);
  const std::string name = dir_ + "/new.kvd";
  std::u16string file = kvos::ToUtf16(name);
  std::vector<char16_t> buffer(file.begin(), file.end());
  buffer.resize(261, 0);
  ASSERT_EQ(winSaveDocument(record->view, HWND(), buffer.data(), 0, 1), 1);
  VIEWSTR* again = Reopen(name);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(kvos::ToUtf8(again->document->layoutSet->layouts[0].stockRef), kvos::ToUtf8(o.reference.c_str()));
  ExpectLabel(again->document->layoutSet, o.product);
  // Saved into the user's templates folder, it is offered by the template
  // catalogue at once.
  const auto listed = [] {
    int32_t found = 0;
    gxEnumHList(
        catCatalogue(5)->tree,
        [](GXHLISTITEM* item, intptr_t user) -> int32_t {
          if (item->text && gxCompareStrings(item->text, u"my label", 1) == 0) ++*reinterpret_cast<int32_t*>(user);
          return 1;
        },
        0, reinterpret_cast<intptr_t>(&found));
    return found;
  };
  EXPECT_EQ(listed(), 0);
  std::filesystem::create_directories(dir_ + "/user");
  std::u16string user = kvos::ToUtf16(dir_ + "/user/my label.kvt");
  std::vector<char16_t> userBuffer(user.begin(), user.end());
  userBuffer.resize(261, 0);
  ASSERT_EQ(winSaveDocument(record->view, HWND(), userBuffer.data(), 0, 1), 1);
  EXPECT_GE(listed(), 1);
  SendMessage(board, WM_CLOSE, 0, 0);
  gxPump();
}

}  // namespace

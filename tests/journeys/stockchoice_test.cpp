// Journey: the sample project's disc labels put on other shipped stocks
// through Select Label Template (command 133 sent to its board window, the
// stock selection dialog answered as a user would: group, subgroup and
// stock), saved, opened again: the layout holds the chosen stock, its
// label as the product table the stock database is built from gives it.
// Then a new project through the new-document stock chooser (search text,
// group list, quick pick is covered by the chooser's own tests), made,
// saved and opened again on the chosen stock; and File New as the user
// reaches it, the frame's New command with the sample open and from the
// start page, a text typed into the new label, saved, saved again,
// reopened and painted by kvrender. A label sheet of the user's own, made
// in the stock wizard, chosen for a new project and printed to PDF. From the
// sample's board, five shipped stocks taken through the new-project chooser
// (search text, lists) into the board's window. Last a sheet
// made in the custom stock editor, found again in the chooser, taken into
// the board's window and printed to PDF.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "designs/chooserblocks.h"
#include "designs/designs.h"
#include "doc/catentry.h"
#include "doc/designfile.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/newdocreq.h"
#include "doc/objmarks.h"
#include "doc/objtypes.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "frame/appentry.h"
#include "frame/appframe.h"
#include "frame/apppages.h"
#include "gxmemman/strings.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/gxstatus.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxtestframe.h"
#include "kvos/utf.h"
#include "kvpictures.h"
#include "kvtest.h"
#include "pngread.h"
#include "stocks/catalog.h"
#include "stocks/catalogues.h"
#include "stocks/catsearch.h"
#include "stocks/chooser.h"
#include "stocks/layoutgeom.h"
#include "stocks/stocks.h"
#include "windows/docio.h"
#include "windows/docwindow.h"
#include "windows/shell.h"
#include "windows/stockchange.h"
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
    LoadCatalogues();
    products_ = ReadProducts();
    ASSERT_FALSE(products_.empty());
  }
  // The stock catalogues of the shipped stock files, on the A4 category.
  void LoadCatalogues() {
    const std::u16string program = kvos::ToUtf16(std::string(KV_BIN_DIR) + "/TEMPLATE/");
    catSetFolders(program.c_str(), kvos::ToUtf16(dir_ + "/user/").c_str(), kvos::ToUtf16(dir_ + "/online/").c_str(),
                  kvos::ToUtf16(dir_ + "/").c_str());
    catDefineAll();
    ASSERT_TRUE(catLoad(0, 0));
    ASSERT_TRUE(catLoad(5, 0));
    stkSetCurrentCategory(u"A4");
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

// A design part bound to an object survives a stock change: the shipped
// sample, opened with its adaptive design beside it, has a first disc
// label design whose objects stand for fields of that design; another disc
// stock chosen through Select Label Template, each of those parts is still
// stood for by an object of that design, bound to it, where the design
// kept it on the new label (whose size is the product table's), and so
// again after a save and a reopen.
TEST_F(StockChoiceJourney, ADesignPartBoundToAnObjectSurvivesAStockChange) {
  const std::string designed = dir_ + "/designed";
  std::filesystem::create_directories(designed);
  for (const char* file : {"summer.kvd", "summer.dst"})
    ASSERT_TRUE(kvtest::WriteFile(designed + "/" + file,
                                  kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/samples/" + file)));
  // Opened without a design catalogue, the project finds its design beside
  // it; the stock catalogues are loaded again afterwards.
  kvtest::CloseShellBoard(&tree_);
  catFree(5);
  catFree(0);
  catSetFolders(nullptr, nullptr, nullptr, nullptr);
  catDefineAll();
  ASSERT_TRUE(kvtest::OpenShellBoard(designed + "/summer.kvd", u"KVSTOCKCHOICEJOURNEY", &tree_));
  ASSERT_NE(mfBlockDesign(tree_.set, 0, 0), nullptr) << "the sample's design opened";
  LoadCatalogues();
  // The parts of design 0 of block 0 and where their objects stand
  // (centre, relative to the label's centre).
  struct Part {
    int32_t field;
    POINT offset;
  };
  const auto parts = [](VIEWSTR* v) {
    std::vector<Part> out;
    LAYOUTSETSTR* set = v->document->layoutSet;
    RECT label{};
    int32_t angle = 0;
    if (!stkLabelRect(set, 0, 0, 5, 0, &label, &angle, 0)) return out;
    const int32_t page = stkDesignPageIndex(set, 0, 0, 5, 0);
    if (page < 0 || page >= v->document->pageCount) return out;
    for (OBJECTSTR* o = v->document->pages[page].firstObject; o; o = o->next) {
      if (o->layout != 0 || o->block != 0 || o->design != 0 || o->fieldNumber <= 0) continue;
      EXPECT_NE(o->designFlags & OBJMARK_BOUND, 0u) << "field " << o->fieldNumber << " stands for its part";
      const POINT centre{o->x + o->width / 2, o->y + o->height / 2};
      EXPECT_TRUE(centre.x > label.left && centre.x < label.right && centre.y > label.top && centre.y < label.bottom)
          << "field " << o->fieldNumber << " on its label";
      out.push_back(Part{o->fieldNumber, POINT{centre.x - (label.left + label.right) / 2,
                                                 centre.y - (label.top + label.bottom) / 2}});
    }
    std::sort(out.begin(), out.end(), [](const Part& a, const Part& b) { return a.field < b.field; });
    return out;
  };
  tree_.view->layout = 0, tree_.view->block = 0, tree_.view->design = 0;
  const std::vector<Part> before = parts(tree_.view);
  ASSERT_FALSE(before.empty()) << "the sample's design binds objects to its fields";

  // Another disc stock: the last one offered, of another size than the
  // sample's label.
  const std::vector<Offer> offers = DiscOffers();
  ASSERT_FALSE(offers.empty());
  const Offer& o = offers.back();
  SCOPED_TRACE(o.product.brand + " " + o.product.part);
  const std::string script = "dialog 1203: set 2 " + std::to_string(o.group) + "; set 3 " +
                             std::to_string(o.subgroup) + "; set 4 " + std::to_string(o.row) + "; ok";
  ASSERT_TRUE(gxScriptAdd(script.c_str()));
  SendMessage(tree_.board, WM_COMMAND, MAKEWPARAM(133, 5), 0);
  gxPump();
  EXPECT_EQ(gxScriptPending(), 0u);
  LAYOUTSETSTR* set = tree_.view->document->layoutSet;
  ASSERT_EQ(kvos::ToUtf8(set->layouts[0].stockRef), kvos::ToUtf8(o.reference.c_str()));
  ExpectLabel(set, o.product);

  // Each part is still stood for, where the design kept it: centred as
  // before on the label of the product's size.
  const auto same = [&](const std::vector<Part>& now, const char* when) {
    ASSERT_EQ(now.size(), before.size()) << when;
    for (size_t i = 0; i < now.size(); ++i) {
      EXPECT_EQ(now[i].field, before[i].field) << when;
      EXPECT_NEAR(now[i].offset.x, before[i].offset.x, 2) << when << ", field " << now[i].field;
      EXPECT_NEAR(now[i].offset.y, before[i].offset.y, 2) << when << ", field " << now[i].field;
    }
  };
  tree_.view->layout = 0, tree_.view->block = 0, tree_.view->design = 0;
  same(parts(tree_.view), "after the stock change");
  RECT label{};
  int32_t angle = 0;
  ASSERT_TRUE(stkLabelRect(set, 0, 0, 5, 0, &label, &angle, 0));
  EXPECT_NEAR(label.right - label.left, Units(o.product.width), 2);
  EXPECT_NEAR(label.bottom - label.top, Units(o.product.height), 2);

  // Saved, saved again, reopened.
  const std::string name = dir_ + "/bound.kvd";
  std::u16string file = kvos::ToUtf16(name);
  file.resize(261, 0);
  ASSERT_EQ(winSaveDocument(tree_.view, HWND(), file.data(), 0, 1), 1);
  ASSERT_EQ(winSaveDocument(tree_.view, HWND(), nullptr, 0, 1), 1);
  VIEWSTR* again = Reopen(name);
  ASSERT_NE(again, nullptr);
  ASSERT_NE(again->document->layoutSet, nullptr);
  EXPECT_EQ(kvos::ToUtf8(again->document->layoutSet->layouts[0].stockRef), kvos::ToUtf8(o.reference.c_str()));
  same(parts(again), "reopened");
}

// The same stock chosen again is applied to the blocks of the layout, each
// remembering it as the quick-start stock of its type and keeping its own
// labels where the stock's table puts them; Cancel changes nothing. On a
// sheet with two parts of one type (the shipped A4 two-disc sheet) each
// block stays on its own part when that sheet is given to the blocks
// again, also after a save and a reopen.
TEST_F(StockChoiceJourney, TheSameStockAgainAndCancel) {
  LAYOUTSETSTR* set = tree_.set;
  const std::string before = kvos::ToUtf8(set->layouts[0].stockRef);
  // A label's place and size on the sheet, in millimetres.
  struct Label {
    int32_t block, n;
    double x, y, size;
  };
  const auto expectLabels = [](LAYOUTSETSTR* s, const std::vector<Label>& labels, const char* when) {
    for (const Label& l : labels) {
      RECT r{};
      ASSERT_TRUE(stkLabelRect(s, l.block, l.n, 1, 0, &r, nullptr, 0)) << when << ", block " << l.block;
      const std::string what = std::string(when) + ", block " + std::to_string(l.block) + " label " + std::to_string(l.n);
      EXPECT_NEAR(r.left, Units(l.x), 1) << what;
      EXPECT_NEAR(r.top, Units(l.y), 1) << what;
      EXPECT_NEAR(r.right - r.left, Units(l.size), 1) << what;
      EXPECT_NEAR(r.bottom - r.top, Units(l.size), 1) << what;
    }
  };
  // The sample's sheet, KV-FF2-A4 in the product table: one part of two
  // 118 mm discs, at 46 mm from the left, 21.5 mm and 136 mm further down.
  ASSERT_EQ(before, "#10177,0");
  ASSERT_EQ(stkBlockCount(set, 0), 1);
  const std::vector<Label> sample = {{0, 0, 46, 21.5, 118}, {0, 1, 46, 157.5, 118}};
  expectLabels(set, sample, "opened");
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
  expectLabels(set, sample, "the same stock again");

  // The layout changed to the A4 two-disc sheet, then that sheet chosen
  // again. A quick-start sheet is listed only for picking a part: the disc
  // block is put on the sheet's first part in part-pick mode, and the
  // second part gets a block of its own. Its table: two 117 mm discs, at
  // 46.5 mm from the left, 24.5 mm and 155.5 mm from the top.
  const auto placeInPartPick = [&](const char16_t* reference, int32_t* g, int32_t* s, int32_t* r) {
    // Every stock below the A4 category is listed in part-pick mode:
    // groups and subgroups with any stock, in catalogue order.
    GXHLISTITEM* root = gxFindHItemByName(catCatalogue(5)->tree, nullptr, u"A4", 0, 0);
    int32_t group = 0;
    for (GXHLISTITEM* grp = root ? root->firstChild : nullptr; grp; grp = grp->nextSibling) {
      int32_t sub = 0;
      for (GXHLISTITEM* sg = grp->firstChild; sg; sg = sg->nextSibling) {
        int32_t row = 0;
        for (GXHLISTITEM* leaf = sg->firstChild; leaf; leaf = leaf->nextSibling, ++row) {
          GXCHAR ref[STK_REF_CHARS] = {};
          const auto* e = reinterpret_cast<const CATENTRYSTR*>(leaf->data);
          if (e && stkFormatEntryRef(e, ref, STK_REF_CHARS) && std::u16string(ref) == reference) {
            *g = group, *s = sub, *r = row;
            return true;
          }
        }
        if (row) ++sub;
      }
      if (sub) ++group;
    }
    return false;
  };
  int32_t g = 0, sg = 0, row = 0;
  ASSERT_TRUE(placeInPartPick(u"#2001,0", &g, &sg, &row));
  tree_.view->layout = 0, tree_.view->block = 0;
  ASSERT_TRUE(gxScriptAdd(("dialog 1203: set 1 1; set 2 " + std::to_string(g) + "; set 3 " + std::to_string(sg) +
                           "; set 4 " + std::to_string(row) + "; ok")
                              .c_str()));
  SendMessage(tree_.board, WM_COMMAND, MAKEWPARAM(133, 5), 0);
  gxPump();
  EXPECT_EQ(gxScriptPending(), 0u);
  ASSERT_EQ(kvos::ToUtf8(set->layouts[0].stockRef), "#2001,0");
  ASSERT_EQ(stkBlockCount(set, 0), 2);
  // The disc block moved with the sheet and prints on it; the fresh block
  // prints on the layout's stock.
  EXPECT_EQ(kvos::ToUtf8(set->blocks[0][0].stockRef), "#2001,0");
  EXPECT_EQ(set->blocks[0][1].stockRef[0], 0);
  const std::vector<Label> discs = {{0, 0, 46.5, 24.5, 117}, {1, 0, 46.5, 155.5, 117}};
  expectLabels(set, discs, "the two-disc sheet");
  // Given again to the blocks, all at once as a new project on it does,
  // then one block at a time as an inserted block takes it: each block
  // stays on its own part.
  ASSERT_EQ(mfApplyStockToLayout(tree_.view, set, u"#2001,0", nullptr, -1, 0), 1);
  expectLabels(set, discs, "applied to every block");
  for (int32_t block : {1, 0}) {
    ASSERT_EQ(mfApplyStockToLayout(tree_.view, set, u"#2001,0", nullptr, block, 0), 1);
    EXPECT_EQ(kvos::ToUtf8(set->blocks[0][block].stockRef), "#2001,0");
    expectLabels(set, discs, block ? "applied to block 1" : "applied to block 0");
  }
  // Saved, saved again, opened again.
  const std::string name = dir_ + "/again.kvd";
  std::u16string file = kvos::ToUtf16(name);
  file.resize(261, 0);
  ASSERT_EQ(winSaveDocument(tree_.view, HWND(), file.data(), 0, 1), 1);
  ASSERT_EQ(winSaveDocument(tree_.view, HWND(), nullptr, 0, 1), 1);
  VIEWSTR* again = Reopen(name);
  ASSERT_NE(again, nullptr);
  ASSERT_NE(again->document->layoutSet, nullptr);
  EXPECT_EQ(kvos::ToUtf8(again->document->layoutSet->layouts[0].stockRef), "#2001,0");
  expectLabels(again->document->layoutSet, discs, "reopened");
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

// A part's background in the chooser: the disc part of the product found by
// the search was last given a picture; the chooser loads it into the part's
// block, and the picture's file renamed while the chooser is open is the
// name OK saves for the part.
TEST_F(StockChoiceJourney, AChosenPartsBackgroundIsLoadedAndARenameWhileOpenIsSaved) {
  const std::vector<Offer> offers = DiscOffers();
  ASSERT_FALSE(offers.empty());
  const Offer& o = offers.back();
  const std::string sky = dir_ + "/sky.png", renamed = dir_ + "/blue sky.png";
  ASSERT_TRUE(kvtest::WriteFile(sky, kvtest::MakePng(24, 10, [](uint32_t, uint32_t) { return 0xFF2050A0u; })));
  TEMPLATESETSTR seeded{};
  gxCopyString(seeded.templateName, u"(sorted by product)", MF_TEMPLATE_TEXT);
  gxCopyString(seeded.partName, u"DiscLabel", MF_TEMPLATE_TEXT);
  gxCopyString(seeded.background, kvos::ToUtf16(sky).c_str(), MF_NAME_CHARS);
  seeded.noBackground = 0;
  seeded.useDesign = 0;
  seeded.fillDialogType = -1;
  seeded.layout = -1;
  ASSERT_EQ(mfTemplateSettingsCache(&seeded, 1, 0), 1);
  // What the open chooser holds after each of its steps; the file is
  // renamed once its picture is in a block.
  struct Seen {
    std::u16string from, to;
    int32_t blocks = 0, loaded = 0, width = 0, height = 0, renamed = -1;
  } seen{kvos::ToUtf16(sky), kvos::ToUtf16(renamed)};
  struct Hook {
    static void Drawn(uint32_t dialog, int32_t, HDC, void* user) {
      auto* s = static_cast<Seen*>(user);
      int32_t count = 0;
      MFSTYLEBLOCKSTR* blocks = mfOpenChooserBlocks(&count);
      if (dialog != 1070 || !blocks || s->renamed >= 0) return;
      for (int32_t i = 0; i < count; ++i) {
        if (std::u16string(blocks[i].picture.fileName) != s->from) continue;
        s->blocks = count;
        s->loaded = blocks[i].picture.loaded;
        s->width = blocks[i].picture.naturalWidth;
        s->height = blocks[i].picture.naturalHeight;
        std::filesystem::rename(kvos::ToUtf8(s->from), kvos::ToUtf8(s->to));
        s->renamed = mfBackgroundRenamed(s->from.c_str(), s->to.c_str());
        return;
      }
    }
  };
  gxTestSetDrawnItemHook(&Hook::Drawn, &seen);
  ASSERT_TRUE(gxScriptAdd(("dialog 1070: text 17 " + o.product.part + "; ok").c_str()));
  NEWDOCREQSTR request{};
  int32_t sizeFlag = 0;
  const int32_t result = stkChooserDialog(0, &request, &sizeFlag, 1, 1);
  gxTestSetDrawnItemHook(nullptr, nullptr);
  ASSERT_EQ(result, 0);
  EXPECT_EQ(kvos::ToUtf8(request.layouts[0].stockReference), kvos::ToUtf8(o.reference.c_str()));
  EXPECT_EQ(seen.blocks, STK_CHOOSER_PARTS);
  EXPECT_EQ(seen.loaded, 1);
  EXPECT_EQ(seen.width, 24);
  EXPECT_EQ(seen.height, 10);
  EXPECT_EQ(seen.renamed, 1) << "the disc part's block had the picture";
  // Saved under its new name; the closed chooser holds no blocks.
  TEMPLATESETSTR read = seeded;
  read.background[0] = 0;
  read.noBackground = 1;
  ASSERT_EQ(mfReadTemplateSettings(&read, 0), 1);
  EXPECT_EQ(read.noBackground, 0);
  EXPECT_EQ(kvos::ToUtf8(read.background), renamed);
  int32_t count = -1;
  EXPECT_EQ(mfOpenChooserBlocks(&count), nullptr);
  EXPECT_EQ(count, 0);
  // Chosen again, the part's picture loads from its new name.
  seen = Seen{kvos::ToUtf16(renamed), kvos::ToUtf16(sky)};
  gxTestSetDrawnItemHook(&Hook::Drawn, &seen);
  ASSERT_TRUE(gxScriptAdd(("dialog 1070: text 17 " + o.product.part + "; cancel").c_str()));
  EXPECT_EQ(stkChooserDialog(0, &request, &sizeFlag, 1, 1), -1);
  gxTestSetDrawnItemHook(nullptr, nullptr);
  EXPECT_EQ(seen.loaded, 1);
  EXPECT_EQ(seen.width, 24);
}

// The designer's frame over the fixture's MDI area, as a run sets it up:
// its window procedure, its commands (the application record) and the
// start page among the MDI children.
struct FrameOverArea {
  GXAPPDATA app{};
  HWND frame, page, saved;
  explicit FrameOverArea(HWND client) {
    saved = mnhWndFrame;
    app.frameCommand = appFrameCommand;
    gxTestUseAppData(&app);
    GXWNDCLASS cls{0, appFrameMessage, 0, nullptr, u"StockChoiceFrame"};
    if (!gxClassExists(cls.className)) gxRegisterClass(&cls);
    const RECT r{0, 0, 1600, 1200};
    frame = gxCreateWindow(cls.className, u"", 0, &r, HWND(), 0, nullptr, nullptr);
    mnhWndFrame = frame;
    appRegisterWebWindowClass(nullptr);
    page = appCreateStartPage(client, u"Start", nullptr, winThemeControl(23));
    gxPump();
  }
  ~FrameOverArea() {
    if (IsWindow(page)) DestroyWindow(page);
    DestroyWindow(frame);
    mnhWndFrame = saved;
    gxTestUseAppData(nullptr);
  }
  FrameOverArea(const FrameOverArea&) = delete;
  FrameOverArea& operator=(const FrameOverArea&) = delete;
};

HWND ActiveChild(HWND client) { return HWND(static_cast<uint32_t>(SendMessage(client, WM_MDIGETACTIVE, 0, 0))); }

LPARAM MousePoint(POINT p) { return MAKELPARAM(static_cast<uint16_t>(p.x), static_cast<uint16_t>(p.y)); }

bool Dark(COLORREF c) { return (c & 0xFF) < 0x40 && ((c >> 8) & 0xFF) < 0x40 && ((c >> 16) & 0xFF) < 0x40; }

int32_t DarkPixels(const std::string& png) {
  int32_t w = 0, h = 0, n = 0;
  HDC image = LoadPngImage(png, &w, &h);
  if (!image) return -1;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) n += Dark(gxGetPixel(image, x, y)) ? 1 : 0;
  gxDeleteDC(image);
  return n;
}

// File New as a user does it. With the sample active the frame leaves New
// to the document window, which brings the start page forward and makes
// nothing; with the start page in front the frame runs the stock chooser
// and the project is made on the stock found by its part number. A text
// frame drawn on its label and typed into; Save As through its dialog,
// more typed, Save again; opened again it holds the text on that stock,
// and kvrender paints the typed words.
TEST_F(StockChoiceJourney, FileNewThroughTheFramesCommand) {
  const std::vector<Offer> offers = DiscOffers();
  ASSERT_FALSE(offers.empty());
  const Offer& o = offers.back();
  TEMPLATESETSTR seeded{};
  gxCopyString(seeded.templateName, u"(sorted by product)", MF_TEMPLATE_TEXT);
  gxCopyString(seeded.partName, u"DiscLabel", MF_TEMPLATE_TEXT);
  seeded.noBackground = 1;
  seeded.useDesign = 0;
  seeded.fillDialogType = -1;
  seeded.layout = -1;
  ASSERT_EQ(mfTemplateSettingsCache(&seeded, 1, 0), 1);

  FrameOverArea app(tree_.client);
  ASSERT_TRUE(IsWindow(app.page));
  ASSERT_EQ(appStartPage(), app.page);
  SendMessage(tree_.client, WM_MDIACTIVATE, tree_.board.id, 0);
  ASSERT_EQ(ActiveChild(tree_.client), tree_.board);
  const int32_t boards = winCountBoardWindows();
  const int32_t unscripted = gxScriptUnscripted();

  // New with the sample in front: the start page comes forward, no
  // chooser is asked and no project is made.
  SendMessage(app.frame, WM_COMMAND, 353, 0);
  gxPump();
  EXPECT_EQ(ActiveChild(tree_.client), app.page);
  EXPECT_EQ(winCountBoardWindows(), boards);
  EXPECT_EQ(gxScriptUnscripted(), unscripted) << "nothing was asked";

  // New from the start page: the chooser opens on its quick picks (as it
  // was left), the user turns to the lists and searches for the part.
  ASSERT_TRUE(gxWriteCfgInt(u"NewWizard", u"Advanced", 0));
  const std::string search = "dialog 1070: press 103; text 17 " + o.product.part + "; ok";
  ASSERT_TRUE(gxScriptAdd(search.c_str()));
  // What the designer said along the way, shown when a step fails.
  gxTraceCapture(true);
  const auto said = [] {
    std::string out;
    for (const std::string& l : gxTraceLines())
      if (l.find("panel") == std::string::npos) out += l + "\n";
    return out;
  };
  // Each of the ten quick-pick buttons shows the window library's raised
  // button face under its picture: white top left edge, dark grey bottom
  // right edge, the face colour between edge and picture.
  struct Faces {
    int32_t drawn = 0, raised = 0;
  } faces;
  gxTestSetDrawnItemHook(
      [](uint32_t dialog, int32_t item, HDC dc, void* user) {
        if (dialog != 1070 || item < 4 || item > 13) return;
        auto* f = static_cast<Faces*>(user);
        ++f->drawn;
        if (gxGetPixel(dc, 0, 0) == 0xFFFFFF && gxGetPixel(dc, 63, 63) == 0x808080 &&
            gxGetPixel(dc, 2, 2) == gxGetSysColor(GX_COLOR_BTNFACE))
          ++f->raised;
      },
      &faces);
  SendMessage(app.frame, WM_COMMAND, 353, 0);
  gxPump();
  gxTestSetDrawnItemHook(nullptr, nullptr);
  EXPECT_GE(faces.drawn, 10);
  EXPECT_EQ(faces.raised, faces.drawn);
  EXPECT_EQ(gxScriptPending(), 0u);
  ASSERT_EQ(winCountBoardWindows(), boards + 1) << said();
  EXPECT_EQ(gxGetCfgInt(u"NewWizard", u"Advanced", -1), 1) << "the lists page is remembered";
  const HWND board = ActiveChild(tree_.client);
  DOCWINSTR* record = winGetDocWin(board);
  ASSERT_TRUE(record && record->view && record->designView);
  VIEWSTR* view = record->view;
  LAYOUTSETSTR* set = view->document->layoutSet;
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(kvos::ToUtf8(set->layouts[0].stockRef), kvos::ToUtf8(o.reference.c_str()));

  // A text frame dragged over the upper part of the label, typed into.
  MoveWindow(board, 0, 0, 1200, 1000, 1);
  SendMessage(board, WM_SIZE, 0, MAKELPARAM(1200, 1000));
  viewSelectObject(view, nullptr, 0);
  view->layout = view->block = view->design = view->side = 0;
  const int32_t page = stkDesignPageIndex(set, 0, 0, 5, 0);
  view->currentPage = page;
  RECT label{};
  int32_t angle = 0;
  ASSERT_TRUE(stkLabelRect(set, 0, 0, 5, 0, &label, &angle, 0));
  const int32_t w = label.right - label.left, h = label.bottom - label.top;
  auto device = [&](int32_t fx, int32_t fy) {
    POINT p{(label.left + w * fx / 100) / 120 * 120, (label.top + h * fy / 100) / 120 * 120};
    HDC dc = winGetViewDC(view);
    EXPECT_EQ(viewSetupPageDC(nullptr, view, page, dc), 1);
    gxLPtoDP(dc, &p, 1);
    winReleaseViewDC(view);
    return p;
  };
  const HWND window = record->designView;
  auto type = [&](const std::u16string& words) {
    for (char16_t c : words) {
      if (c == u' ') SendMessage(window, 1125, 0, static_cast<LPARAM>(0x20) << 16);
      else SendMessage(window, WM_CHAR, c, 0);
    }
  };
  // Saved once as made, before anything is typed.
  const std::string blank = dir_ + "/blank.kvd", name = dir_ + "/new label.kvd";
  ASSERT_TRUE(gxScriptAdd(("dialog 1305: text 0 " + blank + "; ok").c_str()));
  SendMessage(app.frame, WM_COMMAND, 443, 0);
  ASSERT_TRUE(std::filesystem::exists(blank)) << said();

  SendMessage(window, WM_COMMAND, 496, 0);
  SendMessage(window, WM_COMMAND, 545, 0);
  const POINT a = device(20, 15), b = device(80, 40);
  SendMessage(window, WM_LBUTTONDOWN, 1, MousePoint(a));
  for (int32_t step = 1; step <= 4; ++step)
    SendMessage(window, WM_MOUSEMOVE, 1,
                MousePoint(POINT{a.x + (b.x - a.x) * step / 4, a.y + (b.y - a.y) * step / 4}));
  SendMessage(window, WM_LBUTTONUP, 0, MousePoint(b));
  type(u"MMMM");
  ASSERT_TRUE(gxScriptAdd(("dialog 1305: text 0 " + name + "; ok").c_str()));
  SendMessage(app.frame, WM_COMMAND, 443, 0);
  const std::string first = kvtest::ReadFile(name);
  ASSERT_FALSE(first.empty()) << said();
  // More typed; Save keeps the name and asks nothing.
  type(u" MMMM");
  SendMessage(app.frame, WM_COMMAND, 441, 0);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_EQ(gxScriptUnscripted(), unscripted);
  EXPECT_NE(kvtest::ReadFile(name), first) << said();
  gxTraceCapture(false);

  VIEWSTR* again = Reopen(name);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(kvos::ToUtf8(again->document->layoutSet->layouts[0].stockRef), kvos::ToUtf8(o.reference.c_str()));
  ExpectLabel(again->document->layoutSet, o.product);
  ASSERT_LT(page, again->document->pageCount);
  std::u16string text;
  for (OBJECTSTR* obj = again->document->pages[page].firstObject; obj; obj = obj->next)
    if (obj->type == OBJ_TEXTFRAME) {
      auto* f = static_cast<TEXTFRAMESTR*>(obj);
      if (f->store && f->store->first) text.assign(f->store->first->text, f->store->first->length);
    }
  EXPECT_EQ(text, u"MMMM MMMM");

  // Painted: the typed words are dark pixels the blank label has not.
  for (const std::string& file : {blank, name})
    ASSERT_EQ(std::system((std::string(KV_BIN_DIR) + "/kvrender --dpi 100 '" + file + "' '" + file +
                           ".png' > /dev/null 2>&1").c_str()),
              0)
        << file;
  const int32_t before = DarkPixels(blank + ".png"), after = DarkPixels(name + ".png");
  ASSERT_GE(before, 0);
  EXPECT_GT(after, before + 50) << before << " " << after;
  SendMessage(board, WM_CLOSE, 0, 0);
  gxPump();
}

constexpr double kPointsPerMm = 72 / 25.4;

// Words of a PDF page with their boxes in points, as pdftotext -bbox gives
// them; empty when the tool fails.
struct PdfWord {
  std::string text;
  double left, top;
};
std::vector<PdfWord> PdfWords(const std::string& pdf, const std::string& dir) {
  const std::string out = dir + "/bbox.html";
  if (std::system(("pdftotext -bbox '" + pdf + "' '" + out + "' 2>'" + dir + "/bbox.err'").c_str()) != 0) return {};
  std::vector<PdfWord> words;
  std::istringstream in(kvtest::ReadFile(out));
  std::string line;
  while (std::getline(in, line)) {
    const size_t at = line.find("<word ");
    if (at == std::string::npos) continue;
    PdfWord w;
    double right = 0, bottom = 0;
    if (std::sscanf(line.c_str() + at, "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"", &w.left, &w.top,
                    &right, &bottom) != 4)
      continue;
    const size_t open = line.find('>', at), close = line.find("</word>", at);
    if (open == std::string::npos || close == std::string::npos) continue;
    w.text = line.substr(open + 1, close - open - 1);
    words.push_back(w);
  }
  return words;
}

// A label sheet of the user's own: described in the stock wizard (the
// frame's command 330), saved as a user template, found by its name in the
// new-document chooser and a project made on it, a text put on its label,
// saved and printed to PDF. Every label of the sheet prints the word, and
// each word stands where the wizard's typed values put its label: the
// origin, then the grid's span (the first label's left edge to the last
// label's right edge) shared out between the columns and rows; the second
// block of labels at its own origin.
TEST_F(StockChoiceJourney, AStockMadeInTheWizardIsChosenForANewProjectAndPrintsWhereItWasDescribed) {
  std::filesystem::create_directories(dir_ + "/user");
  FrameOverArea app(tree_.client);
  ASSERT_TRUE(IsWindow(app.page));
  // The wizard, page by page, in design units (1/1200 inch): a letter
  // sheet fed upright; labels 3 x 2 inches; block 1 two across and three
  // down from (0.75, 1.25) inches, spanning 7 by 7.5 inches; block 2 one
  // label at (3.25, 8.75) inches.
  struct Grid {
    int32_t columns, rows, x, y, spanX, spanY;
  };
  constexpr int32_t kPageW = 10200, kPageH = 13200, kLabelW = 3600, kLabelH = 2400;
  const Grid grids[] = {{2, 3, 900, 1500, 8400, 9000}, {1, 1, 3900, 10500, 0, 0}};
  ASSERT_TRUE(gxScriptAdd("dialog 1111: ok"));
  ASSERT_TRUE(gxScriptAdd(("dialog 1113: set 0 " + std::to_string(kPageW) + "; set 1 " + std::to_string(kPageH) +
                           "; set 2 1; set 3 1; ok").c_str()));
  ASSERT_TRUE(gxScriptAdd(("dialog 1115: set 1 " + std::to_string(kLabelW) + "; set 2 " + std::to_string(kLabelH) +
                           "; set 3 0; set 4 0; set 5 0; text 6 Shelf; ok").c_str()));
  std::string blocks = "dialog 1116: ";
  for (size_t i = 0; i < std::size(grids); ++i) {
    const Grid& g = grids[i];
    if (i) blocks += "press 262; ";
    blocks += "set 1 " + std::to_string(g.columns) + "; set 2 " + std::to_string(g.rows) + "; set 3 " +
              std::to_string(g.x) + "; set 4 " + std::to_string(g.y) + "; set 5 " + std::to_string(g.spanX) +
              "; set 6 " + std::to_string(g.spanY) + "; set 7 0; ";
  }
  ASSERT_TRUE(gxScriptAdd((blocks + "ok").c_str()));
  ASSERT_TRUE(gxScriptAdd("dialog 1119: text 0 Pantry shelves; ok"));
  ASSERT_TRUE(gxScriptAdd("dialog 1120: set 0 0; ok"));
  const int32_t boards = winCountBoardWindows();
  // The frame's Label Wizard command from the start page.
  SendMessage(tree_.client, WM_MDIACTIVATE, app.page.id, 0);
  ASSERT_EQ(ActiveChild(tree_.client), app.page);
  gxTraceCapture(true);
  SendMessage(app.frame, WM_COMMAND, 330, 0);
  gxPump();
  EXPECT_EQ(gxScriptPending(), 0u);
  // The pages ran under the window library's wizard (data 1110), which
  // finished.
  const std::vector<std::string> wizardTrace = gxTraceLines();
  gxTraceCapture(false);
  EXPECT_NE(std::find(wizardTrace.begin(), wizardTrace.end(), "wizard 1110 -> Finish"), wizardTrace.end());
  const std::string templateFile = dir_ + "/user/Pantry shelves.kvt";
  ASSERT_TRUE(std::filesystem::exists(templateFile));
  EXPECT_EQ(winCountBoardWindows(), boards) << "no project was asked for";

  // File New from the start page: the chooser's search finds the template
  // by its name and OK makes the project on it.
  SendMessage(tree_.client, WM_MDIACTIVATE, app.page.id, 0);
  ASSERT_EQ(ActiveChild(tree_.client), app.page);
  ASSERT_TRUE(gxWriteCfgInt(u"NewWizard", u"Advanced", 1));
  ASSERT_TRUE(gxScriptAdd("dialog 1070: text 17 Pantry shelves; ok"));
  gxTraceCapture(true);
  const auto said = [] {
    std::string out;
    for (const std::string& l : gxTraceLines())
      if (l.find("panel") == std::string::npos) out += l + "\n";
    return out;
  };
  SendMessage(app.frame, WM_COMMAND, 353, 0);
  gxPump();
  EXPECT_EQ(gxScriptPending(), 0u);
  ASSERT_EQ(winCountBoardWindows(), boards + 1) << said();
  const HWND board = ActiveChild(tree_.client);
  DOCWINSTR* record = winGetDocWin(board);
  ASSERT_TRUE(record && record->view && record->designView);
  VIEWSTR* view = record->view;
  LAYOUTSETSTR* set = view->document->layoutSet;
  ASSERT_NE(set, nullptr);
  GXCHAR wanted[STK_REF_CHARS] = {};
  stkFormatPathRef(wanted, STK_REF_CHARS, kvos::ToUtf16(templateFile).c_str());
  EXPECT_EQ(kvos::ToUtf8(set->layouts[0].stockRef), kvos::ToUtf8(wanted));

  // Saved once as made, before anything is put on it.
  MoveWindow(board, 0, 0, 1200, 1000, 1);
  SendMessage(board, WM_SIZE, 0, MAKELPARAM(1200, 1000));
  const std::string blank = dir_ + "/pantry blank.kvd";
  ASSERT_TRUE(gxScriptAdd(("dialog 1305: text 0 " + blank + "; ok").c_str()));
  SendMessage(app.frame, WM_COMMAND, 443, 0);
  ASSERT_TRUE(std::filesystem::exists(blank)) << said();
  // One design for each of the seven labels (Add Designs: six more).
  const int32_t labels = 2 * 3 + 1;
  ASSERT_TRUE(gxScriptAdd("dialog 1065: set 1 6; ok"));
  SendMessage(board, WM_COMMAND, 166, 0);
  ASSERT_EQ(mfBlock(set, 0, 0)->designCount, labels) << said();

  // On each design a text frame drawn over the middle of its label and
  // typed into.
  const HWND window = record->designView;
  view->layout = view->block = view->side = 0;
  std::vector<int32_t> pages;
  for (int32_t design = 0; design < labels; ++design) {
    SCOPED_TRACE(design);
    // First design, then Next: the view goes to the design's page.
    SendMessage(window, WM_COMMAND, design ? 173 : 171, 0);
    ASSERT_EQ(view->design, design);
    viewSelectObject(view, nullptr, 0);
    const int32_t page = stkDesignPageIndex(set, 0, design, 5, 0);
    pages.push_back(page);
    RECT label{};
    int32_t angle = 0;
    ASSERT_TRUE(stkLabelRect(set, 0, design, 5, 0, &label, &angle, 0));
    const int32_t w = label.right - label.left, h = label.bottom - label.top;
    EXPECT_EQ(w, kLabelW);
    EXPECT_EQ(h, kLabelH);
    auto device = [&](int32_t fx, int32_t fy) {
      POINT p{(label.left + w * fx / 100) / 120 * 120, (label.top + h * fy / 100) / 120 * 120};
      HDC dc = winGetViewDC(view);
      EXPECT_EQ(viewSetupPageDC(nullptr, view, page, dc), 1);
      gxLPtoDP(dc, &p, 1);
      winReleaseViewDC(view);
      return p;
    };
    SendMessage(window, WM_COMMAND, 496, 0);
    SendMessage(window, WM_COMMAND, 545, 0);
    const POINT a = device(20, 30), b = device(80, 70);
    SendMessage(window, WM_LBUTTONDOWN, 1, MousePoint(a));
    for (int32_t step = 1; step <= 4; ++step)
      SendMessage(window, WM_MOUSEMOVE, 1,
                  MousePoint(POINT{a.x + (b.x - a.x) * step / 4, a.y + (b.y - a.y) * step / 4}));
    SendMessage(window, WM_LBUTTONUP, 0, MousePoint(b));
    for (char16_t c : std::u16string(u"Flour")) SendMessage(window, WM_CHAR, c, 0);
  }
  const std::string name = dir_ + "/pantry.kvd";
  ASSERT_TRUE(gxScriptAdd(("dialog 1305: text 0 " + name + "; ok").c_str()));
  SendMessage(app.frame, WM_COMMAND, 443, 0);
  ASSERT_TRUE(std::filesystem::exists(name)) << said();
  gxTraceCapture(false);
  // Opened again it holds the texts on the wizard's stock.
  VIEWSTR* again = Reopen(name);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(kvos::ToUtf8(again->document->layoutSet->layouts[0].stockRef), kvos::ToUtf8(wanted));
  for (int32_t page : pages) {
    SCOPED_TRACE(page);
    ASSERT_LT(page, again->document->pageCount);
    std::u16string text;
    for (OBJECTSTR* obj = again->document->pages[page].firstObject; obj; obj = obj->next)
      if (obj->type == OBJ_TEXTFRAME) {
        auto* f = static_cast<TEXTFRAMESTR*>(obj);
        if (f->store && f->store->first) text.assign(f->store->first->text, f->store->first->length);
      }
    EXPECT_EQ(text, u"Flour");
  }

  // Printed: one word per label, at the label's place on the sheet.
  const std::string pdf = dir_ + "/pantry.pdf";
  ASSERT_EQ(std::system(("'" + std::string(KV_BIN_DIR) + "/kvrender' --print --layout 0 '" + name + "' '" + pdf +
                         "' 2>'" + dir_ + "/print.err'").c_str()),
            0)
      << kvtest::ReadFile(dir_ + "/print.err");
  std::vector<PdfWord> words = PdfWords(pdf, dir_);
  // The labels' top-left corners in millimetres, from the typed values.
  const auto mm = [](double units) { return units * 25.4 / 1200; };
  std::vector<std::pair<double, double>> corners;
  double smallest = mm(kLabelW);
  for (const Grid& g : grids)
    for (int32_t r = 0; r < g.rows; ++r)
      for (int32_t c = 0; c < g.columns; ++c) {
        const double pitchX = g.columns > 1 ? double(g.spanX - kLabelW) / (g.columns - 1) : 0;
        const double pitchY = g.rows > 1 ? double(g.spanY - kLabelH) / (g.rows - 1) : 0;
        corners.emplace_back(mm(g.x + c * pitchX), mm(g.y + r * pitchY));
        smallest = std::min({smallest, mm(g.x), mm(g.y)});
        if (pitchX > 0) smallest = std::min(smallest, mm(pitchX - kLabelW));
        if (pitchY > 0) smallest = std::min(smallest, mm(pitchY - kLabelH));
      }
  // Text places are whole device units apart at most: a hundredth of the
  // smallest distance checked (the gap between neighbouring labels, an
  // origin) tells a misplaced label from rounding.
  const double tolerance = smallest / 100;
  ASSERT_EQ(words.size(), corners.size()) << kvtest::ReadFile(dir_ + "/print.err");
  const auto byPlace = [](const auto& a, const auto& b) {
    return std::lround(a.second) != std::lround(b.second) ? a.second < b.second : a.first < b.first;
  };
  std::sort(corners.begin(), corners.end(), byPlace);
  std::vector<std::pair<double, double>> placed;
  for (const PdfWord& word : words) {
    EXPECT_EQ(word.text, "Flour");
    placed.emplace_back(word.left / kPointsPerMm, word.top / kPointsPerMm);
  }
  std::sort(placed.begin(), placed.end(), byPlace);
  // The word sits at one place in its label, the same for every label:
  // where its frame was drawn (a fifth across, three tenths down), inside
  // the frame's text margin (under 2 mm).
  const double dx = placed[0].first - corners[0].first, dy = placed[0].second - corners[0].second;
  EXPECT_GE(dx, mm(kLabelW * 20 / 100) - tolerance);
  EXPECT_LT(dx, mm(kLabelW * 20 / 100) + 2);
  EXPECT_GE(dy, mm(kLabelH * 30 / 100) - tolerance);
  EXPECT_LT(dy, mm(kLabelH * 30 / 100) + 2);
  for (size_t i = 0; i < placed.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(placed[i].first - corners[i].first, dx, tolerance);
    EXPECT_NEAR(placed[i].second - corners[i].second, dy, tolerance);
  }
  SendMessage(board, WM_CLOSE, 0, 0);
  gxPump();
}

// Where the chooser (dialog 1070) lists a stock below the current
// category: its group, subgroup and row, every child counted; a stock right
// under its group is a subgroup of one row.
bool ChooserPlace(const std::u16string& reference, int32_t* g, int32_t* s, int32_t* r) {
  GXHLISTITEM* root = gxFindHItemByName(catCatalogue(5)->tree, nullptr, u"A4", 0, 0);
  const auto matches = [&](GXHLISTITEM* leaf) {
    const auto* e = reinterpret_cast<const CATENTRYSTR*>(leaf->data);
    GXCHAR ref[STK_REF_CHARS] = {};
    return !leaf->firstChild && e && stkFormatEntryRef(e, ref, STK_REF_CHARS) && std::u16string(ref) == reference;
  };
  int32_t group = 0;
  for (GXHLISTITEM* grp = root ? root->firstChild : nullptr; grp; grp = grp->nextSibling, ++group) {
    int32_t sub = 0;
    for (GXHLISTITEM* sg = grp->firstChild; sg; sg = sg->nextSibling, ++sub) {
      if (!sg->firstChild) {
        if (matches(sg)) return *g = group, *s = sub, *r = 0, true;
        continue;
      }
      int32_t row = 0;
      for (GXHLISTITEM* leaf = sg->firstChild; leaf; leaf = leaf->nextSibling, ++row)
        if (matches(leaf)) return *g = group, *s = sub, *r = row, true;
    }
  }
  return false;
}

// From the sample's board window, five shipped stocks chosen through the
// new-project chooser as a user finds them: by the search text (a part
// number) and by the category's lists (group, subgroup, stock). The board
// takes each choice as a new project in its window (command 335 with the
// chooser's request); saved, saved again and opened again, the layout
// holds the chosen stock with the label the product table gives it.
TEST_F(StockChoiceJourney, FiveShippedStocksFromTheBoardBySearchAndLists) {
  const std::vector<Offer> offers = DiscOffers();
  ASSERT_GE(offers.size(), 5u);
  struct Way {
    std::string how, script;
    int32_t advanced;
    std::u16string reference;
    const Product* product;
  };
  std::vector<Way> ways;
  for (size_t i : {size_t(0), offers.size() / 4}) {
    const Offer& o = offers[i];
    ways.push_back(Way{"search " + o.product.part, "dialog 1070: text 17 " + o.product.part + "; ok", 1, o.reference,
                       &o.product});
  }
  for (size_t i : {offers.size() / 2, 3 * offers.size() / 4, offers.size() - 1}) {
    const Offer& o = offers[i];
    int32_t g = 0, s = 0, r = 0;
    ASSERT_TRUE(ChooserPlace(o.reference, &g, &s, &r)) << o.product.part;
    ways.push_back(Way{"lists " + o.product.part,
                       "dialog 1070: set 14 " + std::to_string(g) + "; set 15 " + std::to_string(s) + "; set 16 " +
                           std::to_string(r) + "; ok",
                       1, o.reference, &o.product});
  }
  std::vector<std::u16string> chosen;
  for (const Way& w : ways) chosen.push_back(w.reference);
  std::sort(chosen.begin(), chosen.end());
  EXPECT_EQ(std::unique(chosen.begin(), chosen.end()), chosen.end()) << "five different stocks";

  int step = 0;
  for (const Way& w : ways) {
    SCOPED_TRACE(w.how);
    ASSERT_TRUE(gxScriptAdd(w.script.c_str()));
    NEWDOCREQSTR request{};
    int32_t sizeFlag = 1;
    ASSERT_EQ(stkChooserDialog(0, &request, &sizeFlag, w.advanced, 1), 0);
    EXPECT_EQ(gxScriptPending(), 0u);
    ASSERT_EQ(kvos::ToUtf8(request.layouts[0].stockReference), kvos::ToUtf8(w.reference));
    // Into the board's window: the project there is unchanged, so nothing
    // is asked.
    tree_.view->document->modified = 0;
    const int32_t unscripted = gxScriptUnscripted();
    SendMessage(tree_.board, WM_COMMAND, 335, reinterpret_cast<LPARAM>(&request));
    gxPump();
    EXPECT_EQ(gxScriptUnscripted(), unscripted);
    LAYOUTSETSTR* set = tree_.record->layoutSet;
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(tree_.view->document->layoutSet, set);
    EXPECT_EQ(kvos::ToUtf8(set->layouts[0].stockRef), kvos::ToUtf8(w.reference));
    const BLOCKDEFSTR* made = stkBlockDef(set, 0, 0);
    ASSERT_NE(made, nullptr);
    const LABELPARTSTR label = made->geometry[0];
    if (w.product) ExpectLabel(set, *w.product);
    // Saved, saved again under the same name, opened again.
    const std::string name = dir_ + "/chosen" + std::to_string(step++) + ".kvd";
    std::u16string file = kvos::ToUtf16(name);
    file.resize(261, 0);
    ASSERT_EQ(winSaveDocument(tree_.view, HWND(), file.data(), 0, 1), 1);
    ASSERT_EQ(winSaveDocument(tree_.view, HWND(), nullptr, 0, 1), 1);
    VIEWSTR* again = Reopen(name);
    ASSERT_NE(again, nullptr);
    LAYOUTSETSTR* read = again->document->layoutSet;
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(kvos::ToUtf8(read->layouts[0].stockRef), kvos::ToUtf8(w.reference));
    if (w.product) ExpectLabel(read, *w.product);
    const BLOCKDEFSTR* kept = stkBlockDef(read, 0, 0);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(std::memcmp(&kept->geometry[0], &label, sizeof label), 0) << "the label as it was made";
  }
}

// From the sample's board window, the new-project chooser's compact page:
// a quick pick (picture buttons 201 onwards, the shipped stocks listed under
// the hidden "$Quick Picks" root, in the order of their names) ends the
// chooser with its stock; the board takes it as a new project (command 335),
// saved, saved again and reopened it holds that stock, its label as the
// stock description (kvl/stocks/data/standard.txt) gives it.
TEST_F(StockChoiceJourney, AQuickPickFromTheBoardIsTheProjectsStockAfterSaveAndReopen) {
  struct Pick {
    int32_t button;
    std::u16string reference;
    Product label;  // millimetres, the first label of the first part
  } picks[] = {
      {201, u"#2001,0", Product{"", "", "", "", 117, 117, 1, 1, 46.5, 24.5}},
      // The DVD cover lies turned on its sheet: 183 x 273 there, a
      // 273 x 183 label.
      {203, u"#2003,0", Product{"", "", "", "", 273, 183, 1, 1, 13.5, 12}},
      {204, u"#2103,0", Product{"", "", "", "", 273, 183, 1, 1, 16.45, 3.2}},
  };
  int step = 0;
  for (const Pick& p : picks) {
    SCOPED_TRACE(p.button);
    // The pick ends the dialog with its stock: the Cancel after it never
    // runs (it would end the chooser with nothing chosen).
    ASSERT_TRUE(gxScriptAdd(("dialog 1070: press " + std::to_string(p.button) + "; cancel").c_str()));
    NEWDOCREQSTR request{};
    int32_t sizeFlag = 1;
    ASSERT_EQ(stkChooserDialog(0, &request, &sizeFlag, 0, 1), 0);
    gxScriptClear();
    ASSERT_EQ(kvos::ToUtf8(request.layouts[0].stockReference), kvos::ToUtf8(p.reference));
    tree_.view->document->modified = 0;
    SendMessage(tree_.board, WM_COMMAND, 335, reinterpret_cast<LPARAM>(&request));
    gxPump();
    LAYOUTSETSTR* set = tree_.record->layoutSet;
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(kvos::ToUtf8(set->layouts[0].stockRef), kvos::ToUtf8(p.reference));
    ExpectLabel(set, p.label);
    const std::string name = dir_ + "/quick" + std::to_string(step++) + ".kvd";
    std::u16string file = kvos::ToUtf16(name);
    file.resize(261, 0);
    ASSERT_EQ(winSaveDocument(tree_.view, HWND(), file.data(), 0, 1), 1);
    ASSERT_EQ(winSaveDocument(tree_.view, HWND(), nullptr, 0, 1), 1);
    VIEWSTR* again = Reopen(name);
    ASSERT_NE(again, nullptr);
    ASSERT_NE(again->document->layoutSet, nullptr);
    EXPECT_EQ(kvos::ToUtf8(again->document->layoutSet->layouts[0].stockRef), kvos::ToUtf8(p.reference));
    ExpectLabel(again->document->layoutSet, p.label);
  }
}

// A label sheet of the user's own made in the custom stock editor: the
// sample's second layout (an insert and a tray card, two parts) opened in
// Page Setup (command 132 of the board), each part given its labels by
// typed values, saved as a user template and applied. The template found
// again by its name in the new-project chooser and taken into the board's
// window as a new project; each block given one design per label, a word
// typed on each (one word per part), saved, opened again and printed to
// PDF: every label prints its word where the typed values put the label.
TEST_F(StockChoiceJourney, AStockMadeInTheEditorIsChosenAgainAndPrintsWhereItWasDescribed) {
  std::filesystem::create_directories(dir_ + "/user");
  // Values in design units (1/1200 inch), whole tenths of an inch so that
  // every label edge falls on a whole unit of the frames' drawing grid.
  // Part 0: 2 x 2 labels of 3 x 2 inches from (0.8, 1) inches spanning
  // 7 by 5 inches; part 1: 3 x 1 labels of 2 x 1.5 inches from (0.7, 7)
  // inches spanning 7 inches across.
  struct Grid {
    int32_t columns, rows, width, height, x, y, spanX, spanY;
    std::u16string word;
  };
  const Grid grids[] = {{2, 2, 3600, 2400, 960, 1200, 8400, 6000, u"Salt"},
                        {3, 1, 2400, 1800, 840, 8400, 8400, 1800, u"Pepper"}};
  LAYOUTSETSTR* sample = tree_.record->layoutSet;
  ASSERT_GE(sample->layoutCount, 2);
  tree_.view->layout = 1, tree_.view->block = 0, tree_.view->design = 0;
  ASSERT_EQ(static_cast<size_t>(stkLayoutSheet(sample, 1)->blocks), std::size(grids)) << "the insert and the tray card";
  std::string script = "dialog 1058: text 0 Spice jars";
  for (size_t p = 0; p < std::size(grids); ++p) {
    const Grid& g = grids[p];
    script += "; pick 1 " + std::to_string(p) + "; set 3 " + std::to_string(g.columns) + "; set 4 " +
              std::to_string(g.rows) + "; set 5 " + std::to_string(g.width) + "; set 6 " + std::to_string(g.height) +
              "; set 7 0; set 8 " + std::to_string(g.x) + "; set 9 " + std::to_string(g.y) + "; set 10 " +
              std::to_string(g.spanX) + "; set 11 " + std::to_string(g.spanY) + "; set 12 0; set 13 0; set 14 0";
  }
  ASSERT_TRUE(gxScriptAdd((script + "; press 18; ok").c_str()));
  ASSERT_TRUE(gxScriptAdd("box * -> 1"));
  SendMessage(tree_.board, WM_COMMAND, 132, 0);
  gxPump();
  EXPECT_EQ(gxScriptPending(), 0u);
  char16_t said[256] = {0};
  gxLastMessageBoxText(said, 256);
  EXPECT_EQ(kvos::ToUtf8(said), "Template saved successfully.");
  const std::string templateFile = dir_ + "/user/Spice jars.kvt";
  ASSERT_TRUE(std::filesystem::exists(templateFile));
  // OK gave the sample's layout the edited sheet as a stock of its own.
  sample = tree_.record->layoutSet;
  EXPECT_EQ(sample->layouts[1].stockRef[0], u'%');

  // The chooser finds the template by its name; the board takes it.
  ASSERT_TRUE(gxScriptAdd("dialog 1070: text 17 Spice jars; ok"));
  NEWDOCREQSTR request{};
  int32_t sizeFlag = 1;
  ASSERT_EQ(stkChooserDialog(0, &request, &sizeFlag, 1, 1), 0);
  GXCHAR wanted[STK_REF_CHARS] = {};
  stkFormatPathRef(wanted, STK_REF_CHARS, kvos::ToUtf16(templateFile).c_str());
  ASSERT_EQ(kvos::ToUtf8(request.layouts[0].stockReference), kvos::ToUtf8(wanted));
  // The sample was changed by the editor: the question before it goes is
  // answered No (not saved).
  ASSERT_TRUE(gxScriptAdd("box * -> 7"));
  SendMessage(tree_.board, WM_COMMAND, 335, reinterpret_cast<LPARAM>(&request));
  gxPump();
  VIEWSTR* view = tree_.view;
  LAYOUTSETSTR* set = tree_.record->layoutSet;
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(kvos::ToUtf8(set->layouts[0].stockRef), kvos::ToUtf8(wanted));
  ASSERT_EQ(stkBlockCount(set, 0), static_cast<int32_t>(std::size(grids)));

  // One design per label on each block (Add Designs), and on each design
  // a text frame drawn over the middle of its label with the part's word.
  MoveWindow(tree_.board, 0, 0, 1200, 1000, 1);
  SendMessage(tree_.board, WM_SIZE, 0, MAKELPARAM(1200, 1000));
  const HWND window = tree_.record->designView;
  ASSERT_TRUE(IsWindow(window));
  for (size_t b = 0; b < std::size(grids); ++b) {
    const Grid& g = grids[b];
    const int32_t block = static_cast<int32_t>(b), labels = g.columns * g.rows;
    view->layout = 0, view->block = block, view->side = 0, view->design = 0;
    if (labels > 1) {
      ASSERT_TRUE(gxScriptAdd(("dialog 1065: set 1 " + std::to_string(labels - 1) + "; ok").c_str()));
      SendMessage(tree_.board, WM_COMMAND, 166, 0);
    }
    ASSERT_EQ(mfBlock(set, 0, block)->designCount, labels);
    for (int32_t design = 0; design < labels; ++design) {
      SCOPED_TRACE("block " + std::to_string(block) + " design " + std::to_string(design));
      SendMessage(window, WM_COMMAND, design ? 173 : 171, 0);
      ASSERT_EQ(view->block, block);
      ASSERT_EQ(view->design, design);
      viewSelectObject(view, nullptr, 0);
      const int32_t page = stkDesignPageIndex(set, block, design, 5, 0);
      RECT label{};
      int32_t angle = 0;
      ASSERT_TRUE(stkLabelRect(set, block, design, 5, 0, &label, &angle, 0));
      const int32_t w = label.right - label.left, h = label.bottom - label.top;
      EXPECT_EQ(w, g.width);
      EXPECT_EQ(h, g.height);
      auto device = [&](int32_t fx, int32_t fy) {
        POINT p{(label.left + w * fx / 100) / 120 * 120, (label.top + h * fy / 100) / 120 * 120};
        HDC dc = winGetViewDC(view);
        EXPECT_EQ(viewSetupPageDC(nullptr, view, page, dc), 1);
        gxLPtoDP(dc, &p, 1);
        winReleaseViewDC(view);
        return p;
      };
      SendMessage(window, WM_COMMAND, 496, 0);
      SendMessage(window, WM_COMMAND, 545, 0);
      const POINT a = device(10, 30), c = device(90, 70);
      SendMessage(window, WM_LBUTTONDOWN, 1, MousePoint(a));
      for (int32_t step = 1; step <= 4; ++step)
        SendMessage(window, WM_MOUSEMOVE, 1,
                    MousePoint(POINT{a.x + (c.x - a.x) * step / 4, a.y + (c.y - a.y) * step / 4}));
      SendMessage(window, WM_LBUTTONUP, 0, MousePoint(c));
      for (char16_t ch : g.word) SendMessage(window, WM_CHAR, ch, 0);
    }
  }
  const std::string name = dir_ + "/spices.kvd";
  std::u16string file = kvos::ToUtf16(name);
  file.resize(261, 0);
  ASSERT_EQ(winSaveDocument(view, HWND(), file.data(), 0, 1), 1);
  ASSERT_EQ(winSaveDocument(view, HWND(), nullptr, 0, 1), 1);

  // Opened again: the template's stock, and on every design its word in a
  // frame that stands at one place in its label for all labels of a part
  // (kept per part, in design units).
  VIEWSTR* again = Reopen(name);
  ASSERT_NE(again, nullptr);
  LAYOUTSETSTR* read = again->document->layoutSet;
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(kvos::ToUtf8(read->layouts[0].stockRef), kvos::ToUtf8(wanted));
  std::vector<POINT> frameAt(std::size(grids));
  for (size_t b = 0; b < std::size(grids); ++b) {
    const int32_t block = static_cast<int32_t>(b);
    ASSERT_EQ(mfBlock(read, 0, block)->designCount, grids[b].columns * grids[b].rows);
    for (int32_t design = 0; design < grids[b].columns * grids[b].rows; ++design) {
      SCOPED_TRACE("block " + std::to_string(block) + " design " + std::to_string(design));
      const int32_t page = stkDesignPageIndex(read, block, design, 5, 0);
      ASSERT_GE(page, 0);
      ASSERT_LT(page, again->document->pageCount);
      RECT label{};
      ASSERT_TRUE(stkLabelRect(read, block, design, 5, 0, &label, nullptr, 0));
      int32_t frames = 0;
      for (OBJECTSTR* obj = again->document->pages[page].firstObject; obj; obj = obj->next) {
        if (obj->type != OBJ_TEXTFRAME || obj->layout != 0 || obj->block != block || obj->design != design) continue;
        ++frames;
        auto* f = static_cast<TEXTFRAMESTR*>(obj);
        ASSERT_TRUE(f->store && f->store->first);
        EXPECT_EQ(std::u16string(f->store->first->text, f->store->first->length), grids[b].word);
        const POINT at{obj->x - label.left, obj->y - label.top};
        if (design == 0) frameAt[b] = at;
        EXPECT_EQ(at.x, frameAt[b].x);
        EXPECT_EQ(at.y, frameAt[b].y);
      }
      EXPECT_EQ(frames, 1);
    }
  }

  // Printed: one word per label, where the typed values put the label.
  const std::string pdf = dir_ + "/spices.pdf";
  ASSERT_EQ(std::system(("'" + std::string(KV_BIN_DIR) + "/kvrender' --print --layout 0 '" + name + "' '" + pdf +
                         "' 2>'" + dir_ + "/print.err'").c_str()),
            0)
      << kvtest::ReadFile(dir_ + "/print.err");
  const std::vector<PdfWord> words = PdfWords(pdf, dir_);
  const auto mm = [](double units) { return units * 25.4 / 1200; };
  // The smallest distance checked (a gap between neighbouring labels, an
  // origin) over a hundred tells a misplaced label from rounding.
  double smallest = 1e9;
  const auto byPlace = [](const auto& a, const auto& b) {
    return std::lround(a.second) != std::lround(b.second) ? a.second < b.second : a.first < b.first;
  };
  std::vector<std::vector<std::pair<double, double>>> corners(std::size(grids)), placed(std::size(grids));
  for (size_t b = 0; b < std::size(grids); ++b) {
    const Grid& g = grids[b];
    const double pitchX = g.columns > 1 ? double(g.spanX - g.width) / (g.columns - 1) : 0;
    const double pitchY = g.rows > 1 ? double(g.spanY - g.height) / (g.rows - 1) : 0;
    smallest = std::min({smallest, mm(g.x), mm(g.y)});
    if (g.columns > 1) smallest = std::min(smallest, mm(pitchX - g.width));
    if (g.rows > 1) smallest = std::min(smallest, mm(pitchY - g.height));
    for (int32_t r = 0; r < g.rows; ++r)
      for (int32_t c = 0; c < g.columns; ++c)
        corners[b].emplace_back(mm(g.x + c * pitchX + frameAt[b].x), mm(g.y + r * pitchY + frameAt[b].y));
    std::sort(corners[b].begin(), corners[b].end(), byPlace);
    for (const PdfWord& word : words)
      if (word.text == kvos::ToUtf8(g.word)) placed[b].emplace_back(word.left / kPointsPerMm, word.top / kPointsPerMm);
    std::sort(placed[b].begin(), placed[b].end(), byPlace);
  }
  const double tolerance = smallest / 100;
  size_t total = 0;
  for (const auto& p : placed) total += p.size();
  ASSERT_EQ(total, words.size()) << "no other words";
  // A word starts inside its frame by the frame's text margin (a new
  // frame's is a tenth of an inch) and under a millimetre more (the
  // frame's inset of a pixel, the glyphs' own bearing): the same for every
  // frame.
  ASSERT_EQ(placed[0].size(), corners[0].size());
  ASSERT_FALSE(placed[0].empty());
  const double dx = placed[0][0].first - corners[0][0].first, dy = placed[0][0].second - corners[0][0].second;
  EXPECT_GE(dx, mm(120) - tolerance);
  EXPECT_LT(dx, mm(120) + 1);
  EXPECT_GE(dy, mm(120) - tolerance);
  EXPECT_LT(dy, mm(120) + 1);
  for (size_t b = 0; b < std::size(grids); ++b) {
    ASSERT_EQ(placed[b].size(), corners[b].size()) << "block " << b;
    for (size_t i = 0; i < placed[b].size(); ++i) {
      SCOPED_TRACE("block " + std::to_string(b) + " label " + std::to_string(i));
      EXPECT_NEAR(placed[b][i].first - corners[b][i].first, dx, tolerance);
      EXPECT_NEAR(placed[b][i].second - corners[b][i].second, dy, tolerance);
    }
  }
}

// Quick start with the shipped adaptive designs (the program's template
// folder holds them): the disc part of a product found by the chooser's
// search was last given the design "Wedding"; the chooser finds it among
// the designs it offers the part, and OK saves it again with its layout (a
// design the chooser does not offer keeps no layout).
TEST_F(StockChoiceJourney, QuickStartOffersTheShippedDesignsToAPart) {
  ASSERT_TRUE(catLoad(4, 0));
  const std::vector<Offer> offers = DiscOffers();
  ASSERT_FALSE(offers.empty());
  const Offer& o = offers.back();
  TEMPLATESETSTR seeded{};
  gxCopyString(seeded.templateName, u"(sorted by product)", MF_TEMPLATE_TEXT);
  gxCopyString(seeded.partName, u"DiscLabel", MF_TEMPLATE_TEXT);
  gxCopyString(seeded.design, u"Wedding", MF_TEMPLATE_TEXT);
  seeded.noBackground = 1;
  seeded.useDesign = 1;
  seeded.fillDialogType = -1;
  seeded.layout = -1;
  ASSERT_EQ(mfTemplateSettingsCache(&seeded, 1, 0), 1);
  ASSERT_TRUE(gxScriptAdd(("dialog 1070: text 17 " + o.product.part + "; ok").c_str()));
  NEWDOCREQSTR request{};
  int32_t sizeFlag = 0;
  ASSERT_EQ(stkChooserDialog(0, &request, &sizeFlag, 1, 1), 0);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_EQ(request.layouts[0].optionValue, 0) << "the part uses an adaptive design";
  TEMPLATESETSTR read = seeded;
  ASSERT_EQ(mfReadTemplateSettings(&read, 0), 1);
  EXPECT_EQ(kvos::ToUtf8(read.design), "Wedding");
  EXPECT_EQ(read.layout, 0);
}

// The design a part shows in quick start is the one the new project's
// labels are made with: the disc part of a product found by the chooser's
// search was last given a shipped design; OK makes the project, and every
// disc label of it carries that design, generated on its page, in place
// of the preferred design a block takes otherwise.
TEST_F(StockChoiceJourney, QuickStartHandsThePartsDesignToTheNewProject) {
  ASSERT_TRUE(catLoad(4, 0));
  const std::vector<Offer> offers = DiscOffers();
  ASSERT_FALSE(offers.empty());
  const Offer& o = offers.back();
  for (const char* design : {"Wedding", "Sport"}) {
    SCOPED_TRACE(design);
    TEMPLATESETSTR seeded{};
    gxCopyString(seeded.templateName, u"(sorted by product)", MF_TEMPLATE_TEXT);
    gxCopyString(seeded.partName, u"DiscLabel", MF_TEMPLATE_TEXT);
    gxCopyString(seeded.design, kvos::ToUtf16(design).c_str(), MF_TEMPLATE_TEXT);
    seeded.noBackground = 1;
    seeded.useDesign = 1;
    seeded.fillDialogType = -1;
    seeded.layout = -1;
    ASSERT_EQ(mfTemplateSettingsCache(&seeded, 1, 0), 1);
    ASSERT_TRUE(gxScriptAdd(("dialog 1070: text 17 " + o.product.part + "; ok").c_str()));
    NEWDOCREQSTR request{};
    int32_t sizeFlag = 0;
    ASSERT_EQ(stkChooserDialog(0, &request, &sizeFlag, 1, 1), 0);
    EXPECT_EQ(gxScriptPending(), 0u);
    HWND board = winNewDocWindow(nullptr, nullptr, &request, 0);
    ASSERT_TRUE(board);
    DOCWINSTR* record = winGetDocWin(board);
    ASSERT_TRUE(record && record->view && record->view->document);
    LAYOUTSETSTR* set = record->view->document->layoutSet;
    ASSERT_NE(set, nullptr);
    int32_t discs = 0;
    for (int32_t b = 0; b < stkBlockCount(set, 0); ++b) {
      if (gxCompareStrings(stkBlockTypeName(set, b, 0), u"DiscLabel", 1) != 0) continue;
      ++discs;
      const MFDESIGNSTR* d = mfBlockDesign(set, 0, b);
      ASSERT_NE(d, nullptr) << "block " << b << " has no design";
      EXPECT_EQ(kvos::ToUtf8(d->name), design) << "block " << b;
      DOCUMENTSTR* doc = record->view->document;
      const int32_t page = stkDesignPageIndex(set, b, 0, 5, 0);
      ASSERT_TRUE(page >= 0 && page < doc->pageCount) << "block " << b;
      int32_t generated = 0;
      for (const OBJECTSTR* obj = doc->pages[page].firstObject; obj; obj = obj->next)
        generated += obj->layout == 0 && obj->block == b && (obj->designFlags & 1u) ? 1 : 0;
      EXPECT_GT(generated, 0) << "block " << b;
    }
    EXPECT_GT(discs, 0);
    record->view->document->modified = 0;
    SendMessage(board, WM_CLOSE, 0, 0);
    gxPump();
  }
}

// A new user, with no design chosen or remembered for any part, takes a
// quick pick or a product found by the search: every label of the new
// project that has a design type gets the preferred shipped design,
// generated on its page, so that the project starts as a design and not
// as blank labels.
TEST_F(StockChoiceJourney, ANewUsersQuickStartGivesEveryLabelThePreferredDesign) {
  ASSERT_TRUE(catLoad(4, 0));
  const std::vector<Offer> offers = DiscOffers();
  ASSERT_FALSE(offers.empty());
  for (const std::string& answer : {std::string("press 201; ok"), "text 17 " + offers.back().product.part + "; ok"}) {
    SCOPED_TRACE(answer);
    ASSERT_TRUE(gxScriptAdd(("dialog 1070: " + answer).c_str()));
    NEWDOCREQSTR request{};
    int32_t sizeFlag = 0;
    ASSERT_EQ(stkChooserDialog(0, &request, &sizeFlag, 1, 1), 0);
    EXPECT_EQ(gxScriptPending(), 0u);
    HWND board = winNewDocWindow(nullptr, nullptr, &request, 0);
    ASSERT_TRUE(board);
    DOCWINSTR* record = winGetDocWin(board);
    ASSERT_TRUE(record && record->view && record->view->document);
    DOCUMENTSTR* doc = record->view->document;
    LAYOUTSETSTR* set = doc->layoutSet;
    ASSERT_NE(set, nullptr);
    int32_t typed = 0;
    for (int32_t b = 0; b < stkBlockCount(set, 0); ++b) {
      const GXCHAR* type = stkBlockTypeName(set, b, 0);
      if (!type || !type[0] || stkIsUniqueBlockName(type)) continue;
      ++typed;
      const MFDESIGNSTR* d = mfBlockDesign(set, 0, b);
      ASSERT_NE(d, nullptr) << "block " << b << " (" << kvos::ToUtf8(type) << ") has no design";
      EXPECT_EQ(kvos::ToUtf8(d->name), "Music") << "block " << b;
      const int32_t page = stkDesignPageIndex(set, b, 0, 5, 0);
      ASSERT_TRUE(page >= 0 && page < doc->pageCount) << "block " << b;
      int32_t generated = 0;
      for (const OBJECTSTR* obj = doc->pages[page].firstObject; obj; obj = obj->next)
        generated += obj->layout == 0 && obj->block == b && (obj->designFlags & 1u) ? 1 : 0;
      EXPECT_GT(generated, 0) << "block " << b;
    }
    EXPECT_GT(typed, 0);
    doc->modified = 0;
    SendMessage(board, WM_CLOSE, 0, 0);
    gxPump();
  }
}

}  // namespace

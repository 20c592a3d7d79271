// The stock selection dialog over a small templates catalogue of built
// stock files: which stocks fit the blocks (by adaptive-design type, design
// set and print add-on), the quick path of the print dialog, the dialog
// answered by a script (group, subgroup and stock lists, the part picked on
// the preview) and the choices it remembers per group and subgroup.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "doc/document.h"
#include "doc/view.h"
#include "gxmemman/pool.h"
#include "gxwin/dlgdraw.h"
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
#include "stocks/layoutgeom.h"
#include "stocks/selectstock.h"
#include "stocks/sheetpreview.h"
#include "stocks/stocks.h"

extern const GXRESTABLE gxres_kvl;

namespace {

using stktest::A;
using stktest::U;

std::string Shape(GXHLISTITEM* first) {
  std::string out;
  for (GXHLISTITEM* e = first; e; e = e->nextSibling) {
    if (!out.empty()) out += ",";
    out += A(e->text);
    if (e->firstChild) out += "[" + Shape(e->firstChild) + "]";
  }
  return out;
}

// The layout's stock: three blocks of types CD-Front, Spine and Booklet.
// The catalogue offers, under Labels > Discs > Brand X: Alpha (parts CD,
// CD-Back, spine), Beta (a part of type Zed), Gamma (CD and Spine, with a
// print add-on); under Brand Y: Alpha Two (Alpha's stock again); and under
// Labels > Other > Misc: Beta and Alpha Three (Alpha again).
class SelectStock : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    ASSERT_TRUE(gxCfgOpen(u"SelectStockTest"));
    gxScriptClear();
    for (auto& p : doc_.pools) p = vpCreatePool(0, 0, 4096, 1024, 1);
    folder_ = kvtest::NewTempDir();
    Save(R"(stock Three blocks
  page 10000 14000
part Disc
  type CD-Front
  size 1000 1000
part Spine
  type Spine
  size 200 1000
part Book
  type Booklet
  size 1000 1000
)", 7201);
    Save(R"(stock Alpha
  page 10000 14000
part A
  type CD
  size 1000 1000
part B
  type CD-Back
  size 1000 1000
part C
  type spine
  size 200 1000
)", 7202);
    Save(R"(stock Beta
  page 10000 14000
part Only
  type Zed
  size 1000 1000
)", 7203);
    // Part 0 at (500, 2000), part 1 at (5000, 2000), both 2000 square.
    Save(R"(stock Gamma
  page 10000 14000
  attribute CustomPrintDLL = etchcdprint
part Disc
  type CD
  origin 500 2000
  size 2000 2000
part Spine
  type Spine
  origin 5000 2000
  size 2000 2000
)", 7204);
    stkResetStockFilesForTest();
    ASSERT_EQ(stkScanStockFolder(U(folder_ + "/").c_str()), 1);
    set_ = stkNewLayoutSet(nullptr, &doc_, 0);
    ASSERT_TRUE(set_);
    ASSERT_EQ(stkApplyStockRef(nullptr, set_, u"#7201,0", 0, 0), 1);

    catDefineAll();
    CATALOGSTR* stocks = catCatalogue(0);
    stocks->tree = gxInitHList(1);
    CATALOGSTR* templates = catCatalogue(5);
    templates->tree = gxInitHList(1);
    GXHLIST* t = templates->tree;
    GXHLISTITEM* labels = gxAddHListItem(t, nullptr, u"Labels", 0, 0, 0, 0, -1);
    GXHLISTITEM* discs = gxAddHListItem(t, labels, u"Discs", 0, 0, 0, 0, -1);
    GXHLISTITEM* x = gxAddHListItem(t, discs, u"Brand X", 0, 0, 0, 0, -1);
    Add(t, x, u"Alpha", u"#7202,0");
    Add(t, x, u"Beta", u"#7203,0");
    Add(t, x, u"Gamma", u"#7204,0");
    GXHLISTITEM* y = gxAddHListItem(t, discs, u"Brand Y", 0, 0, 0, 0, -1);
    Add(t, y, u"Alpha Two", u"#7202,0");
    GXHLISTITEM* other = gxAddHListItem(t, labels, u"Other", 0, 0, 0, 0, -1);
    GXHLISTITEM* misc = gxAddHListItem(t, other, u"Misc", 0, 0, 0, 0, -1);
    Add(t, misc, u"Beta", u"#7203,0");
    Add(t, misc, u"Alpha Three", u"#7202,0");
  }
  void TearDown() override {
    gxScriptClear();
    catFree(5);
    catFree(0);
    catDefineAll();
    if (set_) stkFreeLayoutSet(set_);
    for (auto& p : doc_.pools) vpFreePool(p);
    stkResetStockFilesForTest();
    gxCfgClose(0);
  }
  void Save(const std::string& text, int32_t id) {
    std::string withId = text;
    withId.insert(withId.find("  page"), "  id " + std::to_string(id) + "\n");
    stktest::Save(stktest::Build(withId).bytes, folder_, "s" + std::to_string(id) + ".dbx");
  }
  // A stock entry of the stocks catalogue named by its reference.
  void Add(GXHLIST* tree, GXHLISTITEM* parent, const char16_t* name, const char16_t* reference) {
    CATALOGSTR* stocks = catCatalogue(0);
    auto* e = static_cast<CATSTOCKENTRYSTR*>(vpAlloc(gxHListPool(stocks->tree), sizeof(CATSTOCKENTRYSTR)));
    ASSERT_TRUE(e);
    e->head.kind = CATENTRY_STOCK;
    const std::u16string r = reference;
    e->head.nameOffset = catPoolAppend(stocks, 0, static_cast<uint32_t>((r.size() + 1) * 2), r.c_str());
    e->description = e->printAddOn = e->keywords = -1;
    ASSERT_GE(e->head.nameOffset, 0);
    ASSERT_TRUE(gxAddHListItem(tree, parent, name, reinterpret_cast<intptr_t>(e), 0, 0, 0, -1));
  }
  SELECTSTOCKSTR Request(std::initializer_list<int32_t> marked) {
    SELECTSTOCKSTR r{};
    r.layoutSet = set_;
    r.layout = 0;
    for (int32_t b : marked) r.blockParts[b] = 1;
    r.onlyMarked = marked.size() > 0;
    return r;
  }
  static std::u16string Setting(const char16_t* section) {
    GXCHAR value[512] = {};
    gxGetCfgString(section, u"Default", u"<none>", value, 512);
    return value;
  }
  DOCUMENTSTR doc_{};
  LAYOUTSETSTR* set_ = nullptr;
  std::string folder_;
};

// Print mode offers the stocks with a print add-on that fit the view's
// current block: Gamma only (Alpha fits the block but has no add-on).
TEST_F(SelectStock, ChooserTreeOfThePrintDialog) {
  VIEWSTR view{};
  view.layout = 0;
  view.block = 0;
  GXHLIST* tree = stkBuildChooserTree(&view, set_);
  ASSERT_TRUE(tree);
  EXPECT_EQ(Shape(gxGetHListRoot(tree)), "Discs[Brand X[Gamma]]");
  gxFreeHList(tree);
  view.block = 2;  // Booklet: no stock has such a part
  EXPECT_EQ(stkBuildChooserTree(&view, set_), nullptr);
  view.block = -1;
  EXPECT_EQ(stkBuildChooserTree(&view, set_), nullptr);
}

TEST_F(SelectStock, QuickPathTakesTheCurrentOrTheFirstFittingStock) {
  struct Case {
    const char* what;
    const char16_t* filter;
    const char16_t* current;
    const char16_t* reference;  // null: nothing fits
    const char16_t* name;
  };
  const Case cases[] = {
      {"no add-on: the first fitting stock", u"", u"", u"#7202,0", u"Alpha"},
      {"any add-on", u"*", u"", u"#7204,0", u"Gamma"},
      {"the add-on's category", u"ETCHCDPRINT", u"", u"#7204,0", u"Gamma"},
      {"a deeper category", u"etchcdprint\\x", u"", nullptr, nullptr},
      {"another add-on", u"flashcdprint", u"", nullptr, nullptr},
      {"the current stock when it fits", u"", u"#7202,0", u"#7202,0", u"Alpha"},
      {"a current stock that does not fit", u"", u"#7204,0", u"#7202,0", u"Alpha"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SELECTSTOCKSTR r = Request({});
    r.printMode = 1;
    r.quick = 1;
    gxCopyString(r.addOnFilter, c.filter, 128);
    gxCopyString(r.reference, c.current, 262);
    EXPECT_EQ(stkSelectStockDialog(&r), c.reference ? 1 : 0);
    if (!c.reference) {
      EXPECT_EQ(std::u16string(r.reference), c.current);  // unchanged
      continue;
    }
    EXPECT_EQ(std::u16string(r.reference), c.reference);
    EXPECT_EQ(std::u16string(r.stockName), c.name);
    // Print mode lists one block, the first visible one.
    EXPECT_EQ(r.blockParts[0], 1);
    EXPECT_EQ(r.blockParts[1], 0);
  }
  EXPECT_EQ(gxScriptUnscripted(), 0);  // no dialog on the quick path
}

TEST_F(SelectStock, ScriptedDialogChoosesAndRemembers) {
  struct Case {
    const char* what;
    const char* script;  // null: unscripted (OK with what it opened with)
    const char16_t* current;
    int32_t result;
    const char16_t* reference;
    const char16_t* name;
  };
  const Case cases[] = {
      {"the current stock, unchanged", nullptr, u"#7204,0", 1, u"#7204,0", u"Gamma"},
      {"another subgroup", "dialog 1203: set 3 1; ok", u"#7204,0", 1, u"#7202,0", u"Alpha Two"},
      // The group chosen again: its remembered subgroup (Brand Y) and stock.
      {"the group's remembered subgroup", "dialog 1203: set 2 1; set 2 0; ok", u"", 1, u"#7202,0", u"Alpha Two"},
      {"another group", "dialog 1203: set 2 1; ok", u"", 1, u"#7202,0", u"Alpha Three"},
      {"a row of the subgroup", "dialog 1203: set 3 0; set 4 1; ok", u"", 1, u"#7204,0", u"Gamma"},
      {"cancelled", "dialog 1203: set 4 0; cancel", u"#7204,0", 0, u"#7204,0", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.script) {
      ASSERT_TRUE(gxScriptAdd(c.script));
    }
    // Blocks CD-Front and Spine: Beta (type Zed) does not fit, so Brand X
    // lists Alpha and Gamma.
    SELECTSTOCKSTR r = Request({0, 1});
    gxCopyString(r.reference, c.current, 262);
    EXPECT_EQ(stkSelectStockDialog(&r), c.result);
    EXPECT_EQ(std::u16string(r.reference), c.reference);
    EXPECT_EQ(std::u16string(r.stockName), c.name);
    if (c.result) {
      EXPECT_EQ(r.blockParts[0], 1);
      EXPECT_EQ(r.blockParts[1], 1);
      EXPECT_EQ(r.blockParts[2], 0);
    }
    EXPECT_EQ(gxScriptPending(), 0u);
  }
  // OK kept the last choice's group and subgroup.
  EXPECT_EQ(Setting(u"StockSelDefaults\\Discs"), u"Brand X");
  EXPECT_EQ(Setting(u"StockSelDefaults\\Discs\\Brand X"), u"Gamma");
  EXPECT_EQ(Setting(u"StockSelDefaults\\Discs\\Brand Y"), u"Alpha Two");
  EXPECT_EQ(Setting(u"StockSelDefaults\\Other"), u"Misc");
}

// The document's own stocks are offered after the catalogue's, under the
// group and subgroup their list gives; a block of no design
// ("Unique_Block_") is offered only those.
TEST_F(SelectStock, TheDocumentsOwnStocksAreOffered) {
  Save(R"(stock Own
  page 10000 14000
part First
  type Unique_Block_1
  size 1000 1000
)", 7205);
  stkResetStockFilesForTest();
  ASSERT_EQ(stkScanStockFolder(U(folder_ + "/").c_str()), 1);
  Add(catCatalogue(5)->tree, gxGetHListRoot(catCatalogue(5)->tree)->firstChild->nextSibling->firstChild, u"Own",
      u"#7205,0");
  // Keeps the stock a reference names in the document, as the store does.
  auto embed = [&](const char16_t* ref, int32_t listed) {
    LABELSTOCKFILESTR* file = nullptr;
    LABELSTOCKLOCSTR* loc = stkResolveRef(set_, &file, ref);
    LABELSTOCKSTR loaded{};
    if (!loc) return std::u16string();
    const bool read = stkLoadStock(set_, file, loc, &loaded) == 1;
    GXCHAR newRef[STK_REF_CHARS] = {};
    int32_t id = 0;
    GXMEMBLOCK* block = read ? stkEmbedStock(set_, ref, newRef, STK_REF_CHARS, 0, &id, listed) : nullptr;
    const bool written = block && stkWriteArtRefs(block, file, &loaded, id) == 1;
    if (read) stkFreeStock(&loaded);
    stkReleaseLoc(loc);
    return written ? std::u16string(newRef) : std::u16string();
  };

  // Alpha kept in the document and listed: a third group, after the
  // catalogue's, holds it under its first part's name.
  const std::u16string alpha = embed(u"#7202,0", 1);
  ASSERT_FALSE(alpha.empty());
  ASSERT_TRUE(gxScriptAdd("dialog 1203: set 2 2; ok"));
  SELECTSTOCKSTR r = Request({0, 1});
  ASSERT_EQ(stkSelectStockDialog(&r), 1);
  EXPECT_EQ(std::u16string(r.reference), alpha);
  EXPECT_EQ(std::u16string(r.stockName), u"A");

  // A block of no design: the catalogue's copy of its stock does not fit,
  // the document's own does.
  ASSERT_EQ(stkApplyStockRef(nullptr, set_, u"#7205,0", 0, 0), 1);
  SELECTSTOCKSTR unique = Request({0});
  EXPECT_EQ(stkSelectStockDialog(&unique), 0);
  const std::u16string own = embed(u"#7205,0", 1);
  unique = Request({0});
  ASSERT_EQ(stkSelectStockDialog(&unique), 1);  // unscripted: OK on the only stock offered
  EXPECT_EQ(std::u16string(unique.reference), own);
}

// The dialog opens from its data's template: the controls in the order a
// script addresses them, the preview 160 pixels square, the caption naming
// the view's current block, the line naming the stock now on the first
// changed block; in print mode the block list, that line and the part-pick
// box are hidden; control 17 is always off. A module without the template
// runs no dialog and leaves the request alone.
TEST_F(SelectStock, OpensFromItsTemplate) {
  struct Seen {
    std::vector<GXGENDIALOGSTR> items;
    std::vector<std::u16string> texts;
  };
  GXCHAR disc[64] = {};
  gxCopyString(disc, stkBlockName(set_, 0, 0), 64);
  ASSERT_TRUE(disc[0]);
  const struct {
    const char* what;
    int32_t printMode;
    bool hidden;
  } cases[] = {{"designing", 0, false}, {"printing", 1, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Seen seen;
    stkTestSetSelectOpenHook(
        [](const GXGENDIALOGSTR* items, int32_t count, void* user) {
          auto* seen = static_cast<Seen*>(user);
          seen->items.assign(items, items + count);
          for (int32_t i = 0; i < count; ++i) seen->texts.push_back(items[i].text ? items[i].text : u"<none>");
        },
        &seen);
    ASSERT_TRUE(gxScriptAdd("dialog 1203: ok"));
    VIEWSTR view{};
    view.layout = 0;
    view.block = 0;
    SELECTSTOCKSTR r = Request({0});
    r.view = &view;
    r.printMode = c.printMode;
    r.addOnFilter[0] = c.printMode ? u'*' : 0;
    gxCopyString(r.reference, u"#7204,0", 262);
    EXPECT_EQ(stkSelectStockDialog(&r), 1);
    EXPECT_EQ(gxScriptPending(), 0u);
    ASSERT_EQ(seen.items.size(), static_cast<size_t>(STK_SELECT_ITEMS));
    const int32_t controls[] = {10, 15, 20, 18, 11, 12, 19, 16, 17, 1, 2};
    for (int32_t i = 0; i < STK_SELECT_ITEMS; ++i) EXPECT_EQ(seen.items[i].control, controls[i]) << i;
    EXPECT_EQ(seen.items[STK_SELECT_ITEM_PREVIEW].kind, GXDLG_OWNERDRAWN);
    EXPECT_EQ(seen.items[STK_SELECT_ITEM_PREVIEW].lower, 160);
    EXPECT_EQ(seen.items[STK_SELECT_ITEM_PREVIEW].upper, 160);
    EXPECT_EQ(seen.texts[STK_SELECT_ITEM_CAPTION], u"Choose a label stock for " + std::u16string(disc));
    EXPECT_EQ(seen.texts[STK_SELECT_ITEM_CURRENT], u"Now: Three blocks");
    for (int32_t item : {STK_SELECT_ITEM_BLOCKS, STK_SELECT_ITEM_PARTPICK, STK_SELECT_ITEM_CURRENT})
      EXPECT_EQ((seen.items[item].flags & GXDLG_HIDDEN) != 0, c.hidden) << item;
    for (int32_t item : {STK_SELECT_ITEM_GROUP, STK_SELECT_ITEM_SUBGROUP, STK_SELECT_ITEM_STOCK, STK_SELECT_ITEM_CAPTION})
      EXPECT_EQ(seen.items[item].flags & GXDLG_HIDDEN, 0u) << item;
    EXPECT_EQ(seen.items[STK_SELECT_ITEM_SPARE].flags & (GXDLG_DISABLED | GXDLG_HIDDEN), GXDLG_DISABLED | GXDLG_HIDDEN);
    EXPECT_EQ(seen.items[STK_SELECT_ITEM_OK].flags & GXDLG_DISABLED, 0u);  // a stock is chosen
    EXPECT_EQ(seen.items[STK_SELECT_ITEM_PARTPICK].flags & GXDLG_DISABLED, 0u);  // one block
  }
  stkTestSetSelectOpenHook(nullptr, nullptr);

  gxSetAppRes(gxSysRes());  // a module without the dialog's data
  ASSERT_TRUE(gxScriptAdd("dialog 1203: ok"));
  SELECTSTOCKSTR r = Request({0});
  gxCopyString(r.reference, u"#7204,0", 262);
  EXPECT_EQ(stkSelectStockDialog(&r), 0);
  EXPECT_EQ(std::u16string(r.reference), u"#7204,0");
  EXPECT_EQ(r.blockParts[0], 1);
  EXPECT_EQ(gxScriptPending(), 1u);  // no dialog ran
  gxScriptClear();
}

// A block no stock serves, and every block unmarked: nothing to choose.
// A quick-start sheet (its "quickstart" attribute yes, true or a number
// other than 0) is never offered for blocks to fit, even when its parts
// serve them; in part-pick mode, where every stock is offered, it is, and
// the picked part is the block's choice.
TEST_F(SelectStock, QuickStartSheetsAreOfferedOnlyToPickAPart) {
  struct Case {
    int32_t id;
    const char* quickstart;  // the attribute's value; null: none
    bool offered;            // to blocks that fit
  } cases[] = {
      {7210, "yes", false}, {7211, "TRUE", false}, {7212, "2", false},
      {7213, "no", true},   {7214, "0", true},     {7215, nullptr, true},
  };
  GXHLIST* t = catCatalogue(5)->tree;
  GXHLISTITEM* z = gxAddHListItem(t, gxGetHListRoot(t)->firstChild, u"Brand Z", 0, 0, 0, 0, -1);
  ASSERT_TRUE(z);
  for (const Case& c : cases) {
    std::string text = "stock Delta\n  page 10000 14000\n";
    if (c.quickstart) text += std::string("  attribute quickstart = ") + c.quickstart + "\n";
    Save(text + "part Disc\n  type CD\n  size 1000 1000\npart Spine\n  type Spine\n  size 200 1000\n", c.id);
  }
  stkResetStockFilesForTest();
  ASSERT_EQ(stkScanStockFolder(U(folder_ + "/").c_str()), 1);
  for (const Case& c : cases) {
    const std::u16string ref = u"#" + U(std::to_string(c.id)) + u",0";
    Add(t, z, U("Delta " + std::string(c.quickstart ? c.quickstart : "-")).c_str(), ref.c_str());
  }
  for (size_t n = 0; n < std::size(cases); ++n) {
    const Case& c = cases[n];
    const std::u16string ref = u"#" + U(std::to_string(c.id)) + u",0";
    SCOPED_TRACE(A(ref.c_str()));
    // The quick path takes the stock in use when it is offered, else the
    // first stock that fits (Alpha).
    SELECTSTOCKSTR quick = Request({});
    quick.printMode = 1;
    quick.quick = 1;
    gxCopyString(quick.reference, ref.c_str(), 262);
    ASSERT_EQ(stkSelectStockDialog(&quick), 1);
    EXPECT_EQ(std::u16string(quick.reference), c.offered ? ref : u"#7202,0");
    // Part-pick mode lists every stock of the catalogue: Brand Z is the
    // third subgroup of Discs, the case's stock its row n.
    ASSERT_TRUE(gxScriptAdd(("dialog 1203: set 1 1; set 3 2; set 4 " + std::to_string(n) + "; ok").c_str()));
    SELECTSTOCKSTR pick = Request({0});
    ASSERT_EQ(stkSelectStockDialog(&pick), 1);
    EXPECT_EQ(std::u16string(pick.reference), ref);
    EXPECT_EQ(pick.blockParts[0], ~0);
    EXPECT_EQ(gxScriptPending(), 0u);
  }
}

TEST_F(SelectStock, NothingFits) {
  SELECTSTOCKSTR booklet = Request({2});
  EXPECT_EQ(stkSelectStockDialog(&booklet), 0);
  SELECTSTOCKSTR none{};
  none.layoutSet = set_;
  none.onlyMarked = 1;
  EXPECT_EQ(stkSelectStockDialog(&none), 0);
  EXPECT_EQ(stkSelectStockDialog(nullptr), 0);
}

// Part-pick mode (one block): every stock is offered, and the part clicked
// on the preview is the block's choice, ~part. In the 160-pixel preview
// Gamma's sheet is 108 pixels wide from x = 26; part 1's label lies at
// x 80..101, y 25..46.
TEST_F(SelectStock, PartPickedOnThePreview) {
  struct Case {
    const char* script;
    int32_t part;
  };
  const Case cases[] = {
      {"dialog 1203: set 1 1; ok", ~0},
      {"dialog 1203: set 1 1; set 5 2293850; ok", ~1},  // (90, 35)
      {"dialog 1203: set 1 1; set 5 10; ok", ~0},       // (10, 0): off the sheet
      {"dialog 1203: set 5 2293850; ok", 1},            // no part-pick: the type decides
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    ASSERT_TRUE(gxScriptAdd(c.script));
    SELECTSTOCKSTR r = Request({0});
    gxCopyString(r.reference, u"#7204,0", 262);
    ASSERT_EQ(stkSelectStockDialog(&r), 1);
    EXPECT_EQ(std::u16string(r.reference), u"#7204,0");
    EXPECT_EQ(r.blockParts[0], c.part);
  }
}

// The preview (control 12) drawn by the dialog into the context the window
// library gives its owner-drawn item, checked against Gamma's own table:
// sheet 10000 x 14000, part 0 at (500, 2000), part 1 at (5000, 2000), both
// 2000 square, fitted into the control less margins of 4 pixels.
TEST_F(SelectStock, PreviewDrawnIntoItsControl) {
  // a x b / c rounded to the nearest, as the preview scales.
  const auto mulDiv = [](int64_t a, int64_t b, int64_t c) { return static_cast<int32_t>((2 * a * b + c) / (2 * c)); };
  const int32_t size = STK_SELECT_PREVIEW_SIZE, inner = size - 8;
  const int32_t scale = std::max(mulDiv(10000, 32, inner), mulDiv(14000, 32, inner));
  const int32_t width = mulDiv(10000, 32, scale), height = mulDiv(14000, 32, scale);
  const int32_t left = 4 + (inner - width) / 2, top = 4 + (inner - height) / 2;
  struct Box {
    int32_t l, t, r, b;
  };
  const auto label = [&](int32_t x, int32_t y) {
    const int32_t l = left + mulDiv(x, 32, scale), t = top + mulDiv(y, 32, scale), side = mulDiv(2000, 32, scale);
    return Box{l, t, l + side, t + side};
  };
  const Box parts[2] = {label(500, 2000), label(5000, 2000)};
  const Box paper{left, top, left + width, top + height};

  struct Image {
    std::vector<COLORREF> px;
    COLORREF at(int32_t x, int32_t y) const { return px[static_cast<size_t>(y * STK_SELECT_PREVIEW_SIZE + x)]; }
  };
  std::vector<Image> drawn;
  gxTestSetDrawnItemHook(
      [](uint32_t dialog, int32_t item, GXDC* dc, void* user) {
        if (dialog != STK_SELECT_DIALOG || item != STK_SELECT_ITEM_PREVIEW) return;
        Image image;
        for (int32_t y = 0; y < STK_SELECT_PREVIEW_SIZE; ++y)
          for (int32_t x = 0; x < STK_SELECT_PREVIEW_SIZE; ++x) image.px.push_back(gxGetPixel(dc, x, y));
        static_cast<std::vector<Image>*>(user)->push_back(image);
      },
      &drawn);
  const int32_t cx = (parts[1].l + parts[1].r) / 2, cy = (parts[1].t + parts[1].b) / 2;
  const std::string script =
      "dialog 1203: set 1 1; set 5 " + std::to_string(cx | (cy << 16)) + "; ok";  // part-pick, then part 1
  ASSERT_TRUE(gxScriptAdd(script.c_str()));
  SELECTSTOCKSTR r = Request({0});
  gxCopyString(r.reference, u"#7204,0", 262);
  ASSERT_EQ(stkSelectStockDialog(&r), 1);
  gxTestSetDrawnItemHook(nullptr, nullptr);
  EXPECT_EQ(r.blockParts[0], ~1);
  // Drawn as the dialog opened and after each of the two changes.
  ASSERT_EQ(drawn.size(), 3u);

  constexpr COLORREF kGrey = 0xC0C0C0, kWhite = 0xFFFFFF, kBlue = 0xFF0000, kYellow = 0x00FFFF, kBlack = 0;
  for (size_t i = 0; i < drawn.size(); ++i) {
    SCOPED_TRACE(i);
    const Image& im = drawn[i];
    // Part-pick mode (from the second drawing) highlights part 0 until the
    // click picks part 1.
    const int32_t highlightedPart = i == 0 ? -1 : i == 1 ? 0 : 1;
    EXPECT_EQ(im.at(2, size / 2), kGrey);                        // the background, left of the paper
    EXPECT_EQ(im.at(0, size / 2), 0x808080u);                    // the sunken frame
    EXPECT_EQ(im.at(size - 1, size / 2), kWhite);
    EXPECT_EQ(im.at(paper.l, size / 2), kBlack);                 // the sheet's frame
    EXPECT_EQ(im.at(paper.r - 1, size / 2), kBlack);
    EXPECT_EQ(im.at(paper.l + 5, paper.b - 5), kWhite);          // its paper
    EXPECT_EQ(im.at(paper.l - 1, size / 2), kGrey);              // nothing outside it
    for (int32_t part = 0; part < 2; ++part) {
      SCOPED_TRACE(part);
      const Box& b = parts[part];
      const bool highlighted = part == highlightedPart;
      const COLORREF outline = highlighted ? kBlue : kGrey;
      // Each edge of the label's frame, and nothing just outside it.
      EXPECT_EQ(im.at(b.l, (b.t + b.b) / 2), outline);
      EXPECT_EQ(im.at(b.r - 1, (b.t + b.b) / 2), outline);
      EXPECT_EQ(im.at((b.l + b.r) / 2, b.t), outline);
      EXPECT_EQ(im.at((b.l + b.r) / 2, b.b - 1), outline);
      EXPECT_EQ(im.at(b.l - 1, (b.t + b.b) / 2), kWhite);
      EXPECT_EQ(im.at((b.l + b.r) / 2, b.b), kWhite);
      // Inside: the picked part's labels yellow, the others not.
      EXPECT_EQ(im.at((b.l + b.r) / 2, (b.t + b.b) / 2) == kYellow, highlighted);
    }
  }
}

// The preview of a catalogue entry: a stock entry draws its stock's sheet
// (Gamma's second label at x 80..101, y 25..46 of a 160-pixel preview,
// white as its part has no colour of its own); a user template that holds
// designs, and no entry, only the background.
TEST_F(SelectStock, PreviewOfACatalogueEntry) {
  GXHLISTITEM* gamma = gxGetHListItemByName(catCatalogue(5)->tree, u"Labels\\Discs\\Brand X\\Gamma", 0, 0);
  ASSERT_TRUE(gamma);
  CATTEMPLATEENTRYSTR withDesigns{};
  withDesigns.head.kind = CATENTRY_USER;
  withDesigns.hasDesigns = 1;
  struct Case {
    const CATENTRYSTR* entry;
    int32_t result;
    bool sheet;
  };
  const Case cases[] = {
      {reinterpret_cast<const CATENTRYSTR*>(gamma->data), 0, true},
      {&withDesigns.head, 1, false},
      {nullptr, 0, false},
  };
  for (const Case& c : cases) {
    HDC dc = gxGetDIBDC(STK_SELECT_PREVIEW_SIZE, STK_SELECT_PREVIEW_SIZE);
    gxSetMapMode(dc, GX_MM_TEXT);
    SHEETPREVIEWSTR p{};
    p.dc = dc;
    p.rect = RECT{0, 0, STK_SELECT_PREVIEW_SIZE, STK_SELECT_PREVIEW_SIZE};
    p.marginX = p.marginY = 4;
    p.background = gxGetStockBrush(11);
    EXPECT_EQ(stkPreviewEntry(&p, c.entry, PREVIEW_ARTWORK), c.result);
    EXPECT_EQ(gxGetPixel(dc, 80, 30), c.sheet ? 0xFFFFFFu : 0x808080u);
    EXPECT_EQ(gxGetPixel(dc, 2, 2), 0x808080u);  // the margin
    EXPECT_EQ(p.location, nullptr);              // the entry's location is not left behind
    gxDeleteDC(dc);
  }
}

// The same preview in an owner-drawn list item: the stock's sheet for a
// stock entry; an online template entry, or no entry, leaves the item as
// the list drew it (here red).
TEST_F(SelectStock, PreviewOfACatalogueEntryInAListItem) {
  GXHLISTITEM* gamma = gxGetHListItemByName(catCatalogue(5)->tree, u"Labels\\Discs\\Brand X\\Gamma", 0, 0);
  ASSERT_TRUE(gamma);
  CATTEMPLATEENTRYSTR online{};
  online.head.kind = CATENTRY_ONLINE;
  CATTEMPLATEENTRYSTR withDesigns{};
  withDesigns.head.kind = CATENTRY_USER;
  withDesigns.hasDesigns = 1;
  constexpr COLORREF kRed = 0x0000FF;
  // The background: stock brush 9 as it paints.
  HDC probe = gxGetDIBDC(1, 1);
  gxSetMapMode(probe, GX_MM_TEXT);
  const RECT one{0, 0, 1, 1};
  gxFillRect(probe, &one, gxGetStockBrush(9));
  const COLORREF kListGrey = gxGetPixel(probe, 0, 0);
  gxDeleteDC(probe);
  ASSERT_NE(kListGrey, kRed);
  struct Case {
    const char* what;
    const CATENTRYSTR* entry;
    COLORREF label, margin;
  } cases[] = {
      {"stock", reinterpret_cast<const CATENTRYSTR*>(gamma->data), 0xFFFFFF, kListGrey},
      {"user template with designs", &withDesigns.head, kListGrey, kListGrey},
      {"online template", &online.head, kRed, kRed},
      {"none", nullptr, kRed, kRed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HDC dc = gxGetDIBDC(STK_SELECT_PREVIEW_SIZE, STK_SELECT_PREVIEW_SIZE);
    gxSetMapMode(dc, GX_MM_TEXT);
    DRAWITEMSTRUCT item{};
    item.hDC = dc;
    item.rcItem = RECT{0, 0, STK_SELECT_PREVIEW_SIZE, STK_SELECT_PREVIEW_SIZE};
    HBRUSH red = gxCreateSolidBrush(kRed);
    gxFillRect(dc, &item.rcItem, red);
    gxDeleteBrush(red);
    winDrawStockPreviewItem(0, &item, c.entry);
    EXPECT_EQ(gxGetPixel(dc, 90, 35), c.label);
    EXPECT_EQ(gxGetPixel(dc, 2, 2), c.margin);
    gxDeleteDC(dc);
  }
}

TEST(StockCategories, FirstTwoComponentsIgnoringCase) {
  struct Case {
    const char16_t *a, *b;
    int32_t same;
  };
  const Case cases[] = {
      {u"A\\B", u"a\\b", 1},     {u"A\\B\\C", u"A\\B\\D", 1}, {u"A\\B", u"A\\C", 0},
      {u"A", u"A", 1},           {u"A", u"A\\B", 0},          {u"", u"", 1},
      {u"A\\B\\C\\D", u"a\\b", 1}, {nullptr, u"", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(stkSameCategory(c.a, c.b), c.same) << A(c.a) << " " << A(c.b);
}

// Category paths named with letters beyond ASCII compare ignoring case too.
TEST(StockCategories, CaseIsIgnoredBeyondAscii) {
  EXPECT_EQ(stkSameCategory(u"étiquettes\\disque", u"ÉTIQUETTES\\DISQUE"), 1);
  EXPECT_EQ(stkSameCategory(u"Ümschläge\\CD", u"ümschläge\\cd"), 1);
}

// The shipped stock files as the catalogue: a layout on one of their stocks
// gets that stock offered again (it fits its own blocks, has no print
// add-on). The offer is the group > subgroup > stock levels below the
// current template category.
TEST(SelectShippedStock, QuickPathOffersTheLayoutsOwnStock) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  ASSERT_TRUE(gxCfgOpen(u"SelectShippedStockTest"));
  DOCUMENTSTR doc{};
  for (auto& p : doc.pools) p = vpCreatePool(0, 0, 4096, 1024, 1);
  stkResetStockFilesForTest();
  const std::u16string program = U(std::string(KV_BIN_DIR) + "/TEMPLATE/");
  const std::string folder = kvtest::NewTempDir();
  ASSERT_EQ(stkScanStockFolder(program.c_str()), 1);
  catSetFolders(program.c_str(), U(folder + "/user/").c_str(), U(folder + "/online/").c_str(),
                U(folder + "/").c_str());
  catDefineAll();
  ASSERT_TRUE(catLoad(0, 0));
  ASSERT_TRUE(catLoad(5, 0));
  // The first stock of the catalogue without a print add-on, outside the
  // hidden quick-pick root (whose entries the dialog never lists).
  std::u16string reference;
  gxEnumHList(
      catCatalogue(5)->tree,
      [](GXHLISTITEM* item, intptr_t user) -> int32_t {
        const auto* e = reinterpret_cast<const CATSTOCKENTRYSTR*>(item->data);
        if (item->firstChild || !e || e->head.kind != CATENTRY_STOCK || e->printAddOn > 0) return 1;
        const GXHLISTITEM* root = item;
        while (root->parent) root = root->parent;
        if (root->text[0] == u'$') return 1;
        *reinterpret_cast<std::u16string*>(user) = catPoolText(0, 0, e->head.nameOffset);
        return 0;
      },
      0, reinterpret_cast<intptr_t>(&reference));
  ASSERT_FALSE(reference.empty());
  LAYOUTSETSTR* set = stkNewLayoutSet(nullptr, &doc, 0);
  ASSERT_TRUE(set);
  ASSERT_EQ(stkApplyStockRef(nullptr, set, reference.c_str(), 0, 0), 1);
  SELECTSTOCKSTR r{};
  r.layoutSet = set;
  r.layout = 0;
  r.printMode = 1;
  r.quick = 1;
  gxCopyString(r.reference, reference.c_str(), 262);
  EXPECT_EQ(stkSelectStockDialog(&r), 1) << A(reference.c_str()) << " in " << A(stkGetCurrentCategory());
  EXPECT_EQ(std::u16string(r.reference), reference);
  stkFreeLayoutSet(set);
  catFree(5);
  catFree(0);
  catDefineAll();
  for (auto& p : doc.pools) vpFreePool(p);
  stkResetStockFilesForTest();
  gxCfgClose(0);
}

}  // namespace

// Add-on stocks over stocks built for the test and a small templates
// catalogue, with the test add-ons beside the test program (kvdrivecdprint:
// drives of setups DiscA and DiscA_wide; kvnonecdprint: no device): which
// stocks name an add-on, the add-ons the label type's stocks use, the stock
// that goes with each output, the preparation before the Print dialog and
// the way out when an add-on has no device for the stock.
#include "printing/addonstock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "doc/document.h"
#include "doc/services.h"
#include "doc/view.h"
#include "frame/appframe.h"
#include "gxmemman/pool.h"
#include "gxwin/dlgitems.h"
#include "gxwin/frameui.h"
#include "gxwin/gdi.h"
#include "gxwin/gxres.h"
#include "gxwin/gxstatus.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "gxwin/print.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "printing/devices.h"
#include "printing/printdialog.h"
#include "stockbuild.h"
#include "stocks/catalog.h"
#include "stocks/catalogues.h"
#include "stocks/layoutgeom.h"
#include "stocks/stocks.h"

extern const GXRESTABLE gxres_kvl;

namespace {

std::u16string U(const std::string& s) { return kvos::ToUtf16(s); }
std::string A(const GXCHAR* s) { return s ? kvos::ToUtf8(s) : std::string("<null>"); }

// The stocks, all of one part of type TestDisc: the layout's own (7601),
// add-on stocks of the drives' two setups (7602, 7607), of the add-on
// without a device (7603) and of one not installed (7604), one of the
// newer bitmap type (7605, no add-on stock here) and another plain stock
// (7606).
struct StockDef {
  int32_t id;
  const char* name;
  const char* attributes;
  bool disc = false;  // the part is a disc
};
const StockDef kStocks[] = {
    {7601, "Own", ""},
    {7602, "Wide drive", "  attribute CustomPrintType = USE_BITMAP\n  attribute CustomPrintDLL = kvdrivecdprint\\DiscA_wide\n"},
    {7603, "Absent", "  attribute CustomPrintType = use_bitmap\n  attribute CustomPrintDLL = kvnonecdprint\n"},
    {7604, "Missing", "  attribute CustomPrintType = USE_BITMAP\n  attribute CustomPrintDLL = missingcdprint\n"},
    {7605, "Newer", "  attribute CustomPrintType = USE_BITMAP_V5\n  attribute CustomPrintDLL = kvdrivecdprint\n"},
    {7606, "Other paper", ""},
    {7607, "Drive A", "  attribute CustomPrintType = USE_BITMAP\n  attribute CustomPrintDLL = kvdrivecdprint\\DiscA\n"},
    {7608, "No such setup", "  attribute CustomPrintType = USE_BITMAP\n  attribute CustomPrintDLL = kvdrivecdprint\\DiscZ\n"},
    {7609, "Round", "", true},
};

std::string g_lastLink;
int32_t CaptureLink(const std::string& url) {
  g_lastLink = url;
  return 1;
}

class AddOnStock : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    ASSERT_TRUE(gxCfgOpen(u"KvlAddOnStockTest"));
    gxScriptClear();
    appSetBrowserLauncher(CaptureLink);
    g_lastLink.clear();
    for (auto& p : doc_.pools) p = vpCreatePool(0, 0, 4096, 1024, 1);
    folder_ = kvtest::NewTempDir();
    for (const StockDef& d : kStocks) {
      const std::string text = std::string("stock ") + d.name + "\n  id " + std::to_string(d.id) +
                               "\n  page 10000 14000\n" + d.attributes +
                               "part Disc\n  type TestDisc\n  origin 500 500\n  size 1000 1000\n" +
                               (d.disc ? "  disc\n" : "");
      stockbuild::Description desc;
      std::string error;
      ASSERT_TRUE(stockbuild::Parse(text, &desc, &error)) << error;
      std::vector<uint8_t> bytes;
      stockbuild::Layout layout;
      ASSERT_TRUE(stockbuild::Write(desc, &bytes, &error, &layout)) << error;
      ASSERT_TRUE(kvtest::WriteFile(folder_ + "/s" + std::to_string(d.id) + ".dbx",
                                    std::string(bytes.begin(), bytes.end())));
    }
    stkResetStockFilesForTest();
    ASSERT_EQ(stkScanStockFolder(U(folder_ + "/").c_str()), 1);
    set_ = stkNewLayoutSet(nullptr, &doc_, 0);
    ASSERT_TRUE(set_);
    ASSERT_EQ(stkApplyStockRef(nullptr, set_, u"#7601,0", 0, 0), 1);
    view_.layout = 0;
    view_.block = 0;
    s_ = std::make_unique<PRINTSETSTR>();
    *s_ = PRINTSETSTR{};
    s_->layoutSet = set_;
    s_->view = &view_;
    s_->layoutIndex = 0;
    s_->blockStockRef[0] = 0;
  }
  void TearDown() override {
    gxScriptClear();
    appSetBrowserLauncher(nullptr);
    if (s_->engine) s_->engine->ops->Release(s_->engine);
    prnReleaseJobStock(s_.get());
    prnReleaseEngineCache();
    catFree(5);
    catFree(0);
    catDefineAll();
    if (set_) stkFreeLayoutSet(set_);
    for (auto& p : doc_.pools) vpFreePool(p);
    stkResetStockFilesForTest();
    gxCfgClose(0);
  }
  // The templates catalogue: Labels > Discs > Brand with the stocks given.
  void Catalogue(const std::vector<int32_t>& ids) {
    catFree(5);
    catFree(0);
    catDefineAll();
    CATALOGSTR* stocks = catCatalogue(0);
    stocks->tree = gxInitHList(1);
    CATALOGSTR* templates = catCatalogue(5);
    templates->tree = gxInitHList(1);
    GXHLIST* t = templates->tree;
    GXHLISTITEM* labels = gxAddHListItem(t, nullptr, u"Labels", 0, 0, 0, 0, -1);
    GXHLISTITEM* discs = gxAddHListItem(t, labels, u"Discs", 0, 0, 0, 0, -1);
    GXHLISTITEM* brand = gxAddHListItem(t, discs, u"Brand", 0, 0, 0, 0, -1);
    for (int32_t id : ids) {
      auto* e = static_cast<CATSTOCKENTRYSTR*>(vpAlloc(gxHListPool(stocks->tree), sizeof(CATSTOCKENTRYSTR)));
      ASSERT_TRUE(e);
      e->head.kind = CATENTRY_STOCK;
      const std::u16string r = Ref(id);
      e->head.nameOffset = catPoolAppend(stocks, 0, static_cast<uint32_t>((r.size() + 1) * 2), r.c_str());
      e->description = e->printAddOn = e->keywords = -1;
      ASSERT_TRUE(gxAddHListItem(t, brand, U(std::to_string(id)).c_str(), reinterpret_cast<intptr_t>(e), 0, 0, 0, -1));
    }
  }
  static std::u16string Ref(int32_t id) { return u"#" + U(std::to_string(id)) + u",0"; }
  void BlockStock(int32_t id) {
    const std::u16string r = Ref(id);
    std::copy_n(r.c_str(), r.size() + 1, s_->blockStockRef);
  }
  std::string JobStock() const { return s_->jobStock.inUse ? A(s_->jobStock.reference) : std::string("<none>"); }

  DOCUMENTSTR doc_{};
  LAYOUTSETSTR* set_ = nullptr;
  VIEWSTR view_{};
  std::unique_ptr<PRINTSETSTR> s_;
  std::string folder_;
};

TEST(AddOnStockNames, SetupNamesMatchEqualOrWithAnUnderscoreSuffix) {
  struct Case {
    const char16_t* stock;
    const char16_t* device;
    int sign;  // of the answer: 0 a match
  };
  const Case cases[] = {
      {u"DiscA", u"DiscA", 0},       {u"disca", u"DISCA", 0},      {u"DiscA", u"DiscA_wide", 0},
      {u"DiscA", u"DiscA_", 0},      {u"disca", u"DISCA_Wide", 0}, {u"DiscA", u"DiscAwide", -1},
      {u"DiscA", u"DiscA-wide", -1}, {u"DiscA_wide", u"DiscA", 1}, {u"", u"DiscA", -1},
      {u"", u"", 0},                 {u"DiscB", u"DiscA_wide", 1}, {u"Disc", u"DiscA_x", -1},
  };
  for (const Case& c : cases) {
    const int32_t answer = prnSetupNameMatch(c.stock, c.device);
    EXPECT_EQ((answer > 0) - (answer < 0), c.sign) << A(c.stock) << " / " << A(c.device);
  }
  struct Type {
    const char16_t* text;
    int32_t bitmap;
  };
  const Type types[] = {{u"USE_BITMAP", 1}, {u"use_Bitmap", 1}, {u"USE_BITMAP_V5", 0}, {u"USE_BITMA", 0},
                        {u"", 0},           {nullptr, 0}};
  for (const Type& t : types) EXPECT_EQ(prnIsBitmapType(t.text), t.bitmap) << A(t.text);
}

TEST_F(AddOnStock, StocksNameTheirAddOnOnlyWithTheBitmapType) {
  struct Case {
    int32_t id;
    const char* path;  // null: no add-on stock
    const char* setup;
  };
  const Case cases[] = {
      {7602, "kvdrivecdprint\\DiscA_wide", "DiscA_wide"},
      {7603, "kvnonecdprint", ""},
      {7605, nullptr, ""},  // the newer type names no add-on here
      {7601, nullptr, ""},
      {9999, nullptr, ""},  // no such stock
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    GXCHAR* path = prnStockRefAddOnName(set_, Ref(c.id).c_str());
    EXPECT_EQ(A(path), c.path ? c.path : "<null>");
    vmFree(path);
    std::copy_n(u"stale", 6, s_->stockSetupName);
    if (c.id != 9999) {
      ASSERT_EQ(prnSetJobStock(s_.get(), set_, 0, Ref(c.id).c_str(), nullptr), 1);
      EXPECT_EQ(A(prnStockAddOnName(&s_->jobStock.record)), c.path ? c.path : "<null>");
    } else {
      prnReleaseJobStock(s_.get());
    }
    prnStockSetupName(s_.get());
    EXPECT_EQ(A(s_->stockSetupName), c.setup);
  }
}

// The Print check of the job stock against the chosen output reads the
// stock's print type in any case, as every other reader of it does: a
// stock of another add-on does not pass on the drives.
TEST_F(AddOnStock, TheOutputCheckReadsThePrintTypeInAnyCase) {
  struct Case {
    int32_t stock;
    int32_t passes;
  };
  const Case cases[] = {
      {7603, 0},  // "use_bitmap" of the add-on without a device
      {7607, 1},  // the drives' own setup
      {7605, 1},  // the newer type names no add-on here
      {7601, 1},  // plain
  };
  ASSERT_EQ(prnSelectAddOn(s_.get(), nullptr, u"kvdrivecdprint"), 1);
  ASSERT_EQ(s_->outputKind, PRN_OUT_ENGINE);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stock);
    ASSERT_EQ(prnSetJobStock(s_.get(), set_, 0, Ref(c.stock).c_str(), nullptr), 1);
    EXPECT_EQ(prnCheckStockOutput(HWND(), s_.get()), c.passes);
    EXPECT_EQ(s_->outputKind, PRN_OUT_ENGINE);
  }
  EXPECT_EQ(gxScriptUnscripted(), 0);
}

// An engine of the LightScribe kind (its category): it burns only the
// discs of stocks that name it.
int32_t BurnerRefs = 0;
int32_t BurnerAddRef(KorvalineBitmapPrintEngine*) { return BurnerRefs++; }
int32_t BurnerRelease(KorvalineBitmapPrintEngine*) { return --BurnerRefs; }
int32_t BurnerCategory(KorvalineBitmapPrintEngine*, char16_t* buffer) {
  const std::u16string c = u"Lightscribe";
  std::copy_n(c.c_str(), c.size() + 1, buffer);
  return 1;
}
int32_t BurnerString(KorvalineBitmapPrintEngine*, uintptr_t, int32_t, char16_t*, int32_t) { return 0; }
const KorvalineBitmapPrintEngineOps kBurnerOps{.AddRef = BurnerAddRef, .Release = BurnerRelease,
                                               .GetString = BurnerString, .GetCategory = BurnerCategory};

// A plain stock goes to a printer and to a disc printer; an engine that
// burns only its own stocks takes a stock naming it (whatever its print
// type) and refuses any other, with text 1837 when the dialog is open.
TEST_F(AddOnStock, AnEngineOfItsOwnStocksRefusesAPlainStock) {
  struct Case {
    int32_t stock;
    bool burner;  // the chosen engine burns only its own stocks
    int32_t passes;
  } cases[] = {{7601, false, 1}, {7601, true, 0}, {7605, true, 1}, {7603, true, 0}};
  KorvalineBitmapPrintEngine burner{&kBurnerOps, nullptr};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.stock) + (c.burner ? " on the burner" : " on the drives"));
    if (s_->engine) s_->engine->ops->Release(s_->engine);
    s_->engine = nullptr;
    ASSERT_EQ(prnSelectAddOn(s_.get(), nullptr, u"kvdrivecdprint"), 1);
    if (c.burner) {
      s_->engine->ops->Release(s_->engine);
      BurnerRefs = 1;
      s_->engine = &burner;
    }
    ASSERT_EQ(prnSetJobStock(s_.get(), set_, 0, Ref(c.stock).c_str(), nullptr), 1);
    EXPECT_EQ(prnCheckStockOutput(HWND(), s_.get()), c.passes);
    EXPECT_EQ(s_->outputKind, PRN_OUT_ENGINE);
    if (c.passes || !c.burner) continue;
    // With the dialog open the user is told why.
    HWND owner = gxTestCreateMdiClient(HWND(), nullptr);
    ASSERT_TRUE(owner);
    gxScriptClear();
    ASSERT_TRUE(gxScriptAdd("box * -> 1"));
    const uint32_t boxes = gxMessageBoxCount();
    EXPECT_EQ(prnCheckStockOutput(owner, s_.get()), 0);
    EXPECT_EQ(gxMessageBoxCount() - boxes, 1u);
    EXPECT_EQ(gxScriptPending(), 0u);
    char16_t text[256] = {0};
    gxLastMessageBoxText(text, 256);
    EXPECT_NE(A(text).find("cannot be used with the selected"), std::string::npos) << A(text);
    DestroyWindow(owner);
  }
  if (s_->engine == &burner) s_->engine = nullptr;
  EXPECT_EQ(gxScriptUnscripted(), 0);
}

TEST_F(AddOnStock, TheStockOfAnOutputIsKeptPerLabelTypeAndOutput) {
  GXCHAR key[200] = {0};
  ASSERT_EQ(prnAddOnStockKey(s_.get(), key, 200), 1);
  EXPECT_EQ(A(key), "Print\\Addon\\TestDisc\\Paper");
  GXCHAR path[64] = {u'x'};
  prnAddOnPath(s_.get(), path, 64);
  EXPECT_EQ(A(path), "");
  ASSERT_EQ(prnSelectAddOn(s_.get(), nullptr, u"kvdrivecdprint"), 1);
  s_->deviceIndex = 1;
  ASSERT_EQ(prnSelectAddOn(s_.get(), nullptr, u"kvdrivecdprint"), 1);  // the setup of device 1
  prnAddOnPath(s_.get(), path, 64);
  EXPECT_EQ(A(path), "kvdrivecdprint\\DiscA_wide");
  ASSERT_EQ(prnAddOnStockKey(s_.get(), key, 200), 1);
  EXPECT_EQ(A(key), "Print\\Addon\\TestDisc\\kvdrivecdprint\\DiscA_wide");
  // A key that does not fit is no key.
  EXPECT_EQ(prnAddOnStockKey(s_.get(), key, 20), 0);
  EXPECT_EQ(A(key), "");
  // The stock chooser remembers a plain stock for the standard printer.
  prnRememberAddOnStock(u"#7606,0", u"TestDisc", u"Other paper");
  GXCHAR value[64] = {0};
  gxGetCfgString(u"Print\\Addon\\TestDisc\\Paper", u"StockID", u"", value, 64);
  EXPECT_EQ(A(value), "#7606,0");
  gxGetCfgString(u"Print\\Addon\\TestDisc\\Paper", u"StockName", u"", value, 64);
  EXPECT_EQ(A(value), "Other paper");
}

// Only the add-ons that are installed, find a device and are named by a
// stock of the label type are listed; the setups the stocks name are
// marked.
TEST_F(AddOnStock, TheAddOnListHoldsTheAddOnsTheLabelTypesStocksName) {
  struct Case {
    const char* what;
    std::initializer_list<int32_t> stocks;
    std::vector<std::string> names;
    std::vector<int32_t> setupsUsed;  // of the first entry: DiscA, DiscA_wide
  };
  const Case cases[] = {
      {"the wide setup", {7601, 7602, 7603, 7604, 7605}, {"kvdrivecdprint"}, {0, 1}},
      {"both setups", {7607, 7602}, {"kvdrivecdprint"}, {1, 1}},
      {"no add-on stock", {7601, 7605, 7606}, {}, {}},
      {"an add-on without a device", {7603}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Catalogue(c.stocks);
    PRNADDONLIST list;
    EXPECT_EQ(prnBuildAddOnList(s_.get(), &list), c.names.empty() ? 0 : 1);
    std::vector<std::string> names;
    for (int32_t i = 0; i < list.count; ++i) names.push_back(A(list.entries[i].name));
    EXPECT_EQ(names, c.names);
    if (!c.setupsUsed.empty()) {
      ASSERT_GE(list.count, 1);
      ASSERT_NE(list.entries[0].setupUsed, nullptr);
      EXPECT_EQ(*list.entries[0].setupUsed, c.setupsUsed);
      EXPECT_EQ(list.entries[0].used, 1);
    }
    // Built once: a second call answers from the list.
    EXPECT_EQ(prnBuildAddOnList(s_.get(), &list), c.names.empty() ? 0 : 1);
  }
}

// Before the Print dialog: an add-on stock takes its add-on and the device
// of its setup; an add-on without a device asks, one not installed prints
// on the standard printer without a question.
TEST_F(AddOnStock, BeforeTheDialogAnAddOnStockTakesItsAddOnOrThePlainPaperPath) {
  struct Case {
    const char* what;
    int32_t stock;
    const char* script;  // null: nothing asked
    int32_t result;
    int32_t kind;
    const char* addOn;
    int32_t device;
  };
  const Case cases[] = {
      {"its add-on and the device of its setup", 7602, nullptr, 1, PRN_OUT_ENGINE, "kvdrivecdprint", 1},
      {"no device: plain paper accepted", 7603, "box 1871 -> 6", 1, PRN_OUT_PLAIN_PAPER, "", 0},
      {"no device: declined", 7603, "box 1871 -> 7", 0, PRN_OUT_PRINTER, "", 0},
      {"not installed", 7604, nullptr, 1, PRN_OUT_PLAIN_PAPER, "", 0},
      {"a plain stock", 7601, nullptr, 1, PRN_OUT_PRINTER, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Catalogue({7601, 7602, 7603, 7604});
    if (s_->engine) s_->engine->ops->Release(s_->engine);
    prnReleaseJobStock(s_.get());
    *s_ = PRINTSETSTR{};
    s_->layoutSet = set_;
    s_->view = &view_;
    BlockStock(c.stock);
    gxScriptClear();
    if (c.script) {
      ASSERT_TRUE(gxScriptAdd(c.script));
    }
    EXPECT_EQ(prnPrepareAddOnStock(HWND(), s_.get()), c.result);
    EXPECT_EQ(gxScriptPending(), 0u);
    EXPECT_EQ(gxScriptUnscripted(), 0);
    EXPECT_EQ(s_->outputKind, c.kind);
    EXPECT_EQ(A(s_->addOnName), c.addOn);
    EXPECT_EQ(s_->deviceIndex, c.device);
    if (c.result) {
      EXPECT_EQ(JobStock(), A(Ref(c.stock).c_str()));
      EXPECT_EQ(s_->ownStockHeld, c.stock == 7601 ? 1 : 0);
    }
  }
}

// Choosing an output picks its stock: the add-on's (remembered, else the
// one fitting its device's setup), and back on the standard printer the
// design's own, or without one the stock remembered for paper.
TEST_F(AddOnStock, TheStockFollowsTheOutputChosen) {
  Catalogue({7601, 7602, 7606, 7607});
  BlockStock(7601);
  ASSERT_EQ(prnPrepareAddOnStock(HWND(), s_.get()), 1);
  EXPECT_EQ(s_->ownStockHeld, 1);
  // The drives (device 0, setup DiscA): the one stock of that setup.
  ASSERT_EQ(prnChooseJobStock(HWND(), s_.get(), u"kvdrivecdprint", 0, 0, 1), 1);
  EXPECT_EQ(gxScriptUnscripted(), 0);
  EXPECT_EQ(JobStock(), "#7607,0");
  EXPECT_EQ(A(s_->stockSetupName), "DiscA");
  GXCHAR value[64] = {0};
  gxGetCfgString(u"Print\\Addon\\TestDisc\\kvdrivecdprint\\DiscA", u"StockID", u"", value, 64);
  EXPECT_EQ(A(value), "#7607,0");
  // The standard printer goes back to the design's own stock.
  ASSERT_EQ(prnSelectAddOn(s_.get(), nullptr, nullptr), 1);
  ASSERT_EQ(prnChooseJobStock(HWND(), s_.get(), nullptr, 0, 0, 1), 1);
  EXPECT_EQ(JobStock(), "#7601,0");
  // The drives again: the stock remembered for them, even another than
  // the quick choice would make; its setup moves the job to the device of
  // that setup.
  gxWriteCfgString(u"Print\\Addon\\TestDisc\\kvdrivecdprint\\DiscA", u"StockID", u"#7602,0");
  ASSERT_EQ(prnChooseJobStock(HWND(), s_.get(), u"kvdrivecdprint", 0, 0, 1), 1);
  EXPECT_EQ(JobStock(), "#7602,0");
  EXPECT_EQ(s_->deviceIndex, 1);
  EXPECT_EQ(A(s_->deviceSetupName), "DiscA_wide");

  // Settings without an own stock: the standard printer takes the stock
  // remembered for paper.
  prnRememberAddOnStock(u"#7606,0", u"TestDisc", u"Other paper");
  auto fresh = std::make_unique<PRINTSETSTR>();
  *fresh = PRINTSETSTR{};
  fresh->layoutSet = set_;
  fresh->view = &view_;
  ASSERT_EQ(prnChooseJobStock(HWND(), fresh.get(), nullptr, 0, 0, 1), 1);
  EXPECT_EQ(fresh->jobStock.inUse ? A(fresh->jobStock.reference) : "<none>", "#7606,0");
  EXPECT_EQ(A(fresh->blockStockName), "Other paper");
  prnReleaseJobStock(fresh.get());

  // A choice the stock dialog cannot make leaves the stocks as they were.
  gxWriteCfgString(u"Print\\Addon\\TestDisc\\kvdrivecdprint\\DiscA", u"StockID", u"");
  Catalogue({7601});
  ASSERT_EQ(prnSelectAddOn(s_.get(), nullptr, nullptr), 1);
  ASSERT_EQ(prnChooseJobStock(HWND(), s_.get(), nullptr, 0, 0, 1), 1);
  ASSERT_EQ(prnChooseJobStock(HWND(), s_.get(), u"kvdrivecdprint", 0, 0, 1), 0);
  EXPECT_EQ(A(s_->blockStockRef), "#7601,0");
  EXPECT_EQ(JobStock(), "#7601,0");
}

// The add-on's own way out when none of its devices fits the stock.
TEST_F(AddOnStock, WithoutACompatibleDeviceEachAddOnOffersItsWayOut) {
  struct Case {
    const char* what;
    const char16_t* addOn;  // null: the one attached (named inkcdprint)
    const char* script;
    int32_t result;
    int32_t kind;
    int32_t device;
    const char* link;  // the web page asked for, as part of its address
    int32_t entries;   // of the ink-jet list; 0: not shown
  };
  const Case cases[] = {
      {"ink: manual setup", u"inkcdprint", "dialog 1237: pick 0 0; ok", 1, PRN_OUT_PLAIN_PAPER, 0, "", 1},
      {"ink: cancelled", u"inkcdprint", "dialog 1237: cancel", 0, PRN_OUT_ENGINE, 0, "", 1},
      {"the delivered disc printers' add-on", u"FlashCDPrint", "dialog 1237: pick 0 0; ok", 1, PRN_OUT_PLAIN_PAPER, 0,
       "", 1},
      {"ink: the updates page", u"inkcdprint", "dialog 1237: press 101; cancel", 0, PRN_OUT_ENGINE, 0, "discprinterupdate", 1},
      {"ink: a device of the attached add-on", nullptr, "dialog 1237: pick 0 1; ok", 1, PRN_OUT_ENGINE, 1, "", 3},
      {"ink: its manual setup", nullptr, "dialog 1237: pick 0 2; ok", 1, PRN_OUT_PLAIN_PAPER, 0, "", 3},
      {"etch: go on", u"etchcdprint", "dialog 1238: ok", 1, PRN_OUT_ENGINE, 0, "", 0},
      {"etch: the drive software page", u"etchcdprint", "dialog 1238: press 100; cancel", 0, PRN_OUT_ENGINE, 0,
       "lightscribehost", 0},
      {"etch: cancelled", u"ETCHCDPRINT", "dialog 1238: cancel", 0, PRN_OUT_ENGINE, 0, "", 0},
      {"another: plain paper", u"kvdrivecdprint", "box 1871 -> 6", 1, PRN_OUT_PLAIN_PAPER, 0, "", 0},
      {"another: no", u"kvdrivecdprint", "box 1871 -> 7", 0, PRN_OUT_ENGINE, 0, "", 0},
  };
  struct Seen {
    int32_t entries = 0;
  } seen;
  gxTestSetDialogShownHook(
      [](uint32_t dialog, const GXGENDIALOGSTR* items, int32_t count, void* user) {
        if (dialog == PRN_INK_DEVICE_DIALOG && count > 0) static_cast<Seen*>(user)->entries = items[0].entryCount;
      },
      &seen);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (s_->engine) s_->engine->ops->Release(s_->engine);
    *s_ = PRINTSETSTR{};
    s_->layoutSet = set_;
    s_->view = &view_;
    ASSERT_EQ(prnSelectAddOn(s_.get(), nullptr, u"kvdrivecdprint"), 1);
    // Settings as an ink-jet add-on's would be, over the test drives.
    std::copy_n(u"inkcdprint", 11, s_->addOnName);
    seen.entries = 0;
    g_lastLink.clear();
    gxScriptClear();
    ASSERT_TRUE(gxScriptAdd(c.script));
    EXPECT_EQ(prnChooseAddOnDevice(HWND(), s_.get(), c.addOn), c.result);
    EXPECT_EQ(gxScriptPending(), 0u);
    EXPECT_EQ(s_->outputKind, c.kind);
    EXPECT_EQ(s_->deviceIndex, c.device);
    EXPECT_EQ(seen.entries, c.entries);
    if (c.link[0]) {
      EXPECT_NE(g_lastLink.find(c.link), std::string::npos) << g_lastLink;
    } else {
      EXPECT_EQ(g_lastLink, "");
    }
  }
  gxTestSetDialogShownHook(nullptr, nullptr);
}

// A job the print manager hands back prints on the stock its submitter
// chose: an add-on stock there takes its add-on and the device of its
// setup, so the job reaches the engine it was meant for; a job of this
// process takes the block's own stock.
TEST_F(AddOnStock, APrintManagerJobOnAnAddOnStockReachesItsEngine) {
  Catalogue({7601, 7602});
  struct Case {
    const char* what;
    bool managerJob;
    int32_t carried;  // the block stock the settings arrive with (0: none)
    const char* stock;
    int32_t kind;
    const char* addOn;
    int32_t device;
  };
  const Case cases[] = {
      {"a print-manager job on the drives' stock", true, 7602, "#7602,0", PRN_OUT_ENGINE, "kvdrivecdprint", 1},
      {"a print-manager job on the design's stock", true, 7601, "#7601,0", PRN_OUT_PRINTER, "", 0},
      {"a print-manager job naming no stock", true, 0, "#7601,0", PRN_OUT_PRINTER, "", 0},
      {"a job of this process", false, 7602, "#7601,0", PRN_OUT_PRINTER, "", 0},
  };
  int managerJob = 0;  // stands for the print manager's job object (never called here)
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (s_->engine) s_->engine->ops->Release(s_->engine);
    prnReleaseJobStock(s_.get());
    *s_ = PRINTSETSTR{};
    s_->layoutSet = set_;
    s_->view = &view_;
    s_->printManagerJob = c.managerJob ? &managerJob : nullptr;
    if (c.carried) BlockStock(c.carried);
    ASSERT_EQ(prnTakeBlockStock(s_.get()), 1);
    EXPECT_EQ(gxScriptUnscripted(), 0);
    EXPECT_EQ(JobStock(), c.stock);
    EXPECT_EQ(s_->outputKind, c.kind);
    EXPECT_EQ(A(s_->addOnName), c.addOn);
    EXPECT_EQ(s_->deviceIndex, c.device);
    s_->printManagerJob = nullptr;
  }
}

// A print without the dialog on a stock the chosen output cannot take
// opens the Print dialog, which presses its own Print at once: on the
// standard printer the add-on stock goes the plain-paper way with nobody
// asked; with another device of the add-on the mismatch is told and the
// dialog waits for the user. A print that goes ahead leaves the layout
// showing the stock it was printed on; a cancelled one leaves it as it was.
TEST_F(AddOnStock, ASilentPrintTheOutputCannotTakeOpensTheDialogAndPressesPrint) {
  Catalogue({7601, 7602, 7607});
  struct Case {
    const char* what;
    int32_t stock;
    bool standardPrinter;
    const char16_t* setup;  // the device setup the drives are set to (null: as prepared)
    std::vector<const char*> script;
    int32_t result;
    int32_t shown;  // times the Print dialog opened
    int32_t kind;
    uint32_t boxes;
    const char* layoutStock;
  };
  const Case cases[] = {
      {"the drives' stock on the standard printer", 7607, true, nullptr, {}, 1, 1, PRN_OUT_PLAIN_PAPER, 0, "#7607,0"},
      {"the wide drive's stock on drive A, cancelled", 7602, false, u"DiscA", {"box * -> 1", "dialog 2002: cancel"},
       0, 1, PRN_OUT_ENGINE, 1, "#7601,0"},
      {"a stock the output takes", 7607, false, nullptr, {}, 1, 0, PRN_OUT_ENGINE, 0, "#7607,0"},
  };
  int32_t shown = 0;
  gxTestSetDialogShownHook(
      [](uint32_t id, const GXGENDIALOGSTR*, int32_t, void* user) {
        if (id == PRN_PRINT_DIALOG) ++*static_cast<int32_t*>(user);
      },
      &shown);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(stkApplyStockRef(nullptr, set_, u"#7601,0", 0, 0), 1);
    set_->blocks[0][0].stockRef[0] = 0;
    if (s_->engine) s_->engine->ops->Release(s_->engine);
    prnReleaseJobStock(s_.get());
    *s_ = PRINTSETSTR{};
    s_->layoutSet = set_;
    s_->view = &view_;
    BlockStock(c.stock);
    ASSERT_EQ(prnPrepareAddOnStock(HWND(), s_.get()), 1);
    if (c.standardPrinter) {
      ASSERT_EQ(prnSelectAddOn(s_.get(), nullptr, nullptr), 1);
    }
    if (c.setup) {
      s_->deviceIndex = 0;
      std::copy_n(c.setup, std::char_traits<char16_t>::length(c.setup) + 1, s_->deviceSetupName);
    }
    gxScriptClear();
    for (const char* line : c.script) ASSERT_TRUE(gxScriptAdd(line));
    shown = 0;
    const uint32_t boxes = gxMessageBoxCount();
    EXPECT_EQ(prnPrintDialog(HWND(), &view_, s_.get(), 1, 0), c.result);
    EXPECT_EQ(gxScriptPending(), 0u);
    EXPECT_EQ(gxScriptUnscripted(), 0);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(s_->outputKind, c.kind);
    EXPECT_EQ(gxMessageBoxCount() - boxes, c.boxes);
    if (c.boxes) {
      char16_t text[256] = {0};
      gxLastMessageBoxText(text, 256);
      EXPECT_NE(A(text).find("cannot be used with the selected"), std::string::npos) << A(text);
    }
    EXPECT_EQ(s_->settleOutput, 0);
    // The block's own stock, else the layout's.
    EXPECT_EQ(A(set_->blocks[0][0].stockRef[0] ? set_->blocks[0][0].stockRef : set_->layouts[0].stockRef),
              c.layoutStock);
  }
  gxTestSetDialogShownHook(nullptr, nullptr);
}

// A preview leaves the layout on its own stock, and so does a print on
// the stock the layout already shows.
TEST_F(AddOnStock, APreviewLeavesTheLayoutsStock) {
  Catalogue({7601, 7607});
  BlockStock(7607);
  ASSERT_EQ(prnPrepareAddOnStock(HWND(), s_.get()), 1);
  ASSERT_TRUE(gxScriptAdd("dialog 2002: press 3; ok"));
  EXPECT_EQ(prnPrintDialog(HWND(), &view_, s_.get(), 0, 0), 1);
  EXPECT_EQ(s_->preview, 1);
  EXPECT_EQ(A(set_->blocks[0][0].stockRef[0] ? set_->blocks[0][0].stockRef : set_->layouts[0].stockRef), "#7601,0");
  EXPECT_EQ(gxScriptPending(), 0u);
}

// The Print dialog fills its lists (the printers asked, the printer's
// calibration loaded for the job's paper) under the wait cursor "Working..."
// and shows without it; the silent form shows none. A print that did not
// start from the document's window names the document in the title.
TEST_F(AddOnStock, ThePrintDialogFillsItsListsUnderTheWaitCursorAndNamesThePrintedDocument) {
  struct Case {
    const char* what;
    int32_t origin;
    const char16_t* path;
    int32_t silent;
    const char* title;  // read from the dialog as it shows; null: not shown
  };
  const Case cases[] = {
      {"from the document's window", 0, u"/labels/Disc Label.kvl", 0, ""},
      {"without a window", 1, u"/labels/Disc Label.kvl", 0, "Print - Disc Label.kvl"},
      {"to a printer named by the request", 2, u"C:\\labels\\Box.kvl", 0, "Print - Box.kvl"},
      {"an untitled document: its display name", 1, u"", 0, "Print - [Untitled 0]"},
      {"silent", 1, u"/labels/Disc Label.kvl", 1, nullptr},
  };
  struct Seen {
    int32_t shown = 0;
    int32_t cursor = -1;
    std::string title;
  } seen;
  gxTestSetDialogShownHook(
      [](uint32_t id, const GXGENDIALOGSTR*, int32_t, void* user) {
        if (id != PRN_PRINT_DIALOG) return;
        auto* s = static_cast<Seen*>(user);
        ++s->shown;
        s->cursor = gxTestWaitCursor();
        char16_t title[128] = {0};
        GetWindowTextW(HWND(), title, 128);
        s->title = A(title);
      },
      &seen);
  Catalogue({7601});
  gxSetCurrentPrinter(GX_PDF_PRINTER);
  view_.document = &doc_;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    *s_ = PRINTSETSTR{};
    s_->layoutSet = set_;
    s_->view = &view_;
    BlockStock(7601);
    ASSERT_EQ(prnPrepareAddOnStock(HWND(), s_.get()), 1);
    s_->printOrigin = c.origin;
    std::copy_n(c.path, std::char_traits<char16_t>::length(c.path) + 1, doc_.path);
    gxScriptClear();
    if (!c.silent) {
      ASSERT_TRUE(gxScriptAdd("dialog 2002: cancel"));
    }
    seen = Seen{};
    mnSetWaitCursor(-1);
    gxTraceCapture(true);
    EXPECT_EQ(prnPrintDialog(HWND(), &view_, s_.get(), c.silent, 0), c.silent ? 1 : 0);
    const std::vector<std::string> lines = gxTraceLines();
    gxTraceCapture(false);
    EXPECT_EQ(gxScriptPending(), 0u);
    std::vector<std::string> cursor;
    for (const std::string& l : lines)
      if (l.rfind("wait cursor", 0) == 0) cursor.push_back(l);
    EXPECT_EQ(gxTestWaitCursor(), 0);
    if (c.silent) {
      EXPECT_EQ(seen.shown, 0);
      // Only the calibration's own cursor, loading it for the job's paper.
      EXPECT_EQ(cursor, (std::vector<std::string>{"wait cursor 1311", "wait cursor off"}));
      continue;
    }
    EXPECT_EQ(seen.shown, 1);
    EXPECT_EQ(seen.cursor, 0);
    EXPECT_EQ(seen.title, c.title);
    // "Working..." over the lists; the calibration loaded within them
    // shows its own text and gives "Working..." back.
    EXPECT_EQ(cursor, (std::vector<std::string>{"wait cursor 2260", "wait cursor 1311", "wait cursor 2260",
                                                "wait cursor off"}));
  }
  doc_.path[0] = 0;
  view_.document = nullptr;
  gxSetCurrentPrinter(nullptr);
  gxTestSetDialogShownHook(nullptr, nullptr);
}

// The help topic follows the output while it is one of the Print dialog's
// two; the paper-feed tips are offered for every output but the etching
// drives (engines of type 1).
TEST_F(AddOnStock, TheHelpTopicAndTheFeedTipsFollowTheOutput) {
  struct Case {
    const char* what;
    const char16_t* addOn;  // null: the standard printer
    int32_t before, after;
    const char* tips;
  };
  const Case cases[] = {
      {"printer from the drives' topic", nullptr, PRN_HELP_ETCHING, PRN_HELP_PRINT, "Paper Feed Tips"},
      {"drives from printing's topic", u"kvdrivecdprint", PRN_HELP_PRINT, PRN_HELP_ETCHING, ""},
      {"another topic stays", u"kvdrivecdprint", 77, 77, ""},
      {"no topic yet stays", nullptr, 0, 0, "Paper Feed Tips"},
  };
  const int32_t saved = gxGetHelpTopic();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(prnSelectAddOn(s_.get(), nullptr, c.addOn), 1);
    gxSetHelpTopic(c.before);
    EXPECT_EQ(prnApplyOutputHelpTopic(s_.get()), c.after);
    EXPECT_EQ(gxGetHelpTopic(), c.after);
    GXCHAR text[64] = {u'x', 0};
    EXPECT_EQ(prnFeedTipsText(s_.get(), text, 64), static_cast<int32_t>(std::string(c.tips).size()));
    EXPECT_EQ(A(text), c.tips);
  }
  GXCHAR small[5] = {0};
  ASSERT_EQ(prnSelectAddOn(s_.get(), nullptr, nullptr), 1);
  EXPECT_EQ(prnFeedTipsText(s_.get(), small, 5), 4) << "cut to the buffer";
  EXPECT_EQ(A(small), "Pape");
  gxSetHelpTopic(saved);
}

// What the Print dialog shows as it opens, read from its items.
struct ShownLists {
  std::vector<std::string> outputs, devices;
  int64_t device = -2;
};
void ReadShownLists(uint32_t id, const GXGENDIALOGSTR* items, int32_t count, void* user) {
  if (id != PRN_PRINT_DIALOG || count <= PRN_PD_OUTPUT) return;
  auto* seen = static_cast<ShownLists*>(user);
  *seen = ShownLists{};
  for (int32_t i = 0; i < items[PRN_PD_OUTPUT].entryCount; ++i) seen->outputs.push_back(A(items[PRN_PD_OUTPUT].entries[i]));
  for (int32_t i = 0; i < items[PRN_PD_DEVICE].entryCount; ++i) seen->devices.push_back(A(items[PRN_PD_DEVICE].entries[i]));
  seen->device = items[PRN_PD_DEVICE].value;
}

// The outputs follow the stocks of the label type: when one names an
// add-on, only the add-ons so named are offered and an add-on's devices
// of a setup of their own only when a stock names that setup; when none
// does, every available add-on is offered for a disc label and none for
// any other label.
TEST_F(AddOnStock, TheDialogOffersTheAddOnsAndDeviceSetupsTheLabelTypesStocksName) {
  struct Case {
    const char* what;
    std::vector<int32_t> catalogue;
    int32_t layoutStock;  // the layout's stock (its part decides a disc label)
    int32_t blockStock;   // the stock prepared for the job
    std::vector<std::string> outputs;  // empty: more than the standard printer, the drives among them
    std::vector<std::string> devices;
    int64_t device;  // the entry selected
  };
  const Case cases[] = {
      {"both setups named", {7601, 7602, 7607}, 7601, 7607, {"Standard Printer", "Test Disc Drives"},
       {"Drive A", "Drive B"}, 0},
      {"one setup named", {7601, 7607}, 7601, 7607, {"Standard Printer", "Test Disc Drives"}, {"Drive A"}, 0},
      {"the wide setup named", {7601, 7602}, 7601, 7602, {"Standard Printer", "Test Disc Drives"}, {"Drive B"}, 0},
      {"a setup no device has", {7601, 7607, 7608}, 7601, 7607, {"Standard Printer", "Test Disc Drives"},
       {"Drive A"}, 0},
      {"no stock names an add-on, a label of another shape", {7601}, 7601, 7601, {"Standard Printer"}, {}, -2},
      {"no stock names an add-on, a disc label", {7609}, 7609, 7609, {}, {}, -2},
  };
  ShownLists seen;
  gxTestSetDialogShownHook(ReadShownLists, &seen);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(stkApplyStockRef(nullptr, set_, Ref(c.layoutStock).c_str(), 0, 0), 1);
    if (s_->engine) s_->engine->ops->Release(s_->engine);
    prnReleaseJobStock(s_.get());
    *s_ = PRINTSETSTR{};
    s_->layoutSet = set_;
    s_->view = &view_;
    Catalogue(c.catalogue);
    BlockStock(c.blockStock);
    ASSERT_EQ(prnPrepareAddOnStock(HWND(), s_.get()), 1);
    gxScriptClear();
    ASSERT_TRUE(gxScriptAdd("dialog 2002: cancel"));
    seen = ShownLists{};
    EXPECT_EQ(prnPrintDialog(HWND(), &view_, s_.get(), 0, 0), 0);
    EXPECT_EQ(gxScriptUnscripted(), 0);
    if (c.outputs.empty()) {
      EXPECT_GT(seen.outputs.size(), 1u);
      EXPECT_NE(std::find(seen.outputs.begin(), seen.outputs.end(), "Test Disc Drives"), seen.outputs.end());
      EXPECT_EQ(std::find(seen.outputs.begin(), seen.outputs.end(), "Absent Engine"), seen.outputs.end());
    } else {
      EXPECT_EQ(seen.outputs, c.outputs);
    }
    if (c.device != -2) {
      EXPECT_EQ(seen.devices, c.devices);
      EXPECT_EQ(seen.device, c.device);
    }
  }
  gxTestSetDialogShownHook(nullptr, nullptr);
  ASSERT_EQ(stkApplyStockRef(nullptr, set_, u"#7601,0", 0, 0), 1);
}

// Another drive of a setup of its own chosen in the Print dialog (control
// 18) prints on the stock remembered for that setup, and the print goes
// ahead on it; a drive of the same setup keeps the stock.
TEST_F(AddOnStock, ADriveChosenInTheDialogTakesTheStockOfItsSetup) {
  Catalogue({7601, 7602, 7607});
  gxWriteCfgString(u"Print\\Addon\\TestDisc\\kvdrivecdprint\\DiscA_wide", u"StockID", u"#7602,0");
  gxWriteCfgString(u"Print\\Addon\\TestDisc\\kvdrivecdprint\\DiscA_wide", u"StockName", u"Wide drive");
  BlockStock(7607);
  ASSERT_EQ(prnPrepareAddOnStock(HWND(), s_.get()), 1);
  ASSERT_EQ(JobStock(), "#7607,0");
  ASSERT_EQ(s_->deviceIndex, 0);
  ASSERT_TRUE(gxScriptAdd("dialog 2002: pick 2 1; ok"));
  const uint32_t boxes = gxMessageBoxCount();
  EXPECT_EQ(prnPrintDialog(HWND(), &view_, s_.get(), 0, 0), 1);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_EQ(gxScriptUnscripted(), 0);
  EXPECT_EQ(gxMessageBoxCount(), boxes) << "the stock suits the drive";
  EXPECT_EQ(s_->deviceIndex, 1);
  EXPECT_EQ(A(s_->deviceSetupName), "DiscA_wide");
  EXPECT_EQ(JobStock(), "#7602,0");
}

// Export to PDF (control 52): the file asked for, then Print's checks; when
// they pass the dialog ends at once with the job a PDF export of that
// file, when the stock does not suit the output it is told in the output's
// own words and the dialog stays.
PRINTSETSTR g_exportAnswer{};
int32_t AnswerExport(HWND, LAYOUTSETSTR*, PRINTSETSTR* target) {
  std::copy_n(g_exportAnswer.pdfFile, 261, target->pdfFile);
  target->pdfResolution = g_exportAnswer.pdfResolution;
  return 1;
}
TEST_F(AddOnStock, ExportToPdfRunsThePrintChecksAndEndsTheDialog) {
  Catalogue({7601, 7602, 7607});
  struct Case {
    const char* what;
    int32_t stock;
    const char16_t* setup;  // the device setup the drives are set to (null: as prepared)
    std::vector<const char*> script;
    int32_t result;
    int32_t kind;
    const char* box;  // the message shown, or ""
  };
  const Case cases[] = {
      {"a stock the output takes", 7607, nullptr, {"dialog 2002: press 52; cancel"}, 1, PRN_OUT_PDF, ""},
      {"the wide drive's stock on drive A", 7602, u"DiscA", {"box * -> 1", "dialog 2002: press 52; cancel"}, 0,
       PRN_OUT_ENGINE, "The Disc type you have selected cannot be used with the selected Drive"},
  };
  auto* saved = docServices.exportPdfDialog;
  docServices.exportPdfDialog = AnswerExport;
  g_exportAnswer = PRINTSETSTR{};
  std::u16string(u"/labels/export.pdf").copy(g_exportAnswer.pdfFile, 260);
  g_exportAnswer.pdfResolution = 150;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (s_->engine) s_->engine->ops->Release(s_->engine);
    prnReleaseJobStock(s_.get());
    *s_ = PRINTSETSTR{};
    s_->layoutSet = set_;
    s_->view = &view_;
    BlockStock(c.stock);
    ASSERT_EQ(prnPrepareAddOnStock(HWND(), s_.get()), 1);
    if (c.setup) {
      s_->deviceIndex = 0;
      std::copy_n(c.setup, std::char_traits<char16_t>::length(c.setup) + 1, s_->deviceSetupName);
    }
    gxScriptClear();
    for (const char* line : c.script) ASSERT_TRUE(gxScriptAdd(line));
    const uint32_t boxes = gxMessageBoxCount();
    EXPECT_EQ(prnPrintDialog(HWND(), &view_, s_.get(), 0, 0), c.result);
    EXPECT_EQ(gxScriptPending(), 0u);
    EXPECT_EQ(gxScriptUnscripted(), 0);
    EXPECT_EQ(s_->outputKind, c.kind);
    EXPECT_EQ(gxMessageBoxCount() - boxes, c.box[0] ? 1u : 0u);
    if (c.box[0]) {
      char16_t text[256] = {0};
      gxLastMessageBoxText(text, 256);
      EXPECT_EQ(A(text), c.box);
    } else {
      EXPECT_EQ(A(s_->pdfFile), "/labels/export.pdf");
      EXPECT_EQ(s_->pdfResolution, 150);
      EXPECT_EQ(s_->preview, 0);
    }
  }
  docServices.exportPdfDialog = saved;
}

// The sheet preview of a job stock other than the layout's: two sheets of
// four labels where the layout has one label a sheet. Five labels of the
// block print: the first sheet's four and the second sheet's first; the
// second sheet's other three are grey (counted with the job stock's four
// labels a sheet, not the layout's one).
TEST_F(AddOnStock, TheSheetPreviewCountsTheJobStocksLabelsASheet) {
  stockbuild::Description desc;
  std::string error;
  ASSERT_TRUE(stockbuild::Parse("stock Two sheets of four\n  id 7610\n  page 10000 7000\n  sheets 2\n"
                                "part Disc\n  type TestDisc\n  grid 2 2\n  origin 500 500\n  step 2500 2500\n"
                                "  size 2000 2000\n",
                                &desc, &error))
      << error;
  std::vector<uint8_t> bytes;
  stockbuild::Layout layout;
  ASSERT_TRUE(stockbuild::Write(desc, &bytes, &error, &layout)) << error;
  ASSERT_TRUE(kvtest::WriteFile(folder_ + "/s7610.dbx", std::string(bytes.begin(), bytes.end())));
  stkResetStockFilesForTest();
  ASSERT_EQ(stkScanStockFolder(U(folder_ + "/").c_str()), 1);
  int32_t map[PRN_MAX_BLOCKS] = {0};
  map[0] = ~0;
  ASSERT_EQ(prnSetJobStock(s_.get(), set_, 0, u"#7610,0", map), 1);
  ASSERT_EQ(s_->jobStock.parts[0], 1);
  // The yellow of the preview with that many copies of the block's one
  // design; every label is the same size, so the yellow counts labels.
  auto yellow = [&](int32_t copies) {
    s_->copiesPerDesign[0] = copies;
    set_->blocks[0][0].designCount = 1;
    HDC dc = gxGetDIBDC(240, 360);
    const RECT rect{0, 0, 240, 360};
    if (dc) prnDrawPrintSheetPreview(s_.get(), dc, &rect);
    set_->blocks[0][0].designCount = 0;
    int64_t n = 0;
    for (int32_t y = 0; dc && y < 360; ++y)
      for (int32_t x = 0; x < 240; ++x) n += (gxGetPixel(dc, x, y) & 0xFFFFFF) == 0x00FFFF ? 1 : 0;
    if (dc) gxDeleteDC(dc);
    return n;
  };
  const int64_t all = yellow(8), five = yellow(5);
  ASSERT_GT(all, 0);
  EXPECT_EQ(five * 8, all * 5) << "five labels of eight print: the second sheet's first only";
}

}  // namespace

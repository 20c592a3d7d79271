// A block's stock key and its rows' compatible layouts, and applying a
// shipped stock to the blocks of a layout.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "canvas/objects.h"
#include "canvas/objtypes.h"
#include "designs/designs.h"
#include "designs/tests/designtest.h"
#include "doc/bitset.h"
#include "doc/designfile.h"
#include "doc/document.h"
#include "doc/pages.h"
#include "gxwin/gxwin.h"
#include "stocks/layoutgeom.h"
#include "stocks/stocks.h"
#include "designs/quickstart.h"

namespace {

using designtest::ShippedRef;

class StockApply : public ::testing::Test {
 protected:
  void SetUp() override {
    for (auto& p : doc_.pools) p = vpCreatePool(0, 0, 4096, 1024, 1);
    ASSERT_EQ(mfAddPages(&doc_, 1), 1);
    set_ = stkNewLayoutSet(nullptr, &doc_, 0);
    ASSERT_NE(set_, nullptr);
    twoUp_ = ShippedRef("KV-FF2-A4");
    threeUp_ = ShippedRef("A4ST-3CD");
    ASSERT_FALSE(twoUp_.empty());
    ASSERT_FALSE(threeUp_.empty());
    ASSERT_EQ(stkApplyStockRef(nullptr, set_, twoUp_.c_str(), 0, 0), 1);
    ASSERT_EQ(mfSetDefaultRows(&doc_, mfBlock(set_, 0, 0), 2), 1);
  }
  void TearDown() override {
    for (int32_t p = 0; p < doc_.pageCount; ++p)
      while (OBJECTSTR* o = doc_.pages[p].firstObject) {
        objUnlinkFromPage(&doc_, o);
        objFree(&doc_, o);
      }
    mfFreeBlockRows(&doc_, mfBlock(set_, 0, 0));
    stkFreeLayoutSet(set_);
    vmFree(doc_.pages);
    for (auto& p : doc_.pools) vpFreePool(p);
  }
  // A square on the front page of a design of block 0, its centre `dx`
  // right of its label's centre.
  OBJECTSTR* Add(int32_t design, int32_t dx) {
    RECT r{};
    EXPECT_EQ(stkLabelRect(set_, 0, design, 4, 0, &r, nullptr, 0), 1);
    const int32_t page = stkDesignPageIndex(set_, 0, design, 5, 0);
    if (page >= doc_.pageCount) { EXPECT_EQ(mfAddPages(&doc_, page + 1 - doc_.pageCount), 1); }
    OBJECTSTR* o = objAllocate(&doc_, OBJ_RECTANGLE);
    o->width = o->height = 600;
    o->x = (r.left + r.right) / 2 + dx - 300;
    o->y = (r.top + r.bottom) / 2 - 300;
    o->design = design;
    EXPECT_EQ(objLinkToPage(&doc_, o, nullptr, page, 0), 1);
    return o;
  }
  // Where the object's centre lies against its label's centre now.
  POINT FromCentre(const OBJECTSTR* o) {
    RECT r{};
    EXPECT_EQ(stkLabelRect(set_, 0, o->design, 4, 0, &r, nullptr, 0), 1);
    return POINT{o->x + o->width / 2 - (r.left + r.right) / 2, o->y + o->height / 2 - (r.top + r.bottom) / 2};
  }

  DOCUMENTSTR doc_{};
  LAYOUTSETSTR* set_ = nullptr;
  std::u16string twoUp_, threeUp_;
};

TEST_F(StockApply, StockKeyNarrowsEveryRowOfTheBlock) {
  // A design of three layouts: the block's stock suits layout 2, the
  // default stock layouts 0 and 1; "sea.png" suits layout 1.
  DOCUMENTSTR templ{};
  templ.pools[DOCPOOL_MAIN] = vpCreatePool(0, 0, 4096, 1024, 1);
  MFLAYOUTSTR layouts[3] = {};
  MFDESIGNSTR design{};
  design.templateDoc = &templ;
  design.layoutCount = 3;
  design.layouts = layouts;
  uint32_t bits[MF_COMPAT_WORDS] = {};
  appBitSet(bits, 2, 1);
  ASSERT_EQ(mfAddStockEntry(&design, stkRefCatalogueId(twoUp_.c_str()), bits), 1);
  bits[0] = 0x3;
  ASSERT_EQ(mfAddStockEntry(&design, 0, bits), 1);
  bits[0] = 0x2;
  ASSERT_EQ(mfAddBackgroundEntry(&design, u"sea.png", bits), 1);
  BLOCKSTR* b = mfBlock(set_, 0, 0);
  b->rows[1].sides[0].backgroundIndex = 1;

  EXPECT_EQ(mfApplyStockKey(set_, &design, 0, twoUp_.c_str(), 0, 0), 1);
  EXPECT_EQ(b->stockKeyIndex, 1);
  const auto list = [](const LABELDESIGNSTR& r) { return std::vector<int32_t>(r.allowed, r.allowed + r.allowedCount); };
  EXPECT_EQ(list(b->rows[0]), std::vector<int32_t>{2});
  EXPECT_EQ(list(b->rows[1]), std::vector<int32_t>{1});  // its front's background decides
  EXPECT_EQ(mfKeyAllowed(&b->rows[0], 2), 1);
  EXPECT_EQ(mfKeyAllowed(&b->rows[0], 1), 0);

  // A stock the design does not name: the default stock's layouts.
  EXPECT_EQ(mfApplyStockKey(set_, &design, 0, threeUp_.c_str(), 0, 0), 1);
  EXPECT_EQ(b->stockKeyIndex, 0);
  EXPECT_EQ(list(b->rows[0]), (std::vector<int32_t>{0, 1}));

  // The colour scheme of a side: the override names the scheme, and the
  // row's list follows the side's background index.
  gxCopyString(b->rows[0].sides[1].schemeOverride, u"dark", MF_SIDE_TEXT);
  gxCopyString(b->rows[0].sides[1].backgroundName, u"sea.png", MF_SIDE_TEXT);
  b->rows[0].sides[1].backgroundIndex = 1;
  EXPECT_EQ(mfApplyColourScheme(set_, &b->rows[0], &design, 0, 0, 1, b->rows[0].sides[1].flags), 1);
  EXPECT_EQ(std::u16string(b->rows[0].sides[1].schemeName), u"dark");
  EXPECT_EQ(b->rows[0].sides[1].backgroundIndex, 0);  // not a layout-text name: no key
  EXPECT_EQ(list(b->rows[0]), (std::vector<int32_t>{0, 1}));
  // A block outside the layout changes nothing.
  EXPECT_EQ(mfApplyStockKey(set_, &design, 7, twoUp_.c_str(), 0, 0), 0);
  mfFreeBlockRows(&doc_, b);
  vpFreePool(templ.pools[DOCPOOL_MAIN]);
}

TEST_F(StockApply, DesignsMoveOntoTheNewStockAndTheBlockTakesItsPart) {
  OBJECTSTR* first = Add(0, 0);
  OBJECTSTR* second = Add(1, 240);
  doc_.modified = 0;
  BLOCKDEFSTR* def = stkBlockDef(set_, 0, 0);
  const uint16_t hiddenBefore = def->geometry[0].flags & (GEO_HIDDEN | GEO_HIDDEN_BLOCK);

  ASSERT_EQ(mfApplyStockToLayout(nullptr, set_, threeUp_.c_str(), u"Three discs", -1, 0), 1);
  // The block's geometry is the new stock's first part.
  LABELSTOCKSTR stock{};
  LABELSTOCKFILESTR* file = nullptr;
  LABELSTOCKLOCSTR* loc = stkResolveRef(set_, &file, threeUp_.c_str());
  ASSERT_NE(loc, nullptr);
  ASSERT_EQ(stkLoadStock(set_, file, loc, &stock), 1);
  stkReleaseLoc(loc);
  SIZE oldSize{}, newSize{};
  ASSERT_EQ(stkStockPartExtent(&stock, 0, &newSize, 0), 1);
  ASSERT_EQ(stkBlockExtent(set_, 0, &oldSize, 0, 0), 1);
  EXPECT_EQ(oldSize.cx, newSize.cx);
  EXPECT_EQ(oldSize.cy, newSize.cy);
  // The part is two grids: the block takes both, the chained grid (the
  // third disc) as an item of its own after the blocks.
  EXPECT_EQ(stkStockPartLabelCount(&stock, 0), 3);
  EXPECT_EQ(stkBlockLabelCount(set_, 0, 0), 3);
  for (int32_t k = 0; k < 3; ++k) {
    RECT inStock{}, inBlock{};
    ASSERT_EQ(stkStockLabelRect(&stock, 0, k, 4, 0, &inStock, nullptr), 1);
    ASSERT_EQ(stkLabelRect(set_, 0, k, 4, 0, &inBlock, nullptr, 0), 1);
    EXPECT_EQ(inBlock.left, inStock.left) << k;
    EXPECT_EQ(inBlock.top, inStock.top) << k;
  }
  stkFreeStock(&stock);
  ASSERT_EQ(def->geometry[0].next, 1);
  EXPECT_EQ(set_->layouts[0].sheet[0].items, 2u);
  EXPECT_EQ(stkBlockDef(set_, 1, 0)->geometry[0].owner, 0);
  EXPECT_EQ(stkBlockDef(set_, 1, 0)->geometry[0].next, 0);
  EXPECT_EQ(def->geometry[0].flags & (GEO_HIDDEN | GEO_HIDDEN_BLOCK), hiddenBefore);
  EXPECT_EQ(std::memcmp(&def->geometry[0], &def->geometry[1], sizeof(LABELPARTSTR)), 0);
  // Each design stays where it was against its label's centre.
  EXPECT_EQ(FromCentre(first).x, 0);
  EXPECT_EQ(FromCentre(first).y, 0);
  EXPECT_EQ(FromCentre(second).x, 240);
  EXPECT_EQ(FromCentre(second).y, 0);
  // The block prints on the new stock, under the name given, and the
  // document changed.
  const BLOCKSTR* b = mfBlock(set_, 0, 0);
  EXPECT_EQ(std::u16string(b->stockRef), threeUp_);
  EXPECT_EQ(std::u16string(b->secondText), u"Three discs");
  EXPECT_EQ(doc_.modified, 1);
  // The layout's own stock is unchanged.
  EXPECT_EQ(std::u16string(set_->layouts[0].stockRef), twoUp_);
}

// A part of several grids (the Desmat A4ST-3CD sheet: 110 mm discs, two
// one above the other from (91.5, 9) mm 166 mm apart, a third at (9, 92)
// mm) stays whole on its block however it comes there: installed, applied
// to the layout it is installed on, applied over a one-grid part; a
// one-grid part applied over it leaves no grid behind.
TEST_F(StockApply, EveryGridOfAPartStaysWithItsBlock) {
  struct Mm {
    double x, y;
  };
  const std::vector<Mm> three = {{91.5, 9}, {91.5, 175}, {9, 92}};
  const std::vector<Mm> two = {{46, 21.5}, {46, 157.5}};  // KV-FF2-A4: 118 mm discs
  struct Case {
    const char* what;
    std::u16string installed, applied;
    int32_t block;
    uint32_t items;  // the layout's items afterwards
    std::vector<Mm> labels;
    double size;
  } cases[] = {
      {"its own stock again", threeUp_, threeUp_, -1, 2, three, 110},
      {"its own stock again, the block alone", threeUp_, threeUp_, 0, 2, three, 110},
      {"onto a one-grid part", twoUp_, threeUp_, -1, 2, three, 110},
      {"a one-grid part over it", threeUp_, twoUp_, 0, 1, two, 118},
  };
  const auto units = [](double mm) { return static_cast<int32_t>(mm * 1200 / 25.4 + 0.5); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(stkApplyStockRef(nullptr, set_, c.installed.c_str(), 0, 0), 1);
    ASSERT_EQ(stkBlockCount(set_, 0), 1);
    ASSERT_EQ(mfApplyStockToLayout(nullptr, set_, c.applied.c_str(), nullptr, c.block, 0), 1);
    EXPECT_EQ(set_->layouts[0].sheet[0].items, c.items);
    EXPECT_EQ(set_->layouts[0].sheet[1].items, c.items);
    ASSERT_EQ(stkBlockLabelCount(set_, 0, 0), static_cast<int32_t>(c.labels.size()));
    for (size_t k = 0; k < c.labels.size(); ++k) {
      RECT r{};
      ASSERT_EQ(stkLabelRect(set_, 0, static_cast<int32_t>(k), 1, 0, &r, nullptr, 0), 1) << k;
      EXPECT_NEAR(r.left, units(c.labels[k].x), 1) << k;
      EXPECT_NEAR(r.top, units(c.labels[k].y), 1) << k;
      EXPECT_NEAR(r.right - r.left, units(c.size), 1) << k;
      EXPECT_NEAR(r.bottom - r.top, units(c.size), 1) << k;
    }
  }
}

// A stock applied to the blocks gives them the colours installing it
// gives: a part without a colour (bytes 0, 0, 0) is white, so a layout's
// own stock applied again changes no block's colour.
TEST_F(StockApply, AppliedStocksColourTheBlocksAsInstalledOnes) {
  for (const std::u16string& ref : {std::u16string(u"#2001,0"), twoUp_, threeUp_}) {
    SCOPED_TRACE(std::string(ref.begin(), ref.end()));
    ASSERT_EQ(stkApplyStockRef(nullptr, set_, ref.c_str(), 0, 0), 1);
    const int32_t blocks = stkBlockCount(set_, 0);
    ASSERT_GT(blocks, 0);
    std::vector<uint32_t> installed;
    for (int32_t k = 0; k < blocks; ++k) {
      const BLOCKDEFSTR* def = stkBlockDef(set_, k, 0);
      ASSERT_NE(def, nullptr);
      installed.push_back(uint32_t{def->red} << 16 | uint32_t{def->green} << 8 | def->blue);
      EXPECT_NE(installed.back(), 0u) << "block " << k << " is not black";
      stkBlockDef(set_, k, 0)->red = stkBlockDef(set_, k, 0)->green = stkBlockDef(set_, k, 0)->blue = 7;
    }
    ASSERT_EQ(mfApplyStockToLayout(nullptr, set_, ref.c_str(), nullptr, -1, 0), 1);
    for (int32_t k = 0; k < blocks; ++k) {
      const BLOCKDEFSTR* def = stkBlockDef(set_, k, 0);
      EXPECT_EQ(uint32_t{def->red} << 16 | uint32_t{def->green} << 8 | def->blue, installed[static_cast<size_t>(k)])
          << "block " << k;
    }
  }
}

TEST_F(StockApply, QuickStartDefaultOnlyWithAName) {
  gxCfgClose(0);
  gxCfgOpen(u"DesignsStockApplyTest");
  char path[1024];
  if (gxCfgFilePath(path, sizeof path)) std::remove(path);
  gxCfgClose(0);
  gxCfgOpen(u"DesignsStockApplyTest");
  char16_t* section = mfQuickStartKey(set_, 0, 0);
  ASSERT_NE(section, nullptr);
  char16_t id[262] = {};
  ASSERT_EQ(mfApplyStockToLayout(nullptr, set_, threeUp_.c_str(), nullptr, 0, 0), 1);
  gxGetCfgString(section, u"ID", u"", id, 262);
  EXPECT_EQ(std::u16string(id), u"");
  EXPECT_EQ(std::u16string(mfBlock(set_, 0, 0)->secondText), u"");

  ASSERT_EQ(mfApplyStockToLayout(nullptr, set_, twoUp_.c_str(), u"Two discs", 0, 0), 1);
  gxGetCfgString(section, u"ID", u"", id, 262);
  EXPECT_EQ(std::u16string(id), twoUp_);
  char16_t name[512] = {};
  gxGetCfgString(section, u"Name", u"", name, 512);
  EXPECT_EQ(std::u16string(name), u"Two discs");
  EXPECT_EQ(gxGetCfgInt(section, u"DefaultSet", 0), 1);
  vmFree(section);
  gxCfgClose(0);
}

TEST_F(StockApply, QuickStartDefaultsGoToBlocksWithoutAStockOfTheirOwn) {
  gxCfgClose(0);
  gxCfgOpen(u"DesignsQuickStartTest");
  char path[1024];
  if (gxCfgFilePath(path, sizeof path)) std::remove(path);
  gxCfgClose(0);
  gxCfgOpen(u"DesignsQuickStartTest");
  doc_.layoutSet = set_;
  char16_t* section = mfQuickStartKey(set_, 0, 0);
  ASSERT_NE(section, nullptr);
  BLOCKSTR* b = mfBlock(set_, 0, 0);
  const auto reset = [&] {
    b->stockRef[0] = 0;
    b->secondText[0] = 0;
  };
  const std::u16string embedded = u"%3,0";
  struct Case {
    const char* name;
    const char16_t* remembered;  // the type's "ID"; null: no entry
    const char16_t* given;       // the stock handed to the call
    const char16_t* own;         // the block's own stock before the call
    int32_t force, layout;
    int32_t answer;
    std::u16string stockAfter, nameAfter;
  };
  const Case cases[] = {
      {"remembered stock with its name", threeUp_.c_str(), nullptr, u"", 0, -1, 1, threeUp_, u"Three discs"},
      {"nothing remembered", nullptr, nullptr, u"", 0, -1, 0, u"", u""},
      {"an embedded stock is never applied", embedded.c_str(), nullptr, u"", 1, -1, 0, u"", u""},
      {"own stock kept without force", threeUp_.c_str(), nullptr, twoUp_.c_str(), 0, -1, 0, twoUp_, u""},
      {"own stock replaced with force", threeUp_.c_str(), nullptr, twoUp_.c_str(), 1, -1, 1, threeUp_,
       u"Three discs"},
      {"the stock given, without a name", nullptr, threeUp_.c_str(), u"", 0, 0, 1, threeUp_, u""},
      {"layout outside the set", threeUp_.c_str(), nullptr, u"", 1, 1, 0, u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset();
    gxCopyString(b->stockRef, c.own, BLOCK_REF_CHARS);
    gxWriteCfgString(section, u"ID", c.remembered ? c.remembered : u"");
    gxWriteCfgString(section, u"Name", c.remembered ? u"Three discs" : u"");
    EXPECT_EQ(mfApplyQuickStartDefaults(nullptr, &doc_, nullptr, c.given, -1, c.layout, c.force), c.answer);
    EXPECT_EQ(std::u16string(b->stockRef), c.stockAfter);
    EXPECT_EQ(std::u16string(b->secondText), c.nameAfter);
    // The call never rewrites the type's remembered stock with the one given.
    char16_t id[262] = {};
    gxGetCfgString(section, u"ID", u"", id, 262);
    EXPECT_EQ(std::u16string(id), c.remembered ? std::u16string(c.remembered) : u"");
  }
  vmFree(section);
  gxCfgClose(0);
}

TEST_F(StockApply, UnresolvableStockOrBadArgumentsChangeNothing) {
  const LABELPARTSTR before = stkBlockDef(set_, 0, 0)->geometry[0];
  doc_.modified = 0;
  struct Case {
    const char* name;
    const char16_t* reference;
    int32_t block, layout;
  };
  const Case cases[] = {
      {"unknown catalogue id", u"#987654321,0", -1, 0},
      {"no reference", u"", -1, 0},
      {"block outside the layout", threeUp_.c_str(), 1, 0},
      {"layout outside the set", threeUp_.c_str(), -1, 1},
      {"negative layout", threeUp_.c_str(), -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(mfApplyStockToLayout(nullptr, set_, c.reference, u"x", c.block, c.layout), 0);
    EXPECT_EQ(std::memcmp(&stkBlockDef(set_, 0, 0)->geometry[0], &before, sizeof before), 0);
    EXPECT_EQ(std::u16string(mfBlock(set_, 0, 0)->stockRef), u"");
    EXPECT_EQ(doc_.modified, 0);
  }
}

}  // namespace

// The layout accessors on shipped products installed as layouts: sheet
// sizes, label extents, sides and the flags of blocks, against numbers
// computed here from the products' published millimetre dimensions.
#include <gtest/gtest.h>

#include <string>

#include "designs/designs.h"
#include "designs/tests/designtest.h"
#include "doc/document.h"
#include "gxmemman/regvalue.h"
#include "win32/registry.h"
#include "stocks/layoutgeom.h"
#include "stocks/stocks.h"

namespace {

using designtest::ShippedRef;
using designtest::Units;

class LayoutAccessors : public ::testing::Test {
 protected:
  void SetUp() override {
    for (auto& p : doc_.pools) p = vpCreatePool(0, 0, 4096, 1024, 1);
    set_ = stkNewLayoutSet(nullptr, &doc_, 0);
    ASSERT_NE(set_, nullptr);
  }
  void TearDown() override {
    stkFreeLayoutSet(set_);
    for (auto& p : doc_.pools) vpFreePool(p);
  }
  DOCUMENTSTR doc_{};
  LAYOUTSETSTR* set_ = nullptr;
};

TEST_F(LayoutAccessors, SheetAndLabelSizesOfShippedProducts) {
  // Published: paper width and height, label width and height (mm), the
  // labels of the first block.
  struct Case {
    const char* part;
    double paperW, paperH, labelW, labelH;
    int32_t labels;
  };
  const Case cases[] = {
      {"32250A", 210, 297, 155, 125, 1},               // CD booklet on A4
      {"5691-Disc", 215.9, 279.4, 117.47, 117.47, 2},  // two discs on US Letter
      {"5691-Spine", 215.9, 279.4, 5.56, 119.06, 4},   // spine strips, 2 x 2
      {"MG5400 CD Tray", 135, 295, 118, 118, 1},       // a printer's disc tray
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.part);
    const std::u16string ref = ShippedRef(k.part);
    ASSERT_FALSE(ref.empty());
    ASSERT_EQ(stkApplyStockRef(nullptr, set_, ref.c_str(), 0, 0), 1);
    EXPECT_EQ(stkLayoutCount(set_), 1);
    EXPECT_EQ(stkLayoutSheetsPerStock(set_, 0), 1);
    SIZE page{};
    // The page size is given only for the full-size option.
    EXPECT_EQ(stkLayoutPageSize(set_, &page, 0, 0), 0);
    EXPECT_EQ(page.cx, 0);
    ASSERT_EQ(stkLayoutPageSize(set_, &page, 0x4, 0), 1);
    EXPECT_NEAR(page.cx, Units(k.paperW), 1);
    EXPECT_NEAR(page.cy, Units(k.paperH), 1);
    ASSERT_EQ(stkLayoutPageSize(set_, &page, 0x5, 0), 1);
    EXPECT_NEAR(page.cx, Units(k.paperW), 1);
    SIZE label{};
    ASSERT_EQ(stkBlockExtent(set_, 0, &label, 0x4, 0), 1);
    EXPECT_NEAR(label.cx, Units(k.labelW), 1);
    EXPECT_NEAR(label.cy, Units(k.labelH), 1);
    EXPECT_EQ(stkBlockLabelCount(set_, 0, 0), k.labels);
    EXPECT_EQ(stkBlockFlags(set_, 0, 0) & GEO_HIDDEN_BLOCK, 0);
    // Every label of a loaded stock has a front and a back design: the
    // pages alternate between them.
    ASSERT_EQ(stkLayoutSides(set_, 0), 2);
    for (int32_t p = 0; p < 5; ++p) EXPECT_EQ(stkLayoutSide(set_, p, 0), p % 2);
  }
}

TEST_F(LayoutAccessors, SidesClipTypeAndMissingLayouts) {
  ASSERT_EQ(stkApplyStockRef(nullptr, set_, ShippedRef("32250A").c_str(), 0, 0), 1);
  SHEETLAYOUTSTR* sheet = stkLayoutSheet(set_, 0);
  ASSERT_NE(sheet, nullptr);
  // Three sides: pages go round them; a block's side options count only
  // with more than one side.
  sheet->sides = 3;
  stkBlockGeometry(set_, 0, 0)->flags |= GEO_TWO_SIDED;
  const struct {
    int32_t page, side;
  } pages[] = {{0, 0}, {1, 1}, {2, 2}, {7, 1}};
  for (const auto& p : pages) EXPECT_EQ(stkLayoutSide(set_, p.page, 0), p.side);
  EXPECT_EQ(stkBlockSideOption(set_, 0, 0), GEO_TWO_SIDED);
  sheet->sides = 1;
  EXPECT_EQ(stkBlockSideOption(set_, 0, 0), 0);
  // Clipping type 2 comes from bit 1 of the sheet flags.
  sheet->flags &= static_cast<uint16_t>(~2u);
  EXPECT_EQ(stkLayoutClipType(set_, 0), 1);
  sheet->flags |= 2;
  EXPECT_EQ(stkLayoutClipType(set_, 0), 2);
  // The user's "ClippingType" value overrides the stock: below 0 type 2,
  // above 0 type 1, 0 or no number leaves the stock's.
  struct Override {
    const char* value;  // null: no value
    int32_t asType1, asType2;
  } overrides[] = {{"-1", 2, 2}, {"1", 1, 1}, {"7", 1, 1}, {"0", 1, 2}, {"text", 1, 2}, {nullptr, 1, 2}};
  for (const Override& o : overrides) {
    SCOPED_TRACE(o.value ? o.value : "none");
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, GX_PROGRAM_REGKEY, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    if (!o.value) {
      RegDeleteValueW(key, u"ClippingType");
    } else if (std::string(o.value) == "text") {
      const std::u16string text = u"-1";
      RegSetValueExW(key, u"ClippingType", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                     static_cast<DWORD>((text.size() + 1) * 2));
    } else {
      const DWORD number = static_cast<DWORD>(std::stoi(o.value));
      RegSetValueExW(key, u"ClippingType", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
    }
    RegCloseKey(key);
    sheet->flags &= static_cast<uint16_t>(~2u);
    EXPECT_EQ(stkLayoutClipType(set_, 0), o.asType1);
    sheet->flags |= 2;
    EXPECT_EQ(stkLayoutClipType(set_, 0), o.asType2);
  }
  // Layouts and blocks that do not exist answer their defaults.
  SIZE s{9, 9};
  EXPECT_EQ(stkLayoutPageSize(set_, &s, 0x4, 3), 0);
  EXPECT_EQ(s.cx, 0);
  EXPECT_EQ(stkLayoutPageSize(nullptr, &s, 0x4, 0), 0);
  EXPECT_EQ(stkLayoutSheetsPerStock(set_, 5), 0);
  EXPECT_EQ(stkBlockFlags(set_, 30, 0), 0);
  EXPECT_EQ(stkBlockExtent(set_, 30, &s, 0x4, 0), 0);
  EXPECT_EQ(stkLayoutCount(nullptr), 0);
}

}  // namespace

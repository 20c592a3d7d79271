// Installing stocks as the layouts of a layout set and the block accessors
// of a layout.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "designs/designs.h"
#include "gxwin/gxwin.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "stktest.h"
#include "stocks/layoutgeom.h"
#include "doc/document.h"
#include "doc/view.h"

extern const GXRESTABLE gxres_kvl;

namespace {

using stktest::U;

// A document with pools, for layout sets.
class LayoutSets : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    for (auto& p : doc_.pools) p = vpCreatePool(0, 0, 4096, 1024, 1);
    folder_ = kvtest::NewTempDir();
  }
  void TearDown() override {
    if (set_) stkFreeLayoutSet(set_);
    for (auto& p : doc_.pools) vpFreePool(p);
  }
  // Installs the first stock of a built description as layout n.
  int32_t Install(const std::string& text, int32_t n, const std::string& name = "s.dbx") {
    const stktest::Built b = stktest::Build(text);
    const std::string path = stktest::Save(b.bytes, folder_, name);
    set_ = stkNewLayoutSet(set_, &doc_, n);
    if (!set_) return 0;
    return stkApplyStockFile(nullptr, set_, U(path).c_str(), b.layout.recordOffsets[0], n);
  }
  DOCUMENTSTR doc_{};
  LAYOUTSETSTR* set_ = nullptr;
  std::string folder_;
};

TEST_F(LayoutSets, TenLayoutsAtMostAndLayoutsOnlyGrow) {
  set_ = stkNewLayoutSet(nullptr, &doc_, 2);
  ASSERT_NE(set_, nullptr);
  EXPECT_EQ(set_->marker, LAYOUTSET_MARKER);
  EXPECT_EQ(set_->document, &doc_);
  EXPECT_EQ(set_->layoutCount, 3);
  EXPECT_EQ(stkNewLayoutSet(set_, &doc_, 0), set_);
  EXPECT_EQ(set_->layoutCount, 3);
  EXPECT_EQ(stkNewLayoutSet(set_, &doc_, 9), set_);
  EXPECT_EQ(set_->layoutCount, 10);
  EXPECT_EQ(stkNewLayoutSet(set_, &doc_, 10), nullptr);
  EXPECT_EQ(stkNewLayoutSet(set_, &doc_, -1), nullptr);
  EXPECT_EQ(set_->layoutCount, 10);
}

TEST_F(LayoutSets, ChainedItemsInstallAsBlocksOfTheirOwners) {
  ASSERT_EQ(Install(stktest::kChained, 0), 1);
  const SHEETLAYOUTSTR* sheet = stkLayoutSheet(set_, 0);
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->blocks, 3u);
  EXPECT_EQ(sheet->items, 6u);
  EXPECT_EQ(stkBlockCount(set_, 0), 3);
  EXPECT_EQ(stkLayoutSides(set_, 0), 2);
  // Chained blocks 3, 4 (part A) and 5 (part B) carry their owners' names.
  EXPECT_EQ(std::u16string(stkBlockDef(set_, 3, 0)->name), u"A");
  EXPECT_EQ(std::u16string(stkBlockDef(set_, 4, 0)->name), u"A");
  EXPECT_EQ(std::u16string(stkBlockDef(set_, 5, 0)->typeName), u"TB");
  EXPECT_EQ(stkBlockGeometry(set_, 0, 0)->next, 3);
  EXPECT_EQ(stkBlockGeometry(set_, 3, 0)->next, 4);
  EXPECT_EQ(stkBlockGeometry(set_, 4, 0)->owner, 0);
  EXPECT_EQ(stkBlockGeometry(set_, 5, 0)->owner, 1);
  // Chained grids take the owner's size; part A's chain has 1 + 2 + 3 labels.
  EXPECT_EQ(stkBlockGeometry(set_, 4, 0)->width, stkBlockGeometry(set_, 0, 0)->width);
  EXPECT_EQ(stkBlockLabelCount(set_, 0, 0), 6);
  int32_t hole = 0, bleed = 0;
  stkBlockCentreHole(set_, 1, 0, &hole, &bleed);
  EXPECT_EQ(hole, stockbuild::FromMm(15));
  EXPECT_EQ(bleed, 2);
  EXPECT_EQ(stkBlockGeometry(set_, 5, 0)->holeSize, hole);
  // Both copies equal after installation; the reference names the file.
  EXPECT_EQ(std::memcmp(&set_->layouts[0].sheet[0], &set_->layouts[0].sheet[1], sizeof(SHEETLAYOUTSTR)), 0);
  EXPECT_EQ(set_->layouts[0].stockRef[0], u'$');
  EXPECT_EQ(set_->layouts[0].paperRed, 255);
}

TEST_F(LayoutSets, GridsBecomeSpansAndPartsGiveTheirKindColourAndSides) {
  const char* text = R"(
stock Grid
  id 7200
  page 210mm 297mm
part Grid part
  type G
  size 100 50
  grid 4 1
  step 10 0
  kind 3
  colour 0 0 0
  twosided
part Coloured
  size 100 50
  colour 10 20 30
)";
  ASSERT_EQ(Install(text, 0), 1);
  // The stock's one appearance is the layout's one label template, in use.
  EXPECT_EQ(set_->layouts[0].labelTemplateCount, 1);
  EXPECT_EQ(set_->layouts[0].labelTemplate, 0);
  const LABELPARTSTR* g = stkBlockGeometry(set_, 0, 0);
  EXPECT_EQ(g->flags & GEO_SPANS, GEO_SPANS);
  EXPECT_EQ(g->stepX, 430);
  EXPECT_EQ(g->flags & 0x70, 0x70);
  int32_t kind = 0;
  EXPECT_EQ(stkBlockKind(set_, 0, &kind, 0), 1);
  EXPECT_EQ(kind, 3);
  EXPECT_EQ(stkBlockKind(set_, 1, &kind, 0), 0);
  uint32_t colour = 0;
  ASSERT_EQ(stkBlockColour(set_, 0, &colour, 0), 1);
  EXPECT_EQ(colour, 0xFFFFFFu);  // 0, 0, 0 installs white
  ASSERT_EQ(stkBlockColour(set_, 1, &colour, 0), 1);
  EXPECT_EQ(colour, 10u | (20u << 8) | (30u << 16));
  // Side skipping: the two-sided block prints both sides, the other only
  // its front.
  EXPECT_EQ(stkBlockSidePrintable(set_, 0, 0, 0), 0);
  EXPECT_EQ(stkBlockSidePrintable(set_, 0, 0, 1), 0);
  EXPECT_EQ(stkBlockSidePrintable(set_, 1, 0, 0), 0);
  EXPECT_EQ(stkBlockSidePrintable(set_, 1, 0, 1), 1);
  stkBlockGeometry(set_, 0, 0)->flags &= static_cast<uint16_t>(~GEO_FRONT_USED);
  EXPECT_EQ(stkBlockSidePrintable(set_, 0, 0, 0), 1);
  // Names: an empty block name becomes "Block n" (counted from 1) and stays.
  stkBlockDef(set_, 1, 0)->name[0] = 0;
  EXPECT_EQ(std::u16string(stkBlockName(set_, 1, 0)), u"Block 2");
  EXPECT_EQ(std::u16string(stkBlockDef(set_, 1, 0)->name), u"Block 2");
  stkBlockDef(set_, 1, 0)->backName[0] = 0;
  EXPECT_EQ(std::u16string(stkBlockSideName(set_, 1, 1, 0)), u"Back Side");
}

// A stock file cut anywhere inside the record installs nothing and leaves
// the layout empty; the whole file installs. The record has every optional
// table: attributes, offsets, holes, side names and chained grids.
TEST_F(LayoutSets, StockFilesCutInsideTheRecordInstallNothing) {
  const stktest::Built b = stktest::Build(R"(
stock Every table
  id 7300
  page 210mm 297mm
  sides 2
  attribute Engine = none
part A
  type TA
  size 10mm 10mm
  offset 1 2
  front Face
  back Reverse
chain
  grid 2 1
part B
  size 20mm 20mm
  hole 15mm 2
)");
  const size_t rec = b.layout.recordOffsets[0];
  const size_t end = rec + 12 + stktest::Get32(b.bytes, rec + 8);
  ASSERT_LE(end, b.bytes.size());
  set_ = stkNewLayoutSet(set_, &doc_, 0);
  ASSERT_NE(set_, nullptr);
  for (size_t cut = rec; cut < end; ++cut) {
    SCOPED_TRACE(cut - rec);
    const std::vector<uint8_t> bytes(b.bytes.begin(), b.bytes.begin() + static_cast<std::ptrdiff_t>(cut));
    const std::string path = stktest::Save(bytes, folder_, "cut" + std::to_string(cut) + ".dbx");
    EXPECT_EQ(stkApplyStockFile(nullptr, set_, U(path).c_str(), static_cast<uint32_t>(rec), 0), 0);
    EXPECT_EQ(set_->layouts[0].stockRef[0], 0);
  }
  const std::string path = stktest::Save(b.bytes, folder_, "whole.dbx");
  ASSERT_EQ(stkApplyStockFile(nullptr, set_, U(path).c_str(), static_cast<uint32_t>(rec), 0), 1);
  EXPECT_EQ(stkBlockCount(set_, 0), 2);
  EXPECT_EQ(std::u16string(stkBlockSideName(set_, 1, 0, 0)), u"Reverse");  // side 1 of block 0
}

TEST_F(LayoutSets, HiddenBlocksAndOutOfRangeQuestions) {
  ASSERT_EQ(Install(stktest::kChained, 0), 1);
  // Block 0 and its chain all hidden: the block is hidden and skipped.
  for (int32_t b : {0, 3, 4}) stkBlockGeometry(set_, b, 0)->flags |= GEO_HIDDEN_BLOCK;
  EXPECT_EQ(stkBlockHidden(set_, 0, 0), 1);
  EXPECT_EQ(stkBlockSidePrintable(set_, 0, 0, 0), 1);
  stkBlockGeometry(set_, 4, 0)->flags &= static_cast<uint16_t>(~GEO_HIDDEN_BLOCK);
  EXPECT_EQ(stkBlockHidden(set_, 0, 0), 0);
  // Layouts and blocks out of range give nothing.
  EXPECT_EQ(stkBlockDef(set_, 25, 0), nullptr);
  EXPECT_EQ(stkBlockDef(set_, 0, 1), nullptr);
  EXPECT_EQ(stkBlockLabelCount(set_, 0, 3), 0);
  RECT r{1, 1, 1, 1};
  EXPECT_EQ(stkLabelRect(set_, 0, 0, 1, 0, &r, nullptr, 5), 0);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(stkLayoutSheet(nullptr, 0), nullptr);
}

TEST_F(LayoutSets, InstallingOverALayoutKeepsItsDesigns) {
  ASSERT_EQ(Install(stktest::kChained, 0), 1);
  BLOCKSTR* block = mfBlock(set_, 0, 1);
  ASSERT_NE(block, nullptr);
  ASSERT_EQ(mfSetDefaultRows(&doc_, block, 3), 1);
  LABELDESIGNSTR* rows = block->rows;
  const char* other = R"(
stock Other
  id 7300
  page 100mm 100mm
part Only
  size 20mm 20mm
)";
  ASSERT_EQ(Install(other, 0, "o.dbx"), 1);
  EXPECT_EQ(stkBlockCount(set_, 0), 1);
  EXPECT_EQ(std::u16string(stkBlockDef(set_, 0, 0)->name), u"Only");
  EXPECT_EQ(block->rows, rows);
  EXPECT_EQ(block->designCount, 3);
  mfFreeBlockRows(&doc_, block);
  // A location that cannot be installed leaves the layout as it was.
  EXPECT_EQ(stkApplyStockFile(nullptr, set_, U(folder_ + "/missing.dbx").c_str(), 12, 0), 0);
  EXPECT_EQ(std::u16string(stkBlockDef(set_, 0, 0)->name), u"Only");
}

}  // namespace

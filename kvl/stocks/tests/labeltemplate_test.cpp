// A layout's label templates: choosing one gives every block the colour its
// part has in that appearance record of the stock, chained grids their
// owner's, whatever order a part selection put the parts in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doc/document.h"
#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"
#include "stktest.h"
#include "stocks/labeltemplate.h"
#include "stocks/layoutgeom.h"

extern const GXRESTABLE gxres_kvl;

namespace {

using stktest::U;

// Parts A (with a chained grid), B and C; the first record colours A only,
// the second ("Tinted") A and C.
const char* kLooks = R"(
stock Looks
  id 7200
  page 210mm 297mm
  template Tinted
    partcolour 1 10 20 30
    partcolour 3 70 80 90
part A
  size 10mm 10mm
  colour 1 2 3
chain
  grid 2 1
part B
  size 20mm 20mm
part C
  size 30mm 30mm
)";

class LabelTemplates : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    for (auto& p : doc_.pools) p = vpCreatePool(0, 0, 4096, 1024, 1);
    folder_ = kvtest::NewTempDir();
    stktest::Save(stktest::Build(kLooks).bytes, folder_, "looks.dbx");
    stkResetStockFilesForTest();
    ASSERT_EQ(stkScanStockFolder(U(folder_ + "/").c_str()), 1);
  }
  void TearDown() override {
    if (set_) stkFreeLayoutSet(set_);
    for (auto& p : doc_.pools) vpFreePool(p);
    stkResetStockFilesForTest();
  }
  // Each item's colour as 0xRRGGBB: the blocks, then the chained grids.
  std::vector<uint32_t> Colours() const {
    std::vector<uint32_t> out;
    const LAYOUTSLOTSTR& slot = set_->layouts[0];
    for (uint32_t i = 0; i < slot.sheet[0].items && slot.blockDefs; ++i) {
      const BLOCKDEFSTR& d = slot.blockDefs[i];
      out.push_back(d.colourSet ? (uint32_t{d.red} << 16 | uint32_t{d.green} << 8 | d.blue) : 0xFF000000u);
    }
    return out;
  }
  DOCUMENTSTR doc_{};
  LAYOUTSETSTR* set_ = nullptr;
  std::string folder_;
};

TEST_F(LabelTemplates, ATemplateColoursEachBlockByItsPart) {
  constexpr uint32_t W = 0xFFFFFF, a0 = 0x010203, a1 = 0x0A141E, c1 = 0x46505A;
  const struct {
    const char16_t* ref;  // the layout's stock
    std::vector<uint32_t> first, second;  // with template 0 and template 1
  } cases[] = {
      {u"#7200,0", {a0, W, W, a0}, {a1, W, c1, a1}},
      // Selection 3 puts part C first: C, A, B, and A's chained grid.
      {u"#7200,3", {W, a0, W, a0}, {c1, a1, W, a1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(stktest::A(c.ref));
    set_ = stkNewLayoutSet(set_, &doc_, 0);
    ASSERT_NE(set_, nullptr);
    ASSERT_EQ(stkApplyStockRef(nullptr, set_, c.ref, 0, 0), 1);
    EXPECT_EQ(set_->layouts[0].labelTemplateCount, 2);
    EXPECT_EQ(Colours(), c.first) << "installed with its first record";
    EXPECT_EQ(stkApplyLabelTemplate(set_, 0, 1), 1);
    EXPECT_EQ(Colours(), c.second);
    // No such template, or no such layout: nothing changes.
    EXPECT_EQ(stkApplyLabelTemplate(set_, 0, 2), 0);
    EXPECT_EQ(stkApplyLabelTemplate(set_, 0, -1), 0);
    EXPECT_EQ(stkApplyLabelTemplate(set_, 1, 0), 0);
    EXPECT_EQ(Colours(), c.second);
    EXPECT_EQ(stkApplyLabelTemplate(set_, 0, 0), 1);
    EXPECT_EQ(Colours(), c.first) << "back to the first record";
  }
}

// Project Label Types puts a block of another label type after the stock's
// parts and moves the chained grids up one (as the board's block insertion
// does): a template then leaves the added block its own colour and gives
// the moved grid its owner's.
TEST_F(LabelTemplates, ABlockAddedAfterThePartsKeepsItsColourAndTheGridFollowsItsOwner) {
  constexpr uint32_t W = 0xFFFFFF, a0 = 0x010203, a1 = 0x0A141E, c1 = 0x46505A, own = 0x123456;
  set_ = stkNewLayoutSet(set_, &doc_, 0);
  ASSERT_NE(set_, nullptr);
  ASSERT_EQ(stkApplyStockRef(nullptr, set_, u"#7200,0", 0, 0), 1);
  LAYOUTSLOTSTR& slot = set_->layouts[0];
  ASSERT_EQ(slot.sheet[0].blocks, 3u);
  ASSERT_EQ(slot.sheet[0].items, 4u);
  BLOCKDEFSTR* defs = slot.blockDefs;
  defs[4] = defs[3];
  defs[3] = BLOCKDEFSTR{};
  defs[3].colourSet = 1;
  defs[3].red = 0x12;
  defs[3].green = 0x34;
  defs[3].blue = 0x56;
  for (SHEETLAYOUTSTR& sheet : slot.sheet) {
    ++sheet.blocks;
    ++sheet.items;
  }
  EXPECT_EQ(stkApplyLabelTemplate(set_, 0, 1), 1);
  EXPECT_EQ(Colours(), (std::vector<uint32_t>{a1, W, c1, own, a1}));
  EXPECT_EQ(stkApplyLabelTemplate(set_, 0, 0), 1);
  EXPECT_EQ(Colours(), (std::vector<uint32_t>{a0, W, W, own, a0}));
}

}  // namespace

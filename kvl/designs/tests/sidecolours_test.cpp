// The colours a design side gives the objects generated for it: which
// objects take them, and the shape fill and picture fill colours made from
// the side's colour block.
#include <gtest/gtest.h>

#include "canvas/objects.h"
#include "canvas/objtypes.h"
#include "designs/sidecolours.h"
#include "doc/services.h"
#include "designs/tests/designtest.h"
#include "doc/fmttables.h"
#include "doc/pages.h"
#include "gxwin/colortab.h"
#include "gxwin/picture.h"

namespace {

using designtest::ShippedRef;

constexpr uint32_t kColourA = 0x102030, kColourB = 0xF0E0D0;

// A label document on a front insert (block 0) with one design row whose
// front side colours its objects with colours 1 and 2 at 50 %, and a
// generated second-layer rectangle on that design's front page.
class SideColours : public ::testing::Test {
 public:  // the case table changes the fixture from outside
  void SetUp() override {
    doc_ = DOCUMENTSTR{};
    view_ = VIEWSTR{};
    for (auto& p : doc_.pools) p = vpCreatePool(0, 0, 4096, 1024, 1);
    ASSERT_EQ(mfAddPages(&doc_, 1), 1);
    set_ = stkNewLayoutSet(nullptr, &doc_, 0);
    ASSERT_NE(set_, nullptr);
    ASSERT_EQ(stkApplyStockRef(nullptr, set_, ShippedRef("KV-JC-A4").c_str(), 0, 0), 1);
    doc_.layoutSet = set_;
    doc_.documentKind = DOCKIND_LABEL;
    colours_[0].rgb = 0;
    colours_[1].rgb = kColourA;
    colours_[2].rgb = kColourB;
    doc_.colours.entries = colours_;
    doc_.colours.count = 3;
    block_ = mfBlock(set_, 0, 0);
    ASSERT_EQ(mfSetDefaultRows(&doc_, block_, 1), 1);
    LABELSIDESTR& front = block_->rows[0].sides[0];
    front.flags = 0x0001;
    const uint8_t fill[6] = {0, 1, 50, 0, 1, 2};
    for (int i = 0; i < 6; ++i) front.colourFill[i] = fill[i];
    page_ = stkDesignPageIndex(set_, 0, 0, 5, 0);
    if (page_ >= doc_.pageCount) {
      ASSERT_EQ(mfAddPages(&doc_, page_ + 1 - doc_.pageCount), 1);
    }
    object_ = static_cast<SHAPEOBJSTR*>(objAllocate(&doc_, OBJ_RECTANGLE));
    ASSERT_NE(object_, nullptr);
    object_->designFlags = 0x1;
    object_->flags = OF_SECOND_LAYER;
    object_->layout = 0;
    object_->block = 0;
    object_->design = 0;
    object_->page = page_;
    view_.document = &doc_;
  }
  void TearDown() override {
    objFree(&doc_, object_);
    mfFreeBlockRows(&doc_, block_);
    doc_.layoutSet = nullptr;
    stkFreeLayoutSet(set_);
    vmFree(doc_.pages);
    for (auto& p : doc_.pools) vpFreePool(p);
  }
  LABELSIDESTR& Front() { return block_->rows[0].sides[0]; }

  DOCUMENTSTR doc_{};
  GXCOLORTAB colours_[3]{};
  LAYOUTSETSTR* set_ = nullptr;
  BLOCKSTR* block_ = nullptr;
  int32_t page_ = 0;
  SHAPEOBJSTR* object_ = nullptr;
  VIEWSTR view_{};
};

// Only a generated second-layer object on a page of its design, in a label
// document, takes the colours of a side that gives them.
TEST_F(SideColours, WhichObjectsTakeTheSideColours) {
  struct Case {
    const char* name;
    void (*change)(SideColours&);
    bool applies;
  } cases[] = {
      {"generated object on the front page", [](SideColours&) {}, true},
      {"not generated", [](SideColours& t) { t.object_->designFlags = 0; }, false},
      {"not on the second layer", [](SideColours& t) { t.object_->flags = 0; }, false},
      {"on a page of no side of its design", [](SideColours& t) { t.object_->page = t.page_ + 100; }, false},
      {"design out of range", [](SideColours& t) { t.object_->design = 5; }, false},
      {"negative block", [](SideColours& t) { t.object_->block = -1; }, false},
      {"layout out of range", [](SideColours& t) { t.object_->layout = 9; }, false},
      {"side does not colour its objects", [](SideColours& t) { t.Front().flags = 0; }, false},
      {"side keeps the objects' colours", [](SideColours& t) { t.Front().flags = 0x21; }, false},
      {"empty colour block", [](SideColours& t) { t.Front().colourFill[1] = 0; }, false},
      {"not a label document", [](SideColours& t) { t.doc_.documentKind = DOCKIND_DEFAULT; }, false},
      {"no layout set", [](SideColours& t) { t.doc_.layoutSet = nullptr; }, false},
  };
  for (const auto& k : cases) {
    k.change(*this);
    int32_t side = 7;
    LABELDESIGNSTR* row = mfObjectSideRow(&view_, object_, &side);
    EXPECT_EQ(row != nullptr, k.applies) << k.name;
    EXPECT_EQ(side, k.applies ? 0 : -1) << k.name;
    SHADESTR fill{0, 1, 100, 0, 4, 5};
    EXPECT_EQ(docServices.sideColourPair(&view_, object_, &fill), k.applies ? 1 : 0) << k.name;
    if (k.applies) {
      EXPECT_EQ(fill.kind, 1) << k.name;
      EXPECT_EQ(fill.value1, 50) << k.name;
      EXPECT_EQ(fill.color1, 1) << k.name;
      EXPECT_EQ(fill.color2, 2) << k.name;
    } else {
      EXPECT_EQ(fill.color1, 4) << k.name;  // left as it was
    }
    // A fresh document for the next case.
    TearDown();
    SetUp();
  }
}

// A shape drawn without fill keeps none, and calls without a view or an
// object change nothing.
TEST_F(SideColours, UnfilledShapesAndMissingArguments) {
  SHADESTR none{0, 0, 0, 0, 4, 5};
  EXPECT_EQ(docServices.sideColourPair(&view_, object_, &none), 0);
  EXPECT_EQ(none.kind, 0);
  SHADESTR fill{0, 1, 100, 0, 4, 5};
  EXPECT_EQ(docServices.sideColourPair(nullptr, object_, &fill), 0);
  EXPECT_EQ(docServices.sideColourPair(&view_, nullptr, &fill), 0);
  EXPECT_EQ(docServices.sideColourPair(&view_, object_, nullptr), 0);
  EXPECT_EQ(docServices.fillColour(&view_, object_, nullptr), 0);
  EXPECT_EQ(fill.color1, 4);
}

// The picture fill colour: colour a tinted towards colour b by the
// percentage when the block's kind is 1, 255 standing for the default
// greys; a record marked to keep its colour is left alone.
TEST_F(SideColours, PictureFillColour) {
  struct Case {
    const char* name;
    uint8_t kind, percent, a, b;
    uint16_t recordFlags;
    int32_t result;
    uint32_t colour;
  } cases[] = {
      {"half way", 1, 50, 1, 2, 0, 1, gxGetHalftone(kColourA, kColourB, 50)},
      {"no percent gives colour b", 1, 0, 1, 2, 0, 1, kColourB},
      {"full percent gives colour a", 1, 100, 1, 2, 0, 1, kColourA},
      {"past full percent", 1, 200, 1, 2, 0, 1, kColourA},
      {"other kinds take colour a", 3, 50, 1, 2, 0, 1, kColourA},
      {"default light grey", 1, 100, 255, 2, 0, 1, 0xC0C0C0},
      {"default dark grey", 1, 0, 1, 255, 0, 1, 0x7F7F7F},
      {"colour index past the table", 1, 100, 40, 2, 0, 1, 0},
      {"record keeps its colour", 1, 50, 1, 2, 0x0008, 0, 0xABCDEF},
  };
  for (const auto& k : cases) {
    uint8_t* c = Front().colourFill;
    c[1] = k.kind;
    c[2] = k.percent;
    c[4] = k.a;
    c[5] = k.b;
    GXPICSTR record{};
    record.flags = k.recordFlags;
    record.colour1 = 0xABCDEF;
    EXPECT_EQ(docServices.fillColour(&view_, object_, &record), k.result) << k.name;
    EXPECT_EQ(record.colour1, k.colour) << k.name;
  }
}

}  // namespace

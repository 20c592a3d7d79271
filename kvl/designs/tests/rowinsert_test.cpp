// Inserting designs copied from the view's current design, and one row in
// a block, on a shipped two-up disc sheet.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "canvas/objects.h"
#include "canvas/objtypes.h"
#include "designs/designs.h"
#include "designs/rowinsert.h"
#include "designs/tests/designtest.h"
#include "doc/document.h"
#include "doc/pages.h"
#include "doc/view.h"
#include "kvos/utf.h"
#include "stocks/layoutgeom.h"
#include "stocks/stocks.h"

namespace {

class RowInsert : public ::testing::Test {
 protected:
  void SetUp() override {
    for (auto& p : doc_.pools) p = vpCreatePool(0, 0, 4096, 1024, 1);
    ASSERT_EQ(mfAddPages(&doc_, 1), 1);
    set_ = stkNewLayoutSet(nullptr, &doc_, 0);
    ASSERT_NE(set_, nullptr);
    ASSERT_EQ(stkApplyStockRef(nullptr, set_, designtest::ShippedRef("KV-FF2-A4").c_str(), 0, 0), 1);
    BLOCKSTR* b = Block();
    b->rows = static_cast<LABELDESIGNSTR*>(vpAlloc(doc_.pools[DOCPOOL_MAIN], 2 * sizeof(LABELDESIGNSTR)));
    b->designCount = 2;
    for (int32_t k = 0; k < 2; ++k) designtest::FillRow(&doc_, &b->rows[k], k + 1);
    const int32_t last = stkDesignPageIndex(set_, 0, 1, 6, 0);
    if (last >= doc_.pageCount) { ASSERT_EQ(mfAddPages(&doc_, last + 1 - doc_.pageCount), 1); }
    view_.layout = 0;
    view_.block = 0;
    view_.design = 0;
    view_.side = 0;
  }
  void TearDown() override {
    for (int32_t p = 0; p < doc_.pageCount; ++p)
      while (OBJECTSTR* o = doc_.pages[p].firstObject) {
        objUnlinkFromPage(&doc_, o);
        objFree(&doc_, o);
      }
    mfFreeBlockRows(&doc_, Block());
    stkFreeLayoutSet(set_);
    vmFree(doc_.pages);
    for (auto& p : doc_.pools) vpFreePool(p);
  }
  BLOCKSTR* Block() { return mfBlock(set_, 0, 0); }
  // The chosen layout marks each row (FillRow gives row k layout k + 1);
  // the first field's value shows whose fields a row holds.
  std::vector<std::string> Marks() {
    std::vector<std::string> out;
    for (int32_t k = 0; k < Block()->designCount; ++k) {
      const LABELDESIGNSTR& r = Block()->rows[k];
      out.push_back(std::to_string(r.chosen.layout) + "/" +
                    (r.fieldCount ? kvos::ToUtf8(static_cast<const char16_t*>(r.fields[0].value)) : std::string()));
    }
    return out;
  }

  DOCUMENTSTR doc_{};
  LAYOUTSETSTR* set_ = nullptr;
  VIEWSTR view_{};
};

TEST_F(RowInsert, DesignsAreCopiesOfTheCurrentDesign) {
  vmFree(Block()->rows[1].fields[0].value);
  Block()->rows[1].fields[0].value = mfDupText(&doc_, u"Winter mix");
  struct Case {
    const char* name;
    int32_t current, before;
    std::vector<std::string> marks;
    int32_t selected;
  };
  const Case cases[] = {
      {"after the last design", 0, 0, {"1/Summer mix", "2/Winter mix", "1/Summer mix", "1/Summer mix"}, 2},
      {"before the current design", 1, 1, {"1/Summer mix", "2/Winter mix", "2/Winter mix", "2/Winter mix"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(mfDeleteDesignRows(set_, 0, 0, 2, Block()->designCount - 2, 0, 0) || Block()->designCount == 2, true);
    view_.design = c.current;
    int32_t playlists[2] = {5, 6};
    EXPECT_EQ(mfInsertDesigns(set_, &view_, 2, c.before, 1, 0, playlists), 1);
    EXPECT_EQ(Marks(), c.marks);
    EXPECT_EQ(view_.design, c.selected);
    EXPECT_EQ(Block()->rows[c.selected].playlist, 5);
    EXPECT_EQ(Block()->rows[c.selected + 1].playlist, 6);
    // The copies own their lists: the source's field value is its own.
    const int32_t source = c.before ? c.current + 2 : c.current;  // its index after the insertion
    EXPECT_NE(Block()->rows[c.selected].fields[0].value, Block()->rows[source].fields[0].value);
  }
  // No view, no designs, or a block outside the layout: nothing inserted.
  const int32_t count = Block()->designCount;
  EXPECT_EQ(mfInsertDesigns(set_, nullptr, 1, 0, 0, 0, nullptr), 0);
  EXPECT_EQ(mfInsertDesigns(set_, &view_, 0, 0, 0, 0, nullptr), 0);
  view_.block = 3;
  EXPECT_EQ(mfInsertDesigns(set_, &view_, 1, 0, 0, 0, nullptr), 0);
  EXPECT_EQ(Block()->designCount, count);
}

TEST_F(RowInsert, ObjectsAreCopiedOnlyWhenEveryObjectCan) {
  // Without objects there is nothing to copy.
  EXPECT_EQ(mfCopyRowObjects(&doc_, &view_, set_, 0, 0, 1), 1);
  const int32_t from = stkDesignPageIndex(set_, 0, 0, 5, 0), to = stkDesignPageIndex(set_, 0, 1, 5, 0);
  RECT a{}, b{};
  stkLabelRect(set_, 0, 0, 4, 0, &a, nullptr, 0);
  stkLabelRect(set_, 0, 1, 4, 0, &b, nullptr, 0);
  // A rectangle is copied onto the target design's page, moved with its label.
  OBJECTSTR* o = objAllocate(&doc_, OBJ_RECTANGLE);
  o->x = 100, o->y = 200, o->width = 300, o->height = 400;
  ASSERT_EQ(objLinkToPage(&doc_, o, nullptr, from, 0), 1);
  OBJECTSTR* first = doc_.pages[to].firstObject;
  ASSERT_EQ(mfCopyRowObjects(&doc_, &view_, set_, 0, 0, 1), 1);
  OBJECTSTR* copy = doc_.pages[to].firstObject;
  ASSERT_NE(copy, first);
  EXPECT_EQ(copy->design, 1);
  EXPECT_EQ(copy->x, 100 + b.left - a.left);
  EXPECT_EQ(copy->y, 200 + b.top - a.top);
  objUnlinkFromPage(&doc_, copy);
  objFree(&doc_, copy);
  // A second object of a kind that has no copy: the copy fails and the
  // target's page keeps what it had (the rectangle's copy is taken back).
  OBJECTSTR* odd = objAllocate(&doc_, OBJ_RECTANGLE);
  odd->type = OBJ_UNUSED;
  ASSERT_EQ(objLinkToPage(&doc_, odd, o, from, 0), 1);
  EXPECT_EQ(mfCopyRowObjects(&doc_, &view_, set_, 0, 0, 1), 0);
  EXPECT_EQ(doc_.pages[to].firstObject, first);
}

TEST_F(RowInsert, OneRowInABlockIsInsertedAndRegenerated) {
  view_.layout = 0;
  view_.block = 0;
  view_.design = 0;
  // Design generation is not built: the row is inserted, the regeneration
  // answers failure.
  EXPECT_EQ(mfInsertRowInBlock(set_, 0, 0, &view_, 1, 0), 0);
  EXPECT_EQ(Marks(), (std::vector<std::string>{"1/Summer mix", "1/Summer mix", "2/Summer mix"}));
  EXPECT_EQ(view_.design, 1);
  EXPECT_EQ(view_.block, 0);
  EXPECT_EQ(Block()->flags, 0u);
  EXPECT_EQ(mfInsertRowInBlock(set_, 0, 5, &view_, 0, 0), 0);
  EXPECT_EQ(Block()->designCount, 3);
}


// Two blocks (a jewel-case insert and its tray card) of two rows each.
class RowInsertLinked : public ::testing::Test {
 protected:
  void SetUp() override {
    for (auto& p : doc_.pools) p = vpCreatePool(0, 0, 4096, 1024, 1);
    ASSERT_EQ(mfAddPages(&doc_, 1), 1);
    set_ = stkNewLayoutSet(nullptr, &doc_, 0);
    ASSERT_NE(set_, nullptr);
    ASSERT_EQ(stkApplyStockRef(nullptr, set_, designtest::ShippedRef("KV-JC-A4").c_str(), 0, 0), 1);
    ASSERT_EQ(stkBlockCount(set_, 0), 2);
    for (int32_t b = 0; b < 2; ++b) {
      BLOCKSTR* block = mfBlock(set_, 0, b);
      block->rows = static_cast<LABELDESIGNSTR*>(vpAlloc(doc_.pools[DOCPOOL_MAIN], 2 * sizeof(LABELDESIGNSTR)));
      block->designCount = 2;
      for (int32_t k = 0; k < 2; ++k) designtest::FillRow(&doc_, &block->rows[k], k + 1);
      const int32_t last = stkDesignPageIndex(set_, b, 1, 6, 0);
      if (last >= doc_.pageCount) { ASSERT_EQ(mfAddPages(&doc_, last + 1 - doc_.pageCount), 1); }
    }
    view_.layout = 0;
    view_.block = 1;
    view_.design = 0;
  }
  void TearDown() override {
    for (int32_t b = 0; b < 2; ++b) mfFreeBlockRows(&doc_, mfBlock(set_, 0, b));
    stkFreeLayoutSet(set_);
    vmFree(doc_.pages);
    for (auto& p : doc_.pools) vpFreePool(p);
  }
  std::vector<int32_t> Counts() { return {mfBlock(set_, 0, 0)->designCount, mfBlock(set_, 0, 1)->designCount}; }

  DOCUMENTSTR doc_{};
  LAYOUTSETSTR* set_ = nullptr;
  VIEWSTR view_{};
};

TEST_F(RowInsertLinked, InsertedDesignsReachEveryLinkedBlock) {
  struct Case {
    int32_t linked;
    std::vector<int32_t> counts;
  };
  for (const Case& c : {Case{1, {4, 4}}, Case{0, {4, 6}}}) {
    set_->linked = c.linked;
    view_.design = 0;
    EXPECT_EQ(mfApplyInsertDesigns(set_, &view_, 2, 0), 1);
    EXPECT_EQ(Counts(), c.counts);
    EXPECT_EQ(view_.block, 1);
    EXPECT_EQ(view_.design, c.counts[1] - 2) << "the first new design of the view's block is current";
  }
  // Blocks whose counts differ are no longer linked: only the view's block grows.
  set_->linked = 1;
  EXPECT_EQ(mfApplyInsertDesigns(set_, &view_, 1, 0), 1);
  EXPECT_EQ(Counts(), (std::vector<int32_t>{4, 7}));
  EXPECT_EQ(set_->linked, 0);
  EXPECT_EQ(mfApplyInsertDesigns(set_, &view_, 0, 0), 0);
}

TEST_F(RowInsertLinked, ARowIsInsertedInEveryBlock) {
  // No adaptive design regenerates the rows: the rows are inserted, the
  // answer is that no block's regeneration succeeded.
  EXPECT_EQ(mfInsertRowInAllBlocks(set_, &view_, 1, 0), 0);
  EXPECT_EQ(Counts(), (std::vector<int32_t>{3, 3}));
  EXPECT_EQ(mfInsertRowInAllBlocks(nullptr, &view_, 1, 0), 0);
}

}  // namespace

// Inserting, copying and deleting design rows on a shipped stock: the rows,
// the objects of each design and the document's pages move together.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "canvas/objects.h"
#include "canvas/objtypes.h"
#include "designs/designs.h"
#include "designs/tests/designtest.h"
#include "doc/document.h"
#include "doc/pages.h"
#include "stocks/layoutgeom.h"
#include "stocks/stocks.h"

namespace {

using designtest::ShippedRef;

class RowOps : public ::testing::Test {
 protected:
  void SetUp() override {
    for (auto& p : doc_.pools) p = vpCreatePool(0, 0, 4096, 1024, 1);
    ASSERT_EQ(mfAddPages(&doc_, 1), 1);
    set_ = stkNewLayoutSet(nullptr, &doc_, 0);
    ASSERT_NE(set_, nullptr);
    // A front insert with its tray card: two blocks, one label each.
    ASSERT_EQ(stkApplyStockRef(nullptr, set_, ShippedRef("KV-JC-A4").c_str(), 0, 0), 1);
    sides_ = stkLayoutSides(set_, 0);
  }
  void TearDown() override {
    for (int32_t p = 0; p < doc_.pageCount; ++p)
      while (OBJECTSTR* o = doc_.pages[p].firstObject) {
        objUnlinkFromPage(&doc_, o);
        objFree(&doc_, o);
      }
    for (int32_t j = 0; j < 2; ++j) mfFreeBlockRows(&doc_, mfBlock(set_, 0, j));
    stkFreeLayoutSet(set_);
    vmFree(doc_.pages);
    for (auto& p : doc_.pools) vpFreePool(p);
  }
  // A block of `count` rows, row k marked by its playlist fallback 100 + k
  // and given a name of its own.
  void Rows(int32_t block, int32_t count) {
    BLOCKSTR* b = mfBlock(set_, 0, block);
    if (count == 0) {
      mfFreeBlockRows(&doc_, b);
      return;
    }
    ASSERT_EQ(mfSetDefaultRows(&doc_, b, count), 1);
    for (int32_t k = 0; k < count; ++k) {
      b->rows[k].playlistFallback = 100 + k;
      b->rows[k].entryNames[0] = mfDupText(&doc_, u"Classic");
      b->rows[k].layoutName = b->rows[k].entryNames[0];
    }
  }
  std::vector<int32_t> Marks(int32_t block) {
    std::vector<int32_t> out;
    const BLOCKSTR* b = mfBlock(set_, 0, block);
    for (int32_t k = 0; k < b->designCount; ++k) out.push_back(b->rows[k].playlistFallback);
    return out;
  }
  // An object on the front page of a design of block 0.
  OBJECTSTR* Add(int32_t design) {
    const int32_t page = stkDesignPageIndex(set_, 0, design, 5, 0);
    if (page >= doc_.pageCount) { EXPECT_EQ(mfAddPages(&doc_, page + 1 - doc_.pageCount), 1); }
    OBJECTSTR* o = objAllocate(&doc_, OBJ_RECTANGLE);
    o->x = 7000;
    o->y = 8000;
    o->width = 100;
    o->height = 100;
    o->design = design;
    EXPECT_EQ(objLinkToPage(&doc_, o, nullptr, page, 0), 1);
    return o;
  }

  DOCUMENTSTR doc_{};
  LAYOUTSETSTR* set_ = nullptr;
  int32_t sides_ = 1;
};

TEST_F(RowOps, InsertPlacesCopiesOfTheirSource) {
  struct Case {
    int32_t count, position, n, source;
    std::vector<int32_t> marks;
  };
  const Case cases[] = {
      // At the end: copies of the last row.
      {3, 3, 1, -1, {100, 101, 102, 102}},
      {3, 50, 2, -1, {100, 101, 102, 102, 102}},
      // Before the first design: copies of the design that was first.
      {3, 0, 2, -1, {100, 100, 100, 101, 102}},
      // Inside, from a row named in the old numbering.
      {3, 1, 1, 2, {100, 102, 101, 102}},
      {3, 2, 1, 0, {100, 101, 100, 102}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.count << " rows, " << k.n << " at " << k.position);
    Rows(0, k.count);
    ASSERT_EQ(mfInsertDesignRows(set_, nullptr, 0, 0, k.position, k.n, k.source), 1);
    EXPECT_EQ(Marks(0), k.marks);
    const BLOCKSTR* b = mfBlock(set_, 0, 0);
    // Every row has names of its own, and pages exist for every design.
    for (int32_t i = 0; i < b->designCount; ++i) {
      for (int32_t j = i + 1; j < b->designCount; ++j) EXPECT_NE(b->rows[i].entryNames[0], b->rows[j].entryNames[0]);
      EXPECT_EQ(b->rows[i].layoutName, b->rows[i].entryNames[0]);
      EXPECT_TRUE(b->rows[i].flags & MFROW_INITIALISED);
    }
    EXPECT_GE(doc_.pageCount, b->designCount * sides_);
    EXPECT_EQ(doc_.modified, 1);
    mfFreeBlockRows(&doc_, mfBlock(set_, 0, 0));
  }
}

TEST_F(RowOps, InsertMovesTheObjectsOfLaterDesigns) {
  Rows(0, 3);
  OBJECTSTR* first = Add(0);
  OBJECTSTR* second = Add(1);
  OBJECTSTR* third = Add(2);
  ASSERT_EQ(mfInsertDesignRows(set_, nullptr, 0, 0, 1, 2, -1), 1);
  EXPECT_EQ(first->design, 0);
  EXPECT_EQ(second->design, 3);
  EXPECT_EQ(third->design, 4);
  EXPECT_EQ(second->page, stkDesignPageIndex(set_, 0, 3, 5, 0));
  EXPECT_EQ(third->page, stkDesignPageIndex(set_, 0, 4, 5, 0));
  // Each design keeps its place on its label.
  EXPECT_EQ(third->x, 7000);
  EXPECT_EQ(third->y, 8000);
}

TEST_F(RowOps, ABlockWithoutRowsGetsResetRows) {
  Rows(0, 0);
  ASSERT_EQ(mfInsertDesignRows(set_, nullptr, 0, 0, 0, 2, -1), 1);
  const BLOCKSTR* b = mfBlock(set_, 0, 0);
  ASSERT_EQ(b->designCount, 2);
  for (int32_t k = 0; k < 2; ++k) {
    const LABELDESIGNSTR& r = b->rows[k];
    EXPECT_EQ(r.flags, MFROW_WRAP | MFROW_INITIALISED);
    EXPECT_EQ(r.wrapMargin, 120);
    EXPECT_EQ(r.playlist, -1);
    EXPECT_EQ(r.fieldCount, 0);
    for (const LABELSIDESTR& s : r.sides) {
      EXPECT_EQ(s.flags, 12);
      EXPECT_EQ(s.scale, 100);
      EXPECT_EQ(s.zoom, 100);
    }
  }
}

TEST_F(RowOps, DeleteClosesTheGapAndDropsSurplusPages) {
  struct Case {
    int32_t first, n;
    std::vector<int32_t> marks;
  };
  const Case cases[] = {
      {1, 2, {100, 103}},
      {0, 1, {101, 102, 103}},
      // Past the end: the range stops at the last row.
      {2, 9, {100, 101}},
      {0, 4, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.n << " from " << k.first);
    Rows(0, 4);
    std::vector<OBJECTSTR*> objects;
    for (int32_t d = 0; d < 4; ++d) objects.push_back(Add(d));
    ASSERT_EQ(mfDeleteDesignRows(set_, 0, 0, k.first, k.n, 1, 1), 1);
    EXPECT_EQ(Marks(0), k.marks);
    const BLOCKSTR* b = mfBlock(set_, 0, 0);
    if (k.marks.empty()) {
      EXPECT_EQ(b->rows, nullptr);
    } else {
      // Objects of the designs left follow their rows; those of deleted
      // designs are gone; no page is kept past the last design.
      int32_t seen = 0;
      for (int32_t p = 0; p < doc_.pageCount; ++p)
        for (OBJECTSTR* o = doc_.pages[p].firstObject; o; o = o->next) {
          ++seen;
          EXPECT_EQ(o->page, stkDesignPageIndex(set_, 0, o->design, 5, 0));
          EXPECT_EQ(b->rows[o->design].playlistFallback, 100 + (o->design < k.first ? o->design : o->design + k.n));
        }
      EXPECT_EQ(seen, b->designCount);
      EXPECT_EQ(doc_.pageCount, b->designCount * sides_);
    }
    TearDown();
    doc_ = DOCUMENTSTR{};
    SetUp();
  }
}

TEST_F(RowOps, LinkedBlocksStayEqualUntilTheyGoApart) {
  Rows(0, 2);
  Rows(1, 2);
  set_->linked = 1;
  EXPECT_EQ(mfBlocksLinked(set_), 1);
  ASSERT_EQ(mfApplyToLinkedBlocks(set_, 0, 1, 0, 1, 1), 1);
  EXPECT_EQ(Marks(0), (std::vector<int32_t>{101}));
  EXPECT_EQ(Marks(1), (std::vector<int32_t>{101}));
  EXPECT_EQ(mfBlocksLinked(set_), 1);
  ASSERT_EQ(mfInsertDesignRows(set_, nullptr, 0, 0, 1, 1, -1), 1);
  // While the Select Layout dialog is open the counts are not compared.
  set_->selectLayoutNesting = 1;
  EXPECT_EQ(mfBlocksLinked(set_), 1);
  set_->selectLayoutNesting = 0;
  EXPECT_EQ(mfBlocksLinked(set_), 0);
  EXPECT_EQ(set_->linked, 0);
  // Once apart, a delete reaches only its own block.
  ASSERT_EQ(mfApplyToLinkedBlocks(set_, 0, 0, 0, 1, 1), 1);
  EXPECT_EQ(Marks(0), (std::vector<int32_t>{101}));
  EXPECT_EQ(Marks(1), (std::vector<int32_t>{101}));
  ASSERT_EQ(mfInsertDesignRows(set_, nullptr, 0, 1, 0, 1, -1), 1);
  EXPECT_EQ(mfBlocksLinked(set_), 0);
}

// Copying a full row: lists of its own, nothing shared, links and
// overrides left to the row data copy; resetting keeps the row but its
// defaults and empties its fields.
TEST_F(RowOps, CopyAndResetOfAFullRow) {
  Rows(0, 2);
  BLOCKSTR* b = mfBlock(set_, 0, 0);
  mfFreeDesignRow(&doc_, &b->rows[0]);
  designtest::FillRow(&doc_, &b->rows[0], 3);
  b->rows[0].allowedCount = 2;
  b->rows[0].allowedCapacity = 10;
  b->rows[0].allowed = static_cast<int32_t*>(vpAlloc(doc_.pools[DOCPOOL_MAIN], 40));
  b->rows[0].allowed[0] = 1;
  b->rows[0].allowed[1] = 4;
  LABELDESIGNSTR& from = b->rows[0];
  LABELDESIGNSTR& to = b->rows[1];
  ASSERT_EQ(mfCopyDesignRow(set_, nullptr, 0, &to, &from, 0, 0), 1);
  EXPECT_EQ(to.fieldCount, 3);
  EXPECT_NE(to.fields, from.fields);
  EXPECT_EQ(std::u16string(static_cast<char16_t*>(to.fields[0].value)), u"Summer mix");
  EXPECT_NE(to.fields[0].value, from.fields[0].value);
  EXPECT_EQ(std::u16string(to.entryNames[0]), u"Classic");
  EXPECT_NE(to.entryNames[0], from.entryNames[0]);
  EXPECT_EQ(to.layoutName, to.entryNames[0]);
  EXPECT_EQ(to.allowedCount, 2);
  EXPECT_EQ(to.allowed[1], 4);
  EXPECT_EQ(mfKeyAllowed(&to, 4), 1);
  EXPECT_EQ(mfKeyAllowed(&to, 2), 0);
  for (int32_t s = 0; s < 2; ++s) {
    EXPECT_NE(to.sides[s].collageOrder, from.sides[s].collageOrder);
    EXPECT_EQ(to.sides[s].collageOrder[0], 2);
    EXPECT_EQ(std::u16string(to.sides[s].collageFiles[0]), u"a.jpg");
    EXPECT_EQ(to.sides[s].liveLinks, nullptr);
    EXPECT_EQ(to.sides[s].overrides, nullptr);
  }
  // The row data: links named by the target's own name, overrides.
  ASSERT_EQ(mfCopyRowData(&doc_, b, 0, 1), 1);
  ASSERT_NE(to.sides[1].liveLinks, nullptr);
  EXPECT_EQ(to.sides[1].liveLinks->name, to.entryNames[0]);
  EXPECT_EQ(to.sides[1].keptLinks->first->next->id, 5);
  ASSERT_NE(to.sides[0].overrides, nullptr);
  EXPECT_NE(to.sides[0].overrides, from.sides[0].overrides);

  // Without lists: no allowed layouts, history or attached list.
  ASSERT_EQ(mfCopyDesignRow(set_, nullptr, 0, &to, &from, 1, 0), 1);
  EXPECT_EQ(to.allowed, nullptr);
  EXPECT_EQ(to.allowedCount, 0);
  EXPECT_EQ(to.attached, nullptr);
  EXPECT_EQ(mfKeyAllowed(&to, 2), 1);

  ASSERT_EQ(mfCopyDesignRow(set_, nullptr, 0, &from, &from, 0, 0), 1);
  EXPECT_EQ(from.wrapMargin, 120);
  EXPECT_EQ(from.playlist, -1);
  EXPECT_TRUE(from.flags & MFROW_WRAP);
  EXPECT_EQ(from.sides[0].scale, 100);
  EXPECT_EQ(from.sides[1].zoom, 100);
  EXPECT_EQ(from.sides[0].flags, 12);
  ASSERT_EQ(from.fieldCount, 3);
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(from.fields[i].flags, MFFIELD_SHOWN);
    EXPECT_EQ(from.fields[i].formatIndex, -1);
    EXPECT_EQ(from.fields[i].value, nullptr);
    EXPECT_EQ(from.fields[i].name, nullptr);
  }
  // The reset keeps what is not a default: names and links.
  EXPECT_EQ(std::u16string(from.entryNames[0]), u"Classic");
  EXPECT_NE(from.sides[0].liveLinks, nullptr);
}

}  // namespace

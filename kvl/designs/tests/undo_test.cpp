// Design undo records: entries written in order are read back in order;
// while a record is applied, an entry that fits is used again and one that
// does not is inserted; freeing a record releases what its entries own.
#include <gtest/gtest.h>

#include <vector>

#include "canvas/objects.h"
#include "canvas/objtypes.h"
#include "designs/designs.h"
#include "designs/tests/designtest.h"
#include "doc/document.h"

namespace {

class DesignUndo : public ::testing::Test {
 protected:
  void SetUp() override {
    for (auto& p : doc_.pools) p = vpCreatePool(0, 0, 4096, 1024, 1);
  }
  void TearDown() override {
    for (auto& p : doc_.pools) vpFreePool(p);
  }
  MFUNDOCURSOR Writer() {
    MFUNDOCURSOR c{};
    c.document = &doc_;
    return c;
  }
  // The (type, length) of every entry, read from the start.
  static std::vector<std::pair<int, int>> Entries(MFUNDOSTR* record) {
    MFUNDOCURSOR c;
    mfUndoReaderInit(&c, record);
    std::vector<std::pair<int, int>> out;
    uint16_t type = 0, length = 0;
    while (mfUndoReaderNext(&c, &type, &length)) out.emplace_back(type, length);
    return out;
  }
  DOCUMENTSTR doc_{};
};

TEST_F(DesignUndo, EntriesReadBackInOrder) {
  MFUNDOCURSOR c = Writer();
  auto* layout = static_cast<MFUNDOLAYOUTENTRY*>(mfUndoAddEntry(&c, MFUNDO_LAYOUT, sizeof(MFUNDOLAYOUTENTRY)));
  ASSERT_NE(layout, nullptr);
  layout->blocks = 3;
  auto* range = static_cast<MFUNDORANGEENTRY*>(mfUndoAddEntry(&c, MFUNDO_RANGE, sizeof(MFUNDORANGEENTRY)));
  ASSERT_NE(range, nullptr);
  range->first = 2;
  range->count = 4;
  range->exists = 1;
  auto* view = static_cast<MFUNDOVIEWENTRY*>(mfUndoAddEntry(&c, MFUNDO_VIEW, sizeof(MFUNDOVIEWENTRY)));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->current, nullptr);  // payloads start zeroed
  MFUNDOSTR* r = c.record;
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->document, &doc_);
  EXPECT_EQ(r->entryCount, 3);
  EXPECT_EQ(r->length % 8, 0u);
  EXPECT_EQ(Entries(r), (std::vector<std::pair<int, int>>{{MFUNDO_LAYOUT, static_cast<int>(sizeof(MFUNDOLAYOUTENTRY))},
                                                          {MFUNDO_RANGE, static_cast<int>(sizeof(MFUNDORANGEENTRY))},
                                                          {MFUNDO_VIEW, static_cast<int>(sizeof(MFUNDOVIEWENTRY))}}));
  MFUNDOCURSOR reader;
  mfUndoReaderInit(&reader, r);
  EXPECT_EQ(reader.document, &doc_);
  uint16_t type = 0, length = 0;
  EXPECT_EQ(static_cast<MFUNDOLAYOUTENTRY*>(mfUndoReaderNext(&reader, &type, &length))->blocks, 3);
  auto* back = static_cast<MFUNDORANGEENTRY*>(mfUndoReaderNext(&reader, &type, &length));
  EXPECT_EQ(back->first, 2);
  EXPECT_EQ(back->count, 4);
  EXPECT_EQ(mfUndoFree(12, r), 0);
}

// While applying: after the range entry, a row entry that fits the next
// entry reuses it; one of another type is inserted, and reading goes on
// with the entry that was next.
TEST_F(DesignUndo, ApplyingReusesOrInsertsEntries) {
  MFUNDOCURSOR c = Writer();
  mfUndoAddEntry(&c, MFUNDO_RANGE, sizeof(MFUNDORANGEENTRY));
  auto* row = static_cast<MFUNDOROWENTRY*>(mfUndoAddEntry(&c, MFUNDO_ROW, sizeof(MFUNDOROWENTRY)));
  row->design = 7;
  mfUndoAddEntry(&c, MFUNDO_VIEW, sizeof(MFUNDOVIEWENTRY));
  MFUNDOCURSOR a;
  mfUndoReaderInit(&a, c.record);
  uint16_t type = 0, length = 0;
  ASSERT_NE(mfUndoReaderNext(&a, &type, &length), nullptr);
  auto* same = static_cast<MFUNDOROWENTRY*>(mfUndoAddEntry(&a, MFUNDO_ROW, sizeof(MFUNDOROWENTRY)));
  ASSERT_NE(same, nullptr);
  EXPECT_EQ(same->design, 7);
  EXPECT_EQ(a.record->entryCount, 3);
  ASSERT_NE(mfUndoAddEntry(&a, MFUNDO_OBJECTS, sizeof(MFUNDOOBJECTSENTRY)), nullptr);
  EXPECT_EQ(a.record->entryCount, 4);
  ASSERT_NE(mfUndoReaderNext(&a, &type, &length), nullptr);
  EXPECT_EQ(type, MFUNDO_VIEW);
  EXPECT_EQ(mfUndoReaderNext(&a, &type, &length), nullptr);
  EXPECT_EQ(Entries(a.record), (std::vector<std::pair<int, int>>{
                                   {MFUNDO_RANGE, static_cast<int>(sizeof(MFUNDORANGEENTRY))},
                                   {MFUNDO_ROW, static_cast<int>(sizeof(MFUNDOROWENTRY))},
                                   {MFUNDO_OBJECTS, static_cast<int>(sizeof(MFUNDOOBJECTSENTRY))},
                                   {MFUNDO_VIEW, static_cast<int>(sizeof(MFUNDOVIEWENTRY))}}));
  mfUndoFree(12, a.record);
}

// Freeing releases the kept rows' lists, object chains, field copies and
// collage lists and names (checked for leaks by the sanitizer), and
// leaves the design row it was taken from alone.
TEST_F(DesignUndo, FreeingReleasesWhatEntriesOwn) {
  LABELDESIGNSTR live{};
  designtest::FillRow(&doc_, &live, 1);
  MFUNDOCURSOR c = Writer();
  auto* row = static_cast<MFUNDOROWENTRY*>(mfUndoAddEntry(&c, MFUNDO_ROW, sizeof(MFUNDOROWENTRY)));
  ASSERT_NE(row, nullptr);
  // The kept row holds copies of the names: a deleted design's row takes
  // its own names with it.
  ASSERT_EQ(mfCloneDesignRow(&doc_, &row->row, &live), 1);
  auto* objects = static_cast<MFUNDOOBJECTSENTRY*>(mfUndoAddEntry(&c, MFUNDO_OBJECTS, sizeof(MFUNDOOBJECTSENTRY)));
  ASSERT_NE(objects, nullptr);
  objects->chains[0] = objAllocate(&doc_, OBJ_RECTANGLE);
  objects->chains[0]->next = objAllocate(&doc_, OBJ_ELLIPSE);
  objects->chains[1] = objAllocate(&doc_, OBJ_LINE);
  LABELDESIGNSTR fieldsOnly{};
  ASSERT_EQ(mfCloneDesignRow(&doc_, &fieldsOnly, &live), 1);
  objects->fields = fieldsOnly.fields;
  objects->fieldCount = fieldsOnly.fieldCount;
  fieldsOnly.fields = nullptr;
  fieldsOnly.fieldCount = 0;
  mfFreeDesignRow(&doc_, &fieldsOnly);
  auto* sides = static_cast<MFUNDOSIDESENTRY*>(mfUndoAddEntry(&c, MFUNDO_SIDES, sizeof(MFUNDOSIDESENTRY)));
  ASSERT_NE(sides, nullptr);
  for (int s = 0; s < 2; ++s) {
    sides->sides[s] = LABELSIDESTR{};
    ASSERT_EQ(mfCopySideLists(&doc_, &sides->sides[s], &live.sides[s]), 1);
    sides->sides[s].collageFileCount = live.sides[s].collageFileCount;
  }
  EXPECT_EQ(mfUndoFree(14, c.record), 0);
  // The live row's names are untouched.
  EXPECT_EQ(std::u16string(live.entryNames[0]), u"Classic");
  mfFreeDesignRow(&doc_, &live);
}

}  // namespace

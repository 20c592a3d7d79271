// Section formats: the default entry, adding without search, releasing and
// reusing slots.
#include <gtest/gtest.h>

#include "canvas/sectionfmt.h"
#include "store/tests/fmttest.h"

using namespace fmttest;

namespace {

// Exercises a document's section format table: slot 0 is filled first, further records are added
// by index, and slots are released and taken again. The tests that add entries call
// rulerInitSectionFormats first, so slot 0 is occupied and added records start at index 1. Each
// test builds its own Doc, so no table state passes between them.
TEST(SectionFormats, NewDocumentsGetTheDefaultEntry) {
  Doc doc;
  ASSERT_EQ(rulerInitSectionFormats(doc.get()), 1);
  ASSERT_EQ(doc->sectionFormats.count, 1);
  const SECTIONFMTSTR& s = doc->sectionFormats.entries[0];
  EXPECT_EQ(s.flags, 0x10);
  EXPECT_EQ(s.number, 1);
  EXPECT_EQ(s.columns, 1);
  EXPECT_EQ(s.gap, 300);
  // 10800 is 0x2A30, which the byte check below expects low byte first, as 30 2a.
  EXPECT_EQ(s.height, 10800);
  EXPECT_EQ(s.separator.kind, 0);
  EXPECT_EQ(s.separator.width[0], 17);
  EXPECT_EQ(s.separator.width[1], 33);
  EXPECT_EQ(s.separator.width[2], 50);
  // A document that has its entries keeps them.
  ASSERT_EQ(rulerInitSectionFormats(doc.get()), 1);
  EXPECT_EQ(doc->sectionFormats.count, 1);
  // The default entry's bytes as the body stores them.
  EXPECT_EQ(Written(doc, docWriteSectionFormatRecord),
            Hex("10 00 01 00 01 00 2c 01 30 2a 00 00 00 00 00 00 00 00 00 00 00 00 11 00 21 00 32 00"));
}

TEST(SectionFormats, AddingNeverSearchesAndReleasedSlotsAreReused) {
  Doc doc;
  ASSERT_EQ(rulerInitSectionFormats(doc.get()), 1);
  SECTIONFMTSTR two{};
  rulerDefaultSectionFmt(&two);
  two.columns = 2;
  two.flags |= 0x8000;  // a mark on the record is not stored
  // Four identical records get four separate indexes, so equal content is not merged.
  for (int32_t want : {1, 2, 3, 4}) EXPECT_EQ(rulerAddSectionFmt(doc.get(), &two), want);
  EXPECT_EQ(doc->sectionFormats.entries[4].flags, 0x10);

  rulerReleaseSectionFmt(doc.get(), 0);   // never released
  rulerReleaseSectionFmt(doc.get(), 9);   // outside the table
  rulerReleaseSectionFmt(doc.get(), -1);
  EXPECT_EQ(doc->sectionFormats.entries[0].flags & 0x8000, 0);
  rulerReleaseSectionFmt(doc.get(), 3);
  rulerReleaseSectionFmt(doc.get(), 2);
  SECTIONFMTSTR three = two;
  three.columns = 3;
  // Slot 3 was released before slot 2, yet 2 is handed out first.
  EXPECT_EQ(rulerAddSectionFmt(doc.get(), &three), 2);
  EXPECT_EQ(doc->sectionFormats.entries[2].columns, 3);
  EXPECT_EQ(rulerAddSectionFmt(doc.get(), &three), 3);
  // Both released slots are taken again, so this add extends the table from five entries to six.
  EXPECT_EQ(rulerAddSectionFmt(doc.get(), &three), 5);
  EXPECT_EQ(doc->sectionFormats.count, 6);
}

TEST(SectionFormats, FreedEntriesSurviveAWriteAndAreReusedAfterReading) {
  Doc doc;
  ASSERT_EQ(rulerInitSectionFormats(doc.get()), 1);
  SECTIONFMTSTR f{};
  rulerDefaultSectionFmt(&f);
  for (int i = 0; i < 3; ++i) rulerAddSectionFmt(doc.get(), &f);
  rulerReleaseSectionFmt(doc.get(), 2);
  Bytes bytes = Written(doc, docWriteSectionFormatRecord);
  Doc back;
  // The count of 4 covers the default entry and three added ones, including the released slot.
  ASSERT_EQ(ReadFrom(back, docReadSectionFormatRecord, 4, bytes), 1);
  f.columns = 4;
  // Getting 2 instead of 4 shows that the released state survived the round trip.
  EXPECT_EQ(rulerAddSectionFmt(back.get(), &f), 2);
}

TEST(SectionFormats, TheColumnPageIsNotAvailableYet) {
  Doc doc;
  SECTIONFMTSTR f{};
  rulerDefaultSectionFmt(&f);
  EXPECT_EQ(rulerSectionPageInit(doc.get(), &f, nullptr, nullptr, 0), 0);
}

}  // namespace

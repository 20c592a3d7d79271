// Section formats: the default entry, adding without search, releasing and
// reusing slots.
#include <gtest/gtest.h>

#include "text/sectionfmt.h"
#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"
#include "store/tests/fmttest.h"

// The ColumnPage fixture registers this table as the application's resources before each of its
// tests.
extern const GXRESTABLE gxres_kvl;

using namespace fmttest;

namespace {

TEST(SectionFormats, NewDocumentsGetTheDefaultEntry) {
  Doc doc;
  ASSERT_EQ(rulerInitSectionFormats(doc.get()), 1);
  ASSERT_EQ(doc->sectionFormats.count, 1);
  // The record is stored as little-endian 16-bit values: in the bytes below, 2c 01 is the gap of
  // 300, 30 2a the height of 10800, and the closing 11 00, 21 00, 32 00 are the separator widths
  // 17, 33 and 50.
  const SECTIONFMTSTR& s = doc->sectionFormats.entries[0];
  EXPECT_EQ(s.flags, 0x10);
  EXPECT_EQ(s.number, 1);
  EXPECT_EQ(s.columns, 1);
  EXPECT_EQ(s.gap, 300);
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
  // Four equal records get four slots of their own, starting at 1 because the default entry holds
  // slot 0.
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
  // Released slots 2 and 3 are filled before the table grows. The third add finds none free and
  // goes to index 5, which makes the count 6 with the default entry included.
  EXPECT_EQ(rulerAddSectionFmt(doc.get(), &three), 2);
  EXPECT_EQ(doc->sectionFormats.entries[2].columns, 3);
  EXPECT_EQ(rulerAddSectionFmt(doc.get(), &three), 3);
  EXPECT_EQ(rulerAddSectionFmt(doc.get(), &three), 5);
  EXPECT_EQ(doc->sectionFormats.count, 6);
}

TEST(SectionFormats, FreedEntriesSurviveAWriteAndAreReusedAfterReading) {
  Doc doc;
  ASSERT_EQ(rulerInitSectionFormats(doc.get()), 1);
  SECTIONFMTSTR f{};
  rulerDefaultSectionFmt(&f);
  // With the default entry these make four records, indexes 0 to 3.
  for (int i = 0; i < 3; ++i) rulerAddSectionFmt(doc.get(), &f);
  rulerReleaseSectionFmt(doc.get(), 2);
  Bytes bytes = Written(doc, docWriteSectionFormatRecord);
  Doc back;
  ASSERT_EQ(ReadFrom(back, docReadSectionFormatRecord, 4, bytes), 1);
  f.columns = 4;
  // The mark of the released slot has to come through the write and the read; if it were lost,
  // this add would go to index 4.
  EXPECT_EQ(rulerAddSectionFmt(back.get(), &f), 2);
}

// The column page: the items a format fills and what they write back.
class ColumnPage : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    rulerDefaultSectionFmt(&format_);
    // The items have no initialiser of their own, unlike the format and the page state, so they
    // are cleared here.
    for (GXGENDIALOGSTR& item : items_) item = GXGENDIALOGSTR{};
  }
  bool Mixed(int i) const { return (items_[i].flags & SECTPAGE_MIXED) != 0; }
  bool Disabled(int i) const { return (items_[i].flags & SECTPAGE_DISABLED) != 0; }
  Doc doc_;
  SECTIONFMTSTR format_{};
  // Items are known by index: 0 is the column count, 1 the gap, 2 the height (0 for automatic,
  // 0x7FFF for page height), 4 and 5 the restart and new-page settings, 6 the choice list, 7
  // mirrored alignment, and 8 the second column's alignment, 1 or 2 for right.
  GXGENDIALOGSTR items_[SECTPAGE_ITEMS];
  RULERSECTIONPAGESTR page_{};
};

// A column count or gap of -32768 means mixed. A height of -32768 is mixed only when the format is
// not balanced, since a balanced format shows 0 whatever its height. Item 7 is enabled for exactly
// two columns, and item 8 only when those two are mirrored as well.
TEST_F(ColumnPage, ItemsFromAFormat) {
  struct Case {
    const char* name;
    uint16_t flags;
    int16_t columns, gap, height;
    int64_t values[SECTPAGE_ITEMS];  // item 3 and 6 are not the format's
    uint32_t mixed;                  // bit per item
    uint32_t disabled;               // bit per item
  } cases[] = {
      {"balanced", SECT_BALANCED, 1, 300, 10800, {1, 300, 0, 0, 0, 0, 0, 0, 1}, 0, 1u << 7 | 1u << 8},
      {"balanced, height not yet known", SECT_BALANCED, 1, 300, -32768, {1, 300, 0, 0, 0, 0, 0, 0, 1}, 0,
       1u << 7 | 1u << 8},
      {"page height", SECT_RESTART | SECT_NEWPAGE, 3, 240, 0x7FFF, {3, 240, 0x7FFF, 0, 1, 1, 0, 0, 1}, 0,
       1u << 7 | 1u << 8},
      {"mixed everything", SECT_RESTART_MIXED | SECT_NEWPAGE_MIXED | SECT_HEIGHT_MIXED, -32768, -32768, 5000,
       {-32768, -32768, -32768, 0, 0, 0, 0, 0, 1}, 1u << 0 | 1u << 1 | 1u << 2 | 1u << 4 | 1u << 5,
       1u << 7 | 1u << 8},
      {"mixed height", 0, 1, 300, -32768, {1, 300, -32768, 0, 0, 0, 0, 0, 1}, 1u << 2, 1u << 7 | 1u << 8},
      {"two columns", 0, 2, 300, 2400, {2, 300, 2400, 0, 0, 0, 0, 0, 1}, 0, 1u << 8},
      {"mirrored, second column right", SECT_MIRRORED | SECT_SECOND_RIGHT, 2, 300, 2400,
       {2, 300, 2400, 0, 0, 0, 0, 1, 2}, 0, 0},
      {"mirrored needs two columns", SECT_MIRRORED, 3, 300, 2400, {3, 300, 2400, 0, 0, 0, 0, 0, 1}, 0,
       1u << 7 | 1u << 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (GXGENDIALOGSTR& item : items_) item = GXGENDIALOGSTR{};
    // Filling must clear old marks as well as set new ones, so these are put on items that several
    // cases expect without them.
    items_[0].flags = SECTPAGE_MIXED;  // a previous fill's marks
    items_[7].flags = SECTPAGE_MIXED | SECTPAGE_DISABLED;
    format_.flags = c.flags;
    format_.columns = c.columns;
    format_.gap = c.gap;
    format_.height = c.height;
    ASSERT_EQ(rulerSectionPageInit(doc_.get(), &format_, items_, &page_, 0), 1);
    for (int i = 0; i < SECTPAGE_ITEMS; ++i) {
      if (i == 3 || i == 6) continue;
      SCOPED_TRACE(i);
      EXPECT_EQ(items_[i].value, c.values[i]);
      EXPECT_EQ(Mixed(i), ((c.mixed >> i) & 1) != 0);
      EXPECT_EQ(Disabled(i), ((c.disabled >> i) & 1) != 0);
    }
  }
}

TEST_F(ColumnPage, ChoiceListAndState) {
  format_.separator.kind = 2;
  format_.separator.color = 5;
  ASSERT_EQ(rulerSectionPageInit(doc_.get(), &format_, items_, &page_, 0), 1);
  EXPECT_EQ(page_.document, doc_.get());
  EXPECT_EQ(page_.separator.kind, 2);
  EXPECT_EQ(page_.separator.color, 5);
  ASSERT_EQ(items_[6].entryCount, 2);
  EXPECT_EQ(std::u16string(items_[6].entries[0]), u"This section");
  // The item only points at the list the page state holds, so the list must not be freed while the
  // item is still in use.
  EXPECT_EQ(items_[6].entries, page_.choices);
  rulerSectionPageFree(&page_);
  EXPECT_EQ(page_.choices, nullptr);
  // No list for that choice, no items or no state: the page cannot be set up.
  GXGENDIALOGSTR before = items_[0];
  // The value 77 shows that a failed set-up leaves the items unwritten.
  before.value = 77;
  items_[0] = before;
  EXPECT_EQ(rulerSectionPageInit(doc_.get(), &format_, items_, &page_, 40), 0);
  EXPECT_EQ(items_[0].value, 77);
  EXPECT_EQ(rulerSectionPageInit(doc_.get(), &format_, nullptr, &page_, 0), 0);
  EXPECT_EQ(rulerSectionPageInit(doc_.get(), &format_, items_, nullptr, 0), 0);
  // A successful read returns the value of item 6, so failure needs an answer apart from the
  // choices.
  EXPECT_EQ(rulerSectionPageRead(doc_.get(), &format_, items_, nullptr), -1);
}

// A mixed mark wins over the item's value: 3600 marked mixed is stored as -32768. Automatic height
// is stored as -32768 too, and only SECT_BALANCED or SECT_HEIGHT_MIXED tells the two apart. With
// three columns both mirror flags are dropped, even though items 7 and 8 still ask for them.
TEST_F(ColumnPage, ItemsBackIntoTheFormat) {
  ASSERT_EQ(rulerSectionPageInit(doc_.get(), &format_, items_, &page_, 0), 1);
  page_.separator.kind = 1;  // as the Lines dialog leaves it
  page_.separator.width[0] = 99;
  struct Case {
    const char* name;
    int64_t values[SECTPAGE_ITEMS];
    uint32_t mixed;
    int16_t columns, gap, height;
    uint16_t flags;
  } cases[] = {
      {"auto height", {1, 300, 0, 0, 0, 0, 1, 0, 1}, 0, 1, 300, -32768, SECT_BALANCED},
      {"page height", {3, 240, 0x7FFF, 0, 1, 1, 0, 0, 1}, 0, 3, 240, 0x7FFF, SECT_RESTART | SECT_NEWPAGE},
      {"a height", {1, 300, 3600, 0, 0, 0, 0, 0, 1}, 0, 1, 300, 3600, 0},
      {"mixed", {1, 300, 3600, 0, 1, 1, 0, 0, 1}, 1u << 0 | 1u << 1 | 1u << 2 | 1u << 4 | 1u << 5, -32768,
       -32768, -32768, SECT_HEIGHT_MIXED | SECT_RESTART_MIXED | SECT_NEWPAGE_MIXED},
      {"mirrored", {2, 300, 3600, 0, 0, 0, 0, 1, 2}, 0, 2, 300, 3600, SECT_MIRRORED | SECT_SECOND_RIGHT},
      {"mirrored only with two columns", {3, 300, 3600, 0, 0, 0, 0, 1, 2}, 0, 3, 300, 3600, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int i = 0; i < SECTPAGE_ITEMS; ++i) {
      items_[i].value = c.values[i];
      items_[i].flags = ((c.mixed >> i) & 1) ? +SECTPAGE_MIXED : 0;
    }
    // Stale bits of the format give way to the items.
    format_.flags = SECT_BALANCED | SECT_HEIGHT_MIXED | SECT_RESTART | SECT_MIRRORED | SECT_SECOND_RIGHT;
    EXPECT_EQ(rulerSectionPageRead(doc_.get(), &format_, items_, &page_), c.values[6]);
    EXPECT_EQ(format_.columns, c.columns);
    EXPECT_EQ(format_.gap, c.gap);
    EXPECT_EQ(format_.height, c.height);
    EXPECT_EQ(format_.flags, c.flags);
    // The separator comes from the page state, not from an item, so the changes made there above
    // must reach the format in each case.
    EXPECT_EQ(format_.separator.kind, 1);
    EXPECT_EQ(format_.separator.width[0], 99);
  }
  // A balanced format read back and filled again still shows "Auto".
  ASSERT_EQ(rulerSectionPageInit(doc_.get(), &format_, items_, &page_, 0), 1);
  // Value 0 goes into the format as height -32768 with SECT_BALANCED. Without that flag the next
  // fill would take the height for mixed.
  items_[2].value = 0;
  items_[2].flags = 0;
  rulerSectionPageRead(doc_.get(), &format_, items_, &page_);
  ASSERT_EQ(rulerSectionPageInit(doc_.get(), &format_, items_, &page_, 0), 1);
  EXPECT_EQ(items_[2].value, 0);
  EXPECT_FALSE(Mixed(2));
}

// The page's own rules for the commands of its dialog.
TEST_F(ColumnPage, Commands) {
  // OK with item 2 showing a named entry: its position gives the value.
  const struct {
    int32_t position;
    int32_t answer;
    int64_t value;
  } named[] = {{0, 1, 0}, {1, 1, 0x7FFF}, {2, 0, 1234}, {-1, 0, 1234}};
  // Position 0 stands for automatic height and 1 for page height. Positions 2 and -1 name no
  // entry, so OK is refused with 0, and both the value and the no-value mark stay.
  for (const auto& c : named) {
    SCOPED_TRACE(c.position);
    items_[2].value = 1234;
    items_[2].flags = SECTPAGE_NO_VALUE;
    EXPECT_EQ(rulerSectionPageCommand(items_, 1, 0, c.position), c.answer);
    EXPECT_EQ(items_[2].value, c.value);
    EXPECT_EQ((items_[2].flags & SECTPAGE_NO_VALUE) != 0, c.answer == 0);
  }
  items_[2].flags = 0;
  // Without the no-value mark the position is not looked at, so 5 is accepted and 1234 stays.
  EXPECT_EQ(rulerSectionPageCommand(items_, 1, 0, 5), 1);  // a value of its own
  EXPECT_EQ(items_[2].value, 1234);
  EXPECT_EQ(rulerSectionPageCommand(items_, 2, 0, 5), 1);

  // The column count changed.
  const struct {
    int64_t columns;
    int64_t mirrored;
    bool item7, item8;  // enabled afterwards
  } counts[] = {{2, 1, true, true}, {2, 0, true, false}, {3, 1, false, false}, {1, 0, false, false}};
  // Item 7 follows the count alone, while item 8 also needs mirrored to be checked: with three
  // columns both are disabled although mirrored is still 1.
  for (const auto& c : counts) {
    SCOPED_TRACE(c.columns);
    items_[0].value = c.columns;
    items_[7].value = c.mirrored;
    items_[7].flags = items_[8].flags = 0;
    EXPECT_EQ(rulerSectionPageCommand(items_, 10, 9, 0), 1);
    EXPECT_EQ(Disabled(7), !c.item7);
    EXPECT_EQ(Disabled(8), !c.item8);
  }
  // Another notification of the count changes nothing.
  items_[7].flags = items_[8].flags = 0;
  // Three columns would disable item 7 if code 1 were handled like code 9.
  items_[0].value = 3;
  rulerSectionPageCommand(items_, 10, 1, 0);
  EXPECT_FALSE(Disabled(7));

  // Mirrored alignment clicked: checked locks the column count.
  items_[7].value = 1;
  // Mirroring works only with two columns, so the count is locked while it is checked and item 8
  // opens. Unchecking turns both round.
  EXPECT_EQ(rulerSectionPageCommand(items_, 18, 0, 0), 1);
  EXPECT_TRUE(Disabled(0));
  EXPECT_FALSE(Disabled(8));
  items_[7].value = 0;
  EXPECT_EQ(rulerSectionPageCommand(items_, 18, 0, 0), 1);
  EXPECT_FALSE(Disabled(0));
  EXPECT_TRUE(Disabled(8));
}

}  // namespace

// Character styles and tab lists of the document tables.
#include <gtest/gtest.h>

#include "text/charstyles.h"
#include "text/tablists.h"
#include "store/tests/fmttest.h"

using namespace fmttest;

namespace {

// The values are positional, so they must follow the field order of CHARFMTSTR. The 4 lands in the
// attributes and is the weight, which keeps two formats built here equal in everything but font,
// size and colour.
CHARFMTSTR Format(int16_t font, int16_t size, uint8_t colour = 0) {
  return CHARFMTSTR{0, font, size, 0, 4, 0, 0, colour, 50, 50, 0, 0, 0};
}

// At most 23 units of the name are copied into a zeroed struct. A base of -1 means based on
// nothing, and a relative size of 0 counts as 100 percent.
CHARSTYLESTR Style(const std::u16string& name, int16_t base, uint16_t relativeSize = 0) {
  CHARSTYLESTR s{};
  for (size_t i = 0; i < name.size() && i < 23; ++i) s.name[i] = name[i];
  s.baseStyle = base;
  s.relativeSize = relativeSize;
  return s;
}

// One point is 240 / 14.4 units here, so 250 is 15 points. The base is scaled by the percentage
// before rounding: 480 against 240 at 200 compares 480 with 480, while 300 against 240 at 100 is
// 18 points against 14.
TEST(CharFormatCompare, SizesCompareInWholePointsAtTheRelativeSize) {
  struct Case {
    int16_t size, base;
    int32_t percent;
    bool same;
  };
  const Case cases[] = {
      {240, 240, 0, true},    // percent 0 counts as 100
      {240, 240, 100, true},
      {241, 240, 100, true},  // 14.46 and 14.4 points both round to 14
      {250, 240, 100, false},  // 15 against 14
      {480, 240, 200, true},  // twice the base
      {300, 240, 125, true},
      {300, 240, 100, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size << " " << c.base << " " << c.percent);
    CHARFMTSTR f = Format(1, c.size), b = Format(1, c.base);
    EXPECT_EQ((dlgCompareCharFormats(&f, &b, c.percent) & CDIFF_SIZE) == 0, c.same);
  }
  // Both sizes are 240, and 0x0084 and 0x0014 share the weight 4, differing in 0x80 (italic) and
  // 0x10 (underline). The comparison below is exact, so a stray size or weight bit in the result
  // would fail it.
  CHARFMTSTR a = Format(1, 240, 2), b = Format(2, 240, 3);
  a.attributes = 0x0084;
  b.attributes = 0x0014;
  a.smallCaps = 75;
  EXPECT_EQ(dlgCompareCharFormats(&a, &b, 100),
            CDIFF_FONT | CDIFF_COLOR | CDIFF_ITALIC | CDIFF_UNDERLINE | CDIFF_SMALLCAPS);
}

class CharStyles : public ::testing::Test {
 protected:
  // Entry 0 of both tables has to exist before a test runs: style 0 refers to format 0 and is
  // where deletion finally hands its users. The first style a test stores therefore gets index 1.
  void SetUp() override {
    Add(doc_, doc_->charFormats) = Format(0, 240);
    Add(doc_, doc_->charStyles) = Style(u"Default", 0);
  }
  Doc doc_;
};

// The styles are put straight into the table, at indexes 1 and 2, so the search is tested without
// going through dlgStoreCharStyle.
TEST_F(CharStyles, FindIgnoresATrailingBracketAndDeletedStyles) {
  CHARSTYLESTR& s = Add(doc_, doc_->charStyles) = Style(u"Strong", 0);
  (void)s;
  Add(doc_, doc_->charStyles) = Style(u"[Odd]", 0);
  EXPECT_EQ(dlgFindCharStyle(doc_.get(), u"Strong"), 1);
  EXPECT_EQ(dlgFindCharStyle(doc_.get(), u"Strong [Ctrl+B]"), 1);
  EXPECT_EQ(dlgFindCharStyle(doc_.get(), u"[Odd]"), 2);  // a leading bracket is part of the name
  // The whole name has to match; a prefix is not enough.
  EXPECT_EQ(dlgFindCharStyle(doc_.get(), u"Stron"), -1);
  doc_->charStyles.entries[1].flags = STYLE_DELETED;
  EXPECT_EQ(dlgFindCharStyle(doc_.get(), u"Strong"), -1);
  Doc empty;
  EXPECT_EQ(dlgFindCharStyle(empty.get(), u"Strong"), -1);
}

// The style's format is looked up among the character formats and added when new. Weight 7 differs
// from entry 0, so format 1 appears, and its style field becomes the new style's own index
// although the caller passed 0.
TEST_F(CharStyles, NewStylesTakeDeletedEntriesAndInternTheirFormat) {
  CHARFMTSTR bold = Format(0, 240);
  bold.attributes = 7;
  ASSERT_EQ(dlgStoreCharStyle(doc_.get(), Ptr(Style(u"Strong", -1)), &bold), 1);
  const CHARSTYLESTR& s = doc_->charStyles.entries[1];
  EXPECT_EQ(s.baseStyle, 1);  // based on nothing: itself
  // A style that is its own base has nothing to differ from, so the mask is empty.
  EXPECT_EQ(s.mask, 0u);
  ASSERT_EQ(doc_->charFormats.count, 2);
  EXPECT_EQ(s.charFormat, 1);
  EXPECT_EQ(doc_->charFormats.entries[1].style, 1);

  CHARFMTSTR big = Format(0, 480);
  ASSERT_EQ(dlgStoreCharStyle(doc_.get(), Ptr(Style(u"Big", 0)), &big), 2);
  // Only the size, 480 against 240 in the default style, sets a bit.
  EXPECT_EQ(doc_->charStyles.entries[2].mask, CDIFF_SIZE);

  doc_->charStyles.entries[1].flags = STYLE_DELETED;
  CHARFMTSTR red = Format(0, 240, 2);
  EXPECT_EQ(dlgStoreCharStyle(doc_.get(), Ptr(Style(u"Red", 0)), &red), 1);
  // The count stays at 3 because the deleted slot was filled instead of a fourth being added.
  EXPECT_EQ(doc_->charStyles.count, 3);
}

TEST_F(CharStyles, RedefinitionCarriesToFormatsAndDerivedStyles) {
  CHARFMTSTR base = Format(1, 240, 2);
  ASSERT_EQ(dlgStoreCharStyle(doc_.get(), Ptr(Style(u"Body", -1)), &base), 1);
  // Derived at 200 %: differs from the base in its colour only.
  CHARFMTSTR derived = Format(1, 480, 5);
  derived.style = 2;
  ASSERT_EQ(dlgStoreCharStyle(doc_.get(), Ptr(Style(u"Title", 1, 200)), &derived), 2);
  // The size sets no bit, since 200 percent of 240 is exactly 480.
  EXPECT_EQ(doc_->charStyles.entries[2].mask, CDIFF_COLOR);
  // A run format of the base style with its own colour.
  CHARFMTSTR run = Format(1, 240, 9);
  run.style = 1;
  int32_t runIndex = txtAddCharFormat(doc_.get(), &run, -1);
  ASSERT_GT(runIndex, 0);

  // Body changes to font 3 at 10 pt.
  CHARFMTSTR changed = Format(3, 200, 2);
  // Storing under a name already in the table redefines that style in place, so index 1 comes back
  // and the count does not grow.
  ASSERT_EQ(dlgStoreCharStyle(doc_.get(), Ptr(Style(u"Body", -1)), &changed), 1);
  EXPECT_EQ(doc_->charStyles.count, 3);
  const CHARFMTSTR& own = doc_->charFormats.entries[doc_->charStyles.entries[1].charFormat];
  EXPECT_EQ(own.font, 3);
  EXPECT_EQ(own.size, 200);
  const CHARFMTSTR& r = doc_->charFormats.entries[runIndex];
  // The run had the old font of its style, so it follows to font 3; its colour 9 differed from the
  // style's 2 and counts as the run's own.
  EXPECT_EQ(r.font, 3);
  EXPECT_EQ(r.color, 9);  // its own colour stays
  const CHARFMTSTR& t = doc_->charFormats.entries[doc_->charStyles.entries[2].charFormat];
  EXPECT_EQ(t.font, 3);
  EXPECT_EQ(t.size, 400);  // 200 % of the new size
  EXPECT_EQ(t.color, 5);   // the difference is kept
  for (int32_t i = 0; i < doc_->charStyles.count; ++i) EXPECT_EQ(doc_->charStyles.entries[i].flags & 0x8000, 0);
}

// A chain Default <- A <- B <- C: deleting B moves C onto A; deleting A
// then (B already deleted) moves everything to the default style.
TEST_F(CharStyles, DeletionHandsUsersToTheFirstLiveBase) {
  CHARFMTSTR a = Format(1, 240), b = Format(2, 240), c = Format(3, 240);
  ASSERT_EQ(dlgStoreCharStyle(doc_.get(), Ptr(Style(u"A", 0)), &a), 1);
  ASSERT_EQ(dlgStoreCharStyle(doc_.get(), Ptr(Style(u"B", 1)), &b), 2);
  ASSERT_EQ(dlgStoreCharStyle(doc_.get(), Ptr(Style(u"C", 2)), &c), 3);
  CHARFMTSTR run = Format(2, 300);
  run.style = 2;
  const int32_t runIndex = txtAddCharFormat(doc_.get(), &run, -1);
  ASSERT_GT(runIndex, 0);
  // Read before the deletions, because B's dead entry is expected to take over A's format index.
  const uint16_t aFormat = doc_->charStyles.entries[1].charFormat;

  // The return value is the index of the style that takes over the users, here A.
  EXPECT_EQ(dlgRemoveCharStyle(doc_.get(), 2), 1);
  const CHARSTYLESTR& gone = doc_->charStyles.entries[2];
  EXPECT_TRUE(gone.flags & STYLE_DELETED);
  EXPECT_EQ(gone.baseStyle, 1);
  EXPECT_EQ(gone.charFormat, aFormat);
  EXPECT_EQ(gone.mask, 0u);
  EXPECT_EQ(doc_->charStyles.entries[3].baseStyle, 1);
  EXPECT_EQ(doc_->charFormats.entries[runIndex].style, 1);
  EXPECT_EQ(dlgFindCharStyle(doc_.get(), u"B"), -1);

  // C and the run, moved from 2 to 1 by the first deletion, now move on from 1 to 0.
  EXPECT_EQ(dlgRemoveCharStyle(doc_.get(), 1), 0);
  EXPECT_EQ(doc_->charStyles.entries[3].baseStyle, 0);
  EXPECT_EQ(doc_->charFormats.entries[runIndex].style, 0);

  // Refused: the default style, a deleted one, one out of range.
  for (int32_t refused : {0, 2, 9, -1}) EXPECT_EQ(dlgRemoveCharStyle(doc_.get(), refused), -1) << refused;
  EXPECT_EQ(doc_->charStyles.count, 4);

  // A new style takes the first deleted entry.
  CHARFMTSTR d = Format(4, 240);
  EXPECT_EQ(dlgStoreCharStyle(doc_.get(), Ptr(Style(u"D", 0)), &d), 1);
}

// A deleted style that names itself as its base ends its chain at style 0.
TEST_F(CharStyles, DeletionOfASelfBasedChainEndsAtTheDefault) {
  // A is stored with itself as base, so simply following base links from it would never end. B's
  // later deletion must reach 0 as well, since A is already gone.
  CHARFMTSTR a = Format(1, 240), b = Format(2, 240);
  ASSERT_EQ(dlgStoreCharStyle(doc_.get(), Ptr(Style(u"A", -1)), &a), 1);
  ASSERT_EQ(dlgStoreCharStyle(doc_.get(), Ptr(Style(u"B", 1)), &b), 2);
  EXPECT_EQ(dlgRemoveCharStyle(doc_.get(), 1), 0);
  EXPECT_EQ(dlgRemoveCharStyle(doc_.get(), 2), 0);
}

TEST_F(CharStyles, RenameKeepsNamesUnique) {
  CHARFMTSTR a = Format(1, 240), b = Format(2, 240);
  ASSERT_EQ(dlgStoreCharStyle(doc_.get(), Ptr(Style(u"A", 0)), &a), 1);
  ASSERT_EQ(dlgStoreCharStyle(doc_.get(), Ptr(Style(u"B", 0)), &b), 2);
  // The result is 1 for success and 0 for refusal, not an index: the rename of style 2 further
  // down also returns 1.
  EXPECT_EQ(dlgRenameCharStyle(doc_.get(), 1, u"Emphasis"), 1);
  EXPECT_EQ(dlgFindCharStyle(doc_.get(), u"Emphasis"), 1);
  EXPECT_EQ(dlgFindCharStyle(doc_.get(), u"A"), -1);
  EXPECT_EQ(dlgRenameCharStyle(doc_.get(), 1, u"Emphasis"), 1);  // its own name again
  EXPECT_EQ(dlgRenameCharStyle(doc_.get(), 2, u"Emphasis"), 0);
  EXPECT_EQ(dlgRenameCharStyle(doc_.get(), 2, u""), 0);
  EXPECT_EQ(dlgRenameCharStyle(doc_.get(), 7, u"X"), 0);
  EXPECT_EQ(dlgRenameCharStyle(doc_.get(), 2, u"A name longer than twenty-three"), 1);
  // The name is cut to 23 units.
  EXPECT_EQ(std::u16string(doc_->charStyles.entries[2].name), u"A name longer than twen");
}

// The list only points at the caller's vector, which must outlive its use and not be resized
// meanwhile.
TABLISTSTR List(std::vector<TABSTOPSTR>& stops, uint16_t distance) {
  return TABLISTSTR{static_cast<int16_t>(stops.size()), distance, stops.data()};
}

TEST(TabLists, InternCopiesStopsAndReusesFreeEntriesFromOne) {
  Doc doc;
  std::vector<TABSTOPSTR> none;
  std::vector<TABSTOPSTR> a = {{1, 0, 600}, {2, 1, 1200}};
  std::vector<TABSTOPSTR> b = {{1, 0, 600}};
  ASSERT_EQ(dlgInternTabList(doc.get(), Ptr(List(none, 600))), 0);
  ASSERT_EQ(dlgInternTabList(doc.get(), Ptr(List(a, 600))), 1);
  EXPECT_NE(doc->tabLists.entries[1].stops, a.data());
  a[1].position = 1300;  // the table has its own copy
  EXPECT_EQ(doc->tabLists.entries[1].stops[1].position, 1200);
  // Put back so that the next call matches entry 1 again.
  a[1].position = 1200;
  EXPECT_EQ(dlgInternTabList(doc.get(), Ptr(List(a, 600))), 1);
  // The distance is part of the match: equal stops with 720 instead of 600 make a new entry.
  EXPECT_EQ(dlgInternTabList(doc.get(), Ptr(List(a, 720))), 2);
  ASSERT_EQ(dlgInternTabList(doc.get(), Ptr(List(b, 600))), 3);

  // Entry 0 is never taken as a free entry.
  doc->tabLists.entries[0].count = static_cast<int16_t>(0x8000);
  // Bit 0x8000 in the count marks an entry as free. Reuse must clear it and drop the old stops, as
  // the next checks show.
  doc->tabLists.entries[2].count = static_cast<int16_t>(doc->tabLists.entries[2].count | 0x8000);
  EXPECT_EQ(dlgInternTabList(doc.get(), Ptr(List(none, 300))), 2);
  EXPECT_EQ(doc->tabLists.entries[2].count, 0);
  EXPECT_EQ(doc->tabLists.entries[2].stops, nullptr);
  // Only entry 0 still carries the free mark, so the list is appended as entry 4.
  EXPECT_EQ(dlgInternTabList(doc.get(), Ptr(List(none, 900))), 4);
}

}  // namespace

namespace {

TEST(CharChanges, OnlyFieldsThatAreNotMixedAreApplied) {
  Doc doc;
  Add(doc, doc->charFormats) = CHARFMTSTR{0, 1, 240, 0, 0x0084, 0, 0, 3, 50, 50, 0, 0, 0};
  // Change the colour and underline; everything else mixed.
  CHARFMTSTR summary{static_cast<int16_t>(0x8000), static_cast<int16_t>(0x8000), static_cast<int16_t>(0x8000),
                     static_cast<int16_t>(0x8000), 0x0010, static_cast<uint8_t>(1 | 4 | 8 | 16 | 64), 255, 6,
                     255, 255, 255, 127, 0};
  // The summary's weight bits are 0, yet the result keeps weight 4, because mixed attributes come
  // from the old format: 0x0084 with underline 0x0010 gives 0x0094.
  int32_t index = dlgApplyCharChange(doc.get(), &summary, 0);
  ASSERT_EQ(index, 1);
  const CHARFMTSTR& f = doc->charFormats.entries[1];
  EXPECT_EQ(f.color, 6);
  EXPECT_EQ(f.attributes, 0x0094);  // underline added, weight and italic kept
  EXPECT_EQ(f.size, 240);
  EXPECT_EQ(f.font, 1);
  // Applying the same change again finds the result.
  EXPECT_EQ(dlgApplyCharChange(doc.get(), &summary, 0), 1);
  // Index 5 lies beyond the two formats in the table, so the change is refused with -1.
  EXPECT_EQ(dlgApplyCharChange(doc.get(), &summary, 5), -1);
}

}  // namespace

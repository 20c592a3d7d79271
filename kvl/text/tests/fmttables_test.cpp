// Format tables: find-or-add with its free slots and the border wildcard,
// paragraph styles, summaries and changes, style keys.
#include <gtest/gtest.h>

#include "text/charstyles.h"
#include "gxwin/gxwin.h"
#include "store/tests/fmttest.h"
#include "text/textstore.h"

using namespace fmttest;

namespace {

// The default widths 17, 33 and 50 are the ones a new border entry gets in place of zero widths,
// so a line built from kind and colour alone is stored unchanged. A test of that filling passes
// zeros explicitly.
BORDERLINESTR Line(uint8_t kind, uint8_t colour, uint16_t a = 17, uint16_t b = 33, uint16_t c = 50) {
  return BORDERLINESTR{kind, colour, {a, b, c}};
}

// Two results differ only in values[5], so the spacing alone decides whether two formats are
// equal. Everything else is zero, including the flags and the default character format.
PARAFMTSTR Para(int16_t spacing) {
  PARAFMTSTR p{};
  p.values[5] = spacing;
  return p;
}

// The last argument of docInternParaFormat is an index to try first, with -1 for no hint. The four
// distinct spacings fill entries 0 to 3 in order, and the index checks further down count on that.
TEST(ParaFormats, EqualEntriesAreFoundAndFreeSlotsReusedLowestFirst) {
  Doc doc;
  EXPECT_EQ(docInternParaFormat(doc.get(), Ptr(Para(100)), -1), 0);
  EXPECT_EQ(docInternParaFormat(doc.get(), Ptr(Para(120)), -1), 1);
  EXPECT_EQ(docInternParaFormat(doc.get(), Ptr(Para(140)), -1), 2);
  EXPECT_EQ(docInternParaFormat(doc.get(), Ptr(Para(150)), -1), 3);
  // Equal: the same index, nothing added; the hint is tried first.
  EXPECT_EQ(docInternParaFormat(doc.get(), Ptr(Para(120)), 1), 1);
  // A wrong hint costs nothing: entry 3 holds 150, so the whole table is searched and 120 is found
  // at 1.
  EXPECT_EQ(docInternParaFormat(doc.get(), Ptr(Para(120)), 3), 1);
  PARAFMTSTR marked = Para(140);
  marked.flags = 0x8000;  // a mark on the record is ignored
  EXPECT_EQ(docInternParaFormat(doc.get(), &marked, -1), 2);
  EXPECT_EQ(doc->paraFormats.count, 4);
  // Free slots 3 and 1: the lowest is taken, and a free entry never
  // matches even when its fields are equal.
  doc->paraFormats.entries[3].flags |= 0x8000;
  doc->paraFormats.entries[1].flags |= 0x8000;
  // Entry 3 still holds exactly 150, yet its mark keeps it from matching, so this is an addition.
  // It goes to slot 1, the lower of the two free ones, and writing it there takes the mark away.
  EXPECT_EQ(docInternParaFormat(doc.get(), Ptr(Para(150)), -1), 1);
  EXPECT_EQ(doc->paraFormats.entries[1].flags, 0);
  EXPECT_EQ(doc->paraFormats.entries[1].values[5], 150);
  EXPECT_EQ(docInternParaFormat(doc.get(), Ptr(Para(160)), -1), 3);
  // Slots 1 and 3 are both in use again by now, so the table grows and the new entry is 4.
  EXPECT_EQ(docInternParaFormat(doc.get(), Ptr(Para(170)), -1), 4);
}

// The test framework makes a new fixture for each test, so every test starts with a document
// holding base_ as its only border, at entry 0. The cases change copies of base_ and compare
// against that entry.
class Borders : public ::testing::Test {
 protected:
  void SetUp() override {
    base_.outline = Line(1, 3);
    // The first side is a double line (kind 2) with widths unlike the defaults, because all three
    // widths of a double line are compared, while the third width of the single outline is not.
    base_.sides[0] = Line(2, 4, 10, 20, 30);
    for (int i = 1; i < 4; ++i) base_.sides[i] = Line(0, 0);
    for (auto& d : base_.distances) d = 40;
    base_.shade = SHADESTR{0, 1, 60, 0, 5, 0};
    base_.shadeChoice = 1;
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without its
    // entry 0.
    ASSERT_EQ(docInternBorder(doc_.get(), &base_), 0);
  }
  Doc doc_;
  BORDERSTR base_{};
};

// A field of the record looked up can carry a mark that matches anything: 255 for colours, shade
// kinds and shade values, 0x8000 for widths and distances, 3 for a line kind, 0 for the shade
// choice. In the flags, bit 2 makes the switch in bit 1 mixed, so 3 matches a stored 0 where a
// plain 1 does not.
TEST_F(Borders, WildcardFieldsMatchAnExistingBorder) {
  struct Case {
    const char* what;
    void (*change)(BORDERSTR&);
    bool matches;
  };
  const Case cases[] = {
      {"identical", [](BORDERSTR&) {}, true},
      {"mixed outline colour", [](BORDERSTR& b) { b.outline.color = 255; }, true},
      {"mixed first width", [](BORDERSTR& b) { b.outline.width[0] = 0x8000; }, true},
      {"mixed line kind", [](BORDERSTR& b) { b.sides[0].kind = 3; }, true},
      {"other width of a single line", [](BORDERSTR& b) { b.outline.width[2] = 99; }, true},
      {"other outline colour", [](BORDERSTR& b) { b.outline.color = 6; }, false},
      {"other third width of a double line", [](BORDERSTR& b) { b.sides[0].width[2] = 31; }, false},
      {"other line kind", [](BORDERSTR& b) { b.sides[1].kind = 1; }, false},
      {"mixed distance", [](BORDERSTR& b) { b.distances[2] = 0x8000; }, true},
      {"other distance", [](BORDERSTR& b) { b.distances[2] = 41; }, false},
      {"mixed shade kind", [](BORDERSTR& b) { b.shade.kind = 255; }, true},
      {"mixed shade value", [](BORDERSTR& b) { b.shade.value1 = 255; }, true},
      {"other solid strength", [](BORDERSTR& b) { b.shade.value1 = 61; }, false},
      {"other second value of a solid", [](BORDERSTR& b) { b.shade.value2 = 9; }, true},
      {"other shade colour", [](BORDERSTR& b) { b.shade.color1 = 6; }, false},
      {"mixed shade choice", [](BORDERSTR& b) { b.shadeChoice = 0; }, true},
      {"other shade choice", [](BORDERSTR& b) { b.shadeChoice = 2; }, false},
      {"other switch", [](BORDERSTR& b) { b.flags = 1; }, false},
      {"mixed switch", [](BORDERSTR& b) { b.flags = 3; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case changes a fresh copy, so one row's change never carries over into the next.
    BORDERSTR b = base_;
    c.change(b);
    int32_t count = doc_->paraBorders.count;
    int32_t index = docInternBorder(doc_.get(), &b);
    if (c.matches) {
      EXPECT_EQ(index, 0);
      EXPECT_EQ(doc_->paraBorders.count, count);
    } else {
      // A miss is appended, so its index is the count from before the call. Lowering the count
      // again drops that entry, which could otherwise answer a later row in place of entry 0.
      EXPECT_EQ(index, count);
      doc_->paraBorders.count = count;  // keep one entry for the next case
    }
  }
}

TEST_F(Borders, NewEntriesGetDefaultWidthsAndFreeSlotsAreReused) {
  BORDERSTR b{};
  b.outline = Line(0, 0, 0, 0, 0);
  // On a single line only the zero widths are filled in: 25, 0, 0 keeps its 25 and gets 50 as its
  // third width. The double line below it has no zero width and comes through as 25, 5, 45.
  b.sides[0] = Line(1, 2, 25, 0, 0);
  b.sides[1] = Line(2, 2, 25, 5, 45);
  ASSERT_EQ(docInternBorder(doc_.get(), &b), 1);
  const BORDERSTR& e = doc_->paraBorders.entries[1];
  EXPECT_EQ(e.outline.width[0], 17);
  EXPECT_EQ(e.outline.width[1], 33);
  EXPECT_EQ(e.sides[0].width[0], 25);
  EXPECT_EQ(e.sides[0].width[2], 50);
  EXPECT_EQ(e.sides[1].width[1], 5);  // a double line keeps its widths
  EXPECT_EQ(e.sides[1].width[2], 45);

  BORDERSTR c{};
  c.outline = Line(1, 9);
  ASSERT_EQ(docInternBorder(doc_.get(), &c), 2);
  doc_->paraBorders.entries[1].flags |= 0x80;
  doc_->paraBorders.entries[2].flags |= 0x80;
  BORDERSTR d{};
  d.outline = Line(1, 7);
  // Entries 1 and 2 are both free and differ from d, so d overwrites the lower one. The count
  // stays at 3, for base_ and the two slots.
  EXPECT_EQ(docInternBorder(doc_.get(), &d), 1);
  EXPECT_EQ(doc_->paraBorders.entries[1].flags & 0x80, 0);
  EXPECT_EQ(doc_->paraBorders.count, 3);
}

// Cell borders follow the same rules as paragraph borders, but the free mark is a word of its own,
// freeWord, instead of a bit in the flags.
TEST(CellBorders, WildcardSidesAndShadeFreeWordSlots) {
  Doc doc;
  CELLBORDERSTR a{};
  docResetCellBorder(&a);
  a.sides[0] = Line(1, 3);
  a.shade = SHADESTR{0, 1, 100, 0, 4, 0};
  ASSERT_EQ(docInternCellBorder(doc.get(), &a), 0);
  CELLBORDERSTR pattern = a;
  pattern.sides[0].color = 255;
  pattern.shade.color1 = 255;
  pattern.freeWord = 1;  // ignored on the record
  EXPECT_EQ(docInternCellBorder(doc.get(), &pattern), 0);
  CELLBORDERSTR other = a;
  // Colour 2 against the stored 3 is a real difference, not a wildcard, so this makes entry 1. The
  // all-zero side shows that default widths are filled in here too.
  other.sides[0].color = 2;
  other.sides[1] = Line(0, 0, 0, 0, 0);
  ASSERT_EQ(docInternCellBorder(doc.get(), &other), 1);
  EXPECT_EQ(doc->cellBorders.entries[1].sides[1].width[0], 17);
  EXPECT_EQ(doc->cellBorders.entries[1].freeWord, 0);
  doc->cellBorders.entries[1].freeWord = 1;
  CELLBORDERSTR third = a;
  third.sides[2] = Line(1, 1);
  EXPECT_EQ(docInternCellBorder(doc.get(), &third), 1);
  EXPECT_EQ(doc->cellBorders.entries[1].freeWord, 0);
}

// The kind decides which words are compared. For kind 1 none are, and its entry must stay at index
// 0. Kind 4 compares value10 but not value2, and kind 2 compares value2 but not charFormat.
TEST(Bullets, KindOneIsAlwaysEntryZeroAndKindsCompareTheirOwnWords) {
  Doc doc;
  BULLETSTR none{1, 0, 0, 0, 0, 0, 0};
  ASSERT_EQ(docInternBullet(doc.get(), &none), 0);  // the empty table gets its entry 0
  ASSERT_EQ(doc->bullets.count, 1);
  BULLETSTR noneOther{1, 5, 6, 7, 8, 9, 10};
  EXPECT_EQ(docInternBullet(doc.get(), &noneOther), 0);

  BULLETSTR bullet{4, 0, 10, 20, 3, 0x2022, 5};
  ASSERT_EQ(docInternBullet(doc.get(), &bullet), 1);
  BULLETSTR sameBullet = bullet;
  sameBullet.value2 = 77;  // not a word of kind 4
  EXPECT_EQ(docInternBullet(doc.get(), &sameBullet), 1);
  BULLETSTR otherChar = bullet;
  otherChar.value10 = 0x25CF;
  EXPECT_EQ(docInternBullet(doc.get(), &otherChar), 2);

  BULLETSTR number{2, 1, 10, 20, 3, 0, 0};
  ASSERT_EQ(docInternBullet(doc.get(), &number), 3);
  BULLETSTR sameNumber = number;
  sameNumber.charFormat = 9;  // not a word of kind 2
  EXPECT_EQ(docInternBullet(doc.get(), &sameNumber), 3);
  BULLETSTR otherStart = number;
  otherStart.value2 = 5;
  EXPECT_EQ(docInternBullet(doc.get(), &otherStart), 4);

  // The free mark is the top bit of the kind itself, so storing the new kind 3 over 0x84 also
  // takes the slot back into use.
  doc->bullets.entries[2].kind |= 0x80;
  BULLETSTR fresh{3, 1, 0, 0, 0, 0, 0};
  EXPECT_EQ(docInternBullet(doc.get(), &fresh), 2);
  EXPECT_EQ(doc->bullets.entries[2].kind, 3);
}

// Two equal page formats get separate entries, so the second call returns 1 where the other tables
// would return 0 again.
TEST(PageFormats, NoSearchForAnEqualEntryButFreeSlotsAreReused) {
  Doc doc;
  PAGEFMTSTR p{};
  p.measures[2] = 12000;
  EXPECT_EQ(docAddPageFormat(doc.get(), &p), 0);
  EXPECT_EQ(docAddPageFormat(doc.get(), &p), 1);
  doc->pageFormats.entries[0].flags |= 0x8000;
  // The free bit on the incoming record is dropped and the remaining bits are kept: 0x8001 is
  // stored as 1.
  p.flags = 0x8001;
  EXPECT_EQ(docAddPageFormat(doc.get(), &p), 0);
  EXPECT_EQ(doc->pageFormats.entries[0].flags, 1u);
}

// Copies at most 23 units of the name into a zeroed record. The difference masks stay 0 here,
// since docStoreParaStyle works them out from the style and its base.
PARASTYLESTR Style(const std::u16string& name, uint16_t base, uint16_t format, uint16_t flags = 0) {
  PARASTYLESTR s{};
  for (size_t i = 0; i < name.size() && i < 23; ++i) s.name[i] = name[i];
  s.baseStyle = base;
  s.paraFormat = format;
  s.flags = flags;
  return s;
}

TEST(ParaStyles, StoreFindRedefineAndMasks) {
  Doc doc;
  Add(doc, doc->charFormats) = CHARFMTSTR{0, 0, 240, 0, 4, 0, 0, 0, 50, 50, 0, 0, 0};
  Add(doc, doc->charFormats) = CHARFMTSTR{0, 1, 240, 0, 0x84, 0, 0, 2, 50, 50, 0, 0, 0};
  PARAFMTSTR normal = Para(100);
  PARAFMTSTR heading = Para(100);
  heading.values[0] = 200;
  heading.flags = 0x0042;  // alignment 2, keep-with-next group 0x40
  heading.value = 1;
  // This link gives the heading its character differences: its mask comes from comparing character
  // format 1 with format 0, the default of the base style's paragraph format.
  heading.charFormat = 1;
  ASSERT_EQ(docInternParaFormat(doc.get(), &normal, -1), 0);
  ASSERT_EQ(docInternParaFormat(doc.get(), &heading, -1), 1);

  ASSERT_EQ(docStoreParaStyle(doc.get(), Ptr(Style(u"Normal", 0, 0))), 0);
  EXPECT_EQ(doc->paraStyles.entries[0].paraMask, 0u);  // its own base
  // The base is style 0, which must be stored first, as the masks say where this style's formats
  // depart from those of its base.
  ASSERT_EQ(docStoreParaStyle(doc.get(), Ptr(Style(u"Heading", 0, 1))), 1);
  const PARASTYLESTR& h = doc->paraStyles.entries[1];
  EXPECT_EQ(h.paraMask, 0x1u | 0x80 | 0x2000 | 0x20000 | 0x80000);
  // Character format 1 differs from format 0 in three fields: font 1 against 0, colour 2 against
  // 0, and attributes 0x84 against 4, where the extra 0x80 is italic.
  EXPECT_EQ(h.charMask, CDIFF_FONT | CDIFF_COLOR | CDIFF_ITALIC);
  EXPECT_EQ(docFindParaStyle(doc.get(), u"Heading"), 1);
  // Names are compared with case, so a style that differs only in capitals is a different style.
  EXPECT_EQ(docFindParaStyle(doc.get(), u"heading"), -1);
  EXPECT_EQ(docParaStyleCount(doc.get()), 2);

  // Redefined with the normal format: same index, masks recomputed, the
  // new-definition mark cleared.
  ASSERT_EQ(docStoreParaStyle(doc.get(), Ptr(Style(u"Heading", 0, 0, STYLE_NEWDEF))), 1);
  EXPECT_EQ(doc->paraStyles.entries[1].paraMask, 0u);
  EXPECT_EQ(doc->paraStyles.entries[1].flags, 0);
  EXPECT_EQ(doc->paraStyles.count, 2);

  doc->paraStyles.entries[1].flags = STYLE_DELETED;
  EXPECT_EQ(docFindParaStyle(doc.get(), u"Heading"), -1);

  PARASTYLESTR a = Style(u"X", 0, 0), b = Style(u"X", 0, 2);
  // The styles name formats 0 and 2, different indexes with the same content. They count as equal
  // because the formats are compared by value, whereas a different next style does tell them
  // apart.
  Add(doc, doc->paraFormats) = normal;  // entry 2 equal to entry 0
  EXPECT_EQ(docEqualParaStyle(doc.get(), &a, &b), 1);
  b.nextStyle = 1;
  EXPECT_EQ(docEqualParaStyle(doc.get(), &a, &b), 0);
}

TEST(CharStyleList, HiddenAndDeletedStylesAreLeftOut) {
  Doc doc;
  Add(doc, doc->charStyles).flags = 0;
  Add(doc, doc->charStyles).flags = STYLE_HIDDEN;
  Add(doc, doc->charStyles).flags = STYLE_DELETED;
  Add(doc, doc->charStyles).flags = 0x0001;
  int32_t count = 0;
  CHARSTYLESTR** list = docListCharStyles(doc.get(), nullptr, &count);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(count, 2);
  // The list points into the style table itself instead of holding copies, and it keeps table
  // order. Flag 0x0001 alone does not leave a style out.
  EXPECT_EQ(list[0], &doc->charStyles.entries[0]);
  EXPECT_EQ(list[1], &doc->charStyles.entries[3]);
}

TEST(Summaries, BorderFoldAndChange) {
  Doc doc;
  BORDERSTR a{};
  a.outline = Line(1, 3);
  for (auto& d : a.distances) d = 40;
  // Kind 241 uses both shade values, so 70 against 10 folds to the mark 255. For the solid kind 1
  // the second value is not even compared.
  a.shade = SHADESTR{0, 241, 30, 70, 4, 5};
  a.shadeChoice = 1;
  BORDERSTR b = a;
  b.outline.color = 6;
  b.distances[1] = 80;
  b.shade.value2 = 10;
  b.shadeChoice = 2;
  b.flags = 1;
  BORDERSTR summary = a;
  docMergeBorder(&b, &summary);
  EXPECT_EQ(summary.outline.color, 255);
  EXPECT_EQ(summary.outline.kind, 1);
  EXPECT_EQ(summary.distances[1], 0x8000);
  EXPECT_EQ(summary.distances[0], 40);
  EXPECT_EQ(summary.shade.value2, 255);
  EXPECT_EQ(summary.shadeChoice, 0);  // mixed
  EXPECT_EQ(summary.flags & 2, 2);
  // Both fold into the summary, so the summary matches both.
  EXPECT_EQ(docEqualBorderMixed(&summary, &a), 1);
  EXPECT_EQ(docEqualBorderMixed(&summary, &b), 1);

  // Applying a summary that only sets the outline colour and a distance.
  ASSERT_EQ(docInternBorder(doc.get(), &a), 0);
  BORDERSTR change{};
  // Starts with every field marked as mixed, which in a change means "leave as it is". Only fields
  // set after this call alter the border, so calling it later would wipe them out.
  docSetBorderMixed(&change);
  change.outline.color = 7;
  change.distances[3] = 12;
  // The change is laid over a copy of entry 0 and the result is interned, giving entry 1. Colour 7
  // and distance 12 come from the change, the rest from entry 0.
  int32_t index = docApplyBorderChange(doc.get(), 0, &change);
  ASSERT_EQ(index, 1);
  const BORDERSTR& r = doc->paraBorders.entries[1];
  EXPECT_EQ(r.outline.color, 7);
  EXPECT_EQ(r.outline.kind, 1);
  EXPECT_EQ(r.distances[3], 12);
  EXPECT_EQ(r.distances[0], 40);
  EXPECT_EQ(r.shade.kind, 241);
  EXPECT_EQ(r.shade.color1, 4);
  EXPECT_EQ(r.shadeChoice, 1);
  EXPECT_EQ(r.flags, 0);
}

TEST(Summaries, BulletFoldAndChange) {
  BULLETSTR a{4, 0, 10, 20, 3, 0x2022, 5};
  BULLETSTR b{4, 0, 10, 25, 3, 0x25CF, 5};
  BULLETSTR s = a;
  docMergeBullet(&b, &s);
  EXPECT_EQ(s.kind, 4);
  EXPECT_EQ(s.value6, 0x8000);
  EXPECT_EQ(s.value10, 0x8000);
  EXPECT_EQ(s.value4, 10);
  // With different kinds the words no longer mean the same, so the summary's kind becomes 0, the
  // mark for mixed.
  BULLETSTR c{2, 1, 10, 20, 3, 0, 0};
  docMergeBullet(&c, &s);
  EXPECT_EQ(s.kind, 0);

  Doc doc;
  // Added by hand so that index 0 holds the kind 1 entry, which the switch to kind 1 at the end of
  // the test must return.
  Add(doc, doc->bullets) = BULLETSTR{1, 0, 0, 0, 0, 0, 0};
  Add(doc, doc->bullets) = a;
  BULLETSTR change{};
  docSetBulletMixed(&change);
  change.value10 = 0x2013;
  int32_t index = docChangeBullet(doc.get(), 1, &change);
  ASSERT_EQ(index, 2);
  EXPECT_EQ(doc->bullets.entries[2].value10, 0x2013);
  EXPECT_EQ(doc->bullets.entries[2].value6, 20);
  BULLETSTR toNone{};
  docSetBulletMixed(&toNone);
  toNone.kind = 1;
  EXPECT_EQ(docChangeBullet(doc.get(), 1, &toNone), 0);
}

// A character change made to a paragraph lands in its format's default
// character format; the paragraph gets the interned format, the other
// paragraph formats stay as they were.
TEST(Summaries, CharChangeToAParagraph) {
  Doc doc;
  CHARFMTSTR plain{};
  plain.size = 200;
  plain.attributes = 4;
  Add(doc, doc->charFormats) = plain;
  PARAFMTSTR shared = Para(100);
  ASSERT_EQ(docInternParaFormat(doc.get(), &shared, -1), 0);
  PARAFMTSTR own = Para(120);
  ASSERT_EQ(docInternParaFormat(doc.get(), &own, -1), 1);
  PARAGRAPHSTR para{};
  para.paraFormat = 1;

  // Everything mixed but the size.
  CHARFMTSTR change{};
  // Each field has a mark that fits its type: 0x8000 for the words, 255 for the bytes, 127 for the
  // offset, and bits in mixed for the attributes. A field left at zero would count as a real value
  // and be applied.
  change.style = change.font = change.value = static_cast<int16_t>(0x8000);
  change.smallCaps = change.color = change.spacing = change.pitch = change.superSize = 255;
  change.offset = 127;
  change.mixed = 0xFF;
  change.size = 240;
  // The change runs through two tables. Character format 0 with size 240 becomes character format
  // 1, then a copy of paragraph format 1 pointing to it becomes paragraph format 2, and the
  // paragraph is moved there. Format 1 is not edited, since other paragraphs may use it.
  ASSERT_EQ(docApplyCharChangeToPara(doc.get(), &para, &change), 1);
  ASSERT_EQ(doc->charFormats.count, 2);
  EXPECT_EQ(doc->charFormats.entries[1].size, 240);
  EXPECT_EQ(doc->charFormats.entries[1].attributes, 4);
  ASSERT_EQ(para.paraFormat, 2);
  const PARAFMTSTR& made = doc->paraFormats.entries[2];
  EXPECT_EQ(made.charFormat, 1);
  EXPECT_EQ(made.values[5], 120);
  EXPECT_EQ(doc->paraFormats.entries[1].charFormat, 0);
  // The same change again finds both formats.
  ASSERT_EQ(docApplyCharChangeToPara(doc.get(), &para, &change), 1);
  EXPECT_EQ(para.paraFormat, 2);
  EXPECT_EQ(doc->paraFormats.count, 3);

  // A paragraph format or a character format that is not in its table.
  para.paraFormat = 9;
  EXPECT_EQ(docApplyCharChangeToPara(doc.get(), &para, &change), 0);
  EXPECT_EQ(para.paraFormat, 9);
  // The paragraph format is valid this time, but it points to character format 7 in a table of
  // two. The call returns 0 and leaves the paragraph alone, just as for a bad paragraph format.
  doc->paraFormats.entries[0].charFormat = 7;
  para.paraFormat = 0;
  EXPECT_EQ(docApplyCharChangeToPara(doc.get(), &para, &change), 0);
  EXPECT_EQ(para.paraFormat, 0);
}

TEST(Summaries, ResolveMixedParagraphFormat) {
  PARAFMTSTR s = Para(static_cast<int16_t>(0x8000));
  s.values[0] = 50;
  s.style = 0x8000;
  s.flags = 0x0001;
  s.mixed = 0x01 | 0x20;  // alignment and keep-with-next mixed
  PARAFMTSTR c = Para(120);
  c.style = 3;
  c.flags = 0x0082;
  // Only marked fields are taken from c, so values[0] stays 50 although c has 0. A mixed flag
  // group is cleared before c's bits go in: alignment 1 is replaced by 2, giving 0x82, where
  // merely adding the bits would give 0x83.
  docResolveMixedParaFormat(&s, &c);
  EXPECT_EQ(s.values[5], 120);
  EXPECT_EQ(s.values[0], 50);
  EXPECT_EQ(s.style, 3);
  EXPECT_EQ(s.flags, 0x0082);
  EXPECT_EQ(s.mixed, 0);
}

// The low byte is the key and the high byte holds the modifiers 0x200 and 0x100. Letters become 1
// to 26 and F1 to F10 become 27 to 36, so 0x79 gives 27 + 9 = 36. Encoding does not always give
// the word back: 0x0041 returns as 0x0241.
TEST(StyleKeys, DecodeAndEncode) {
  struct Case {
    uint16_t word;
    int64_t key, m200, m100;
    bool disabled;
    uint16_t back;
  };
  const Case cases[] = {
      {0x0241, 1, 1, 0, true, 0x0241},       // Ctrl-like modifier + A
      {0x035A, 26, 1, 1, true, 0x035A},      // both modifiers + Z
      {0x0070, 27, 0, 0, false, 0x0070},     // F1
      {0x0379, 36, 1, 1, false, 0x0379},     // both modifiers + F10
      {0x0041, 1, 1, 0, true, 0x0241},       // a letter always gets the modifier
      {0x0030, 0, 0, 0, false, 0},           // no key
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    GXGENDIALOGSTR key{}, m200{}, m100{};
    // The flag starts out opposite to what is expected, so the check passes only if decoding
    // really sets or clears it.
    m200.flags = c.disabled ? 0 : 0x100000;
    docDecodeStyleKey(c.word, &key, &m200, &m100);
    EXPECT_EQ(key.value, c.key);
    EXPECT_EQ(m200.value, c.m200);
    EXPECT_EQ(m100.value, c.m100);
    EXPECT_EQ((m200.flags & 0x100000) != 0, c.disabled);
    EXPECT_EQ(docEncodeStyleKey(&key, &m200, &m100), c.back);
  }
  GXGENDIALOGSTR key{}, m200{}, m100{};
  key.value = 5;
  m100.value = 1;
  EXPECT_EQ(docEncodeStyleKey(&key, &m200, &m100), 0);  // a letter without its modifier
}

TEST(FreeMarks, MarkAndClearFollowTheTables) {
  Doc doc;
  AddFixedColours(doc);
  // The fixed colours take entries 0 to 15, so this one is entry 16, the first that is not fixed.
  // Entry 3 gets the same flags to show where the two are treated differently.
  GXCOLORTAB& c16 = Add(doc, doc->colours);
  c16.flags = 2;
  doc->colours.entries[3].flags = 2;
  // Two entries per table, because entry 0 is the default and stays in use where it is checked
  // below, while entry 1 gets the mark. Fonts are the exception, with entry 0 marked as well.
  for (int i = 0; i < 2; ++i) {
    Add(doc, doc->fonts);
    Add(doc, doc->charFormats);
    Add(doc, doc->paraFormats);
    Add(doc, doc->bullets).kind = 1;
    Add(doc, doc->paraBorders);
    Add(doc, doc->tabLists).count = 2;
    Add(doc, doc->cellBorders);
    Add(doc, doc->sectionFormats);
  }
  docMarkTablesFree(doc.get());
  EXPECT_EQ(doc->fonts.entries[0].flags, 0x80);  // every font
  EXPECT_EQ(doc->charFormats.entries[0].freeMark, 0);
  EXPECT_EQ(doc->charFormats.entries[1].freeMark, 255);
  EXPECT_EQ(doc->paraFormats.entries[0].flags, 0);
  EXPECT_EQ(doc->paraFormats.entries[1].flags, 0x8000);
  EXPECT_EQ(doc->bullets.entries[1].kind, 0x81);
  EXPECT_EQ(doc->paraBorders.entries[1].flags, 0x80);
  // The mark shares the word with the count, so a marked list of 2 reads 0x8002 and its count is
  // usable only once the mark is gone. The cast compares the bare 16 bits.
  EXPECT_EQ(static_cast<uint16_t>(doc->tabLists.entries[1].count), 0x8002);
  EXPECT_EQ(doc->tabLists.entries[0].count, 2);
  EXPECT_EQ(doc->cellBorders.entries[1].freeWord, 1);
  EXPECT_EQ(doc->sectionFormats.entries[0].flags, 0);
  EXPECT_EQ(doc->sectionFormats.entries[1].flags, 0x8000);
  EXPECT_EQ(doc->colours.entries[3].flags, 0x21);
  EXPECT_EQ(doc->colours.entries[16].flags, 0x21);

  // Using a colour undoes its marking, from 0x21 back to the 2 it had before.
  docUseColor(doc.get(), 16);
  docUseColor(doc.get(), 200);  // outside the table: ignored
  EXPECT_EQ(doc->colours.entries[16].flags, 0x2);

  docClearUsedMarks(doc.get());
  EXPECT_EQ(doc->fonts.entries[1].flags, 0);
  EXPECT_EQ(doc->charFormats.entries[1].freeMark, 0);
  EXPECT_EQ(doc->tabLists.entries[1].count, 2);
  EXPECT_EQ(doc->bullets.entries[1].kind, 1);
  EXPECT_EQ(doc->colours.entries[3].flags, 0x21);  // the fixed colours keep theirs
  EXPECT_EQ(doc->colours.entries[16].flags, 0x2);
}

}  // namespace

// Default records of a new document and a new text store.
#include <gtest/gtest.h>

#include <vector>

#include "gxwin/colortab.h"
#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"
#include "text/fmttables.h"
#include "store/pararecords.h"
#include "store/tests/fmttest.h"
#include "text/charfmt.h"
#include "text/textstore.h"

namespace {

TEST(Defaults, BorderSpec) {
  BORDERSTR b;
  std::memset(&b, 0x5A, sizeof b);
  txtDefaultBorderSpec(&b);
  for (const BORDERLINESTR* l : {&b.outline, &b.sides[0], &b.sides[3]}) {
    EXPECT_EQ(l->kind, 0);
    EXPECT_EQ(l->color, 0);
    EXPECT_EQ(l->width[0], 17);
    EXPECT_EQ(l->width[1], 33);
    EXPECT_EQ(l->width[2], 50);
  }
  for (uint16_t d : b.distances) EXPECT_EQ(d, 50);
  EXPECT_EQ(b.shadeChoice, 2);
  EXPECT_EQ(b.flags, 0);
  EXPECT_EQ(b.sideWord, 0);
  EXPECT_EQ(b.shade.kind, 0);
  EXPECT_EQ(b.shade.value1, 100);
  EXPECT_EQ(b.shade.color2, 7);
}

TEST(Defaults, ColourTableFromStringList) {
  static const char16_t* const kList[] = {u"Black:0", u"Red:0000ff", u"Odd name:80FF00", u"no value"};
  static const GXRESENTRY kEntries[] = {{GXRES_LIST, 2030, 4, kList}};
  static const GXRESTABLE kTable = {"textdefaults", 1, kEntries};
  HINSTANCE module = gxRegisterResources(&kTable);
  fmttest::Doc doc;
  ASSERT_EQ(txtLoadColorTableFrom(doc.get(), module), 1);
  ASSERT_EQ(doc->colours.count, 4);
  const GXCOLORTAB* t = doc->colours.entries;
  const uint32_t want[] = {0, 0xFF, 0x80FF00, 0};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(t[i].rgb, want[i]);
    EXPECT_EQ(t[i].flags, 8);
    char16_t name[30];
    gxGetColorName(name, 30, want[i]);
    EXPECT_EQ(std::u16string(t[i].name), std::u16string(name));
  }
  // A module without the list leaves the table alone.
  static const GXRESTABLE kEmpty = {"textdefaults-empty", 0, nullptr};
  EXPECT_EQ(txtLoadColorTableFrom(doc.get(), gxRegisterResources(&kEmpty)), 0);
  EXPECT_EQ(doc->colours.count, 4);
}

TEST(Defaults, NewStoreHoldsTwoParagraphsAndOneEntry) {
  fmttest::Doc doc;
  TEXTSTORESTR store;
  const RECT r{100, 200, 1300, 900};
  ASSERT_EQ(txtInitStore(doc.get(), &store, TS_KIND_FRAME, &r, 1, nullptr, TS_TRAILING_BLANKS | 5), 1);
  EXPECT_EQ(store.flags, TS_TRAILING_BLANKS | TS_KIND_FRAME);
  ASSERT_NE(store.first, nullptr);
  ASSERT_NE(store.first->next, nullptr);
  EXPECT_EQ(store.first->next->next, nullptr);
  EXPECT_EQ(store.first->length, 0);
  ASSERT_EQ(store.entryCount, 1);
  EXPECT_EQ(store.layout[0].width, 1200);
  EXPECT_EQ(store.layout[0].bottom, 900);
  EXPECT_EQ(store.layout[0].paragraph, nullptr);
  docFreeParagraphChain(doc.get(), store.first);
}

// The entry count is 16-bit: a count beyond it is refused with nothing
// allocated, never cut short or allowed to wrap the table's byte size.
TEST(Defaults, NewStoreEntryCounts) {
  const struct {
    int32_t count;
    int32_t result;
    uint16_t entries;
  } cases[] = {
      {-5, 1, 1}, {0, 1, 1}, {3, 1, 3}, {0xFFFF, 1, 0xFFFF}, {0x10000, 0, 0}, {0x4000000, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    fmttest::Doc doc;
    TEXTSTORESTR store;
    const RECT r{0, 0, 1200, 1200};
    ASSERT_EQ(txtInitStore(doc.get(), &store, TS_KIND_FRAME, &r, c.count, nullptr, 0), c.result);
    EXPECT_EQ(store.entryCount, c.entries);
    if (!c.result) {
      EXPECT_EQ(store.first, nullptr);
      EXPECT_EQ(store.layout, nullptr);
      continue;
    }
    EXPECT_EQ(store.layout[c.entries - 1].number, static_cast<int16_t>(c.entries - 1));
    docFreeParagraphChain(doc.get(), store.first);
  }
}

}  // namespace

namespace {

std::u16string Chain(const PARAGRAPHSTR* p) {
  std::u16string s;
  const PARAGRAPHSTR* prev = nullptr;
  for (; p; prev = p, p = p->next) {
    EXPECT_EQ(p->previous, prev);
    s += p->length ? p->text[0] : u'.';
  }
  return s;
}

TEST(StoreChain, UnlinkAndInsert) {
  fmttest::Doc doc;
  TEXTSTORESTR store{};
  PARAGRAPHSTR* p[4];
  for (int i = 0; i < 4; ++i) {
    p[i] = docNewParagraph(doc.get(), i < 3 ? 1 : 0, 0);
    if (i < 3) p[i]->text[0] = static_cast<GXCHAR>(u'a' + i);
    if (i) p[i - 1]->next = p[i], p[i]->previous = p[i - 1];
  }
  store.first = p[0];
  ASSERT_EQ(Chain(store.first), u"abc.");
  EXPECT_EQ(txtUnlinkParagraphs(&store, p[2], p[1]), 0);  // stop before first
  EXPECT_EQ(txtUnlinkParagraphs(&store, p[0], nullptr), 0);  // would empty the store
  ASSERT_EQ(txtUnlinkParagraphs(&store, p[1], p[3]), 1);
  EXPECT_EQ(Chain(store.first), u"a.");
  EXPECT_EQ(Chain(p[1]), u"bc");
  EXPECT_EQ(txtUnlinkParagraphs(&store, p[1], nullptr), 0);  // no longer in the store
  EXPECT_EQ(txtInsertParagraphs(&store, nullptr, p[1]), p[1]);
  EXPECT_EQ(Chain(store.first), u"bca.");
  ASSERT_EQ(txtUnlinkParagraphs(&store, p[1], p[0]), 1);
  EXPECT_EQ(txtInsertParagraphs(&store, p[3], p[1]), p[1]);
  EXPECT_EQ(Chain(store.first), u"a.bc");
  docFreeParagraphChain(doc.get(), store.first);
}

// The search that begins at a paragraph known to be in the chain finds
// paragraphs near it and far from it (past the stretch searched around
// it, by the walk from the head), at either end, and never one of a
// chain of its own.
TEST(StoreChain, HoldsSearchesNearThenWhole) {
  fmttest::Doc doc;
  TEXTSTORESTR store{};
  std::vector<PARAGRAPHSTR*> p(2000);
  for (size_t i = 0; i < p.size(); ++i) {
    p[i] = docNewParagraph(doc.get(), 0, 0);
    if (i) p[i - 1]->next = p[i], p[i]->previous = p[i - 1];
  }
  store.first = p[0];
  PARAGRAPHSTR* loose = docNewParagraph(doc.get(), 0, 0);
  for (const PARAGRAPHSTR* near : {static_cast<const PARAGRAPHSTR*>(nullptr), static_cast<const PARAGRAPHSTR*>(p[0]),
                                   static_cast<const PARAGRAPHSTR*>(p[1000]), static_cast<const PARAGRAPHSTR*>(p[1999])}) {
    for (size_t i : {size_t{0}, size_t{1}, size_t{400}, size_t{999}, size_t{1000}, size_t{1001}, size_t{1600}, size_t{1999}})
      EXPECT_TRUE(txtChainHolds(&store, p[i], near)) << i;
    EXPECT_FALSE(txtChainHolds(&store, loose, near));
    EXPECT_FALSE(txtChainHolds(&store, nullptr, near));
  }
  // Taken out, a paragraph is no longer found from its old neighbours.
  ASSERT_EQ(txtUnlinkParagraphs(&store, p[1500], p[1501], p[1499]), 1);
  EXPECT_FALSE(txtChainHolds(&store, p[1500], p[1499]));
  EXPECT_TRUE(txtChainHolds(&store, p[1501], p[1499]));
  EXPECT_EQ(txtUnlinkParagraphs(&store, p[1500], p[1501], p[1499]), 0);
  docFreeParagraphChain(doc.get(), p[1500]);
  docFreeParagraphChain(doc.get(), loose);
  docFreeParagraphChain(doc.get(), store.first);
}

}  // namespace

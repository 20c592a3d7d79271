// Compatible layouts of a design row, the compatibility files they come
// from, and the colour-scheme choice of a design side.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "designs/designs.h"
#include "doc/bitset.h"
#include "doc/designfile.h"
#include "doc/document.h"
#include "doc/services.h"
#include "gxmemman/pool.h"
#include "gxwin/colortab.h"
#include "gxmemman/strings.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "store/designfiles.h"
#include "store/tests/designfixture.h"

namespace {

using Bits = std::array<uint32_t, MF_COMPAT_WORDS>;

// The array starts zeroed, so layouts that are not named stay clear. The set is returned by value:
// callers may pass Layouts({...}).data() inside a call, but a pointer kept past that statement
// would dangle.
Bits Layouts(std::initializer_list<int32_t> layouts) {
  Bits b{};
  for (int32_t i : layouts) appBitSet(b.data(), i, 1);
  return b;
}

// An adaptive design of n layouts whose lists come from its template's pool.
class Design {
 public:
  // design_ points at this object's own doc_ and into layouts_, so a copied Design would still
  // point into the one it was copied from. Keep it in one place, and never resize layouts_.
  explicit Design(int32_t layouts) : layouts_(static_cast<size_t>(layouts)) {
    doc_.pools[DOCPOOL_MAIN] = vpCreatePool(0, 0, 4096, 1024, 1);
    design_.templateDoc = &doc_;
    design_.layoutCount = layouts;
    design_.layouts = layouts_.data();
  }
  // A fit list made with pool() depends on this pool, so a test reads or frees it while the Design
  // is still in scope.
  ~Design() { vpFreePool(doc_.pools[DOCPOOL_MAIN]); }
  MFDESIGNSTR* get() { return &design_; }
  GXPOOL* pool() { return doc_.pools[DOCPOOL_MAIN]; }

  // The layouts whose set (background or stock) has bit n.
  std::vector<int32_t> Suiting(bool stock, int32_t n) const {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < design_.layoutCount; ++i) {
      const MFLAYOUTSTR& l = layouts_[static_cast<size_t>(i)];
      const uint32_t* set = stock ? l.stockSet : l.backgroundSet;
      const int32_t size = stock ? l.stockSetSize : l.backgroundSetSize;
      // A layout's set may be null, or too short to hold bit n. Both mean that the layout does not
      // have the entry, and the size test also keeps appBitTest inside the array.
      if (set && appBitSetSize(n) <= size && appBitTest(set, n)) out.push_back(i);
    }
    return out;
  }
  std::vector<std::u16string> Names() const {
    std::vector<std::u16string> out;
    // Names count from 1, because index 0 is the default entry, which has no name and is not part
    // of backgroundNameCount.
    for (int32_t n = 1; n <= design_.backgroundNameCount; ++n) out.emplace_back(mfBackgroundName(&design_, n));
    return out;
  }

 private:
  DOCUMENTSTR doc_{};
  MFDESIGNSTR design_{};
  std::vector<MFLAYOUTSTR> layouts_;
};

// A null list gives an empty vector whatever count says, so tests can compare a released list with
// {}.
std::vector<int32_t> List(const MFLAYOUTFITSTR& c) { return c.list ? std::vector<int32_t>(c.list, c.list + c.count) : std::vector<int32_t>{}; }

// ---------------------------------------------------------------------------
// The four rules.

// Four layouts: the default background suits 0 and 1, "ocean.jpg" (1) suits
// 2, "sky.jpg" (2) none; the default stock suits 3, stock 1234 (1) suits 1
// and 3, stock 99 (2) none.
void FillRules(MFDESIGNSTR* d) {
  // A null name addresses the default entry, index 0. The named ones then take 1 and 2 in the
  // order they are added, and the cases of the tests rely on that order.
  ASSERT_EQ(mfAddBackgroundEntry(d, nullptr, Layouts({0, 1}).data()), 1);
  ASSERT_EQ(mfAddBackgroundEntry(d, u"ocean.jpg", Layouts({2}).data()), 1);
  ASSERT_EQ(mfAddBackgroundEntry(d, u"sky.jpg", Layouts({}).data()), 1);
  // Id 0 is the default stock. 1234 and 99 become indices 1 and 2, which are the values a fit's
  // stockKeyIndex holds, not the ids themselves.
  ASSERT_EQ(mfAddStockEntry(d, 0, Layouts({3}).data()), 1);
  ASSERT_EQ(mfAddStockEntry(d, 1234, Layouts({1, 3}).data()), 1);
  ASSERT_EQ(mfAddStockEntry(d, 99, Layouts({}).data()), 1);
}

TEST(CompatibleLayouts, FirstRuleThatGivesALayoutDecides) {
  struct Case {
    int32_t background, stock;
    std::vector<int32_t> expected;
  };
  const Case cases[] = {
      {1, 0, {2}},     // rule 1: the background's own layouts
      {1, 1, {2}},     // the background wins over the stock
      {2, 1, {0, 1}},  // no layout for "sky.jpg": those of the default background
      {7, 0, {0, 1}},  // an index beyond every set: no layout has it
      {0, 1, {1, 3}},  // no background: the stock's layouts
      {0, 2, {3}},     // no layout for stock 99: the default stock's
      {0, 0, {3}},
  };
  Design d(4);
  // The ASSERTs need a function returning void, and a failing one leaves FillRules only: the cases
  // below would still run, on a partly filled design.
  FillRules(d.get());
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "background " << c.background << ", stock " << c.stock);
    MFLAYOUTFITSTR fit{};
    fit.pool = d.pool();
    fit.backgroundIndex = c.background;
    fit.stockKeyIndex = c.stock;
    EXPECT_EQ(mfCompatibleLayouts(&fit, d.get()), 1);
    EXPECT_EQ(List(fit), c.expected);
  }
}

TEST(CompatibleLayouts, DefaultBackgroundOnlyTriedForANamedBackground) {
  // Every layout suits the default background, none a named one; the stock
  // narrows only when the side has no background.
  Design d(3);
  // An empty name reaches the default entry just as a null one does; the next call therefore gives
  // "ocean.jpg" index 1.
  ASSERT_EQ(mfAddBackgroundEntry(d.get(), u"", Layouts({0, 1, 2}).data()), 1);
  ASSERT_EQ(mfAddBackgroundEntry(d.get(), u"ocean.jpg", Layouts({}).data()), 1);
  ASSERT_EQ(mfAddStockEntry(d.get(), 0, Layouts({2}).data()), 1);
  MFLAYOUTFITSTR fit{};
  fit.pool = d.pool();
  // Entry 1 has no layouts, so the search falls back to the default background with 0, 1 and 2.
  fit.backgroundIndex = 1;
  mfCompatibleLayouts(&fit, d.get());
  EXPECT_EQ(List(fit), (std::vector<int32_t>{0, 1, 2}));
  // With index 0 the default background is passed over although three layouts suit it, and the
  // default stock gives layout 2. The fit is used again on purpose: the second result must replace
  // the first list, not extend it.
  fit.backgroundIndex = 0;
  mfCompatibleLayouts(&fit, d.get());
  EXPECT_EQ(List(fit), (std::vector<int32_t>{2}));
}

TEST(CompatibleLayouts, NoQualifyingLayoutReleasesTheList) {
  Design d(3);
  // Layouts without any set never qualify.
  MFLAYOUTFITSTR fit{};
  fit.pool = d.pool();
  // One entry is put in by hand so that there is a list to release; on a fresh fit the checks
  // below would hold even if nothing happened.
  ASSERT_EQ(mfAddCompatibleLayout(&fit, d.get(), 1), 1);
  mfCompatibleLayouts(&fit, d.get());
  EXPECT_EQ(fit.list, nullptr);
  EXPECT_EQ(fit.count, 0);
  EXPECT_EQ(fit.capacity, 0);
  // No design: an empty list as well.
  mfCompatibleLayouts(&fit, nullptr);
  EXPECT_EQ(fit.list, nullptr);
}

TEST(CompatibleLayouts, ListGrowsByTenWhenFull) {
  Design d(1);
  MFLAYOUTFITSTR fit{};
  fit.pool = d.pool();
  // The design has a single layout, yet indices 0 to 9 are accepted: the function does not compare
  // them with layoutCount, so callers must pass valid ones. Nine entries still fit the first
  // capacity of 10.
  for (int32_t i = 0; i < 9; ++i) ASSERT_EQ(mfAddCompatibleLayout(&fit, d.get(), i), 1);
  EXPECT_EQ(fit.capacity, 10);
  ASSERT_EQ(mfAddCompatibleLayout(&fit, d.get(), 9), 1);  // count + 1 reaches the capacity
  EXPECT_EQ(fit.capacity, 20);
  EXPECT_EQ(List(fit), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  vmFree(fit.list);
}

TEST(CompatibleLayouts, StockKeyIsThePositionOfTheCatalogueId) {
  Design d(4);
  FillRules(d.get());
  struct Case {
    int32_t id, index;
    std::vector<int32_t> expected;
  };
  // 1234 is key 1 and has its own layouts. 99 is key 2 but suits none, so the default stock's
  // layout 3 is used while the index stays 2. The unknown id 5 gets index 0, the same as id 0.
  const Case cases[] = {{1234, 1, {1, 3}}, {99, 2, {3}}, {5, 0, {3}}, {0, 0, {3}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    MFLAYOUTFITSTR fit{};
    fit.pool = d.pool();
    // 9 is no valid key here, so a result of 0 shows that the index was really written.
    fit.stockKeyIndex = 9;
    EXPECT_EQ(mfSelectStockKey(&fit, d.get(), c.id), 1);
    EXPECT_EQ(fit.stockKeyIndex, c.index);
    EXPECT_EQ(List(fit), c.expected);
  }
  // Without a design: index 0 and the list left as it was.
  MFLAYOUTFITSTR fit{};
  fit.stockKeyIndex = 2;
  // The list is a local array, not pool memory. Without a design both functions must leave it
  // alone; releasing it would hand a stack address to the memory manager.
  int32_t kept[1] = {3};
  fit.list = kept;
  fit.count = 1;
  EXPECT_EQ(mfSelectStockKey(&fit, nullptr, 1234), 1);
  EXPECT_EQ(fit.stockKeyIndex, 0);
  EXPECT_EQ(fit.list, kept);
  EXPECT_EQ(mfRecomputeCompatible(&fit, nullptr), 1);
  EXPECT_EQ(fit.count, 1);
}

TEST(CompatibleLayouts, RepeatedEntryKeepsItsIndexAndReplacesItsLayouts) {
  Design d(3);
  // Only the file name of the path is kept, and names compare without regard to case. The third
  // call therefore finds entry 1, whose first spelling "Ocean.JPG" stays.
  ASSERT_EQ(mfAddBackgroundEntry(d.get(), u"C:\\Art\\Ocean.JPG", Layouts({0, 1}).data()), 1);
  ASSERT_EQ(mfAddBackgroundEntry(d.get(), u"sky.jpg", Layouts({2}).data()), 1);
  ASSERT_EQ(mfAddBackgroundEntry(d.get(), u"ocean.jpg", Layouts({2}).data()), 1);
  EXPECT_EQ(d.Names(), (std::vector<std::u16string>{u"Ocean.JPG", u"sky.jpg"}));
  // Each name counts with its terminator: 9 + 1 for "Ocean.JPG" and 7 + 1 for "sky.jpg" make 18.
  EXPECT_EQ(d.get()->backgroundNamesLength, 18);
  // Layouts 0 and 1 lost the bit when the entry was repeated with layout 2 alone; the sets are not
  // merged.
  EXPECT_EQ(d.Suiting(false, 1), (std::vector<int32_t>{2}));
  ASSERT_EQ(mfAddStockEntry(d.get(), 77, Layouts({0}).data()), 1);
  ASSERT_EQ(mfAddStockEntry(d.get(), 77, Layouts({1}).data()), 1);
  EXPECT_EQ(d.get()->stockKeyCount, 1);
  EXPECT_EQ(d.Suiting(true, 1), (std::vector<int32_t>{1}));
}

// ---------------------------------------------------------------------------
// Compatibility files.

class CompatFiles : public ::testing::Test {
 protected:
  // EXPECT is used because ASSERT cannot return from a function that has a result. The path comes
  // back as UTF-16, the form the file readers take.
  std::u16string Write(const std::string& name, const std::string& bytes) {
    const std::string path = dir_ + "/" + name;
    EXPECT_TRUE(kvtest::WriteFile(path, bytes));
    return kvos::ToUtf16(path);
  }
  // gtest builds a new fixture for each test, so each gets its own directory; the cases within one
  // test write over the same file name.
  std::string dir_ = kvtest::NewTempDir("compat");
};

TEST_F(CompatFiles, BackgroundFileEntriesAndLayoutLines) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::u16string> names;
    std::vector<std::vector<int32_t>> suiting;  // index 0, 1, ...
  };
  // Files count layouts from 1 and the sets from 0, so "Layout 2" sets bit 1. A file that never
  // names the default gives it every layout; one that names it without layout lines leaves it
  // empty. The default's line matches in either case and with words after it. "Layout" without a
  // number, 0, 449 and "Layer 3" leave no trace, nor does a layout line before the first entry.
  const Case cases[] = {
      {"implicit default", "# comment\r\nC:\\pics\\ocean.jpg\r\n Layout 2\r\n\tLayout3\r\n",
       {u"ocean.jpg"},
       {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, {1, 2}}},
      {"named default without layouts", "--DEFAULT-- background\nsea.png\n  layout 1\n", {u"sea.png"}, {{}, {0}}},
      {"layout lines", "--default--\n  Layout12\n\tlayout 12 and words\n  Layout\n  Layout 0\n  Layout 449\n  Layer 3\n",
       {},
       {{11}}},
      {"indented lines before any entry", "  Layout 1\n--default--\n Layout 2\n", {}, {{1}}},
      {"entry without layouts", "--default--\n Layout 1\nsky.png\n", {u"sky.png"}, {{0}, {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Fourteen layouts, so that the implicit default shows up as the full list 0 to 13 and layout
    // 12 exists.
    Design d(14);
    EXPECT_EQ(mfReadBackgroundLayouts(Write("a.dsb", c.text).c_str(), d.get()), 1);
    EXPECT_EQ(d.Names(), c.names);
    // n is the entry index: 0 is the default, and n from 1 on belongs to names[n - 1].
    for (size_t n = 0; n < c.suiting.size(); ++n) EXPECT_EQ(d.Suiting(false, static_cast<int32_t>(n)), c.suiting[n]) << n;
  }
}

TEST_F(CompatFiles, StockFileIds) {
  Design d(3);
  // The id is the number at the start of the line; the text after the comma or the space is
  // ignored, and a minus sign is accepted.
  const std::string text = "1234,Round labels\n Layout 1\n-7 x\n Layout 2\nLetters\n Layout 3\n";
  EXPECT_EQ(mfReadStockLayouts(Write("a.dss", text).c_str(), d.get()), 1);
  ASSERT_EQ(d.get()->stockKeyCount, 2);
  // stockKeys leaves out the default, so the key at position 0 owns bit 1 of the stock sets.
  EXPECT_EQ(d.get()->stockKeys[0], 1234);
  EXPECT_EQ(d.get()->stockKeys[1], -7);
  EXPECT_EQ(d.Suiting(true, 1), (std::vector<int32_t>{0}));
  EXPECT_EQ(d.Suiting(true, 2), (std::vector<int32_t>{1}));
  // "Letters" is id 0, the default entry; the file names no "--default--",
  // so the implicit default then gives it every layout.
  EXPECT_EQ(d.Suiting(true, 0), (std::vector<int32_t>{0, 1, 2}));
}

TEST_F(CompatFiles, EncodingsAndMissingFiles) {
  std::string utf16 = "\xFF\xFE";
  // A zero byte after each character makes little-endian UTF-16, which holds only because the text
  // is plain ASCII.
  for (char c : std::string("--default--\r\n Layout 2\r\nsky.png\r\n Layout 1\r\n")) utf16 += std::string{c, '\0'};
  struct Case {
    const char* name;
    std::string bytes;
    bool read;  // false: read as a missing file
  };
  const Case cases[] = {
      {"UTF-16 with its mark", utf16, true},
      {"UTF-16 without a mark", utf16.substr(2), true},
      {"UTF-8 with its mark", "\xEF\xBB\xBF--default--\n Layout 2\nsky.png\n Layout 1\n", false},
      {"ANSI", "--default--\n Layout 2\nsky.png\n Layout 1\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Design d(2);
    mfReadBackgroundLayouts(Write("e.dsb", c.bytes).c_str(), d.get());
    if (c.read) {
      EXPECT_EQ(d.Names(), (std::vector<std::u16string>{u"sky.png"}));
      // The file gives the default layout 2 alone. A file taken as missing would give both
      // layouts, so this tells the two outcomes apart.
      EXPECT_EQ(d.Suiting(false, 0), (std::vector<int32_t>{1}));
    } else {
      EXPECT_TRUE(d.Names().empty());
      EXPECT_EQ(d.Suiting(false, 0), (std::vector<int32_t>{0, 1}));
    }
  }
  Design d(2);
  // A missing file is not an error: the reader returns 1 and the default entry suits every layout.
  EXPECT_EQ(mfReadStockLayouts(kvos::ToUtf16(dir_ + "/none.dss").c_str(), d.get()), 1);
  EXPECT_EQ(d.Suiting(true, 0), (std::vector<int32_t>{0, 1}));
}

TEST_F(CompatFiles, LongLinesAndManyNamesStayBounded) {
  // A line longer than 255 characters keeps its first 255; a file of many
  // distinct names records at most 4096 of them.
  std::string text = std::string(300, 'x') + "\n Layout 1\n";
  // The long name is entry 1 and "n0" entry 2, so the last one recorded, entry 4096, is "n4094".
  for (int i = 0; i < 5000; ++i) text += "n" + std::to_string(i) + "\n Layout 2\n";
  Design d(2);
  mfReadBackgroundLayouts(Write("big.dsb", text).c_str(), d.get());
  EXPECT_EQ(d.get()->backgroundNameCount, 4096);
  EXPECT_EQ(mfBackgroundName(d.get(), 1), std::u16string(255, u'x'));
  EXPECT_EQ(d.Suiting(false, 1), (std::vector<int32_t>{0}));
  EXPECT_EQ(d.Suiting(false, 4096), (std::vector<int32_t>{1}));
  // Layout 0 has no entry above 1, yet its set is as long as that of layout 1: all layouts' sets
  // grow together to the highest index.
  for (int32_t i = 0; i < 2; ++i) EXPECT_EQ(d.get()->layouts[i].backgroundSetSize, appBitSetSize(4096));
}

TEST_F(CompatFiles, ReadWithTheDesignFile) {
  const auto sample = designfixture::SampleDesign();
  Write("party.DST", std::string(sample.begin(), sample.end()));
  // Both compatibility files share the design file's base name and must exist before it is opened,
  // since docOpenDesignFile reads them itself.
  Write("party.dsb", "--default--\n Layout 2\nC:\\Art\\ocean.bcb\n Layout 1\n");
  Write("party.dss", "2001\n Layout 2\n");
  MFDESIGNSTR* design = docOpenDesignFile(kvos::ToUtf16(dir_ + "/party.DST").c_str(), nullptr, 1);
  ASSERT_NE(design, nullptr);
  ASSERT_EQ(design->layoutCount, 2);
  ASSERT_EQ(design->backgroundNameCount, 1);
  EXPECT_EQ(std::u16string(mfBackgroundName(design, 1)), u"ocean.bcb");
  ASSERT_EQ(design->stockKeyCount, 1);
  EXPECT_EQ(design->stockKeys[0], 2001);
  MFLAYOUTFITSTR fit{};
  // A fit for an opened design takes its pool from the design's template document.
  fit.pool = design->templateDoc->pools[DOCPOOL_MAIN];
  mfSelectStockKey(&fit, design, 2001);
  EXPECT_EQ(List(fit), (std::vector<int32_t>{1}));
  // The stock key chosen above stays in the fit. The list still changes from layout 1 to layout 0,
  // because a background with layouts of its own comes before the stock.
  fit.backgroundIndex = 1;
  mfCompatibleLayouts(&fit, design);
  EXPECT_EQ(List(fit), (std::vector<int32_t>{0}));
  // Released last: the fit's list and the names read above belong to the design's memory.
  docReleaseDesignFile(design);
}

// ---------------------------------------------------------------------------
// Colour schemes.

class Schemes : public ::testing::Test {
 protected:
  void SetUp() override {
    mfInitDesignSide(&side_);
    // The lowest byte is red, so 0x00E0FF is red 255, green 224, blue 0. The fill cases refer to
    // these three colours by index: 0 white, 1 black, 2 yellow.
    colours_[0].rgb = 0xFFFFFF;
    colours_[1].rgb = 0x000000;
    colours_[2].rgb = 0x00E0FF;  // yellow: light
    doc_.colours.entries = colours_;
    doc_.colours.count = 3;
    // Screen colours show the document's white as its paper, white as in
    // every new document.
    doc_.paperColour = 0xFFFFFF;
  }
  // Each name is given layout 0 only, so a list of {0} shows that a named entry was chosen.
  void Names(Design& d, std::initializer_list<const char16_t*> names) {
    for (const char16_t* n : names) ASSERT_EQ(mfAddBackgroundEntry(d.get(), n, Layouts({0}).data()), 1);
  }
  DOCUMENTSTR doc_{};
  GXCOLORTAB colours_[3] = {};
  LABELSIDESTR side_{};
};

TEST_F(Schemes, SchemeAndBackgroundIndex) {
  struct Case {
    const char* name;
    const char16_t* background;
    const char16_t* override;
    int16_t brightness;
    std::u16string scheme;
    int32_t index;
  };
  // Background entries: 1 "$dark", 2 "ocean", 3 "$other", 4 "sky", 5 "$light".
  const Case cases[] = {
      {"override, no layout-text name", u"photo.jpg", u"dark", 0, u"dark", 1},
      {"key of the name", u"Ocean-dark.t.Deep Blue.bcb", u"", 0, u"dark", 2},
      {"schemes: earliest in the list wins", u"Reef-light-other.t.Coral.bcb", u"", 0, u"light-other", 5},
      {"brightness far from the side's", u"Ocean-dark.b25.Deep.bcb", u"", -300, u"nobackground", 0},
      {"brightness within 500", u"Ocean-dark.b25.Deep.bcb", u"", -240, u"dark", 2},
      {"no background", u"", u"", 0, u"nobackground", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Design d(2);
    Names(d, {u"$dark", u"ocean", u"$other", u"sky", u"$light"});
    // side_ is shared by all cases, so each of them sets all three inputs; an override left from
    // the first case would decide the later ones.
    gxCopyString(side_.backgroundName, c.background, MF_SIDE_TEXT);
    gxCopyString(side_.schemeOverride, c.override, MF_SIDE_TEXT);
    side_.brightness = c.brightness;
    MFLAYOUTFITSTR fit{};
    fit.pool = d.pool();
    fit.backgroundIndex = 9;
    EXPECT_EQ(mfChooseColourScheme(&doc_, &fit, d.get(), &side_), 1);
    EXPECT_EQ(std::u16string(side_.schemeName), c.scheme);
    EXPECT_EQ(fit.backgroundIndex, c.index);
    // Every named entry suits layout 0; the default entries none.
    EXPECT_EQ(List(fit), c.index ? std::vector<int32_t>{0} : std::vector<int32_t>{});
  }
}

TEST_F(Schemes, AutomaticSchemeOfFillsAndPictures) {
  struct Case {
    const char* name;
    uint16_t flags;
    uint8_t mode, percent, first, second;
    int16_t pictureKind;
    const char16_t* scheme;
  };
  // A straight mix of white over black gives about 128 at 50 % and 102 at 40 %, and the change
  // from light to dark lies between. A gradient takes the scheme its two ends agree on, otherwise
  // "other": white alone is "nobackground", yellow alone "light". The picture flag goes before the
  // fill, whose solid black does not count there. Without either flag the fill bytes are ignored.
  const Case cases[] = {
      {"no fill mode: white", MFSIDE_FILL, 0, 100, 1, 1, 0, u"nobackground"},
      {"white over white at 50 %", MFSIDE_FILL, 1, 50, 0, 0, 0, u"nobackground"},
      {"white over black at 50 %", MFSIDE_FILL, 1, 50, 0, 1, 0, u"light"},
      {"white over black at 40 %", MFSIDE_FILL, 1, 40, 0, 1, 0, u"dark"},
      {"gradient of white and white", MFSIDE_FILL, 2, 100, 0, 0, 0, u"nobackground"},
      {"gradient of white and yellow", MFSIDE_FILL, 2, 100, 0, 2, 0, u"other"},
      {"gradient of yellow and yellow", MFSIDE_FILL, 240, 100, 2, 2, 0, u"light"},
      {"gradient of white and black", MFSIDE_FILL, 2, 100, 0, 1, 0, u"other"},
      {"other fill mode", MFSIDE_FILL, 7, 100, 1, 1, 0, u"nobackground"},
      {"picture without a stored resolution", MFSIDE_PICTURE | MFSIDE_FILL, 1, 100, 1, 1, 1, u"light"},
      {"neither", 0, 1, 100, 1, 1, 0, u"nobackground"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    side_.flags = c.flags;
    // The fill is a byte array: 1 holds the mode, 2 the percentage, 4 and 5 the indices of the two
    // colours in the document's table.
    side_.colourFill[1] = c.mode;
    side_.colourFill[2] = c.percent;
    side_.colourFill[4] = c.first;
    side_.colourFill[5] = c.second;
    side_.picture.secondColourTop = c.pictureKind;
    char16_t out[MF_NAME_CHARS];
    mfComputeColourScheme(&doc_, out, &side_);
    EXPECT_EQ(std::u16string(out), c.scheme);
  }
}

TEST_F(Schemes, NoSideLeavesTheSchemeAlone) {
  // Without a side the automatic scheme is "nobackground", matched against
  // the "$" entries; no name is written anywhere.
  Design d(1);
  // The "$" marks an entry as a scheme and is not part of the scheme's name, so "nobackground"
  // matches the second entry.
  Names(d, {u"$dark", u"$nobackground"});
  MFLAYOUTFITSTR fit{};
  fit.pool = d.pool();
  EXPECT_EQ(mfChooseColourScheme(&doc_, &fit, d.get(), nullptr), 1);
  EXPECT_EQ(fit.backgroundIndex, 2);
}

}  // namespace

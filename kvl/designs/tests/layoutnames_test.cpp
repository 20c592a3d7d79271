// Background picture names that carry a key, colour schemes, options and a
// title; the scheme names and colour classes; the printer margins folded
// into a block's inset.
#include <gtest/gtest.h>

#include <string>

#include "designs/designs.h"
#include "designs/tests/designtest.h"
#include "doc/document.h"
#include "stocks/layoutgeom.h"
#include "stocks/stocks.h"

namespace {

// Each path is split once by mfParseLayoutName and then, separately, turned into its item text.
// The rows fix how dots divide a name: one part is the title alone, two are key and title, and
// with three or more the middle one holds the options. Schemes follow the key after its first
// dash. The item text is key, title and extension joined, or the bare file name when the path is
// no layout-text name.
TEST(LayoutNames, PartsOfAName) {
  struct Case {
    const char16_t* path;
    int32_t is;
    const char16_t *key, *schemes, *options, *title, *extension, *itemText;
  };
  const Case cases[] = {
      {u"C:\\art\\Ocean-dark-other.t.Deep Blue.bcb", 1, u"Ocean", u"dark-other", u"t", u"Deep Blue", u".bcb",
       u"OceanDeep Blue.bcb"},
      {u"Ocean.Deep Blue.bcb", 1, u"Ocean", u"", u"", u"Deep Blue", u".bcb", u"OceanDeep Blue.bcb"},
      {u"Ocean.BCB", 1, u"", u"", u"", u"Ocean", u".BCB", u"Ocean.BCB"},
      // The title may hold further dots; folders of either kind go.
      {u"/art/Sky.fb20.Dawn.v2.bcb", 1, u"Sky", u"", u"fb20", u"Dawn.v2", u".bcb", u"SkyDawn.v2.bcb"},
      // Not a layout-text name: only the extension is given.
      {u"C:\\art\\Ocean-dark.t.Deep.jpg", 0, u"", u"", u"", u"", u".jpg", u"Ocean-dark.t.Deep.jpg"},
      {u"Plain", 0, u"", u"", u"", u"", u"", u"Plain"},
  };
  for (const Case& k : cases) {
    // Narrowing each char16_t to a char is enough for the trace because the paths in the table are
    // ASCII.
    SCOPED_TRACE(std::string(k.path, k.path + std::char_traits<char16_t>::length(k.path)));
    // The buffers start uninitialised, so comparing with an empty string also checks that the
    // parser terminates the parts it does not find, even when it returns 0.
    char16_t key[MF_NAME_CHARS], schemes[MF_NAME_CHARS], options[MF_NAME_CHARS], title[MF_NAME_CHARS],
        extension[MF_NAME_CHARS], item[MF_NAME_CHARS];
    EXPECT_EQ(mfParseLayoutName(k.path, key, schemes, options, title, extension), k.is);
    EXPECT_EQ(std::u16string(key), k.key);
    EXPECT_EQ(std::u16string(schemes), k.schemes);
    EXPECT_EQ(std::u16string(options), k.options);
    EXPECT_EQ(std::u16string(title), k.title);
    EXPECT_EQ(std::u16string(extension), k.extension);
    mfLayoutNameItemText(k.path, item);
    EXPECT_EQ(std::u16string(item), k.itemText);
  }
  char16_t out[MF_NAME_CHARS];
  mfLayoutNameTitle(u"C:\\art\\photo.jpg", out);
  EXPECT_EQ(std::u16string(out), u"photo.jpg");
}

// Letters count in either case. A later kind letter replaces an earlier one: "et" ends as 1, "fe"
// as 3. For the number the first b or d decides, even without digits, so "dD7" gives 0 and "B7d3"
// gives 7; d negates, and at most three digits are read, so "b1234" gives 123.
TEST(LayoutNames, TextOptions) {
  struct Case {
    const char16_t* options;
    int32_t kind, number;
  };
  const Case cases[] = {
      {u"", 0, 0},        {u"f", 2, 0},        {u"fe", 3, 0},       {u"et", 1, 0},     {u"F", 2, 0},
      {u"b25", 0, 25},    {u"B7d3", 0, 7},     {u"d120", 0, -120},  {u"b1234", 0, 123}, {u"D5", 0, -5},
      {u"xb", 0, 0},      {u"tb9B4", 1, 9},    {u"dD7", 0, 0},      {u"Eb05", 3, 5},
  };
  for (const Case& k : cases) {
    const std::u16string name = u"Key." + std::u16string(k.options) + u".Title.bcb";
    SCOPED_TRACE(std::string(name.begin(), name.end()));
    // Neither value is expected as -9, so a result left unwritten shows up.
    int32_t out[2] = {-9, -9};
    ASSERT_EQ(mfParseTextOptions(name.c_str(), out), 1);
    EXPECT_EQ(out[0], k.kind);
    EXPECT_EQ(out[1], k.number);
  }
  // A name that does not parse must still clear both results to 0.
  int32_t out[2] = {-9, -9};
  EXPECT_EQ(mfParseTextOptions(u"photo.jpg", out), 0);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 0);
}

// The low mode bits and the inset flag 0x200 are replaced, while bit 0x10 survives. From 0x0215,
// "t" gives mode 2 and so 0x0012, and "e" gives mode 0 with the inset flag, 0x0210. Brightness is
// the option number times ten: b12 becomes 120.
TEST(LayoutNames, ApplyingOptionsToASide) {
  struct Case {
    const char16_t* path;
    uint16_t placement;
    int16_t brightness;
  };
  // The side's word starts with mode 5, the inset flag and bit 0x10.
  const Case cases[] = {
      {u"K.t.T.bcb", 0x0012, 0},
      {u"K.f.T.bcb", 0x0014, 0},
      {u"K.e.T.bcb", 0x0210, 0},
      {u"K.b12.T.bcb", 0x0010, 120},
      {u"K.T.bcb", 0x0010, 0},
      // No layout-text name: the default placement, no adjustment.
      {u"photo.png", 0x0014, 0},
  };
  for (const Case& k : cases) {
    uint16_t placement = 0x0215;
    int16_t brightness = -33;
    // Neither value starts at 100, so the checks below prove a reset for each row.
    int32_t scale = 40, zoom = 250;
    mfApplyTextOptions(k.path, &placement, &brightness, &scale, &zoom);
    EXPECT_EQ(placement, k.placement);
    EXPECT_EQ(brightness, k.brightness);
    EXPECT_EQ(scale, 100);
    EXPECT_EQ(zoom, 100);
  }
  // Only the mode part of the setting may reach the side: 0x32 arrives as 2, without 0x30. The
  // call also shows that the other three outputs may be null.
  mfSettings()->backgroundPlacement = 0x32;
  uint16_t placement = 0;
  mfApplyTextOptions(u"photo.png", &placement, nullptr, nullptr, nullptr);
  EXPECT_EQ(placement, 0x2);
  // The settings are shared, and the photo.png row above counts on mode 4 here.
  mfSettings()->backgroundPlacement = 4;
}

TEST(ColourSchemes, NamesClassesAndBlends) {
  EXPECT_EQ(std::u16string(mfSchemeName(-1)), u"dark");
  EXPECT_EQ(std::u16string(mfSchemeName(0)), u"other");
  EXPECT_EQ(std::u16string(mfSchemeName(1)), u"light");
  EXPECT_EQ(std::u16string(mfSchemeName(2)), u"nobackground");
  EXPECT_EQ(std::u16string(mfSchemeName(7)), u"light");
  struct Case {
    // Red is the lowest byte and blue the highest, so 0x0000FF is pure red.
    uint32_t rgb;
    // Class 2 needs the full sum of 255000; 0xFEFFFF lacks 114 and is 1. The lower limit is
    // inclusive: 0x808080 gives exactly 128000 and is 1, 0x7F7F7F gives 127000 and is -1.
    int32_t cls;
  };
  // 299 r + 587 g + 114 b against 255000 and 128000.
  const Case cases[] = {{0xFFFFFF, 2}, {0x000000, -1}, {0xFEFFFF, 1}, {0x0000FF, -1},  // red: 76245
                        {0x00FF00, 1},                                                // green: 149685
                        {0x808080, 1}, {0x7F7F7F, -1}};
  for (const Case& k : cases) EXPECT_EQ(mfColourClass(k.rgb), k.cls) << std::hex << k.rgb;
  // White over white at 50 %: 128 + 128 per channel, limited to 255.
  EXPECT_EQ(mfBlendColours(0xFFFFFF, 0xFFFFFF, 50), 0xFFFFFFu);
  // One step less in a channel would already drop the class to 1.
  EXPECT_EQ(mfColourClass(mfBlendColours(0xFFFFFF, 0xFFFFFF, 50)), 2);
  // 200 x 25 % = 50, 100 x 75 % = 75: 125; 10 x 25 % = 2.5 rounds up to 3.
  EXPECT_EQ(mfBlendColours(0x0000C8, 0x000064, 25), 0x00007Du);
  EXPECT_EQ(mfBlendColours(0x00000A, 0x000000, 25), 0x000003u);
}

// Names are compared whole and without regard to case, so "dark" skips "darker" and matches at
// position 1. An incoming position of -1 searches the entire list; a failed match leaves the
// position as it was.
TEST(ColourSchemes, SchemeListMatching) {
  struct Case {
    const char16_t* name;
    const char16_t* list;
    int32_t positionIn, answer, positionOut;
  };
  const Case cases[] = {
      {u"light", u"light-other", -1, 1, 0},
      {u"OTHER", u"light-other", -1, 1, 1},
      // Only names numbered below the position count.
      {u"other", u"light-other", 1, 0, 1},
      {u"light", u"light-other", 1, 1, 0},
      {u"", u"light-other", -1, 0, -1},
      {u"dark", u"darker-dark", -1, 1, 1},
      {u"dark", u"", -1, 0, -1},
  };
  for (const Case& k : cases) {
    int32_t p = k.positionIn;
    EXPECT_EQ(mfMatchSchemeList(k.name, k.list, &p), k.answer);
    EXPECT_EQ(p, k.positionOut);
  }
}

TEST(PrinterMargins, CrossingFoldsIntoTheInset) {
  struct Case {
    int32_t crossing[4];
    int32_t inset[2];
    // When set, the largest distance goes to all sides: an overlap of 300 against insets of 100
    // gives 300 everywhere. When 0, the insets stay and each crossing becomes the negated inset of
    // its direction.
    int32_t safe;
    int32_t wantCrossing[4];
    int32_t wantInset[2];
    int32_t crosses;
  };
  const Case cases[] = {
      // No label offset: nothing crosses, the flag is left alone (-1).
      {{-5, -5, -5, -5}, {0, 0}, 1, {0, 0, 0, 0}, {0, 0}, -1},
      {{0, 0, 0, 0}, {100, 50}, 0, {-100, -50, -100, -50}, {100, 50}, 1},
      {{0, 0, 0, 0}, {100, 50}, 1, {-100, -100, -100, -100}, {100, 100}, 1},
      {{-20, -300, 0, 0}, {100, 100}, 1, {-300, -300, -300, -300}, {300, 300}, 1},
      {{-20, -300, 0, 0}, {100, 100}, 0, {-100, -100, -100, -100}, {100, 100}, 1},
      {{0, 0, 0, 0}, {100, 100}, 1, {-100, -100, -100, -100}, {100, 100}, 0},
  };
  DOCUMENTSTR doc{};
  for (auto& p : doc.pools) p = vpCreatePool(0, 0, 4096, 1024, 1);
  LAYOUTSETSTR* set = stkNewLayoutSet(nullptr, &doc, 0);
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(stkApplyStockRef(nullptr, set, designtest::ShippedRef("KV-FF2-A4").c_str(), 0, 0), 1);
  for (const Case& k : cases) {
    // The value -1 is neither answer, so a row that must not touch the flag can be told from one
    // that clears it.
    mfBlock(set, 0, 0)->crossesMargin = -1;
    mfSettings()->safeMargins = k.safe;
    // The call rewrites both arrays in place, so it works on copies of the constant row.
    int32_t crossing[4] = {k.crossing[0], k.crossing[1], k.crossing[2], k.crossing[3]};
    int32_t inset[2] = {k.inset[0], k.inset[1]};
    mfPrinterOffsetBounds(set, 0, 0, crossing, inset);
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(crossing[i], k.wantCrossing[i]) << i;
    EXPECT_EQ(inset[0], k.wantInset[0]);
    EXPECT_EQ(inset[1], k.wantInset[1]);
    EXPECT_EQ(mfBlock(set, 0, 0)->crossesMargin, k.crosses);
  }
  mfSettings()->safeMargins = 0;
  // The set was made on doc, so it is released while the pools still exist.
  stkFreeLayoutSet(set);
  for (auto& p : doc.pools) vpFreePool(p);
}

}  // namespace

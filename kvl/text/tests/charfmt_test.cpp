// Character-format and font tables, font descriptions, the screen-font
// cache, measuring-font metrics and the default format.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gxwin/gxwin.h"
#include "text/layoutint.h"
#include "textdoc.h"

namespace {

using texttest::Doc;
using texttest::Face;
using texttest::FaceOf;

CHARFMTSTR Fmt(int16_t size, uint8_t color = 0, int16_t font = 0) {
  CHARFMTSTR f{};
  f.font = font;
  f.size = size;
  f.attributes = 4;
  f.color = color;
  f.spacing = 50;
  f.pitch = 50;
  return f;
}

TEST(CharFormatTable, FindOrAddRules) {
  Doc doc;
  const CHARFMTSTR base = Fmt(166);
  ASSERT_EQ(txtAddCharFormat(doc.get(), &base, -1), 0);  // first entry appended
  CHARFMTSTR other = Fmt(200);
  ASSERT_EQ(txtAddCharFormat(doc.get(), &other, -1), 1);
  CHARFMTSTR third = Fmt(240);
  ASSERT_EQ(txtAddCharFormat(doc.get(), &third, 0), 2);  // a wrong hint is only a hint
  EXPECT_EQ(txtAddCharFormat(doc.get(), &third, 2), 2);
  EXPECT_EQ(txtAddCharFormat(doc.get(), &other, 7), 1);  // out-of-range hint ignored

  // Bytes 10 and 17 do not take part; the raised size only with an offset.
  CHARFMTSTR marks = Fmt(200);
  marks.mixed = 3;
  marks.freeMark = 9;
  marks.superSize = 60;
  EXPECT_EQ(txtAddCharFormat(doc.get(), &marks, -1), 1);
  marks.offset = 33;
  const int32_t raised = txtAddCharFormat(doc.get(), &marks, -1);
  EXPECT_EQ(raised, 3);
  marks.superSize = 70;
  EXPECT_EQ(txtAddCharFormat(doc.get(), &marks, raised), 4);

  int32_t count = 0;
  CHARFMTSTR* table = txtCharFormats(doc.get(), &count);
  ASSERT_EQ(count, 5);

  // A free entry equal to the format is handed out and so is in use again,
  // by a search or by its hint: the next new format does not take its slot.
  for (int32_t hint : {-1, 1}) {
    SCOPED_TRACE(hint);
    table[1].freeMark = CHARFMT_FREE;
    EXPECT_EQ(txtAddCharFormat(doc.get(), &other, hint), 1);
    EXPECT_NE(table[1].freeMark, CHARFMT_FREE);
  }

  // A new format takes the first free entry; the stored copy is not free.
  table[2].freeMark = CHARFMT_FREE;
  CHARFMTSTR fresh = Fmt(300, 4);
  fresh.freeMark = CHARFMT_FREE;
  EXPECT_EQ(txtAddCharFormat(doc.get(), &fresh, -1), 2);
  EXPECT_EQ(table[1].size, 200);
  EXPECT_EQ(table[2].size, 300);
  EXPECT_NE(table[2].freeMark, CHARFMT_FREE);
  txtCharFormats(doc.get(), &count);
  EXPECT_EQ(count, 5);
}

TEST(CharFormatTable, RaisedSizeMixedMarkStoredAsZero) {
  Doc doc;
  CHARFMTSTR f = Fmt(166);
  f.offset = -20;
  f.superSize = CHARFMT_MIXED_BYTE;
  const int32_t i = txtAddCharFormat(doc.get(), &f, -1);
  ASSERT_GE(i, 0);
  EXPECT_EQ(txtCharFormats(doc.get(), nullptr)[i].superSize, 0);
  f.superSize = 0;
  EXPECT_EQ(txtAddCharFormat(doc.get(), &f, -1), i);
}

TEST(FontTable, AddNormalisesAgainstInstalledFonts) {
  Doc doc;
  int32_t n = 0;
  const DOCFONTSTR* installed = txtInstalledFonts(&n);
  ASSERT_GT(n, 0);
  const DOCFONTSTR* arial = nullptr;
  for (int32_t i = 0; i < n; ++i) {
    if (FaceOf(installed[i]) == u"Arial") arial = &installed[i];
  }
  ASSERT_NE(arial, nullptr) << "the stand-in for Arial is listed";

  EXPECT_EQ(txtAddFont(doc.get(), nullptr), 0);
  DOCFONTSTR empty = Face(u"");
  EXPECT_EQ(txtAddFont(doc.get(), &empty), 0);
  EXPECT_EQ(doc->fonts.count, 0);

  DOCFONTSTR lower = Face(u"arial");
  ASSERT_EQ(txtAddFont(doc.get(), &lower), 0);
  DOCFONTSTR* fonts = txtFonts(doc.get(), nullptr);
  EXPECT_EQ(FaceOf(fonts[0]), u"Arial");
  EXPECT_EQ(fonts[0].flags, arial->flags);
  EXPECT_EQ(fonts[0].kind, arial->kind);

  DOCFONTSTR missing = Face(u"No Such Face Anywhere");
  missing.flags = 5;
  missing.kind = 2;
  ASSERT_EQ(txtAddFont(doc.get(), &missing), 1);
  fonts = txtFonts(doc.get(), nullptr);
  EXPECT_EQ(FaceOf(fonts[1]), u"No Such Face Anywhere");
  EXPECT_EQ(fonts[1].flags, 0);
  EXPECT_EQ(fonts[1].kind, 0);
  EXPECT_EQ(txtAddFont(doc.get(), &missing), 1);  // exact face found again

  DOCFONTSTR test = Face(u"kv test FIXED");
  ASSERT_EQ(txtAddFont(doc.get(), &test), 2);
  fonts = txtFonts(doc.get(), nullptr);
  EXPECT_EQ(FaceOf(fonts[2]), u"KV Test Fixed");

  // A free entry of the same face is filled again; another face takes the
  // first free entry before the table grows.
  fonts[1].flags = DOCFONT_FREE;
  EXPECT_EQ(txtAddFont(doc.get(), &missing), 1);
  EXPECT_EQ(fonts[1].flags, 0);
  fonts[0].flags |= DOCFONT_FREE;
  DOCFONTSTR mono = Face(u"LIBERATION MONO");
  EXPECT_EQ(txtAddFont(doc.get(), &mono), 0);
  fonts = txtFonts(doc.get(), nullptr);
  EXPECT_EQ(FaceOf(fonts[0]), u"Liberation Mono");
  EXPECT_EQ(fonts[0].flags & DOCFONT_KIND_BITS, GX_FK_FIXED);
  EXPECT_EQ(doc->fonts.count, 3);
}

TEST(FontTable, NormaliseCutsAt29Characters) {
  DOCFONTSTR e;
  std::memset(&e, 0x55, sizeof e);
  const std::u16string longFace(40, u'x');
  EXPECT_FALSE(txtNormaliseFaceName(&e, longFace.c_str()));
  EXPECT_EQ(FaceOf(e), std::u16string(29, u'x'));
  EXPECT_EQ(e.face[29], 0);
  EXPECT_TRUE(txtNormaliseFaceName(&e, u"DEJAVU SANS"));
  EXPECT_EQ(FaceOf(e), u"DejaVu Sans");
}

// A document whose font 0 is the built-in test font.
class Measuring : public ::testing::Test {
 protected:
  void SetUp() override {
    DOCFONTSTR test = Face(GX_TEST_FACE);
    ASSERT_EQ(txtAddFont(doc_.get(), &test), 0);
  }
  void TearDown() override { txtFreeFontCache(nullptr); }
  int32_t Add(const CHARFMTSTR& f) { return txtAddCharFormat(doc_.get(), &f, -1); }
  Doc doc_;
};

TEST_F(Measuring, FontDescriptionOfAFormat) {
  CHARFMTSTR f = Fmt(20);
  f.offset = 30;
  f.superSize = 10;
  f.attributes = 0x0887;
  f.smallCaps = 75;
  f.spacing = 52;
  f.pitch = 48;
  GXFONTSPEC spec;
  txtCharFormatToFontSpec(doc_.get(), &f, &spec, false);
  EXPECT_EQ(spec.height, 17);  // 10 % of 20 units, raised to one point
  EXPECT_EQ(spec.style, 0x0887 | (GX_FK_FIXED << GX_FS_KIND_SHIFT));
  EXPECT_EQ(spec.smallCaps, 75);
  EXPECT_EQ(spec.spacing, 52);
  EXPECT_EQ(spec.width, 48);
  EXPECT_EQ(std::u16string(spec.face), GX_TEST_FACE);

  f.superSize = 60;
  txtCharFormatToFontSpec(doc_.get(), &f, &spec, true);
  EXPECT_EQ(spec.height, 17);
  EXPECT_EQ(spec.kind, GX_CS_DEFAULT);
  EXPECT_EQ(std::u16string(spec.face), u"Arial");

  f.size = 1000;
  f.offset = 0;
  txtCharFormatToFontSpec(doc_.get(), &f, &spec, false);
  EXPECT_EQ(spec.height, 1000);  // no offset: the raised size does not count
}

TEST_F(Measuring, MetricsOfTheTestFont) {
  HDC dc = prnMeasuringContext();
  ASSERT_NE(dc, nullptr);
  struct Case {
    int16_t size;
    int8_t offset;
    uint8_t raised;
    int32_t shift, ascent, descent, advance;
  } cases[] = {
      {100, 0, 0, 0, 80, 20, 50},
      {100, 50, 60, 50, 48 + 50, 12, 30},   // raised: 60-unit font, shift on the ascent
      {100, -20, 60, -20, 48, 12 + 20, 30},  // lowered: shift on the descent
      {20, 30, 10, 6, 14 + 6, 3, 9},         // the 17-unit font of a 20-unit size
  };
  for (const Case& c : cases) {
    CHARFMTSTR f = Fmt(c.size);
    f.offset = c.offset;
    f.superSize = c.raised;
    const int32_t i = Add(f);
    SCOPED_TRACE(i);
    ASSERT_EQ(txtSelectCharFormatFont(doc_.get(), i, dc, false), 1);
    const TXTMEASURESTATE* m = txtMeasureState();
    EXPECT_EQ(m->dc, dc);
    EXPECT_EQ(m->ascent, c.ascent);
    EXPECT_EQ(m->descent, c.descent);
    EXPECT_EQ(m->firstChar, 32);
    EXPECT_EQ(m->charCount, 224);
    EXPECT_EQ(gxGetCharWidth(m->dc, m->font, 'W'), c.advance);
    EXPECT_EQ(txtBaselineShift(doc_.get(), i), c.shift);
  }
  EXPECT_EQ(txtSelectCharFormatFont(doc_.get(), 99, dc, false), 0);
}

TEST_F(Measuring, TextScaleAppliesToCachedFonts) {
  doc_->textScaleNum = 3;
  doc_->textScaleDen = 2;
  const int32_t i = Add(Fmt(100));
  HDC dc = prnMeasuringContext();
  ASSERT_EQ(txtSelectCharFormatFont(doc_.get(), i, dc, false), 1);
  EXPECT_EQ(txtMeasureState()->ascent, 120);
  EXPECT_EQ(txtMeasureState()->descent, 30);
}

TEST_F(Measuring, FormatsDifferingInColourShareAFont) {
  const int32_t a = Add(Fmt(120, 1));
  const int32_t b = Add(Fmt(120, 5));
  ASSERT_NE(a, b);
  const int32_t sa = txtGetScreenFontSlot(doc_.get(), a, false);
  ASSERT_GE(sa, 0);
  EXPECT_EQ(txtGetScreenFontSlot(doc_.get(), b, false), sa);
  EXPECT_EQ(txtCharFormats(doc_.get(), nullptr)[b].freeMark, sa);
  const int32_t arial = txtGetScreenFontSlot(doc_.get(), a, true);
  EXPECT_NE(arial, sa);  // the Arial form is a font of its own

  // Another document's equal format does not borrow this document's font.
  Doc other;
  DOCFONTSTR face = Face(u"Liberation Serif");
  txtAddFont(other.get(), &face);
  CHARFMTSTR f = Fmt(120, 1);
  const int32_t o = txtAddCharFormat(other.get(), &f, -1);
  const int32_t so = txtGetScreenFontSlot(other.get(), o, false);
  EXPECT_GE(so, 0);
  EXPECT_NE(so, sa);
}

TEST_F(Measuring, CacheReplacesEmptyThenLeastRecentlyUsedSlot) {
  txtFreeFontCache(nullptr);
  std::vector<int32_t> formats;
  for (int16_t k = 0; k < TXT_FONT_SLOTS_USED + 2; ++k) formats.push_back(Add(Fmt(static_cast<int16_t>(200 + k))));
  for (int k = 0; k < TXT_FONT_SLOTS_USED; ++k) {
    ASSERT_EQ(txtGetScreenFontSlot(doc_.get(), formats[k], false), k);
  }
  // Slot 0 is used again, so slot 1 is now the least recently used.
  ASSERT_EQ(txtGetScreenFontSlot(doc_.get(), formats[0], false), 0);
  const int32_t s33 = txtGetScreenFontSlot(doc_.get(), formats[32], false);
  EXPECT_EQ(s33, 1);
  TXTFONTSLOTINFO info{};
  ASSERT_TRUE(txtFontSlotInfo(1, &info));
  EXPECT_EQ(info.formatIndex, formats[32]);
  ASSERT_TRUE(txtFontSlotInfo(TXT_FONT_SLOTS_USED, &info));
  EXPECT_EQ(info.font, nullptr);  // the slots beyond the first 32 stay unused

  // A freed format's font is released; its empty slot is taken first.
  CHARFMTSTR* table = txtCharFormats(doc_.get(), nullptr);
  table[formats[5]].freeMark = CHARFMT_FREE;
  txtFreeUnusedFormatFonts(doc_.get());
  ASSERT_TRUE(txtFontSlotInfo(5, &info));
  EXPECT_EQ(info.font, nullptr);
  EXPECT_EQ(txtGetScreenFontSlot(doc_.get(), formats[33], false), 5);
  // The measuring pair forgets a replaced font.
  HDC dc = prnMeasuringContext();
  ASSERT_EQ(txtSelectCharFormatFont(doc_.get(), formats[2], dc, false), 1);
  txtFreeFontCache(doc_.get());
  EXPECT_EQ(txtMeasureState()->dc, nullptr);
  ASSERT_TRUE(txtFontSlotInfo(2, &info));
  EXPECT_EQ(info.font, nullptr);
}

// With bit 0 of the window library's system flags the cache uses all its
// slots: the 33rd format gets a slot of its own instead of replacing one.
TEST_F(Measuring, SystemFlagOpensAllCacheSlots) {
  txtFreeFontCache(nullptr);
  gxSetSystemFlags(1);
  std::vector<int32_t> formats;
  for (int16_t k = 0; k < TXT_FONT_SLOTS_USED + 1; ++k) formats.push_back(Add(Fmt(static_cast<int16_t>(300 + k))));
  for (int k = 0; k <= TXT_FONT_SLOTS_USED; ++k) EXPECT_EQ(txtGetScreenFontSlot(doc_.get(), formats[k], false), k);
  gxSetSystemFlags(0);
  txtFreeFontCache(nullptr);
}

// The widths of units are those of the measuring font, also when they are
// kept with the cached font between calls; a slot that takes another font
// measures in the new one, not in what it held before.
TEST_F(Measuring, UnitWidthsFollowTheSlotsFont) {
  txtFreeFontCache(nullptr);
  const int32_t small = Add(Fmt(200)), large = Add(Fmt(400));
  ASSERT_EQ(txtSelectMeasure(doc_.get(), small), 1);
  const int32_t slot = txtMeasureState()->slot;
  for (int pass = 0; pass < 2; ++pass)
    for (GXCHAR u : {GXCHAR{u'a'}, GXCHAR{u'W'}, GXCHAR{u' '}, GXCHAR{0xE9}, GXCHAR{0x4E2D}})
      EXPECT_EQ(txtUnitWidth(u), gxGetCharWidth(txtMeasureState()->dc, txtMeasureState()->font, u)) << int(u);
  const int32_t smallWidth = txtUnitWidth(u'W');
  EXPECT_GT(smallWidth, 0);
  txtFreeFontCache(doc_.get());
  ASSERT_EQ(txtSelectMeasure(doc_.get(), large), 1);
  ASSERT_EQ(txtMeasureState()->slot, slot);  // the same slot with another font
  EXPECT_EQ(txtUnitWidth(u'W'), gxGetCharWidth(txtMeasureState()->dc, txtMeasureState()->font, u'W'));
  EXPECT_GT(txtUnitWidth(u'W'), smallWidth);
}

TEST_F(Measuring, ParagraphMarkIsMeasuredInTheArialForm) {
  const int32_t i = Add(Fmt(1200));
  const int32_t w = txtParagraphMarkWidth(doc_.get(), i);
  EXPECT_GT(w, 0);
  EXPECT_NE(w, 600);  // not the test font's fixed advance
  TXTFONTSLOTINFO info{};
  ASSERT_TRUE(txtFontSlotInfo(txtMeasureState()->slot, &info));
  EXPECT_TRUE(info.arial);
}

TEST(DefaultCharFormat, SizeFromTheHeightSetting) {
  CHARFMTSTR f;
  std::memset(&f, 0x77, sizeof f);
  txtDefaultCharFormat(&f);
  EXPECT_EQ(f.size, 166);  // no setting: 10 points
  EXPECT_EQ(f.attributes, 4);
  EXPECT_EQ(f.spacing, 50);
  EXPECT_EQ(f.pitch, 50);
  EXPECT_EQ(f.style, 0);
  EXPECT_EQ(f.font, 0);
  EXPECT_EQ(f.color, 0);
  EXPECT_EQ(f.offset, 0);
  EXPECT_EQ(f.superSize, 0);
  EXPECT_EQ(f.freeMark, 0);

  ASSERT_TRUE(gxCfgOpen(u"TextDefaults"));
  const struct {
    const char16_t* value;
    int16_t size;
  } cases[] = {{u"12", 200}, {u"7", 116}, {u"0", 166}, {u"-3", 166}, {u"99999", 166}};
  for (const auto& c : cases) {
    gxWriteCfgString(u"DefaultCharspec", u"Height", c.value);
    txtDefaultCharFormat(&f);
    EXPECT_EQ(f.size, c.size);
  }
  gxCfgClose(0);
}

}  // namespace

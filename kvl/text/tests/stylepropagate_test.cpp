// Paragraph style propagation: a redefined style reaches the formats that
// use it (fields set apart stay), the styles based on it two levels down,
// a derived style's own character fields, and a cycle of styles once.
#include <gtest/gtest.h>

#include <string>

#include "doc/doctable.h"
#include "doc/document.h"
#include "doc/fmttables.h"
#include "text/charfmt.h"
#include "text/stylepropagate.h"
#include "textdoc.h"

namespace {

// A document with a character format table and styles Normal (0), Heading
// (1, based on Normal) and Sub (2, based on Heading); each style's format
// names the style, and its masks say what it sets itself.
struct StyleDoc {
  texttest::Doc doc;
  DOCUMENTSTR* d = doc.get();
  int32_t plain = -1, bold = -1;
  StyleDoc() {
    CHARFMTSTR c{};
    txtDefaultCharFormat(&c);
    plain = txtAddCharFormat(d, &c, -1);
    c.attributes = static_cast<uint16_t>((c.attributes & ~CF_WEIGHT) | 7);
    bold = txtAddCharFormat(d, &c, -1);
  }
  int32_t Format(int32_t style, int16_t left, int16_t first, int16_t right, int32_t charFormat) {
    PARAFMTSTR* f = fmtGrowTable(d, d->paraFormats);
    f->style = static_cast<uint16_t>(style);
    f->values[0] = left;
    f->values[1] = right;
    f->values[2] = first;
    f->values[5] = 100;
    f->charFormat = static_cast<uint16_t>(charFormat);
    return d->paraFormats.count - 1;
  }
  void Style(int32_t base, int32_t format, uint32_t paraMask, uint32_t charMask = 0) {
    PARASTYLESTR* s = fmtGrowTable(d, d->paraStyles);
    s->baseStyle = static_cast<uint16_t>(base);
    s->paraFormat = static_cast<uint16_t>(format);
    s->paraMask = paraMask;
    s->charMask = charMask;
  }
  const PARAFMTSTR& StyleFormat(int32_t s) { return d->paraFormats.entries[d->paraStyles.entries[s].paraFormat]; }
};

TEST(StylePropagation, ARedefinitionReachesFormatsAndStylesTwoLevelsDown) {
  StyleDoc sd;
  DOCUMENTSTR* d = sd.d;
  const int32_t normal = sd.Format(0, 0, 0, 0, sd.plain);
  const int32_t heading = sd.Format(1, 0, 150, 0, sd.plain);
  const int32_t sub = sd.Format(2, 0, 150, 60, sd.plain);
  sd.Style(0, normal, 0);
  sd.Style(0, heading, 0x44);  // its own style, and its first-line indent
  sd.Style(1, sub, 0x42);      // its own style, and its right indent
  // Paragraphs of Normal: one with the style's left indent, one set apart.
  const int32_t same = sd.Format(0, 0, 0, 0, sd.plain);
  const int32_t apart = sd.Format(0, 600, 0, 0, sd.plain);
  PARAFMTSTR redefined = d->paraFormats.entries[normal];
  redefined.values[0] = 300;                       // left indent 0 -> 300
  redefined.flags = 2;                             // centred
  redefined.charFormat = static_cast<uint16_t>(sd.bold);
  ASSERT_EQ(stylePropagate(d, 0, &redefined), 1);

  struct Row {
    const char* what;
    const PARAFMTSTR* f;
    int16_t left, first, right;
    uint16_t align;
    int32_t charFormat;
  };
  const Row rows[] = {
      {"a format with the style's value takes the new one", &d->paraFormats.entries[same], 300, 0, 0, 2, sd.bold},
      {"a left indent set apart stays", &d->paraFormats.entries[apart], 600, 0, 0, 2, sd.bold},
      {"a style based on it follows, keeping its first-line indent", &sd.StyleFormat(1), 300, 150, 0, 2, sd.bold},
      {"two levels down, keeping its right indent", &sd.StyleFormat(2), 300, 150, 60, 2, sd.bold},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(r.f->values[0], r.left) << r.what;
    EXPECT_EQ(r.f->values[2], r.first) << r.what;
    EXPECT_EQ(r.f->values[1], r.right) << r.what;
    EXPECT_EQ(r.f->flags & 7, r.align) << r.what;
    EXPECT_EQ(r.f->charFormat, r.charFormat) << r.what;
  }
  for (int32_t s = 0; s < 3; ++s) EXPECT_TRUE(d->paraStyles.entries[s].flags & STYLE_MARK) << s;
}

// A derived style that sets its own character fields (mask 0x80 with the
// weight in the character mask) keeps them when its base changes size.
TEST(StylePropagation, ADerivedStyleKeepsTheCharacterFieldsItSets) {
  StyleDoc sd;
  DOCUMENTSTR* d = sd.d;
  const int32_t normal = sd.Format(0, 0, 0, 0, sd.plain);
  const int32_t heading = sd.Format(1, 0, 0, 0, sd.bold);
  sd.Style(0, normal, 0);
  sd.Style(0, heading, 0xC0, 128 /* weight */);
  CHARFMTSTR big = d->charFormats.entries[sd.plain];
  big.size = 400;
  const int32_t bigIndex = txtAddCharFormat(d, &big, -1);
  PARAFMTSTR redefined = d->paraFormats.entries[normal];
  redefined.charFormat = static_cast<uint16_t>(bigIndex);
  ASSERT_EQ(stylePropagate(d, 0, &redefined), 1);
  const CHARFMTSTR& got = d->charFormats.entries[sd.StyleFormat(1).charFormat];
  EXPECT_EQ(got.size, 400);
  EXPECT_EQ(got.attributes & CF_WEIGHT, 7);
}

// Two styles based on each other: each is visited once and both follow.
TEST(StylePropagation, ACycleOfStylesIsVisitedOnce) {
  StyleDoc sd;
  DOCUMENTSTR* d = sd.d;
  const int32_t a = sd.Format(0, 0, 0, 0, sd.plain);
  const int32_t b = sd.Format(1, 0, 0, 90, sd.plain);
  sd.Style(1, a, 0x40);
  sd.Style(0, b, 0x42);
  PARAFMTSTR redefined = d->paraFormats.entries[a];
  redefined.values[0] = 450;
  ASSERT_EQ(stylePropagate(d, 0, &redefined), 1);
  EXPECT_EQ(sd.StyleFormat(1).values[0], 450);
  EXPECT_EQ(sd.StyleFormat(1).values[1], 90);
  EXPECT_TRUE(d->paraStyles.entries[0].flags & STYLE_MARK);
  EXPECT_TRUE(d->paraStyles.entries[1].flags & STYLE_MARK);
}

}  // namespace

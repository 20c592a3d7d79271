// Format-change codes: the selector table, returning to the paragraph's
// default, rewriting of selector-0 values, and the format at a place.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <iterator>
#include <string>

#include "text/fmttables.h"
#include "store/pararecords.h"
#include "store/tests/fmttest.h"
#include "text/charfmt.h"
#include "text/textstore.h"

namespace {

constexpr uint16_t kDefault = TC_DEFAULT_VALUE;

CHARFMTSTR Fmt(int16_t size, int16_t style = 0) {
  CHARFMTSTR f{};
  f.style = style;
  f.size = size;
  f.attributes = 4;
  f.spacing = 50;
  f.pitch = 50;
  return f;
}

// Formats: 0 the plain default, 1 of character style 1, 2 style 1's own
// format, 3 the default format of paragraph format 1 (every attribute set).
struct CodeDoc : fmttest::Doc {
  CodeDoc() {
    fmttest::Add(*this, d.charFormats) = Fmt(166);
    fmttest::Add(*this, d.charFormats) = Fmt(300, 1);
    fmttest::Add(*this, d.charFormats) = Fmt(400, 1);
    CHARFMTSTR rich = Fmt(240);
    rich.font = 2;
    rich.attributes = 0x0084 | 0x0020 | 0x0040 | 0x0200;
    rich.color = 5;
    rich.spacing = 55;
    rich.pitch = 45;
    rich.offset = -10;
    rich.superSize = 70;
    rich.smallCaps = 75;
    fmttest::Add(*this, d.charFormats) = rich;
    fmttest::Add(*this, d.paraFormats).charFormat = 0;
    fmttest::Add(*this, d.paraFormats).charFormat = 3;
    fmttest::Add(*this, d.charStyles).charFormat = 0;
    fmttest::Add(*this, d.charStyles).charFormat = 2;
  }
  const CHARFMTSTR& F(int i) { return d.charFormats.entries[i]; }
};

bool Same(const CHARFMTSTR& a, const CHARFMTSTR& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(FormatCodes, SelectorTable) {
  CodeDoc doc;
  PARAGRAPHSTR para{};
  para.paraFormat = 1;
  const CHARFMTSTR start = doc.F(0);
  const CHARFMTSTR& def = doc.F(3);
  struct Case {
    uint16_t selector;
    uint16_t value;
    std::function<void(CHARFMTSTR&)> expect;
  } cases[] = {
      {1, 7, [](CHARFMTSTR& f) { f.font = 7; }},
      {1, kDefault, [&](CHARFMTSTR& f) { f.font = def.font; }},
      {2, 300, [](CHARFMTSTR& f) { f.size = 300; }},
      {2, kDefault, [&](CHARFMTSTR& f) { f.size = def.size; }},
      {3, 9, [](CHARFMTSTR& f) { f.color = 9; }},
      {3, kDefault, [&](CHARFMTSTR& f) { f.color = def.color; }},
      {4, 60, [](CHARFMTSTR& f) { f.spacing = 60; }},
      {4, kDefault, [&](CHARFMTSTR& f) { f.spacing = def.spacing; }},
      {5, 40, [](CHARFMTSTR& f) { f.pitch = 40; }},
      {5, kDefault, [&](CHARFMTSTR& f) { f.pitch = def.pitch; }},
      {6, static_cast<uint16_t>(-30), [](CHARFMTSTR& f) { f.offset = -30; }},
      {6, kDefault, [&](CHARFMTSTR& f) { f.offset = def.offset; }},
      {7, 80, [](CHARFMTSTR& f) { f.superSize = 80; }},
      {7, kDefault, [&](CHARFMTSTR& f) { f.superSize = def.superSize; }},
      {8, 7, [](CHARFMTSTR& f) { f.attributes = (f.attributes & ~0xF) | 7; }},
      {8, 0x17, [](CHARFMTSTR& f) { f.attributes = (f.attributes & ~0xF) | 7; }},
      {8, kDefault, [&](CHARFMTSTR& f) { f.attributes = (f.attributes & ~0xF) | (def.attributes & 0xF); }},
      {9, 1, [](CHARFMTSTR& f) { f.attributes |= 0x10; }},
      {9, 2, [](CHARFMTSTR& f) { f.attributes |= 0x20; }},
      {9, kDefault, [&](CHARFMTSTR& f) { f.attributes |= def.attributes & 0x30; }},
      {10, 1, [](CHARFMTSTR& f) { f.attributes |= 0x40; }},
      {10, kDefault, [](CHARFMTSTR& f) { f.attributes |= 0x40; }},
      {11, 1, [](CHARFMTSTR&) {}},
      {12, 1, [](CHARFMTSTR& f) { f.attributes |= 0x80; }},
      {12, kDefault, [](CHARFMTSTR& f) { f.attributes |= 0x80; }},
      {13, 3, [](CHARFMTSTR& f) { f.attributes |= 0x800; }},
      {14, 1, [](CHARFMTSTR& f) { f.attributes |= 0x200; }},
      {15, 75, [](CHARFMTSTR& f) { f.smallCaps = 75; }},
      {15, kDefault, [&](CHARFMTSTR& f) { f.smallCaps = def.smallCaps; }},
      {16, 5, [](CHARFMTSTR& f) { f.value = 5; }},
      {16, kDefault, [&](CHARFMTSTR& f) { f.value = def.value; }},
      {0, kDefault, [&](CHARFMTSTR& f) { f = def; }},
      {0, 3, [&](CHARFMTSTR& f) { f = def; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "selector " << c.selector << " value " << c.value);
    GXCHAR code[5] = {TC_FORMAT, c.selector, c.value, 42, TC_FORMAT};
    CHARFMTSTR running = start;
    CHARFMTSTR want = start;
    c.expect(want);
    EXPECT_EQ(txtApplyFormatCode(doc.get(), &para, code, &running), 42);
    EXPECT_TRUE(Same(running, want));
  }

  // Switching an on/off attribute off again.
  CHARFMTSTR on = def;
  for (uint16_t sel : {10, 12, 13, 14}) {
    GXCHAR code[5] = {TC_FORMAT, sel, 0, 0, TC_FORMAT};
    txtApplyFormatCode(doc.get(), &para, code, &on);
  }
  EXPECT_EQ(on.attributes & (0x40 | 0x80 | 0x800 | 0x200), 0);
}

// Entry 1 has character style 1, whose own format is entry 2: the code
// still names entry 1 after it was applied, so a second layout (each label
// of a print run is laid out again) reads the same format as the first.
TEST(FormatCodes, SelectorZeroNamesTheSameEntryEveryTimeItIsApplied) {
  CodeDoc doc;
  PARAGRAPHSTR para{};
  GXCHAR code[5] = {TC_FORMAT, 0, 1, 0, TC_FORMAT};
  for (int pass = 0; pass < 2; ++pass) {
    CHARFMTSTR f = doc.F(0);
    txtApplyFormatCode(doc.get(), &para, code, &f);
    EXPECT_TRUE(Same(f, doc.F(1))) << "pass " << pass;
    EXPECT_EQ(code[2], 1) << "pass " << pass;
  }
  GXCHAR outside[5] = {TC_FORMAT, 0, 99, 0, TC_FORMAT};
  CHARFMTSTR g = doc.F(0);
  txtApplyFormatCode(doc.get(), &para, outside, &g);
  EXPECT_TRUE(Same(g, doc.F(0)));  // an index outside the table changes nothing
  EXPECT_EQ(outside[2], 99);

  // The default of a character style other than the paragraph default's.
  CHARFMTSTR out;
  txtCharStyleBaseFormat(doc.get(), 1, 1, &out);
  EXPECT_TRUE(Same(out, doc.F(2)));
  txtCharStyleBaseFormat(doc.get(), -1, 1, &out);
  EXPECT_TRUE(Same(out, doc.F(3)));
  txtCharStyleBaseFormat(doc.get(), 0, 1, &out);
  EXPECT_TRUE(Same(out, doc.F(3)));
}

TEST(FormatCodes, FormatAtAPlace) {
  CodeDoc doc;
  // "a", size 300, "b", strike-out, "c".
  const std::u16string text = {u'a', 1, 2, 300, 0, 1, u'b', 1, 13, 1, 0, 1, u'c'};
  PARAGRAPHSTR* p = docNewParagraph(doc.get(), static_cast<uint32_t>(text.size()), 0);
  for (size_t i = 0; i < text.size(); ++i) p->text[i] = text[i];
  p->paraFormat = 1;
  EXPECT_EQ(txtFormatAtOffset(doc.get(), p, 0), 3);
  const int32_t big = txtFormatAtOffset(doc.get(), p, 6);
  EXPECT_EQ(big, 4);
  EXPECT_EQ(doc.F(big).size, 300);
  const int32_t struck = txtFormatAtOffset(doc.get(), p, 12);
  EXPECT_EQ(struck, 5);
  EXPECT_EQ(doc.F(struck).attributes & CF_STRIKE, CF_STRIKE);
  EXPECT_EQ(txtFormatAtOffset(doc.get(), p, 6), big);  // found again, not added

  uint32_t length = 99;
  EXPECT_EQ(txtFormatAtParagraphStart(doc.get(), p, &length), 3);
  EXPECT_EQ(length, 0u);

  TEXTPOSSTR pos{};
  pos.paragraph = p;
  pos.offset = 0;
  pos.format = 3;
  EXPECT_EQ(txtPosApplyFormatCodes(doc.get(), &pos), 0);  // on a character
  pos.offset = 1;
  EXPECT_EQ(txtPosApplyFormatCodes(doc.get(), &pos), 1);
  EXPECT_EQ(pos.offset, 6);
  EXPECT_EQ(pos.format, big);

  // Codes opening a paragraph.
  const std::u16string opening = {1, 2, 300, 0, 1, 1, 13, 1, 0, 1, u'x'};
  PARAGRAPHSTR* q = docNewParagraph(doc.get(), static_cast<uint32_t>(opening.size()), 0);
  for (size_t i = 0; i < opening.size(); ++i) q->text[i] = opening[i];
  q->paraFormat = 1;
  EXPECT_EQ(txtFormatAtParagraphStart(doc.get(), q, &length), struck);
  EXPECT_EQ(length, 10u);
  docFreeParagraph(doc.get(), p, 0);
  docFreeParagraph(doc.get(), q, 0);
}

// The format past runs of plain text of every length around the steps the
// scan takes: a size code is found wherever it stands, and the units next
// to the control units (0, 4, 0xFFFF) count as plain text.
TEST(FormatCodes, ACodeIsFoundAfterAPlainRunOfAnyLength) {
  CodeDoc doc;
  const char16_t plain[] = {u'a', 0, 4, 0xFFFF, u'z'};
  for (size_t run = 0; run < 40; ++run) {
    std::u16string text;
    for (size_t i = 0; i < run; ++i) text += plain[i % std::size(plain)];
    const uint32_t code = static_cast<uint32_t>(text.size());
    text += std::u16string{1, 2, 300, 0, 1};
    for (size_t i = 0; i < 19; ++i) text += plain[i % std::size(plain)];
    PARAGRAPHSTR* p = docNewParagraph(doc.get(), static_cast<uint32_t>(text.size()), 0);
    ASSERT_NE(p, nullptr);
    for (size_t i = 0; i < text.size(); ++i) p->text[i] = text[i];
    p->paraFormat = 1;
    EXPECT_EQ(txtFormatAtOffset(doc.get(), p, code), 3) << "run " << run;
    const int32_t after = txtFormatAtOffset(doc.get(), p, static_cast<uint32_t>(text.size()));
    ASSERT_GE(after, 0) << "run " << run;
    EXPECT_EQ(doc.F(after).size, 300) << "run " << run;
    docFreeParagraph(doc.get(), p, 0);
  }
}

}  // namespace

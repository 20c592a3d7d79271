// Change lists: the elements written between two character formats, by
// hand for the cases that matter, and read back by the text engine's
// format reader over random pairs of formats.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "doc/fmtservices.h"
#include "doc/textstore.h"
#include "store/tests/fmttest.h"
#include "text/charfmt.h"

using namespace fmttest;

namespace {

constexpr uint16_t M = 0x8000;

CHARFMTSTR Format(int16_t style, int16_t size, uint16_t attributes = 4) {
  return CHARFMTSTR{style, 0, size, 0, attributes, 0, 0, 0, 50, 50, 0, 0, 0};
}

// Formats: 0 the default style's own (240 units), 1 the style "Strong"'s
// own (bold), 2 the paragraph format's default character format: the
// default style at 200 units. One paragraph of that paragraph format.
class ChangeLists : public ::testing::Test {
 protected:
  void SetUp() override {
    Add(doc_, doc_->charFormats) = Format(0, 240);
    Add(doc_, doc_->charFormats) = Format(1, 240, 7);
    Add(doc_, doc_->charFormats) = Format(0, 200);
    Add(doc_, doc_->charStyles).charFormat = 0;
    CHARSTYLESTR& strong = Add(doc_, doc_->charStyles);
    strong.charFormat = 1;
    strong.baseStyle = 0;
    Add(doc_, doc_->paraFormats).charFormat = 2;
    para_.paraFormat = 0;
  }
  std::vector<uint16_t> Diff(const CHARFMTSTR& from, const CHARFMTSTR& to) {
    char16_t out[DLG_CHANGE_LIST_UNITS];
    const int32_t n = dlgDiffCharFormats(doc_.get(), &para_, &from, &to, out);
    return std::vector<uint16_t>(out, out + n);
  }
  // The format the reader holds after the list, from `from`.
  CHARFMTSTR Read(const CHARFMTSTR& from, std::vector<uint16_t> list) {
    CHARFMTSTR f = from;
    for (size_t i = 0; i + TC_FORMAT_UNITS <= list.size(); i += TC_FORMAT_UNITS)
      txtApplyFormatCode(doc_.get(), &para_, reinterpret_cast<GXCHAR*>(&list[i]), &f);
    return f;
  }
  Doc doc_;
  PARAGRAPHSTR para_{};
};

std::string Show(const std::vector<uint16_t>& units) {
  std::string s;
  char b[8];
  for (uint16_t u : units) {
    std::snprintf(b, sizeof b, "%X ", u);
    s += b;
  }
  return s;
}

TEST_F(ChangeLists, EachChangeIsTheNewValueOrBackToTheStyle) {
  const CHARFMTSTR para = Format(0, 200);
  auto with = [](CHARFMTSTR f, void (*edit)(CHARFMTSTR*)) {
    edit(&f);
    return f;
  };
  const struct {
    const char* what;
    CHARFMTSTR from, to;
    std::vector<uint16_t> want;
  } cases[] = {
      {"a size", para, Format(0, 300), {1, 2, 300, 0, 1}},
      // The paragraph's default format is what the style gives here.
      {"a size back to the style's", Format(0, 300), para, {1, 2, M, 0, 1}},
      {"the style's own size is no way back in this paragraph", Format(0, 300), Format(0, 240), {1, 2, 240, 0, 1}},
      {"the fourth field", para, with(para, [](CHARFMTSTR* f) { f->value = 5; }), {1, 16, 5, 0, 1}},
      // Bytes in their order (small capitals, colour, spacing, pitch, size
      // percentage), then the offset, negative as a 16-bit value.
      {"lowered and coloured", para,
       with(para, [](CHARFMTSTR* f) { f->offset = -25, f->superSize = 80, f->color = 5, f->smallCaps = 75; }),
       {1, 15, 75, 0, 1, 1, 3, 5, 0, 1, 1, 7, 80, 0, 1, 1, 6, 0xFFE7, 0, 1}},
      // Attribute fields: weight, underline, italic, 0x0800, all
      // capitals, 0x0040; each value shifted down.
      {"attributes", para, Format(0, 200, 0x4 | 0x20 | 0x80 | 0x200 | 0x40 | 0x800),
       {1, 9, 2, 0, 1, 1, 12, 1, 0, 1, 1, 13, 1, 0, 1, 1, 14, 1, 0, 1, 1, 10, 1, 0, 1}},
      {"bold back to the style's weight", Format(0, 200, 7), para, {1, 8, M, 0, 1}},
      // Another style: its format first, then what differs from it.
      {"into a style", para, Format(1, 300, 7), {1, 0, 1, 0, 1, 1, 2, 300, 0, 1}},
      {"into a style, its weight taken off", para, Format(1, 240, 4), {1, 0, 1, 0, 1, 1, 8, 4, 0, 1}},
      // Back to the style of the paragraph's default format: that format
      // is loaded, so a field equal to the style's own format but not to
      // the paragraph's still needs its element.
      {"back to the paragraph's style", Format(1, 240, 7), para, {1, 0, M, 0, 1}},
      {"back to the paragraph's style at the style's own size", Format(1, 300, 7), Format(0, 240),
       {1, 0, M, 0, 1, 1, 2, 240, 0, 1}},
      {"equal formats", para, para, {}},
      // Fields mixed on either side are left out.
      {"mixed fields", Format(0, 300),
       with(para, [](CHARFMTSTR* f) {
         f->size = static_cast<int16_t>(M), f->color = 255, f->offset = 127, f->mixed = CFM_ITALIC;
         f->attributes = 0x84;
       }),
       {}},
      // A mixed style changes no style, and the old one is the reference.
      {"a mixed style", Format(1, 300, 7), with(para, [](CHARFMTSTR* f) { f->style = static_cast<int16_t>(M); }),
       {1, 2, 200, 0, 1, 1, 8, 4, 0, 1}},
      {"a mixed style, back to the old style's size", Format(1, 300, 7),
       with(Format(1, 240, 7), [](CHARFMTSTR* f) { f->style = static_cast<int16_t>(M); }), {1, 2, M, 0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint16_t> got = Diff(c.from, c.to);
    EXPECT_EQ(Show(got), Show(c.want));
  }
}

TEST_F(ChangeLists, CodesTableAndTheParagraphsDefaultFormat) {
  CHARFMTSTR f{3, 4, 300, 9, static_cast<uint16_t>(7 | 0x30 | 0x80 | 0x800 | 0x200 | 0x40), 0, 75, 6, 40, 60, 80, -30, 0};
  int32_t codes[DLG_CHANGE_CODES];
  dlgCharFormatToCodes(&f, codes);
  const std::vector<int32_t> want = {3, 4, 300, 6, 40, 60, -30, 80, 7, 3, 1, DLG_CODE_MIXED, 1, 1, 1, 75, 9};
  EXPECT_EQ(std::vector<int32_t>(codes, codes + DLG_CHANGE_CODES), want);
  // A change record: every field mixed.
  CHARFMTSTR mixed{};
  mixed.style = mixed.font = mixed.size = mixed.value = static_cast<int16_t>(M);
  mixed.mixed = 255;
  mixed.smallCaps = mixed.color = mixed.spacing = mixed.pitch = mixed.superSize = 255;
  mixed.offset = 127;
  dlgCharFormatToCodes(&mixed, codes);
  for (int32_t i = 0; i < DLG_CHANGE_CODES; ++i) EXPECT_EQ(codes[i], DLG_CODE_MIXED) << i;

  CHARFMTSTR out{};
  EXPECT_EQ(dlgParaDefaultCharFormat(doc_.get(), &para_, &out), 2);
  EXPECT_EQ(out.size, 200);
  PARAGRAPHSTR stray{};
  stray.paraFormat = 7;  // no such paragraph format: the first character format
  EXPECT_EQ(dlgParaDefaultCharFormat(doc_.get(), &stray, &out), 0);
  EXPECT_EQ(out.size, 240);
}

// Any two formats: the list read from the first gives the second, and a
// value is 0x8000 only where the second equals what the style gives.
TEST_F(ChangeLists, ReadBackFromTheFirstFormatTheyGiveTheSecond) {
  std::vector<uint32_t> seeds = {1, 2, 3, 1234};
  const uint32_t fresh = std::random_device{}();
  std::printf("ChangeLists: fresh seed %u\n", fresh);
  seeds.push_back(fresh);
  for (uint32_t seed : seeds) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    auto pick = [&](std::initializer_list<int32_t> values) {
      return *(values.begin() + rng() % values.size());
    };
    auto random = [&] {
      CHARFMTSTR f = Format(static_cast<int16_t>(rng() % 2), static_cast<int16_t>(pick({200, 240, 300})));
      // Style 1's own fields are what its text starts with.
      if (f.style == 1 && rng() % 2) f.attributes = 7;
      f.font = static_cast<int16_t>(rng() % 2);
      f.value = static_cast<int16_t>(pick({0, 0, 5}));
      f.attributes = static_cast<uint16_t>((f.attributes & CF_WEIGHT) | (rng() % 2 ? 0x10 : 0) |
                                           (rng() % 3 == 0 ? 0x80 | 0x40 : 0) | (rng() % 4 == 0 ? 0xA00 : 0));
      if (rng() % 3 == 0) f.attributes = static_cast<uint16_t>((f.attributes & ~CF_WEIGHT) | pick({4, 7}));
      f.color = static_cast<uint8_t>(pick({0, 0, 5}));
      f.spacing = static_cast<uint8_t>(pick({50, 50, 40}));
      f.pitch = static_cast<uint8_t>(pick({50, 60}));
      f.smallCaps = static_cast<uint8_t>(pick({0, 0, 75}));
      f.offset = static_cast<int8_t>(pick({0, 0, 30, -25}));
      f.superSize = f.offset ? 80 : 0;
      return f;
    };
    for (int32_t round = 0; round < 300; ++round) {
      const CHARFMTSTR from = random(), to = random();
      const std::vector<uint16_t> list = Diff(from, to);
      const CHARFMTSTR got = Read(from, list);
      ASSERT_TRUE(std::memcmp(&got, &to, sizeof got) == 0)
          << "round " << round << ": " << Show(list) << " size " << got.size << "/" << to.size << " style "
          << got.style << "/" << to.style << " attributes " << got.attributes << "/" << to.attributes;
      ASSERT_EQ(list.size() % TC_FORMAT_UNITS, 0u);
      ASSERT_LE(list.size(), static_cast<size_t>(DLG_CHANGE_LIST_UNITS));
    }
  }
}

}  // namespace

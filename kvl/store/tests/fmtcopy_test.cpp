// Copying format-table entries into another document.
#include <gtest/gtest.h>

#include "store/charstyles.h"
#include "store/fmtcopy.h"
#include "store/tests/fmttest.h"

using namespace fmttest;

namespace {

void SetName(char16_t* dst, const std::u16string& name) {
  for (size_t i = 0; i < name.size(); ++i) dst[i] = name[i];
}

class CopyFormats : public ::testing::Test {
 protected:
  void SetUp() override {
    AddFixedColours(src_);
    AddFixedColours(dst_);
    GXCOLORTAB& custom = Add(src_, src_->colours);  // 16
    custom.rgb = 0x123456;
    gxGetColorName(custom.name, 30, custom.rgb);
    SetName(Add(src_, src_->fonts).face, u"Courier");
    SetName(Add(src_, src_->fonts).face, u"Arial");
    SetName(Add(dst_, dst_->fonts).face, u"Arial");

    Add(src_, src_->charFormats) = CHARFMTSTR{0, 0, 240, 0, 4, 0, 0, 0, 50, 50, 0, 0, 0};
    Add(src_, src_->charFormats) = CHARFMTSTR{1, 0, 240, 0, 7, 0, 0, 16, 50, 50, 0, 0, 0};
    CHARSTYLESTR& normal = Add(src_, src_->charStyles);
    SetName(normal.name, u"Default");
    CHARSTYLESTR& strong = Add(src_, src_->charStyles);
    SetName(strong.name, u"Strong");
    strong.baseStyle = 0;
    strong.charFormat = 1;
    Add(dst_, dst_->charFormats) = CHARFMTSTR{0, 0, 240, 0, 4, 0, 0, 0, 50, 50, 0, 0, 0};
    SetName(Add(dst_, dst_->charStyles).name, u"Default");

    std::vector<TABSTOPSTR> stops = {{1, 0, 900}};
    Add(src_, src_->tabLists).defaultDistance = 600;
    TABLISTSTR& tabs = Add(src_, src_->tabLists);
    tabs.count = 1;
    tabs.defaultDistance = 600;
    tabs.stops = static_cast<TABSTOPSTR*>(vpAlloc(src_->pools[0], sizeof(TABSTOPSTR)));
    tabs.stops[0] = stops[0];
    Add(src_, src_->bullets).kind = 1;
    Add(src_, src_->bullets) = BULLETSTR{4, 0, 10, 20, 16, 0x2022, 1};
    winInitLineSpecs(&Add(src_, src_->paraBorders).outline, 1);
    BORDERSTR& border = Add(src_, src_->paraBorders);
    border.outline = BORDERLINESTR{1, 16, {17, 33, 50}};
    border.shade = SHADESTR{0, 1, 100, 0, 16, 0};

    Add(src_, src_->paraFormats).values[5] = 100;
    PARAFMTSTR& heading = Add(src_, src_->paraFormats);
    heading = PARAFMTSTR{0x2, 0, 0, {0, 0, 0, 0, 0, 120}, 1, 1, 1, 1, 0, 1};
    PARASTYLESTR& body = Add(src_, src_->paraStyles);
    SetName(body.name, u"Body");
    PARASTYLESTR& h = Add(src_, src_->paraStyles);
    SetName(h.name, u"Heading");
    h.baseStyle = 0;
    h.nextStyle = 0;
    h.paraFormat = 1;

    Add(dst_, dst_->paraFormats).values[5] = 100;
    SetName(Add(dst_, dst_->paraStyles).name, u"Body");
  }
  Doc src_, dst_;
};

TEST_F(CopyFormats, AParagraphFormatBringsEverythingItNames) {
  int32_t index = docMapParaFormat(src_.get(), dst_.get(), 1);
  ASSERT_GT(index, 0);
  const PARAFMTSTR& f = dst_->paraFormats.entries[index];
  EXPECT_EQ(f.values[5], 120);

  // The style by name, with its base mapped to the target's "Body".
  ASSERT_LT(f.style, dst_->paraStyles.count);
  EXPECT_EQ(std::u16string(dst_->paraStyles.entries[f.style].name), u"Heading");
  EXPECT_EQ(dst_->paraStyles.entries[f.style].baseStyle, 0);
  EXPECT_EQ(dst_->paraStyles.entries[f.style].paraFormat, index);

  // The character format with its font, style and colour in the target.
  const CHARFMTSTR& cf = dst_->charFormats.entries[f.charFormat];
  EXPECT_EQ(std::u16string(dst_->fonts.entries[cf.font].face), u"Courier");  // added
  EXPECT_EQ(dst_->fonts.count, 2);
  EXPECT_EQ(std::u16string(dst_->charStyles.entries[cf.style].name), u"Strong");
  ASSERT_EQ(dst_->colours.count, 17);
  EXPECT_EQ(dst_->colours.entries[cf.color].rgb, 0x123456u);

  EXPECT_EQ(dst_->tabLists.entries[f.tabList].stops[0].position, 900);
  const BULLETSTR& b = dst_->bullets.entries[f.bullet];
  EXPECT_EQ(b.value10, 0x2022);
  EXPECT_EQ(b.color, 16);
  EXPECT_EQ(b.charFormat, f.charFormat);
  const BORDERSTR& br = dst_->paraBorders.entries[f.border];
  EXPECT_EQ(br.outline.color, 16);
  EXPECT_EQ(br.shade.color1, 16);

  // Copying again adds nothing new.
  int32_t counts[] = {dst_->paraFormats.count, dst_->charFormats.count, dst_->colours.count, dst_->paraStyles.count};
  EXPECT_EQ(docMapParaFormat(src_.get(), dst_.get(), 1), index);
  int32_t after[] = {dst_->paraFormats.count, dst_->charFormats.count, dst_->colours.count, dst_->paraStyles.count};
  EXPECT_EQ(std::vector<int32_t>(counts, counts + 4), std::vector<int32_t>(after, after + 4));
}

TEST_F(CopyFormats, StyleLoopsAndBadIndexesFail) {
  // Two deleted styles based on each other never end up found by name.
  PARASTYLESTR& a = src_->paraStyles.entries[0];
  PARASTYLESTR& h = src_->paraStyles.entries[1];
  a.flags = STYLE_DELETED;
  a.baseStyle = 1;
  h.flags = STYLE_DELETED;
  h.baseStyle = 0;
  EXPECT_EQ(docMapParaStyle(src_.get(), dst_.get(), 1), -1);
  EXPECT_EQ(docMapParaFormat(src_.get(), dst_.get(), 7), -1);
  EXPECT_EQ(docMapCharFormat(src_.get(), dst_.get(), -1), -1);
  src_->charStyles.entries[1].baseStyle = 1;
  src_->charStyles.entries[0].baseStyle = 1;
  EXPECT_GE(docMapCharStyle(src_.get(), dst_.get(), 1), 0);
}

TEST(CharSummaries, MixedFieldsComeFromTheConcreteFormat) {
  CHARFMTSTR s{0, static_cast<int16_t>(0x8000), 300, 0, 0x0081, 0x01 | 0x04, 255, 3, 50, 255, 0, 127, 0};
  CHARFMTSTR c{0, 4, 240, 0, 0x0014, 0, 75, 5, 60, 70, 0, -20, 0};
  docResolveMixedCharFormat(&s, &c);
  EXPECT_EQ(s.font, 4);
  EXPECT_EQ(s.size, 300);
  EXPECT_EQ(s.smallCaps, 75);
  EXPECT_EQ(s.color, 3);
  EXPECT_EQ(s.pitch, 70);
  EXPECT_EQ(s.offset, -20);
  EXPECT_EQ(s.attributes, 0x0004);  // weight and italic from the concrete format
  EXPECT_EQ(s.mixed, 0);
}

}  // namespace

// Colour mapping between documents: colours match by name, new ones fill a
// free slot or are appended, and the table stops growing at 250 entries.
#include "text/colorremap.h"

#include <gtest/gtest.h>

#include <string>

#include "gxmemman/pool.h"
#include "gxwin/colortab.h"
#include "text/tests/textdoc.h"

namespace {

void SetColours(DOCUMENTSTR* d, const std::vector<std::pair<std::u16string, uint32_t>>& colours) {
  auto* t = static_cast<GXCOLORTAB*>(vpAlloc(d->pools[0], static_cast<uint32_t>(colours.size() + 1) * sizeof(GXCOLORTAB)));
  for (size_t i = 0; i < colours.size(); ++i) {
    t[i] = GXCOLORTAB{};
    for (size_t k = 0; k < colours[i].first.size() && k < 29; ++k) t[i].name[k] = colours[i].first[k];
    t[i].rgb = colours[i].second;
  }
  d->colours.entries = t;
  d->colours.count = static_cast<int32_t>(colours.size());
}

std::u16string Name(const GXCOLORTAB& e) { return std::u16string(e.name); }

TEST(ColourMapping, MatchesByNameAndAddsNewColoursOnce) {
  texttest::Doc src, dst;
  SetColours(src.get(), {{u"Black", 0}, {u"Sky", 0xFFC080}, {u"Rust", 0x2040A0}, {u"sky", 0x1}});
  SetColours(dst.get(), {{u"Black", 0}, {u"Sky", 0x00FF00}});
  // Same name, other value: the target's entry and value stay.
  EXPECT_EQ(txtMapColor(src.get(), dst.get(), 1, 0), 1);
  EXPECT_EQ(dst->colours.entries[1].rgb, 0x00FF00u);
  // With the update flag the target takes the source's value.
  EXPECT_EQ(txtMapColor(src.get(), dst.get(), 1, 1), 1);
  EXPECT_EQ(dst->colours.entries[1].rgb, 0xFFC080u);
  // Names compare exactly: "sky" is another colour.
  EXPECT_EQ(txtMapColor(src.get(), dst.get(), 3, 0), 2);
  // A new colour is appended once.
  EXPECT_EQ(txtMapColor(src.get(), dst.get(), 2, 0), 3);
  EXPECT_EQ(txtMapColor(src.get(), dst.get(), 2, 0), 3);
  EXPECT_EQ(dst->colours.count, 4);
  EXPECT_EQ(Name(dst->colours.entries[3]), u"Rust");
  // 254 is never mapped; a byte past the source's table maps to 0.
  EXPECT_EQ(txtMapColor(src.get(), dst.get(), 254, 0), 254);
  EXPECT_EQ(txtMapColor(src.get(), dst.get(), 90, 0), 0);
}

TEST(ColourMapping, FreeSlotsAndTheTableLimit) {
  texttest::Doc src, dst;
  SetColours(src.get(), {{u"Black", 0}, {u"Rust", 0x2040A0}, {u"Sea", 0x804000}});
  SetColours(dst.get(), {{u"Black", 0}, {u"Old", 5}});
  dst->colours.entries[1].flags = 1;  // a free slot
  EXPECT_EQ(txtMapColor(src.get(), dst.get(), 1, 0), 1);
  EXPECT_EQ(Name(dst->colours.entries[1]), u"Rust");
  EXPECT_EQ(dst->colours.count, 2);
  // A full table (250 entries) maps further new colours to 0.
  std::vector<std::pair<std::u16string, uint32_t>> many;
  for (int i = 0; i < TXT_COLOR_TABLE_LIMIT; ++i) many.push_back({u"c" + std::u16string(1, char16_t(0x100 + i)), 0u});
  SetColours(dst.get(), many);
  EXPECT_EQ(txtMapColor(src.get(), dst.get(), 2, 0), 0);
  EXPECT_EQ(dst->colours.count, TXT_COLOR_TABLE_LIMIT);
}

TEST(ColourMapping, RecordsMapEveryColourByte) {
  texttest::Doc src, dst;
  SetColours(src.get(), {{u"Black", 0}, {u"Rust", 0x2040A0}, {u"Sea", 0x804000}});
  SetColours(dst.get(), {{u"Black", 0}, {u"Sea", 0x804000}});
  SHADESTR shade{0, 1, 100, 100, 1, 255};
  ASSERT_EQ(txtRemapShadeColors(src.get(), dst.get(), &shade, 1), 1);
  EXPECT_EQ(shade.color1, 2);
  EXPECT_EQ(shade.color2, 255);  // the default grey stays
  BORDERLINESTR box[4] = {{1, 2, {1, 0, 0}}, {1, 1, {1, 0, 0}}, {1, 254, {1, 0, 0}}, {1, 0, {1, 0, 0}}};
  ASSERT_EQ(txtRemapBoxLineColors(src.get(), dst.get(), box), 1);
  EXPECT_EQ(box[0].color, 1);
  EXPECT_EQ(box[1].color, 2);
  EXPECT_EQ(box[2].color, 254);
  EXPECT_EQ(box[3].color, 0);
}

// A text appearance set maps its two fills and its outline colour; other
// fields stay. Against a full target, colours known there by name still map
// to their entries while new ones fall to 0.
TEST(ColourMapping, TextAppearanceMapsBothFillsAndTheOutline) {
  texttest::Doc src, dst;
  SetColours(src.get(), {{u"Black", 0}, {u"Rust", 0x2040A0}, {u"Sea", 0x804000}, {u"Gold", 0x00C0FF}});
  SetColours(dst.get(), {{u"Black", 0}, {u"Gold", 0x00C0FF}, {u"Sea", 0x804000}});
  TEXTFXSTR fx{};
  fx.textFill = SHADESTR{0, 1, 100, 100, 1, 2};
  fx.shadowFill = SHADESTR{0, 1, 50, 100, 3, 255};
  fx.outlineColour = 1;
  fx.outlineWidth = 17;
  ASSERT_EQ(txtRemapCellBorderColors(src.get(), dst.get(), &fx), 1);
  EXPECT_EQ(fx.textFill.color1, 3);  // Rust, appended
  EXPECT_EQ(fx.textFill.color2, 2);  // Sea
  EXPECT_EQ(fx.shadowFill.color1, 1);  // Gold
  EXPECT_EQ(fx.shadowFill.color2, 255);
  EXPECT_EQ(fx.outlineColour, 3);  // Rust again, added once
  EXPECT_EQ(fx.outlineWidth, 17);
  EXPECT_EQ(dst->colours.count, 4);

  std::vector<std::pair<std::u16string, uint32_t>> many;
  for (int i = 0; i < TXT_COLOR_TABLE_LIMIT - 1; ++i) many.push_back({u"c" + std::u16string(1, char16_t(0x100 + i)), 0u});
  many.push_back({u"Sea", 0x804000});
  SetColours(dst.get(), many);
  fx.textFill = SHADESTR{0, 1, 100, 100, 1, 2};
  fx.outlineColour = 3;
  ASSERT_EQ(txtRemapCellBorderColors(src.get(), dst.get(), &fx), 1);
  EXPECT_EQ(fx.textFill.color1, 0);  // Rust: no room
  EXPECT_EQ(fx.textFill.color2, TXT_COLOR_TABLE_LIMIT - 1);  // Sea, by name
  EXPECT_EQ(fx.outlineColour, 0);  // Gold: no room
  EXPECT_EQ(dst->colours.count, TXT_COLOR_TABLE_LIMIT);
}

}  // namespace

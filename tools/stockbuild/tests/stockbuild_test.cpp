// The stock file builder: description errors name their line; values that do
// not fit their fields are refused instead of being cut.
#include <gtest/gtest.h>

#include "stockbuild.h"

namespace {

TEST(StockBuild, DescriptionErrorsNameTheLine) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"stock S\n  page 1 1\n  colour 1 2\n", "line 3: unknown stock statement \"colour\""},
      {"part P\n", "line 1: part outside a stock"},
      {"stock S\n  page 10mm\n", "line 2: page <w> <h>"},
      {"stock S\n  page 1 1\npart P\n  size 1xx 2\n", "line 4: unknown part statement \"size\""},
      {"strings latin\n", "line 1: strings utf16 or ansi"},
      {"frobnicate\n", "line 1: unknown statement \"frobnicate\""},
      {"stock S\n  page 1 1\npart P\nchain\n  hole 3\n", "line 5: unknown chain statement \"hole\""},
      {"template T\n", "line 1: template outside a stock"},
      {"stock S\n  template\n", "line 2: template <stock name>"},
      {"stock S\n  template T\n  size 1 1\n", "line 3: unknown template statement \"size\""},
      {"stock S\n  template T\n  colour 1 2\n", "line 3: unknown template statement \"colour\""},
      {"stock S\n  template T\n  partcolour 0 1 2 3\n", "line 3: partcolour counts parts from 1"},
  };
  for (const Case& c : cases) {
    stockbuild::Description d;
    std::string error;
    EXPECT_FALSE(stockbuild::Parse(c.text, &d, &error)) << c.text;
    EXPECT_EQ(error, c.error);
  }
}

TEST(StockBuild, ValuesThatDoNotFitAreRefused) {
  stockbuild::Description d;
  std::string error;
  std::vector<uint8_t> out;
  ASSERT_TRUE(stockbuild::Parse("stock S\n  page 1 1\n", &d, &error));
  EXPECT_FALSE(stockbuild::Write(d, &out, &error));  // no part
  d.stocks[0].parts.resize(26);
  EXPECT_FALSE(stockbuild::Write(d, &out, &error));  // too many parts
  d.stocks[0].parts.resize(1);
  d.types.resize(1);
  d.version = 0x30000;
  EXPECT_FALSE(stockbuild::Write(d, &out, &error));  // no design types before 0x30001
  // Compact files keep 16-bit pool offsets.
  d.version = 0x50000;
  d.types.assign(1, stockbuild::TypeEntry{});
  for (int i = 0; i < 4000; ++i) {
    stockbuild::TypeEntry t;
    t.name = "type" + std::to_string(i);
    t.description = "a long description " + std::to_string(i);
    d.types.push_back(t);
  }
  EXPECT_FALSE(stockbuild::Write(d, &out, &error));
  d.version = 0x50010;
  EXPECT_TRUE(stockbuild::Write(d, &out, &error)) << error;
  EXPECT_EQ(stockbuild::FromMm(25.4), 1200);
}

// A stock with a second label template: the record's head counts two
// appearance records, each a 16-byte header (stock name, reserved, value,
// sheet artwork, sheet colour blue, green, red, reserved) and one 8-byte
// part entry (blue, green, red, reserved, artwork); the sheet header, the
// part item and the pool follow. Every byte written by hand from the
// record's table.
TEST(StockBuild, ASecondLabelTemplateIsASecondAppearanceRecord) {
  const char* text =
      "stock S\n  page 1200 600\n  colour 10 20 30\n  appearance 5\n"
      "  template T2\n    colour 1 2 3\n    appearance 7\n    partcolour 1 40 50 60\n"
      "part P\n  size 600 600\n  colour 70 80 90\n";
  stockbuild::Description d;
  std::string error;
  ASSERT_TRUE(stockbuild::Parse(text, &d, &error)) << error;
  std::vector<uint8_t> out;
  stockbuild::Layout layout;
  ASSERT_TRUE(stockbuild::Write(d, &out, &error, &layout)) << error;
  ASSERT_EQ(layout.recordOffsets.size(), 1u);
  const std::vector<uint8_t> expected = {
      // Head: 2 appearances, 1 part, 1 item, 16 pool bytes, 132 body bytes
      // (2 x 24 + 22 + 46 + 16).
      0x02, 0x00, 0x01, 0x00, 0x01, 0x00, 0x10, 0x00, 0x84, 0x00, 0x00, 0x00,
      // Appearance 0: name "S" (pool 0), value 5, no artwork, colour
      // 10 20 30 stored blue first; part P 70 80 90.
      0x00, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1E, 0x14, 0x0A, 0x00,
      0x5A, 0x50, 0x46, 0x00, 0x00, 0x00, 0x00, 0x00,
      // Appearance 1: name "T2" (pool 4), value 7, colour 1 2 3; part P
      // 40 50 60.
      0x04, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x02, 0x01, 0x00,
      0x3C, 0x32, 0x28, 0x00, 0x00, 0x00, 0x00, 0x00,
      // Sheet header: no description, 1200 x 600, 1 sheet, 1 side, no side
      // names, flags 0x800 (UTF-16 strings).
      0x00, 0x00, 0xB0, 0x04, 0x00, 0x00, 0x58, 0x02, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x08, 0x00, 0x00,
      // Part item: block "P" (pool 10), type "" (pool 14), 1 x 1, origin,
      // step and margins 0, 600 x 600, no chain, flags 0.
      0x0A, 0x00, 0x0E, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x58, 0x02, 0x00, 0x00, 0x58, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      // Pool: "S", "T2", "P", "" in UTF-16.
      0x53, 0x00, 0x00, 0x00, 0x54, 0x00, 0x32, 0x00, 0x00, 0x00, 0x50, 0x00, 0x00, 0x00, 0x00, 0x00};
  const size_t at = layout.recordOffsets[0];
  ASSERT_LE(at + expected.size(), out.size());
  EXPECT_EQ(std::vector<uint8_t>(out.begin() + static_cast<std::ptrdiff_t>(at),
                                 out.begin() + static_cast<std::ptrdiff_t>(at + expected.size())),
            expected);

  // A template colouring a part the stock does not have is refused.
  ASSERT_TRUE(stockbuild::Parse(std::string(text) + "  template T3\n    partcolour 2 1 1 1\n", &d, &error));
  EXPECT_FALSE(stockbuild::Write(d, &out, &error));
  EXPECT_EQ(error, "stock \"S\": template \"T3\" colours part 2 of 1");
}

// A product table row whose sizes are too large for design units is
// refused, whichever column holds them; the same row with real sizes reads.
TEST(StockBuild, ProductSizesBeyondASheetAreRefused) {
  const std::string head =
      "brand\tpart\tequivalent_of\tpaper\tpaper_w_mm\tpaper_h_mm\tdescription\tshape\twidth_mm\theight_mm\t"
      "outer_radius_mm\thole_radius_mm\tcorner_round_mm\twaste_mm\tlayouts (nx ny x0 y0 dx dy; mm)\n";
  auto row = [](const std::string& paperW, const std::string& width, const std::string& layout) {
    return "Maker\tP1\t\tA4\t" + paperW + "\t297\tlabel\trectangle\t" + width + "\t50\t\t\t0\t\t" + layout + "\n";
  };
  const struct {
    std::string table;
    bool ok;
  } cases[] = {
      {head + row("210", "60", "2 1 10 10 70 0"), true},
      {head + row("1e9", "60", "2 1 10 10 70 0"), false},
      {head + row("210", "1e300", "2 1 10 10 70 0"), false},
      {head + row("210", "60", "2 1 10 10 42333333 0"), false},
  };
  for (const auto& c : cases) {
    std::vector<stockbuild::Maker> makers;
    std::string error;
    EXPECT_EQ(stockbuild::ParseProducts(c.table, 5000, &makers, &error), c.ok) << c.table << error;
  }
}

}  // namespace

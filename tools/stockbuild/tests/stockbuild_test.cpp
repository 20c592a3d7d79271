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

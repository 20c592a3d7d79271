// The collage's rules: the grid sizes a label offers, the grid fitted to the
// pictures found, which picture each tile shows, the shuffled order and the
// repeat pattern, each checked against a small model of the rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "designs/collage.h"
#include "doc/document.h"
#include "gxwin/colortab.h"

namespace {

std::vector<std::pair<int, int>> Sizes(int32_t w, int32_t h) {
  int32_t c[20], r[20];
  artCollageGridSizes(w, h, c, r);
  std::vector<std::pair<int, int>> out;
  for (int i = 0; i < 20; ++i) out.emplace_back(c[i], r[i]);
  return out;
}

TEST(Collage, GridSizesFollowTheLabel) {
  const auto square = Sizes(1000, 1000);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(square[i], std::make_pair(i + 1, i + 1));
  const auto wide = Sizes(2000, 1000);
  const std::vector<std::pair<int, int>> first = {{1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {6, 3}};
  const std::vector<std::pair<int, int>> got(wide.begin(), wide.begin() + 6);
  EXPECT_EQ(got, first);
  const auto tall = Sizes(1000, 3000);
  EXPECT_EQ(tall[5], std::make_pair(2, 6));
  EXPECT_EQ(tall[0], std::make_pair(1, 1));  // never below one
}

TEST(Collage, FittedGrid) {
  int32_t c[20], r[20];
  artCollageGridSizes(2000, 1000, c, r);
  struct Case {
    int32_t found, columns, rows;
  } cases[] = {
      {5, 2, 1},   // 3 x 2 would leave a tile empty
      {6, 3, 2},   // exactly
      {1, 1, 1},   // never before the first
      {2, 2, 1},
  };
  for (const Case& k : cases) {
    const int32_t i = artCollageFitGrid(c, r, k.found);
    EXPECT_EQ(c[i], k.columns) << k.found;
    EXPECT_EQ(r[i], k.rows) << k.found;
  }
}

TEST(Collage, TilesOfEachArrangement) {
  EXPECT_EQ(artCollageTiles(1, 0, 4, 9, {}), (std::vector<int32_t>{0, 1, 2, 3, 0, 1, 2, 3, 0}));
  EXPECT_EQ(artCollageTiles(0, 0, 4, 9, {}), (std::vector<int32_t>{0, 1, 2, 3, -1, -1, -1, -1, -1}));
  EXPECT_EQ(artCollageTiles(2, 0, 4, 6, {}), (std::vector<int32_t>{0, 1, 2, 3, -1, -1}));
  EXPECT_EQ(artCollageTiles(1, 1, 3, 7, {2, 0, 1, 1}), (std::vector<int32_t>{0, 1, 2, 2, 0, 1, 1}));
  EXPECT_EQ(artCollageTiles(1, 0, 12, 16, {}),
            (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0, 1, 2, 3}));
}

// Random sizes: the order is a permutation kept once made; the pattern is
// runs of `found` entries, each a permutation of the pictures, as long as
// found x floor((tiles - 1) / found), and kept while it fits.
TEST(Collage, ShuffleAndPatternAgainstTheirRules) {
  const uint32_t seed = std::random_device{}();
  std::printf("seed %u\n", seed);
  std::srand(seed);
  std::mt19937 rng(seed);
  for (int round = 0; round < 200; ++round) {
    const int32_t n = static_cast<int32_t>(rng() % 30);
    std::vector<int32_t> order;
    artCollageShuffle(&order, n);
    std::vector<int32_t> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    for (int32_t i = 0; i < n; ++i) ASSERT_EQ(sorted[static_cast<size_t>(i)], i);
    const std::vector<int32_t> kept = order;
    artCollageShuffle(&order, n);
    EXPECT_EQ(order, kept);
    const int32_t tiles = 2 + static_cast<int32_t>(rng() % 60), found = 1 + static_cast<int32_t>(rng() % (tiles - 1));
    std::vector<int32_t> pattern;
    int32_t period = 0;
    artCollagePattern(&pattern, &period, tiles, found);
    ASSERT_EQ(static_cast<int32_t>(pattern.size()), found * ((tiles - 1) / found));
    EXPECT_EQ(period, found);
    for (size_t run = 0; run < pattern.size(); run += static_cast<size_t>(found)) {
      std::vector<int32_t> part(pattern.begin() + static_cast<long>(run), pattern.begin() + static_cast<long>(run) + found);
      std::sort(part.begin(), part.end());
      for (int32_t i = 0; i < found; ++i) ASSERT_EQ(part[static_cast<size_t>(i)], i);
    }
    const std::vector<int32_t> same = pattern;
    artCollagePattern(&pattern, &period, tiles, found);
    EXPECT_EQ(pattern, same);
  }
  for (int i = 0; i < 1000; ++i) {
    const int32_t r = artCollageRandom(7);
    ASSERT_GE(r, 0);
    ASSERT_LT(r, 7);
  }
}

}  // namespace

#include "gxwin/gdi.h"
#include "kvos/utf.h"
#include "kvpictures.h"
#include "kvtest.h"

namespace {

// The composed picture: tile t (row by row) shows picture tiles[t], an
// empty tile the background colour.
// The colour list's entry for the collage's background colour: the first
// entry holding it, else the first white, else the first entry.
TEST(Collage, ColourEntryOfTheBackground) {
  const struct {
    const char* what;
    std::vector<uint32_t> table;
    uint32_t colour;
    int32_t index;
  } cases[] = {
      {"found", {0x000000, 0x0000FF, 0xFFFFFF, 0x00FF00}, 0x00FF00, 3},
      {"the first of two", {0x0000FF, 0xFFFFFF, 0x0000FF}, 0x0000FF, 0},
      {"missing: white", {0x000000, 0x0000FF, 0xFFFFFF, 0xFFFFFF}, 0x123456, 2},
      {"missing, no white: the first", {0x000000, 0x0000FF}, 0x123456, 0},
      {"the entry's flag byte is not the colour", {0x000000, 0x01FFFF00}, 0xFFFF00, 1},
      {"an empty table", {}, 0xFFFFFF, 0},
  };
  for (const auto& c : cases) {
    std::vector<GXCOLORTAB> entries(c.table.size());
    for (size_t i = 0; i < c.table.size(); ++i) entries[i].rgb = c.table[i];
    DOCUMENTSTR d{};
    d.colours.entries = entries.empty() ? nullptr : entries.data();
    d.colours.count = static_cast<int32_t>(entries.size());
    EXPECT_EQ(artColourIndex(&d, c.colour), c.index) << c.what;
  }
  EXPECT_EQ(artColourIndex(nullptr, 0xFFFFFF), 0);
}

TEST(Collage, ComposedTiles) {
  const std::string dir = kvtest::NewTempDir("collage");
  std::vector<std::u16string> files;
  const uint32_t rgb[2] = {0xFF2040u, 0x10C030u};
  for (int i = 0; i < 2; ++i) {
    const std::string f = dir + "/p" + std::to_string(i) + ".png";
    const uint32_t c = rgb[i];
    ASSERT_TRUE(kvtest::WriteFile(f, kvtest::MakePng(6, 6, [c](uint32_t, uint32_t) { return 0xFF000000u | c; })));
    files.push_back(kvos::ToUtf16(f));
  }
  const std::u16string out = kvos::ToUtf16(dir + "/collage.png");
  ASSERT_EQ(artComposeCollage(out.c_str(), 3, 1, 0x0000FF, 20, {1, -1, 0}, files), 1);
  HDC dc = gxGetDIBDC(60, 20);
  ASSERT_NE(dc, nullptr);
  gxSetMapMode(dc, GX_MM_TEXT);
  const std::string bytes = kvtest::ReadFile(dir + "/collage.png");
  const RECT all{0, 0, 60, 20};
  ASSERT_TRUE(gxDrawImageFile(dc, reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()),
                              &all, 0));
  auto rgbAt = [dc](int x) {
    const COLORREF c = gxGetPixel(dc, x, 10);
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
  };
  EXPECT_EQ(rgbAt(10), rgb[1]);
  EXPECT_EQ(rgbAt(30), 0xFF0000u);  // the background, 0x00BBGGRR given
  EXPECT_EQ(rgbAt(50), rgb[0]);
  gxDeleteDC(dc);

  // The progress counts each picture once, as it is first drawn; an answer
  // of 0 stops the work and the file is left as it was.
  struct Run {
    std::vector<int32_t> heard;
    int32_t stopAt;  // the count answered with 0 (0: never)
  };
  auto progress = [](int32_t done, void* user) -> int32_t {
    auto* run = static_cast<Run*>(user);
    run->heard.push_back(done);
    return done == run->stopAt ? 0 : 1;
  };
  const struct {
    const char* name;
    int32_t stopAt;
    std::vector<int32_t> heard;
    int32_t result;
  } cases[] = {
      {"to the end", 0, {1, 2}, 1},
      {"stopped at the first", 1, {1}, 0},
      {"stopped at the last", 2, {1, 2}, 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    ASSERT_TRUE(kvtest::WriteFile(dir + "/collage.png", "before"));
    Run run{{}, k.stopAt};
    EXPECT_EQ(artComposeCollage(out.c_str(), 2, 2, 0x0000FF, 20, {0, 1, 0, 1}, files, progress, &run), k.result);
    EXPECT_EQ(run.heard, k.heard);
    EXPECT_EQ(kvtest::ReadFile(dir + "/collage.png") == "before", k.result == 0);
  }
}

}  // namespace

// The write geometry of a label restated in a few lines and compared with
// what a simulated drive receives, over random vendor pages: the time
// estimate, the refusal of speeds that leave nothing to write, and the
// WRITE commands (number, block count, addresses) of the whole label.
#include <chrono>
#include <cstdio>
#include <optional>
#include <random>

#include "llsfixture.h"

namespace {

using llstest::Drive;
using llstest::Drives;

struct Page {
  uint16_t rpmNum, rpmDen, facNum, facDen, minPasses;
  uint16_t spacingNum, spacingDen, divisor;
  uint32_t largest;
  int32_t overlap;
};

struct Geometry {
  double minutes = 0;
  HRESULT refused = 0;  // PrintBitmap's answer when it refuses the label
  uint32_t blocksPerWrite = 0, writes = 0;
};

// The rules: passes from the overlap and the entry's minimum, pitch from the
// ring spacing, revolutions across 25-58 mm, blocks per revolution cut into
// equal writes of at most 26 (or the drive's own limit), and every block of
// the label after the first two written, in whole writes.
Geometry Model(const Page& p) {
  Geometry g;
  uint32_t passes = uint32_t(std::max<int32_t>(p.overlap, p.minPasses));
  if (passes == 0) passes = 1;
  const double rpm = double(p.rpmNum) / p.rpmDen, factor = double(p.facNum) / p.facDen;
  const double pitch = double(p.spacingNum) / p.spacingDen / p.divisor / passes;
  const uint32_t revolutions = uint32_t(std::trunc(33.0 / pitch * 1000));
  g.minutes = std::trunc(double(revolutions) / uint32_t(rpm) * 100) / 100;
  const uint32_t frames = uint32_t(std::trunc(factor * 441000 / rpm));
  uint32_t b = uint32_t(std::trunc(factor * 4500 / rpm));
  if (b == 0) {
    g.refused = LlsCode(LLS_E_SPEED);
    return g;
  }
  const uint32_t largest = std::min<uint32_t>(p.largest == 0 ? 65536 : p.largest, 26);
  uint32_t k = 1;
  while (b % k || b / k > largest) ++k;
  b /= k;
  const uint32_t rings = revolutions / passes;
  const uint32_t total = (frames / 98) * rings * passes / b * b;
  if (total < b + 2) {
    g.refused = LlsCode(LLS_E_SPACING);
    return g;
  }
  g.blocksPerWrite = b;
  g.writes = (total - 2) / b;
  return g;
}

Page RandomPage(std::mt19937& rng) {
  auto pick = [&](uint32_t lo, uint32_t hi) { return std::uniform_int_distribution<uint32_t>(lo, hi)(rng); };
  static const uint32_t largest[] = {0, 5, 9, 13, 26, 26, 27, 200};
  Page p;
  p.rpmNum = uint16_t(pick(1500, 12000));
  p.rpmDen = uint16_t(pick(1, 3));
  p.facNum = uint16_t(pick(1, 240));
  p.facDen = uint16_t(pick(1, 8));
  p.minPasses = uint16_t(pick(0, 3));
  p.spacingNum = uint16_t(pick(1500, 9000));
  p.spacingDen = uint16_t(pick(1, 2));
  p.divisor = uint16_t(pick(1, 2));
  p.largest = largest[pick(0, 7)];
  p.overlap = int32_t(pick(0, 4)) - 1;
  return p;
}

std::string Describe(const Page& p) {
  char s[200];
  std::snprintf(s, sizeof s, "rpm %u/%u factor %u/%u min %u spacing %u/%u divisor %u largest %u overlap %d", p.rpmNum,
                p.rpmDen, p.facNum, p.facDen, p.minPasses, p.spacingNum, p.spacingDen, p.divisor, p.largest,
                p.overlap);
  return s;
}

class Geometries : public Drives {
 protected:
  void Check(uint32_t seed) {
    std::printf("label geometry seed %u\n", seed);
    std::mt19937 rng(seed);
    const std::string file = llstest::WriteFile(
        "geometry.bmp", llstest::BitmapBytes(16, 16, [](uint32_t x, uint32_t y) {
          return std::tuple<int, int, int>{int(x * 16), int(y * 16), 128};
        }));
    for (int round = 0; round < 6; ++round) {
      const Page p = RandomPage(rng);
      SCOPED_TRACE("seed " + std::to_string(seed) + ": " + Describe(p));
      const Geometry want = Model(p);
      if (object) object->Release();
      object = nullptr;
      Use({Drive("KORVALIN", "LF",
                 aspi::aspiSimPage({{p.rpmNum, p.rpmDen, p.facNum, p.facDen, p.minPasses}}, p.spacingNum,
                                   p.spacingDen, p.divisor, p.largest))});
      ASSERT_EQ(Init(), 0);
      double minutes = -1;
      ASSERT_EQ(object->GetTimeEstimate(0, 0, p.overlap, &minutes), 0);
      EXPECT_DOUBLE_EQ(minutes, want.minutes);
      const HRESULT started = object->PrintBitmap(0, 0, p.overlap, llstest::Wide(file).c_str());
      if (want.refused) {
        EXPECT_EQ(started, want.refused);
        EXPECT_TRUE(sims[0]->State().writes.empty());
        continue;
      }
      ASSERT_EQ(started, 0);
      std::printf("  %u writes of %u blocks\n", want.writes, want.blocksPerWrite);
      int32_t percent = -1;
      EXPECT_EQ(WaitForEnd(&percent), 0);
      EXPECT_EQ(percent, 10000);
      const std::vector<aspi::SimWrite> writes = sims[0]->State().writes;
      ASSERT_EQ(writes.size(), want.writes);
      for (size_t k = 0; k < writes.size(); ++k) {
        ASSERT_TRUE(writes[k].accepted) << k;
        ASSERT_EQ(writes[k].blocks, want.blocksPerWrite) << k;
        ASSERT_EQ(writes[k].address, 236935 + want.blocksPerWrite * (k + 1)) << k;
      }
    }
  }
};

TEST_F(Geometries, FixedSeeds) {
  for (uint32_t seed : {1u, 2u, 70u}) Check(seed);
}

TEST_F(Geometries, AFreshSeed) {
  Check(uint32_t(std::chrono::steady_clock::now().time_since_epoch().count()));
}

}  // namespace

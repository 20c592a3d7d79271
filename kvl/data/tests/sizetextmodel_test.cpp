// Size texts of data playlists against the unit-step rule computed here
// in plain 64-bit arithmetic, over random sizes of every magnitude up to
// the largest a 64-bit count holds. Fixed seeds, then a fresh one printed
// each run.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "data/playlist.h"

namespace {

std::string ModelSizeText(uint64_t size) {
  static const char* const units[] = {"B", "KB", "MB", "GB"};
  uint64_t divisor = 1;
  int steps = 0;
  while (steps < 3 && size / divisor >= 1000) {
    divisor *= 1024;
    ++steps;
  }
  const uint64_t quotient = size / divisor;
  char text[64];
  if (quotient >= 100 || divisor == 1) {
    std::snprintf(text, sizeof text, "%llu %s", static_cast<unsigned long long>(quotient), units[steps]);
  } else if (quotient >= 10) {
    std::snprintf(text, sizeof text, "%llu.%01llu %s", static_cast<unsigned long long>(quotient),
                  static_cast<unsigned long long>(size * 10 / divisor % 10), units[steps]);
  } else {
    std::snprintf(text, sizeof text, "%llu.%02llu %s", static_cast<unsigned long long>(quotient),
                  static_cast<unsigned long long>(size * 100 / divisor % 100), units[steps]);
  }
  return text;
}

TEST(SizeTextModel, RandomSizesOfEveryMagnitude) {
  std::vector<uint32_t> seeds = {1, 2, 3, 99};
  const uint32_t fresh = std::random_device{}();
  std::printf("size text model: fresh seed %u\n", fresh);
  seeds.push_back(fresh);
  for (uint32_t seed : seeds) {
    std::mt19937_64 rng(seed);
    for (int i = 0; i < 5000; ++i) {
      // A random magnitude, then a random value below it.
      const int bits = int(rng() % 65);
      const uint64_t size = bits == 64 ? rng() : bits == 0 ? 0 : rng() & ((uint64_t(1) << bits) - 1);
      char16_t buffer[64];
      const int32_t n = plSizeText(size, buffer, 64);
      const std::string got(buffer, buffer + n);
      ASSERT_EQ(got, ModelSizeText(size)) << "seed " << seed << " size " << size;
    }
  }
  // The largest counts stay in gigabytes and are never shown negative.
  char16_t buffer[64];
  const int32_t n = plSizeText(UINT64_MAX, buffer, 64);
  EXPECT_EQ(std::string(buffer, buffer + n), "17179869183 GB");
}

}  // namespace

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "bcbcc/progress.h"

namespace {

// The rule restated over 64-bit integers: a step value v of a helper with
// scale s over start ... end lands at start + round(v * (end - start) / s),
// halves away from zero (no scaling when the range equals the scale), held
// within start ... end.
struct Model {
  int64_t scale = 1000, start = 0, end = 1000;

  static int64_t Round(int64_t num, int64_t den) {
    if (den == 0) return 0;
    const bool negative = (num < 0) != (den < 0);
    const int64_t n = num < 0 ? -num : num, d = den < 0 ? -den : den;
    const int64_t q = (2 * n + d) / (2 * d);
    return negative ? -q : q;
  }
  int64_t At(int64_t v) const {
    const int64_t range = end - start;
    if (range != scale) v = Round(v * range, scale);
    int64_t at = v + start;
    if (at < start) at = start;
    if (at > end) at = end;
    return at;
  }
};

TEST(ProgressHelper, ChildOverTheMiddleHalfOfItsParent) {
  bcProgressHelper parent;
  bcProgressHelper child;
  child.SetupForChild(250, 750, &parent);
  const struct {
    int32_t value, expected;
  } cases[] = {{0, 250}, {500, 500}, {1000, 750}, {1500, 750}, {-1, 250}, {-400, 250}, {1, 251}, {3, 252}};
  for (const auto& c : cases) EXPECT_EQ(child.GetProgress(c.value), c.expected) << c.value;
}

TEST(ProgressHelper, SetupsWithAndWithoutParent) {
  bcProgressHelper none;
  EXPECT_EQ(none.GetScale(), 1000);
  EXPECT_EQ(none.GetStart(), 0);
  EXPECT_EQ(none.GetEnd(), 1000);

  bcProgressHelper hundred(100, nullptr);  // 0 ... 100, scale 100: no scaling
  EXPECT_EQ(hundred.GetEnd(), 100);
  EXPECT_EQ(hundred.GetProgress(37), 37);

  bcProgressHelper outer(200, 600, nullptr);  // scale 1000 over 200 ... 600
  EXPECT_EQ(outer.GetScale(), 1000);
  EXPECT_EQ(outer.GetProgress(500), 400);
  // A step of 7 over all of the outer range: 7 steps of 400 / 7.
  bcProgressHelper steps(7, &outer);
  EXPECT_EQ(steps.GetStart(), 200);
  EXPECT_EQ(steps.GetEnd(), 600);
  EXPECT_EQ(steps.GetProgress(1), 257);  // 57.14 rounds down
  EXPECT_EQ(steps.GetProgress(6), 543);  // 342.86 rounds up
  EXPECT_EQ(steps.GetProgress(7), 600);

  // Halves go away from zero: 1 of 8 over 0 ... 4 is 0.5.
  bcProgressHelper half(0, 4, nullptr);
  bcProgressHelper eighths(8, &half);
  EXPECT_EQ(eighths.GetProgress(1), 1);
  EXPECT_EQ(eighths.GetProgress(3), 2);  // 1.5
}

// Random nestings against the model; a fresh seed each run besides fixed
// ones (a failing seed is kept in the fixed list).
TEST(ProgressHelper, RandomNestingsFollowTheModel) {
  std::vector<uint32_t> seeds = {1, 2, 3, 66, 2024, 777777};
  const uint32_t fresh = std::random_device{}();
  std::printf("ProgressHelper: fresh seed %u\n", fresh);
  seeds.push_back(fresh);
  for (uint32_t seed : seeds) {
    std::mt19937 rng(seed);
    auto pick = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };
    for (int round = 0; round < 300; ++round) {
      std::vector<bcProgressHelper> chain(1);
      std::vector<Model> models(1);
      // The outermost helper: the default, a scale, or a range of its own.
      switch (pick(0, 2)) {
        case 1: {
          const int32_t s = pick(1, 10000);
          chain[0].Setup(s, nullptr);
          models[0] = Model{s, 0, s};
          break;
        }
        case 2: {
          const int32_t a = pick(-5000, 5000), b = pick(-5000, 10000);
          chain[0].SetupForChild(a, b, nullptr);
          models[0] = Model{1000, a, b};
          break;
        }
        default:
          break;
      }
      const int depth = pick(1, 6);
      chain.reserve(depth + 1);
      for (int d = 0; d < depth; ++d) {
        const bcProgressHelper& parent = chain.back();
        const Model& pm = models.back();
        bcProgressHelper child;
        Model cm;
        if (pick(0, 1)) {
          const int32_t s = pick(1, 10000);
          child.Setup(s, &parent);
          cm = Model{s, pm.start, pm.end};
        } else {
          const int64_t ps = pm.scale;
          const int32_t a = pick(static_cast<int32_t>(-ps / 4), static_cast<int32_t>(ps + ps / 4));
          const int32_t b = pick(a, static_cast<int32_t>(ps + ps / 4));
          child.SetupForChild(a, b, &parent);
          cm = Model{1000, pm.At(a), pm.At(b)};
        }
        chain.push_back(child);
        models.push_back(cm);
      }
      for (size_t i = 0; i < chain.size(); ++i) {
        ASSERT_EQ(chain[i].GetStart(), models[i].start) << "seed " << seed << " round " << round << " level " << i;
        ASSERT_EQ(chain[i].GetEnd(), models[i].end) << "seed " << seed << " round " << round << " level " << i;
        for (int k = 0; k < 8; ++k) {
          const int32_t s = static_cast<int32_t>(models[i].scale);
          const int32_t v = pick(-s / 2, s + s / 2);
          ASSERT_EQ(chain[i].GetProgress(v), models[i].At(v))
              << "seed " << seed << " round " << round << " level " << i << " value " << v;
        }
      }
    }
  }
}

}  // namespace

// Zeroed pixel blocks: every size, small or large (the large ones aligned
// and asked for large pages), comes zeroed, holds its bytes and goes back
// with std::free; a size that overflows is refused.
#include "kvos/pixelblock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

namespace {

TEST(PixelBlock, ZeroedWritableAndFreedWithFree) {
  constexpr size_t kMiB = size_t{1} << 20;
  struct Case {
    size_t count, unit;
  } cases[] = {{1, 1}, {1000, 4}, {4 * kMiB - 1, 1}, {kMiB, 4}, {kMiB + 1, 4}, {4000 * 3000, 4}, {4000 * 3, 3000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + " x " + std::to_string(c.unit));
    const size_t size = c.count * c.unit;
    auto* p = static_cast<uint8_t*>(kvos::ZeroedPixels(c.count, c.unit));
    ASSERT_NE(p, nullptr);
    if (size >= 4 * kMiB) EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % (2 * kMiB), 0u);
    size_t nonZero = 0;
    for (size_t i = 0; i < size; i += 4093) nonZero += p[i] != 0;
    nonZero += p[size - 1] != 0;
    EXPECT_EQ(nonZero, 0u);
    p[0] = 1;
    p[size - 1] = 2;  // the whole size is the caller's
    EXPECT_EQ(p[size - 1], 2);
    std::free(p);
  }
  EXPECT_EQ(kvos::ZeroedPixels(SIZE_MAX / 2, 3), nullptr);
  EXPECT_EQ(kvos::ZeroedPixels(SIZE_MAX - 1, 1), nullptr);
}

}  // namespace

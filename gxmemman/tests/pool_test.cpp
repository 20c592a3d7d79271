#include "gxmemman/pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <thread>
#include <random>
#include <vector>

#include "../pool_internal.h"

namespace {

using gxpool::kChunkHeader;
using gxpool::kPoolAlign;

GXPOOLINFO Info(GXPOOL* pool) {
  GXPOOLINFO info{};
  EXPECT_TRUE(gxVpPoolInfo(pool, &info));
  return info;
}

bool AllZero(const void* p, size_t n) {
  auto* b = static_cast<const uint8_t*>(p);
  for (size_t i = 0; i < n; ++i)
    if (b[i]) return false;
  return true;
}

#if !defined(KV_POOL_MALLOC)
// Chunks, segments and size rounding (the usual build; with KV_POOL_MALLOC
// every block is a malloc block of its own, tested further below).

class PoolTest : public ::testing::Test {
 protected:
  void SetUp() override { pool_ = vpCreatePool(0, 0, 4096, 1024, 1); }
  void TearDown() override { vpFreePool(pool_); }
  GXPOOL* pool_ = nullptr;
};

TEST_F(PoolTest, ZeroByteBlockIsValid) {
  void* p = vmAlloc(0, 1);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(vmSize(p), 0u);
  vmFree(p);
  vmFree(nullptr);
  EXPECT_EQ(vmSize(nullptr), 0u);
}

TEST_F(PoolTest, ThresholdDecidesChunkOrLargeBlock) {
  void* atThreshold = vpAlloc(pool_, 1024);
  EXPECT_EQ(Info(pool_).largeBlocks, 0u);
  EXPECT_EQ(vmSize(atThreshold), 1024u);
  void* above = vpAlloc(pool_, 1025);
  EXPECT_EQ(Info(pool_).largeBlocks, 1u);
  EXPECT_EQ(vmSize(above), 1025u);  // exactly the request
  EXPECT_TRUE(AllZero(above, 1025));
  vmFree(above);
  EXPECT_EQ(Info(pool_).largeBlocks, 0u);
  vmFree(atThreshold);
}

TEST_F(PoolTest, ChunkSizesRoundToAlignment) {
  // Usable size is the request rounded up to the alignment.
  const uint32_t sizes[] = {1, 15, 16, 17, 100, 1023};
  for (uint32_t n : sizes) {
    void* p = vpAlloc(pool_, n);
    EXPECT_EQ(vmSize(p), (n + kPoolAlign - 1) / kPoolAlign * kPoolAlign) << n;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % kPoolAlign, 0u);
  }
}

TEST_F(PoolTest, EmptySegmentIsReturned) {
  std::vector<void*> blocks;
  for (int i = 0; i < 6; ++i) blocks.push_back(vpAlloc(pool_, 500));
  EXPECT_EQ(Info(pool_).segments, 1u);
  for (void* p : blocks) vmFree(p);
  EXPECT_EQ(Info(pool_).segments, 0u);
  void* p = vpAlloc(pool_, 8);
  EXPECT_EQ(Info(pool_).segments, 1u);
  vmFree(p);
}

// Freed neighbours merge whichever is freed first, so a request larger than
// either fits where they were.
TEST(PoolMerge, AdjacentFreeChunksMerge) {
  for (bool aFirst : {true, false}) {
    SCOPED_TRACE(aFirst ? "a freed first" : "b freed first");
    GXPOOL* pool = vpCreatePool(0, 0, 4096, 4096, 1);
    // Fill one segment with a, b and c exactly.
    const uint32_t area = 4096 + kChunkHeader;
    void* a = vpAlloc(pool, 1008);
    void* b = vpAlloc(pool, 1008);
    void* c = vpAlloc(pool, area - 3 * kChunkHeader - 2 * 1008);
    ASSERT_EQ(Info(pool).segments, 1u);
    ASSERT_EQ(Info(pool).freeBytes, 0u);
    std::memset(a, 7, 1008);
    std::memset(b, 9, 1008);
    vmFree(aFirst ? a : b);
    vmFree(aFirst ? b : a);
    // Neither freed chunk holds 1,500 bytes; the two merged do.
    void* d = vpAlloc(pool, 1500);
    EXPECT_EQ(d, a);
    EXPECT_EQ(Info(pool).segments, 1u);
    EXPECT_TRUE(AllZero(d, 1500));
    // The rest of the merged chunk serves a request of its size.
    void* e = vpAlloc(pool, 2 * 1024 - 1520 - kChunkHeader);
    EXPECT_EQ(static_cast<uint8_t*>(e), static_cast<uint8_t*>(d) + 1520);
    EXPECT_EQ(Info(pool).freeBytes, 0u);
    vmFree(e);
    vmFree(c);
    vmFree(d);
    EXPECT_EQ(Info(pool).segments, 0u);
    vpFreePool(pool);
  }
}

// A free chunk in an older segment serves a request before a new segment
// is made.
TEST(PoolMerge, FreeChunksOfEverySegmentAreFound) {
  GXPOOL* pool = vpCreatePool(0, 0, 4096, 1024, 1);
  std::vector<void*> blocks;
  for (int i = 0; i < 40; ++i) blocks.push_back(vpAlloc(pool, 496));  // 512-byte chunks
  const uint32_t segments = Info(pool).segments;
  ASSERT_GE(segments, 5u);
  void* hole = blocks[3];
  vmFree(hole);
  EXPECT_EQ(vpAlloc(pool, 400), hole);
  EXPECT_EQ(Info(pool).segments, segments);
  vpFreePool(pool);
}

TEST_F(PoolTest, GrowInPlaceThenMoveToLargeBlock) {
  auto* p = static_cast<uint8_t*>(vpAlloc(pool_, 100));
  std::memset(p, 0x5A, 100);
  auto* q = static_cast<uint8_t*>(vpRealloc(p, 600));
  EXPECT_EQ(q, p);  // the free space behind it was absorbed
  EXPECT_TRUE(AllZero(q + 112, 600 - 112));
  EXPECT_EQ(q[99], 0x5A);
  auto* r = static_cast<uint8_t*>(vpRealloc(q, 5000));
  EXPECT_NE(r, q);
  EXPECT_EQ(vmSize(r), 5000u);
  EXPECT_EQ(Info(pool_).largeBlocks, 1u);
  EXPECT_EQ(Info(pool_).segments, 0u);  // the old chunk was the only one
  for (int i = 0; i < 100; ++i) ASSERT_EQ(r[i], 0x5A);
  EXPECT_TRUE(AllZero(r + 112, 5000 - 112));
  // A large block shrunk to a few bytes stays a large block.
  auto* s = static_cast<uint8_t*>(vpRealloc(r, 4));
  EXPECT_EQ(vmSize(s), 4u);
  EXPECT_EQ(Info(pool_).largeBlocks, 1u);
  EXPECT_EQ(s[3], 0x5A);
  vmFree(s);
}

// Memory a freed pool gave back is handed out again, dirty; blocks of the
// next pool must still come zero-filled.
TEST(PoolReuse, BlocksOfAPoolAfterAFreedOneAreZero) {
  for (uint32_t size : {16u, 200u, 1000u}) {
    GXPOOL* old = vpCreatePool(0, 0, 4096, 1024, 1);
    for (int i = 0; i < 64; ++i) std::memset(vpAlloc(old, size), 0xA5, size);
    vpFreePool(old);
    GXPOOL* pool = vpCreatePool(0, 0, 4096, 1024, 1);
    for (int i = 0; i < 64; ++i) {
      void* p = vpAlloc(pool, size);
      ASSERT_TRUE(AllZero(p, size)) << size << " bytes, block " << i;
      std::memset(p, 0x5A, size);
    }
    EXPECT_TRUE(Info(pool).segments > 0);
    vpFreePool(pool);
  }
}

// A large block grown in small steps, shrunk a little and grown again keeps
// its bytes and reads zero wherever it grew.
TEST_F(PoolTest, LargeBlockGrowsAndShrinksZeroFilled) {
  const uint32_t sizes[] = {2000, 2024, 2048, 2100, 2060, 2300, 1100, 9000, 8990, 9100};
  auto* p = static_cast<uint8_t*>(vpAlloc(pool_, 1500));
  uint32_t have = 1500;
  std::memset(p, 0x11, have);
  for (uint32_t n : sizes) {
    p = static_cast<uint8_t*>(vpRealloc(p, n));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(vmSize(p), n);
    const uint32_t kept = std::min(have, n);
    for (uint32_t i = 0; i < kept; ++i) ASSERT_EQ(p[i], 0x11) << "to " << n << " at " << i;
    EXPECT_TRUE(AllZero(p + kept, n - kept)) << "to " << n;
    std::memset(p, 0x11, n);
    have = n;
  }
  EXPECT_EQ(Info(pool_).largeBlocks, 1u);
  vmFree(p);
  EXPECT_EQ(Info(pool_).largeBlocks, 0u);
}

TEST_F(PoolTest, ResizeToZeroCountsAsOneByte) {
  void* p = vpAlloc(pool_, 200);
  void* q = vpRealloc(p, 0);
  EXPECT_EQ(q, p);
  EXPECT_EQ(vmSize(q), kPoolAlign);
  vmFree(q);
}

TEST_F(PoolTest, ReallocArrayKeepsRoomyBlocks) {
  struct Case {
    uint32_t have, need, extra;
    bool same;
    uint32_t size;
  } cases[] = {
      {64, 32, 8, true, 64},    // holds need, extra given: untouched
      {64, 64, 8, true, 64},
      {64, 80, 16, false, 96},  // too small: need + extra
      {64, 32, 0, false, 32},   // extra 0 always resizes to need
  };
  for (const auto& c : cases) {
    void* p = vpAlloc(pool_, c.have);
    void* q = vpReallocArray(p, c.need, c.extra);
    EXPECT_EQ(vmSize(q), c.size);
    if (c.same) {
      EXPECT_EQ(q, p);
    }
    vmFree(q);
  }
  void* fresh = gxVpReallocEx(pool_, nullptr, 10);
  EXPECT_EQ(vmSize(fresh), 16u);
  vmFree(fresh);
}

TEST_F(PoolTest, ThresholdAboveSegmentSizeStillServes) {
  GXPOOL* pool = vpCreatePool(0, 0, 1024, 4096, 1);
  void* p = vpAlloc(pool, 3000);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(vmSize(p), 3000u);
  vpFreePool(pool);
}

TEST(SystemString, LengthPrefixedAndZeroed) {
  auto* s = static_cast<GXCHAR*>(vpAlloc(GX_SYSPOOL, 5));
  ASSERT_NE(s, nullptr);
  uint32_t len;
  std::memcpy(&len, reinterpret_cast<uint8_t*>(s) - 4, 4);
  EXPECT_EQ(len, 10u);
  EXPECT_TRUE(AllZero(s, 12));
  gxVmFreeSys(s);
  gxVmFreeSys(nullptr);
}

// Random allocations, resizes and frees against a shadow model: contents
// survive moves, growth is zero-filled, sizes follow the rules and the
// pool's structure stays consistent; at the end every segment is gone.
TEST(PoolRandom, MatchesShadowModel) {
  std::mt19937 rng(12345);
  GXPOOL* pools[] = {vpCreatePool(0, 0, 4096, 1024, 1), vpCreatePool(0, 0, 32768, 32768, 1),
                     vpCreatePool(0, 0, 4096, 4096, 1)};
  struct Shadow {
    GXPOOL* pool;
    uint32_t n;
    uint8_t fill;
    bool large;
    bool resizedToZero = false;
  };
  std::map<uint8_t*, Shadow> live;
  auto Threshold = [&](GXPOOL* pool) -> uint32_t {
    return pool == pools[0] ? 1024 : pool == pools[1] ? 32768 : 4096;
  };
  auto pickSize = [&](GXPOOL* pool) -> uint32_t {
    const uint32_t t = Threshold(pool);
    switch (rng() % 5) {
      case 0: return rng() % 16;
      case 1: return t - 2 + rng() % 4;  // both sides of the threshold
      case 2: return t + rng() % 3000;
      default: return rng() % 400;
    }
  };
  auto expectedSize = [](const Shadow& s) {
    if (s.large) return s.n;
    return s.resizedToZero ? kPoolAlign : (s.n + kPoolAlign - 1) / kPoolAlign * kPoolAlign;
  };
  auto check = [&](uint8_t* p, const Shadow& s) {
    ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % kPoolAlign, 0u);
    ASSERT_EQ(vmSize(p), expectedSize(s));
    for (uint32_t i = 0; i < s.n; ++i) ASSERT_EQ(p[i], s.fill) << i;
  };
  uint8_t nextFill = 1;
  for (int step = 0; step < 6000; ++step) {
    const int op = live.empty() ? 0 : int(rng() % 3);
    if (op == 0) {
      GXPOOL* pool = pools[rng() % 3];
      const uint32_t n = pickSize(pool);
      auto* p = static_cast<uint8_t*>(vpAlloc(pool, n));
      ASSERT_NE(p, nullptr);
      ASSERT_EQ(live.count(p), 0u);
      Shadow s{pool, n, nextFill++, n > Threshold(pool)};
      if (!nextFill) nextFill = 1;
      ASSERT_TRUE(AllZero(p, vmSize(p)));
      std::memset(p, s.fill, n);
      live[p] = s;
    } else {
      auto it = live.begin();
      std::advance(it, rng() % live.size());
      uint8_t* p = it->first;
      Shadow s = it->second;
      check(p, s);
      live.erase(it);
      if (op == 1) {
        vmFree(p);
      } else {
        const uint32_t n = pickSize(s.pool);
        const uint32_t oldSize = vmSize(p);
        auto* q = static_cast<uint8_t*>(vpRealloc(p, n));
        ASSERT_NE(q, nullptr);
        for (uint32_t i = 0; i < std::min(n, s.n); ++i) ASSERT_EQ(q[i], s.fill);
        ASSERT_TRUE(AllZero(q + oldSize, n > oldSize ? n - oldSize : 0)) << "growth not zeroed";
        // A large block stays large; a chunk moves to one above the threshold;
        // a chunk resized to 0 keeps room for one byte.
        const Shadow r{s.pool, n, s.fill, s.large || n > Threshold(s.pool), n == 0};
        std::memset(q, s.fill, n);
        live[q] = r;
      }
    }
    if (step % 97 == 0)
      for (GXPOOL* pool : pools) Info(pool);
  }
  for (auto& [p, s] : live) {
    for (uint32_t i = 0; i < s.n; ++i) ASSERT_EQ(p[i], s.fill);
    vmFree(p);
  }
  for (GXPOOL* pool : pools) {
    GXPOOLINFO info = Info(pool);
    EXPECT_EQ(info.segments, 0u);
    EXPECT_EQ(info.largeBlocks, 0u);
    vpFreePool(pool);
  }
}

#endif  // !KV_POOL_MALLOC

TEST(GlobalPool, SharedByThreads) {
  std::vector<std::thread> threads;
  std::atomic<int> bad{0};
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t, &bad] {
      std::vector<uint8_t*> mine;
      for (int i = 0; i < 3000; ++i) {
        const uint32_t n = uint32_t(1 + (i * 37 + t) % 1500);
        auto* p = static_cast<uint8_t*>(vmAlloc(n, 1));
        std::memset(p, t + 1, n);
        mine.push_back(p);
        if (i % 3 == 0) {
          uint8_t* q = mine[mine.size() / 2];
          mine[mine.size() / 2] = static_cast<uint8_t*>(vmRealloc(q, vmSize(q) + 40, 1));
        }
        if (i % 2 == 0) {
          if (mine.front()[0] != t + 1) ++bad;
          vmFree(mine.front());
          mine.erase(mine.begin());
        }
      }
      for (uint8_t* p : mine) {
        if (p[0] != t + 1) ++bad;
        vmFree(p);
      }
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(bad.load(), 0);
  EXPECT_TRUE(gxVpPoolInfo(nullptr, nullptr) == FALSE);
  GXPOOLINFO info{};
  EXPECT_TRUE(gxVpPoolInfo(nullptr, &info));
}

// ---- paged pools ----

TEST(PagedPool, SlotsAndSecondPage) {
  // 24-byte objects round to 32 and get a 16-byte slot header: 48-byte slots.
  GXPAGEDPOOL pp{};
  std::vector<uint8_t*> objs;
  for (int i = 0; i < 129; ++i) {
    auto* o = static_cast<uint8_t*>(gxVpPagedAlloc(&pp, 24));
    ASSERT_NE(o, nullptr);
    objs.push_back(o);
  }
  for (int i = 1; i < 128; ++i) EXPECT_EQ(objs[i] - objs[i - 1], 48) << i;
  EXPECT_EQ(gxVpPagedAlloc(&pp, 25), nullptr);  // larger than the fixed size
  EXPECT_TRUE(AllZero(objs[0], 24));
  // The 129th object lives on a second page.
  EXPECT_EQ(gxVpPagedCompact(&pp), 2);
  // A freed slot is the next one used (lowest clear bit).
  gxVpPagedFree(&pp, objs[5]);
  EXPECT_EQ(gxVpPagedAlloc(&pp, 24), objs[5]);
  // Emptying the second page returns it.
  gxVpPagedFree(&pp, objs[128]);
  EXPECT_EQ(gxVpPagedCompact(&pp), 1);
  for (int i = 0; i < 128; ++i) gxVpPagedFree(&pp, objs[i]);
  EXPECT_EQ(gxVpPagedCompact(&pp), 0);
  // Usable again after everything was returned.
  void* o = gxVpPagedAlloc(&pp, 24);
  ASSERT_NE(o, nullptr);
  gxVpPagedFree(&pp, o);
}

TEST(PagedPool, CompactShrinksPartlyUsedPages) {
  GXPAGEDPOOL pp{nullptr, 64, 0};
  std::vector<void*> objs;
  for (int i = 0; i < 64 + 10; ++i) objs.push_back(gxVpPagedAlloc(&pp, 100));
  for (int i = 64; i < 64 + 10; i += 2) gxVpPagedFree(&pp, objs[i]);
  EXPECT_EQ(gxVpPagedCompact(&pp), 2);
  // The second page now ends at its highest slot in use (index 9): one more
  // object fills a freed slot on it, the next needs no new page either until
  // the free slots are used up.
  std::vector<void*> more;
  for (int i = 0; i < 5; ++i) more.push_back(gxVpPagedAlloc(&pp, 100));
  EXPECT_EQ(gxVpPagedCompact(&pp), 2);
  more.push_back(gxVpPagedAlloc(&pp, 100));
  EXPECT_EQ(gxVpPagedCompact(&pp), 3);
}

// A 128-slot page of 48-byte slots (6,192 bytes) with only its first slot
// in use shrinks where it lies to that one slot; its object stays put.
TEST(PagedPool, CompactGivesBackTheMemoryOfAShrunkPage) {
  GXPAGEDPOOL pp{};
  std::vector<uint8_t*> objs;
  for (int i = 0; i < 128; ++i) objs.push_back(static_cast<uint8_t*>(gxVpPagedAlloc(&pp, 24)));
  uint8_t* page;
  std::memcpy(&page, objs[0] - 16, sizeof page);  // the slot header names its page
  ASSERT_GE(vmSize(page), 6192u);
  std::memset(objs[0], 0x5A, 24);
  for (int i = 1; i < 128; ++i) gxVpPagedFree(&pp, objs[i]);
  EXPECT_EQ(gxVpPagedCompact(&pp), 1);
  EXPECT_EQ(vmSize(page), 48u + 48u);  // page head and bitmap as before, one slot
  uint8_t* after;
  std::memcpy(&after, objs[0] - 16, sizeof after);
  EXPECT_EQ(after, page);
  EXPECT_EQ(objs[0][23], 0x5A);
  // The page is full at its new capacity: the next object opens a new page.
  void* next = gxVpPagedAlloc(&pp, 24);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(gxVpPagedCompact(&pp), 2);
  gxVpPagedFree(&pp, next);
  gxVpPagedFree(&pp, objs[0]);
  EXPECT_EQ(gxVpPagedCompact(&pp), 0);
}

TEST(PagedPool, PageSizeHintSetsObjectsPerPage) {
  // Hint 65,536 with 48-byte slots: header 192 bytes, 1,361 slots a page.
  GXPAGEDPOOL pp{nullptr, 0, 65536};
  for (int i = 0; i < 1361; ++i) ASSERT_NE(gxVpPagedAlloc(&pp, 24), nullptr);
  EXPECT_EQ(gxVpPagedCompact(&pp), 1);
  ASSERT_NE(gxVpPagedAlloc(&pp, 24), nullptr);
  EXPECT_EQ(gxVpPagedCompact(&pp), 2);
}

// ---- memory blocks ----

TEST(MemBlock, StringsAreStoredOnce) {
  GXMEMBLOCK b;
  EXPECT_EQ(gxMemBlockOpen(&b), 1);
  EXPECT_EQ(gxMemBlockAlloc(&b, "xyz", 3), 0);
  EXPECT_EQ(gxMemBlockAllocStr(&b, u"abc"), 3);
  EXPECT_EQ(gxMemBlockTell(&b), 11);
  EXPECT_EQ(gxMemBlockAllocStr(&b, u"abc"), 3);  // same offset, nothing added
  EXPECT_EQ(gxMemBlockTell(&b), 11);
  EXPECT_EQ(gxMemBlockAllocStr(&b, u"ab"), 11);  // a prefix is another string
  EXPECT_EQ(gxMemBlockAlloc(&b, nullptr, 4), 17);
  int32_t used = 0;
  auto* buf = static_cast<uint8_t*>(gxMemBlockGetBuffer(&b, &used));
  EXPECT_EQ(used, 21);
  EXPECT_EQ(std::memcmp(buf, "xyz", 3), 0);
  EXPECT_EQ(std::memcmp(buf + 3, u"abc", 8), 0);
  EXPECT_TRUE(AllZero(buf + 17, 4));
  EXPECT_EQ(b.count, 2u);
  EXPECT_EQ(gxMemBlockClose(&b), 0);
  EXPECT_EQ(b.used, 0);
  EXPECT_EQ(b.buffer, nullptr);
}

// Appending bytes or a string that lie inside the block's own buffer while
// the buffer moves (it grows into a large block here).
TEST(MemBlock, SourceInsideItsOwnBuffer) {
  GXMEMBLOCK b;
  gxMemBlockOpen(&b);
  std::string raw(100, 0);
  for (size_t i = 0; i < raw.size(); ++i) raw[i] = char(i);
  ASSERT_EQ(gxMemBlockAlloc(&b, raw.data(), 100), 0);
  const uint8_t* before = b.buffer;
  ASSERT_EQ(gxMemBlockAlloc(&b, b.buffer + 10, 2000), 100);  // more than was there
  EXPECT_NE(b.buffer, before);
  EXPECT_EQ(std::memcmp(b.buffer + 100, raw.data() + 10, 90), 0);

  // A string inside raw data, not one of the indexed strings.
  GXMEMBLOCK s;
  gxMemBlockOpen(&s);
  const std::u16string text(299, u't');  // 600 bytes with the terminator
  const uint32_t bytes = uint32_t(2 * (text.size() + 1));
  ASSERT_EQ(gxMemBlockAlloc(&s, text.c_str(), bytes), 0);
  before = s.buffer;
  const int32_t off = gxMemBlockAllocStr(&s, reinterpret_cast<GXCSTR>(s.buffer));
  ASSERT_EQ(off, int32_t(bytes));
  EXPECT_NE(s.buffer, before);
  EXPECT_EQ(std::memcmp(s.buffer + off, text.c_str(), bytes), 0);
  gxMemBlockClose(&s);
  gxMemBlockClose(&b);
}

TEST(MemBlock, StringBeyondIndexRangeIsRefused) {
  GXMEMBLOCK b;
  gxMemBlockOpen(&b);
  ASSERT_EQ(gxMemBlockAlloc(&b, nullptr, 0x10000), 0);
  EXPECT_EQ(gxMemBlockAllocStr(&b, u"late"), -1);
  EXPECT_EQ(gxMemBlockTell(&b), 0x10000);
  gxMemBlockClose(&b);
}

#if defined(KV_SANITIZE) && !defined(KV_POOL_MALLOC)
TEST(PoolSanitizer, UseAfterFreeInsidePoolIsCaught) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        GXPOOL* pool = vpCreatePool(0, 0, 4096, 1024, 1);
        auto* keep = static_cast<volatile uint8_t*>(vpAlloc(pool, 64));
        auto* p = static_cast<volatile uint8_t*>(vpAlloc(pool, 64));
        vmFree(const_cast<uint8_t*>(p));
        p[10] = 1;  // the segment is still alive, the chunk is not
        (void)keep;
      },
      "use-after-poison");
}
#endif

#if defined(KV_POOL_MALLOC)
// Every block is a malloc block of exactly the bytes asked for: sizes are
// exact, resizes keep contents, and the whole-pool free frees every block
// (the leak check at exit would report any it missed).
TEST(PoolMalloc, EveryBlockIsItsOwn) {
  GXPOOL* pool = vpCreatePool(0, 0, 4096, 1024, 1);
  std::vector<uint8_t*> blocks;
  for (uint32_t n : {0u, 1u, 15u, 17u, 1024u, 1025u, 5000u}) {
    auto* p = static_cast<uint8_t*>(vpAlloc(pool, n));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(vmSize(p), n);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % kPoolAlign, 0u);
    EXPECT_TRUE(AllZero(p, n));
    std::memset(p, 0x33, n);
    blocks.push_back(p);
  }
  auto* q = static_cast<uint8_t*>(vpRealloc(blocks[3], 300));
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(vmSize(q), 300u);
  EXPECT_EQ(q[16], 0x33);
  EXPECT_TRUE(AllZero(q + 17, 300 - 17));
  EXPECT_EQ(Info(pool).largeBlocks, 7u);
  EXPECT_EQ(Info(pool).segments, 0u);
  vmFree(blocks[0]);
  EXPECT_EQ(Info(pool).largeBlocks, 6u);
  vpFreePool(pool);
}

#if defined(KV_SANITIZE)
TEST(PoolMalloc, OverrunByOneByteIsCaught) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        GXPOOL* pool = vpCreatePool(0, 0, 4096, 1024, 1);
        auto* p = static_cast<volatile uint8_t*>(vpAlloc(pool, 13));
        p[13] = 1;
      },
      "heap-buffer-overflow");
}
#endif
#endif  // KV_POOL_MALLOC

}  // namespace

// Memory pools against glibc on the allocation patterns of the designer:
// every pattern runs the same pre-drawn sequence of sizes and frees through
// a pool (vpAlloc/vmFree/vpRealloc) and through glibc held to the same
// contract (calloc, and realloc with its growth zeroed, as pool blocks are
// zero-filled), and the summary prints the ratios.
#include <malloc.h>

#include <algorithm>
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "gxmemman/pool.h"
#include "ratio_report.h"

namespace {


// Private pools are used by one thread and take no lock.
GXPOOL* NewPool() { return vpCreatePool(0, 0, 32768, 1024, 1); }

struct PoolApi {
  GXPOOL* pool;
  void* Alloc(uint32_t n) { return vpAlloc(pool, n); }
  void Free(void* p) { vmFree(p); }
  void* Realloc(void* p, uint32_t n) { return vpRealloc(p, n); }
};
// glibc with the pools' contract: blocks and the growth of a resized block
// are zero-filled.
struct LibcApi {
  void* Alloc(uint32_t n) { return std::calloc(1, n); }
  void Free(void* p) { std::free(p); }
  void* Realloc(void* p, uint32_t n) {
    const size_t old = malloc_usable_size(p);
    auto* q = static_cast<uint8_t*>(std::realloc(p, n));
    if (q && n > old) std::memset(q + old, 0, n - old);
    return q;
  }
};

uint32_t Size(std::mt19937& rng) { return 8 + rng() % 505; }  // 8-512

// ---- one million mixed small allocations and frees ----
// A stack of recent blocks: each step allocates, or frees one of the four
// most recent blocks.
struct MixedOps {
  std::vector<uint32_t> sizes;  // 0: free
  std::vector<uint8_t> which;
};
const MixedOps& Mixed() {
  static const MixedOps ops = [] {
    MixedOps o;
    std::mt19937 rng(1);
    size_t live = 0;
    for (int i = 0; i < 1000000; ++i) {
      const bool alloc = live < 16 || (live < 4096 && rng() % 2);
      o.sizes.push_back(alloc ? Size(rng) : 0);
      o.which.push_back(uint8_t(rng() % 4));
      live += alloc ? 1 : -1;
    }
    return o;
  }();
  return ops;
}

template <class Api>
void RunMixed(Api api) {
  const MixedOps& ops = Mixed();
  std::vector<void*> stack;
  stack.reserve(8192);
  for (size_t i = 0; i < ops.sizes.size(); ++i) {
    if (ops.sizes[i]) {
      void* p = api.Alloc(ops.sizes[i]);
      static_cast<uint8_t*>(p)[0] = 1;
      stack.push_back(p);
    } else {
      const size_t k = stack.size() - 1 - std::min<size_t>(ops.which[i], stack.size() - 1);
      api.Free(stack[k]);
      stack[k] = stack.back();
      stack.pop_back();
    }
  }
  for (void* p : stack) api.Free(p);
}

void BM_Mixed_Pool(benchmark::State& state) {
  for (auto _ : state) {
    GXPOOL* pool = NewPool();
    RunMixed(PoolApi{pool});
    vpFreePool(pool);
  }
}
void BM_Mixed_Libc(benchmark::State& state) {
  for (auto _ : state) RunMixed(LibcApi{});
}

// ---- random-order frees with a given number of live blocks ----
// The set is filled, then 500,000 times a random block is freed and a new
// one allocated in its place (only this part is timed: filling and freeing
// the set are the other patterns); then everything is freed.
template <class Api>
void RunRandom(Api api, uint32_t liveCount, kvbench::PartTimer& timer) {
  std::mt19937 rng(liveCount);
  std::vector<void*> live(liveCount);
  for (auto& p : live) p = api.Alloc(Size(rng));
  timer.Start();
  for (int i = 0; i < 500000; ++i) {
    const uint32_t k = rng() % liveCount;
    api.Free(live[k]);
    live[k] = api.Alloc(Size(rng));
  }
  timer.Stop();
  std::shuffle(live.begin(), live.end(), rng);
  for (void* p : live) api.Free(p);
}

void BM_Random_Pool(benchmark::State& state) {
  kvbench::PartTimer timer(state);
  for (auto _ : state) {
    GXPOOL* pool = NewPool();
    RunRandom(PoolApi{pool}, uint32_t(state.range(0)), timer);
    vpFreePool(pool);
  }
}
void BM_Random_Libc(benchmark::State& state) {
  kvbench::PartTimer timer(state);
  for (auto _ : state) RunRandom(LibcApi{}, uint32_t(state.range(0)), timer);
}

// ---- a growing set with random frees ----
// Each step allocates two blocks and frees a random one, up to 200,000
// live blocks; then everything is freed.
template <class Api>
void RunGrowing(Api api) {
  std::mt19937 rng(7);
  std::vector<void*> live;
  live.reserve(200000);
  while (live.size() < 200000) {
    live.push_back(api.Alloc(Size(rng)));
    live.push_back(api.Alloc(Size(rng)));
    const size_t k = rng() % live.size();
    api.Free(live[k]);
    live[k] = live.back();
    live.pop_back();
  }
  for (void* p : live) api.Free(p);
}

void BM_Growing_Pool(benchmark::State& state) {
  for (auto _ : state) {
    GXPOOL* pool = NewPool();
    RunGrowing(PoolApi{pool});
    vpFreePool(pool);
  }
}
void BM_Growing_Libc(benchmark::State& state) {
  for (auto _ : state) RunGrowing(LibcApi{});
}

// ---- reallocation growth ----
// 256 blocks grow side by side in steps of 24 bytes up to 8 KB (past the
// pool's threshold, so they end as large blocks), as arrays and texts grow.
template <class Api>
void RunRealloc(Api api) {
  std::vector<void*> blocks(256, nullptr);
  for (auto& p : blocks) p = api.Alloc(16);
  for (uint32_t n = 40; n <= 8192; n += 24) {
    for (auto& p : blocks) {
      p = api.Realloc(p, n);
      static_cast<uint8_t*>(p)[n - 1] = 1;
    }
  }
  for (void* p : blocks) api.Free(p);
}

void BM_Realloc_Pool(benchmark::State& state) {
  for (auto _ : state) {
    GXPOOL* pool = NewPool();
    RunRealloc(PoolApi{pool});
    vpFreePool(pool);
  }
}
void BM_Realloc_Libc(benchmark::State& state) {
  for (auto _ : state) RunRealloc(LibcApi{});
}

// ---- freeing a whole pool of 100,000 blocks ----
// Only the freeing is timed: the pool at once, or its blocks one by one.
std::vector<void*> FillPool(GXPOOL* pool) {
  std::mt19937 rng(3);
  std::vector<void*> blocks(100000);
  for (auto& p : blocks) p = vpAlloc(pool, Size(rng));
  std::shuffle(blocks.begin(), blocks.end(), rng);
  return blocks;
}

void BM_FreeWholePool(benchmark::State& state) {
  kvbench::PartTimer timer(state);
  for (auto _ : state) {
    GXPOOL* pool = NewPool();
    FillPool(pool);
    timer.Start();
    vpFreePool(pool);
    timer.Stop();
  }
}
void BM_FreeOneByOne(benchmark::State& state) {
  kvbench::PartTimer timer(state);
  for (auto _ : state) {
    GXPOOL* pool = NewPool();
    std::vector<void*> blocks = FillPool(pool);
    timer.Start();
    for (void* p : blocks) vmFree(p);
    timer.Stop();
    vpFreePool(pool);
  }
}

BENCHMARK(BM_Mixed_Pool)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mixed_Libc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Random_Pool)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Random_Libc)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Growing_Pool)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Growing_Libc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Realloc_Pool)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Realloc_Libc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreeWholePool)->UseManualTime()->Iterations(20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FreeOneByOne)->UseManualTime()->Iterations(20)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  using kvbench::Pair;
  return kvbench::RunWithRatios(
      argc, argv,
      {
          // The reference of each ratio is named after the slash: glibc
          // calloc/free, glibc realloc plus memset of the growth (malloc
          // plus memset: pool blocks grow zero-filled), or the pool's own
          // one-by-one free.
          Pair{"1M mixed alloc/free, pool / calloc+free", "BM_Mixed_Pool", "BM_Mixed_Libc", 1.0},
          Pair{"random frees, 1,000 live, pool / calloc+free", "BM_Random_Pool/1000/manual_time",
               "BM_Random_Libc/1000/manual_time", 1.0},
          Pair{"random frees, 10,000 live, pool / calloc+free", "BM_Random_Pool/10000/manual_time",
               "BM_Random_Libc/10000/manual_time", 1.0},
          Pair{"random frees, 100,000 live, pool / calloc+free", "BM_Random_Pool/100000/manual_time",
               "BM_Random_Libc/100000/manual_time", 1.0},
          Pair{"growing set, random frees, pool / calloc+free", "BM_Growing_Pool", "BM_Growing_Libc",
               1.0},
          Pair{"realloc growth, pool / realloc+memset", "BM_Realloc_Pool", "BM_Realloc_Libc", 1.0},
          Pair{"100,000 blocks freed: vpFreePool / vmFree each", "BM_FreeWholePool/iterations:20/manual_time",
               "BM_FreeOneByOne/iterations:20/manual_time", 0.01},
      });
}

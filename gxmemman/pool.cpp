// Memory pools: segments cut by a roving first-fit search with lazy merging,
// large blocks of their own above a per-pool threshold, and system strings.
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "pool_internal.h"

#if defined(KV_SANITIZE)
#include <sanitizer/asan_interface.h>
#endif

using namespace gxpool;

namespace {

// Free chunks and unused segment space are poisoned in the sanitizer build
// so a use after free inside a pool is reported.
inline void Poison(void* p, size_t n) {
#if defined(KV_SANITIZE)
  if (n) ASAN_POISON_MEMORY_REGION(p, n);
#else
  (void)p;
  (void)n;
#endif
}
inline void Unpoison(void* p, size_t n) {
#if defined(KV_SANITIZE)
  if (n) ASAN_UNPOISON_MEMORY_REGION(p, n);
#else
  (void)p;
  (void)n;
#endif
}

constexpr uint32_t kDefaultFlagBit = 0x8000;
constexpr uint32_t kMaxSegmentSize = 1u << 30;

inline uint8_t* Base(SegmentHeader* s) { return reinterpret_cast<uint8_t*>(s); }
inline ChunkHeader* ChunkAt(SegmentHeader* s, uint32_t off) {
  return reinterpret_cast<ChunkHeader*>(Base(s) + off);
}
inline uint32_t SizeOf(const ChunkHeader* c) { return c->size & ~kInUse; }
inline bool IsFree(const ChunkHeader* c) { return (c->size & kInUse) == 0; }
// The end marker is in use with a size below a chunk header.
inline bool IsEnd(const ChunkHeader* c) { return SizeOf(c) < kChunkHeader; }

inline ChunkHeader* HeaderOf(void* p) {
  return reinterpret_cast<ChunkHeader*>(static_cast<uint8_t*>(p) - kChunkHeader);
}
inline SegmentHeader* SegmentOf(ChunkHeader* c) {
  return reinterpret_cast<SegmentHeader*>(reinterpret_cast<uint8_t*>(c) - c->back);
}

// Writes a free chunk header at off and poisons its data.
void MakeFree(SegmentHeader* s, uint32_t off, uint32_t size) {
  ChunkHeader* c = ChunkAt(s, off);
  Unpoison(c, kChunkHeader);
  c->size = size;
  c->back = off;
  c->reserved = 0;
  Poison(Base(s) + off + kChunkHeader, size - kChunkHeader);
}

// The global pool serves every allocation that names no pool, from any
// thread, so its operations hold a lock; other pools are used by one thread
// at a time.
std::atomic<GXPOOL*> g_global{nullptr};
std::mutex g_globalLock;

GXPOOL* GlobalPool() {
  static GXPOOL* const pool = [] {
    GXPOOL* p = vpCreatePool(0, 0, 32768, 1024, 1);
    g_global.store(p, std::memory_order_release);
    return p;
  }();
  return pool;
}

class PoolGuard {
 public:
  explicit PoolGuard(GXPOOL* pool)
      : locked_(pool && pool == g_global.load(std::memory_order_acquire)) {
    if (locked_) g_globalLock.lock();
  }
  ~PoolGuard() {
    if (locked_) g_globalLock.unlock();
  }
  PoolGuard(const PoolGuard&) = delete;
  PoolGuard& operator=(const PoolGuard&) = delete;

 private:
  bool locked_;
};

inline GXPOOL* PoolOrGlobal(GXPOOL* pool) { return pool ? pool : GlobalPool(); }

// ---- segments ----

SegmentHeader* NewSegment(GXPOOL* pool) {
  const uint32_t area = pool->segmentSize + kChunkHeader;  // the one free chunk
  const size_t total = size_t(kSegHeader) + area + kChunkHeader;
  auto* s = static_cast<SegmentHeader*>(std::calloc(1, total));
  if (!s) return nullptr;
  s->kind = kKindSegment;
  s->freeBytes = area;
  s->roverOff = kSegHeader;
  s->capacity = kSegHeader + area + kChunkHeader;
  s->pool = pool;
  MakeFree(s, kSegHeader, area);
  ChunkHeader* end = ChunkAt(s, kSegHeader + area);
  end->size = kInUse;
  end->back = kSegHeader + area;
  s->next = pool->first;
  s->prev = nullptr;
  if (pool->first) pool->first->prev = s;
  pool->first = s;
  return s;
}

void UnlinkSegment(GXPOOL* pool, SegmentHeader* s) {
  if (s->prev)
    s->prev->next = s->next;
  else
    pool->first = s->next;
  if (s->next) s->next->prev = s->prev;
}

void ReleaseBlock(SegmentHeader* s, size_t total) {
  Unpoison(s, total);
  std::free(s);
}

// Merges the free chunk at off with every free chunk directly behind it.
// Sets *swallowed when the merged area covers the offset `watch`.
uint32_t MergeFree(SegmentHeader* s, uint32_t off, uint32_t watch, bool* swallowed) {
  ChunkHeader* c = ChunkAt(s, off);
  uint32_t size = SizeOf(c);
  for (;;) {
    ChunkHeader* n = ChunkAt(s, off + size);
    if (IsEnd(n) || !IsFree(n)) break;
    if (off + size == watch) *swallowed = true;
    const uint32_t nsize = SizeOf(n);
    Poison(n, kChunkHeader);  // the header becomes free data
    size += nsize;
  }
  c->size = size;
  return size;
}

// Takes `need` bytes of the free chunk at off (whose size is `have`).
void* TakeChunk(SegmentHeader* s, uint32_t off, uint32_t have, uint32_t need) {
  uint32_t take = have;
  if (have - need >= kChunkHeader) {
    take = need;
    MakeFree(s, off + need, have - need);
    s->roverOff = off + need;
  }
  ChunkHeader* c = ChunkAt(s, off);
  Unpoison(c, take);
  std::memset(c, 0, take);
  c->size = take | kInUse;
  c->back = off;
  s->freeBytes -= take;
  return reinterpret_cast<uint8_t*>(c) + kChunkHeader;
}

// First fit from the segment's rover offset, merging free neighbours on the way.
void* SearchSegment(SegmentHeader* s, uint32_t need) {
  const uint32_t start = s->roverOff;
  uint32_t off = start;
  for (;;) {
    ChunkHeader* c = ChunkAt(s, off);
    uint32_t size = SizeOf(c);
    bool swallowed = false;
    if (IsFree(c)) {
      size = MergeFree(s, off, start, &swallowed);
      s->roverOff = off;
      if (size >= need) return TakeChunk(s, off, size, need);
    }
    if (swallowed) return nullptr;  // the walk's start lies inside this chunk
    uint32_t next = off + size;
    if (IsEnd(ChunkAt(s, next))) next = kSegHeader;
    if (next == start) return nullptr;
    off = next;
  }
}

void* AllocLarge(GXPOOL* pool, uint32_t n) {
  const uint64_t total = uint64_t(n) + kLargeOverhead;
  if (total > UINT32_MAX) return nullptr;
  auto* s = static_cast<SegmentHeader*>(std::calloc(1, size_t(total)));
  if (!s) return nullptr;
  s->kind = kKindLarge;
  s->capacity = uint32_t(total);
  s->pool = pool;
  s->next = pool->firstLarge;
  if (pool->firstLarge) pool->firstLarge->prev = s;
  pool->firstLarge = s;
  ChunkHeader* c = ChunkAt(s, kSegHeader);
  c->back = kSegHeader;
  return reinterpret_cast<uint8_t*>(c) + kChunkHeader;
}

void UnlinkLarge(GXPOOL* pool, SegmentHeader* s) {
  if (s->prev)
    s->prev->next = s->next;
  else
    pool->firstLarge = s->next;
  if (s->next) s->next->prev = s->prev;
  s->next = s->prev = nullptr;
}

void* PoolAlloc(GXPOOL* pool, uint32_t n) {
  if (n > pool->threshold) return AllocLarge(pool, n);
  const uint32_t need = uint32_t(ChunkSizeFor(n));
  SegmentHeader* startSeg = pool->rover ? pool->rover : pool->first;
  if (SegmentHeader* s = startSeg) {
    do {
      if (s->freeBytes >= need) {
        if (void* p = SearchSegment(s, need)) {
          pool->rover = s;
          return p;
        }
      }
      s = s->next ? s->next : pool->first;
    } while (s != startSeg);
  }
  SegmentHeader* s = NewSegment(pool);
  if (!s) return nullptr;
  pool->rover = s;
  return SearchSegment(s, need);  // the threshold never exceeds the segment size
}

void FreeChunk(ChunkHeader* c) {
  SegmentHeader* s = SegmentOf(c);
  GXPOOL* pool = s->pool;
  if (s->kind == kKindLarge) {
    UnlinkLarge(pool, s);
    ReleaseBlock(s, s->capacity);
    return;
  }
  const uint32_t size = SizeOf(c);
  c->size = size;
  s->roverOff = c->back;
  s->freeBytes += size;
  Poison(reinterpret_cast<uint8_t*>(c) + kChunkHeader, size - kChunkHeader);
  if (s->freeBytes + kSegmentOverhead == s->capacity) {
    UnlinkSegment(pool, s);
    ReleaseBlock(s, s->capacity);
    pool->rover = pool->first;
  }
}

// Resizes a chunk in place when the chunks behind it allow; false otherwise.
bool ResizeInPlace(SegmentHeader* s, ChunkHeader* c, uint32_t need) {
  const uint32_t off = c->back;
  const uint32_t size = SizeOf(c);
  if (need <= size) {
    if (size - need >= kChunkHeader) {
      c->size = need | kInUse;
      MakeFree(s, off + need, size - need);
      s->freeBytes += size - need;
    }
    return true;
  }
  uint32_t total = size;
  uint32_t absorbedFree = 0;
  while (total < need) {
    ChunkHeader* n = ChunkAt(s, off + total);
    if (IsEnd(n) || !IsFree(n)) return false;
    absorbedFree += SizeOf(n);
    total += SizeOf(n);
  }
  const bool roverAbsorbed = s->roverOff >= off + size && s->roverOff < off + total;
  uint32_t keep = total;
  if (total - need >= kChunkHeader) keep = need;
  Unpoison(Base(s) + off + size, keep - size);
  std::memset(Base(s) + off + size, 0, keep - size);
  c->size = keep | kInUse;
  s->freeBytes -= absorbedFree;
  if (keep < total) {
    MakeFree(s, off + keep, total - keep);
    s->freeBytes += total - keep;
    if (roverAbsorbed) s->roverOff = off + keep;
  } else if (roverAbsorbed) {
    s->roverOff = off;
  }
  return true;
}

void* ResizeLarge(SegmentHeader* s, uint32_t n) {
  const uint64_t total = uint64_t(n) + kLargeOverhead;
  if (total > UINT32_MAX) return nullptr;
  GXPOOL* pool = s->pool;
  const uint32_t oldTotal = s->capacity;
  UnlinkLarge(pool, s);
  void* result = nullptr;
  auto* r = static_cast<SegmentHeader*>(std::realloc(s, size_t(total)));
  if (!r) {
    r = s;  // the old block stays intact and is linked again
  } else {
    if (total > oldTotal) std::memset(Base(r) + oldTotal, 0, size_t(total - oldTotal));
    r->capacity = uint32_t(total);
    result = Base(r) + kLargeOverhead;
  }
  r->next = pool->firstLarge;
  r->prev = nullptr;
  if (pool->firstLarge) pool->firstLarge->prev = r;
  pool->firstLarge = r;
  return result;
}

}  // namespace

GXPOOL* vpCreatePool(int32_t, int32_t, uint32_t segmentSize, uint32_t threshold, uint32_t flags) {
  auto* pool = static_cast<GXPOOL*>(std::calloc(1, sizeof(GXPOOL)));
  if (!pool) return nullptr;
  if (segmentSize < kPoolAlign) segmentSize = kPoolAlign;
  if (segmentSize > kMaxSegmentSize) segmentSize = kMaxSegmentSize;
  pool->defaultFlags = flags;
  pool->segmentSize = RoundUp(segmentSize);
  // A request that fits no empty segment would fail; such requests become
  // large blocks instead.
  pool->threshold = threshold < segmentSize ? threshold : segmentSize;
  return pool;
}

void vpFreePool(GXPOOL* pool) {
  // The global pool lives as long as the process.
  if (!pool || pool == g_global.load(std::memory_order_acquire)) return;
  for (SegmentHeader* s = pool->first; s;) {
    SegmentHeader* n = s->next;
    ReleaseBlock(s, s->capacity);
    s = n;
  }
  for (SegmentHeader* s = pool->firstLarge; s;) {
    SegmentHeader* n = s->next;
    ReleaseBlock(s, s->capacity);
    s = n;
  }
  std::free(pool);
}

void* vmAlloc(uint32_t n, uint32_t flags) {
  GXPOOL* pool = GlobalPool();
  if (!pool) return nullptr;
  if (flags & kDefaultFlagBit) flags = pool->defaultFlags;  // flags have no other effect
  PoolGuard guard(pool);
  return PoolAlloc(pool, n);
}

void* vpAlloc(GXPOOL* pool, uint32_t n) {
  if (pool == GX_SYSPOOL) {
    // System string: u32 byte length, then the text and a terminator.
    const uint64_t bytes = uint64_t(n) * 2;
    if (bytes > UINT32_MAX - 16) return nullptr;
    auto* b = static_cast<uint8_t*>(std::calloc(1, size_t(bytes) + 8 + 2));
    if (!b) return nullptr;
    const uint32_t len = uint32_t(bytes);
    std::memcpy(b + 4, &len, 4);
    return b + 8;
  }
  if (!pool) return vmAlloc(n, 1);
  PoolGuard guard(pool);
  return PoolAlloc(pool, n);
}

void gxVmFreeSys(GXCHAR* s) {
  if (s) std::free(reinterpret_cast<uint8_t*>(s) - 8);
}

void vmFree(void* p) {
  if (!p) return;
  ChunkHeader* c = HeaderOf(p);
  PoolGuard guard(SegmentOf(c)->pool);
  FreeChunk(c);
}

uint32_t vmSize(const void* p) {
  if (!p) return 0;
  ChunkHeader* c = HeaderOf(const_cast<void*>(p));
  SegmentHeader* s = SegmentOf(c);
  if (s->kind == kKindLarge) return s->capacity - kLargeOverhead;
  return SizeOf(c) - kChunkHeader;
}

void* vpRealloc(void* p, uint32_t n) {
  if (!p) return vpAlloc(nullptr, n);
  ChunkHeader* c = HeaderOf(p);
  SegmentHeader* s = SegmentOf(c);
  GXPOOL* pool = s->pool;
  PoolGuard guard(pool);
  if (s->kind == kKindLarge) return ResizeLarge(s, n);
  if (n <= pool->threshold) {
    const uint32_t need = uint32_t(ChunkSizeFor(n ? n : 1));
    if (ResizeInPlace(s, c, need)) return p;
  }
  void* q = PoolAlloc(pool, n ? n : 1);
  if (!q) return nullptr;
  const uint32_t old = SizeOf(c) - kChunkHeader;
  std::memcpy(q, p, n < old ? n : old);
  FreeChunk(c);
  return q;
}

void* vmRealloc(void* p, uint32_t n, uint32_t flags) {
  if (!p) return vmAlloc(n, flags);
  return vpRealloc(p, n);
}

void* gxVpReallocEx(GXPOOL* pool, void* p, uint32_t n) {
  if (!p) return vpAlloc(pool, n);
  return vpRealloc(p, n);
}

void* vpReallocArray(void* p, uint32_t need, uint32_t extra) {
  if (p && extra != 0 && vmSize(p) >= need) return p;
  const uint64_t want = uint64_t(need) + extra;
  if (want > UINT32_MAX) return nullptr;
  return vpRealloc(p, uint32_t(want));
}

void pVerifyAll(GXPOOL*) {}
void vmVerifyAll() {}

void gxpool::ShrinkInPlace(void* p, uint32_t n) {
  if (!p) return;
  ChunkHeader* c = HeaderOf(p);
  SegmentHeader* s = SegmentOf(c);
  if (s->kind == kKindLarge) return;
  PoolGuard guard(s->pool);
  const uint64_t need = ChunkSizeFor(n ? n : 1);
  if (need < SizeOf(c)) ResizeInPlace(s, c, uint32_t(need));
}

void gxpool::PoisonRegion(void* p, size_t n) { Poison(p, n); }
void gxpool::UnpoisonRegion(void* p, size_t n) { Unpoison(p, n); }

GXPOOL* gxVpGlobalPool() { return GlobalPool(); }

BOOL gxVpPoolInfo(GXPOOL* pool, GXPOOLINFO* info) {
  pool = PoolOrGlobal(pool);
  if (!pool || !info) return FALSE;
  PoolGuard guard(pool);
  *info = {};
  BOOL ok = TRUE;
  for (SegmentHeader* s = pool->first; s; s = s->next) {
    ++info->segments;
    info->freeBytes += s->freeBytes;
    // Walk the chunks: sizes must lead exactly to the end marker and the
    // free sizes must add up to the segment's free bytes.
    uint32_t off = kSegHeader, freeSum = 0;
    bool roverSeen = false;
    for (;;) {
      ChunkHeader* c = ChunkAt(s, off);
      if (IsEnd(c)) break;
      if (off == s->roverOff) roverSeen = true;
      if (SizeOf(c) < kChunkHeader || SizeOf(c) % kPoolAlign || off + SizeOf(c) > s->capacity) {
        ok = FALSE;
        break;
      }
      if (IsFree(c)) freeSum += SizeOf(c);
      off += SizeOf(c);
    }
    if (off + kChunkHeader != s->capacity || freeSum != s->freeBytes || !roverSeen) ok = FALSE;
    if (s->next && s->next->prev != s) ok = FALSE;
  }
  for (SegmentHeader* s = pool->firstLarge; s; s = s->next) {
    ++info->largeBlocks;
    if (s->next && s->next->prev != s) ok = FALSE;
  }
  return ok;
}

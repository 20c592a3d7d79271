// Memory pools: segments cut into chunks found through size-class free lists
// (freed chunks merge with their free neighbours at once), large blocks of
// their own above a per-pool threshold, and system strings.
#include <algorithm>
#include <atomic>
#include <cstdio>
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
inline uint32_t SizeOf(const ChunkHeader* c) { return c->size & ~(kInUse | kCached); }
inline bool IsFree(const ChunkHeader* c) { return (c->size & kInUse) == 0; }
// The end marker is in use with a size below a chunk header.
inline bool IsEnd(const ChunkHeader* c) { return SizeOf(c) < kChunkHeader; }

inline ChunkHeader* HeaderOf(void* p) {
  return reinterpret_cast<ChunkHeader*>(static_cast<uint8_t*>(p) - kChunkHeader);
}
inline SegmentHeader* SegmentOf(ChunkHeader* c) {
  return reinterpret_cast<SegmentHeader*>(reinterpret_cast<uint8_t*>(c) - c->back);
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

// ---- size classes of free chunks ----

constexpr uint32_t kMinListed = 2 * kChunkHeader;  // room for the two links

inline uint32_t ClassOf(uint32_t size) {
  if (size < kExactClasses * kPoolAlign) return size / kPoolAlign;
  const uint32_t log = 31 - uint32_t(__builtin_clz(size));  // >= 10
  const uint32_t cls = kExactClasses + (log - 10) * 4 + ((size >> (log - 2)) & 3);
  return cls < kClasses ? cls : kClasses - 1;
}

struct Links {
  ChunkHeader* next;
  ChunkHeader* prev;
};

// The links live in the free chunk's data, which is poisoned in the
// sanitizer build; they are opened only while they are read or written.
inline Links* LinksOf(ChunkHeader* c) {
  return reinterpret_cast<Links*>(reinterpret_cast<uint8_t*>(c) + kChunkHeader);
}
inline Links GetLinks(ChunkHeader* c) {
  Links* l = LinksOf(c);
  Unpoison(l, sizeof(Links));
  Links r = *l;
  Poison(l, sizeof(Links));
  return r;
}
inline void SetNext(ChunkHeader* c, ChunkHeader* next) {
  Links* l = LinksOf(c);
  Unpoison(l, sizeof(Links));
  l->next = next;
  Poison(l, sizeof(Links));
}
inline void SetPrev(ChunkHeader* c, ChunkHeader* prev) {
  Links* l = LinksOf(c);
  Unpoison(l, sizeof(Links));
  l->prev = prev;
  Poison(l, sizeof(Links));
}

void ListInsert(GXPOOL* pool, ChunkHeader* c, uint32_t size) {
  if (size < kMinListed) return;
  const uint32_t cls = ClassOf(size);
  ChunkHeader* head = pool->classes[cls];
  Links* l = LinksOf(c);
  Unpoison(l, sizeof(Links));
  l->next = head;
  l->prev = nullptr;
  Poison(l, sizeof(Links));
  if (head) SetPrev(head, c);
  pool->classes[cls] = c;
  pool->classMap[cls / 64] |= uint64_t(1) << (cls % 64);
}

void ListRemove(GXPOOL* pool, ChunkHeader* c, uint32_t size) {
  if (size < kMinListed) return;
  const Links l = GetLinks(c);
  if (l.prev) {
    SetNext(l.prev, l.next);
  } else {
    const uint32_t cls = ClassOf(size);
    pool->classes[cls] = l.next;
    if (!l.next) pool->classMap[cls / 64] &= ~(uint64_t(1) << (cls % 64));
  }
  if (l.next) SetPrev(l.next, l.prev);
}

// First non-empty class at or above cls; kClasses when there is none.
inline uint32_t NextClass(const GXPOOL* pool, uint32_t cls) {
  for (uint32_t w = cls / 64; w < kClassWords; ++w) {
    uint64_t bits = pool->classMap[w];
    if (w == cls / 64) bits &= ~uint64_t(0) << (cls % 64);
    if (bits) return w * 64 + uint32_t(__builtin_ctzll(bits));
  }
  return kClasses;
}

// A free chunk of at least `need` bytes, or null. Every chunk of a class
// above the request's own class fits; in the request's class only the
// exact classes are sure to, so a few of its chunks are tried first.
ChunkHeader* FindFit(GXPOOL* pool, uint32_t need) {
  uint32_t cls = ClassOf(need);
  if (cls >= kExactClasses) {
    int tries = 8;
    for (ChunkHeader* c = pool->classes[cls]; c && tries--; c = GetLinks(c).next)
      if (SizeOf(c) >= need) return c;
    ++cls;
  }
  cls = NextClass(pool, cls);
  return cls < kClasses ? pool->classes[cls] : nullptr;
}

// ---- chunks ----

// Writes a free chunk header at off (data poisoned, listed) and tells the
// chunk behind it its new neighbour's size.
void MakeFree(GXPOOL* pool, SegmentHeader* s, uint32_t off, uint32_t size, uint32_t prevSize) {
  ChunkHeader* c = ChunkAt(s, off);
  Unpoison(c, kChunkHeader);
  c->size = size;
  c->back = off;
  c->prevSize = prevSize;
  c->reserved = 0;
  // The header and the list links are the bytes written here.
  if (off + 2 * kChunkHeader > s->fresh) s->fresh = off + 2 * kChunkHeader;
  Poison(Base(s) + off + kChunkHeader, size - kChunkHeader);
  ChunkAt(s, off + size)->prevSize = size;
  ListInsert(pool, c, size);
}

// ---- spare segments ----
// Segments given back by their pools are kept, process-wide and up to
// kSpareLimit bytes, for the next segment any pool needs. Handing them to
// the C library instead lets it shrink the heap whenever its top grows past
// its trim threshold, and whether that happens depends on what the process
// freed before (the threshold moves up after large blocks are freed): giving
// back the pages of a pool of tens of megabytes then costs milliseconds in
// the kernel, against microseconds for unlinking the segments.
#if defined(KV_SANITIZE)
// The sanitizer build poisons each spare segment, so it takes the walk.
constexpr bool kSanitize = true;
#else
constexpr bool kSanitize = false;
#endif
constexpr size_t kSpareLimit = size_t(64) << 20;
constexpr int kSpareSizes = 8;  // segment sizes kept at once

struct SpareList {
  uint32_t capacity;  // 0: unused
  SegmentHeader* head;
};
struct Spares {
  std::mutex lock;
  size_t bytes = 0;
  SpareList lists[kSpareSizes] = {};
};
Spares& SpareSegments() {
  // Never destroyed: pools may be freed while the process ends.
  static Spares* const spares = new Spares;
  return *spares;
}

// A spare segment of `capacity` bytes, or null. Its bytes are not zero.
SegmentHeader* TakeSpare(uint32_t capacity) {
  Spares& sp = SpareSegments();
  std::lock_guard<std::mutex> hold(sp.lock);
  for (SpareList& l : sp.lists) {
    if (l.capacity != capacity || !l.head) continue;
    SegmentHeader* s = l.head;
    Unpoison(s, kSegHeader);
    l.head = s->next;
    sp.bytes -= capacity;
    Unpoison(s, capacity);
    return s;
  }
  return nullptr;
}

void ReleaseBlock(SegmentHeader* s, size_t total) {
  Unpoison(s, total);
  std::free(s);
}

// Gives a chain of segments (linked through next, none of them linked to a
// pool any more) back: kept as spares while there is room, freed otherwise.
void ReleaseSegments(SegmentHeader* chain) {
  if (!chain) return;
  Spares& sp = SpareSegments();
  std::unique_lock<std::mutex> hold(sp.lock);
  while (chain) {
    SegmentHeader* s = chain;
    chain = s->next;
    const uint32_t capacity = s->capacity;
    SpareList* list = nullptr;
    if (!kPoolMalloc && sp.bytes + capacity <= kSpareLimit) {
      for (SpareList& l : sp.lists) {
        if (l.capacity == capacity) {
          list = &l;
          break;
        }
        if (!list && !l.head) list = &l;
      }
    }
    if (!list) {
      hold.unlock();
      ReleaseBlock(s, capacity);
      hold.lock();
      continue;
    }
    list->capacity = capacity;
    s->next = list->head;
    list->head = s;
    sp.bytes += capacity;
    Poison(s, capacity);
    Unpoison(s, kSegHeader);  // the link stays readable
  }
}

// Gives back every segment of a pool being freed. When they all fit, the
// pool's chain joins the spares as it is, without touching each segment.
void ReleasePoolSegments(GXPOOL* pool) {
  SegmentHeader* first = pool->first;
  if (!first) return;
  const size_t capacity = first->capacity;  // the same for every segment of a pool
  if (!kPoolMalloc && pool->segments && !kSanitize) {
    Spares& sp = SpareSegments();
    std::lock_guard<std::mutex> hold(sp.lock);
    const size_t bytes = capacity * pool->segments;
    SpareList* list = nullptr;
    for (SpareList& l : sp.lists) {
      if (l.capacity == capacity) {
        list = &l;
        break;
      }
      if (!list && !l.head) list = &l;
    }
    if (list && sp.bytes + bytes <= kSpareLimit && pool->last) {
      list->capacity = uint32_t(capacity);
      pool->last->next = list->head;
      list->head = first;
      sp.bytes += bytes;
      return;
    }
  }
  ReleaseSegments(first);
}

SegmentHeader* NewSegment(GXPOOL* pool) {
  const uint32_t area = pool->segmentSize + kChunkHeader;  // the one free chunk
  const size_t total = size_t(kSegHeader) + area + kChunkHeader;
  auto* s = TakeSpare(uint32_t(total));
  if (s) {
    // Used before: the headers are written in full and every byte of the
    // chunk area is zeroed when it is handed out.
    std::memset(s, 0, kSegHeader);
    s->fresh = kSegHeader + area;
    std::memset(ChunkAt(s, kSegHeader + area), 0, kChunkHeader);
  } else {
    s = static_cast<SegmentHeader*>(std::calloc(1, total));
    if (!s) return nullptr;
    s->fresh = kSegHeader;
  }
  s->kind = kKindSegment;
  s->freeBytes = area;
  s->capacity = kSegHeader + area + kChunkHeader;
  s->pool = pool;
  ChunkHeader* end = ChunkAt(s, kSegHeader + area);
  end->size = kInUse;
  end->back = kSegHeader + area;
  MakeFree(pool, s, kSegHeader, area, 0);
  s->next = pool->first;
  s->prev = nullptr;
  if (pool->first)
    pool->first->prev = s;
  else
    pool->last = s;
  pool->first = s;
  ++pool->segments;
  return s;
}

void UnlinkSegment(GXPOOL* pool, SegmentHeader* s) {
  if (s->prev)
    s->prev->next = s->next;
  else
    pool->first = s->next;
  if (s->next)
    s->next->prev = s->prev;
  else
    pool->last = s->prev;
  --pool->segments;
}

// Takes `need` bytes of the free chunk c: a remainder of a chunk header or
// more is split off as a free chunk; the data handed out is zeroed.
void* TakeChunk(GXPOOL* pool, ChunkHeader* c, uint32_t need) {
  SegmentHeader* s = SegmentOf(c);
  const uint32_t have = SizeOf(c);
  const uint32_t off = c->back;
  const uint32_t fresh = s->fresh;  // before the split writes a header
  ListRemove(pool, c, have);
  uint32_t take = have;
  if (have - need >= kChunkHeader) {
    take = need;
    MakeFree(pool, s, off + need, have - need, need);
  }
  uint8_t* data = reinterpret_cast<uint8_t*>(c) + kChunkHeader;
  Unpoison(data, take - kChunkHeader);
  // Only bytes below the fresh mark may have been written since the
  // segment was allocated zero-filled.
  if (off + kChunkHeader < fresh)
    std::memset(data, 0, std::min(off + take, fresh) - (off + kChunkHeader));
  if (off + take > s->fresh) s->fresh = off + take;
  c->size = take | kInUse;
  s->freeBytes -= take;
  ++s->live;
  return data;
}

// Links of the large-block list. Built with KV_POOL_MALLOC every block is a
// large block, and a plain list would keep each one reachable from its pool
// (the global pool lives as long as the process), so the leak checker could
// never report a block that nobody frees. There the links are stored
// scrambled: they do not look like pointers to the checker, and a block is
// reachable only through its users' own pointers. Null stays null.
#if defined(KV_POOL_MALLOC)
constexpr uintptr_t kLinkScramble = 0xA5C3000000000000u;
inline SegmentHeader* Scramble(SegmentHeader* s) {
  return s ? reinterpret_cast<SegmentHeader*>(reinterpret_cast<uintptr_t>(s) ^ kLinkScramble) : nullptr;
}
#else
inline SegmentHeader* Scramble(SegmentHeader* s) { return s; }
#endif
inline SegmentHeader* FirstLarge(const GXPOOL* pool) { return Scramble(pool->firstLarge); }
inline SegmentHeader* NextLarge(const SegmentHeader* s) { return Scramble(s->next); }
inline SegmentHeader* PrevLarge(const SegmentHeader* s) { return Scramble(s->prev); }
inline void SetFirstLarge(GXPOOL* pool, SegmentHeader* s) { pool->firstLarge = Scramble(s); }
inline void SetNextLarge(SegmentHeader* s, SegmentHeader* n) { s->next = Scramble(n); }
inline void SetPrevLarge(SegmentHeader* s, SegmentHeader* p) { s->prev = Scramble(p); }

// Puts a large block at the head of its pool's list.
void LinkLarge(GXPOOL* pool, SegmentHeader* s) {
  SegmentHeader* head = FirstLarge(pool);
  SetNextLarge(s, head);
  SetPrevLarge(s, nullptr);
  if (head) SetPrevLarge(head, s);
  SetFirstLarge(pool, s);
}

// Bytes allocated for a large block: its capacity and the room it was
// given to grow (see ResizeLarge).
inline uint32_t LargeRoom(const SegmentHeader* s) { return s->freeBytes; }
constexpr uint64_t RoundUp64(uint64_t n) { return (n + kPoolAlign - 1) & ~uint64_t(kPoolAlign - 1); }

void* AllocLarge(GXPOOL* pool, uint32_t n) {
  const uint64_t total = uint64_t(n) + kLargeOverhead;
  if (total > UINT32_MAX) return nullptr;
  auto* s = static_cast<SegmentHeader*>(std::calloc(1, size_t(total)));
  if (!s) return nullptr;
  s->kind = kKindLarge;
  s->capacity = uint32_t(total);
  s->freeBytes = uint32_t(total);
  s->pool = pool;
  LinkLarge(pool, s);
  ChunkHeader* c = ChunkAt(s, kSegHeader);
  c->back = kSegHeader;
  return reinterpret_cast<uint8_t*>(c) + kChunkHeader;
}

void UnlinkLarge(GXPOOL* pool, SegmentHeader* s) {
  SegmentHeader* prev = PrevLarge(s);
  SegmentHeader* next = NextLarge(s);
  if (prev)
    SetNextLarge(prev, next);
  else
    SetFirstLarge(pool, next);
  if (next) SetPrevLarge(next, prev);
  s->next = s->prev = nullptr;
}

// ---- quick lists ----
// Singly linked through the first 8 bytes of the chunk's data.

inline ChunkHeader* QuickNext(ChunkHeader* c) {
  void* l = reinterpret_cast<uint8_t*>(c) + kChunkHeader;
  Unpoison(l, sizeof(ChunkHeader*));
  ChunkHeader* n;
  std::memcpy(&n, l, sizeof n);
  Poison(l, sizeof(ChunkHeader*));
  return n;
}
inline void SetQuickNext(ChunkHeader* c, ChunkHeader* n) {
  void* l = reinterpret_cast<uint8_t*>(c) + kChunkHeader;
  Unpoison(l, sizeof(ChunkHeader*));
  std::memcpy(l, &n, sizeof n);
  Poison(l, sizeof(ChunkHeader*));
}

uint32_t MergeFree(GXPOOL* pool, SegmentHeader* s, ChunkHeader* c);

// Merges every cached chunk into the free space.
void FlushQuick(GXPOOL* pool) {
  for (uint32_t k = 0; k < kQuickClasses; ++k) {
    ChunkHeader* c = pool->quick[k];
    pool->quick[k] = nullptr;
    pool->quickCount[k] = 0;
    while (c) {
      ChunkHeader* n = QuickNext(c);
      MergeFree(pool, SegmentOf(c), c);
      c = n;
    }
  }
}

void* PoolAlloc(GXPOOL* pool, uint32_t n) {
  if (kPoolMalloc || n > pool->threshold) return AllocLarge(pool, n);
  const uint32_t need = uint32_t(ChunkSizeFor(n));
  if (need <= kQuickMax) {
    const uint32_t k = need / kPoolAlign;
    if (ChunkHeader* c = pool->quick[k]) {
      pool->quick[k] = QuickNext(c);
      --pool->quickCount[k];
      c->size = need | kInUse;
      ++SegmentOf(c)->live;
      uint8_t* data = reinterpret_cast<uint8_t*>(c) + kChunkHeader;
      Unpoison(data, need - kChunkHeader);
      std::memset(data, 0, need - kChunkHeader);
      return data;
    }
  }
  ChunkHeader* c = FindFit(pool, need);
  if (!c) {
    FlushQuick(pool);
    c = FindFit(pool, need);
  }
  if (!c) {
    // The threshold never exceeds the segment size, so a new segment fits.
    SegmentHeader* s = NewSegment(pool);
    if (!s) return nullptr;
    c = ChunkAt(s, kSegHeader);
  }
  return TakeChunk(pool, c, need);
}

// Merges a chunk that nobody uses any more with its free neighbours and
// lists the result; a segment that becomes wholly free goes back to the
// system. Returns the offset of the merged free chunk, 0 when the segment
// was released.
uint32_t MergeFree(GXPOOL* pool, SegmentHeader* s, ChunkHeader* c) {
  uint32_t size = SizeOf(c);
  uint32_t off = c->back;
  s->freeBytes += size;
  ChunkHeader* n = ChunkAt(s, off + size);
  if (!IsEnd(n) && IsFree(n)) {
    const uint32_t nsize = SizeOf(n);
    ListRemove(pool, n, nsize);
    Poison(n, kChunkHeader);
    size += nsize;
  }
  uint32_t prevSize = c->prevSize;
  if (off > kSegHeader) {
    ChunkHeader* p = ChunkAt(s, off - prevSize);
    if (IsFree(p)) {
      const uint32_t psize = SizeOf(p);
      ListRemove(pool, p, psize);
      Poison(c, kChunkHeader);
      off -= psize;
      size += psize;
      prevSize = p->prevSize;
    }
  }
  if (size + kSegmentOverhead == s->capacity) {
    UnlinkSegment(pool, s);
    s->next = nullptr;
    ReleaseSegments(s);
    return 0;
  }
  MakeFree(pool, s, off, size, prevSize);
  return off;
}

void RemoveQuick(GXPOOL* pool, ChunkHeader* c) {
  const uint32_t k = SizeOf(c) / kPoolAlign;
  ChunkHeader* prev = nullptr;
  for (ChunkHeader* q = pool->quick[k]; q; prev = q, q = QuickNext(q)) {
    if (q != c) continue;
    if (prev)
      SetQuickNext(prev, QuickNext(c));
    else
      pool->quick[k] = QuickNext(c);
    --pool->quickCount[k];
    return;
  }
}

// Nothing in the segment is in use any more: its cached chunks are merged
// in, and the last merge gives the segment back.
void ReleaseUnused(GXPOOL* pool, SegmentHeader* s) {
  uint32_t off = kSegHeader;
  for (;;) {
    ChunkHeader* c = ChunkAt(s, off);
    if (IsEnd(c)) return;
    if (c->size & kCached) {
      RemoveQuick(pool, c);
      off = MergeFree(pool, s, c);
      if (!off) return;
      c = ChunkAt(s, off);
    }
    off += SizeOf(c);
  }
}

void FreeChunk(ChunkHeader* c) {
  SegmentHeader* s = SegmentOf(c);
  GXPOOL* pool = s->pool;
  if (s->kind != kKindLarge && (IsFree(c) || (c->size & kCached))) {
    // Freed twice: listing the chunk again would loop the quick list or
    // hand one chunk to two owners later, far from the fault.
    std::fprintf(stderr, "pool: block %p freed twice\n", static_cast<void*>(c + 1));
#if defined(KV_SANITIZE)
    std::abort();
#else
    return;
#endif
  }
  if (s->kind == kKindLarge) {
    UnlinkLarge(pool, s);
    ReleaseBlock(s, LargeRoom(s));
    return;
  }
  if (--s->live == 0) {
    if (MergeFree(pool, s, c)) ReleaseUnused(pool, s);
    return;
  }
  const uint32_t size = SizeOf(c);
  const uint32_t k = size / kPoolAlign;
  if (size >= 2 * kChunkHeader && size <= kQuickMax && pool->quickCount[k] < kQuickCap) {
    c->size = size | kInUse | kCached;
    Poison(reinterpret_cast<uint8_t*>(c) + kChunkHeader, size - kChunkHeader);
    SetQuickNext(c, pool->quick[k]);
    pool->quick[k] = c;
    ++pool->quickCount[k];
    return;
  }
  MergeFree(pool, s, c);
}

// Resizes a chunk in place when the chunk behind it allows; false otherwise.
bool ResizeInPlace(SegmentHeader* s, ChunkHeader* c, uint32_t need) {
  GXPOOL* pool = s->pool;
  const uint32_t off = c->back;
  const uint32_t size = SizeOf(c);
  ChunkHeader* n = ChunkAt(s, off + size);
  const bool nextFree = !IsEnd(n) && IsFree(n);
  const uint32_t nsize = nextFree ? SizeOf(n) : 0;
  if (need <= size) {
    if (size - need < kChunkHeader) return true;
    // The cut-off tail joins a free chunk behind it.
    if (nextFree) {
      ListRemove(pool, n, nsize);
      Poison(n, kChunkHeader);
    }
    c->size = need | kInUse;
    s->freeBytes += size - need;
    MakeFree(pool, s, off + need, size - need + nsize, need);
    return true;
  }
  if (!nextFree || size + nsize < need) return false;
  ListRemove(pool, n, nsize);
  const uint32_t total = size + nsize;
  const uint32_t keep = total - need >= kChunkHeader ? need : total;
  Unpoison(Base(s) + off + size, keep - size);
  std::memset(Base(s) + off + size, 0, keep - size);
  if (off + keep > s->fresh) s->fresh = off + keep;
  c->size = keep | kInUse;
  s->freeBytes -= nsize;
  if (keep < total) {
    s->freeBytes += total - keep;
    MakeFree(pool, s, off + keep, total - keep, keep);
  } else {
    ChunkAt(s, off + keep)->prevSize = keep;
  }
  return true;
}

// A large block that grows is given room to grow further (an eighth of its
// size), so a block grown in small steps, as arrays and texts are, moves
// only now and then. Its capacity stays the size asked for; the bytes of
// the room are not zero and are zeroed as the block grows into them.
void* ResizeLarge(SegmentHeader* s, uint32_t n) {
  const uint64_t total = uint64_t(n) + kLargeOverhead;
  if (total > UINT32_MAX) return nullptr;
  const uint32_t oldTotal = s->capacity;
  const uint32_t room = LargeRoom(s);
  if (total <= room && (total >= oldTotal || total >= room - room / 4)) {
    if (total > oldTotal) {
      Unpoison(Base(s) + oldTotal, size_t(total - oldTotal));
      std::memset(Base(s) + oldTotal, 0, size_t(total - oldTotal));
    } else {
      Poison(Base(s) + total, size_t(oldTotal - total));
    }
    s->capacity = uint32_t(total);
    return Base(s) + kLargeOverhead;
  }
  uint64_t want = total;
  if (!kPoolMalloc && total > oldTotal) want = std::min<uint64_t>(RoundUp64(total + total / 8), UINT32_MAX);
  GXPOOL* pool = s->pool;
  UnlinkLarge(pool, s);
  void* result = nullptr;
  Unpoison(s, room);
  auto* r = static_cast<SegmentHeader*>(std::realloc(s, size_t(want)));
  if (!r) {
    r = s;  // the old block stays intact and is linked again
    Poison(Base(r) + oldTotal, room - oldTotal);
  } else {
    if (total > oldTotal) std::memset(Base(r) + oldTotal, 0, size_t(total - oldTotal));
    r->capacity = uint32_t(total);
    r->freeBytes = uint32_t(want);
    Poison(Base(r) + total, size_t(want - total));
    result = Base(r) + kLargeOverhead;
  }
  LinkLarge(pool, r);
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
  ReleasePoolSegments(pool);
  for (SegmentHeader* s = FirstLarge(pool); s;) {
    SegmentHeader* n = NextLarge(s);
    ReleaseBlock(s, LargeRoom(s));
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
  uint32_t listed = 0, cached = 0;
  for (SegmentHeader* s = pool->first; s; s = s->next) {
    ++info->segments;
    info->freeBytes += s->freeBytes;
    // Walk the chunks: sizes must lead exactly to the end marker, each
    // chunk must know its predecessor's size, no two free chunks may touch
    // and the free sizes must add up to the segment's free bytes.
    uint32_t off = kSegHeader, freeSum = 0, prevSize = 0, live = 0;
    bool prevFree = false;
    for (;;) {
      ChunkHeader* c = ChunkAt(s, off);
      if (c->prevSize != prevSize) ok = FALSE;
      if (IsEnd(c)) break;
      if (SizeOf(c) < kChunkHeader || SizeOf(c) % kPoolAlign || off + SizeOf(c) > s->capacity ||
          c->back != off) {
        ok = FALSE;
        break;
      }
      if (!IsFree(c) && !(c->size & kCached)) ++live;
      if (c->size & kCached) ++cached;
      if (IsFree(c)) {
        if (prevFree) ok = FALSE;
        freeSum += SizeOf(c);
        if (SizeOf(c) >= kMinListed) ++listed;
      }
      prevFree = IsFree(c);
      prevSize = SizeOf(c);
      off += SizeOf(c);
    }
    if (off + kChunkHeader != s->capacity || freeSum != s->freeBytes || live != s->live) ok = FALSE;
    if (s->next && s->next->prev != s) ok = FALSE;
  }
  // Every listed chunk is free, in its own class, and listed once.
  uint32_t onLists = 0;
  for (uint32_t cls = 0; cls < kClasses; ++cls) {
    const bool mapped = (pool->classMap[cls / 64] >> (cls % 64)) & 1;
    if (mapped != (pool->classes[cls] != nullptr)) ok = FALSE;
    ChunkHeader* prev = nullptr;
    for (ChunkHeader* c = pool->classes[cls]; c && onLists <= listed; c = GetLinks(c).next) {
      if (!IsFree(c) || ClassOf(SizeOf(c)) != cls || GetLinks(c).prev != prev) ok = FALSE;
      prev = c;
      ++onLists;
    }
  }
  if (onLists != listed) ok = FALSE;
  uint32_t onQuick = 0;
  for (uint32_t k = 0; k < kQuickClasses; ++k) {
    uint32_t count = 0;
    for (ChunkHeader* c = pool->quick[k]; c && count <= kQuickCap; c = QuickNext(c)) {
      if (!(c->size & kCached) || SizeOf(c) != k * kPoolAlign) ok = FALSE;
      ++count;
    }
    if (count != pool->quickCount[k]) ok = FALSE;
    onQuick += count;
  }
  if (onQuick != cached) ok = FALSE;
  for (SegmentHeader* s = FirstLarge(pool); s; s = NextLarge(s)) {
    ++info->largeBlocks;
    if (NextLarge(s) && PrevLarge(NextLarge(s)) != s) ok = FALSE;
  }
  return ok;
}

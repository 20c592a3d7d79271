// Layout of pools, segments and chunks, shared by the pool code and its tests.
//
// A segment is one system allocation: a header, the chunk area and an end
// marker. It starts zero-filled, or is a spare segment another pool gave
// back, whose chunk area is zeroed as it is handed out. Every chunk starts with a chunk header directly
// before the data a caller gets. All sizes below are multiples of
// kPoolAlign, so every block handed out is 16-byte aligned.
//
// Free chunks are merged with their free neighbours when they are freed (the
// header keeps the size of the chunk before it), so no two free chunks are
// ever adjacent. Every free chunk of 32 bytes or more sits on one of the
// pool's size-class lists (its links are the first 16 bytes of its data);
// an allocation takes the head of the smallest non-empty class that fits.
// Small chunks freed by callers are first kept, a few per size, on quick
// lists that serve the next request of that size without any merging; they
// are merged in when a segment would otherwise be added, and when the last
// block of their segment is freed (the segment then goes back at once).
//
// Built with KV_POOL_MALLOC, every block is a large block of its own (one
// malloc block of exactly the bytes needed), so the address sanitizer sees
// every overrun and every leak in pooled memory.
#pragma once

#include "gxmemman/pool.h"

namespace gxpool {

constexpr uint32_t kPoolAlign = 16;

struct SegmentHeader {
  uint16_t kind;       // kKindSegment or kKindLarge
  uint32_t freeBytes;  // sum of the sizes of the free chunks; large blocks:
                       // bytes allocated (capacity and room to grow)
  uint32_t live;       // chunks in use by callers (cached chunks not counted)
  uint32_t capacity;   // see kSegmentOverhead / large blocks: total size
  uint32_t fresh;      // every byte of the chunk area from here on is still zero
  GXPOOL* pool;
  SegmentHeader* next;
  SegmentHeader* prev;
};

struct ChunkHeader {
  uint32_t size;  // bytes including this header; bit 0 set: in use
  uint32_t back;  // distance from the segment start to this header
  uint32_t prevSize;  // size of the chunk directly before (0 for the first)
  uint32_t reserved;
};

constexpr uint32_t RoundUp(uint32_t n) { return (n + kPoolAlign - 1) & ~(kPoolAlign - 1); }

constexpr uint16_t kKindSegment = 0;
constexpr uint16_t kKindLarge = 1;
// Bytes of the segment header; the first chunk starts here.
constexpr uint32_t kSegHeader = RoundUp(sizeof(SegmentHeader));
// Bytes of a chunk header; also the smallest chunk (a zero-byte block).
constexpr uint32_t kChunkHeader = sizeof(ChunkHeader);
static_assert(kChunkHeader % kPoolAlign == 0);
// Header plus end marker: a segment is wholly free when its free bytes plus
// this equal its capacity mark.
constexpr uint32_t kSegmentOverhead = kSegHeader + kChunkHeader;
// Bytes a large block adds to the n requested (header and chunk header).
constexpr uint32_t kLargeOverhead = kSegHeader + kChunkHeader;
constexpr uint32_t kInUse = 1;
// A freed small chunk kept for the next request of its size: it stays marked
// in use (so no neighbour merges with it) and carries this bit as well.
constexpr uint32_t kCached = 2;
// Chunks of up to kQuickMax bytes are cached, at most kQuickCap per size.
constexpr uint32_t kQuickMax = 528;
constexpr uint32_t kQuickClasses = kQuickMax / kPoolAlign + 1;
constexpr uint32_t kQuickCap = 32;

// Size classes of free chunks: one class per 16 bytes below 1,024, then four
// classes per power of two.
constexpr uint32_t kExactClasses = 64;
constexpr uint32_t kClasses = kExactClasses + 4 * 22;
constexpr uint32_t kClassWords = (kClasses + 63) / 64;

#if defined(KV_POOL_MALLOC)
constexpr bool kPoolMalloc = true;
#else
constexpr bool kPoolMalloc = false;
#endif

// Chunk size serving a request of n bytes.
constexpr uint64_t ChunkSizeFor(uint64_t n) {
  return ((n + kPoolAlign - 1) & ~uint64_t(kPoolAlign - 1)) + kChunkHeader;
}

}  // namespace gxpool

struct GXPOOL {
  uint32_t defaultFlags;
  uint32_t segmentSize;  // usable bytes of each segment, a multiple of kPoolAlign
  uint32_t threshold;    // requests above this become large blocks
  gxpool::SegmentHeader* first;
  gxpool::SegmentHeader* last;  // the oldest segment
  uint32_t segments;            // segments in the chain from first
  gxpool::SegmentHeader* firstLarge;
  uint64_t classMap[gxpool::kClassWords];  // bit set: the class list is not empty
  gxpool::ChunkHeader* classes[gxpool::kClasses];
  gxpool::ChunkHeader* quick[gxpool::kQuickClasses];  // cached chunks by size
  uint32_t quickCount[gxpool::kQuickClasses];
};

// Counts of a pool's segments and large blocks, for tests.
struct GXPOOLINFO {
  uint32_t segments;
  uint32_t largeBlocks;
  uint32_t freeBytes;  // free bytes of all segments
};
GXAPI BOOL gxVpPoolInfo(GXPOOL* pool, GXPOOLINFO* info);
// The global pool (created on first use).
GXAPI GXPOOL* gxVpGlobalPool();

namespace gxpool {
// Shrinks a block without moving it (a large block keeps its memory).
void ShrinkInPlace(void* p, uint32_t n);
// Poisoning of freed memory in the sanitizer build; no-ops otherwise.
void PoisonRegion(void* p, size_t n);
void UnpoisonRegion(void* p, size_t n);
}  // namespace gxpool

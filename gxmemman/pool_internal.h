// Layout of pools, segments and chunks, shared by the pool code and its tests.
//
// A segment is one zero-initialised system allocation: a header, the chunk
// area and an end marker. Every chunk starts with a chunk header directly
// before the data a caller gets. All sizes below are multiples of
// kPoolAlign, so every block handed out is 16-byte aligned.
#pragma once

#include "gxmemman/pool.h"

namespace gxpool {

constexpr uint32_t kPoolAlign = 16;

struct SegmentHeader {
  uint16_t kind;       // kKindSegment or kKindLarge
  uint32_t freeBytes;  // sum of the sizes of the free chunks
  uint32_t roverOff;   // chunk where the next search in this segment starts
  uint32_t capacity;   // see kSegmentOverhead / large blocks: total size
  GXPOOL* pool;
  SegmentHeader* next;
  SegmentHeader* prev;
};

struct ChunkHeader {
  uint32_t size;  // bytes including this header; bit 0 set: in use
  uint32_t back;  // distance from the segment start to this header
  uint64_t reserved;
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
  gxpool::SegmentHeader* rover;
  gxpool::SegmentHeader* firstLarge;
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

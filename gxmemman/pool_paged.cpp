// Paged pools of fixed-size objects and the growable memory block.
#include <algorithm>
#include <cstring>

#include "pool_internal.h"

namespace {

constexpr uint32_t kSlotHeader = 16;  // first word: the slot's page
constexpr uint32_t kDefaultPerPage = 128;
constexpr uint64_t kMaxPageSegment = 1u << 24;

struct PagedState {
  uint8_t** pages;
  uint32_t pageCount;
  uint32_t objectSize;
  uint32_t slotSize;
  uint32_t perPage;
  uint32_t live;
  uint32_t peak;
  uint32_t lastPage;  // index of the page created last
  // The pages' pool: its segments hold whole pages, so a page is a chunk
  // that compaction can shrink where it lies (a large block of the system
  // allocator cannot give memory back without moving).
  GXPOOL* pagePool;
};

// A page starts with four u32, then the occupancy bitmap, then the slots.
struct PageHeader {
  uint32_t inUse;
  uint32_t capacity;
  uint32_t words;      // bitmap words
  uint32_t firstSlot;  // offset of the first slot from the page start
};

inline PageHeader* Head(uint8_t* page) { return reinterpret_cast<PageHeader*>(page); }
inline uint32_t* Bitmap(uint8_t* page) { return reinterpret_cast<uint32_t*>(page + sizeof(PageHeader)); }

PagedState* StateOf(GXPAGEDPOOL* pool) {
  if (!pool->state) {
    auto* st = static_cast<PagedState*>(vmAlloc(sizeof(PagedState), 1));
    if (!st) return nullptr;
    st->perPage = pool->objectsPerPage ? pool->objectsPerPage : kDefaultPerPage;
    pool->state = st;
  }
  return static_cast<PagedState*>(pool->state);
}

void FixObjectSize(GXPAGEDPOOL* pool, PagedState* st, uint32_t objectSize) {
  st->objectSize = objectSize;
  st->slotSize = ((objectSize + 15) & ~15u) + kSlotHeader;
  const uint32_t h = pool->pageSizeHint;
  if (h > 20) {
    uint32_t t = 20 + 4 * ((h - 20) / st->slotSize / 32);
    t = (t + 15) & ~15u;
    if (h > t) {
      const uint32_t c = (h - t) / st->slotSize;
      if (c >= 16) st->perPage = c;
    }
  }
}

uint8_t* NewPage(PagedState* st) {
  const uint32_t count = st->perPage;
  const uint64_t bytes = uint64_t(st->slotSize) * count + 16ull * (count / 128 + 2);
  if (bytes > UINT32_MAX) return nullptr;
  if (!st->pagePool) {
    // Room for a few pages a segment, at least the global pool's 32 KB.
    uint64_t segment = std::max<uint64_t>(32768, 4 * bytes);
    if (segment > kMaxPageSegment) segment = std::max<uint64_t>(bytes, kMaxPageSegment);
    if (segment > UINT32_MAX) return nullptr;
    st->pagePool = vpCreatePool(0, 0, uint32_t(segment), uint32_t(segment), 1);
    if (!st->pagePool) return nullptr;
  }
  auto* page = static_cast<uint8_t*>(vpAlloc(st->pagePool, uint32_t(bytes)));
  if (!page) return nullptr;
  uint32_t index = st->pageCount;
  for (uint32_t i = 0; i < st->pageCount; ++i) {
    if (!st->pages[i]) {
      index = i;
      break;
    }
  }
  if (index == st->pageCount) {
    auto** table = static_cast<uint8_t**>(
        gxVpReallocEx(nullptr, st->pages, (st->pageCount + 1) * uint32_t(sizeof(uint8_t*))));
    if (!table) {
      vmFree(page);
      return nullptr;
    }
    st->pages = table;
    ++st->pageCount;
  }
  st->pages[index] = page;
  st->lastPage = index;
  PageHeader* h = Head(page);
  h->capacity = count;
  h->words = 4 * (count / 128 + 1);
  h->firstSlot = 16 * (count / 128 + 2);
  return page;
}

inline bool HasRoom(uint8_t* page) { return page && Head(page)->inUse < Head(page)->capacity; }

}  // namespace

void* gxVpPagedAlloc(GXPAGEDPOOL* pool, uint32_t objectSize) {
  if (!pool) return nullptr;
  PagedState* st = StateOf(pool);
  if (!st) return nullptr;
  if (!st->slotSize) FixObjectSize(pool, st, objectSize);
  // The slots were sized by the first call: a larger object would overrun them.
  if (objectSize > st->objectSize) return nullptr;
  uint8_t* page = nullptr;
  for (uint32_t i = st->lastPage; i < st->pageCount && !page; ++i)
    if (HasRoom(st->pages[i])) page = st->pages[i];
  for (uint32_t i = st->lastPage; i-- > 0 && !page;)
    if (HasRoom(st->pages[i])) page = st->pages[i];
  if (!page && !(page = NewPage(st))) return nullptr;

  PageHeader* h = Head(page);
  uint32_t* bits = Bitmap(page);
  uint32_t w = 0;
  while (bits[w] == 0xFFFFFFFFu) ++w;
  const uint32_t bit = uint32_t(__builtin_ctz(~bits[w]));
  const uint32_t index = 32 * w + bit;
  uint8_t* slot = page + h->firstSlot + size_t(index) * st->slotSize;
  gxpool::UnpoisonRegion(slot, st->slotSize);
  std::memcpy(slot, &page, sizeof(page));
  bits[w] |= 1u << bit;
  ++h->inUse;
  if (++st->live > st->peak) st->peak = st->live;
  return slot + kSlotHeader;
}

void gxVpPagedFree(GXPAGEDPOOL* pool, void* object) {
  if (!pool || !object || !pool->state) return;
  auto* st = static_cast<PagedState*>(pool->state);
  uint8_t* slot = static_cast<uint8_t*>(object) - kSlotHeader;
  uint8_t* page;
  std::memcpy(&page, slot, sizeof(page));
  PageHeader* h = Head(page);
  const uint32_t index = uint32_t(size_t(slot - page - h->firstSlot) / st->slotSize);
  Bitmap(page)[index / 32] &= ~(1u << (index % 32));
  --h->inUse;
  --st->live;
  if (h->inUse == 0) {
    for (uint32_t i = 0; i < st->pageCount; ++i) {
      if (st->pages[i] == page) {
        st->pages[i] = nullptr;
        break;
      }
    }
    vmFree(page);
    return;
  }
  gxpool::PoisonRegion(object, st->slotSize - kSlotHeader);
}

int32_t gxVpPagedCompact(GXPAGEDPOOL* pool) {
  if (!pool || !pool->state) return 0;
  auto* st = static_cast<PagedState*>(pool->state);
  uint32_t kept = 0;
  for (uint32_t i = 0; i < st->pageCount; ++i) {
    uint8_t* page = st->pages[i];
    if (!page) continue;
    PageHeader* h = Head(page);
    if (h->inUse < h->capacity) {
      // Slots point to their page, so the page shrinks where it is.
      uint32_t highest = 0;
      for (uint32_t w = h->words; w-- > 0;) {
        if (Bitmap(page)[w]) {
          highest = 32 * w + 31 - uint32_t(__builtin_clz(Bitmap(page)[w]));
          break;
        }
      }
      h->capacity = highest + 1;
      gxpool::ShrinkInPlace(page, h->firstSlot + st->slotSize * h->capacity);
    }
    st->pages[kept++] = page;
  }
  if (kept == 0) {
    vmFree(st->pages);
    st->pages = nullptr;
  } else if (kept < st->pageCount) {
    gxpool::ShrinkInPlace(st->pages, kept * uint32_t(sizeof(uint8_t*)));
  }
  st->pageCount = kept;
  st->lastPage = 0;
  return int32_t(kept);
}

// ---- memory blocks ----

int32_t gxMemBlockOpen(GXMEMBLOCK* block) {
  *block = {};
  return 1;
}

namespace {

// The offset of p inside the block's used bytes, or -1 when it points
// elsewhere: a source inside the buffer is read from its new place once the
// buffer has grown (the grown buffer holds offset + n bytes for any such
// source of n bytes).
int64_t OffsetInBlock(const GXMEMBLOCK* block, const void* p) {
  const auto* b = static_cast<const uint8_t*>(p);
  if (!block->buffer || !b || b < block->buffer) return -1;
  const size_t off = size_t(b - block->buffer);
  return off < uint32_t(block->used) ? int64_t(off) : -1;
}

}  // namespace

int32_t gxMemBlockAlloc(GXMEMBLOCK* block, const void* src, uint32_t n) {
  const uint64_t used = uint64_t(block->used);
  if (used + n > INT32_MAX) return -1;
  const int64_t srcOff = OffsetInBlock(block, src);
  auto* buf = static_cast<uint8_t*>(gxVpReallocEx(nullptr, block->buffer, uint32_t(used + n)));
  if (!buf) return -1;
  block->buffer = buf;
  if (srcOff >= 0) src = buf + srcOff;
  if (src)
    std::memmove(buf + used, src, n);
  else if (n)
    std::memset(buf + used, 0, n);
  block->used = int32_t(used + n);
  return int32_t(used);
}

int32_t gxMemBlockAllocStr(GXMEMBLOCK* block, GXCSTR s) {
  if (!s) s = u"";
  size_t len = 0;
  while (s[len]) ++len;
  const size_t bytes = 2 * (len + 1);
  // Earlier strings may sit at odd offsets behind raw data: compare bytewise.
  for (uint32_t i = 0; i < block->count; ++i) {
    const uint32_t off = block->offsets[i];
    if (off + bytes <= uint32_t(block->used) && std::memcmp(block->buffer + off, s, bytes) == 0)
      return int32_t(off);
  }
  const int32_t off = block->used;
  // The index keeps 16-bit offsets: a string starting beyond them is refused.
  if (off > 0xFFFF) return -1;
  if (uint64_t(off) + bytes > INT32_MAX) return -1;
  auto* table = static_cast<uint16_t*>(
      gxVpReallocEx(nullptr, block->offsets, (block->count + 1) * uint32_t(sizeof(uint16_t))));
  if (!table) return -1;
  block->offsets = table;
  const int64_t srcOff = OffsetInBlock(block, s);
  auto* buf = static_cast<uint8_t*>(gxVpReallocEx(nullptr, block->buffer, uint32_t(off + bytes)));
  if (!buf) return -1;
  block->buffer = buf;
  if (srcOff >= 0) s = reinterpret_cast<GXCSTR>(buf + srcOff);
  std::memmove(buf + off, s, bytes);
  table[block->count++] = uint16_t(off);
  block->used = int32_t(off + bytes);
  return off;
}

int32_t gxMemBlockTell(GXMEMBLOCK* block) { return block->used; }

void* gxMemBlockGetBuffer(GXMEMBLOCK* block, int32_t* used) {
  if (used) *used = block->used;
  return block->buffer;
}

int32_t gxMemBlockClose(GXMEMBLOCK* block) {
  vmFree(block->buffer);
  vmFree(block->offsets);
  block->buffer = nullptr;
  block->offsets = nullptr;
  block->count = 0;
  block->used = 0;
  return 0;
}

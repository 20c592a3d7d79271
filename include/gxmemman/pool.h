// Memory pools, paged pools and memory blocks.
//
// Every block is zero-filled when allocated, 16-byte aligned, and can be
// freed or resized by its pointer alone. Pool 0 (null) is the global pool,
// which may be used from any thread; every other pool and every paged pool
// is used by one thread at a time. GX_SYSPOOL asks vpAlloc for a system
// string (a u32 byte length before the UTF-16 text, freed with gxVmFreeSys).
#pragma once

#include "gxmemman/gxbase.h"

struct GXPOOL;

#define GX_SYSPOOL (reinterpret_cast<GXPOOL*>(static_cast<intptr_t>(-1)))

GXAPI GXPOOL* vpCreatePool(int32_t x, int32_t y, uint32_t segmentSize, uint32_t threshold,
                           uint32_t flags);
GXAPI void vpFreePool(GXPOOL* pool);
GXAPI void* vmAlloc(uint32_t n, uint32_t flags);
GXAPI void* vpAlloc(GXPOOL* pool, uint32_t n);
GXAPI void vmFree(void* p);  // a null pointer is ignored
GXAPI void gxVmFreeSys(GXCHAR* s);
GXAPI uint32_t vmSize(const void* p);
GXAPI void* vmRealloc(void* p, uint32_t n, uint32_t flags);
GXAPI void* vpRealloc(void* p, uint32_t n);
GXAPI void* gxVpReallocEx(GXPOOL* pool, void* p, uint32_t n);
GXAPI void* vpReallocArray(void* p, uint32_t need, uint32_t extra);
GXAPI void pVerifyAll(GXPOOL* pool);
GXAPI void vmVerifyAll();

// Paged pool of fixed-size objects; the caller owns the record. The object
// size of the first allocation is fixed; a larger one later gets null.
struct GXPAGEDPOOL {
  void* state;             // created at first use
  uint32_t objectsPerPage;  // 0 means 128
  uint32_t pageSizeHint;    // bytes; 0 means none
};

GXAPI void* gxVpPagedAlloc(GXPAGEDPOOL* pool, uint32_t objectSize);
GXAPI void gxVpPagedFree(GXPAGEDPOOL* pool, void* object);
GXAPI int32_t gxVpPagedCompact(GXPAGEDPOOL* pool);

// Growable memory block with a string index.
struct GXMEMBLOCK {
  uint32_t count;      // strings added with gxMemBlockAllocStr
  uint16_t* offsets;   // their offsets
  uint8_t* buffer;     // a block of the global pool
  int32_t used;        // bytes used
};

GXAPI int32_t gxMemBlockOpen(GXMEMBLOCK* block);
GXAPI int32_t gxMemBlockAlloc(GXMEMBLOCK* block, const void* src, uint32_t n);
GXAPI int32_t gxMemBlockAllocStr(GXMEMBLOCK* block, GXCSTR s);
GXAPI int32_t gxMemBlockTell(GXMEMBLOCK* block);
GXAPI void* gxMemBlockGetBuffer(GXMEMBLOCK* block, int32_t* used);
GXAPI int32_t gxMemBlockClose(GXMEMBLOCK* block);

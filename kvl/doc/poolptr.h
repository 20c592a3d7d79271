// An owner for a block of a pool (vpAlloc, vmAlloc): std::unique_ptr with
// the pool's free as deleter, so that every early return frees the block
// exactly once and release() hands it on.
#pragma once

#include <memory>

#include "gxmemman/pool.h"

struct DocPoolFree {
  void operator()(void* block) const {
    if (block) vmFree(block);
  }
};
template <typename T>
using DocPoolPtr = std::unique_ptr<T, DocPoolFree>;

// Zeroed memory for a picture's pixels. A photo's pixels run to tens of
// megabytes; filling fresh memory a small page at a time costs more
// processor time in page faults than decoding the photo does, so large
// blocks are aligned to 2 MiB and asked to be backed by large pages.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace kvos {

// count x unit zeroed bytes that std::free releases; null when the size
// overflows or memory runs out.
inline void* ZeroedPixels(size_t count, size_t unit) {
  if (unit != 0 && count > SIZE_MAX / unit) return nullptr;
  const size_t size = count * unit;
  constexpr size_t kLarge = size_t{4} << 20, kAlign = size_t{2} << 20;
  if (size < kLarge) return std::calloc(count, unit);
  if (size > SIZE_MAX - kAlign) return nullptr;
  const size_t rounded = (size + kAlign - 1) / kAlign * kAlign;
  void* p = std::aligned_alloc(kAlign, rounded);
  if (!p) return nullptr;
  madvise(p, rounded, MADV_HUGEPAGE);  // a hint: refused, the block is still good
  std::memset(p, 0, size);
  return p;
}

}  // namespace kvos

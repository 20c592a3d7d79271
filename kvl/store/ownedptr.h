// Owners for what a reader allocates before it knows the record is whole:
// std::unique_ptr with the pool's free (or the object free) as deleter. A
// reader holds each new block or object in one and calls release() once
// the record was read, so that every early return frees it exactly once.
#pragma once

#include <memory>

#include "canvas/objects.h"
#include "doc/poolptr.h"
#include "doc/services.h"
#include "gxmemman/pool.h"
#include "text/tablegrid.h"

// A block of a pool (vpAlloc, vmAlloc): DocPoolPtr, doc/poolptr.h.

// A paragraph chain being read, freed whole.
struct DocChainFree {
  DOCUMENTSTR* document;
  void operator()(PARAGRAPHSTR* first) const {
    if (first) docFreeParagraphChain(document, first);
  }
};
using DocChainPtr = std::unique_ptr<PARAGRAPHSTR, DocChainFree>;

// A table grid being read, freed with its rows, cells and their contents.
struct DocGridFree {
  void operator()(TABLEGRIDSTR* grid) const {
    if (grid) txtFreeTableGrid(grid);
  }
};
using DocGridPtr = std::unique_ptr<TABLEGRIDSTR, DocGridFree>;

// A record read in place whose parts `Clear` frees (the record itself
// belongs to its caller): unless released, the parts read so far go.
template <typename T, void (*Clear)(T*)>
struct DocClearParts {
  void operator()(T* record) const {
    if (record) Clear(record);
  }
};
template <typename T, void (*Clear)(T*)>
using DocPartsPtr = std::unique_ptr<T, DocClearParts<T, Clear>>;

// A design object of a document, freed with what it owns (objFree).
struct DocObjectFree {
  DOCUMENTSTR* document;
  void operator()(OBJECTSTR* object) const {
    if (object) objFree(document, object);
  }
};
template <typename T>
using DocObjectPtr = std::unique_ptr<T, DocObjectFree>;

template <typename T>
DocObjectPtr<T> docOwnObject(DOCUMENTSTR* document, T* object) {
  return DocObjectPtr<T>(object, DocObjectFree{document});
}

// A new array of `count` entries being read whose entries own parts (lists,
// pages). Unless released, destruction frees the parts of every entry with
// `freeEntry`, then the array. Pool blocks are zero-filled, so entries not
// yet read own nothing.
template <typename T, typename FreeEntry>
class DocReadArray {
 public:
  DocReadArray(T* entries, int32_t count, FreeEntry freeEntry)
      : entries_(entries), count_(count), freeEntry_(freeEntry) {}
  DocReadArray(const DocReadArray&) = delete;
  DocReadArray& operator=(const DocReadArray&) = delete;
  ~DocReadArray() {
    if (!entries_) return;
    for (int32_t i = 0; i < count_; ++i) freeEntry_(entries_[i]);
    vmFree(entries_);
  }
  T* get() const { return entries_; }
  T* release() {
    T* entries = entries_;
    entries_ = nullptr;
    return entries;
  }

 private:
  T* entries_;
  int32_t count_;
  FreeEntry freeEntry_;
};

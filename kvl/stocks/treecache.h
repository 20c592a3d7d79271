// Stock tree cache: result trees of the keyword search kept by category
// text and search text, for one source tree at a time, so that a longer
// search text starts from the result of its longest cached prefix.
#pragma once

#include <cstdint>
#include <memory>

#include "gxmemman/gxbase.h"

struct GXHLIST;

struct StockTreeCacheItem {
  GXCHAR* category = nullptr;  // null: no category
  GXCHAR* search = nullptr;    // null: no search text
  GXHLIST* tree = nullptr;     // one reference held by the cache
  int32_t age = 0;

  ~StockTreeCacheItem();
  // True when the item fits: the same category (both null, or equal
  // ignoring case), and a search text that is null (matched 0) or a prefix
  // of the given one ignoring case (matched its length).
  bool Matches(const GXCHAR* categoryText, const GXCHAR* searchText, int32_t* matched) const;
};

class StockTreeCache {
 public:
  enum { kCapacity = 32 };
  ~StockTreeCache();
  // 1 when *result is an exact match, else 0. *result is null when nothing
  // fits, else a tree with a new reference for the caller. Another source
  // tree than the last empties the cache first and finds nothing.
  int32_t Find(const GXHLIST* source, GXHLIST** result, const GXCHAR* category, const GXCHAR* search);
  // Stores result (taking a reference), dropping the least recently used
  // item when full. 1, or 0 when no memory.
  int32_t Add(GXHLIST* result, const GXCHAR* category, const GXCHAR* search);
  // Releases every item.
  void Clear();
  int32_t Count() const { return count_; }

 private:
  StockTreeCacheItem* items_[kCapacity] = {};
  int32_t count_ = 0;
  int32_t counter_ = 0;
  const GXHLIST* source_ = nullptr;
};

// The one cache of the program.
StockTreeCache& stkTreeCache();

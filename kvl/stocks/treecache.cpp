// Stock tree cache.
#include "stocks/treecache.h"

#include <new>

#include "gxwin/gxwin.h"
#include "kvos/utf.h"

namespace {

// Keeps search result trees under a category and search text, both compared ignoring ASCII case.
// Find scans for the longest stored prefix, while Add copies the key texts and takes its own tree
// reference. Both stamp items from one counter, so the smallest age marks the item to drop. Add
// does not check the source tree, so Find must run first whenever that tree changes.
char16_t Fold(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c; }

GXCHAR* Copy(const GXCHAR* text) {
  if (!text) return nullptr;
  const size_t n = kvos::U16Len(text);
  auto* copy = new (std::nothrow) GXCHAR[n + 1];
  if (!copy) return nullptr;
  for (size_t i = 0; i <= n; ++i) copy[i] = text[i];
  return copy;
}

}  // namespace

StockTreeCacheItem::~StockTreeCacheItem() {
  delete[] category;
  delete[] search;
  gxFreeHList(tree);
}

bool StockTreeCacheItem::Matches(const GXCHAR* categoryText, const GXCHAR* searchText, int32_t* matched) const {
  if ((category == nullptr) != (categoryText == nullptr)) return false;
  if (category) {
    size_t i = 0;
    for (; category[i] && Fold(category[i]) == Fold(categoryText[i]); ++i) {
    }
    // Both texts must end together: "CD" against "CDR" stops at index 2, where the terminator
    // differs from R.
    if (Fold(category[i]) != Fold(categoryText[i])) return false;
  }
  if (!search) {
    if (matched) *matched = 0;
    return true;
  }
  if (!searchText) return false;
  size_t i = 0;
  for (; search[i]; ++i) {
    if (Fold(search[i]) != Fold(searchText[i])) return false;  // also stops at searchText's end
  }
  if (matched) *matched = static_cast<int32_t>(i);
  return true;
}

StockTreeCache::~StockTreeCache() { Clear(); }

void StockTreeCache::Clear() {
  for (int32_t i = 0; i < count_; ++i) {
    delete items_[i];
    items_[i] = nullptr;
  }
  count_ = 0;
}

int32_t StockTreeCache::Find(const GXHLIST* source, GXHLIST** result, const GXCHAR* category,
                             const GXCHAR* search) {
  if (result) *result = nullptr;
  if (source != source_) {
    Clear();
    source_ = source;
    return 0;
  }
  const int32_t n = search ? static_cast<int32_t>(kvos::U16Len(search)) : 0;
  StockTreeCacheItem* kept = nullptr;
  int32_t keptLength = 0;
  for (int32_t i = count_ - 1; i >= 0; --i) {
    int32_t matched = 0;
    if (!items_[i]->Matches(category, search, &matched)) continue;
    // The null test lets an item without search text be kept at length 0; on equal lengths the
    // later added item stays.
    if (!kept || matched > keptLength) {
      kept = items_[i];
      keptLength = matched;
    }
    // A prefix cannot be longer than the search text, so no remaining item can do better.
    if (matched == n) break;
  }
  if (kept) {
    kept->age = counter_++;
    if (result) *result = gxHListAddRef(kept->tree);
  }
  return keptLength == n ? 1 : 0;
}

int32_t StockTreeCache::Add(GXHLIST* result, const GXCHAR* category, const GXCHAR* search) {
  while (count_ >= kCapacity) {
    int32_t oldest = 0;
    for (int32_t i = 1; i < count_; ++i) {
      if (items_[i]->age < items_[oldest]->age) oldest = i;
    }
    delete items_[oldest];
    // Closing the gap keeps the used slots contiguous and in order of adding.
    for (int32_t i = oldest; i + 1 < count_; ++i) items_[i] = items_[i + 1];
    items_[--count_] = nullptr;
  }
  auto* item = new (std::nothrow) StockTreeCacheItem;
  if (!item) return 0;
  item->category = Copy(category);
  item->search = Copy(search);
  // A null copy of a given text means no memory; storing it would turn the key into "no category"
  // or "no search text".
  if ((category && !item->category) || (search && !item->search)) {
    delete item;
    return 0;
  }
  item->tree = gxHListAddRef(result);
  item->age = counter_++;
  items_[count_++] = item;
  return 1;
}

StockTreeCache& stkTreeCache() {
  static StockTreeCache cache;
  return cache;
}

// The bitmap cache: loaded pictures kept so that the same picture at the
// same size is read once, under a limit on the bytes of pixels held (the
// largest entries go first).
#pragma once

#include <mutex>

#include "bcbcc/bitmap.h"

class BCAPI bcCache {
 public:
  bcCache();
  explicit bcCache(int64_t limit);
  ~bcCache();
  bcCache(const bcCache&) = delete;
  bcCache& operator=(const bcCache&) = delete;

  // The cached entry equal to the key, loaded at once when missing. The key
  // stays the caller's; the answer may be thrown out by any later load.
  bcCacheEntry* Get(bcCacheEntry* key);
  bcCacheEntry* Search(bcCacheEntry* key);
  bcCacheEntry* Search(uint32_t id);
  // Null when an equal entry is listed; in the background, null at once.
  bcCacheEntry* Cache(bcCacheEntry* key, bool background);
  // Lists the entry (the cache's from now on) and loads it on a thread of
  // its own; the caller does not wait. False when no thread could be
  // started (the entry is then destroyed).
  bool BackgroundLoad(bcCacheEntry* entry);
  int64_t GetTotal() const { return total_; }
  int32_t GetCount() const { return count_; }
  bcLinkedList* GetEntries() { return &entries_; }

  static void InitGlobalCache();
  static bcCache* GetGlobalCache();
  static void FreeGlobalCache();

 private:
  void LoadEntry(bcCacheEntry* entry);
  static void LoadProc(bcCache* cache, bcCacheEntry* entry);

  bcLinkedList entries_;
  int64_t limit_ = 10000000;
  int64_t total_ = 0;
  int32_t count_ = 0;
  std::recursive_mutex mutex_;
  std::mutex pendingMutex_;
  int32_t pending_ = 0;
};

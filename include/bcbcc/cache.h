// The bitmap cache: loaded pictures kept so that the same picture at the
// same size is read once, under a limit on the bytes of pixels held (the
// largest entries go first).
#pragma once

#include <condition_variable>
#include <mutex>
#include <vector>

#include "bcbcc/bitmap.h"

class BCAPI bcCache {
 public:
  bcCache();
  explicit bcCache(int64_t limit);
  ~bcCache();
  bcCache(const bcCache&) = delete;
  bcCache& operator=(const bcCache&) = delete;

  // The cached entry equal to the key, loaded at once when missing. The key
  // stays the caller's; the answer may be thrown out by any later load. An
  // equal entry still loading in the background is waited for, then
  // answered (never handed out while its load is writing it).
  bcCacheEntry* Get(bcCacheEntry* key);
  // The first loaded entry equal to the key (or of that identifier); an
  // entry still loading in the background is not answered.
  bcCacheEntry* Search(bcCacheEntry* key);
  bcCacheEntry* Search(uint32_t id);
  // Null when an equal entry is listed (loaded or loading); in the
  // background, null at once.
  bcCacheEntry* Cache(bcCacheEntry* key, bool background);
  // Lists the entry (the cache's from now on) and loads it on a thread of
  // its own; the caller does not wait. False when no thread could be
  // started (the entry is then destroyed). Until its load ends the entry is
  // neither answered by a search nor thrown out by another load.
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
  // The first listed entry equal to the key (by identifier when the key is
  // null), entries still loading included or not.
  bcCacheEntry* Find(bcCacheEntry* key, uint32_t id, bool loadingToo);
  bool IsLoading(const bcCacheEntry* entry) const;
  void LoadEnded(bcCacheEntry* entry);

  bcLinkedList entries_;
  int64_t limit_ = 10000000;
  int64_t total_ = 0;
  int32_t count_ = 0;
  std::recursive_mutex mutex_;
  // Entries handed to a loader thread whose load has not ended (guarded by
  // mutex_); loadEnded_ tells the callers of Get waiting for one of them.
  std::vector<const bcCacheEntry*> loading_;
  std::condition_variable_any loadEnded_;
  std::mutex pendingMutex_;
  int32_t pending_ = 0;
};

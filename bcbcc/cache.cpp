// The bitmap cache.
#include "bcbcc/cache.h"

#include <chrono>
#include <thread>

namespace {

void DeleteEntry(void* entry) { delete static_cast<bcCacheEntry*>(entry); }

int32_t CompareEntry(const void* key, const void* entry) {
  return const_cast<bcCacheEntry*>(static_cast<const bcCacheEntry*>(key))
      ->Compare(const_cast<bcCacheEntry*>(static_cast<const bcCacheEntry*>(entry)));
}

int32_t CompareId(const void* key, const void* entry) {
  return static_cast<const bcCacheEntry*>(entry)->GetID() == *static_cast<const uint32_t*>(key) ? 0 : 1;
}

bcCache* globalCache = nullptr;

}  // namespace

bcCache::bcCache() { entries_.SetDeleteFunc(DeleteEntry); }

bcCache::bcCache(int64_t limit) : bcCache() { limit_ = limit; }

bcCache::~bcCache() {
  // Background loads still running hold the cache: wait for them.
  for (;;) {
    {
      std::lock_guard<std::mutex> hold(pendingMutex_);
      if (pending_ == 0) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::lock_guard<std::recursive_mutex> hold(mutex_);
  entries_.EmptyOut();
}

bcCacheEntry* bcCache::Search(bcCacheEntry* key) {
  return key ? static_cast<bcCacheEntry*>(entries_.Search(key, CompareEntry)) : nullptr;
}

bcCacheEntry* bcCache::Search(uint32_t id) { return static_cast<bcCacheEntry*>(entries_.Search(&id, CompareId)); }

bcCacheEntry* bcCache::Get(bcCacheEntry* key) {
  if (bcCacheEntry* found = Search(key)) return found;
  return Cache(key, false);
}

bcCacheEntry* bcCache::Cache(bcCacheEntry* key, bool background) {
  if (!key || Search(key)) return nullptr;
  bcCacheEntry* copy = key->Copy();
  if (!copy) return nullptr;
  if (background) {
    BackgroundLoad(copy);
    return nullptr;
  }
  LoadEntry(copy);
  if (!entries_.Add(copy)) {
    DeleteEntry(copy);
    return nullptr;
  }
  return copy;
}

bool bcCache::BackgroundLoad(bcCacheEntry* entry) {
  if (!entry) return false;
  {
    std::lock_guard<std::mutex> hold(pendingMutex_);
    ++pending_;
  }
  try {
    std::thread(LoadProc, this, entry).detach();
  } catch (...) {
    DeleteEntry(entry);
    std::lock_guard<std::mutex> hold(pendingMutex_);
    --pending_;
    return false;
  }
  return true;
}

void bcCache::LoadProc(bcCache* cache, bcCacheEntry* entry) {
  if (!cache->entries_.Add(entry))
    DeleteEntry(entry);
  else
    cache->LoadEntry(entry);
  std::lock_guard<std::mutex> hold(cache->pendingMutex_);
  --cache->pending_;
}

void bcCache::LoadEntry(bcCacheEntry* entry) {
  entry->Load();
  std::lock_guard<std::recursive_mutex> hold(mutex_);
  ++count_;
  total_ += int64_t(entry->GetSize());
  if (total_ <= limit_) return;
  entries_.Lock();
  while (total_ > limit_) {
    bcCacheEntry* largest = nullptr;
    uint64_t largestSize = 0;
    for (bcNode* node = entries_.GetHead(); node; node = node->GetNext()) {
      auto* e = static_cast<bcCacheEntry*>(node->GetData());
      if (!e || e == entry) continue;
      const uint64_t size = e->GetSize();
      if (!largest || size > largestSize) largest = e, largestSize = size;
    }
    if (!largest) break;
    total_ -= int64_t(largestSize);
    --count_;
    entries_.Remove(largest);
    DeleteEntry(largest);
  }
  entries_.Unlock();
}

void bcCache::InitGlobalCache() {
  if (!globalCache) globalCache = new (std::nothrow) bcCache;
}

bcCache* bcCache::GetGlobalCache() { return globalCache; }

void bcCache::FreeGlobalCache() {
  delete globalCache;
  globalCache = nullptr;
}

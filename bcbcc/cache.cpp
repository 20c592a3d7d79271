// The bitmap cache.
#include "bcbcc/cache.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

void DeleteEntry(void* entry) { delete static_cast<bcCacheEntry*>(entry); }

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

bool bcCache::IsLoading(const bcCacheEntry* entry) const {
  return std::find(loading_.begin(), loading_.end(), entry) != loading_.end();
}

// The cache mutex first, then the list's lock: the one order every
// operation keeps.
bcCacheEntry* bcCache::Find(bcCacheEntry* key, uint32_t id, bool loadingToo) {
  std::lock_guard<std::recursive_mutex> hold(mutex_);
  entries_.Lock();
  bcCacheEntry* found = nullptr;
  for (bcNode* node = entries_.GetHead(); node && !found; node = node->GetNext()) {
    auto* e = static_cast<bcCacheEntry*>(node->GetData());
    if (!e || (!loadingToo && IsLoading(e))) continue;
    if (key ? key->Compare(e) == 0 : e->GetID() == id) found = e;
  }
  entries_.Unlock();
  return found;
}

bcCacheEntry* bcCache::Search(bcCacheEntry* key) { return key ? Find(key, 0, false) : nullptr; }

bcCacheEntry* bcCache::Search(uint32_t id) { return Find(nullptr, id, false); }

bcCacheEntry* bcCache::Get(bcCacheEntry* key) {
  if (!key) return nullptr;
  for (;;) {
    {
      std::unique_lock<std::recursive_mutex> hold(mutex_);
      for (;;) {
        if (bcCacheEntry* found = Find(key, 0, false)) return found;
        if (!Find(key, 0, true)) break;
        // An equal entry is being read in the background: wait for it
        // rather than hand it out half made or read the picture twice.
        loadEnded_.wait(hold);
      }
    }
    bcCacheEntry* made = Cache(key, false);
    // Null while an equal entry is listed means one was listed meanwhile:
    // that one is answered.
    if (made || !Find(key, 0, true)) return made;
  }
}

bcCacheEntry* bcCache::Cache(bcCacheEntry* key, bool background) {
  if (!key || Find(key, 0, true)) return nullptr;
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
    std::lock_guard<std::recursive_mutex> hold(mutex_);
    loading_.push_back(entry);
  }
  {
    std::lock_guard<std::mutex> hold(pendingMutex_);
    ++pending_;
  }
  try {
    std::thread(LoadProc, this, entry).detach();
  } catch (...) {
    LoadEnded(entry);
    DeleteEntry(entry);
    std::lock_guard<std::mutex> hold(pendingMutex_);
    --pending_;
    return false;
  }
  return true;
}

void bcCache::LoadEnded(bcCacheEntry* entry) {
  std::lock_guard<std::recursive_mutex> hold(mutex_);
  const auto at = std::find(loading_.begin(), loading_.end(), entry);
  if (at != loading_.end()) loading_.erase(at);
  loadEnded_.notify_all();
}

void bcCache::LoadProc(bcCache* cache, bcCacheEntry* entry) {
  if (!cache->entries_.Add(entry)) {
    cache->LoadEnded(entry);
    DeleteEntry(entry);
  } else {
    cache->LoadEntry(entry);
  }
  std::lock_guard<std::mutex> hold(cache->pendingMutex_);
  --cache->pending_;
}

void bcCache::LoadEntry(bcCacheEntry* entry) {
  entry->Load();
  std::lock_guard<std::recursive_mutex> hold(mutex_);
  ++count_;
  total_ += int64_t(entry->GetSize());
  if (total_ > limit_) {
    entries_.Lock();
    while (total_ > limit_) {
      // Entries still being read on another thread are neither counted in
      // yet nor free to go: only loaded ones are thrown out.
      bcCacheEntry* largest = nullptr;
      uint64_t largestSize = 0;
      for (bcNode* node = entries_.GetHead(); node; node = node->GetNext()) {
        auto* e = static_cast<bcCacheEntry*>(node->GetData());
        if (!e || e == entry || IsLoading(e)) continue;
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
  // Counted in: from now on the entry is answered (and may go).
  LoadEnded(entry);
}

void bcCache::InitGlobalCache() {
  if (!globalCache) globalCache = new (std::nothrow) bcCache;
}

bcCache* bcCache::GetGlobalCache() { return globalCache; }

void bcCache::FreeGlobalCache() {
  delete globalCache;
  globalCache = nullptr;
}

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "bcbcc/cache.h"
#include "bcbcc/picture.h"
#include "testpics.h"

namespace {

bcBitmapEffect* Brightness(int32_t change) {
  auto* e = new bcBitmapEffect(GX_EFFECT_BRIGHTNESS);
  e->SetInt(1, change);
  return e;
}

int32_t ChangeAt(bcPicture& p, int32_t index) {
  return static_cast<bcBitmapEffect*>(p.GetEffects()->Get(index))->GetInt(1);
}

// A cache entry of a fixed size that counts its loads.
class FakeEntry final : public bcCacheEntry {
 public:
  FakeEntry(int32_t key, uint64_t size, std::atomic<int>* loads) : key_(key), size_(size), loads_(loads) {}
  int32_t Compare(bcCacheEntry* other) override {
    auto* same = dynamic_cast<FakeEntry*>(other);
    return same && same->key_ == key_ ? 0 : 1;
  }
  int32_t Load() override {
    ++*loads_;
    loaded_ = true;
    return 1;
  }
  bcCacheEntry* Copy() override { return new FakeEntry(key_, size_, loads_); }
  uint64_t GetSize() override { return loaded_ ? size_ : 0; }

 private:
  int32_t key_;
  uint64_t size_;
  std::atomic<int>* loads_;
  bool loaded_ = false;
};

}  // namespace

TEST(Picture, EffectStackUndoRedoAndRemoval) {
  bcPicture p(u"/x.png");
  EXPECT_EQ(p.GetTopEffect(), nullptr);
  p.Undo();
  EXPECT_EQ(p.GetEffectIndex(), 0);
  bcBitmapEffect* first = Brightness(1);
  p.AddEffect(first);
  EXPECT_EQ(p.GetTopEffect(), first);
  p.AddEffect(Brightness(2));
  p.AddEffect(Brightness(3));
  p.Redo();  // at the top: nothing
  EXPECT_EQ(p.GetEffectIndex(), 3);
  p.Undo();
  p.Undo();
  EXPECT_EQ(ChangeAt(p, 1), 2);
  EXPECT_EQ(p.GetNextEffect()->GetInt(1), 2);
  p.AddEffect(Brightness(4));  // drops the two undone effects
  EXPECT_EQ(p.GetEffectCount(), 2);
  EXPECT_EQ(p.GetEffectIndex(), 2);
  EXPECT_EQ(ChangeAt(p, 1), 4);

  // RemoveTopEffect with index 2 of 3 removes the second effect.
  p.AddEffect(Brightness(5));
  p.Undo();
  p.RemoveTopEffect();
  EXPECT_EQ(p.GetEffectCount(), 2);
  EXPECT_EQ(p.GetEffectIndex(), 1);
  EXPECT_EQ(ChangeAt(p, 1), 5);
  // RemoveLastEffect drops the last undone one and still lowers the index.
  p.RemoveLastEffect();
  EXPECT_EQ(p.GetEffectCount(), 1);
  EXPECT_EQ(p.GetEffectIndex(), 0);
  p.RemoveLastEffect();  // index 0: nothing
  EXPECT_EQ(p.GetEffectCount(), 1);
}

TEST(Picture, SetEffectsRotateAndPicInfo) {
  bcPicture p;
  p.SetEffects(0, nullptr, 3);
  EXPECT_EQ(p.GetEffectCount(), 0);
  EXPECT_EQ(p.GetEffectIndex(), 3);
  GXBRIGHTNESS b{7};
  GXCONTRAST c{8};
  const GXPICEFFECT records[] = {{GX_EFFECT_BRIGHTNESS, &b}, {GX_EFFECT_CONTRAST, &c}};
  p.SetEffects(2, records, 1);
  ASSERT_EQ(p.GetEffectCount(), 2);
  EXPECT_EQ(p.GetEffectIndex(), 1);
  EXPECT_EQ(ChangeAt(p, 0), 7);

  struct Case {
    int32_t delta;
    uint32_t from, want;
  };
  for (const Case& c : {Case{-9000, 0, 27000}, Case{9000, 27000, 0}, Case{18000, 27000, 9000}}) {
    p.SetAngle(c.from);
    p.Rotate(c.delta);
    EXPECT_EQ(p.GetAngle(), c.want);
  }
  p.SetOriginalWidth(3000);
  p.SetOriginalHeight(2000);
  GXPICINFO info{};
  p.SetAngle(9000);
  p.GetPicInfo(&info);
  EXPECT_EQ(info.width, 2000);
  EXPECT_EQ(info.height, 3000);
  p.SetAngle(18000);
  p.GetPicInfo(&info);
  EXPECT_EQ(info.width, 3000);
  EXPECT_EQ(info.height, 2000);
  p.SetOriginalPath(u"/orig.png");
  p.SetOriginalPath(nullptr);
  EXPECT_EQ(std::u16string(p.GetOriginalPath()), u"/orig.png");
}

TEST(Cache, GetLoadsOnceAndEvictsTheLargestNearestTheHead) {
  std::atomic<int> loads{0};
  bcCache cache(10000000);
  FakeEntry a(1, 4000000, &loads), b(2, 4000000, &loads), c(3, 4000000, &loads);
  bcCacheEntry* first = cache.Get(&a);
  EXPECT_NE(first, &a);  // a copy, never the key
  EXPECT_EQ(cache.Get(&a), first);
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(cache.Cache(&a, false), nullptr);  // already listed: nothing loads
  EXPECT_EQ(loads, 1);
  bcCacheEntry* second = cache.Get(&b);
  cache.Get(&c);
  EXPECT_EQ(cache.GetTotal(), 8000000);
  EXPECT_EQ(cache.GetCount(), 2);
  EXPECT_EQ(cache.Search(&a), nullptr);  // the first of the equals went
  EXPECT_EQ(cache.Search(&b), second);

  FakeEntry huge(4, 20000000, &loads);
  bcCacheEntry* alone = cache.Get(&huge);
  EXPECT_EQ(cache.Search(&huge), alone);  // larger than the limit, kept alone
  EXPECT_EQ(cache.GetCount(), 1);
}

TEST(Cache, PicturesFailingToLoadAreCachedWithoutPixels) {
  bcCache cache;
  bcBitmap key;
  const auto missing = bctest::TempPath("nothing-here.png");
  key.SetPath(missing.c_str());
  auto* got = static_cast<bcBitmap*>(cache.Get(&key));
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->GetHandle(), nullptr);
  EXPECT_EQ(cache.Get(&key), got);
  EXPECT_EQ(cache.GetTotal(), 0);
}

TEST(Cache, BackgroundLoadsListTheEntryAndPictureBitmapsComeThroughTheCache) {
  const auto path = bctest::WritePicture("cached.png", 12, 8, [](int32_t x, int32_t) { return x < 6 ? 0xff0000u : 0x0000ffu; });
  {
    bcCache cache;
    bcBitmap key;
    key.SetPath(path.c_str());
    EXPECT_EQ(cache.Cache(&key, true), nullptr);
  }  // destruction waits for the loader

  EXPECT_EQ(bcCache::GetGlobalCache(), nullptr);
  bcCache::InitGlobalCache();
  bcCache* cache = bcCache::GetGlobalCache();
  ASSERT_NE(cache, nullptr);
  bcPicture picture(path.c_str());
  const RECT crop{5000, 0, 0, 0};
  picture.SetCrop(&crop);
  picture.SetAngle(18000);
  pBITMAPHANDLE h = picture.GetBitmapHandle(cache);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->Width, 6);  // the right half, turned upside down
  EXPECT_EQ(bctest::Pixel(h, 0, 0), 0x0000ffu);
  // Another crop of the same file shares the bitmap cached first.
  bcPicture other(path.c_str());
  EXPECT_EQ(other.GetBitmapHandle(cache), h);
  bcCache::FreeGlobalCache();
  EXPECT_EQ(bcCache::GetGlobalCache(), nullptr);
}

TEST(Picture, ListsOfPicturesDestroyTheirPictures) {
  bcLinkedList* list = bcPicture::NewList();
  list->Add(new bcPicture(u"/a.png"));
  list->Add(nullptr);
  bcPicture::DeleteFunc(nullptr);
  delete list;  // the sanitizer sees a leak if the picture stays
}

namespace {

// An entry whose load waits until the test lets it go. It claims its size
// from the start, as a bitmap whose pixels are being written might.
class GatedEntry final : public bcCacheEntry {
 public:
  GatedEntry(int32_t key, uint64_t size, std::atomic<bool>* open, std::atomic<int>* loads)
      : key_(key), size_(size), open_(open), loads_(loads) {}
  int32_t Compare(bcCacheEntry* other) override {
    auto* same = dynamic_cast<GatedEntry*>(other);
    return same && same->key_ == key_ ? 0 : 1;
  }
  int32_t Load() override {
    ++*loads_;
    while (!*open_) std::this_thread::yield();
    return 1;
  }
  bcCacheEntry* Copy() override { return new GatedEntry(key_, size_, open_, loads_); }
  uint64_t GetSize() override { return size_; }

 private:
  int32_t key_;
  uint64_t size_;
  std::atomic<bool>* open_;
  std::atomic<int>* loads_;
};

}  // namespace

// An entry still being read on a loader thread is listed at once, but no
// search answers it, no other load throws it out (nor counts its size out
// of the total), and Get waits for its load instead of reading the picture
// again.
TEST(Cache, EntriesStillLoadingAreNeitherAnsweredNorThrownOut) {
  std::atomic<bool> open{false};
  std::atomic<int> loads{0}, otherLoads{0};
  bcCache cache(1000000);
  GatedEntry key(7, 5000000, &open, &loads);
  auto* entry = new GatedEntry(7, 5000000, &open, &loads);
  entry->SetID(70);
  ASSERT_TRUE(cache.BackgroundLoad(entry));
  while (cache.GetEntries()->GetSize() == 0 || loads == 0) std::this_thread::yield();
  EXPECT_EQ(cache.Search(&key), nullptr);
  EXPECT_EQ(cache.Search(70u), nullptr);
  EXPECT_EQ(cache.Cache(&key, false), nullptr);  // listed: nothing more is loaded
  EXPECT_EQ(cache.Cache(&key, true), nullptr);
  EXPECT_EQ(cache.GetCount(), 0);

  // A load past the limit finds nothing it may throw out.
  FakeEntry other(8, 2000000, &otherLoads);
  bcCacheEntry* second = cache.Get(&other);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(cache.GetEntries()->GetSize(), 2);
  EXPECT_EQ(cache.GetTotal(), 2000000);
  EXPECT_EQ(cache.GetCount(), 1);

  std::atomic<bcCacheEntry*> got{nullptr};
  std::thread getter([&] { got = cache.Get(&key); });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(got.load(), nullptr);  // still waiting for the load
  open = true;
  getter.join();
  EXPECT_EQ(got.load(), entry);
  EXPECT_EQ(loads, 1);
  // Counted in once loaded, it throws the other entry out.
  EXPECT_EQ(cache.Search(70u), entry);
  EXPECT_EQ(cache.Search(&other), nullptr);
  EXPECT_EQ(cache.GetTotal(), 5000000);
  EXPECT_EQ(cache.GetCount(), 1);
  EXPECT_FALSE(cache.BackgroundLoad(nullptr));
}

/*
 * Checks GXPtrArray through its public calls: capacity steps, returned indexes, removal and locked
 * use from several threads. The array stores pointers only, so every test owns its Items and must
 * keep them alive while the array may still hand them out.
 */
#include "gxmemman/ptrarray.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace {

struct Item {
  int value;
};

TEST(PtrArray, GrowsInStepsOfSixteen) {
  GXPtrArray<Item> a;
  std::vector<std::unique_ptr<Item>> items;
  for (int i = 0; i < 33; ++i) items.push_back(std::make_unique<Item>(Item{i}));
  EXPECT_EQ(a.capacity(), 0);
  EXPECT_EQ(a.add(items[0].get()), 0);
  EXPECT_EQ(a.capacity(), 16);
  for (int i = 1; i < 16; ++i) a.add(items[size_t(i)].get());
  EXPECT_EQ(a.capacity(), 16);
  EXPECT_EQ(a.add(items[16].get()), 16);  // the 17th append
  EXPECT_EQ(a.capacity(), 32);
  for (int i = 0; i < 17; ++i) EXPECT_EQ(a.at(i)->value, i);
}

TEST(PtrArray, RemoveLeavesElementsAlive) {
  GXPtrArray<Item> a;
  EXPECT_EQ(a.removeAt(0), 0);  // empty: nothing changes
  EXPECT_EQ(a.count(), 0);
  Item x{1}, y{2}, z{3};
  a.add(&x);
  a.add(&y);
  a.add(&z);
  EXPECT_EQ(a.indexOf(&y), 1);
  EXPECT_EQ(a.remove(&y), 1);
  EXPECT_EQ(a.count(), 2);
  EXPECT_EQ(a.at(1), &z);
  EXPECT_EQ(y.value, 2);
  EXPECT_EQ(a.remove(&y), 0);
  // Two elements are left, so index 2 is one past the end and is refused just like -1.
  EXPECT_EQ(a.removeAt(2), 0);
  EXPECT_EQ(a.removeAt(-1), 0);
  a.removeAll();
  EXPECT_EQ(a.count(), 0);
  EXPECT_EQ(a.indexOf(&x), -1);
  a.destroy();
  EXPECT_EQ(a.add(&x), 0);  // usable again after destroy
}

TEST(PtrArray, LockedArraySharedByThreads) {
  GXPtrArray<Item> a(true);
  Item items[4][500];
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      // Each thread adds its own 500 items before removing the 250 with even indexes, so 4 * 250 =
      // 1000 remain however the threads interleave.
      for (auto& it : items[t]) a.add(&it);
      for (int i = 0; i < 500; i += 2) a.remove(&items[t][i]);
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(a.count(), 1000);
  EXPECT_GE(a.indexOf(&items[3][499]), 0);
  EXPECT_EQ(a.indexOf(&items[2][0]), -1);
}

}  // namespace

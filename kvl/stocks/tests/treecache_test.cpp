// Stock tree cache: prefix finds, category keys, the source tree switch
// and dropping the least recently used result.
#include <gtest/gtest.h>

#include "gxwin/gxwin.h"
#include "stocks/treecache.h"

namespace {

// A tree whose one item is named after the key it was stored under.
GXHLIST* Result(const char16_t* name) {
  GXHLIST* tree = gxInitHList(0);
  gxAddHListItem(tree, nullptr, name, 0, 0, 0, 0, -1);
  return tree;
}

std::u16string Name(GXHLIST* tree) { return tree ? gxGetHListRoot(tree)->text : u"(none)"; }

class TreeCache : public ::testing::Test {
 protected:
  void SetUp() override {
    source_ = gxInitHList(0);
    GXHLIST* none = nullptr;
    cache_.Find(source_, &none, nullptr, nullptr);  // binds the cache to source_
  }
  void TearDown() override {
    cache_.Clear();
    gxFreeHList(source_);
  }
  void Store(const char16_t* category, const char16_t* search, const char16_t* name) {
    GXHLIST* tree = Result(name);
    ASSERT_EQ(cache_.Add(tree, category, search), 1);
    gxFreeHList(tree);  // the cache keeps its own reference
  }
  StockTreeCache cache_;
  GXHLIST* source_ = nullptr;
};

TEST_F(TreeCache, FindsLongestPrefixWithinCategory) {
  Store(nullptr, u"ca", u"ca");
  Store(nullptr, u"c", u"c");
  Store(u"CD", u"ca", u"CD:ca");
  Store(nullptr, nullptr, u"all");
  struct Case {
    const char16_t* category;
    const char16_t* search;
    int32_t exact;
    const char16_t* found;
  } cases[] = {
      {nullptr, u"cas", 0, u"ca"},     // one character more: the cached prefix, not exact
      {nullptr, u"CA", 1, u"ca"},      // the same text ignoring case
      {nullptr, u"cx", 0, u"c"},
      {nullptr, u"x", 0, u"all"},      // only the item without a search text fits
      {nullptr, nullptr, 1, u"all"},   // an item with a text never fits no text
      {u"cd", u"cab", 0, u"CD:ca"},    // categories compared ignoring case
      {u"DVD", u"ca", 0, u"(none)"},   // no item of that category: length 0 ...
      {u"DVD", u"", 1, u"(none)"},     // ... exact only for an empty text
  };
  for (const Case& c : cases) {
    GXHLIST* found = reinterpret_cast<GXHLIST*>(1);
    const int32_t exact = cache_.Find(source_, &found, c.category, c.search);
    EXPECT_EQ(Name(found), c.found) << (c.search ? std::string(c.search, c.search + 1) : "null");
    EXPECT_EQ(exact, c.exact);
    gxFreeHList(found);  // the caller's reference
  }
}

TEST_F(TreeCache, AnotherSourceTreeEmptiesTheCache) {
  Store(nullptr, u"cd", u"cd");
  GXHLIST* other = gxInitHList(0);
  GXHLIST* found = nullptr;
  EXPECT_EQ(cache_.Find(other, &found, nullptr, u"cd"), 0);
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(cache_.Count(), 0);
  gxFreeHList(other);
}

TEST_F(TreeCache, ThirtyThirdAddDropsLeastRecentlyUsed) {
  for (int i = 0; i < StockTreeCache::kCapacity; ++i) {
    std::u16string key(1, static_cast<char16_t>(u'A' + i));
    Store(nullptr, key.c_str(), key.c_str());
  }
  // Finding "A" makes it recent: "B" is now the oldest.
  GXHLIST* found = nullptr;
  EXPECT_EQ(cache_.Find(source_, &found, nullptr, u"A"), 1);
  gxFreeHList(found);
  Store(nullptr, u"new", u"new");
  EXPECT_EQ(cache_.Count(), StockTreeCache::kCapacity);
  struct Case {
    const char16_t* search;
    int32_t exact;
  } cases[] = {{u"A", 1}, {u"B", 0}, {u"C", 1}, {u"new", 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(cache_.Find(source_, &found, nullptr, c.search), c.exact) << static_cast<char>(c.search[0]);
    gxFreeHList(found);
  }
}

TEST(TreeCacheItem, MatchLength) {
  StockTreeCacheItem item;
  item.search = new char16_t[3]{u'c', u'D', 0};
  int32_t matched = -1;
  EXPECT_TRUE(item.Matches(nullptr, u"Cd label", &matched));
  EXPECT_EQ(matched, 2);
  EXPECT_FALSE(item.Matches(nullptr, u"c", &matched));
  EXPECT_FALSE(item.Matches(nullptr, nullptr, &matched));
  EXPECT_FALSE(item.Matches(u"CD", u"cd", &matched));
}

}  // namespace

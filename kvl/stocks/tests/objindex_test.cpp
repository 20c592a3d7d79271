// Ordered object index: text frames by link number, groups by their
// smallest member number, everything else first in chain order.
#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/textstore.h"
#include "gxmemman/pool.h"
#include "stocks/objindex.h"

namespace {

// Objects built on the stack: frames carrying link numbers (their
// navigation numbers) over a store whose own spare value differs, pictures,
// and groups.
struct Chain {
  std::deque<TEXTFRAMESTR> frames;
  std::deque<TEXTSTORESTR> stores;
  std::deque<GROUPSTR> groups;
  std::deque<OBJECTSTR> others;

  OBJECTSTR* Frame(int32_t link) {
    TEXTSTORESTR& s = stores.emplace_back();
    s.spare = 100 - link;
    TEXTFRAMESTR& f = frames.emplace_back();
    f.type = OBJ_TEXTFRAME;
    f.store = &s;
    f.attrWords[0] = link;
    return &f;
  }
  OBJECTSTR* Picture() {
    OBJECTSTR& o = others.emplace_back();
    o.type = OBJ_PICTURE;
    return &o;
  }
  OBJECTSTR* Group(std::initializer_list<OBJECTSTR*> members) {
    GROUPSTR& g = groups.emplace_back();
    g.type = OBJ_GROUP;
    g.firstMember = Link(members);
    return &g;
  }
  static OBJECTSTR* Link(std::initializer_list<OBJECTSTR*> objects) {
    OBJECTSTR* prev = nullptr;
    OBJECTSTR* first = nullptr;
    for (OBJECTSTR* o : objects) {
      if (prev) prev->next = o;
      else first = o;
      prev = o;
    }
    return first;
  }
};

std::string Keys(OBJORDERNODESTR* first) {
  std::string out;
  for (OBJORDERNODESTR* n = first; n; n = n->next) {
    if (!out.empty()) out += ",";
    out += std::to_string(n->key);
    if (n->next) { EXPECT_EQ(n->next->previous, n); }
    EXPECT_EQ(n->block, first->block);
  }
  return out;
}

TEST(ObjectIndex, OrdersByKeyKeepingChainOrderOnTies) {
  Chain c;
  OBJECTSTR* f3 = c.Frame(3);
  OBJECTSTR* f1 = c.Frame(1);
  OBJECTSTR* f2 = c.Frame(2);
  OBJECTSTR* pic = c.Picture();
  OBJECTSTR* f1b = c.Frame(1);
  OBJECTSTR* group = c.Group({c.Frame(0), c.Frame(5), c.Group({c.Frame(4)})});
  OBJECTSTR* first = Chain::Link({f3, f1, pic, f2, f1b, group});
  OBJORDERNODESTR* index = stkIndexChain(first);
  ASSERT_TRUE(index);
  EXPECT_EQ(Keys(index), "0,1,1,2,3,4");
  EXPECT_EQ(index->object, pic);
  EXPECT_EQ(index->next->object, f1);
  EXPECT_EQ(index->next->next->object, f1b);
  EXPECT_EQ(index->next->next->next->next->next->object, group);
  // Asking a frame's key puts it into the keyboard order (its fitting flags
  // 0x1000 and 0x2000, the high byte's 0x30); its object flags, where
  // 0x1000 and 0x2000 mean a height that follows the page, stay as they were.
  EXPECT_EQ(static_cast<TEXTFRAMESTR*>(f3)->heightMode, 0x30);
  EXPECT_EQ(f3->flags, 0u);
  EXPECT_EQ(pic->flags, 0u);
  vmFree(index->next->next->block);  // freed from any node
  EXPECT_EQ(stkIndexChain(nullptr), nullptr);
}

TEST(ObjectIndex, GroupKeys) {
  Chain c;
  struct Case {
    OBJECTSTR* group;
    int32_t key;
  } cases[] = {
      {c.Group({c.Frame(5), c.Frame(0)}), 5},
      {c.Group({c.Frame(0), c.Picture()}), 0},
      {c.Group({c.Frame(7), c.Group({c.Frame(2)}), c.Frame(3)}), 2},
      {c.Group({}), 0},
  };
  for (const Case& k : cases) EXPECT_EQ(stkChainKey(k.group), k.key);
  EXPECT_EQ(stkChainKey(nullptr), 0);
}

}  // namespace

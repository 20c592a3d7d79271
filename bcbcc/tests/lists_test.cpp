/*
 * Exercises the pointer, integer, property and string lists and the small string class at their
 * edges: empty lists, indexes out of range, repeated values and null. Lists are built inside the
 * tests, so the tests don't depend on each other's contents. The one shared piece is a file-wide
 * record of the pointers handed to a delete function, which has to be cleared before it is
 * checked.
 */
#include <gtest/gtest.h>

#include <vector>

#include "bcbcc/lists.h"
#include "bcbcc/property.h"
#include "bcbcc/strings.h"

#include <string>

namespace {

// Outlives the lists and the tests that fill it, so what an earlier step recorded stays until it
// is cleared.
std::vector<void*> deleted;
void RecordDelete(void* entry) { deleted.push_back(entry); }

// Gives 0 on a match, as a comparison does. Both pointers are dereferenced, so a list searched
// with it must not hold null entries.
int32_t EqualInt(const void* key, const void* entry) {
  return *static_cast<const int*>(key) == *static_cast<const int*>(entry) ? 0 : 1;
}

std::vector<int32_t> Values(const bcIntList& list) {
  std::vector<int32_t> v;
  for (int32_t i = 0; i < list.GetCount(); ++i) v.push_back(list[i]);
  return v;
}

}  // namespace

TEST(LinkedList, GetRemoveAndSearchFollowTheOrderOfAdding) {
  // a and c are equal in value but differ in address, which tells Search, comparing through
  // EqualInt, from Remove, going by the pointer.
  int a = 1, b = 2, c = 1;
  bcLinkedList list;
  EXPECT_EQ(list.Get(0), nullptr);
  EXPECT_EQ(list.RemoveLast(), nullptr);
  list.Add(&a);
  list.Add(&b);
  list.Add(&a);
  list.Add(&c);
  EXPECT_EQ(list.Get(4), nullptr);
  EXPECT_EQ(list.Get(-1), nullptr);
  EXPECT_EQ(list.Search(&c, EqualInt), &a);  // first match from the head
  EXPECT_EQ(list.Remove(&a), &a);            // first occurrence only
  ASSERT_EQ(list.GetSize(), 3);
  EXPECT_EQ(list.Get(0), &b);
  EXPECT_EQ(list.Get(1), &a);
  EXPECT_EQ(list.RemoveLast(), &c);
  EXPECT_EQ(list.RemoveLast(), &a);
  EXPECT_EQ(list.RemoveLast(), &b);
  EXPECT_EQ(list.GetSize(), 0);
  EXPECT_EQ(list.GetHead(), nullptr);
  list.Add(&b);  // the tail was reset with the last node
  EXPECT_EQ(list.Get(0), &b);
  EXPECT_EQ(list.Remove(&c), nullptr);
}

TEST(LinkedList, EmptyOutAndFreeHandEntriesToTheDeleteFunction) {
  int a = 1, b = 2;
  deleted.clear();
  {
    bcLinkedList list;
    list.SetDeleteFunc(RecordDelete);
    // With auto-delete off, EmptyOut drops the nodes without calling the delete function.
    list.SetAutoDelete(false);
    list.Add(&a);
    list.EmptyOut();
    EXPECT_TRUE(deleted.empty());
    EXPECT_EQ(list.GetSize(), 0);
    list.SetAutoDelete(true);
    list.Add(&a);
    list.Add(nullptr);
    list.Add(&b);
    list.EmptyOut();
    EXPECT_EQ(deleted, (std::vector<void*>{&a, &b}));
    // Cleared again so that the two entries counted after Free come from Free alone.
    deleted.clear();
    list.Add(&a);
    list.Add(&b);
    list.Free();  // keeps the nodes, with null entries
    EXPECT_EQ(deleted.size(), 2u);
    EXPECT_EQ(list.GetSize(), 2);
    EXPECT_EQ(list.Get(0), nullptr);
    EXPECT_EQ(list.Get(1), nullptr);
    // The list is destroyed at the closing brace, so whatever is recorded after this comes from
    // its destructor.
    deleted.clear();
  }
  EXPECT_TRUE(deleted.empty());  // the null entries are not handed on
}

TEST(LinkedList, HoldingTheLockAllowsFurtherOperations) {
  int a = 1;
  bcLinkedList list;
  // The calls below come from the thread that holds the lock; a non-recursive lock taken inside
  // them would hang here.
  ASSERT_EQ(list.Lock(), 0);
  EXPECT_EQ(list.Add(&a), 1);
  EXPECT_EQ(list.Get(0), &a);
  list.Unlock();
}

TEST(IntList, SortedInsertionFindAndEnumeration) {
  bcIntList list;
  for (int32_t v : {1, 5, 9}) list.Add(v);
  // An equal value goes in behind the one already there: the old 5 is at index 1, the new one at
  // 2.
  EXPECT_EQ(list.AddSorted(5), 2);
  EXPECT_EQ(Values(list), (std::vector<int32_t>{1, 5, 5, 9}));
  EXPECT_EQ(list.FindSorted(7), -1);
  EXPECT_EQ(list.FindSorted(9), 3);
  // An index past the end appends, so 99 becomes 4 in a list of four.
  EXPECT_EQ(list.AddIndexed(99, 20), 4);
  EXPECT_EQ(list.AddIndexed(0, 0), 0);
  int32_t v = -1, seen = 0;
  while (list.Enum(&v)) ++seen;
  EXPECT_EQ(seen, 6);
  // The position is kept in the list and stays at the end until ResetEnum.
  EXPECT_EQ(list.Enum(&v), 0);
  list.ResetEnum();
  EXPECT_EQ(list.Enum(&v), 1);
  EXPECT_EQ(v, 0);
  list.Clear();
  EXPECT_EQ(list.GetCount(), 0);
}

TEST(IntList, CombineListsTable) {
  struct Case {
    std::vector<int32_t> a, b;
    INTLIST_COMBINE_VAL how;
    std::vector<int32_t> want;
  };
  // Inputs are in ascending order. A value in both lists comes out once, as 3 does in the first
  // union, and a mode that is neither union nor intersection gives an empty result.
  const Case cases[] = {
      {{1, 3, 5}, {3, 4}, INTLIST_UNION, {1, 3, 4, 5}},
      {{1, 3, 5}, {3, 4}, INTLIST_INTERSECT, {3}},
      {{-1, 2}, {-1, 3}, INTLIST_UNION, {2, 3}},  // -1 starts as the previous value
      {{1, 2}, {}, INTLIST_UNION, {1, 2}},
      {{1, 2}, {}, INTLIST_INTERSECT, {}},
      {{1, 2}, {1}, INTLIST_COMBINE_VAL(7), {}},
  };
  for (const Case& c : cases) {
    bcIntList a, b, result;
    for (int32_t v : c.a) a.Add(v);
    for (int32_t v : c.b) b.Add(v);
    result.Add(42);  // emptied first
    // The return value tells whether the result holds anything: 0 when it is empty, 1 otherwise.
    EXPECT_EQ(a.CombineLists(c.how, &result, &b), c.want.empty() ? 0 : 1);
    EXPECT_EQ(Values(result), c.want);
  }
}

TEST(PropertyList, KeysNeverSetReadZeroAndSettingTwiceKeepsOne) {
  bcPropertyList list;
  EXPECT_EQ(list.GetInt(3), 0);
  list.SetInt(3, 7);
  list.SetInt(3, 9);
  list.SetInt(-2, 4);
  EXPECT_EQ(list.GetInt(3), 9);
  EXPECT_EQ(list.GetInt(-2), 4);
  EXPECT_EQ(list.GetCount(), 2);
}

TEST(StrList, IndexesOutsideTheListGiveNothing) {
  bcStrList list;
  EXPECT_EQ(list.GetItem(-1), nullptr);
  EXPECT_EQ(list.GetItem(0), nullptr);
  list.Add(u"b");
  list.Add(u"d");
  EXPECT_EQ(list.AddAt(u"a", 0), 0);
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.GetItem(list.Count()), nullptr);
  EXPECT_EQ(std::u16string(list[0]), u"a");
  EXPECT_EQ(list.GetIdx(u"d"), 2);
  // Index 7 is out of range and removes nothing, so the next call still finds "a" in front.
  list.RemoveAt(7);
  list.RemoveAt(0);
  EXPECT_EQ(std::u16string(list[0]), u"b");
  list.RemoveAll();
  EXPECT_EQ(list.Count(), 0);

  CString s;
  EXPECT_EQ(s.GetStr(), nullptr);
  s = u"text";
  s = nullptr;  // an empty string, not null
  ASSERT_NE(s.GetStr(), nullptr);
  EXPECT_EQ(s.GetStr()[0], 0);
}

TEST(StrList, OccurrencesAreCountedExactlyOverTheRecordsArray) {
  bcStrList list;
  EXPECT_EQ(list.CountOccurences(u"a", 0), 0);
  for (const char16_t* s : {u"a", u"A", u"b", u"a", u"ab"}) list.Add(s);
  GXSTR* strings = list.GetList();
  ASSERT_NE(strings, nullptr);
  for (int32_t i = 0; i < list.Count(); ++i) EXPECT_EQ(strings[i], list[i]);
  // Whole strings are compared with case, so "A" and "ab" don't count. The second argument changes
  // nothing here, even at 99 with five strings.
  EXPECT_EQ(list.CountOccurences(u"a", 99), 2);
  EXPECT_EQ(list.CountOccurences(u"A", 0), 1);
  EXPECT_EQ(list.CountOccurences(u"c", 0), 0);
  EXPECT_EQ(list.CountOccurences(nullptr, 0), 0);
}

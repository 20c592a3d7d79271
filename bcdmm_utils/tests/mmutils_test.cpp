// The importer support library: fields, sorted and unsorted lists, integer
// lists and the path functions.
#include "bcdmm/mmutils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Exercises the support library one class or function group per test, each test building its own
// objects, so no state passes between them. Lookups that can come back null go through Str, which
// turns null into the text "(null)": a missing value then fails a comparison instead of building a
// string from a null pointer. Buffers are filled beforehand with a known text, so that a refused
// copy can be seen to have written nothing.
std::u16string Str(const char16_t* s) { return s ? s : u"(null)"; }

TEST(FieldValues, NamesIgnoreCaseAndCopiesFitOrAreRefused) {
  CBcdMMFieldValues f;
  f.SetField(u"Title", u"Hello");
  EXPECT_EQ(f.FindField(u"title", false), 0);
  f.SetField(u"TITLE", u"Hello!");
  EXPECT_EQ(f.FindField(u"Artist", false), -1);
  EXPECT_EQ(Str(f.GetField(u"tItLe")), u"Hello!");
  uint32_t size = 99;
  EXPECT_TRUE(f.GetFieldSize(u"Title", &size));
  EXPECT_EQ(size, 6u);
  // The 6 left by the call before must become 0: a missing field clears the size as well as
  // answering false.
  EXPECT_FALSE(f.GetFieldSize(u"Album", &size));
  EXPECT_EQ(size, 0u);

  char16_t buffer[8] = u"xxxxxxx";
  EXPECT_FALSE(f.GetField(u"Title", buffer, 6));  // six letters need seven
  EXPECT_EQ(std::u16string(buffer), u"xxxxxxx");  // untouched
  // Five letters and the terminator fill the six places exactly, the largest text this size
  // accepts.
  f.SetField(u"Title", u"Hello");
  EXPECT_TRUE(f.GetField(u"Title", buffer, 6));
  EXPECT_EQ(std::u16string(buffer), u"Hello");
  EXPECT_EQ(f.GetField(u"Missing"), nullptr);
}

TEST(StrList, SortedOrderFindsOnlyIdenticalTexts) {
  CBcdMMStrList list;
  list.SetSorted(true);
  // The expected order is neither the insertion order nor plain code order, which would put B
  // (0x42) before a (0x61). Letters compare without case first, and case only breaks the tie
  // between B and b.
  for (const char16_t* s : {u"b", u"B", u"a"}) list.AddString(s);
  ASSERT_EQ(list.GetCount(), 3);
  EXPECT_EQ(Str(list.GetString(0)), u"a");
  EXPECT_EQ(Str(list.GetString(1)), u"B");
  EXPECT_EQ(Str(list.GetString(2)), u"b");
  EXPECT_EQ(list.GetIdx(u"B"), 1);
  EXPECT_EQ(list.GetIdx(u"c"), -1);
  EXPECT_TRUE(list.HasString(u"b"));
  EXPECT_EQ(list.AddString(0, u"z"), -1);  // sorted lists refuse a place
  EXPECT_EQ(list.GetCount(), 3);
  EXPECT_EQ(list.GetString(3), nullptr);
}

TEST(StrList, UnsortedKeepsInsertionAndSortsStably) {
  CBcdMMStrList list;
  EXPECT_EQ(list.AddString(u"Rock"), 0);
  EXPECT_EQ(list.AddString(u"rock"), 1);
  EXPECT_EQ(list.AddString(0, u"Pop"), 0);
  EXPECT_EQ(list.GetIdx(u"rock"), 2);
  list.SetSorted(false);  // sorts whatever the flag says
  EXPECT_EQ(Str(list.GetString(0)), u"Pop");
  EXPECT_EQ(Str(list.GetString(1)), u"Rock");
  EXPECT_EQ(Str(list.GetString(2)), u"rock");
  list.Free();
  EXPECT_EQ(list.GetCount(), 0);
}

TEST(IntList, SortedInsertsKeepEqualValuesInOrderAndSearchHalves) {
  CBcdMMIntList list;
  for (int v : {5, 1, 5, 3}) list.AddSorted(v);
  std::vector<int32_t> seen;
  int32_t v = 0;
  list.ResetEnum();
  while (list.Enum(&v)) seen.push_back(v);
  EXPECT_EQ(seen, (std::vector<int32_t>{1, 3, 5, 5}));
  EXPECT_EQ(list.FindSorted(3), 1);
  EXPECT_EQ(list.FindSorted(4), -1);
  // In file order the ids need not ascend: the search then misses some.
  CBcdMMIntList unordered;
  for (int id : {30, 10, 20}) unordered.Add(id);
  // A halving search over 30, 10, 20 looks at the middle 10 first, goes right for 30 and meets
  // only 20. The 10 itself is found at once.
  EXPECT_EQ(unordered.FindSorted(30), -1);
  EXPECT_EQ(unordered.FindSorted(10), 1);
}

TEST(Paths, TableOfCases) {
  char16_t out[MMUTILS_PATH_CCH];
  GetPathName(u"c:\\music\\a.mp3", out);
  EXPECT_EQ(std::u16string(out), u"c:\\music\\");
  GetFileName(u"a.mp3", out);
  EXPECT_EQ(std::u16string(out), u"a.mp3");
  GetPathName(u"a.mp3", out);
  EXPECT_EQ(std::u16string(out), u"");

  struct Case {
    std::u16string folder, name, want;
    bool ok;
  } cases[] = {
      {u"/music", u"b.m3u", u"/music/b.m3u", true},
      {u"/music/", u"b.m3u", u"/music/b.m3u", true},
      {u"", u"b.m3u", u"b.m3u", true},
      {std::u16string(250, u'f'), u"12345", u"", false},
      {std::u16string(249, u'f'), u"12345", std::u16string(249, u'f') + u"/12345", true},
  };
  // The long cases sit on the limit: 250 + 1 + 5 = 256 characters are refused, 249 + 1 + 5 = 255
  // are joined.
  for (const Case& c : cases) {
    char16_t joined[MMUTILS_PATH_CCH] = u"untouched";
    EXPECT_EQ(AppendToPath(c.folder.c_str(), joined, c.name.c_str()), c.ok);
    EXPECT_EQ(std::u16string(joined), c.ok ? c.want : u"untouched");
  }
  GetFullPath(out, u"/lists//x/../music/./a.mp3");
  EXPECT_EQ(std::u16string(out), u"/lists/music/a.mp3");
  GetFullPath(out, u"");
  EXPECT_EQ(std::u16string(out), u"");
  ReplaceFileName(u"/a/b/c.m3u", out, u"d.pls");
  EXPECT_EQ(std::u16string(out), u"/a/b/d.pls");
}

}  // namespace

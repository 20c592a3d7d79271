/*
 * Exercises the string helpers, the conversions between UTF-16 and the ANSI code page, arrays of
 * strings, and the growable GXSTRLIST and GXINTLIST. Most tests run short tables or call sequences
 * in which each step starts from the state the last one left, so reordering calls changes the
 * expected indexes and counts. Ownership is part of what they show: results made without a pool
 * are released with vmFree or gxFreeStringList, while a list's pool outlives the list and is freed
 * by the test.
 */
#include "gxmemman/strings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kvos/codepage.h"
#include "kvos/utf.h"

namespace {

// Makes a null pointer comparable and printable, because building a std::u16string from null is
// undefined.
std::u16string S(GXCSTR s) { return s ? std::u16string(s) : std::u16string(u"<null>"); }

TEST(Strings, StrncatKeepsRoomForTwo) {
  struct Case {
    const char16_t* add;
    BOOL ok;
    const char16_t* result;
  } cases[] = {
      {u"defgh", TRUE, u"abcdefgh"},  // 8 characters in a 10-character buffer
      {u"defghi", FALSE, u"abc"},     // 9 would leave one spare: refused
      {u"", TRUE, u"abc"},
  };
  for (const auto& c : cases) {
    // Filled anew for each case, so a refused append can be seen to leave the old text untouched.
    GXCHAR buf[10] = u"abc";
    EXPECT_EQ(gxStrncat(buf, c.add, 10), c.ok) << kvos::ToUtf8(S(c.add));
    EXPECT_EQ(S(buf), c.result);
  }
}

TEST(Strings, CopyStringAlwaysTerminates) {
  GXCHAR buf[4];
  // The limit counts the terminator: 4 leaves room for 3 characters. A null source gives an empty
  // string.
  gxCopyString(buf, u"abcdef", 4);
  EXPECT_EQ(S(buf), u"abc");
  gxCopyString(buf, nullptr, 4);
  EXPECT_EQ(S(buf), u"");
}

TEST(Strings, AppendAndRemoveChar) {
  GXCHAR empty[4] = u"";
  // An empty string stays empty, so no path turns into a lone separator.
  gxAppendChar(empty, u'\\');
  EXPECT_EQ(S(empty), u"");
  for (const char16_t* path : {u"C:\\dir", u"/home/dir"}) {
    GXCHAR buf[32];
    gxCopyString(buf, path, 32);
    gxAppendChar(buf, u'\\');
    // The second append finds the character already at the end and adds nothing; likewise the
    // second removal below finds none to strip.
    gxAppendChar(buf, u'\\');
    EXPECT_EQ(S(buf), std::u16string(path) + u"\\");
    gxRemoveChar(buf, u'\\');
    EXPECT_EQ(S(buf), path);
    gxRemoveChar(buf, u'\\');
    EXPECT_EQ(S(buf), path);
  }
}

TEST(Strings, FormatBrowserString) {
  // Letters, digits, space and minus pass through, a CR LF pair becomes one line-break tag, and an
  // apostrophe gets a backslash. Other markup characters become decimal references: & is 0x26,
  // hence &#38;.
  struct Case {
    const char16_t* in;
    const char16_t* out;
  } cases[] = {
      {u"a<b", u"a&#60;b"},
      {u"line1\r\nline2", u"line1<br>line2"},
      {u"Az09 -x", u"Az09 -x"},
      {u"it's", u"it\\'s"},
      {u"\"&{}~", u"&#34;&#38;&#123;&#125;&#126;"},
      {u"?`\u00e9", u"?`\u00e9"},
      {u"", u""},
  };
  for (const auto& c : cases) {
    GXSTR r = gxFormatBrowserString(nullptr, c.in);
    EXPECT_EQ(S(r), c.out) << kvos::ToUtf8(S(c.in));
    vmFree(r);
  }
  EXPECT_EQ(gxFormatBrowserString(nullptr, nullptr), nullptr);
}

TEST(Strings, CompareAndSearchIgnoringCase) {
  EXPECT_EQ(gxCompareStrings(nullptr, nullptr, FALSE), 0);
  // Null equals null and sorts before any text.
  EXPECT_EQ(gxCompareStrings(nullptr, u"a", FALSE), -1);
  EXPECT_LT(gxCompareStrings(u"ABC", u"abd", TRUE), 0);
  EXPECT_EQ(gxCompareStrings(u"\u00c9t\u00c9", u"\u00e9T\u00e9", TRUE), 0);
  EXPECT_NE(gxCompareStrings(u"ABC", u"abc", FALSE), 0);
  GXCSTR hay = u"Hello W\u00d6rld";
  // The result points into the searched text: "Hello " is 6 units long, so the match starts at hay
  // + 6.
  EXPECT_EQ(gxStristr(hay, u"w\u00f6R"), hay + 6);
  EXPECT_EQ(gxStristr(hay, u"xyz"), nullptr);
  GXCHAR buf[] = u"Stra\u00dfe \u0130x";
  gxToUpper(buf);
  EXPECT_EQ(S(buf), u"STRA\u00dfE \u0130X");  // one unit each: no expansion
  gxToLower(buf);
  EXPECT_EQ(S(buf), u"stra\u00dfe ix");
}

TEST(Strings, ClonesAndReplace) {
  // The two clones treat null differently: gxCloneString returns an empty string, gxCloneStringN
  // returns null.
  GXSTR a = gxCloneString(nullptr, nullptr);
  EXPECT_EQ(S(a), u"");
  GXSTR b = gxCloneStringN(nullptr, u"abcdef", 3);
  EXPECT_EQ(S(b), u"abc");
  EXPECT_EQ(gxCloneStringN(nullptr, nullptr, 3), nullptr);
  EXPECT_TRUE(gxReplaceString(nullptr, &a, u"a much longer text than before"));
  EXPECT_EQ(S(a), u"a much longer text than before");
  // The source lies inside the string being replaced, so it has to be copied before the old block
  // is released. Skipping 2 units drops "a ".
  EXPECT_TRUE(gxReplaceString(nullptr, &a, a + 2));  // overlapping source
  EXPECT_EQ(S(a), u"much longer text than before");
  EXPECT_TRUE(gxReplaceString(nullptr, &a, nullptr));
  EXPECT_EQ(a, nullptr);
  vmFree(b);
}

TEST(Strings, SmallFormatters) {
  GXCHAR buf[16];
  // The bytes from low to high are 99, 66, 33 and are printed in that order.
  gxRGBtoHTML(0x00336699, buf, 16);  // red in the low byte
  EXPECT_EQ(S(buf), u"#996633");
  const GUID g = {0x12345678, 0x9abc, 0xdef0, {1, 2, 3, 4, 5, 6, 7, 8}};
  GXCHAR gb[40];
  EXPECT_TRUE(gxUUIDtoString(&g, gb, 40));
  EXPECT_EQ(S(gb), u"12345678-9ABC-DEF0-0102-030405060708");
  // A null id fails and also clears the buffer, so the text of the previous call does not linger.
  EXPECT_FALSE(gxUUIDtoString(nullptr, gb, 40));
  EXPECT_EQ(S(gb), u"");
  const RECT r = {10, 20, 30, 40};
  // The left and top edges belong to the rectangle, the right and bottom ones do not: x = 30 and y
  // = 40 are already outside.
  EXPECT_TRUE(gxPointInRect(10, 20, &r));
  EXPECT_FALSE(gxPointInRect(30, 20, &r));
  EXPECT_FALSE(gxPointInRect(10, 40, &r));
}

class CodePage : public ::testing::Test {
 protected:
  // The ANSI code page is shared state that outlives a test. UnmappableAndShortBuffers starts
  // without setting one and expects 1252.
  void TearDown() override { kvos::SetAnsiCodePage(1252); }
};

TEST_F(CodePage, RoundTrips) {
  // The ansi literals are split after some escapes because a hex escape takes every hex digit that
  // follows: "\x805" would be one oversized character instead of 0x80 and '5'.
  struct Case {
    uint32_t cp;
    const char16_t* text;
    const char* ansi;
  } cases[] = {
      {1252, u"caf\u00e9 \u20ac5", "caf\xe9 \x80" "5"},
      {1250, u"\u0141\u00f3d\u017a", "\xa3\xf3" "d\x9f"},
      {932, u"\u65e5\u672c", "\x93\xfa\x96\x7b"},
      {65001, u"\u00e9\u65e5", "\xc3\xa9\xe6\x97\xa5"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(kvos::SetAnsiCodePage(c.cp)) << c.cp;
    char narrow[32];
    gxConvertGXSTRtoSTR(narrow, c.text, 32);
    EXPECT_STREQ(narrow, c.ansi) << c.cp;
    GXCHAR wide[32];
    gxConvertSTRtoGXSTR(wide, narrow, 32);
    EXPECT_EQ(S(wide), c.text) << c.cp;
    // The copying variants allocate their result, so they need no length, but both results must be
    // freed.
    char* p = gxCopySTRfromGXSTR(nullptr, c.text);
    EXPECT_STREQ(p, c.ansi);
    GXSTR w = gxCopyGXSTRfromSTR(nullptr, p);
    EXPECT_EQ(S(w), c.text);
    vmFree(p);
    vmFree(w);
  }
  EXPECT_FALSE(kvos::SetAnsiCodePage(99999));
  // A refused code page leaves the last accepted one, 65001 from the loop, in force.
  EXPECT_EQ(kvos::AnsiCodePage(), 65001u);
}

TEST_F(CodePage, UnmappableAndShortBuffers) {
  char narrow[8];
  gxConvertGXSTRtoSTR(narrow, u"a\u65e5b", 8);  // not in Windows-1252
  EXPECT_STREQ(narrow, "a?b");
  // The limit is in bytes with the terminator, so 4 keeps three letters.
  gxConvertGXSTRtoSTR(narrow, u"abcdefghij", 4);
  EXPECT_STREQ(narrow, "abc");
  ASSERT_TRUE(kvos::SetAnsiCodePage(932));
  // The whole text needs 1 + 2 bytes and a terminator, 4 in all. With 3, one byte would be left
  // for the second character, so it is dropped entirely.
  gxConvertGXSTRtoSTR(narrow, u"a\u65e5", 3);  // the double-byte character is not cut
  EXPECT_STREQ(narrow, "a");
  EXPECT_TRUE(kvos::IsAnsiLeadByte(0x93));
  EXPECT_FALSE(kvos::IsAnsiLeadByte('a'));
  char* empty = gxCopySTRfromGXSTR(nullptr, nullptr);
  EXPECT_STREQ(empty, "");
  vmFree(empty);
}

// ---- string arrays ----

struct ArrayFixture : ::testing::Test {
  // Frees whatever the test left in list, so tests must keep count in step with it.
  void TearDown() override { gxFreeStringList(list, count); }
  void Add(std::initializer_list<const char16_t*> items) {
    for (auto s : items) ASSERT_TRUE(gxAddStringToList(s, nullptr, &list, &count));
  }
  std::vector<std::u16string> Items() const {
    std::vector<std::u16string> v;
    for (int32_t i = 0; i < count; ++i) v.push_back(S(list[i]));
    return v;
  }
  // The add functions take the addresses of both members, since growing may replace the array.
  GXSTR* list = nullptr;
  int32_t count = 0;
};

TEST_F(ArrayFixture, GrowsAndInsertsAtPositions) {
  for (int i = 0; i < 25; ++i) {
    std::u16string s(1, char16_t(u'a' + i));
    ASSERT_TRUE(gxAddStringToList(s.c_str(), nullptr, &list, &count));
  }
  EXPECT_EQ(count, 25);
  ASSERT_TRUE(gxAddStringToListAtPos(u"first", 0, nullptr, &list, &count));
  // A position past the end appends.
  ASSERT_TRUE(gxAddStringToListAtPos(u"last", 99, nullptr, &list, &count));
  // After "first" went in, "a" is at 1 and "b" at 2; inserting at 2 moves "b" to 3 and "c" to 4.
  ASSERT_TRUE(gxAddStringToListAtPos(u"mid", 2, nullptr, &list, &count));
  EXPECT_EQ(S(list[0]), u"first");
  EXPECT_EQ(S(list[2]), u"mid");
  EXPECT_EQ(S(list[3]), u"b");
  EXPECT_EQ(S(list[count - 1]), u"last");
  EXPECT_EQ(gxFindStringInList(u"MID", list, count, FALSE), 2);
  EXPECT_EQ(gxFindStringInList(u"MID", list, count, TRUE), -1);
  EXPECT_EQ(gxSearchStringList(list, count, u"c", TRUE), 4);
  EXPECT_EQ(gxFindStringInList(u"a", nullptr, 0, TRUE), -1);
  // Returns the new count, which the caller must store: 25 + 3 - 1 = 27. A string that is not
  // found leaves it unchanged.
  count = gxDeleteStringFromList(u"Mid", list, count, FALSE);
  EXPECT_EQ(count, 27);
  EXPECT_EQ(gxDeleteStringFromList(u"none", list, count, FALSE), 27);
}

TEST_F(ArrayFixture, SortedInsertOverwritesEqualEntry) {
  for (auto s : {u"pear", u"abc", u"Zulu", u"melon"})
    ASSERT_TRUE(gxAddStringToSortedList(s, nullptr, &list, &count, FALSE));
  EXPECT_EQ(Items(), (std::vector<std::u16string>{u"abc", u"melon", u"pear", u"Zulu"}));
  // Equal when case is ignored, so the new spelling takes over the entry and count stays 4.
  ASSERT_TRUE(gxAddStringToSortedList(u"Abc", nullptr, &list, &count, FALSE));
  EXPECT_EQ(count, 4);
  EXPECT_EQ(S(list[0]), u"Abc");
  int32_t pos = -1;
  EXPECT_FALSE(gxFindStringInSortedList(u"n", list, count, &pos, FALSE));
  // On a miss, pos is the place to insert: "n" belongs between "melon" at 1 and "pear" at 2.
  EXPECT_EQ(pos, 2);
  EXPECT_TRUE(gxFindStringInSortedList(u"PEAR", list, count, &pos, FALSE));
  EXPECT_EQ(pos, 2);
}

TEST_F(ArrayFixture, ListOperations) {
  Add({u"one", u"two", u"three"});
  GXSTR* copy = gxCloneStringList(nullptr, list, count);
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(gxCompareStringLists(list, count, copy, count, TRUE));
  EXPECT_TRUE(gxRenameStringInList(nullptr, copy, count, u"TWO", u"2", FALSE));
  EXPECT_FALSE(gxCompareStringLists(list, count, copy, count, TRUE));
  EXPECT_TRUE(gxIsAnyStringNotInList(copy, count, list, count, TRUE));
  // Kept apart because count grows with the next call, while copy still holds 3 strings.
  int32_t n = count;
  // Of "one", "2" and "three" only "2" is new to the list, so just that one is appended.
  EXPECT_TRUE(gxAddStringListToStringList(nullptr, copy, n, &list, &count, TRUE));
  EXPECT_EQ(Items(), (std::vector<std::u16string>{u"one", u"two", u"three", u"2"}));
  EXPECT_FALSE(gxIsAnyStringNotInList(copy, n, list, count, TRUE));
  gxSortStringList(list, count, TRUE);
  EXPECT_EQ(Items(), (std::vector<std::u16string>{u"2", u"one", u"three", u"two"}));
  gxFreeStringList(copy, n);
  gxFreeStringList(nullptr, 3);
}

TEST(StringArrays, ParseMultiString) {
  // The literal's own terminator supplies the empty string that ends the sequence. The strings
  // start at offsets 0, 3 and 7.
  const char16_t multi[] = u"ab\0cde\0f\0";
  int32_t n = -1;
  // Without copying, the entries point into multi, so only the array is freed. Copied entries are
  // freed along with their array.
  GXSTR* refs = gxParseStrings(multi, nullptr, FALSE, &n);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(refs[1], multi + 3);
  GXSTR* copies = gxParseStrings(multi, nullptr, TRUE, &n);
  EXPECT_EQ(S(copies[2]), u"f");
  EXPECT_NE(copies[2], multi + 7);
  vmFree(refs);
  gxFreeStringList(copies, n);
  GXSTR* none = gxParseStrings(u"", nullptr, TRUE, &n);
  EXPECT_EQ(n, 0);
  vmFree(none);
}

// Every present string of sorted arrays of 0 to 40 entries is found; strings
// between and around them are not, and near is next to where they belong.
TEST(StringArrays, BinarySearchFindsEveryEntry) {
  for (int32_t count = 0; count <= 40; ++count) {
    std::vector<std::u16string> keys;
    for (int32_t i = 0; i < count; ++i) {
      // Keys rise with i: 9 gives "Aj0", 10 gives "Ba0", 23 gives "Cd0".
      char16_t k[4] = {char16_t(u'A' + i / 10), char16_t(u'a' + i % 10), u'0', 0};
      keys.push_back(k);
    }
    std::vector<GXSTR> list;
    // Borrows the buffers of keys, which must not be changed or resized while list is in use.
    for (auto& k : keys) list.push_back(k.data());
    for (int32_t i = 0; i < count; ++i) {
      // A value other than -1, so the check below proves that a hit writes near.
      int32_t near = 7;
      EXPECT_EQ(gxBinarySearchList(list.data(), count, keys[i].c_str(), TRUE, &near), i)
          << count << " " << i;
      EXPECT_EQ(near, -1);
      // Lower case misses with exact compare, hits ignoring case.
      std::u16string lower = keys[i];
      lower[0] = char16_t(lower[0] + 32);
      EXPECT_EQ(gxBinarySearchList(list.data(), count, lower.c_str(), FALSE, nullptr), i);
    }
    // Absent keys: before every entry, between each pair, after the last.
    for (int32_t gap = 0; gap <= count; ++gap) {
      std::u16string k = gap < count ? keys[gap] : u"Zz";
      // '/' is one below '0': for gap 23, "Cd/" falls between "Cc0" and "Cd0". After the last
      // entry, "Zz/" is above every key.
      k[2] = u'/';  // sorts just before keys[gap]
      int32_t near = 7;
      EXPECT_EQ(gxBinarySearchList(list.data(), count, k.c_str(), TRUE, &near), -1)
          << count << " " << gap;
      if (count == 0) {
        EXPECT_EQ(near, -1);
      } else {
        // The search may stop on either neighbour of the gap, so both are accepted; for gap 0 the
        // lower one is -1.
        EXPECT_TRUE(near == gap || near == gap - 1) << count << " " << gap << " " << near;
      }
    }
  }
}

// ---- GXSTRLIST ----

TEST(StrList, BufferMovesKeepEarlierStrings) {
  GXSTRLIST list{};
  GXPOOL* pool = vpCreatePool(0, 0, 4096, 1024, 1);
  list.pool = pool;
  std::vector<std::u16string> expect;
  GXCHAR* firstText = nullptr;
  bool moved = false;
  for (int i = 0; i < 300; ++i) {
    // Lengths run from 5 to 11 characters, so strings do not line up with the buffer's growth
    // steps.
    std::u16string s = u"item" + std::u16string(size_t(i % 7), u'x') + char16_t(u'0' + i % 10);
    ASSERT_EQ(gxStrListAdd(&list, s.c_str()), i);
    // Keep something else in the pool so the text cannot always grow in place.
    vpAlloc(pool, 40);
    if (!firstText) firstText = list.text;
    moved |= list.text != firstText;
    expect.push_back(s);
  }
  EXPECT_TRUE(moved);
  EXPECT_EQ(list.count, 300u);
  EXPECT_EQ(list.textCapacity % 128, 0u);
  // The index entries point into the text buffer, so each move has to redirect all earlier ones.
  for (int i = 0; i < 300; ++i) ASSERT_EQ(S(list.index[i]), expect[size_t(i)]) << i;
  EXPECT_EQ(gxStrListAdd(&list, nullptr), 300);
  EXPECT_EQ(list.index[300], nullptr);
  // Texts repeat every 70 entries (7 lengths, 10 digits), so entry 75 equals entry 5; the first
  // match is returned.
  EXPECT_EQ(gxStrListGetIdx(&list, expect[5].c_str()), 5);
  EXPECT_EQ(gxStrListFree(&list), 0);
  EXPECT_EQ(list.count, 0u);
  EXPECT_EQ(list.index, nullptr);
  vpFreePool(pool);
}

// Adding one of the list's own texts while the text buffer has to move:
// the text is read from its new place, not from the freed buffer.
TEST(StrList, AddingItsOwnTextWhileTheBufferMoves) {
  GXPOOL* pool = vpCreatePool(0, 0, 4096, 1024, 1);
  GXSTRLIST list{};
  list.pool = pool;
  const std::u16string a(63, u'a'), b(63, u'b');  // two fill the first 128 characters
  ASSERT_EQ(gxStrListAdd(&list, a.c_str()), 0);
  ASSERT_EQ(gxStrListAdd(&list, b.c_str()), 1);
  vpAlloc(pool, 40);  // behind the text: it cannot grow in place
  // Two strings of 63 characters and a terminator take 2 * 64 = 128 units, so the next add needs a
  // larger buffer.
  ASSERT_EQ(list.used, list.textCapacity);
  const GXCHAR* before = list.text;
  ASSERT_EQ(gxStrListAdd(&list, list.index[1]), 2);  // the buffer moves here
  ASSERT_EQ(gxStrListAdd(&list, list.index[0]), 3);
  EXPECT_NE(list.text, before);
  ASSERT_EQ(list.count, 4u);
  EXPECT_EQ(S(list.index[2]), b);
  EXPECT_EQ(S(list.index[3]), a);
  gxStrListFree(&list);
  vpFreePool(pool);
}

TEST(StrList, SortedRuns) {
  GXSTRLIST list{};
  for (auto s : {u"delta", u"Alpha", u"charlie", u"bravo"}) gxStrListAddSorted(&list, s);
  ASSERT_EQ(list.count, 4u);
  EXPECT_EQ(S(list.index[0]), u"Alpha");
  EXPECT_EQ(S(list.index[3]), u"delta");
  // Sorting now applies only to entries from index 4 on: "a" lands at 4, "C" at 5, and "b" then
  // takes 5 and pushes "C" to 6.
  EXPECT_EQ(gxStrListNewBlock(&list), 1);
  EXPECT_EQ(gxStrListAddSorted(&list, u"a"), 4);  // behind the earlier run
  EXPECT_EQ(gxStrListAddSorted(&list, u"C"), 5);
  EXPECT_EQ(gxStrListAddSorted(&list, u"b"), 5);
  // Positions out of range are clamped: -3 becomes 0, and 99 becomes the end, 8 after the other
  // eight entries.
  EXPECT_EQ(gxStrListAddIndexed(&list, u"top", -3), 0);
  EXPECT_EQ(gxStrListAddIndexed(&list, u"end", 99), 8);
  EXPECT_EQ(gxStrListGetIdxNoCase(&list, u"ALPHA"), 1);
  EXPECT_EQ(gxStrListGetIdx(&list, u"ALPHA"), -1);
  EXPECT_EQ(gxStrListRemove(&list, 1), 0);
  EXPECT_EQ(gxStrListGetIdxNoCase(&list, u"alpha"), -1);
  EXPECT_EQ(list.count, 8u);
  gxStrListFree(&list);
}

// ---- GXINTLIST ----

TEST(IntList, SortedInsertAndSearch) {
  GXINTLIST list{};
  // The sorted inserts below turn 1, 5, 9 into 0, 1, 5, 5, 9, 10; the loop adds 30 more values for
  // 36.
  for (int32_t v : {1, 5, 9}) gxIntListAdd(&list, v);
  EXPECT_EQ(gxIntListAddSorted(&list, 5), 2);  // behind the equal value
  EXPECT_EQ(gxIntListAddSorted(&list, 0), 0);
  EXPECT_EQ(gxIntListAddSorted(&list, 10), 5);
  for (int32_t i = 0; i < 30; ++i) gxIntListAddSorted(&list, 100 + 3 * i);
  EXPECT_EQ(list.count, 36);
  EXPECT_EQ(list.capacity, 40);
  for (int32_t i = 0; i < list.count; ++i) {
    // Compared by value, not index, because the search may land on either of the two fives.
    const int32_t at = gxIntListFindSorted(&list, list.values[i]);
    ASSERT_GE(at, 0);
    EXPECT_EQ(list.values[at], list.values[i]);
    // Looks for absent values: the first six plus 50 give 50 to 60, between 10 and 100, and the
    // rest plus 1 fall into the gaps of 3.
    EXPECT_EQ(gxIntListFindSorted(&list, list.values[i] + (i >= 6 ? 1 : 0) + (i < 6 ? 50 : 0)),
              -1);
  }
  EXPECT_EQ(gxIntListFind(&list, 9), 4);
  EXPECT_EQ(gxIntListAddIndexed(&list, -7, 1), 1);
  EXPECT_EQ(gxIntListRemove(&list, 1), 0);
  GXINTLIST copy{};
  // Gives the target earlier content, which the copy must replace rather than extend.
  gxIntListAdd(&copy, 42);
  EXPECT_EQ(gxIntListCopy(&copy, &list), 1);
  EXPECT_EQ(copy.count, list.count);
  EXPECT_NE(copy.values, list.values);
  EXPECT_EQ(copy.values[35], list.values[35]);
  gxIntListFree(&copy);
  EXPECT_EQ(gxIntListFree(&list), 0);
  EXPECT_EQ(list.values, nullptr);
}

}  // namespace

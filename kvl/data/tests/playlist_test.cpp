// Playlist records: building from field numbers, columns and values, deep
// copies and freeing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/playlist.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"

namespace {

// Null reads as "(null)", which keeps a missing value apart from an empty one when texts are
// compared.
std::u16string Str(GXCSTR s) { return s ? std::u16string(s) : std::u16string(u"(null)"); }

// Each test runs with a fresh pool. The tests free their sections in their own bodies, before
// TearDown frees the pool those came from.
class PlaylistTest : public ::testing::Test {
 protected:
  void SetUp() override { pool_ = vpCreatePool(0, 0, 4096, 1024, 1); }
  void TearDown() override { vpFreePool(pool_); }
  GXPOOL* pool_ = nullptr;
};

TEST_F(PlaylistTest, FindOrAddGivesTheKindsDefaultAndFindsAgain) {
  PLSECTIONSTR* sections = nullptr;
  int32_t n = 0;
  PLSECTIONSTR* title = plFindOrAddSection(pool_, &sections, &n, 3, PL_KIND_AUDIO);
  ASSERT_NE(title, nullptr);
  // title is read before the next section is added, because adding may move the array and leave
  // this pointer stale.
  EXPECT_EQ(Str(title->name), u"3");
  EXPECT_EQ(Str(title->value), u"Untitled");
  // An empty default, a field without one, and a kind without defaults.
  EXPECT_EQ(Str(plFindOrAddSection(pool_, &sections, &n, 4, PL_KIND_AUDIO)->value), u"");
  EXPECT_EQ(plFindOrAddSection(pool_, &sections, &n, 10, PL_KIND_AUDIO)->value, nullptr);
  EXPECT_EQ(plFindOrAddSection(pool_, &sections, &n, 8, PL_KIND_NONE)->value, nullptr);
  EXPECT_EQ(n, 4);
  // Found again (the array may have moved): nothing is added.
  EXPECT_EQ(plFindOrAddSection(pool_, &sections, &n, 3, PL_KIND_DATA), &sections[0]);
  // The lookup goes by number alone: section 3 was added as audio and is still found when asked
  // for with the data kind.
  EXPECT_EQ(n, 4);
  EXPECT_EQ(plFindSection(sections, n, 9), nullptr);
  // Section 3 already holds "Untitled", yet nothing is returned: a value does not make a section
  // count here. The table below is returned once it has columns.
  EXPECT_EQ(plFirstNonEmptySection(sections, n), nullptr);

  PLSECTIONSTR* table = plFindOrAddSection(pool_, &sections, &n, PL_TABLE_FIELD, PL_KIND_AUDIO);
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(plAddColumn(pool_, table, u"12"), 1);
  ASSERT_EQ(plAddColumn(pool_, table, u"14"), 1);
  EXPECT_EQ(table->columnCount, 2);
  EXPECT_EQ(plFirstNonEmptySection(sections, n), table);
  EXPECT_EQ(plSetSectionValue(pool_, table, u"x"), nullptr);  // a table has no value

  // sections[1] is field 4, whose empty default is replaced by the new text.
  GXSTR v = plSetSectionValue(pool_, &sections[1], u"Artist");
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(Str(sections[1].value), u"Artist");
  plFreeSections(sections, n);
}

// A playlist with a value section, a table with rows (one short, one with a
// null value) and an empty value section.
PLAYLISTSTR Sample(GXPOOL* pool) {
  PLSECTIONSTR* s = nullptr;
  int32_t n = 0;
  plSetSectionValue(pool, plFindOrAddSection(pool, &s, &n, 3, 0), u"Mix");
  // t stays usable only until the next section is added, so the columns and rows are filled in
  // before that.
  PLSECTIONSTR* t = plFindOrAddSection(pool, &s, &n, PL_TABLE_FIELD, 0);
  plAddColumn(pool, t, u"12");
  plAddColumn(pool, t, u"9");
  t->rowCount = 2;
  t->rows = static_cast<PLROWSTR*>(vpAlloc(pool, 2 * sizeof(PLROWSTR)));
  t->rows[0].count = 2;
  t->rows[0].values = static_cast<GXSTR*>(vpAlloc(pool, 2 * sizeof(GXSTR)));
  t->rows[0].values[0] = gxCloneString(pool, u"One");
  t->rows[0].values[1] = nullptr;
  // A row carries its own count, which may be lower than the table's two columns.
  t->rows[1].count = 1;
  t->rows[1].values = static_cast<GXSTR*>(vpAlloc(pool, sizeof(GXSTR)));
  t->rows[1].values[0] = gxCloneString(pool, u"Two");
  // This call may move the array. It updates s, which is returned, but t must not be used after
  // it.
  plFindOrAddSection(pool, &s, &n, 5, 0);
  return PLAYLISTSTR{n, s};
}

TEST_F(PlaylistTest, ArrayCopyIsDeep) {
  // The array itself is a pool block, like the sections in it, and is handed whole to
  // plFreePlaylistArray.
  PLAYLISTSTR* array = static_cast<PLAYLISTSTR*>(vpAlloc(pool_, 2 * sizeof(PLAYLISTSTR)));
  array[0] = Sample(pool_);
  array[1] = PLAYLISTSTR{0, nullptr};  // an empty playlist
  // The copy goes into a second pool, so it has to stand without any block of the first one.
  GXPOOL* other = vpCreatePool(0, 0, 4096, 1024, 1);
  PLAYLISTSTR* copy = plCopyPlaylistArray(other, array, 2);
  ASSERT_NE(copy, nullptr);
  // Freeing the original leaves the copy intact (the sanitizer sees any
  // shared block).
  plFreePlaylistArray(array, 2);
  ASSERT_EQ(copy[0].sectionCount, 3);
  EXPECT_EQ(copy[1].sectionCount, 0);
  EXPECT_EQ(copy[1].sections, nullptr);
  EXPECT_EQ(Str(copy[0].sections[0].value), u"Mix");
  const PLSECTIONSTR& t = copy[0].sections[1];
  ASSERT_EQ(t.columnCount, 2);
  EXPECT_EQ(Str(t.columns[1]), u"9");
  ASSERT_EQ(t.rowCount, 2);
  EXPECT_EQ(Str(t.rows[0].values[0]), u"One");
  // A null value is copied as null, not turned into an empty text.
  EXPECT_EQ(t.rows[0].values[1], nullptr);
  // The short row keeps its count of 1 and is not filled up to the two columns.
  EXPECT_EQ(t.rows[1].count, 1);
  EXPECT_EQ(Str(t.rows[1].values[0]), u"Two");
  EXPECT_EQ(copy[0].sections[2].value, nullptr);
  // The copy's blocks belong to the second pool, so they are given back before that pool is freed.
  plFreePlaylistArray(copy, 2);
  vpFreePool(other);
}

// A playlist built from header values (number, text) and table rows under
// the given columns.
struct Built {
  PLSECTIONSTR* sections = nullptr;
  int32_t count = 0;
  // The result shares the sections pointer and copies nothing, so the sections must be freed once
  // only, through either of the two. Built has no destructor, and whoever calls Build has to free
  // them.
  PLAYLISTSTR playlist() { return PLAYLISTSTR{count, sections}; }
};

// Header sections come first, in the order given, and the table last. Without columns no table is
// made and any rows given are ignored.
Built Build(GXPOOL* pool, const std::vector<std::pair<int32_t, const char16_t*>>& header,
            const std::vector<const char16_t*>& columns = {}, const std::vector<std::vector<const char16_t*>>& rows = {}) {
  Built b;
  for (const auto& [number, text] : header) {
    PLSECTIONSTR* s = plFindOrAddSection(pool, &b.sections, &b.count, number, PL_KIND_NONE);
    // PL_KIND_NONE brings no default, so a null text leaves the value null, while u"" stores an
    // empty one.
    if (text) plSetSectionValue(pool, s, text);
  }
  if (!columns.empty()) {
    PLSECTIONSTR* t = plFindOrAddSection(pool, &b.sections, &b.count, PL_TABLE_FIELD, PL_KIND_NONE);
    for (const char16_t* c : columns) plAddColumn(pool, t, c);
    // The extra byte keeps the request above zero when there are no rows; the row values below do
    // the same for an empty row.
    t->rows = static_cast<PLROWSTR*>(vpAlloc(pool, uint32_t(rows.size() * sizeof(PLROWSTR)) + 1));
    for (const auto& r : rows) {
      // rowCount starts at 0 in the new section and serves as both the next index and the running
      // count.
      PLROWSTR& row = t->rows[t->rowCount++];
      row.count = int32_t(r.size());
      row.values = static_cast<GXSTR*>(vpAlloc(pool, uint32_t(r.size() * sizeof(GXSTR)) + 1));
      for (size_t v = 0; v < r.size(); ++v) row.values[v] = r[v] ? gxCloneString(pool, r[v]) : nullptr;
    }
  }
  return b;
}

TEST_F(PlaylistTest, SizeTextsFollowTheUnitSteps) {
  // The unit changes at 1000 but the division is by 1024, and digits are cut, not rounded: 1000 /
  // 1024 = 0.976 gives "0.97 KB", and 2000000 / 1048576 = 1.907 gives "1.90 MB". Three digits are
  // shown, and GB, the last unit here, goes on past 999.
  const std::vector<std::pair<uint64_t, std::u16string>> cases = {
      {0, u"0 B"},           {999, u"999 B"},         {1000, u"0.97 KB"},
      {1500, u"1.46 KB"},    {15000, u"14.6 KB"},     {150000, u"146 KB"},
      {2000000, u"1.90 MB"}, {1023999999, u"976 MB"}, {5ull << 30, u"5.00 GB"},
      {2000ull << 30, u"2000 GB"},
  };
  for (const auto& [size, text] : cases) {
    char16_t buffer[32];
    EXPECT_EQ(plSizeText(size, buffer, 32), int32_t(text.size()));
    EXPECT_EQ(std::u16string(buffer), text) << size;
  }
  // Too small a buffer receives the empty text.
  char16_t small[5] = {u'x'};
  // "1.46 KB" needs seven units and a terminator, so five are too few. The 'x' set beforehand
  // proves that the terminator is written even then.
  EXPECT_EQ(plSizeText(1500, small, 5), 0);
  EXPECT_EQ(std::u16string(small), u"");
}

TEST_F(PlaylistTest, DisplayNames) {
  struct Case {
    std::vector<std::pair<int32_t, const char16_t*>> header;
    std::u16string name;
  };
  // With "2" in section 1, field 4 goes in front of the title; with "1" it is left out. An empty
  // field 4 drops the separator too, and a missing or empty title gives "[Untitled]" even when
  // field 4 is set.
  const std::vector<Case> cases = {
      {{{1, u"2"}, {3, u"Mix"}, {4, u"Ann"}}, u"Ann / Mix"},
      {{{1, u"2"}, {3, u"Mix"}, {4, u""}}, u"Mix"},
      {{{1, u"2"}, {3, u""}, {4, u"Ann"}}, u"[Untitled]"},
      {{{1, u"1"}, {3, u"Disc"}, {4, u"2024"}}, u"Disc"},
      {{{4, u"Ann"}}, u"[Untitled]"},
  };
  for (const Case& c : cases) {
    Built b = Build(pool_, c.header);
    PLAYLISTSTR p = b.playlist();
    char16_t buffer[64];
    plDisplayName(&p, buffer, 64);
    EXPECT_EQ(std::u16string(buffer), c.name);
    plFreeSections(b.sections, b.count);
  }
  char16_t cut[4];
  // Unlike the size text, a name that does not fit is cut: four units take three characters and
  // the terminator, and the result is the length written.
  EXPECT_EQ(plDisplayName(nullptr, cut, 4), 3);
  EXPECT_EQ(std::u16string(cut), u"[Un");
}

TEST_F(PlaylistTest, SectionsByNameAndColumnsWithoutCase) {
  Built b = Build(pool_, {{3, u"t"}}, {u"12", u"9"});
  // This may move the array, so title and table are looked up only afterwards.
  plFindOrAddSection(pool_, &b.sections, &b.count, 2, PL_KIND_NONE);
  PLSECTIONSTR* title = plFindSection(b.sections, b.count, 3);
  // The section owns its name as a separate block, which is freed before the pointer is replaced.
  vmFree(title->name);
  title->name = gxCloneString(pool_, u"Background");
  PLSECTIONSTR* table = plFirstNonEmptySection(b.sections, b.count);
  struct Case {
    const char16_t* name;
    int32_t tableOnly;
    PLSECTIONSTR* found;
  };
  // "12" is a column, so its table is the answer. "2" has a section of its own, which a table-only
  // search passes over. "256" finds the table just as "0" does, while the last two exceed 32 bits
  // and must find nothing.
  const std::vector<Case> cases = {
      {u"Background", 0, title},   {u"background", 0, table},  // only the exact name is special
      {u"Background", 1, nullptr},
      {u"12", 0, table},           {u"0", 0, table},          {u"Title", 0, table},  // no number: field 0
      {u"256", 1, table},          {u"2", 0, plFindSection(b.sections, b.count, 2)},
      {u"2", 1, nullptr},          {u"12345678901", 0, nullptr}, {u"9999999999", 0, nullptr},
  };
  for (const Case& c : cases)
    EXPECT_EQ(plFindSectionByName(c.name, c.tableOnly, b.sections, b.count), c.found)
        << std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name));
  // The result is an index among the columns "12" and "9", so 9 gives 1. A section without columns
  // gives -1, like an unknown number.
  EXPECT_EQ(plFindColumnNoCase(9, table), 1);
  EXPECT_EQ(plFindColumnNoCase(14, table), -1);
  EXPECT_EQ(plFindColumnNoCase(3, title), -1);
  plFreeSections(b.sections, b.count);
}

TEST_F(PlaylistTest, SamePlaylistReadsNullAsEmpty) {
  Built a = Build(pool_, {{3, u"Mix"}, {4, nullptr}}, {u"12"}, {{u"a"}, {nullptr}});
  struct Case {
    const char* what;
    Built other;
    int32_t same;
  };
  // Each case owns the sections it was built with, and the loop below frees them after comparing.
  std::vector<Case> cases;
  cases.push_back({"equal, empty for null", Build(pool_, {{3, u"Mix"}, {4, u""}}, {u"12"}, {{u"a"}, {u""}}), 1});
  cases.push_back({"a value differs", Build(pool_, {{3, u"mix"}, {4, nullptr}}, {u"12"}, {{u"a"}, {nullptr}}), 0});
  cases.push_back({"a row value differs", Build(pool_, {{3, u"Mix"}, {4, nullptr}}, {u"12"}, {{u"A"}, {nullptr}}), 0});
  // Only values read null as empty. An extra empty value still makes the row longer, and a missing
  // section 4 differs from one whose value is null.
  cases.push_back({"a row is longer", Build(pool_, {{3, u"Mix"}, {4, nullptr}}, {u"12"}, {{u"a", u""}, {nullptr}}), 0});
  cases.push_back({"a column differs", Build(pool_, {{3, u"Mix"}, {4, nullptr}}, {u"9"}, {{u"a"}, {nullptr}}), 0});
  cases.push_back({"fewer rows", Build(pool_, {{3, u"Mix"}, {4, nullptr}}, {u"12"}, {{u"a"}}), 0});
  cases.push_back({"fewer sections", Build(pool_, {{3, u"Mix"}}, {u"12"}, {{u"a"}, {nullptr}}), 0});
  PLAYLISTSTR pa = a.playlist();
  for (Case& c : cases) {
    PLAYLISTSTR pb = c.other.playlist();
    EXPECT_EQ(plSamePlaylist(&pa, &pb), c.same) << c.what;
    // Comparing both ways round catches a difference that shows only when one side's counts lead,
    // such as the playlist with fewer rows.
    EXPECT_EQ(plSamePlaylist(&pb, &pa), c.same) << c.what;
    plFreeSections(c.other.sections, c.other.count);
  }
  PLAYLISTSTR empty{};
  // A null playlist equals one without sections, but not one that has some.
  EXPECT_EQ(plSamePlaylist(nullptr, &empty), 1);
  EXPECT_EQ(plSamePlaylist(&pa, nullptr), 0);
  plFreeSections(a.sections, a.count);
}

}  // namespace

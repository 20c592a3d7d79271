// Playlist records: building from field numbers, columns and values, deep
// copies and freeing.
#include <gtest/gtest.h>

#include <string>

#include "data/playlist.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"

namespace {

std::u16string Str(GXCSTR s) { return s ? std::u16string(s) : std::u16string(u"(null)"); }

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
  EXPECT_EQ(Str(title->name), u"3");
  EXPECT_EQ(Str(title->value), u"Untitled");
  // An empty default, a field without one, and a kind without defaults.
  EXPECT_EQ(Str(plFindOrAddSection(pool_, &sections, &n, 4, PL_KIND_AUDIO)->value), u"");
  EXPECT_EQ(plFindOrAddSection(pool_, &sections, &n, 10, PL_KIND_AUDIO)->value, nullptr);
  EXPECT_EQ(plFindOrAddSection(pool_, &sections, &n, 8, PL_KIND_NONE)->value, nullptr);
  EXPECT_EQ(n, 4);
  // Found again (the array may have moved): nothing is added.
  EXPECT_EQ(plFindOrAddSection(pool_, &sections, &n, 3, PL_KIND_DATA), &sections[0]);
  EXPECT_EQ(n, 4);
  EXPECT_EQ(plFindSection(sections, n, 9), nullptr);
  EXPECT_EQ(plFirstNonEmptySection(sections, n), nullptr);

  PLSECTIONSTR* table = plFindOrAddSection(pool_, &sections, &n, PL_TABLE_FIELD, PL_KIND_AUDIO);
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(plAddColumn(pool_, table, u"12"), 1);
  ASSERT_EQ(plAddColumn(pool_, table, u"14"), 1);
  EXPECT_EQ(table->columnCount, 2);
  EXPECT_EQ(plFirstNonEmptySection(sections, n), table);
  EXPECT_EQ(plSetSectionValue(pool_, table, u"x"), nullptr);  // a table has no value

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
  PLSECTIONSTR* t = plFindOrAddSection(pool, &s, &n, PL_TABLE_FIELD, 0);
  plAddColumn(pool, t, u"12");
  plAddColumn(pool, t, u"9");
  t->rowCount = 2;
  t->rows = static_cast<PLROWSTR*>(vpAlloc(pool, 2 * sizeof(PLROWSTR)));
  t->rows[0].count = 2;
  t->rows[0].values = static_cast<GXSTR*>(vpAlloc(pool, 2 * sizeof(GXSTR)));
  t->rows[0].values[0] = gxCloneString(pool, u"One");
  t->rows[0].values[1] = nullptr;
  t->rows[1].count = 1;
  t->rows[1].values = static_cast<GXSTR*>(vpAlloc(pool, sizeof(GXSTR)));
  t->rows[1].values[0] = gxCloneString(pool, u"Two");
  plFindOrAddSection(pool, &s, &n, 5, 0);
  return PLAYLISTSTR{n, s};
}

TEST_F(PlaylistTest, ArrayCopyIsDeep) {
  PLAYLISTSTR* array = static_cast<PLAYLISTSTR*>(vpAlloc(pool_, 2 * sizeof(PLAYLISTSTR)));
  array[0] = Sample(pool_);
  array[1] = PLAYLISTSTR{0, nullptr};  // an empty playlist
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
  EXPECT_EQ(t.rows[0].values[1], nullptr);
  EXPECT_EQ(t.rows[1].count, 1);
  EXPECT_EQ(Str(t.rows[1].values[0]), u"Two");
  EXPECT_EQ(copy[0].sections[2].value, nullptr);
  plFreePlaylistArray(copy, 2);
  vpFreePool(other);
}

}  // namespace

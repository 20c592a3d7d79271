// The RealPlayer importer's keyed reading against a model of its own: random
// libraries (keys that differ in case, padding and length, rows deleted,
// entries of equal order) written byte by byte here as dBASE III tables,
// read through the table layer and the playlists, and compared with what a
// plain restatement of the rules gives:
// - a tag orders the rows by the stored key bytes, equal keys in record
//   order; a seek lands on the first row in that order whose key begins
//   with the key sought (over the key's length, at most the column's);
// - from there, deleted rows are passed over and rows are taken while
//   their stored key, blanks and all, equals the key ignoring case;
// - a playlist's entries stand in ascending ORDER, equal orders as found,
//   and each entry takes the first live row its track key finds.
#include <gtest/gtest.h>
#include <stdlib.h>

#ifndef __SANITIZE_ADDRESS__
#include <malloc.h>
#endif

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "fakenotify.h"
#include "kvos/utf.h"
#include "realplayer.h"

namespace {

using namespace realplayer;

struct Column {
  std::string name;
  char type;
  uint8_t length;
};

struct Row {
  bool deleted;
  std::vector<std::string> values;  // as stored: 'C' padded with blanks after, 'N' before
};

// A dBASE III table: the 32-byte header, one 32-byte descriptor per column,
// the 0x0D that ends them, the rows (a blank or '*' first) and 0x1A.
std::string DbfBytes(const std::vector<Column>& columns, const std::vector<Row>& rows) {
  uint16_t recordLength = 1;
  for (const Column& c : columns) recordLength = uint16_t(recordLength + c.length);
  const uint16_t headerLength = uint16_t(32 + 32 * columns.size() + 1);
  std::string b(32, '\0');
  b[0] = 0x03;
  b[1] = 124, b[2] = 5, b[3] = 17;  // last changed 2024-05-17
  const uint32_t count = uint32_t(rows.size());
  for (int i = 0; i < 4; ++i) b[size_t(4 + i)] = char(count >> (8 * i));
  b[8] = char(headerLength & 0xFF), b[9] = char(headerLength >> 8);
  b[10] = char(recordLength & 0xFF), b[11] = char(recordLength >> 8);
  for (const Column& c : columns) {
    std::string d(32, '\0');
    d.replace(0, c.name.size(), c.name);
    d[11] = c.type;
    d[16] = char(c.length);
    b += d;
  }
  b += '\x0D';
  for (const Row& r : rows) {
    b += r.deleted ? '*' : ' ';
    for (size_t i = 0; i < columns.size(); ++i) {
      std::string v = r.values[i].substr(0, columns[i].length);
      const std::string pad(columns[i].length - v.size(), ' ');
      b += columns[i].type == 'N' ? pad + v : v + pad;
    }
  }
  b += '\x1A';
  return b;
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// The rows a keyed iteration gives (their indexes in record order), by the
// rules above. stored: the key column's stored text of every row.
std::vector<size_t> ModelKeyed(const std::vector<std::string>& stored, const std::vector<bool>& deleted,
                               const std::string& key) {
  std::vector<size_t> order(stored.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return std::lexicographical_compare(stored[a].begin(), stored[a].end(), stored[b].begin(), stored[b].end(),
                                        [](char x, char y) { return uint8_t(x) < uint8_t(y); });
  });
  std::vector<size_t> out;
  size_t at = 0;
  for (; at < order.size(); ++at) {
    const std::string& s = stored[order[at]];
    const size_t n = std::min(key.size(), s.size());
    if (s.compare(0, n, key, 0, n) == 0) break;
  }
  for (; at < order.size(); ++at) {
    if (deleted[order[at]]) continue;
    if (!SameIgnoringCase(stored[order[at]], key)) break;
    out.push_back(order[at]);
  }
  return out;
}

#ifdef __SANITIZE_ADDRESS__
// The address sanitizer's count of the bytes its heap holds.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

// The bytes the heap holds now.
size_t HeapInUse() {
#ifdef __SANITIZE_ADDRESS__
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
#endif
}

class RealPlayerModel : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/rpmodelXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    data_ = dir;
    db_ = data_ + "/Real/RealPlayer/db";
    ASSERT_EQ(std::system(("mkdir -p '" + db_ + "'").c_str()), 0);
    setenv("XDG_DATA_HOME", data_.c_str(), 1);
  }
  void TearDown() override { ASSERT_EQ(std::system(("rm -rf '" + data_ + "'").c_str()), 0); }
  void Write(const std::string& name, const std::vector<Column>& columns, const std::vector<Row>& rows) {
    const std::string bytes = DbfBytes(columns, rows);
    std::ofstream(db_ + "/" + name, std::ios::binary | std::ios::trunc).write(bytes.data(), long(bytes.size()));
  }
  std::string data_, db_;
};

// Keys of six characters as the library stores them, and near misses: other
// case, shorter (padded when stored), a prefix of another key, empty.
const char* const kKeys[] = {"P00001", "P00002", "p00001", "P0000", "P1", "", "1", "P00010"};

TEST_F(RealPlayerModel, KeyedReadingAndPlaylistOrderFollowTheModel) {
  const uint32_t fresh = std::random_device{}();
  for (uint32_t seed : {1u, 68u, 2024u, fresh}) {
    std::printf("realplayer model seed %u\n", seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    // playtrax.dbf: entries of the playlists, some deleted, orders repeating.
    const std::vector<Column> entryColumns = {{"PLAYID", 'C', 6}, {"TRACKID", 'C', 6}, {"ORDER", 'N', 4}};
    std::vector<Row> entries;
    std::vector<std::string> entryKeys;
    std::vector<bool> entryDeleted;
    const int entryCount = int(rng() % 40);
    for (int i = 0; i < entryCount; ++i) {
      const std::string play = kKeys[rng() % std::size(kKeys)];
      const std::string track = "T0000" + std::to_string(1 + rng() % 9);
      const bool dead = rng() % 4 == 0;
      entries.push_back({dead, {play, rng() % 5 == 0 ? "t" + track.substr(1) : track, std::to_string(rng() % 4)}});
      entryKeys.push_back((play + "      ").substr(0, 6));
      entryDeleted.push_back(dead);
    }
    Write("playtrax.dbf", entryColumns, entries);
    // tracks.dbf: track keys repeating (a deleted row may stand before a
    // live one of the same key), titles naming the row.
    const std::vector<Column> trackColumns = {{"ID", 'C', 6}, {"TITLE", 'C', 8}, {"LENGTH", 'N', 9}};
    std::vector<Row> tracks;
    std::vector<std::string> trackKeys;
    std::vector<bool> trackDeleted;
    const int trackCount = 1 + int(rng() % 20);
    for (int i = 0; i < trackCount; ++i) {
      const std::string id = "T0000" + std::to_string(1 + rng() % 9);
      const bool dead = rng() % 3 == 0;
      tracks.push_back({dead, {id, "r" + std::to_string(i), "1000"}});
      trackKeys.push_back(id);
      trackDeleted.push_back(dead);
    }
    Write("tracks.dbf", trackColumns, tracks);

    // Each key as a user's request would give it, and with its blanks.
    std::vector<std::string> queries;
    for (const char* k : kKeys) {
      queries.push_back(k);
      queries.push_back((std::string(k) + "      ").substr(0, 6));
    }
    queries.push_back("P000011");  // longer than the column
    for (const std::string& key : queries) {
      SCOPED_TRACE("key \"" + key + "\"");
      // The table layer alone.
      RpTable t;
      ASSERT_TRUE(t.Open(kvos::ToUtf16(db_ + "/playtrax.dbf")));
      ASSERT_TRUE(t.SelectTag(u"LIST_TAG"));
      t.SetKeyColumn(t.FindColumn(u"PLAYID"));
      std::vector<std::string> got, want;
      std::u16string text;
      while (t.NextWithKey(kvos::ToUtf16(key))) {
        t.FindColumn(u"TRACKID")->ReadText(&text, true);
        std::u16string order;
        t.FindColumn(u"ORDER")->ReadText(&order, true);
        got.push_back(kvos::ToUtf8(text) + "@" + kvos::ToUtf8(order));
      }
      std::vector<size_t> rows = ModelKeyed(entryKeys, entryDeleted, key);
      for (size_t r : rows) want.push_back((entries[r].values[1] + "      ").substr(0, 6) + "@" +
                                           std::string(4 - entries[r].values[2].size(), ' ') + entries[r].values[2]);
      EXPECT_EQ(got, want);

      // The playlist of that key: entries in ascending ORDER (equal orders
      // as found), each entry the first live track row its key finds.
      std::stable_sort(rows.begin(), rows.end(), [&](size_t a, size_t b) {
        return std::stoi(entries[a].values[2]) < std::stoi(entries[b].values[2]);
      });
      std::vector<std::string> titles;
      for (size_t r : rows) {
        std::string trackKey = entries[r].values[1];  // read without its trailing blanks
        const std::vector<size_t> found = ModelKeyed(trackKeys, trackDeleted, trackKey);
        if (!found.empty()) titles.push_back(tracks[found.front()].values[1]);
      }
      FakeNotify notify;
      auto* application = new IApplication(&notify);
      ASSERT_TRUE(application->IsAvailable());
      auto* playlist = new IPlaylist(&notify, application, nullptr, nullptr, kvos::ToUtf16(key).c_str());
      playlist->LoadItems();
      int32_t count = 0;
      playlist->GetCount(&count);
      std::vector<std::string> items;
      for (int32_t i = 0; i < count; ++i) {
        IBcdMM5MediaItem* item = nullptr;
        char16_t title[64] = {};
        if (playlist->GetItem(i, &item) && item) {
          item->GetField(MM5_FIELD_TITLE, title, 64);
          item->Release();
        }
        items.push_back(kvos::ToUtf8(title));
      }
      EXPECT_EQ(items, titles);
      playlist->Release();
      application->Release();
    }
  }
}

// A table of many short rows: selecting a tag keeps its keys and their
// order, a few bytes a row, not an object per row; a seek and the reading
// of its rows still find the keys of the first and the last row.
TEST_F(RealPlayerModel, ATagOverManyShortRowsKeepsLittleMoreThanTheTable) {
  const int32_t count = 1 << 20;
  // The header of an empty table, then the rows: "C", "B" ... "B" (one of
  // them deleted), "A".
  std::string bytes = DbfBytes({{"PLAYID", 'C', 1}}, {});
  bytes.pop_back();
  for (int i = 0; i < 4; ++i) bytes[size_t(4 + i)] = char(uint32_t(count) >> (8 * i));
  bytes.reserve(bytes.size() + size_t(count) * 2 + 1);
  for (int32_t r = 0; r < count; ++r) bytes += r == 0 ? " C" : r == count - 1 ? " A" : r == count / 2 ? "*B" : " B";
  bytes += '\x1A';
  std::ofstream(db_ + "/playtrax.dbf", std::ios::binary).write(bytes.data(), long(bytes.size()));
  RpTable t;
  ASSERT_TRUE(t.Open(kvos::ToUtf16(db_ + "/playtrax.dbf")));
  const size_t before = HeapInUse();
  ASSERT_TRUE(t.SelectTag(u"LIST_TAG"));
  const size_t kept = HeapInUse() - before;
  // One key byte and one record number a row.
  EXPECT_LE(kept, size_t(count) * (1 + sizeof(int32_t)) + (64u << 10)) << kept;
  t.SetKeyColumn(t.FindColumn(u"PLAYID"));
  std::u16string text;
  for (const char16_t* key : {u"A", u"C"}) {
    t.SetKeyColumn(t.FindColumn(u"PLAYID"));
    ASSERT_TRUE(t.NextWithKey(key));
    EXPECT_FALSE(t.NextWithKey(key));
  }
  t.SetKeyColumn(t.FindColumn(u"PLAYID"));
  int32_t found = 0;
  while (t.NextWithKey(u"B")) ++found;
  EXPECT_EQ(found, count - 3);  // less the first, the last and the deleted row
}

// A library under a folder named beyond the 8-bit range is read like any.
TEST_F(RealPlayerModel, AFolderNamedBeyondEightBitsOpens) {
  const std::string folder = data_ + "/\u03a9\u4e50";
  ASSERT_EQ(std::system(("mkdir -p '" + folder + "'").c_str()), 0);
  const std::string bytes = DbfBytes({{"ID", 'C', 6}}, {{false, {"T00001"}}});
  std::ofstream(folder + "/tracks.dbf", std::ios::binary).write(bytes.data(), long(bytes.size()));
  RpTable t;
  ASSERT_TRUE(t.Open(kvos::ToUtf16(folder + "/tracks.dbf")));
  ASSERT_TRUE(t.First());
  std::u16string id;
  EXPECT_TRUE(t.FindColumn(u"ID")->ReadText(&id, false));
  EXPECT_EQ(id, u"T00001");
}

}  // namespace

// Playlist operations: the default field set and field names, rows,
// ordering into the database list, merging (with a small model of the
// table merge over random tables) and normalising.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "data/playlist.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "kvos/utf.h"

// Checks the playlist functions by round trip through text: Make turns short lines into a
// playlist, a test runs one operation on it, and Lines prints the result for comparison with the
// expected lines. The fixture registers the string resources and gives each test its own pool,
// from which the playlists are built. Where an operation asks the user, the answer is queued as a
// script before the call. The last test works out the expected merge from the generated text
// itself and compares it with the real one.
extern const GXRESTABLE gxres_kvl;

namespace {

using U16 = std::u16string;

// A null string prints as "~", so comparisons can tell it from an empty one.
std::string Utf8(GXCSTR s) { return s ? kvos::ToUtf8(s) : std::string("~"); }

// A playlist written as lines: "name=value" for a value section (a bare
// "name" has no value), "name:c1,c2" for a table whose rows follow as
// "|v1|v2" lines ("~" for a null value).
PLAYLISTSTR Make(GXPOOL* pool, const std::vector<std::string>& lines) {
  PLAYLISTSTR p{};
  // Points into p.sections, which may move when it grows, so row lines must come directly after
  // their table's line, before another section is added.
  PLSECTIONSTR* table = nullptr;
  for (const std::string& l : lines) {
    if (l[0] == '|') {
      PLROWSTR* row = plInsertRow(pool, &p.sections[table - p.sections], -1);
      std::vector<std::string> values;
      // Running up to and including l.size() keeps a trailing empty cell: "|/a|" gives "/a" and
      // "", and a lone "|" gives one empty value.
      for (size_t at = 1, next; at <= l.size(); at = next + 1) {
        next = l.find('|', at);
        if (next == std::string::npos) next = l.size();
        values.push_back(l.substr(at, next - at));
      }
      // The row is filled directly and not fitted to the columns, so a test can build rows shorter
      // or longer than its table.
      row->count = int32_t(values.size());
      row->values = static_cast<GXSTR*>(vpAlloc(pool, uint32_t(values.size() * sizeof(GXSTR))));
      for (size_t v = 0; v < values.size(); ++v)
        row->values[v] = values[v] == "~" ? nullptr : gxCloneString(pool, kvos::ToUtf16(values[v]).c_str());
      continue;
    }
    // A missing separator is npos, the largest value, so the smaller of the two ends the name and
    // a bare name is taken whole. A colon anywhere makes the line a table, so values must not
    // contain one.
    const size_t eq = l.find('='), colon = l.find(':');
    const std::string name = l.substr(0, std::min(eq, colon));
    p.sections = static_cast<PLSECTIONSTR*>(
        gxVpReallocEx(pool, p.sections, uint32_t(p.sectionCount + 1) * sizeof(PLSECTIONSTR)));
    // Taken after the reallocation, since an earlier pointer could be stale.
    PLSECTIONSTR* s = &p.sections[p.sectionCount++];
    *s = PLSECTIONSTR{};
    s->name = gxCloneString(pool, kvos::ToUtf16(name).c_str());
    if (colon != std::string::npos) {
      for (size_t at = colon + 1, next; at <= l.size(); at = next + 1) {
        next = l.find(',', at);
        if (next == std::string::npos) next = l.size();
        plAddColumn(pool, s, kvos::ToUtf16(l.substr(at, next - at)).c_str());
      }
      table = s;
    } else if (eq != std::string::npos) {
      // "4=" stores an empty value, while a bare "4" skips this step and keeps a null one; the
      // tests rely on the difference.
      plSetSectionValue(pool, s, kvos::ToUtf16(l.substr(eq + 1)).c_str());
    }
  }
  return p;
}

// The same lines back.
std::vector<std::string> Lines(const PLAYLISTSTR& p) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < p.sectionCount; ++i) {
    const PLSECTIONSTR& s = p.sections[i];
    if (s.columnCount <= 0) {
      // A null value prints the bare name and an empty value prints "name=", matching what Make
      // reads.
      out.push_back(Utf8(s.name) + (s.value ? "=" + Utf8(s.value) : ""));
      continue;
    }
    std::string head = Utf8(s.name) + ":";
    for (int32_t c = 0; c < s.columnCount; ++c) head += (c ? "," : "") + Utf8(s.columns[c]);
    out.push_back(head);
    for (int32_t r = 0; r < s.rowCount; ++r) {
      std::string row;
      // A row without values adds nothing here and comes out as an empty line, which is how
      // freshly inserted rows appear in the expectations.
      for (int32_t v = 0; v < s.rows[r].count; ++v) row += "|" + Utf8(s.rows[r].values[v]);
      out.push_back(row);
    }
  }
  return out;
}

using Strings = std::vector<std::string>;

class PlModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    // Drops answers left by an earlier test, so that they cannot answer a box opened in this one.
    gxScriptClear();
    pool_ = vpCreatePool(0, 0, 4096, 1024, 1);
  }
  void TearDown() override {
    gxScriptClear();
    vpFreePool(pool_);
  }
  PLAYLISTSTR Build(const Strings& lines) { return Make(pool_, lines); }
  GXPOOL* pool_ = nullptr;
};

// Eight sections without values, which is what a playlist of no kind starts with.
const Strings kHeaders = {"1", "2", "3", "4", "5", "6", "7", "8"};

TEST_F(PlModelTest, DefaultSectionsNamesAndDialogListsOfEachKind) {
  struct Case {
    int32_t kind;
    Strings headers;
  };
  const std::vector<Case> cases = {
      {PL_KIND_NONE, kHeaders},
      {PL_KIND_DATA, {"1=1", "2=", "3=Untitled", "4=", "5=", "6=", "7=", "8=0"}},
      {PL_KIND_AUDIO, {"1=2", "2=", "3=Untitled", "4=", "5=", "6=", "7=", "8=0"}},
      {7, {"1=7", "2", "3", "4", "5", "6", "7", "8"}},  // the kind goes to "1", no defaults
  };
  for (const Case& c : cases) {
    PLAYLISTSTR p{};
    p.sections = plLoadFieldDefinitions(nullptr, pool_, c.kind, &p.sectionCount);
    // The table line is the same for each kind and has no rows; only the value sections before it
    // differ.
    Strings expected = c.headers;
    expected.push_back("256:0,9,10,11,12,13,14,15");
    EXPECT_EQ(Lines(p), expected) << "kind " << c.kind;
    plClearPlaylist(&p);
  }

  struct Name {
    int32_t kind, number, shortName;
    std::string name;
  };
  // The full name holds both forms around a colon: "Playlist title:Title" yields "Title" when the
  // short one is asked for. A name without a colon is returned whole, and an unknown number or
  // kind gives null.
  const std::vector<Name> names = {
      {PL_KIND_AUDIO, 3, 0, "Playlist title:Title"}, {PL_KIND_AUDIO, 3, 1, "Title"},
      {PL_KIND_DATA, 12, 1, "Name"},                 {PL_KIND_DATA, 1, 1, "Kind"},  // no short name
      {PL_KIND_AUDIO, 16, 0, "~"},                   {PL_KIND_AUDIO, -1, 0, "~"},
      {PL_KIND_NONE, 3, 0, "~"},                     {3, 3, 1, "~"},
  };
  for (const Name& n : names)
    EXPECT_EQ(Utf8(plFieldName(n.kind, n.number, n.shortName)), n.name) << n.kind << "/" << n.number;

  // Both lists share one array: the value fields, a 0xFFFF separator, then the row fields. The
  // column list points just past the separator and both end at the same place, so with three value
  // fields and two columns the full count would be 6 and the columns would start at index 4.
  for (int32_t kind : {PL_KIND_DATA, PL_KIND_AUDIO}) {
    int32_t all = 0, columns = 0;
    const uint16_t* words = plDialogFieldList(kind, &all);
    const uint16_t* cols = plDialogColumnList(kind, &columns);
    ASSERT_NE(words, nullptr);
    ASSERT_NE(cols, nullptr);
    EXPECT_EQ(cols[-1], 0xFFFF);
    EXPECT_EQ(words + all, cols + columns);
    for (int32_t i = 0; i < columns; ++i) EXPECT_TRUE(plIsRowField(cols[i])) << cols[i];
  }
  // Starts at a nonzero value to show that the count is cleared even when there is no list.
  int32_t none = 5;
  EXPECT_EQ(plDialogColumnList(PL_KIND_NONE, &none), nullptr);
  EXPECT_EQ(none, 0);
}

TEST_F(PlModelTest, RowsAreInsertedDeletedAndFittedToTheColumns) {
  PLAYLISTSTR p = Build({"3=T", "256:0,12,9", "|1|One|3:00", "|2|Two|4:00"});
  PLSECTIONSTR* value = &p.sections[0];
  // A section without columns takes no rows, so inserting gives null and deleting gives 0.
  EXPECT_EQ(plInsertRow(pool_, value, 0), nullptr);
  EXPECT_EQ(plDeleteRow(value, 0), 0);
  PLSECTIONSTR* table = &p.sections[1];
  ASSERT_NE(plInsertRow(pool_, table, 1), nullptr);    // before the second
  ASSERT_NE(plInsertRow(pool_, table, -1), nullptr);   // appended
  ASSERT_NE(plInsertRow(pool_, table, 99), nullptr);   // past the end: appended
  // New rows have no values at all, not one null per column, hence the empty lines at positions 1,
  // 3 and 4.
  EXPECT_EQ(Lines(p), (Strings{"3=T", "256:0,12,9", "|1|One|3:00", "", "|2|Two|4:00", "", ""}));
  // Deleting has no special meaning for -1, unlike inserting; with five rows, 5 is the first index
  // out of range.
  for (int32_t bad : {-1, 5, 99}) EXPECT_EQ(plDeleteRow(table, bad), 0) << bad;
  ASSERT_EQ(plDeleteRow(table, 4), 1);
  ASSERT_EQ(plDeleteRow(table, 0), 1);
  EXPECT_EQ(Lines(p), (Strings{"3=T", "256:0,12,9", "", "|2|Two|4:00", ""}));

  // A new row widens to the columns; names compare without case; a number
  // without a column succeeds and only fits the row.
  PLROWSTR* row = &table->rows[0];
  // Field 9 is the third column of "0,12,9", so the value lands in the third cell and the two
  // before it become null.
  EXPECT_EQ(plSetRowValue(pool_, table, row, 9, u"5:55"), 1);
  EXPECT_EQ(plSetRowValue(pool_, table, row, 14, u"/x"), 1);
  EXPECT_EQ(plSetRowValue(pool_, table, &table->rows[2], 13, u"Album"), 1);
  EXPECT_EQ(plSetRowValue(pool_, value, row, 9, u"x"), 0);
  EXPECT_EQ(Lines(p), (Strings{"3=T", "256:0,12,9", "|~|~|5:55", "|2|Two|4:00", "|~|~|~"}));
  // A row longer than the columns is narrowed.
  PLAYLISTSTR wide = Build({"256:12", "|a|b|c"});
  // Field 12 is the only column, so "z" replaces "a", while "b" and "c" are dropped.
  EXPECT_EQ(plSetRowValue(pool_, &wide.sections[0], &wide.sections[0].rows[0], 12, u"z"), 1);
  EXPECT_EQ(Lines(wide), (Strings{"256:12", "|z"}));
  plClearPlaylist(&wide);
  plClearPlaylist(&p);
}

TEST_F(PlModelTest, TheDatabaseListKeepsDisplayNameOrder) {
  PLAYLISTSTR* list = nullptr;
  int32_t n = 0;
  auto names = [&]() {
    Strings out;
    for (int32_t i = 0; i < n; ++i) {
      char16_t name[512];
      plDisplayName(&list[i], name, 512);
      out.push_back(kvos::ToUtf8(name));
    }
    return out;
  };
  // With copy set the list stores a copy and the caller still clears its own playlist. Without it,
  // success hands the sections to the list and leaves p empty; after a failure (-1) the caller
  // still owns them.
  auto insert = [&](const Strings& lines, int32_t copy, HWND parent) {
    PLAYLISTSTR p = Build(lines);
    const int32_t at = plInsertIntoList(pool_, &p, &list, &n, copy, parent);
    if (copy || at < 0) plClearPlaylist(&p);
    else EXPECT_EQ(p.sections, nullptr) << "taken over";
    return at;
  };
  EXPECT_EQ(insert({"1=2", "3=Mix", "4=Zed"}, 0, HWND()), 0);
  EXPECT_EQ(insert({"1=1", "3=beta"}, 1, HWND()), 0);
  EXPECT_EQ(insert({"1=2", "3=Tunes", "4=Ann"}, 0, HWND()), 0);
  // "Gamma" goes between "beta" and "Zed / Mix", at index 2. By character code "G" would sort
  // before "b", so this also shows that case is ignored.
  EXPECT_EQ(insert({"1=1", "3=Gamma"}, 0, HWND()), 2);
  EXPECT_EQ(names(), (Strings{"Ann / Tunes", "beta", "Gamma", "Zed / Mix"}));
  EXPECT_EQ(insert({"3=Lonely"}, 0, HWND()), -1);  // fewer than 2 sections

  // The same playlist again (names compare without case) is not stored
  // twice; a different one of the same name is asked about.
  EXPECT_EQ(insert({"1=1", "3=beta"}, 1, HWND(1)), 1);
  EXPECT_EQ(gxScriptPending(), 0u);
  ASSERT_TRUE(gxScriptAdd("box 2616 -> 7"));
  // Answer 7 refuses the replacement: the call returns -1 and the stored entry stays as it was.
  EXPECT_EQ(insert({"1=1", "3=BETA", "7=/new"}, 1, HWND(1)), -1);
  EXPECT_EQ(Lines(list[1]), (Strings{"1=1", "3=beta"}));
  ASSERT_TRUE(gxScriptAdd("box 2616 -> 6"));
  // Answer 6 replaces the entry in place, so its index stays 1 and the list does not grow.
  EXPECT_EQ(insert({"1=1", "3=BETA", "7=/new"}, 0, HWND(1)), 1);
  EXPECT_EQ(Lines(list[1]), (Strings{"1=1", "3=BETA", "7=/new"}));
  EXPECT_EQ(insert({"1=1", "3=Beta", "7=/other"}, 0, HWND()), 1);  // no window: replaced
  EXPECT_EQ(n, 4);
  EXPECT_EQ(gxScriptUnscripted(), 0);

  // Sorting puts a list in the same order.
  std::swap(list[0], list[3]);
  std::swap(list[1], list[2]);
  plSortPlaylists(list, n);
  EXPECT_EQ(names(), (Strings{"Ann / Tunes", "Beta", "Gamma", "Zed / Mix"}));
  plFreePlaylistArray(list, n);
}

TEST_F(PlModelTest, PlaylistsMergeSectionBySection) {
  struct Case {
    const char* what;
    Strings from, to;
    // Nonzero keeps the values the target already has, but only while its table has rows; with an
    // empty table they are replaced all the same.
    int32_t keep;
    Strings merged;
  };
  // In the first case the source columns are 12,9 and the target's 9,12, so the row "|A|1:00"
  // arrives as "|1:00|A".
  const std::vector<Case> cases = {
      {"values replaced, rows appended by column name",
       {"3=New", "4=", "256:12,9", "|A|1:00"},
       {"3=Old", "4=Old", "256:9,12", "|0:30|Z"},
       0,
       {"3=New", "4=", "256:9,12", "|0:30|Z", "|1:00|A"}},
      {"values kept", {"3=New", "256:12", "|A"}, {"3=Old", "256:12", "|Z"}, 1, {"3=Old", "256:12", "|Z", "|A"}},
      {"values replaced when the target's table has no rows",
       {"3=New", "256:12", "|A"},
       {"3=Old", "256:12"},
       1,
       {"3=New", "256:12", "|A"}},
      {"a column the target lacks is appended; empty values stay empty",
       {"256:14,12", "|/a|", "|~|B"},
       {"256:12"},
       0,
       {"256:12,14", "|~|/a", "|B|~"}},
      {"sections the target lacks: only those with content",
       {"5=Pop", "6=", "Background=x.png", "257:1"},
       {"3=T"},
       0,
       {"3=T", "5=Pop", "Background=x.png"}},
      {"a row field's value section finds the table and leaves it",
       {"12=x"},
       {"256:12", "|A"},
       0,
       {"256:12", "|A"}},
      {"any other name finds the table", {"Tracks:12", "|B"}, {"256:12", "|A"}, 0, {"256:12", "|A", "|B"}},
  };
  for (const Case& c : cases) {
    PLAYLISTSTR from = Build(c.from), to = Build(c.to);
    ASSERT_EQ(plMergePlaylist(pool_, &from, &to, c.keep), 1) << c.what;
    EXPECT_EQ(Lines(to), c.merged) << c.what;
    // Compared with a second build of the same lines, since a merge must not alter its source.
    EXPECT_EQ(Lines(from), Lines(Build(c.from))) << c.what << ": the source is unchanged";
    plClearPlaylist(&from);
    plClearPlaylist(&to);
  }
}

TEST_F(PlModelTest, NormalisedPlaylistsTakeTheirKindsDefaults) {
  std::vector<PLAYLISTSTR> in = {Build({"1=2", "3=Mix", "256:12,9", "|One|3:00"}), Build({"3=Plain", "Background=b"}),
                                 Build({"1=9", "4=x"})};
  PLAYLISTSTR* out = plNormalizePlaylists(nullptr, pool_, in.data(), int32_t(in.size()));
  ASSERT_NE(out, nullptr);
  const std::string columns = "256:0,9,10,11,12,13,14,15";
  // The row is spread over the full column set by field: "One" moves from the first cell to the
  // fifth (field 12) and "3:00" to the second (field 9), with nulls elsewhere.
  EXPECT_EQ(Lines(out[0]), (Strings{"1=2", "2=", "3=Mix", "4=", "5=", "6=", "7=", "8=0", columns,
                                    "|~|3:00|~|~|One|~|~|~"}));
  // Without a section "1" there is no kind, so the layout has no default values; a section outside
  // the layout follows the table.
  EXPECT_EQ(Lines(out[1]), (Strings{"1", "2", "3=Plain", "4", "5", "6", "7", "8", columns, "Background=b"}));
  // A kind other than 1 and 2 takes the layout without values.
  EXPECT_EQ(Lines(out[2]), (Strings{"1=9", "2", "3", "4=x", "5", "6", "7", "8", columns}));
  // The result is a separate array, so it and the inputs are released independently.
  plFreePlaylistArray(out, int32_t(in.size()));
  for (PLAYLISTSTR& p : in) plClearPlaylist(&p);
  EXPECT_EQ(plNormalizePlaylists(nullptr, pool_, nullptr, 0), nullptr);
}

// The table merge against a model of its rule: source columns mapped to the
// target by name without case, missing ones appended; every source row
// appended as wide as the target, empty values left empty.
TEST_F(PlModelTest, TableMergeMatchesAModelOverRandomTables) {
  const std::vector<uint32_t> fixed = {1, 2, 3};
  const uint32_t fresh = std::random_device{}();
  // Printed so that a failing random run can be repeated; a mismatch also names its own seed.
  std::printf("table merge: fresh seed %u\n", fresh);
  std::vector<uint32_t> seeds = fixed;
  seeds.push_back(fresh);
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  // All four listed seeds run however long they take; further ones, counted up from the fresh
  // seed, fill the rest of the 300 ms.
  for (size_t k = 0; k < seeds.size() || std::chrono::steady_clock::now() < end; ++k) {
    const uint32_t seed = k < seeds.size() ? seeds[k] : fresh + uint32_t(k);
    std::mt19937 rng(seed);
    // "A" and "a" are both offered so that source and target often differ only in case.
    const char* names[] = {"9", "12", "13", "A", "a", "14"};
    auto table = [&](bool rows) {
      Strings lines;
      std::string head = "256:";
      const int cols = 1 + int(rng() % 4);
      std::vector<std::string> used;
      for (int c = 0; c < cols; ++c) {
        std::string n = names[rng() % 6];
        bool dup = false;
        // Within one table names must differ even without case, or the mapping by name would be
        // ambiguous. Skipped duplicates can leave fewer columns than drawn, but at least one.
        for (const std::string& u : used) dup |= (u == n || ((u == "A" || u == "a") && (n == "A" || n == "a")));
        if (dup) continue;
        used.push_back(n);
        head += (used.size() > 1 ? "," : "") + n;
      }
      lines.push_back(head);
      for (int r = rows ? int(rng() % 4) : 0; r > 0; --r) {
        std::string row;
        // Rows may be shorter than the table, down to no cells.
        for (size_t v = 0, w = rng() % (used.size() + 1); v < w; ++v) {
          const int pick = int(rng() % 4);
          row += "|" + std::string(pick == 0 ? "~" : pick == 1 ? "" : "v" + std::to_string(rng() % 100));
        }
        // An empty line would be read by Make as a new section, so a row without cells becomes a
        // single null.
        lines.push_back(row.empty() ? "|~" : row);
      }
      return lines;
    };
    const Strings a = table(true), b = table(true);
    PLAYLISTSTR from = Build(a), to = Build(b);
    // The model.
    Strings targetCols, sourceCols;
    auto split = [](const std::string& head) {
      Strings out;
      // Starts at 4 to skip "256:".
      for (size_t at = 4, next; at <= head.size(); at = next + 1) {
        next = head.find(',', at);
        if (next == std::string::npos) next = head.size();
        out.push_back(head.substr(at, next - at));
      }
      return out;
    };
    targetCols = split(b[0]);
    sourceCols = split(a[0]);
    std::vector<size_t> map;
    for (const std::string& s : sourceCols) {
      size_t at = 0;
      auto lower = [](std::string x) {
        for (char& ch : x) ch = char(std::tolower(ch));
        return x;
      };
      while (at < targetCols.size() && lower(targetCols[at]) != lower(s)) ++at;
      // A missing column is added with the source's spelling; a match keeps the target's, so "A"
      // merged into "a" stays "a".
      if (at == targetCols.size()) targetCols.push_back(s);
      map.push_back(at);
    }
    Strings expected;
    std::string head = "256:";
    for (size_t c = 0; c < targetCols.size(); ++c) head += (c ? "," : "") + targetCols[c];
    expected.push_back(head);
    // Rows already in the target are expected exactly as written, not widened for appended
    // columns.
    for (size_t r = 1; r < b.size(); ++r) expected.push_back(b[r]);
    for (int32_t r = 0; r < from.sections[0].rowCount; ++r) {
      // Cells start as null, so columns the source lacks, short rows and empty source values all
      // print as "~".
      std::vector<std::string> row(targetCols.size(), "~");
      const PLROWSTR& source = from.sections[0].rows[r];
      for (int32_t v = 0; v < source.count && size_t(v) < sourceCols.size(); ++v)
        if (source.values[v] && source.values[v][0]) row[map[size_t(v)]] = Utf8(source.values[v]);
      std::string line;
      for (const std::string& v : row) line += "|" + v;
      expected.push_back(line);
    }
    ASSERT_EQ(plMergeTable(pool_, &from.sections[0], &to.sections[0]), 1);
    EXPECT_EQ(Lines(to), expected) << "seed " << seed;
    plClearPlaylist(&from);
    plClearPlaylist(&to);
    // Stops at the first failing seed, after both playlists are cleared, so that one fault is not
    // reported many times.
    if (HasFailure()) break;
  }
}

}  // namespace

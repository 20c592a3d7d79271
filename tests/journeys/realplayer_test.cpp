// A RealPlayer library of 2,000 tracks in 40 playlists (tables written by
// python3-dbf, some rows deleted, rows in no key order) is browsed through
// kvmedia and one of its playlists, nested two groups deep, imported into
// the sample project; the project is saved, reopened and saved again. The
// expected rows come from the tables as python3-dbfread reads them, put in
// the playlist's order here.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "scopedenv.h"
#include "toolrun.h"

namespace {

std::vector<std::vector<std::string>> Tsv(const std::string& path) {
  std::vector<std::vector<std::string>> rows;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> cells;
    std::istringstream s(line);
    for (std::string cell; std::getline(s, cell, '\t');) cells.push_back(cell);
    rows.push_back(cells);
  }
  return rows;
}

class RealPlayerJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/realjXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    // A home of its own: the media applications found are the one made
    // here, whatever libraries an earlier test or the machine's own home
    // holds.
    env_.Set("HOME", dir_);
    env_.Set("XDG_CONFIG_HOME", dir_ + "/config");
    env_.Set("XDG_DATA_HOME", dir_ + "/data");
    ASSERT_EQ(RunTool("kvproject", "make '" + dir_ + "/summer.kvd'").status, 0);
  }
  void TearDown() override {
    ASSERT_EQ(std::system(("rm -rf '" + dir_ + "'").c_str()), 0);
  }
  static std::vector<std::string> Rows(const ToolRun& run) {
    std::vector<std::string> out;
    for (const std::string& l : run.lines)
      if (l.rfind("playlist 0:", 0) == 0 || (l.rfind("  row ", 0) == 0 && !out.empty())) out.push_back(l);
    return out;
  }
  std::string dir_;
  kvtest::ScopedEnv env_;
};

TEST_F(RealPlayerJourney, TwoThousandTracksInFortyPlaylistsIntoTheSample) {
  const std::string db = dir_ + "/data/Real/RealPlayer/db";
  std::ofstream(dir_ + "/make.py") << "import random, sys\n"
                                      "sys.path.insert(0, '" KV_SOURCE_DIR "/importers/tests')\n"
                                      "from rplibrary import *\n"
                                      "F, OUT = sys.argv[1], sys.argv[2]\n"
                                      R"(random.seed(68)
tracks = []
for i in range(1, 2001):
    tracks.append(('T%05d' % i, 'Artist %02d' % (i % 25), 'Album %03d' % (i % 120), 'Song %04d' % i,
                   ['Rock', 'Jazz', 'Folk', 'Pop'][i % 4], 90000 + (i * 7919) % 240000, '/music/%04d.mp3' % i))
# Twenty tracks also stand as deleted rows of the same key ahead of them.
ghosts = [(t[0], 'Ghost', 'Gone', 'Deleted', 'None', 1000, '/gone.mp3') for t in tracks[::100]]
random.shuffle(tracks)
make(F, 'tracks.dbf', TRACKS, ghosts + tracks, deleted=range(len(ghosts)))
make(F, 'playgrps.dbf', PLAYGRPS, [('Group A', 'G00001', ''), ('Group B', 'G00002', ''),
                                   ('Group C', 'G00003', 'G00002')])
groups = ['', 'G00001', 'G00002', 'G00003']
make(F, 'playlist.dbf', PLAYLIST, [('List %02d' % p, 'P%05d' % p, groups[p // 10]) for p in range(40)])
entries = []
for p in range(40):
    for t in random.sample(range(1, 2001), 50):
        # Orders repeat: rows of one order keep the order the index gives.
        entries.append(('P%05d' % p, 'T%05d' % t, random.randint(1, 40)))
random.shuffle(entries)
make(F, 'playtrax.dbf', PLAYTRAX, entries)
# What python3-dbfread reads of them.
with open(OUT + '/tracks.tsv', 'w') as f:
    for r in rows(F + '/tracks.dbf'):
        f.write('\t'.join(str(r[k]) for k in ('ID', 'ARTIST', 'ALBUMTITLE', 'TITLE', 'GENRE', 'LENGTH', 'FILENAME')) + '\n')
with open(OUT + '/playtrax.tsv', 'w') as f:
    for r in rows(F + '/playtrax.dbf'):
        f.write('\t'.join(str(r[k]) for k in ('PLAYID', 'TRACKID', 'ORDER')) + '\n')
)";
  ASSERT_EQ(std::system(("/usr/bin/python3 '" + dir_ + "/make.py' '" + db + "' '" + dir_ + "'").c_str()), 0);

  // The playlist's rows: its entries in record order, put in ORDER (rows
  // of one order as they stand), each the row of its track.
  std::map<std::string, std::vector<std::string>> track;
  for (const auto& r : Tsv(dir_ + "/tracks.tsv")) {
    ASSERT_EQ(r.size(), 7u);
    track[r[0]] = r;
  }
  ASSERT_EQ(track.size(), 2000u);
  auto expected = [&](const std::string& key, const std::string& title) {
    std::vector<std::pair<int, std::string>> entries;
    for (const auto& r : Tsv(dir_ + "/playtrax.tsv"))
      if (r[0] == key) entries.push_back({std::stoi(r[2]), r[1]});
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> out = {"playlist 0: kind 2, title \"" + title + "\", 8 sections, " +
                                    std::to_string(entries.size()) + " rows"};
    for (size_t i = 0; i < entries.size(); ++i) {
      const std::vector<std::string>& t = track.at(entries[i].second);
      const int ms = std::stoi(t[5]);
      char time[16];
      std::snprintf(time, sizeof time, "%d:%02d", ms / 60000, ms / 1000 % 60);
      out.push_back("  row " + std::to_string(i) + ": \"" + t[4] + "\" \"" + t[1] + "\" \"" + t[3] + "\" \"" + time +
                    "\" \"" + t[2] + "\" \"" + t[6] + "\"");
    }
    return out;
  };

  const ToolRun list = RunTool("kvmedia", "list");
  ASSERT_EQ(list.status, 0);
  EXPECT_NE(std::find(list.lines.begin(), list.lines.end(), "  application \"RealPlayer\""), list.lines.end());
  EXPECT_NE(std::find(list.lines.begin(), list.lines.end(), "  disc source \"RealPlayer\""), list.lines.end());
  // The application is named as the list names it; a name that no
  // application bears is refused, not taken for the first.
  const ToolRun tree = RunTool("kvmedia", "tree RealPlayer");
  ASSERT_EQ(tree.status, 0);
  for (const char* unknown : {"'Real Player'", "realplayer", "7"}) {
    const ToolRun refused = RunTool("kvmedia", std::string("tree ") + unknown);
    EXPECT_NE(refused.status, 0) << unknown;
    EXPECT_TRUE(refused.lines.empty()) << unknown;
  }
  ASSERT_GE(tree.lines.size(), 7u);
  std::vector<std::string> top;
  for (size_t i = 0; i < 7; ++i) top.push_back(tree.lines[i].substr(0, tree.lines[i].find(" [")));
  EXPECT_EQ(top, (std::vector<std::string>{"My Library", "  All Music", "  Artists", "  Albums", "  Artist/Albums",
                                           "  Auto Playlists", "  My Playlists"}));

  // A playlist at the top and one in a group read whole.
  for (const auto& [path, key, title] :
       {std::tuple<std::string, std::string, std::string>{"My Library\\My Playlists\\List 04", "P00004", "List 04"},
        {"My Library\\My Playlists\\Group A\\List 17", "P00017", "List 17"}}) {
    const ToolRun open = RunTool("kvmedia", "open 0 '" + path + "'");
    ASSERT_EQ(open.status, 0) << path;
    const std::vector<std::string> want = expected(key, title);
    ASSERT_EQ(open.lines.size(), want.size()) << path;
    EXPECT_NE(open.lines[0].find("Title \"" + title + "\""), std::string::npos) << open.lines[0];
  }

  // Imported from two groups deep, saved, reopened and saved again.
  const ToolRun imported = RunTool("kvmedia", "import-app '" + dir_ + "/summer.kvd' 0 'My Library\\My Playlists\\Group "
                                              "B\\Group C\\List 33' '" + dir_ + "/a.kvd'");
  ASSERT_EQ(imported.status, 0);
  const std::vector<std::string> want = expected("P00033", "List 33");
  ASSERT_EQ(want.size(), 51u);
  const ToolRun reopened = RunTool("kvproject", "'" + dir_ + "/a.kvd' '" + dir_ + "/b.kvd'");
  ASSERT_EQ(reopened.status, 0);
  EXPECT_EQ(Rows(reopened), want);
  EXPECT_EQ(Rows(RunTool("kvproject", "'" + dir_ + "/b.kvd'")), want);

  // The project is not written over, and a missing playlist says so.
  EXPECT_NE(RunTool("kvmedia", "import-app '" + dir_ + "/summer.kvd' 0 'My Library\\My Playlists\\List 33' '" + dir_ +
                                   "/summer.kvd'")
                .status,
            0);
  const ToolRun missing = RunTool("kvmedia", "import-app '" + dir_ + "/summer.kvd' 0 'My Library\\My Playlists\\"
                                             "Nothing' '" + dir_ + "/c.kvd'");
  EXPECT_NE(missing.status, 0);
}

}  // namespace

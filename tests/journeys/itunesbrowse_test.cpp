// An iTunes library of 1,000 tracks (written by python3's plistlib) is
// browsed through kvmedia: the importers list names the application, its
// tree shows the albums, artists, genres and playlists, and a playlist of
// the library opens with every track.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "kvtest.h"
#include "scopedenv.h"
#include "toolrun.h"

namespace {

TEST(ItunesBrowseJourney, ThousandTrackLibraryTreeAndPlaylist) {
  char dir[] = "/tmp/itunesjXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string home = dir;
  // The library lives under a home of the test's own, given back after it.
  kvtest::ScopedEnv env;
  env.Set("HOME", home);
  env.Set("XDG_CONFIG_HOME", home + "/config");
  ASSERT_EQ(std::system(("mkdir -p '" + home + "/Music/iTunes'").c_str()), 0);
  std::ofstream(home + "/make.py") << R"(import plistlib, sys
tracks = {}
for i in range(1, 1001):
    tracks[str(i)] = {"Track ID": i, "Name": "Song %04d" % i, "Artist": "Artist %02d" % (i % 20),
                      "Album": "Album %03d" % (i % 100), "Genre": ["Rock", "Jazz", "Folk"][i % 3],
                      "Total Time": 60000 + i * 1000, "Location": "file://localhost/music/%d.m4a" % i}
lists = [{"Name": "Everything", "Playlist Items": [{"Track ID": i} for i in range(1, 1001)]},
         {"Name": "Short", "Playlist Items": [{"Track ID": 7}, {"Track ID": 8}]}]
with open(sys.argv[1], "wb") as f:
    plistlib.dump({"Tracks": tracks, "Playlists": lists}, f, sort_keys=False)
)";
  ASSERT_EQ(std::system(("python3 '" + home + "/make.py' '" + home + "/Music/iTunes/iTunes Music Library.xml'").c_str()),
            0);
  const ToolRun list = RunTool("kvmedia", "list");
  ASSERT_EQ(list.status, 0);
  EXPECT_NE(std::find(list.lines.begin(), list.lines.end(), "  application \"iTunes\""), list.lines.end());
  const ToolRun tree = RunTool("kvmedia", "tree 0");
  ASSERT_EQ(tree.status, 0);
  auto count = [&](const std::string& prefix) {
    return std::count_if(tree.lines.begin(), tree.lines.end(),
                         [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
  };
  EXPECT_EQ(count("    Album "), 100);   // under "- Albums"
  EXPECT_EQ(count("    Artist "), 20);   // under "- Artists"
  EXPECT_EQ(count("    Rock ["), 1);     // a genre
  EXPECT_NE(std::find(tree.lines.begin(), tree.lines.end(), "iTunes Playlists [-1]"), tree.lines.end());
  const ToolRun open = RunTool("kvmedia", "open 0 'iTunes Playlists\\Everything'");
  ASSERT_EQ(open.status, 0);
  ASSERT_EQ(open.lines.size(), 1001u);
  EXPECT_EQ(open.lines[0],
            "playlist: Title \"Everything\", Artist \"Various Artists\", Type \"\", Playtime \"9341:40\", "
            "Filename \"\", 1000 items");
  EXPECT_EQ(open.lines[7], "  Title \"Song 0007\", Artist \"Artist 07\", Album \"Album 007\", Type \"Jazz\", "
                           "Playtime \"1:07\", Filename \"/music/7.m4a\"");
  ASSERT_EQ(std::system(("rm -rf '" + home + "'").c_str()), 0);
}

}  // namespace

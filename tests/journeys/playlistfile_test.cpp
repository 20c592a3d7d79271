// A playlist file written by hand is read into the sample project through
// kvproject, the project saved, reopened and saved again, and rendered;
// files that are no playlist file are refused with the reason.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "kvtest.h"
#include "toolrun.h"

namespace {

// UTF-16LE bytes of an ASCII text.
std::string Le(const std::string& text) {
  // Each character becomes its byte followed by a zero byte, so "[3]" gives six bytes. This holds
  // only for ASCII input, and no byte order mark is put in front.
  std::string b;
  for (char c : text) {
    b += c;
    b += '\0';
  }
  return b;
}

// Each test gets a temporary directory of its own with a freshly made summer.kvd, so no test
// depends on files another one left.
class PlaylistFileJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = kvtest::NewTempDir("plfile");
    ASSERT_EQ(RunTool("kvproject", "make '" + dir_ + "/summer.kvd'").status, 0);
  }
  void TearDown() override { ASSERT_EQ(std::system(("rm -rf '" + dir_ + "'").c_str()), 0); }
  std::string Write(const std::string& name, const std::string& bytes) {
    // The unnamed stream is closed at the end of this statement, so the bytes are in the file
    // before a tool is started on it.
    std::ofstream(dir_ + "/" + name, std::ios::binary) << bytes;
    return dir_ + "/" + name;
  }
  // The playlist lines of a listing.
  static std::vector<std::string> Playlist(const ToolRun& run) {
    std::vector<std::string> out;
    // rfind with position 0 matches only at the start of a line. The listing's order is kept, so
    // comparing the result also checks the order of the rows.
    for (const std::string& l : run.lines)
      if (l.rfind("playlist ", 0) == 0 || l.rfind("  row ", 0) == 0) out.push_back(l);
    return out;
  }
  std::string dir_;
};

TEST_F(PlaylistFileJourney, ImportedSavedReopenedSavedAgainAndRendered) {
  // An audio playlist of three tracks with a quoted comma, a doubled quote
  // and an empty album, in CR LF lines.
  const std::string list = Write("mix.plv", Le("[PlayListV2]\r\n\r\n"
                                               "[3]\r\nNight Drive\r\n\r\n"
                                               "[4]\r\nVarious\r\n\r\n"
                                               "[8]\r\n3\r\n\r\n"
                                               "[1]\r\n2\r\n\r\n"
                                               "[256:15,11,12,9,13,14]\r\n"
                                               "\"Pop\",\"Ann\",\"Coast, Road\",\"3:05\",\"Maps\",\"/m/1.mp3\"\r\n"
                                               "\"Rock\",\"Bob\",\"Say \"\"Go\"\"\",\"4:26\",\"\",\"/m/2.mp3\"\r\n"
                                               "Jazz,Cy,Late,5:00,Blue,/m/3.mp3\r\n"));
  // The five sections are 3, 4, 8, 1 and 256. The listing puts quotes around each value without
  // escaping: the field "Say ""Go""" is read as Say "Go" and printed as "Say "Go"". The unquoted
  // Jazz row must list just like the quoted ones.
  const std::vector<std::string> expected = {
      "playlist 0: kind 2, title \"Night Drive\", 5 sections, 3 rows",
      "  row 0: \"Pop\" \"Ann\" \"Coast, Road\" \"3:05\" \"Maps\" \"/m/1.mp3\"",
      "  row 1: \"Rock\" \"Bob\" \"Say \"Go\"\" \"4:26\" \"\" \"/m/2.mp3\"",
      "  row 2: \"Jazz\" \"Cy\" \"Late\" \"5:00\" \"Blue\" \"/m/3.mp3\"",
  };
  const ToolRun imported = RunTool("kvproject", "playlist '" + dir_ + "/summer.kvd' '" + list + "' '" + dir_ + "/a.kvd'");
  ASSERT_EQ(imported.status, 0);
  EXPECT_EQ(Playlist(imported), expected);
  // Reopened from the saved file, saved again, reopened again.
  const ToolRun reopened = RunTool("kvproject", "'" + dir_ + "/a.kvd' '" + dir_ + "/b.kvd'");
  ASSERT_EQ(reopened.status, 0);
  EXPECT_EQ(Playlist(reopened), expected);
  // a.kvd was written from the import and b.kvd from a reopened project, so a loss that shows only
  // on the second save is caught here.
  const ToolRun again = RunTool("kvproject", "'" + dir_ + "/b.kvd'");
  ASSERT_EQ(again.status, 0);
  EXPECT_EQ(Playlist(again), expected);
  // The playlist file is an input: it stays.
  EXPECT_EQ(access(list.c_str(), F_OK), 0);
  ASSERT_EQ(std::system((std::string(KV_BIN_DIR) + "/kvrender --all '" + dir_ + "/b.kvd' '" + dir_ +
                         "/b.pdf' 2>/dev/null")
                            .c_str()),
            0);
  struct stat st;
  ASSERT_EQ(stat((dir_ + "/b.pdf").c_str(), &st), 0);
  // The size only rules out an empty or stub PDF; what is drawn is not compared.
  EXPECT_GT(st.st_size, 1000);
}

TEST_F(PlaylistFileJourney, TemporaryPlaylistFileIsDeletedAfterReading) {
  // The [~TempFile] line is what sets this list apart from the one that must stay. It is not
  // counted as a section: the listing expects one, the title. The lines end in LF alone here.
  const std::string list = Write("tmp.plv", Le("[PlayListV2]\n[~TempFile]\n[3]\nOnce\n"));
  const ToolRun run = RunTool("kvproject", "playlist '" + dir_ + "/summer.kvd' '" + list + "' '" + dir_ + "/t.kvd'");
  ASSERT_EQ(run.status, 0);
  EXPECT_NE(std::find(run.lines.begin(), run.lines.end(), "playlist 0: kind 0, title \"Once\", 1 sections, 0 rows"),
            run.lines.end());
  EXPECT_NE(access(list.c_str(), F_OK), 0);
}

TEST_F(PlaylistFileJourney, WhatIsNoPlaylistFileIsRefusedWithTheReason) {
  // Nothing ever writes to this pipe, so a plain blocking open for reading would hang the test
  // instead of failing it.
  ASSERT_EQ(mkfifo((dir_ + "/pipe.plv").c_str(), 0600), 0);
  Write("bom8.plv", "\xEF\xBB\xBF[PlayListV2]\n");
  struct Case {
    std::string list, saved, message;
  };
  // The last case pairs a bad list with an output that is also the input, and expects the
  // complaint about the name, not the encoding.
  const std::vector<Case> cases = {
      {"missing.plv", "x.kvd", "missing.plv: the playlist cannot be read: the file cannot be opened"},
      {"pipe.plv", "x.kvd", "pipe.plv: the playlist cannot be read: it is not a regular file"},
      {"bom8.plv", "x.kvd", "bom8.plv: the playlist cannot be read: the file is in an encoding playlists do not use"},
      {"bom8.plv", "summer.kvd", "summer.kvd is an input: the project needs a name of its own"},
  };
  for (const Case& c : cases) {
    // The order of the redirections matters: standard error goes to the pipe first, then standard
    // output is dropped. Swapped, both would be lost.
    const std::string command = std::string(KV_BIN_DIR) + "/kvproject playlist '" + dir_ + "/summer.kvd' '" + dir_ +
                                "/" + c.list + "' '" + dir_ + "/" + c.saved + "' 2>&1 >/dev/null";
    FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string err;
    char buf[512];
    // Reads to the end of the output before pclose, so the tool cannot block on a full pipe.
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) err.append(buf, n);
    EXPECT_NE(pclose(p), 0) << c.list;
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    // Checked after every case, so a refused import that still left a project is caught at the
    // case that wrote it.
    EXPECT_NE(access((dir_ + "/x.kvd").c_str(), F_OK), 0);
  }
}

}  // namespace

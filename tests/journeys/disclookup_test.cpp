// A disc looked up in freedb fills a playlist: a disc image of three audio
// tracks is looked up through kvmedia against a CDDB server the test starts
// on localhost; the entry's titles land in the sample project's playlist,
// saved and reopened. The disc id the server expects is worked out here
// from the protocol's rule; the CD-Text of a second image fills a playlist
// through the "CD Text" source (the disc's performer stays the disc's: a
// track without its own has none).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "toolrun.h"

namespace {

// An image of audio tracks of the given seconds (CUE sheet and raw data).
void WriteImage(const std::string& dir, const std::string& name, const std::vector<int>& seconds,
                const std::string& cdtext) {
  std::ofstream bin(dir + "/" + name + ".bin", std::ios::binary);
  const std::string sector(2352, '\0');
  std::string cue = cdtext + "FILE \"" + name + ".bin\" BINARY\n";
  int at = 0;
  for (size_t t = 0; t < seconds.size(); ++t) {
    char line[128];
    std::snprintf(line, sizeof line, "  TRACK %02zu AUDIO\n    INDEX 01 %02d:%02d:00\n", t + 1, at / 60, at % 60);
    cue += line;
    for (int i = 0; i < seconds[t] * 75; ++i) bin.write(sector.data(), sector.size());
    at += seconds[t];
  }
  std::ofstream(dir + "/" + name + ".cue") << cue;
}

// The disc id by the protocol's rule: digit sums of the track starts in
// seconds (the first at two seconds), the length, the count.
std::string DiscId(const std::vector<int>& seconds) {
  unsigned sum = 0, at = 2;
  for (int s : seconds) {
    for (unsigned v = at; v > 0; v /= 10) sum += v % 10;
    at += s;
  }
  char id[16];
  std::snprintf(id, sizeof id, "%08x", ((sum % 255) << 24) | ((at - 2) << 8) | unsigned(seconds.size()));
  return id;
}

class DiscLookupJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/discjXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    // The tools keep their settings under this home.
    setenv("HOME", dir_.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir_ + "/config").c_str(), 1);
    ASSERT_EQ(RunTool("kvproject", "make '" + dir_ + "/summer.kvd'").status, 0);
  }
  void TearDown() override {
    if (server_ > 0) {
      kill(server_, SIGTERM);
      waitpid(server_, nullptr, 0);
    }
    ASSERT_EQ(std::system(("rm -rf '" + dir_ + "'").c_str()), 0);
  }
  static std::vector<std::string> Rows(const ToolRun& run) {
    std::vector<std::string> out;
    for (const std::string& l : run.lines)
      if (l.rfind("playlist 0:", 0) == 0 || (l.rfind("  row ", 0) == 0 && !out.empty())) out.push_back(l);
    return out;
  }
  std::string dir_;
  pid_t server_ = -1;
};

TEST_F(DiscLookupJourney, FreedbEntryFillsThePlaylist) {
  const std::vector<int> seconds = {2, 3, 4};
  WriteImage(dir_, "disc", seconds, "");
  const std::string id = DiscId(seconds);
  std::ofstream(dir_ + "/entry.txt") << "210 rock " + id + " CD database entry follows\r\n"
                                        "# xmcd\r\nDISCID=" + id + "\r\nDTITLE=Journey Band / Sea Songs\r\n"
                                        "TTITLE0=Harbour\r\nTTITLE1=Open Water Pa\r\nTTITLE1= rt One\r\n"
                                        "TTITLE2=Landfall\r\nEXTD=\r\n.\r\n";
  server_ = fork();
  ASSERT_GE(server_, 0);
  if (server_ == 0) {
    execlp("python3", "python3", KV_SOURCE_DIR "/tests/journeys/cddbserver.py", (dir_ + "/port").c_str(), id.c_str(),
           (dir_ + "/entry.txt").c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string port;
  for (int i = 0; i < 200 && port.empty(); ++i) {
    std::ifstream(dir_ + "/port") >> port;
    if (port.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_FALSE(port.empty()) << "the CDDB server did not start";
  ASSERT_EQ(RunTool("kvmedia", "setting 'FreeDB Importer' UseDefaultServer 0").status, 0);
  ASSERT_EQ(RunTool("kvmedia", "setting 'FreeDB Importer' ServerName http://127.0.0.1:" + port + "/cddb").status, 0);
  const ToolRun imported =
      RunTool("kvmedia", "import-disc '" + dir_ + "/summer.kvd' FreeDB '" + dir_ + "/disc.cue' '" + dir_ + "/a.kvd'");
  ASSERT_EQ(imported.status, 0);
  const std::vector<std::string> expected = {
      "playlist 0: kind 2, title \"Sea Songs\", 8 sections, 3 rows",
      "  row 0: \"\" \"Journey Band\" \"Harbour\" \"0:02\" \"\" \"\"",
      "  row 1: \"\" \"Journey Band\" \"Open Water Part One\" \"0:03\" \"\" \"\"",
      "  row 2: \"\" \"Journey Band\" \"Landfall\" \"0:04\" \"\" \"\"",
  };
  const ToolRun reopened = RunTool("kvproject", "'" + dir_ + "/a.kvd' '" + dir_ + "/b.kvd'");
  ASSERT_EQ(reopened.status, 0);
  EXPECT_EQ(Rows(reopened), expected);
  EXPECT_EQ(Rows(RunTool("kvproject", "'" + dir_ + "/b.kvd'")), expected);
  // The server that answered is kept for the next lookup.
  const ToolRun kept = RunTool("kvmedia", "setting 'FreeDB Importer' ServerName");
  ASSERT_EQ(kept.lines.size(), 1u);
  EXPECT_EQ(kept.lines[0], "http://127.0.0.1:" + port + "/cddb");
}

TEST_F(DiscLookupJourney, CdTextOfADiscImageFillsThePlaylist) {
  WriteImage(dir_, "text", {3, 2}, "PERFORMER \"Quartet\"\nTITLE \"Night Set\"\n");
  // Titles per track go after each TRACK line.
  std::ifstream in(dir_ + "/text.cue");
  std::string cue((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  cue.replace(cue.find("  TRACK 01 AUDIO\n") + 17, 0, "    TITLE \"Opening\"\n");
  cue.replace(cue.find("  TRACK 02 AUDIO\n") + 17, 0, "    TITLE \"Closing\"\n    PERFORMER \"Guest\"\n");
  std::ofstream(dir_ + "/text.cue") << cue;
  const ToolRun imported =
      RunTool("kvmedia", "import-disc '" + dir_ + "/summer.kvd' 'CD Text' '" + dir_ + "/text.cue' '" + dir_ + "/t.kvd'");
  ASSERT_EQ(imported.status, 0);
  EXPECT_EQ(Rows(RunTool("kvproject", "'" + dir_ + "/t.kvd'")),
            (std::vector<std::string>{"playlist 0: kind 2, title \"Night Set\", 8 sections, 2 rows",
                                      "  row 0: \"\" \"\" \"Opening\" \"0:03\" \"\" \"\"",
                                      "  row 1: \"\" \"Guest\" \"Closing\" \"0:02\" \"\" \"\""}));
}

}  // namespace

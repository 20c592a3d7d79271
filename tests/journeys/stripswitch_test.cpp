// Journey: the user switches the frame's strips off and on from the View
// menu (Show Control Strip, Show Status Strip) on the sample project
// (kvedit opens it as kvl does, under the frame). The menu item is ticked
// while its strips show; switched off, the strips go and the documents'
// area takes their room; switched on, they come back where they were, the
// status strip with the page and typing mode it showed from the start.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "kvtest.h"

namespace {

std::string Bin(const std::string& name) { return std::string(KV_BIN_DIR) + "/" + name; }

struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const Rect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
};

// What one "-state" line of the script printed.
struct Snapshot {
  std::string kind;  // "status", "strips" or "menu"
  // status: shown, the strip's place, its parts' texts by id.
  bool statusShown = false;
  Rect status;
  int clientHeight = 0;
  std::map<int, std::string> texts;
  // strips: each strip's place (absent while hidden) and the MDI area.
  std::map<int, Rect> shownStrips;
  std::vector<int> hiddenStrips;
  Rect mdi;
  // menu: the open menu's items by command: whether ticked.
  std::map<int, bool> ticked;
};

std::vector<Snapshot> Snapshots(const std::string& out) {
  std::vector<Snapshot> shots;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string first, second;
    words >> first >> second;
    if (first == "status" && second == "none") {
      shots.emplace_back();
      shots.back().kind = "status";
    } else if (first == "status" && second == "strip") {
      shots.emplace_back();
      Snapshot& s = shots.back();
      s.kind = "status";
      s.statusShown = true;
      std::string in;
      int width = 0;
      words >> s.status.left >> s.status.top >> s.status.right >> s.status.bottom >> in >> width >> s.clientHeight;
    } else if (first == "status" && second == "part" && !shots.empty()) {
      int id = 0;
      Rect r;
      words >> id >> r.left >> r.top >> r.right >> r.bottom;
      std::string text;
      std::getline(words, text);
      if (!text.empty() && text[0] == ' ') text.erase(0, 1);
      shots.back().texts[id] = text;
    } else if (first == "strip") {
      if (shots.empty() || shots.back().kind != "strips" || shots.back().mdi.right != 0) {
        shots.emplace_back();
        shots.back().kind = "strips";
      }
      std::string how;
      words >> how;
      const int id = std::atoi(second.c_str());
      if (how == "shown") {
        Rect r;
        words >> r.left >> r.top >> r.right >> r.bottom;
        shots.back().shownStrips[id] = r;
      } else {
        shots.back().hiddenStrips.push_back(id);
      }
    } else if (first == "strips" && second == "mdi" && !shots.empty()) {
      Rect& r = shots.back().mdi;
      words >> r.left >> r.top >> r.right >> r.bottom;
    } else if (first == "menu" && second == "hot") {
      shots.emplace_back();
      shots.back().kind = "menu";
    } else if (first == "menu" && second == "item" && !shots.empty()) {
      int index = 0, command = 0;
      words >> index >> command;
      shots.back().ticked[command] = line.find(" checked") != std::string::npos;
    }
  }
  return shots;
}

struct Outcome {
  int status = -1;
  std::string out, err;
};

Outcome RunScript(const std::string& name, const std::string& script) {
  const std::string dir = kvtest::NewTempDir(name);
  kvtest::WriteFile(dir + "/summer.kvd", kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/samples/summer.kvd"));
  kvtest::WriteFile(dir + "/script.txt", script);
  const std::string command =
      "cd '" + dir + "' && timeout 300 " + Bin("kvedit") + " summer.kvd script.txt >script.out 2>script.err";
  Outcome run;
  run.status = std::system(command.c_str());
  run.out = kvtest::ReadFile(dir + "/script.out");
  run.err = kvtest::ReadFile(dir + "/script.err");
  return run;
}

// The View menu opened by Alt+V, printed and closed again.
const char* const kViewMenu =
    "menu-key V alt\n"
    "menu-state\n"
    "menu-key 27\n"
    "menu-key 27\n";

}  // namespace

TEST(StripSwitchJourney, ShowStatusStripFromTheViewMenuTakesTheStripAwayAndBack) {
  const Outcome run = RunScript("statusswitch", std::string("status-state\n") + kViewMenu +
                                                "menu-key V alt\n"
                                                "menu-key U\n"  // Show Stat&us Strip: off
                                                "status-state\n"
                                                "strips-state\n" +
                                                kViewMenu +
                                                "menu-key V alt\n"
                                                "menu-key U\n"  // on again
                                                "status-state\n"
                                                "strips-state\n");
  ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.err;
  std::vector<Snapshot> s = Snapshots(run.out);
  ASSERT_EQ(s.size(), 7u) << run.out;
  // From the first paint the strip shows the page and the typing mode.
  ASSERT_EQ(s[0].kind, "status");
  ASSERT_TRUE(s[0].statusShown) << run.out;
  EXPECT_EQ(s[0].texts[21077].rfind("Pg 1 of ", 0), 0u) << s[0].texts[21077];
  EXPECT_EQ(s[0].texts[21078], "INS");
  ASSERT_EQ(s[1].kind, "menu");
  ASSERT_TRUE(s[1].ticked.count(350)) << run.out;
  EXPECT_TRUE(s[1].ticked.at(350));
  // Off: no strip, and the documents' area reaches the frame's bottom.
  ASSERT_EQ(s[2].kind, "status");
  EXPECT_FALSE(s[2].statusShown) << run.out;
  ASSERT_EQ(s[3].kind, "strips");
  EXPECT_EQ(s[3].mdi.bottom, s[0].clientHeight) << run.out;
  EXPECT_FALSE(s[4].ticked.at(350));
  // On again: along the bottom as before, with its texts, the area above.
  ASSERT_TRUE(s[5].statusShown) << run.out;
  EXPECT_EQ(s[5].status, s[0].status);
  EXPECT_EQ(s[5].texts[21077], s[0].texts[21077]);
  EXPECT_EQ(s[5].texts[21078], "INS");
  EXPECT_EQ(s[6].mdi.bottom, s[0].status.top);
  // The control strips stayed shown; the notification strip keeps to the
  // bottom of the documents' area, moving with it, the others stay put.
  ASSERT_EQ(s[3].shownStrips.size(), 7u) << run.out;
  ASSERT_EQ(s[6].shownStrips.size(), 7u) << run.out;
  EXPECT_EQ(s[3].shownStrips.at(1004).bottom, s[3].mdi.bottom);
  EXPECT_EQ(s[6].shownStrips.at(1004).bottom, s[6].mdi.bottom);
  for (int id : {1000, 1001, 1002, 1003, 1005, 1006}) EXPECT_EQ(s[3].shownStrips.at(id), s[6].shownStrips.at(id)) << id;
}

TEST(StripSwitchJourney, ShowControlStripFromTheViewMenuTakesTheSevenStripsAwayAndBack) {
  const Outcome run = RunScript("stripswitch", std::string("strips-state\n") + kViewMenu +
                                               "menu-key V alt\n"
                                               "menu-key S\n"  // Show Control &Strip: off
                                               "strips-state\n"
                                               "status-state\n" +
                                               kViewMenu +
                                               "menu-key V alt\n"
                                               "menu-key S\n"  // on again
                                               "strips-state\n");
  ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.err;
  std::vector<Snapshot> s = Snapshots(run.out);
  ASSERT_EQ(s.size(), 6u) << run.out;
  ASSERT_EQ(s[0].kind, "strips");
  ASSERT_EQ(s[0].shownStrips.size(), 7u) << run.out;
  ASSERT_TRUE(s[1].ticked.count(349)) << run.out;
  EXPECT_TRUE(s[1].ticked.at(349));
  // Off: all seven hidden; the documents' area takes the top row and the
  // right column, the status strip stays along the bottom.
  ASSERT_EQ(s[2].kind, "strips");
  EXPECT_TRUE(s[2].shownStrips.empty()) << run.out;
  EXPECT_EQ(s[2].hiddenStrips.size(), 7u);
  EXPECT_LT(s[2].mdi.top, s[0].mdi.top);
  EXPECT_GT(s[2].mdi.right, s[0].mdi.right);
  ASSERT_EQ(s[3].kind, "status");
  EXPECT_TRUE(s[3].statusShown) << run.out;
  EXPECT_EQ(s[2].mdi.bottom, s[3].status.top);
  EXPECT_FALSE(s[4].ticked.at(349));
  // On again: every strip where it was, the area as at the start.
  ASSERT_EQ(s[5].kind, "strips");
  EXPECT_EQ(s[5].shownStrips, s[0].shownStrips);
  EXPECT_EQ(s[5].mdi, s[0].mdi);
}

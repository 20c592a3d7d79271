// Journey: the designer's status strip on the sample project (kvedit opens
// it as kvl does, under the frame). With the document active the strip
// runs along the bottom of the frame, the whole width, and the MDI area
// ends above it; its help part takes the width the page field and the
// typing mode leave. Walking File with the keys shows each item's help in
// the strip, closing the menu (Escape, then Escape again off the bar)
// clears it, and Insert on the text switches the typing mode the strip
// shows to OVR and back to INS.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "kvtest.h"

namespace {

std::string Bin(const std::string& name) { return std::string(KV_BIN_DIR) + "/" + name; }

// One "status-state" block: the strip's place, the MDI area's and the
// parts (id, rectangle, text).
struct Part {
  int id = 0, left = 0, top = 0, right = 0, bottom = 0;
  std::string text;
};
struct State {
  bool shown = false;
  int left = 0, top = 0, right = 0, bottom = 0, width = 0, height = 0;
  int mdiBottom = 0, mdiRight = 0;
  std::vector<Part> parts;
  const Part* Find(int id) const {
    for (const Part& p : parts)
      if (p.id == id) return &p;
    return nullptr;
  }
  std::string Text(int id) const {
    const Part* p = Find(id);
    return p ? p->text : "(no part)";
  }
};

std::vector<State> States(const std::string& out) {
  std::vector<State> states;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string first, second;
    words >> first >> second;
    if (first != "status") continue;
    if (second == "none") {
      states.emplace_back();
    } else if (second == "strip") {
      State s;
      std::string in;
      s.shown = true;
      words >> s.left >> s.top >> s.right >> s.bottom >> in >> s.width >> s.height;
      states.push_back(s);
    } else if (second == "mdi" && !states.empty()) {
      int l = 0, t = 0;
      words >> l >> t >> states.back().mdiRight >> states.back().mdiBottom;
    } else if (second == "part" && !states.empty()) {
      Part p;
      words >> p.id >> p.left >> p.top >> p.right >> p.bottom;
      std::getline(words, p.text);
      if (!p.text.empty() && p.text[0] == ' ') p.text.erase(0, 1);
      states.back().parts.push_back(p);
    }
  }
  return states;
}

}  // namespace

TEST(StatusStripJourney, HelpPageAndTypingModeShowAlongTheFramesBottom) {
  const std::string dir = kvtest::NewTempDir("statusstrip");
  kvtest::WriteFile(dir + "/summer.kvd", kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/samples/summer.kvd"));
  kvtest::WriteFile(dir + "/status.txt",
                    "status-state\n"
                    "menu-key F alt\n"  // File: New selected
                    "status-state\n"
                    "menu-key 40\n"  // Open
                    "status-state\n"
                    "menu-key 27\n"
                    "menu-key 27\n"  // closed
                    "status-state\n"
                    "key insert\n"
                    "status-state\n"
                    "key insert\n"
                    "status-state\n");
  const std::string command = "cd '" + dir + "' && timeout 300 " + Bin("kvedit") +
                              " summer.kvd status.txt >status.out 2>status.err";
  const int status = std::system(command.c_str());
  const std::string out = kvtest::ReadFile(dir + "/status.out");
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << kvtest::ReadFile(dir + "/status.err");
  const std::vector<State> states = States(out);
  ASSERT_EQ(states.size(), 6u) << out;
  for (size_t i = 0; i < states.size(); ++i) {
    SCOPED_TRACE("state " + std::to_string(i));
    const State& s = states[i];
    ASSERT_TRUE(s.shown) << out;
    // Along the bottom, the whole width; the documents' area above it.
    EXPECT_EQ(s.left, 0);
    EXPECT_EQ(s.right, s.width);
    EXPECT_EQ(s.bottom, s.height);
    EXPECT_GT(s.top, s.height / 2);
    EXPECT_EQ(s.mdiBottom, s.top);
    ASSERT_EQ(s.parts.size(), 3u) << out;
    const Part &help = s.parts[0], &page = s.parts[1], &mode = s.parts[2];
    EXPECT_EQ(help.id, 1);
    EXPECT_EQ(page.id, 21077);
    EXPECT_EQ(mode.id, 21078);
    // The help part takes what the fields leave, 2 pixels between parts.
    EXPECT_EQ(help.left, 0);
    EXPECT_EQ(page.left, help.right + 2);
    EXPECT_EQ(mode.left, page.right + 2);
    EXPECT_EQ(mode.right, s.width);
  }
  EXPECT_EQ(states[1].Text(1), "Creates a new project");
  EXPECT_EQ(states[2].Text(1), "Opens an existing project");
  EXPECT_EQ(states[3].Text(1), "");
  EXPECT_EQ(states[4].Text(21078), "OVR");
  EXPECT_EQ(states[5].Text(21078), "INS");
}

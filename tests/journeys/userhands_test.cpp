// Journey: the objects a user makes with the mouse, through kvedit on the
// sample project as the designer shows it: a tool picked with its command
// (as from the menu or the tool strip), then a drag over the design view;
// the circular text from its command; and the design view's pop-up menu,
// opened with the right button on an object and answered with one of its
// items. Each object appears on the page where it was dragged, of the kind
// the tool makes, and is still there when the saved project is opened
// again.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "kvtest.h"

namespace {

std::string Bin(const std::string& name) { return std::string(KV_BIN_DIR) + "/" + name; }
bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

struct Object {
  std::string type;
  long x = 0, y = 0, w = 0, h = 0;
  bool operator==(const Object& o) const { return type == o.type && x == o.x && y == o.y && w == o.w && h == o.h; }
};

struct Session {
  int status = -1;
  std::string out;
  std::vector<Object> objects;
  long zoom = 0;
};

// kvedit on a copy of the sample's "six songs" frame (its page is the one
// the mouse works on); saved as saved.kvd when `save`.
Session Edit(const std::string& dir, const std::string& script, const std::string& answers, bool save) {
  kvtest::WriteFile(dir + "/summer.kvd", kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/samples/summer.kvd"));
  kvtest::WriteFile(dir + "/edit.txt", "view-state\n" + script);
  kvtest::WriteFile(dir + "/answers.txt", answers);
  const std::string command = "cd '" + dir + "' && GX_TRACE=1 GX_SCRIPT=answers.txt timeout 300 " + Bin("kvedit") +
                              " summer.kvd edit.txt " + (save ? "saved.kvd " : "") +
                              "--frame 21 >out.txt 2>err.txt";
  Session s;
  const int status = std::system(command.c_str());
  s.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  s.out = kvtest::ReadFile(dir + "/out.txt") + kvtest::ReadFile(dir + "/err.txt");
  std::istringstream lines(kvtest::ReadFile(dir + "/out.txt"));
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("view tool ", 0) == 0 && Has(line, " zoom "))
      s.zoom = std::strtol(line.c_str() + line.find(" zoom ") + 6, nullptr, 10);
    if (line.rfind("object ", 0) != 0) continue;
    // "object I TYPE x y w h", the type possibly of two words.
    std::istringstream words(line.substr(7));
    std::vector<std::string> w;
    std::string word;
    while (words >> word) w.push_back(word);
    if (w.size() < 6) continue;
    Object o;
    for (size_t i = 1; i + 4 < w.size(); ++i) o.type += (o.type.empty() ? "" : " ") + w[i];
    o.x = std::stol(w[w.size() - 4]);
    o.y = std::stol(w[w.size() - 3]);
    o.w = std::stol(w[w.size() - 2]);
    o.h = std::stol(w[w.size() - 1]);
    s.objects.push_back(o);
  }
  return s;
}

// The objects of `after` that `before` does not have.
std::vector<Object> Added(const Session& before, const Session& after) {
  std::vector<Object> out;
  for (const Object& o : after.objects) {
    bool known = false;
    for (const Object& b : before.objects) known = known || b == o;
    if (!known) out.push_back(o);
  }
  return out;
}

// The rectangle dragged, on the label below the sample's texts.
constexpr long kX0 = 8400, kY0 = 11400, kX1 = 9600, kY1 = 12000;
const std::string kDrag = "view-drag 8400 11400 9600 12000\n";

TEST(UserHandsJourney, ToolsAndADragMakeTheirObjects) {
  const std::string base = kvtest::NewTempDir("userhands");
  const Session plain = Edit(base, "", "", false);
  ASSERT_EQ(plain.status, 0) << plain.out;
  ASSERT_GT(plain.zoom, 0) << plain.out;
  // Every point went to a whole device pixel and back: one pixel of the
  // view's zoom (design units per inch of screen, 96 pixels) each edge.
  const long pixel = plain.zoom / 96 + 1;
  struct Case {
    const char* what;
    std::string script, answers;
    const char* type;
    bool dragged;  // placed over the dragged rectangle
  } cases[] = {
      {"rectangle tool", "view-command 553\n" + kDrag, "", "rectangle", true},
      {"ellipse tool", "view-command 555\n" + kDrag, "", "ellipse", true},
      {"line tool", "view-command 552\n" + kDrag, "", "line", true},
      {"text frame tool", "view-command 545\n" + kDrag, "", "text frame", true},
      {"barcode tool", "view-command 568\n" + kDrag, "", "barcode", false},
      {"text effect tool", "view-command 557\n" + kDrag, "", "text effect", false},
      {"circular text command", "view-command 3747\n", "", "circular text", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = kvtest::NewTempDir("userhands");
    const Session made = Edit(dir, c.script, c.answers, true);
    ASSERT_EQ(made.status, 0) << made.out;
    const std::vector<Object> added = Added(plain, made);
    ASSERT_EQ(added.size(), 1u) << made.out;
    EXPECT_EQ(added[0].type, c.type) << made.out;
    if (c.dragged) {
      // The object's outer rectangle holds what was dragged (a shape's
      // and a frame's inner margins and a line's pen lie around it) and
      // keeps its centre.
      const Object& o = added[0];
      EXPECT_LE(o.x, kX0 + pixel) << made.out;
      EXPECT_LE(o.y, kY0 + pixel) << made.out;
      EXPECT_GE(o.x + o.w, kX1 - pixel) << made.out;
      EXPECT_GE(o.y + o.h, kY1 - pixel) << made.out;
      EXPECT_NEAR(2 * o.x + o.w, kX0 + kX1, 2 * pixel + 16) << made.out;
      EXPECT_NEAR(2 * o.y + o.h, kY0 + kY1, 2 * pixel + 16) << made.out;
    }
    // The saved project has it where it was made.
    kvtest::WriteFile(dir + "/look.txt", "view-state\n");
    const int status = std::system(("cd '" + dir + "' && timeout 300 " + Bin("kvedit") +
                                    " saved.kvd look.txt --frame 21 >again.txt 2>&1")
                                       .c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::string reopened = kvtest::ReadFile(dir + "/again.txt");
    char expected[160];
    std::snprintf(expected, sizeof expected, " %s %ld %ld %ld %ld\n", added[0].type.c_str(), added[0].x, added[0].y,
                  added[0].w, added[0].h);
    EXPECT_TRUE(Has(reopened, expected)) << expected << "\n" << reopened;
  }
}

TEST(UserHandsJourney, ThePopUpMenusItemActsOnTheObjectClicked) {
  // A rectangle made, the pointer picked, then the right button on the
  // rectangle and Cut chosen in the pop-up menu: the rectangle is gone; an
  // item the menu does not hold leaves it, and the script stops there.
  struct Case {
    int pick;
    bool gone;
  } cases[] = {{455, true}, {3747, false}};
  const std::string base = kvtest::NewTempDir("userhands-popup");
  const Session plain = Edit(base, "", "", false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pick);
    const std::string dir = kvtest::NewTempDir("userhands-popup");
    const Session s = Edit(dir,
                           "view-command 553\n" + kDrag + "view-command 497\npopup-pick " + std::to_string(c.pick) +
                               "\nview-right-click 9000 11700\n",
                           "", false);
    ASSERT_EQ(s.status, c.gone ? 0 : 2) << s.out;
    const std::vector<Object> added = Added(plain, s);
    EXPECT_EQ(added.empty(), c.gone) << s.out;
    EXPECT_EQ(s.objects.size(), plain.objects.size() + (c.gone ? 0 : 1)) << s.out;
  }
}

TEST(UserHandsJourney, AnOpenModelessDialogTakesTheUsersPress) {
  // Insert Symbol (207) opens beside the design and stays open; its Insert
  // button, pressed afterwards, puts its character (the copyright sign it
  // opens on) at the caret. A dialog that is not open takes nothing: the
  // line stops the script.
  const std::string dir = kvtest::NewTempDir("userhands-modeless");
  const Session s = Edit(dir, "view-command 207\ndump\nwindow 2132: press 1\ndump\n", "", false);
  ASSERT_EQ(s.status, 0) << s.out;
  EXPECT_TRUE(Has(s.out, "text: |{f}six songs for the night drive||")) << s.out;
  EXPECT_TRUE(Has(s.out, "text: |{f}\\u00A9six songs for the night drive||")) << s.out;
  const std::string closed = kvtest::NewTempDir("userhands-modeless");
  const Session none = Edit(closed, "window 2133: press 1\n", "", false);
  EXPECT_EQ(none.status, 2) << none.out;
  EXPECT_TRUE(Has(none.out, "no open dialog takes")) << none.out;
}

}  // namespace

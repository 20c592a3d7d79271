// Journey: keys given to kvedit reach the designer as the keyboard gives
// them, through the design view: Ctrl with minus types the optional
// hyphen while a text frame has the caret, and is the Zoom Out key
// ("Ctrl -" in the View menu) once the pointer tool is chosen, by Escape
// or by its command, where no text has the caret. The zoom steps down the
// zoom table (50, 100, 150, 200, 300, 400 percent) as the menu's Zoom Out
// does, and the text keeps its one hyphen.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "kvtest.h"

namespace {

std::string Bin(const std::string& name) { return std::string(KV_BIN_DIR) + "/" + name; }

struct EditRun {
  int status = -1;
  std::string out, err;
  std::vector<std::string> views, texts;  // the "view tool ..." and "text: ..." lines in order
};

// kvedit on a copy of the sample, the caret in its "six songs" frame.
EditRun Edit(const std::string& dir, const std::string& script) {
  kvtest::WriteFile(dir + "/summer.kvd", kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/samples/summer.kvd"));
  kvtest::WriteFile(dir + "/edit.txt", script);
  const std::string command = "cd '" + dir + "' && timeout 300 " + Bin("kvedit") +
                              " summer.kvd edit.txt --frame 21 >out.txt 2>err.txt";
  EditRun r;
  const int status = std::system(command.c_str());
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = kvtest::ReadFile(dir + "/out.txt");
  r.err = kvtest::ReadFile(dir + "/err.txt");
  std::istringstream lines(r.out);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("view tool ", 0) == 0) r.views.push_back(line);
    if (line.rfind("text: ", 0) == 0) r.texts.push_back(line);
  }
  return r;
}

long Field(const std::string& view, const std::string& name) {
  const size_t at = view.find(" " + name + " ");
  return at == std::string::npos ? -1 : std::strtol(view.c_str() + at + name.size() + 2, nullptr, 0);
}

size_t Hyphens(const std::string& text) {
  size_t n = 0;
  for (size_t at = text.find("{-}"); at != std::string::npos; at = text.find("{-}", at + 1)) ++n;
  return n;
}

TEST(ZoomKeyJourney, CtrlMinusTypesTheHyphenInTextAndZoomsOutWithThePointer) {
  const struct {
    const char* how;  // the pointer tool chosen
    const char* line;
  } pointers[] = {{"by Escape", "key escape"}, {"by its command", "view-command 497"}};
  for (const auto& p : pointers) {
    SCOPED_TRACE(p.how);
    const std::string dir = kvtest::NewTempDir("zoomkey");
    // Actual size (zoom 1200 design units to the inch, 100 %), Zoom In
    // twice (150 %, 200 %), then the key: 150 % again, zoom 800.
    const EditRun r = Edit(dir, std::string("key ctrl+minus\ndump\n"
                                        "view-command 480\nview-command 145\nview-command 145\nview-state\n") +
                                p.line + "\nview-state\nkey ctrl+minus\nview-state\ndump\n");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    ASSERT_EQ(r.texts.size(), 2u) << r.out;
    ASSERT_EQ(r.views.size(), 3u) << r.out;
    EXPECT_EQ(Hyphens(r.texts[0]), 1u) << "the caret's frame takes the hyphen: " << r.texts[0];
    EXPECT_NE(r.texts[0].find("{-}six songs"), std::string::npos) << r.texts[0];
    EXPECT_EQ(Field(r.views[0], "zoom"), 600) << r.views[0];
    EXPECT_EQ(Field(r.views[1], "tool"), 5) << r.views[1];
    EXPECT_EQ(Field(r.views[1], "zoom"), 600) << r.views[1];
    EXPECT_EQ(Field(r.views[2], "zoom"), 800) << "one step down the table\n" << r.out;
    EXPECT_EQ(Hyphens(r.texts[1]), 1u) << "no text took the key: " << r.texts[1];
  }
}

// Zoom Out by its key at the ends of the table does what the menu's Zoom
// Out does there: at 50 % nothing (the menu greys it), and from 100 % the
// last step down.
TEST(ZoomKeyJourney, TheZoomOutKeyStopsAtTheSmallestStep) {
  const std::string dir = kvtest::NewTempDir("zoomkey-ends");
  const EditRun r = Edit(dir, "view-command 497\nview-command 480\nkey ctrl+minus\nview-state\nkey ctrl+minus\nview-state\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  ASSERT_EQ(r.views.size(), 2u) << r.out;
  EXPECT_EQ(Field(r.views[0], "zoom"), 2400) << r.views[0];
  EXPECT_EQ(Field(r.views[1], "zoom"), 2400) << r.views[1];
}

}  // namespace

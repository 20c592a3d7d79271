// A format dialog confirmed as it opened leaves the project as it was: the
// Paragraph, Bullets, Tabs and Character commands and the text frame's
// properties on the second text frame of the rich document, answered OK
// with nothing changed, save the very bytes that a save without them
// writes; a real change saves other bytes.
#include <gtest/gtest.h>

#include <string>

#include "kvtest.h"
#include "printer_tools.h"

namespace {

std::string Bin(const std::string& name) { return std::string(KV_BIN_DIR) + "/" + name; }

// The bytes kvedit saves after running the script on the given frame of
// the project in dir, its dialogs answered from answers.
std::string SavedFrom(const std::string& dir, const std::string& project, int frame, const std::string& name,
                      const std::string& script, const std::string& answers) {
  const std::string sample = dir + "/" + project;
  kvtest::WriteFile(dir + "/" + name + ".txt", script);
  kvtest::WriteFile(dir + "/" + name + ".ans", answers);
  const std::string saved = dir + "/" + name + ".kvd";
  const std::string out = kvtest::printer::Output("GX_SCRIPT='" + dir + "/" + name + ".ans' " + Bin("kvedit") + " '" +
                                                  sample + "' '" + dir + "/" + name + ".txt' '" + saved +
                                                  "' --frame " + std::to_string(frame) + " 2>&1");
  EXPECT_NE(out.find("saved " + saved), std::string::npos) << out;
  return kvtest::ReadFile(saved);
}

std::string Saved(const std::string& dir, const std::string& name, const std::string& script,
                  const std::string& answers) {
  const std::string sample = dir + "/summer.kvd";
  kvtest::WriteFile(dir + "/" + name + ".txt", script);
  kvtest::WriteFile(dir + "/" + name + ".ans", answers);
  const std::string saved = dir + "/" + name + ".kvd";
  const std::string out = kvtest::printer::Output("GX_SCRIPT='" + dir + "/" + name + ".ans' " + Bin("kvedit") + " '" +
                                                  sample + "' '" + dir + "/" + name + ".txt' '" + saved +
                                                  "' --frame 1 2>&1");
  EXPECT_NE(out.find("saved " + saved), std::string::npos) << out;
  return kvtest::ReadFile(saved);
}

TEST(UnchangedOkJourney, FormatDialogsConfirmedAsTheyOpenedChangeNothing) {
  const std::string dir = kvtest::NewTempDir("unchangedok");
  kvtest::WriteFile(dir + "/summer.kvd", kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd"));
  const std::string plain = Saved(dir, "plain", "layout\n", "");
  ASSERT_FALSE(plain.empty());
  const struct {
    const char* what;
    const char* command;
  } cases[] = {
      {"Paragraph", "view-command 514\n"},
      {"Bullets", "view-command 520\n"},
      {"Tabs", "view-command 530\n"},
      {"Character over the line", "key shift+end\nview-command 507\n"},
      {"Character over all of the text", "key ctrl+shift+end\nview-command 507\n"},
      {"Text frame properties", "view-command 548\n"},
  };
  for (const auto& c : cases) {
    const std::string bytes = Saved(dir, c.what, std::string(c.command) + "layout\n", "");
    EXPECT_EQ(bytes.size(), plain.size()) << c.what;
    EXPECT_TRUE(bytes == plain) << c.what << ": OK with nothing changed changed the saved project";
  }
  // A changed left indent is saved, and so is a changed weight.
  EXPECT_FALSE(Saved(dir, "indented", "view-command 514\nlayout\n", "dialog 2021: set 0 600; ok\n") == plain);
  EXPECT_FALSE(Saved(dir, "bold", "key shift+end\nview-command 507\nlayout\n", "dialog 2022: set 4 1; ok\n") == plain);
  EXPECT_FALSE(Saved(dir, "frame margin", "view-command 548\nlayout\n", "dialog 2014: set 4 600; ok\n") == plain);
}

// The shipped projects, whose frames' texts begin with a format of their
// own: the Character dialog confirmed as it opened over a selected line or
// a single character keeps the saved bytes of the same selection without
// the dialog (no paragraph format is added).
TEST(UnchangedOkJourney, CharacterConfirmedAsItOpenedOnTheShippedProjectsChangesNothing) {
  const std::string dir = kvtest::NewTempDir("unchangedok-shipped");
  for (const char* file : {"summer.kvd", "mailing.kvd", "mailing.csv"})
    kvtest::WriteFile(dir + "/" + file, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/samples/" + file));
  const struct {
    const char* project;
    int frame;
    const char* selection;
  } cases[] = {
      {"summer.kvd", 2, "key shift+end\n"},
      {"summer.kvd", 0, "key shift+right\n"},
      {"mailing.kvd", 0, "key ctrl+shift+end\n"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.project) + " frame " + std::to_string(c.frame) + " " + c.selection);
    const std::string tag = "shipped" + std::to_string(n++);
    const std::string selection = c.selection;
    const std::string selected = SavedFrom(dir, c.project, c.frame, tag + "-selected", selection + "layout\n", "");
    ASSERT_FALSE(selected.empty());
    const std::string confirmed = SavedFrom(dir, c.project, c.frame, tag + "-confirmed",
                                            selection + "view-command 507\nlayout\n", "dialog 2022: ok\n");
    EXPECT_EQ(confirmed.size(), selected.size());
    EXPECT_TRUE(confirmed == selected) << "Character OK with nothing changed changed the saved project";
  }
}

}  // namespace

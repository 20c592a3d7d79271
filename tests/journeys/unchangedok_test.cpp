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

}  // namespace

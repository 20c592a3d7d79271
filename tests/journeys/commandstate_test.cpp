// Journey: a command given to kvedit is first put to the rules the menus
// settle their items with before they open. One the menu offers runs; one
// it greys is refused as the user could not pick it: standard error names
// the command, the exit status is 2, and nothing is saved (the project on
// disk stays as it was).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "kvtest.h"

namespace {

std::string Bin(const std::string& name) { return std::string(KV_BIN_DIR) + "/" + name; }
bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(CommandStateJourney, CommandsTheMenuGreysAreRefused) {
  const std::string sample = kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/samples/summer.kvd");
  ASSERT_FALSE(sample.empty());
  const struct {
    const char* what;
    std::string script;
    bool mail;          // a mail program on the path
    const char* after;  // in standard output when the last command ran
    int refused;        // the refused command, 0 none
  } cases[] = {
      // Send (451) is offered only with a mail program to hand the
      // project to.
      {"Send without a mail program", "view-command 451\n", false, "", 451},
      {"Send with a mail program", "view-command 451\n", true, "", 0},
      // Previous Design (172) needs a design before the current one: the
      // frame stands in the second design of its block.
      {"Previous Design from the second design", "view-command 172\nview-state\n", false, " design 0 ", 0},
      {"Previous Design from the first design", "view-command 172\nview-command 172\n", false, "", 172},
      // Zoom Out (146) needs a smaller step: from actual size (100 %) to
      // 50 %, and no further.
      {"Zoom Out from 100 %", "view-command 480\nview-command 146\nview-state\n", false, " zoom 2400", 0},
      {"Zoom Out at 50 %", "view-command 480\nview-command 146\nview-command 146\n", false, "", 146},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = kvtest::NewTempDir("commandstate");
    ASSERT_TRUE(kvtest::WriteFile(dir + "/summer.kvd", sample));
    ASSERT_TRUE(kvtest::WriteFile(dir + "/edit.txt", c.script));
    // The path holds only what the case gives: a mail program that keeps
    // what it was handed.
    const std::string bin = dir + "/bin";
    ASSERT_TRUE(std::filesystem::create_directory(bin));
    if (c.mail) {
      ASSERT_TRUE(kvtest::WriteFile(bin + "/xdg-email", "#!/bin/sh\necho \"$@\" > '" + dir + "/mailed.txt'\n"));
      ASSERT_EQ(chmod((bin + "/xdg-email").c_str(), 0755), 0);
    }
    const std::string command = "cd '" + dir + "' && timeout 300 env PATH='" + bin + "' " + Bin("kvedit") +
                                " summer.kvd edit.txt saved.kvd --frame 21 >out.txt 2>err.txt";
    const int st = std::system(command.c_str());
    const int status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    const std::string out = kvtest::ReadFile(dir + "/out.txt"), err = kvtest::ReadFile(dir + "/err.txt");
    EXPECT_EQ(kvtest::ReadFile(dir + "/summer.kvd"), sample) << "the project on disk";
    if (c.refused) {
      EXPECT_EQ(status, 2) << out << err;
      EXPECT_TRUE(Has(err, "command " + std::to_string(c.refused) + " is not available now")) << err;
      EXPECT_FALSE(std::filesystem::exists(dir + "/saved.kvd")) << "nothing is saved";
      EXPECT_FALSE(std::filesystem::exists(dir + "/mailed.txt"));
      continue;
    }
    EXPECT_EQ(status, 0) << out << err;
    EXPECT_FALSE(Has(err, "is not available now")) << err;
    EXPECT_TRUE(Has(out, "saved saved.kvd")) << out;
    if (c.after[0]) {
      EXPECT_TRUE(Has(out, c.after)) << out;
    }
    if (c.mail) {
      EXPECT_TRUE(Has(kvtest::ReadFile(dir + "/mailed.txt"), "--attach")) << "the mail program ran";
    }
  }
}

}  // namespace
